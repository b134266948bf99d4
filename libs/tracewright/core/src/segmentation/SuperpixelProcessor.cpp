/*
 * Post-processes a finished segmentation: it smooths label borders with a median filter, joins
 * neighbouring superpixels of similar mean colour and traces a label's outline. The functions
 * return new data and leave the pixels of their inputs unchanged.
 */
#include "segmentation/SuperpixelProcessor.h"

#include <opencv2/imgproc.hpp>

namespace tracewright::segmentation {

cv::Mat SuperpixelProcessor::smooth_boundaries(const cv::Mat &labels, int kernel_size)
{
    cv::Mat filtered;
    // medianBlur has no 32-bit integer mode and takes float only with kernels 3 and 5, hence the
    // detour. The median of an odd number of labels is one of them, so no new label arises; float
    // holds labels exactly up to 2^24.
    const bool floatFilterTakesIt = kernel_size == 3 || kernel_size == 5;
    if (labels.type() != CV_32S || !floatFilterTakesIt) {
        cv::medianBlur(labels, filtered, kernel_size);
        return filtered;
    }
    cv::Mat asFloat;
    labels.convertTo(asFloat, CV_32F);
    cv::medianBlur(asFloat, filtered, kernel_size);
    cv::Mat result;
    filtered.convertTo(result, CV_32S);
    return result;
}

SegmentationResult SuperpixelProcessor::merge_similar_superpixels(
    const SegmentationResult &result, double color_threshold)
{
    SegmentationResult merged = result;
    const int n = result.num_superpixels;
    // Labels beyond the listed superpixels have no colour to compare and keep their value.
    const int listed = static_cast<int>(result.superpixels.size());
    std::vector<int> map(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        map[i] = i;
    for (int j = 0; j < std::min(n, listed); ++j) {
        const Superpixel &sp = result.superpixels[j];
        for (const int k : sp.neighbors) {
            if (k < 0 || k >= n || k >= listed)
                continue;
            const cv::Vec3d a = sp.mean_color;
            const cv::Vec3d b = result.superpixels[k].mean_color;
            const float distance = static_cast<float>(cv::norm(a - b));
            // The test is strict, so a threshold of 0 joins nothing.
            if (distance < color_threshold) {
                const int smaller = std::min(j, k);
                map[j] = smaller;
                map[k] = smaller;
            }
        }
    }
    // Copying the result shared the label pixels; without the clone the input would change too.
    merged.labels = result.labels.clone();
    for (int y = 0; y < merged.labels.rows; ++y) {
        int *label = merged.labels.ptr<int>(y);
        for (int x = 0; x < merged.labels.cols; ++x)
            if (label[x] >= 0 && label[x] < n)
                label[x] = map[label[x]];
    }
    return merged;
}

std::vector<cv::Point> SuperpixelProcessor::superpixel_to_polygon(const cv::Mat &labels, int label)
{
    const cv::Mat mask = labels == label;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const std::vector<cv::Point> *longest = nullptr;
    // Longest means most points after straight runs are reduced to their ends, not largest area.
    // If the label does not occur, the returned vector is empty.
    for (const auto &contour : contours)
        if (longest == nullptr || contour.size() > longest->size())
            longest = &contour;
    return longest ? *longest : std::vector<cv::Point> {};
}

}  // namespace tracewright::segmentation
