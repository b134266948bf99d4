#pragma once

#include <opencv2/core/mat.hpp>

#include "tracewright/export.h"

namespace tracewright::image {

// Zhang-Suen thinning to one-pixel lines. Reads a one-channel image whose
// pixels of 128 and up count as set (a 0/255 mask, typically) and returns
// CV_8U with 0 and 255. The outermost rows and columns are never removed, only
// read as neighbours; an image under 3 × 3 comes back binarised, unthinned.
// Pixel for pixel what OpenCV's contrib thinning gives in its Zhang-Suen mode.
TRACEWRIGHT_API cv::Mat zhang_suen_thinning(const cv::Mat &binary);

}  // namespace tracewright::image
