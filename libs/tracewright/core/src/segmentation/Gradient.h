#pragma once

#include <opencv2/core.hpp>

namespace tracewright::segmentation::detail {

// Sobel gradient magnitude (32-bit float) of the grey version of a 3-channel
// image, or of any other image as it is; empty for an empty image.
cv::Mat calculate_gradient(const cv::Mat &image);

}  // namespace tracewright::segmentation::detail
