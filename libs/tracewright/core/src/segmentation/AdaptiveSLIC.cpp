/*
 * Picks SLIC settings from the image or from a list of scales and runs a new SLICSegmenter for
 * each result, so no labels or centres carry over between runs.
 */
#include "segmentation/AdaptiveSLIC.h"

#include "segmentation/Gradient.h"

namespace tracewright::segmentation {

SLICConfig AdaptiveSLIC::determine_optimal_config(const cv::Mat &image, int target_superpixels)
{
    const cv::Mat gradient = detail::calculate_gradient(image);
    const double meanGradient = gradient.empty() ? 0.0 : cv::mean(gradient)[0];
    SLICConfig config;
    config.num_superpixels = target_superpixels;
    // Both limits belong to the smoother class: a mean of 20.0 gives 40, 35 gives 20, 50.0 still
    // gives 20 and 50.1 gives 10. An empty image counts as 0 and so gets 40.
    config.compactness = meanGradient <= 20.0 ? 40.0 : meanGradient <= 50.0 ? 20.0 : 10.0;
    config.sigma = 1.0;
    config.max_iterations = 10;
    config.enforce_connectivity = true;
    config.min_size_factor = 0.25;
    config.use_lab = 1;
    config.distance_metric = "euclidean";
    return config;
}

SegmentationResult AdaptiveSLIC::segment_adaptive(const cv::Mat &image, const SLICConfig &config)
{
    SLICSegmenter segmenter(determine_optimal_config(image, config.num_superpixels));
    return segmenter.segment(image);
}

std::vector<SegmentationResult> AdaptiveSLIC::segment_multiscale(
    const cv::Mat &image, const std::vector<double> &scale_factors, const SLICConfig &config)
{
    std::vector<SegmentationResult> results;
    results.reserve(scale_factors.size());
    for (const double factor : scale_factors) {
        SLICConfig scaled = config;
        // The cast drops the fraction: 0.5 × 25 gives 12. A product below 1 is raised to 1 inside
        // the segmenter.
        scaled.num_superpixels = static_cast<int>(factor * static_cast<double>(config.num_superpixels));
        SLICSegmenter segmenter(scaled);
        results.push_back(segmenter.segment(image));
    }
    return results;
}

}  // namespace tracewright::segmentation
