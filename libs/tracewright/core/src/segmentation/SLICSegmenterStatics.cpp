/*
 * Provides the segmenter's stateless functions, which derive boundaries, a preview, neighbour
 * lists and mean colours from a label map, or rewrite one. Neighbour lists and mean colours build
 * on the shared label statistics. merge_small_segments decides from the neighbours, colours and
 * pixel counts stored in a SegmentationResult, so those must describe the labels being merged.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "segmentation/LabelStatistics.h"
#include "tracewright/segmentation/SLICSegmenter.h"

namespace tracewright::segmentation {

cv::Mat SLICSegmenter::extract_boundaries(const cv::Mat &labels)
{
    CV_Assert(labels.empty() || labels.type() == CV_32S);
    cv::Mat mask = cv::Mat::zeros(labels.size(), CV_8U);
    for (int y = 0; y + 1 < labels.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        const int *below = labels.ptr<int>(y + 1);
        uchar *out = mask.ptr<uchar>(y);
        // Comparing only right and down marks one side of a border: in a row with labels 0 0 1 the
        // middle pixel is marked. The last row and column stay 0.
        for (int x = 0; x + 1 < labels.cols; ++x)
            if (row[x] != row[x + 1] || row[x] != below[x])
                out[x] = 255;
    }
    return mask;
}

cv::Mat SLICSegmenter::create_visualization(const cv::Mat &image, const cv::Mat &labels, bool draw_boundaries)
{
    CV_Assert(image.channels() == 3 && labels.type() == CV_32S && image.size() == labels.size());
    cv::Mat output;
    image.convertTo(output, CV_8U);
    if (labels.empty())
        return output;
    double maxLabel = 0;
    cv::minMaxLoc(labels, nullptr, &maxLabel);
    // If all labels are -1, n is 0 and the picture is returned unpainted.
    const int n = static_cast<int>(maxLabel) + 1;
    if (n <= 0)
        return output;

    // The sums must be complete before painting starts, because output is both the source of the
    // colours and the target.
    std::vector<cv::Vec<int64_t, 3>> sums(n, cv::Vec<int64_t, 3>::all(0));
    std::vector<int64_t> counts(n, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const cv::Vec3b *pixel = output.ptr<cv::Vec3b>(y);
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const int l = label[x];
            if (l < 0)
                continue;
            sums[l] += cv::Vec<int64_t, 3>(pixel[x][0], pixel[x][1], pixel[x][2]);
            ++counts[l];
        }
    }
    std::vector<cv::Vec3b> colors(n, cv::Vec3b(0, 0, 0));
    for (int l = 0; l < n; ++l) {
        if (counts[l] == 0)
            continue;
        // lround goes to the nearest value, halves upward here: a sum of 5 over 2 pixels gives 3.
        for (int c = 0; c < 3; ++c)
            colors[l][c] = cv::saturate_cast<uchar>(
                std::lround(static_cast<double>(sums[l][c]) / static_cast<double>(counts[l])));
    }
    for (int y = 0; y < labels.rows; ++y) {
        cv::Vec3b *pixel = output.ptr<cv::Vec3b>(y);
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (label[x] >= 0)
                pixel[x] = colors[label[x]];
    }
    if (draw_boundaries)
        output.setTo(cv::Scalar(0, 0, 0), extract_boundaries(labels));
    return output;
}

std::vector<std::vector<int>> SLICSegmenter::build_adjacency_graph(const cv::Mat &labels, int num_labels)
{
    return detail::adjacency(labels, num_labels);
}

void SLICSegmenter::merge_small_segments(SegmentationResult &result, int min_size)
{
    const std::vector<Superpixel> &superpixels = result.superpixels;
    const int n = static_cast<int>(superpixels.size());
    // Decisions read the labels before the merge, so a map from old to new
    // label applied once gives the same result as relabelling per segment.
    std::vector<int> target(n);
    for (int i = 0; i < n; ++i)
        target[i] = i;
    bool changed = false;
    for (const Superpixel &sp : superpixels) {
        // A segment of exactly min_size pixels stays.
        if (sp.pixel_count >= min_size || sp.neighbors.empty() || sp.id < 0 || sp.id >= n)
            continue;
        float best = FLT_MAX;
        int chosen = -1;
        for (const int neighbor : sp.neighbors) {
            if (neighbor < 0 || neighbor >= n)
                continue;
            const float distance
                = static_cast<float>(cv::norm(sp.mean_color - superpixels[neighbor].mean_color));
            // On equal distances the neighbour listed first is kept.
            if (distance < best) {
                best = distance;
                chosen = neighbor;
            }
        }
        if (chosen < 0)
            continue;
        // Targets are not followed further: if 0 goes to 1 and 1 goes to 2, pixels of 0 end as 1
        // and those of 1 as 2.
        target[sp.id] = chosen;
        changed = true;
    }
    if (!changed)
        return;
    // Copies of a cv::Mat share pixels, so the clone protects other holders of these labels. Only
    // labels is replaced; superpixels and num_superpixels still describe the state before the
    // merge.
    cv::Mat merged = result.labels.clone();
    for (int y = 0; y < merged.rows; ++y) {
        int *label = merged.ptr<int>(y);
        for (int x = 0; x < merged.cols; ++x)
            if (label[x] >= 0 && label[x] < n)
                label[x] = target[label[x]];
    }
    result.labels = merged;
}

std::vector<cv::Vec3f> SLICSegmenter::calculate_mean_colors(
    const cv::Mat &image, const cv::Mat &labels, int num_labels)
{
    if (num_labels < 0)
        throw std::length_error("calculate_mean_colors: negative label count");
    if (num_labels == 0)
        return {};
    cv::Mat values;
    // sumByLabel accepts nothing but CV_32FC3. The conversion changes the depth, not the channel
    // count, so image must have three channels.
    image.convertTo(values, CV_32F);
    const detail::LabelSums sums = detail::sumByLabel(values, labels, num_labels);
    std::vector<cv::Vec3f> colors(num_labels);
    for (int l = 0; l < num_labels; ++l)
        colors[l] = detail::meanOf(sums, l);
    return colors;
}

}  // namespace tracewright::segmentation
