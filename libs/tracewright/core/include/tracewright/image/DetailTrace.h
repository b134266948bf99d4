#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright::image {

// Every detail-trace path carries this sort order, so it lands above the
// paint of its colour, and "layer_type" = "stroke_type" = "detail_trace".
constexpr int32_t kDetailTraceSortOrder = 9999;

// What the debug entry point returns: the paths and, for the organic trace,
// the images it traced.
struct DetailTraceResult
{
    std::vector<Path> paths;
    int path_count = 0;
    int total_paths = 0;  // the same count
    cv::Mat skeleton;  // organic: the thinned edges (0 or 255)
    cv::Mat dog_image;  // organic: the inverted difference of Gaussians
};

using DetailTraceConfig = PipelineConfig::DetailTraceConfig;

// Structure lines of the image as thin strokes in millimetres of the area the
// image covers: strategy 1 is the geometric trace, any other the organic one.
// An empty image raises OpenCV's exception.
TRACEWRIGHT_API std::vector<Path> generate_detail_trace(
    const Image &image, const DetailTraceConfig &config, double width_mm, double height_mm);
// The same with the intermediate images; here only strategy 0 is organic.
TRACEWRIGHT_API DetailTraceResult generate_detail_trace_debug(
    const Image &image, const DetailTraceConfig &config, double width_mm, double height_mm);

// Difference of Gaussians, thresholded and thinned edges, traced as smoothed
// contours. `skeleton` and `dog` receive copies of those images when not null.
TRACEWRIGHT_API std::vector<Path> generate_organic_trace(const cv::Mat &grey, const DetailTraceConfig &config,
    double sx, double sy, double min_length_px, cv::Mat *skeleton = nullptr, cv::Mat *dog = nullptr);
// Straight segments of the line segment detector, one two-point path each.
TRACEWRIGHT_API std::vector<Path> generate_geometric_trace(
    const cv::Mat &grey, const DetailTraceConfig &config, double sx, double sy, double min_length_px);

TRACEWRIGHT_API std::vector<Path> contours_to_paths(const std::vector<std::vector<cv::Point>> &contours,
    const DetailTraceConfig &config, double sx, double sy, double min_length_px, bool smooth);
TRACEWRIGHT_API std::vector<Path> lines_to_paths(const std::vector<cv::Vec4f> &lines,
    const DetailTraceConfig &config, double sx, double sy, double min_length_px);

// Narrow minus wide blur, stretched to 0..255.
TRACEWRIGHT_API cv::Mat apply_difference_of_gaussians(const cv::Mat &grey, double sigma1, double sigma2);
// Sobel magnitude stretched to 0..255.
TRACEWRIGHT_API cv::Mat calculate_gradient_magnitude(const cv::Mat &grey);
// BGR bytes of the image, alpha dropped.
TRACEWRIGHT_API cv::Mat image_to_mat(const Image &image);

}  // namespace tracewright::image
