#pragma once

#include <opencv2/core.hpp>

namespace tracewright::image::filter_utils {

// CV_32F scaled by 1/255, whatever the input type (a float input too).
cv::Mat to_normalized_float(const cv::Mat &image);
// Scaled by 255 and saturated into CV_8U.
cv::Mat to_8bit(const cv::Mat &image);
// Larger eigenvalue of the Gaussian-smoothed structure tensor of the grey
// image, CV_32F; the window must be odd and positive.
cv::Mat compute_structure_tensor(const cv::Mat &image, int window);
// Canny edges (aperture 3, L1 norm) with thresholds (1 ∓ sigma) × the median
// grey level; the image must be 8-bit.
cv::Mat auto_canny(const cv::Mat &image, double sigma);

}  // namespace tracewright::image::filter_utils
