#pragma once

#include <opencv2/core.hpp>

#include "tracewright/color/Image.h"

namespace tracewright::image {

struct LightingAnalysisConfig
{
    double std_dev_threshold = 30.0;  // grey levels; clamped to [5, 100] where used
    bool enabled = true;  // the callers' switch; the analysis does not read it
};

struct LightingAnalysisResult
{
    bool is_flat_lit = false;
    double std_dev = 0.0;  // 0 … 127.5
    double dynamic_range = 0.0;  // 0 … 255
    double mean_brightness = 0.0;  // 0 … 255
    double contrast = 0.0;  // normalised RMS contrast, 0 … 1
};

// How the grey levels of an image spread, to tell a flat-lit picture (on which
// a tonal fill only makes blotches) from one worth filling. Stateless.
class LightingAnalysis
{
public:
    LightingAnalysis() = delete;

    // 8-bit grey by the usual luma weights; empty for an image without pixels.
    static cv::Mat to_grayscale(const Image &image);
    // 256 bins of width 1 as a 256 × 1 CV_32F matrix of counts.
    static cv::Mat compute_histogram(const cv::Mat &grey);
    // Population standard deviation of the grey levels. The four single
    // measures answer 0 (and not flat) for an image without pixels.
    static double compute_histogram_std_dev(const Image &image);
    static double compute_dynamic_range(const Image &image);
    static double compute_contrast_metric(const Image &image);
    static bool is_flat_lit(const Image &image, const LightingAnalysisConfig &config);
    static LightingAnalysisResult analyze_lighting(const Image &image, const LightingAnalysisConfig &config);
};

}  // namespace tracewright::image
