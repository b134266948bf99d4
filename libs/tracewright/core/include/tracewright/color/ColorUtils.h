#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/matx.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"
#include "tracewright/export.h"

namespace tracewright::color_utils {

struct NearestColorOptions
{
    ColorSpace space = ColorSpace::RGB;
    // Carried for callers; the search never caches.
    bool use_cache = false;
};

// (r1−r2)² + (g1−g2)² + (b1−b2)²; alpha is ignored.
TRACEWRIGHT_API double distance_squared_rgb_sse2(const Color &c1, const Color &c2);

// Euclidean Oklab distance (single precision) times 100; alpha is ignored.
TRACEWRIGHT_API double distance_oklab(const Color &c1, const Color &c2);

// Index of the nearest entry of `colors` under the options' space, −1 for an
// empty list. Ties keep the lower index, and the scan stops at the first entry
// that is close enough (squared distance ≤ 3 in RGB, ≤ 1 in the other spaces),
// so such an entry wins over a later exact one. A space outside the list
// computes nothing and gives 0.
TRACEWRIGHT_API int32_t find_nearest_color_index(
    const Color &color, const std::vector<Color> &colors, const NearestColorOptions &options);

// The helpers below take OpenCV's BGR byte vectors (index 0 blue, 2 red).

// HSL hue in [0, 1); 0 for greys.
TRACEWRIGHT_API float get_hue_from_bgr(const cv::Vec3b &bgr);

// Circular distance of two hues in [0, 1): at most 0.5.
TRACEWRIGHT_API float hue_distance(float h1, float h2);

// CIEDE2000 plus weight × (smaller saturation) × (hue distance) × 100, so
// greys add nothing and two saturated opposite hues add weight × 50.
TRACEWRIGHT_API double hue_biased_color_distance(const cv::Vec3b &c1, const cv::Vec3b &c2, float weight);

// Single-constant Kubelka-Munk mix per channel; `ratio` (clamped to 0..1) is
// the share of c1.
TRACEWRIGHT_API cv::Vec3b km_blend_color(const cv::Vec3b &c1, const cv::Vec3b &c2, float ratio);

}  // namespace tracewright::color_utils
