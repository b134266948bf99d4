#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/segmentation/SLICSegmenter.h"

namespace tracewright::segmentation {

// Front ends that choose the segmenter's settings. Stateless.
class AdaptiveSLIC
{
public:
    // Compactness from the mean edge strength: smooth images get compact
    // superpixels, detailed ones superpixels that follow colour.
    static SLICConfig determine_optimal_config(const cv::Mat &image, int target_superpixels);
    // Uses only config.num_superpixels; everything else comes from
    // determine_optimal_config.
    static SegmentationResult segment_adaptive(const cv::Mat &image, const SLICConfig &config);
    // One result per factor, in order, with num_superpixels scaled by it.
    static std::vector<SegmentationResult> segment_multiscale(
        const cv::Mat &image, const std::vector<double> &scale_factors, const SLICConfig &config);
};

}  // namespace tracewright::segmentation
