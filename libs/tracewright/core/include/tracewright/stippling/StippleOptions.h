#pragma once

#include <cstdint>

#include "tracewright/image/PaletteSource.h"

namespace tracewright::stippling {

// Settings of the stipple generator. Sizes are in pixels of the source grid.
struct StippleOptions
{
    int32_t num_stipples = 2000;
    double min_dot_size = 1.75;  // on white; also the base of the spacing
    double dot_size_range = 4.0;  // added in proportion to darkness
    int32_t white_cutoff = 0;  // brightness × 255 at or above it is dropped; 0: off
    double stroke_width = 0.5;
    bool spiral_dots = false;
    int32_t relaxation_iterations = 50;
    double min_distance_factor = 1.0;
    int32_t candidate_multiplier = 10;
    double density_weight = 2.0;
    bool show_tsp_path = false;
    double tsp_stroke_width = 0.3;
    image::PaletteSource palette_source = image::PaletteSource::CRAYOLA;
    int32_t palette_size = 8;
    bool use_dithering = true;

    friend bool operator==(const StippleOptions &, const StippleOptions &) = default;
};

}  // namespace tracewright::stippling
