#pragma once

#include <vector>

#include <opencv2/core/types.hpp>

namespace tracewright::image {

// The seeds, in order, that lie at least min_spacing from every seed kept before them.
std::vector<cv::Point2f> keep_spaced(const std::vector<cv::Point2f> &seeds, float min_spacing);

}  // namespace tracewright::image
