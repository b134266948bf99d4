#pragma once

#include <vector>

#include <opencv2/core.hpp>

// Private steps of the flow-aligned infill, open to its tests.
namespace tracewright::image::detail {

// A streamline through the orientation field (CV_32F angles) from the seed,
// both ways, max_steps / 2 steps each, on the mask (CV_8UC1) only; empty when
// it has fewer than 5 points.
std::vector<cv::Point2f> trace_streamline(
    const cv::Point2f &seed, const cv::Mat &orientation, const cv::Mat &mask, double step, int max_steps);

// Moves each seed to the weighted centroid of its Voronoi cell over the mask;
// darker pixels (brightness near 0) weigh more. Exhaustive: pixels × seeds
// per iteration. brightness: CV_32F, may be empty.
void voronoi_relaxation(std::vector<cv::Point2f> &seeds, const cv::Mat &mask, const cv::Mat &brightness,
    int iterations, double brightness_weight);

}  // namespace tracewright::image::detail
