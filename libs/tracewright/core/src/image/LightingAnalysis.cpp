/*
 * Measures how widely the grey levels of an image spread and judges from that whether it is
 * flat-lit. The public measures first turn the image into an 8-bit grey matrix and then hand it to
 * a private helper, so the helpers can count on at least one pixel. An image whose buffer is too
 * short for its stated size is treated as having no pixels.
 */
#include "image/LightingAnalysis.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracewright::image {

namespace {

bool has_pixels(const Image &image)
{
    // The product is formed in size_t because two large int sides could overflow. to_grayscale
    // reads width × height colours on the strength of this test.
    return image.width > 0 && image.height > 0
        && image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

double flat_threshold(const LightingAnalysisConfig &config)
{
    return std::max(std::min(config.std_dev_threshold, 100.0), 5.0);
}

double std_dev_of(const cv::Mat &grey)
{
    const cv::Mat histogram = LightingAnalysis::compute_histogram(grey);
    const double total = static_cast<double>(grey.rows) * grey.cols;
    // The 256 counts stand in for the pixels. An image half at 0 and half at 255 has mean 127.5,
    // and both levels lie 127.5 from it, so the result is 127.5, the largest possible.
    double mean = 0.0;
    for (int i = 0; i < 256; ++i)
        mean += i * (histogram.at<float>(i) / total);
    double variance = 0.0;
    for (int i = 0; i < 256; ++i) {
        const double d = i - mean;
        variance += (histogram.at<float>(i) / total) * d * d;
    }
    return std::sqrt(variance);
}

double range_of(const cv::Mat &grey)
{
    double low = 0.0, high = 0.0;
    cv::minMaxLoc(grey, &low, &high);
    return high - low;
}

double contrast_of(const cv::Mat &grey)
{
    const double mean = cv::mean(grey)[0];
    cv::Mat values;
    // The subtraction needs signed values: in 8 bits, levels below the mean would saturate to 0
    // and drop out of the sum.
    grey.convertTo(values, CV_64F);
    values -= mean;
    const double sum = values.dot(values);
    // Dividing by the largest possible deviation, 127.5, scales the result to 0 … 1; the minimum
    // trims any rounding above 1.
    return std::min(std::sqrt(sum / (static_cast<double>(grey.rows) * grey.cols)) / 127.5, 1.0);
}

}  // namespace

cv::Mat LightingAnalysis::to_grayscale(const Image &image)
{
    if (!has_pixels(image))
        return {};
    cv::Mat bgr(image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y) {
        auto *row = bgr.ptr<cv::Vec3b>(y);
        const Color *source = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x)
            row[x] = {source[x].b, source[x].g, source[x].r};
    }
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Mat LightingAnalysis::compute_histogram(const cv::Mat &grey)
{
    const int channels[] = {0};
    const int bins[] = {256};
    // The upper bound is exclusive, so it must be 256 for level 255 to be counted.
    const float range[] = {0.0f, 256.0f};
    const float *ranges[] = {range};
    cv::Mat histogram;
    cv::calcHist(&grey, 1, channels, cv::Mat(), histogram, 1, bins, ranges, true, false);
    return histogram;
}

double LightingAnalysis::compute_histogram_std_dev(const Image &image)
{
    const cv::Mat grey = to_grayscale(image);
    return grey.empty() ? 0.0 : std_dev_of(grey);
}

double LightingAnalysis::compute_dynamic_range(const Image &image)
{
    const cv::Mat grey = to_grayscale(image);
    return grey.empty() ? 0.0 : range_of(grey);
}

double LightingAnalysis::compute_contrast_metric(const Image &image)
{
    const cv::Mat grey = to_grayscale(image);
    return grey.empty() ? 0.0 : contrast_of(grey);
}

bool LightingAnalysis::is_flat_lit(const Image &image, const LightingAnalysisConfig &config)
{
    // Without this test, the 0 returned for an image without pixels would fall below the threshold
    // and read as flat.
    if (!has_pixels(image))
        return false;
    return flat_threshold(config) > compute_histogram_std_dev(image);
}

LightingAnalysisResult LightingAnalysis::analyze_lighting(
    const Image &image, const LightingAnalysisConfig &config)
{
    LightingAnalysisResult result;
    if (!has_pixels(image))
        return result;
    // One grey conversion serves every measure: each gives the value its
    // single function would.
    const cv::Mat grey = to_grayscale(image);
    result.std_dev = std_dev_of(grey);
    result.dynamic_range = range_of(grey);
    result.contrast = contrast_of(grey);
    result.mean_brightness = cv::mean(grey)[0];
    result.is_flat_lit = flat_threshold(config) > result.std_dev;
    return result;
}

}  // namespace tracewright::image
