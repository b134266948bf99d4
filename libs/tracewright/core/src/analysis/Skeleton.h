#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/analysis/WidthAnalysis.h"

// Centre-line extraction for the region width analysis.
namespace tracewright::analysis::detail {

// Pixels no neighbour of which reaches beyond 0.95 of their distance, opened
// once with a 3 × 3 cross. distance_map: CV_32F.
cv::Mat extract_skeleton_distance_ridge(const cv::Mat &distance_map);
// Every skeleton pixel in row-major order with the distance there.
std::vector<SkeletonPoint> skeleton_to_points(const cv::Mat &skeleton, const cv::Mat &distance_map);
// Breadth-first walk over points at most 2 pixels apart, from the first end
// point (or point 0); points not reached are left out.
std::vector<cv::Point2f> order_skeleton_points(const std::vector<SkeletonPoint> &points);
// Ramer–Douglas–Peucker measuring to the chord segment (not the infinite
// line); a negative tolerance acts as 0.
std::vector<cv::Point2f> simplify_path(const std::vector<cv::Point2f> &path, double tolerance);

}  // namespace tracewright::analysis::detail
