#pragma once

#include <opencv2/imgproc.hpp>

namespace tracewright::image {

// One channel in the image's own depth: BGR(A) images go to grey, a
// single-channel one is shared as it is.
inline cv::Mat grey_of(const cv::Mat &image)
{
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

}  // namespace tracewright::image
