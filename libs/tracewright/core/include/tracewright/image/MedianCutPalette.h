#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"

namespace tracewright {

namespace image {

struct MMCQConfig
{
    int32_t num_colors = 12;  // white included when include_white is set
    // Share of the boxes reached by splitting the most populous first; the
    // rest split the largest volumes.
    float population_fraction = 0.75f;
    int32_t min_box_colors = 2;  // a box with fewer distinct colours ends the splitting
    bool use_oklab = true;
    float quality = 10.0f;  // sampling step = trunc(11 − quality), at least 1
    int32_t seed = -1;  // carried, not read
    bool include_white = false;
    bool boost_dark = true;  // dark boxes split sooner, so shadows keep their detail
    float dark_threshold = 0.2f;
    float dark_boost = 1.5f;
};

}  // namespace image

// A modified median cut over the image's distinct sampled colours. An image
// without opaque samples gives [white].
TRACEWRIGHT_API std::vector<Color> generate_palette_mmcq(const Image &image, const image::MMCQConfig &config);
TRACEWRIGHT_API std::vector<Color> generate_palette_mmcq(
    const Image &image, int32_t num_colors, float quality);

}  // namespace tracewright
