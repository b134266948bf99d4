/*
 * Turns width analysis results into BGR pictures. The three drawing methods are independent of
 * each other and share no state: one colours a whole width map, one marks skeleton points over a
 * copy of an image, and one paints labelled regions by their type. Inputs are never drawn on.
 */
#include "tracewright/analysis/WidthVisualization.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracewright::analysis {

namespace {

// Colours are in BGR order, so SINGLE_STROKE is blue and UNCLASSIFIED is red. Black is left for
// values outside the enumeration.
cv::Vec3b classColor(RegionType type)
{
    switch (type) {
    case RegionType::SINGLE_STROKE:
        return {255, 0, 0};
    case RegionType::MULTI_STROKE:
        return {0, 255, 255};
    case RegionType::INFILL:
        return {0, 255, 0};
    case RegionType::TOO_SMALL:
        return {128, 128, 128};
    case RegionType::UNCLASSIFIED:
        return {0, 0, 255};
    }
    return {0, 0, 0};
}

}  // namespace

cv::Mat WidthVisualization::create_width_heatmap(const cv::Mat &width_map, double)
{
    if (width_map.empty())
        return {};
    cv::Mat scaled;
    // The stretch uses this map's own extremes, so the same colour can mean different widths in
    // two heatmaps.
    cv::normalize(width_map, scaled, 0, 255, cv::NORM_MINMAX, CV_8U);
    cv::Mat heatmap;
    cv::applyColorMap(scaled, heatmap, cv::COLORMAP_JET);
    return heatmap;
}

cv::Mat WidthVisualization::draw_skeleton(
    const cv::Mat &image, const std::vector<SkeletonPoint> &skeleton, bool color_by_width)
{
    cv::Mat output;
    if (image.channels() == 1)
        cv::cvtColor(image, output, cv::COLOR_GRAY2BGR);
    else
        output = image.clone();
    float narrowest = 0.0F;
    float widest = 0.0F;
    if (!skeleton.empty()) {
        const auto [low, high] = std::minmax_element(skeleton.begin(), skeleton.end(),
            [](const SkeletonPoint &a, const SkeletonPoint &b) { return a.width < b.width; });
        narrowest = low->width;
        widest = high->width;
    }
    // With equal widths the range is zero and the division below would fail, so the points stay
    // green.
    const bool graded = color_by_width && widest > narrowest;
    for (const SkeletonPoint &point : skeleton) {
        cv::Scalar color(0, 255, 0);
        if (graded) {
            const double c = (point.width - narrowest) / (widest - narrowest);
            // Runs from blue at the narrowest to red at the widest. For widths 2 to 6, a point of
            // width 3 has c = 0.25 and gets blue 191, red 63.
            color = cv::Scalar(std::floor((1.0 - c) * 255.0), 0, std::floor(c * 255.0));
        }
        const cv::Point center(static_cast<int>(point.x), static_cast<int>(point.y));
        cv::circle(output, center, 1, color, cv::FILLED, cv::LINE_8);
    }
    return output;
}

cv::Mat WidthVisualization::visualize_classifications(
    const cv::Mat &labels, const std::vector<RegionType> &types)
{
    CV_Assert(labels.empty() || labels.type() == CV_32S);
    cv::Mat output = cv::Mat::zeros(labels.size(), CV_8UC3);
    const int n = static_cast<int>(types.size());
    for (int y = 0; y < labels.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        cv::Vec3b *pixel = output.ptr<cv::Vec3b>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (label[x] >= 0 && label[x] < n)
                pixel[x] = classColor(types[label[x]]);
    }
    return output;
}

}  // namespace tracewright::analysis
