#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace tracewright::segmentation::detail {

// Per-label channel sums (double) and pixel counts of a 3-channel float image.
struct LabelSums
{
    std::vector<cv::Vec3d> sums;
    std::vector<int> counts;
};

// Pixels whose label lies outside 0 … n − 1 are skipped.
LabelSums sumByLabel(const cv::Mat &image, const cv::Mat &labels, int n);
// Bounding box of each label 0 … n − 1; (INT_MAX, INT_MAX, 0, 0) for a label without pixels.
std::vector<cv::Rect> labelBoxes(const cv::Mat &labels, int n);
// sum × (1 / count) in double, stored as float; (0, 0, 0) for an empty label.
cv::Vec3f meanOf(const LabelSums &sums, int label);
// n ascending neighbour lists from right and lower neighbours, the last row
// and column excluded; labels outside 0 … n − 1 are skipped.
std::vector<std::vector<int>> adjacency(const cv::Mat &labels, int n);

}  // namespace tracewright::segmentation::detail
