#pragma once

#include <opencv2/core.hpp>

#include "tracewright/export.h"

// Smoothing filters that keep edges. A CV_32F input is used as it is (the
// guided filter also takes CV_64F unscaled); any other input is scaled by 1/255.
// An 8-bit input comes back 8-bit, anything else as CV_32F. Settings are
// clamped into their ranges, never rejected; invalid matrices raise OpenCV's
// exception.
namespace tracewright::image {

struct GuidedFilterConfig
{
    int radius = 8;  // 1 … 50, full-resolution pixels
    double epsilon = 0.01;  // 0.0001 … 1
    int subsample = 1;  // 1 … 4
};

struct AnisotropicDiffusionConfig
{
    enum class ConductionType {
        Exponential = 0,
        Quadratic = 1,
    };

    int iterations = 10;  // 1 … 100
    double lambda = 0.2;  // 0.01 … 0.25
    double kappa = 10.0;  // 1 … 100
    ConductionType conduction = ConductionType::Exponential;
};

struct DomainTransformConfig
{
    double sigma_s = 20.0;  // 1 … 100 pixels
    double sigma_r = 0.2;  // 0.01 … 1, normalised image units
    int iterations = 3;  // 1 … 10
};

class TRACEWRIGHT_API GuidedFilter
{
public:
    GuidedFilter() = delete;

    // Each channel of the input is filtered with the grey of the guide, which
    // has the input's size.
    static cv::Mat filter(const cv::Mat &input, const cv::Mat &guide, const GuidedFilterConfig &config);
    // Normalised mean over a (2·radius + 1) square, reflected border.
    static cv::Mat box_filter(const cv::Mat &image, int radius);
    static cv::Mat compute_covariance(const cv::Mat &a, const cv::Mat &b, int radius);
};

class TRACEWRIGHT_API AnisotropicDiffusion
{
public:
    AnisotropicDiffusion() = delete;

    // Border pixels never change; images under 3 × 3 pass unchanged.
    static cv::Mat filter(const cv::Mat &image, const AnisotropicDiffusionConfig &config);
    static cv::Mat compute_gradient_magnitude(const cv::Mat &image);
    static cv::Mat compute_conduction_coefficient(
        const cv::Mat &magnitude, double kappa, AnisotropicDiffusionConfig::ConductionType conduction);
};

class TRACEWRIGHT_API DomainTransformFilter
{
public:
    DomainTransformFilter() = delete;

    // Multi-channel images are filtered channel by channel.
    static cv::Mat filter(const cv::Mat &image, const DomainTransformConfig &config);
    static cv::Mat compute_domain_transform(const cv::Mat &image, double sigma_s, double sigma_r);
    static cv::Mat recursive_filter_horizontal(const cv::Mat &image, const cv::Mat &domain, double sigma);
    static cv::Mat recursive_filter_vertical(const cv::Mat &image, const cv::Mat &domain, double sigma);
};

}  // namespace tracewright::image
