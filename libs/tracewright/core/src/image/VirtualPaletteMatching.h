#pragma once

#include <opencv2/core/matx.hpp>

#include "tracewright/image/VirtualPalette.h"

// The virtual palette's own helpers, shared by its source files and the tests.
namespace tracewright::image::virtual_palette {

// The colour helpers take (b, g, r) bytes; alpha is dropped on the way in and
// comes back opaque.
inline cv::Vec3b to_bgr(const Color &c)
{
    return {c.b, c.g, c.r};
}

inline Color from_bgr(const cv::Vec3b &bgr)
{
    return {bgr[2], bgr[1], bgr[0], 255};
}

// 1 ÷ opacity in single precision truncated toward zero; a quotient outside
// the int range (opacity 0, below or tiny) counts as negative.
int truncated_inverse_opacity(float opacity);

// The best recipe for a pixel (b, g, r) under the hue-biased distance: a white
// pixel takes the first white recipe, other pixels never take a white recipe;
// ties keep the lower index; 0 when nothing qualifies.
int find_best_recipe(
    const cv::Vec3b &bgr, const VirtualPaletteResult &palette, const VirtualPaletteConfig &config);

}  // namespace tracewright::image::virtual_palette
