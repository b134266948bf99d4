#include "tracewright/analysis/RegionWidthAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <opencv2/imgproc.hpp>

#include "tracewright/analysis/RegionClassifier.h"
#include "analysis/Skeleton.h"
#include "analysis/Statistics.h"
#include "support/LargestContour.h"
#include "tracewright/image/Thinning.h"
#include "tracewright/image/distance_field.h"

namespace tracewright::analysis {

namespace {

constexpr double kInfillOverlap = 0.75;
constexpr int kSampleGrid = 5;  // pixels between width samples without a skeleton

std::vector<double> widthSamples(
    const std::vector<SkeletonPoint> &skeleton, const cv::Mat &distance, double pixel_size)
{
    std::vector<double> samples;
    if (!skeleton.empty()) {
        samples.reserve(skeleton.size());
        for (const SkeletonPoint &point : skeleton)
            samples.push_back(static_cast<double>(2.0F * point.distance) * pixel_size);
        return samples;
    }
    for (int y = 0; y < distance.rows; y += kSampleGrid) {
        const float *row = distance.ptr<float>(y);
        for (int x = 0; x < distance.cols; x += kSampleGrid)
            if (row[x] > 0.0F)
                samples.push_back(2.0 * row[x] * pixel_size);
    }
    return samples;
}

bool touchesBorder(const std::vector<cv::Point> &contour, const cv::Size &size)
{
    return std::any_of(contour.begin(), contour.end(), [&](const cv::Point &p) {
        return p.x == 0 || p.y == 0 || p.x == size.width - 1 || p.y == size.height - 1;
    });
}

int countHoles(const cv::Mat &mask)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    return contours.size() >= 2 ? static_cast<int>(contours.size()) - 1 : 0;
}

}  // namespace

class RegionWidthAnalyzer::Impl
{
public:
    Impl(double brush_width, const WidthAnalysisConfig &config)
        : brush_width(brush_width)
        , config(config)
    {
        this->config.brush_width = brush_width;
    }

    WidthAnalysisResult analyze_region(const cv::Mat &mask, double pixel_size) const;

    double brush_width;
    WidthAnalysisConfig config;

private:
    void measureWidths(WidthAnalysisResult &result, const cv::Mat &mask, double pixel_size) const;
};

void RegionWidthAnalyzer::Impl::measureWidths(
    WidthAnalysisResult &result, const cv::Mat &mask, double pixel_size) const
{
    const cv::Mat distance = calculate_distance_transform(mask);
    if (config.use_skeleton) {
        const cv::Mat skeleton = config.skeleton_method == "zhang_suen"
            ? image::zhang_suen_thinning(mask)
            : detail::extract_skeleton_distance_ridge(distance);
        result.skeleton_points = detail::skeleton_to_points(skeleton, distance);
        if (config.order_centerline && !result.skeleton_points.empty()) {
            result.centerline = detail::order_skeleton_points(result.skeleton_points);
            if (config.simplify_tolerance > 0.0)
                result.centerline
                    = detail::simplify_path(result.centerline, config.simplify_tolerance / pixel_size);
        }
    }
    const std::vector<double> samples = widthSamples(result.skeleton_points, distance, pixel_size);
    if (!samples.empty()) {
        const Statistics stats = Statistics::calculate(samples);
        result.min_width = stats.min;
        result.mean_width = stats.mean;
        result.max_width = stats.max;
        result.width_std_dev = stats.std_dev;
        return;
    }
    // A region the sample grid missed: the width of a strip of this area and
    // outline. Without an outline length (a lone pixel) it has no width.
    const double mean = result.perimeter > 0.0 ? 2.0 * result.area / result.perimeter : 0.0;
    result.mean_width = mean;
    result.min_width = 0.5 * mean;
    result.max_width = 1.5 * mean;
    result.width_std_dev = 0.2 * mean;
}

