#pragma once

#include <cstdint>

#include "tracewright/color/Color.h"

namespace tracewright::image {

// Settings of the coherent line drawing (edge tangent field streamlines).
// The drawing clamps a working copy; these are the values as configured.
struct CoherentLineDrawingConfig
{
    int32_t sobel_kernel_size = 3;  // 3..7, odd
    int32_t etf_iterations = 3;  // 1..10
    int32_t etf_kernel_size = 5;  // 3..15, odd
    double step_size = 1.0;  // pixels, 0.1..5
    double min_length_mm = 2.0;  // at least 0.5
    double max_length_mm = 50.0;  // at least min_length_mm
    int32_t max_steps = 500;  // per direction, 10..2000
    double seed_spacing_mm = 3.0;  // 1..20
    bool use_magnitude_threshold = true;
    double magnitude_threshold = 0.1;  // 0..1
    double stroke_width_mm = 0.3;  // 0.1..5
    Color color {0, 0, 0, 255};
    bool use_bilateral_prefilter = true;
    double bilateral_sigma_spatial = 2.0;  // 0.5..10
    double bilateral_sigma_color = 30.0;  // 10..100
    bool bidirectional = true;
    double similarity_threshold = 2.0;  // pixels between end points of duplicates

    friend bool operator==(const CoherentLineDrawingConfig &, const CoherentLineDrawingConfig &) = default;
};

}  // namespace tracewright::image
