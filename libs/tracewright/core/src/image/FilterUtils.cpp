#include "image/FilterUtils.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/GreyOf.h"

namespace tracewright::image::filter_utils {

cv::Mat to_normalized_float(const cv::Mat &image)
{
    cv::Mat out;
    image.convertTo(out, CV_32F, 1.0 / 255.0);
    return out;
}

cv::Mat to_8bit(const cv::Mat &image)
{
    cv::Mat out;
    image.convertTo(out, CV_8U, 255.0);
    return out;
}

cv::Mat compute_structure_tensor(const cv::Mat &image, int window)
{
    const cv::Mat grey = grey_of(image);
    cv::Mat ix, iy;
    cv::Sobel(grey, ix, CV_32F, 1, 0, 3);
    cv::Sobel(grey, iy, CV_32F, 0, 1, 3);
    cv::Mat jxx = ix.mul(ix), jyy = iy.mul(iy), jxy = ix.mul(iy);
    const cv::Size size(window, window);
    cv::GaussianBlur(jxx, jxx, size, 0);
    cv::GaussianBlur(jyy, jyy, size, 0);
    cv::GaussianBlur(jxy, jxy, size, 0);
    cv::Mat difference = jxx - jyy;
    cv::Mat root;
    cv::sqrt(difference.mul(difference) + 4.0 * jxy.mul(jxy), root);
    const cv::Mat trace = jxx + jyy;
    const cv::Mat larger = (trace + root) / 2.0, smaller = (trace - root) / 2.0;
    cv::Mat out;
    cv::max(larger, smaller, out);
    return out;
}

cv::Mat auto_canny(const cv::Mat &image, double sigma)
{
    const cv::Mat grey = grey_of(image);
    CV_Assert(!grey.empty() && grey.depth() == CV_8U);
    std::vector<uint8_t> values;
    values.reserve(grey.total());
    for (int y = 0; y < grey.rows; ++y)
        values.insert(values.end(), grey.ptr<uint8_t>(y), grey.ptr<uint8_t>(y) + grey.cols);
    // The upper median for an even count.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    const double median = *middle;
    const double low = std::max(0.0, (1.0 - sigma) * median);
    const double high = std::min(255.0, (1.0 + sigma) * median);
    cv::Mat edges;
    cv::Canny(grey, edges, low, high, 3, false);
    return edges;
}

}  // namespace tracewright::image::filter_utils