WidthAnalysisResult RegionWidthAnalyzer::Impl::analyze_region(const cv::Mat &mask, double pixel_size) const
{
    WidthAnalysisResult result;
    if (mask.empty() || mask.type() != CV_8UC1)
        return result;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return result;
    const size_t largest = support::largest_contour_index(contours);
    const double largestArea = cv::contourArea(contours[largest]);
    result.area = largestArea * pixel_size * pixel_size;
    result.perimeter = cv::arcLength(contours[largest], true) * pixel_size;
    if (result.area < config.min_region_area)
        return result;
    if (result.perimeter > 0.0)
        result.circularity = 4.0 * CV_PI * result.area / (result.perimeter * result.perimeter);

    measureWidths(result, mask, pixel_size);

    const double mean = result.mean_width;
    result.region_type
        = RegionClassifier::classify_by_width(result.min_width, mean, result.max_width, brush_width, config);
    result.confidence = RegionClassifier::calculate_confidence(
        result.region_type, result.min_width, mean, result.max_width, brush_width);
    if (result.region_type == RegionType::INFILL)
        result.infill_path_count
            = RegionClassifier::calculate_infill_paths(mean, brush_width, kInfillOverlap);
    result.suggested_brush_size = std::clamp(mean / 3.0, 1.0, 10.0);
    result.touches_border = touchesBorder(contours[largest], mask.size());
    result.num_holes = countHoles(mask);
    return result;
}

RegionWidthAnalyzer::RegionWidthAnalyzer(double brush_width, const WidthAnalysisConfig &config)
    : impl_(std::make_unique<Impl>(brush_width, config))
{ }

RegionWidthAnalyzer::~RegionWidthAnalyzer() = default;
RegionWidthAnalyzer::RegionWidthAnalyzer(RegionWidthAnalyzer &&) noexcept = default;
RegionWidthAnalyzer &RegionWidthAnalyzer::operator=(RegionWidthAnalyzer &&) noexcept = default;

WidthAnalysisResult RegionWidthAnalyzer::analyze(const cv::Mat &mask, double pixel_size) const
{
    return impl_->analyze_region(mask, pixel_size);
}

std::vector<WidthAnalysisResult> RegionWidthAnalyzer::analyze_labeled_image(
    const cv::Mat &labels, double pixel_size) const
{
    std::vector<WidthAnalysisResult> results;
    if (labels.empty())
        return results;
    double highest = 0.0;
    cv::minMaxLoc(labels.reshape(1), nullptr, &highest);
    const double last = std::trunc(highest);
    if (last < 0.0)
        return results;
    // Only the values present are masked: walking every value up to the
    // largest would cost an image pass per absent value and skip it anyway.
    cv::Mat values;
    labels.reshape(1).convertTo(values, CV_64F);
    std::set<double> present;
    for (int y = 0; y < values.rows; ++y) {
        const double *row = values.ptr<double>(y);
        for (int x = 0; x < values.cols; ++x)
            if (row[x] >= 0.0 && row[x] <= last && row[x] == std::trunc(row[x]))
                present.insert(row[x]);
    }
    for (const double value : present) {
        const cv::Mat mask = labels == value;
        results.push_back(impl_->analyze_region(mask, pixel_size));
    }
    return results;
}

void RegionWidthAnalyzer::set_config(const WidthAnalysisConfig &config)
{
    impl_->config = config;
}

const WidthAnalysisConfig &RegionWidthAnalyzer::get_config() const
{
    return impl_->config;
}

void RegionWidthAnalyzer::set_brush_width(double brush_width)
{
    impl_->brush_width = brush_width;
    impl_->config.brush_width = brush_width;
}

double RegionWidthAnalyzer::get_brush_width() const
{
    return impl_->brush_width;
}

cv::Mat RegionWidthAnalyzer::calculate_distance_transform(const cv::Mat &mask)
{
    return image::DistanceField::compute(mask, image::DistanceFieldConfig {0, 0});
}

cv::Mat RegionWidthAnalyzer::extract_skeleton_zhang_suen(const cv::Mat &mask)
{
    return image::zhang_suen_thinning(mask);
}

cv::Mat RegionWidthAnalyzer::extract_skeleton_distance_ridge(const cv::Mat &distance_map)
{
    return detail::extract_skeleton_distance_ridge(distance_map);
}

std::vector<SkeletonPoint> RegionWidthAnalyzer::skeleton_to_points(
    const cv::Mat &skeleton, const cv::Mat &distance_map)
{
    return detail::skeleton_to_points(skeleton, distance_map);
}

std::vector<cv::Point2f> RegionWidthAnalyzer::order_skeleton_points(const std::vector<SkeletonPoint> &points)
{
    return detail::order_skeleton_points(points);
}

std::vector<cv::Point2f> RegionWidthAnalyzer::simplify_path(
    const std::vector<cv::Point2f> &path, double tolerance)
{
    return detail::simplify_path(path, tolerance);
}

}  // namespace tracewright::analysis
