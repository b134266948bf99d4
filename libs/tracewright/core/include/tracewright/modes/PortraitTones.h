#pragma once

#include <cstdint>

#include "tracewright/color/Color.h"

namespace tracewright {

// Settings of the portrait tones mode. Members named reserved_* keep their
// place for stored configurations; the mode does not read them.
struct PortraitTonesConfig
{
    bool apply_bilateral = true;
    double bilateral_sigma_spatial = 3.0;  // pixels
    double bilateral_sigma_color = 40.0;
    int32_t num_tonal_levels = 5;
    bool use_virtual_palette = true;
    float paint_opacity = 0.5f;  // [0.01, 1] where used
    int32_t max_strokes = 2;  // layers per virtual colour
    int32_t bilateral_radius = -1;  // −1: derived from the spatial sigma
    int32_t reserved_int = 0;
    double contour_epsilon = 1.5;  // pixels
    double min_region_size = 20.0;  // pixels
    double reserved_spacing = 3.0;
    bool generate_infill = true;
    double infill_spacing_mm = 3.0;
    double stroke_width_mm = 0.5;
    bool reserved_switch = false;
    double reserved_threshold = 120.0;
    double reserved_scale = 2.0;
    double reserved_fraction = 0.3;
    bool gradient_aware_quantization = true;
    float gradient_low_threshold = 0.3f;
    float gradient_high_threshold = 0.6f;
    bool gradient_dither = false;
    bool opacity_culling = true;
    float path_opacity = 0.3f;
    float max_cell_opacity = 0.95f;
    double opacity_cell_size = 0.5;  // mm
    double min_path_contribution = 0.1;
    int32_t render_method = 0;  // 0 and 1 decompose; other values draw nothing
    int32_t reserved_passes = 3;
    float reserved_weight = 0.15f;
    double reserved_limit = 50.0;
    Color paper_color {255, 255, 255, 255};  // alpha always taken as 255
    float hue_bias_weight = 0.0f;  // [0, 10]

    friend bool operator==(const PortraitTonesConfig &, const PortraitTonesConfig &) = default;
};

}  // namespace tracewright
