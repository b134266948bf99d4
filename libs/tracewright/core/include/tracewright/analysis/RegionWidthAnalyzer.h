#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/analysis/WidthAnalysis.h"
#include "tracewright/export.h"

namespace tracewright::analysis {

// Measures how wide a painted region (a 0/255 mask) is against a brush and
// classifies it. Holds no state during an analysis: one analyzer per thread.
class TRACEWRIGHT_API RegionWidthAnalyzer
{
public:
    // The configuration is copied with its brush_width set to brush_width.
    RegionWidthAnalyzer(double brush_width, const WidthAnalysisConfig &config);
    ~RegionWidthAnalyzer();
    RegionWidthAnalyzer(RegionWidthAnalyzer &&) noexcept;
    RegionWidthAnalyzer &operator=(RegionWidthAnalyzer &&) noexcept;
    RegionWidthAnalyzer(const RegionWidthAnalyzer &) = delete;
    RegionWidthAnalyzer &operator=(const RegionWidthAnalyzer &) = delete;

    // pixel_size: output units per pixel. A mask that cannot be analysed
    // gives TOO_SMALL with confidence 0, not an error.
    WidthAnalysisResult analyze(const cv::Mat &mask, double pixel_size) const;
    // One result per label value present, ascending from 0; negative values
    // are not analysed and a result does not record its label.
    std::vector<WidthAnalysisResult> analyze_labeled_image(const cv::Mat &labels, double pixel_size) const;

    // Replaces the configuration, its brush_width included; the brush width
    // the analysis uses stays as it was (set_brush_width changes it).
    void set_config(const WidthAnalysisConfig &config);
    const WidthAnalysisConfig &get_config() const;
    void set_brush_width(double brush_width);
    double get_brush_width() const;

    // Euclidean, precise: each non-zero pixel's distance to the nearest zero
    // pixel, CV_32F. Raises OpenCV's assertion for a mask that is not CV_8UC1.
    static cv::Mat calculate_distance_transform(const cv::Mat &mask);
    // The Zhang-Suen thinning of image/Thinning.h.
    static cv::Mat extract_skeleton_zhang_suen(const cv::Mat &mask);
    // Local ridges of a CV_32F distance map, opened once with a 3 × 3 cross.
    static cv::Mat extract_skeleton_distance_ridge(const cv::Mat &distance_map);
    // Every skeleton pixel in row-major order with the distance there.
    static std::vector<SkeletonPoint> skeleton_to_points(
        const cv::Mat &skeleton, const cv::Mat &distance_map);
    // Breadth-first over points at most 2 pixels apart, from the first end point.
    static std::vector<cv::Point2f> order_skeleton_points(const std::vector<SkeletonPoint> &points);
    // Douglas-Peucker measuring to the chord segment; a negative tolerance acts as 0.
    static std::vector<cv::Point2f> simplify_path(const std::vector<cv::Point2f> &path, double tolerance);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tracewright::analysis
