#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/ColorGrid.h"

namespace tracewright::image {

// Rows of values in 0..1, height rows of width values.
using GradientField = std::vector<std::vector<float>>;

enum class RegionType : int32_t {
    FLAT = 0,
    GRADIENT = 1,
    EDGE = 2,
};

struct RegionMap
{
    std::vector<std::vector<RegionType>> regions;
    int32_t width = 0;
    int32_t height = 0;
};

struct GradientAwareQuantizationConfig
{
    float flat_threshold = 0.05f;  // magnitudes below it are FLAT
    float edge_threshold = 0.25f;  // GRADIENT below it, EDGE from it on
    bool keep_flat_colors = false;
    bool keep_gradient_colors = false;
    bool dither_edges = true;  // otherwise edge pixels keep their colour
};

// Sobel magnitude of the luminance (0.299, 0.587, 0.114) divided by 765 and
// capped at 1. The outermost rows and columns, and images 2 pixels wide or
// high, stay 0.
GradientField computeGradientMagnitude(const Image &image);

RegionMap classifyImageRegions(
    const Image &image, float flat_threshold, float edge_threshold);

// Flat cells go to the nearest palette colour, gradient cells to a
// distance-weighted blend of the two nearest (so shading survives), edge
// cells optionally to a Floyd-Steinberg dither of the whole intermediate.
ColorGrid applyGradientAwareQuantization(
    const ColorGrid &grid, const std::vector<Color> &palette, const GradientAwareQuantizationConfig &config);

// Sobel magnitude (3 × 3, reflected border) of the grey image, divided by its
// largest value: CV_32FC1 in 0..1; empty for an empty input. Three- and
// four-channel inputs are BGR(A) and go to grey first.
cv::Mat computeEdgeStrengthMap(const cv::Mat &image);
cv::Mat computeEdgeStrengthMap(const Image &image);

// Strong edges 1, medium 0.5..1, weak 0..0.5, by the two thresholds.
cv::Mat classifyEdgeStrength(
    const cv::Mat &image, float strong_threshold, float weak_threshold);

}  // namespace tracewright::image
