#pragma once

#include <opencv2/core/mat.hpp>

namespace tracewright::image {

// The grading behind classifyEdgeStrength, on an edge-strength map already made.
cv::Mat grade_edge_strength(const cv::Mat &strength, float strong_threshold, float weak_threshold);

}  // namespace tracewright::image
