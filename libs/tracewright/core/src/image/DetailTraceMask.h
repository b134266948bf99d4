#pragma once

#include <opencv2/core/mat.hpp>

#include "tracewright/image/DetailTrace.h"

namespace tracewright::image {

// 255 where the grey level is strictly above the white threshold: the paper,
// on which the organic trace draws nothing.
cv::Mat white_background_mask(const cv::Mat &grey, const DetailTraceConfig &config);

}  // namespace tracewright::image
