#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"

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

// Per pixel: the unit direction along the local edge (the gradient turned by
// 90 degrees; nearly zero where there is no gradient) and the gradient
// magnitude scaled to 0..1. Element [y][x] is pixel (x, y).
struct EdgeTangentField
{
    cv::Mat tangent_x;  // CV_32F
    cv::Mat tangent_y;  // CV_32F
    cv::Mat magnitude;  // CV_32F
    int32_t width = 0;
    int32_t height = 0;
};

struct CoherentLineDrawingResult
{
    std::vector<Path> paths;  // polylines in millimetres, in seed order
    EdgeTangentField etf;
    int32_t line_count = 0;
    double average_length_mm = 0.0;
    double processing_time_ms = 0.0;
};

// Flowing strokes along an image's edge tangent field.
class TRACEWRIGHT_API CoherentLineDrawing
{
public:
    // Sobel gradients through 16-bit (they saturate there) into float.
    static void compute_gradients(
        const cv::Mat &grey, cv::Mat &gx, cv::Mat &gy, cv::Mat &magnitude, int kernel_size);
    // Reads only the Sobel and smoothing settings, unclamped; `grey` is 8-bit, one channel.
    static EdgeTangentField compute_etf(const cv::Mat &grey, const CoherentLineDrawingConfig &config);
    // Pixels within kernel_size / 2 of the border keep their tangents.
    static void smooth_etf(EdgeTangentField &etf, int iterations, int kernel_size);
    static cv::Vec2f interpolate_tangent(const EdgeTangentField &etf, double x, double y);
    static float interpolate_magnitude(const EdgeTangentField &etf, double x, double y);
    // From (x, y), start included, in one direction.
    static std::vector<cv::Point2f> trace_streamline(const EdgeTangentField &etf, double x, double y,
        const CoherentLineDrawingConfig &config, bool forward);
    // End points within the threshold, directly or crosswise.
    static bool are_streamlines_similar(
        const std::vector<cv::Point2f> &a, const std::vector<cv::Point2f> &b, double threshold);
    // Clamps a copy of the configuration; an empty image gives an empty result.
    static CoherentLineDrawingResult generate(
        const Image &image, const CoherentLineDrawingConfig &config, double width_mm, double height_mm);
};

}  // namespace tracewright::image
