/*
 * Measures edge strength from horizontal and vertical Sobel derivatives, for the choice of
 * compactness and the placing of cluster centres.
 */
#include "segmentation/Gradient.h"

#include <opencv2/imgproc.hpp>

namespace tracewright::segmentation::detail {

cv::Mat calculate_gradient(const cv::Mat &image)
{
    if (image.empty())
        return {};
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image.clone();
    cv::Mat gx;
    cv::Mat gy;
    // Float output keeps negative slopes, which 8-bit output would clip to 0.
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    cv::Mat magnitude;
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

}  // namespace tracewright::segmentation::detail
