/*
 * Smooths images while keeping edges, by a guided filter, anisotropic diffusion or a recursive
 * domain transform. Each of the three filter methods clamps its settings, brings the image to
 * CV_32F, runs a worker on every channel and converts the result back for 8-bit input. The workers
 * in the unnamed namespace are built on public static steps such as box_filter, so a change to
 * such a step changes the filters too. Nothing is kept between calls.
 */
#include "tracewright/image/EdgePreservingFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "image/GreyOf.h"

namespace tracewright::image {

namespace {

using Conduction = AnisotropicDiffusionConfig::ConductionType;

// A CV_32F image is returned as it is and shares its pixels with the caller's, so the workers must
// write to matrices of their own. 8-bit values are divided by 255: 51 becomes 0.2.
cv::Mat scaled_input(const cv::Mat &image, bool keep_double)
{
    if (image.depth() == CV_32F)
        return image;
    cv::Mat out;
    if (keep_double && image.depth() == CV_64F)
        image.convertTo(out, CV_32F);  // unscaled: only the precision changes
    else
        image.convertTo(out, CV_32F, 1.0 / 255.0);
    return out;
}

// The conversion rounds and saturates, so 1.02 ends at 255 instead of wrapping. Other depths get
// CV_32F back, CV_64F included.
cv::Mat restore_type(const cv::Mat &result, const cv::Mat &input)
{
    if (input.depth() != CV_8U)
        return result;
    cv::Mat out;
    result.convertTo(out, CV_8U, 255.0);
    return out;
}

// Runs a single-channel filter on every channel and merges the results.
template <typename Filter> cv::Mat per_channel(const cv::Mat &image, Filter filter)
{
    if (image.channels() == 1)
        return filter(image);
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    for (cv::Mat &channel : channels)
        channel = filter(channel);
    cv::Mat merged;
    cv::merge(channels, merged);
    return merged;
}

// What the guided filter takes from the guide alone, the same for every channel.
struct GuideStatistics
{
    cv::Mat full;  // the guide at its own size
    cv::Mat subsampled;  // the guide at the working scale
    cv::Mat mean;  // its box mean
    cv::Mat denominator;  // its box variance plus epsilon
    int radius = 0;  // box radius at the working scale
    int subsample = 1;
};

// The radius counts full-size pixels and shrinks with the guide: radius 8 at subsample 4 becomes
// 2, a box of 5 by 5.
GuideStatistics guide_statistics(const cv::Mat &guide_full, int radius, double epsilon, int s)
{
    GuideStatistics g;
    g.full = guide_full;
    g.subsample = s;
    g.radius = radius / s;
    cv::Mat guide = guide_full;
    if (s >= 2) {
        const double f = 1.0 / s;
        cv::resize(guide_full, guide, cv::Size(), f, f, cv::INTER_LINEAR);
    }
    g.mean = GuidedFilter::box_filter(guide, g.radius);
    const cv::Mat var_i = GuidedFilter::box_filter(guide.mul(guide), g.radius) - g.mean.mul(g.mean);
    // In a flat area the variance is 0 and epsilon alone keeps the later division finite.
    g.denominator = var_i + epsilon;
    g.subsampled = guide;
    return g;
}

// Fits the channel as a * guide + b in each box, averages the coefficients and applies them to the
// full-size guide, so fine edges survive even when the fit was made at a smaller scale.
cv::Mat guided_channel(const cv::Mat &p_full, const GuideStatistics &g)
{
    cv::Mat p = p_full;
    const int s = g.subsample;
    if (s >= 2) {
        const double f = 1.0 / s;
        cv::resize(p_full, p, cv::Size(), f, f, cv::INTER_LINEAR);
    }
    const int r = g.radius;
    const cv::Mat mean_p = GuidedFilter::box_filter(p, r);
    const cv::Mat cov_ip = GuidedFilter::box_filter(g.subsampled.mul(p), r) - g.mean.mul(mean_p);
    // With the channel as its own guide, a variance of 0.04 and epsilon 0.01 give a = 0.8, which
    // keeps most detail; a variance near 0 gives a near 0, and b carries the mean.
    const cv::Mat a = cov_ip / g.denominator;
    const cv::Mat b = mean_p - a.mul(g.mean);
    cv::Mat mean_a = GuidedFilter::box_filter(a, r), mean_b = GuidedFilter::box_filter(b, r);
    if (s >= 2) {
        cv::resize(mean_a, mean_a, p_full.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(mean_b, mean_b, p_full.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::Mat guide_q = g.full;
    if (guide_q.size() != mean_a.size())
        cv::resize(g.full, guide_q, mean_a.size(), 0, 0, cv::INTER_LINEAR);
    return mean_a.mul(guide_q) + mean_b;
}

// Border pixels keep their input value, as does a whole image under 3 pixels high or wide, because
// each step reads all four direct neighbours.
cv::Mat diffuse_channel(const cv::Mat &channel, const AnisotropicDiffusionConfig &config)
{
    cv::Mat u = channel.clone();
    if (u.rows < 3 || u.cols < 3)
        return u;
    const float lambda = static_cast<float>(config.lambda);
    for (int step = 0; step < config.iterations; ++step) {
        const cv::Mat c = AnisotropicDiffusion::compute_conduction_coefficient(
            AnisotropicDiffusion::compute_gradient_magnitude(u), config.kappa, config.conduction);
        // Writing to a copy lets every pixel read the previous step's values, whatever the scan
        // order.
        cv::Mat next = u.clone();
        for (int y = 1; y < u.rows - 1; ++y) {
            const float *up = u.ptr<float>(y - 1), *row = u.ptr<float>(y), *down = u.ptr<float>(y + 1);
            const float *c_up = c.ptr<float>(y - 1), *c_row = c.ptr<float>(y), *c_down = c.ptr<float>(y + 1);
            float *out = next.ptr<float>(y);
            for (int x = 1; x < u.cols - 1; ++x) {
                const float centre = row[x];
                const float flow = c_up[x] * (up[x] - centre) + c_down[x] * (down[x] - centre)
                    + c_row[x + 1] * (row[x + 1] - centre) + c_row[x - 1] * (row[x - 1] - centre);
                // With lambda at most 0.25 and coefficients at most 1, the result stays between
                // the smallest and largest of the five values. For lambda 0.25, coefficients of 1,
                // centre 0.2 and neighbours of 0.6, flow is 1.6 and the pixel becomes 0.6.
                out[x] = centre + lambda * flow;
            }
        }
        u = next;
    }
    return u;
}

cv::Mat domain_transform_channel(const cv::Mat &channel, const DomainTransformConfig &config)
{
    // Taken once from the unsmoothed channel, so edges still hold back the later passes.
    const cv::Mat domain
        = DomainTransformFilter::compute_domain_transform(channel, config.sigma_s, config.sigma_r);
    const double sigma_h = config.sigma_s * std::sqrt(3.0);
    const int n = config.iterations;
    const double norm = std::sqrt(std::pow(4.0, n) - 1.0);
    cv::Mat j = channel.clone();
    for (int i = 1; i <= n; ++i) {
        // Widths halve from pass to pass and their squares add up to sigma_s squared: sigma_s 60
        // with 3 iterations gives about 52.4, 26.2 and 13.1.
        const double sigma_i = sigma_h * std::pow(2.0, n - i) / norm;
        j = DomainTransformFilter::recursive_filter_horizontal(j, domain, sigma_i);
        j = DomainTransformFilter::recursive_filter_vertical(j, domain, sigma_i);
    }
    return j;
}

}  // namespace

cv::Mat GuidedFilter::filter(const cv::Mat &input, const cv::Mat &guide, const GuidedFilterConfig &config)
{
    const int radius = std::clamp(config.radius, 1, 50);
    const double epsilon = std::clamp(config.epsilon, 0.0001, 1.0);
    const int subsample = std::clamp(config.subsample, 1, 4);
    const cv::Mat guide_grey = grey_of(scaled_input(guide, true));
    const GuideStatistics statistics = guide_statistics(guide_grey, radius, epsilon, subsample);
    const cv::Mat result = per_channel(
        scaled_input(input, true), [&](const cv::Mat &p) { return guided_channel(p, statistics); });
    return restore_type(result, input);
}

cv::Mat GuidedFilter::box_filter(const cv::Mat &image, int radius)
{
    cv::Mat out;
    cv::boxFilter(image, out, -1, cv::Size(2 * radius + 1, 2 * radius + 1));
    return out;
}

// Mean of the product minus product of the means. It needs float input, since 8-bit products would
// saturate at 255.
cv::Mat GuidedFilter::compute_covariance(const cv::Mat &a, const cv::Mat &b, int radius)
{
    return box_filter(a.mul(b), radius) - box_filter(a, radius).mul(box_filter(b, radius));
}

cv::Mat AnisotropicDiffusion::filter(const cv::Mat &image, const AnisotropicDiffusionConfig &config)
{
    AnisotropicDiffusionConfig clamped = config;
    clamped.iterations = std::clamp(config.iterations, 1, 100);
    clamped.lambda = std::clamp(config.lambda, 0.01, 0.25);
    clamped.kappa = std::clamp(config.kappa, 1.0, 100.0);
    const cv::Mat result = per_channel(scaled_input(image, false),
        [&](const cv::Mat &channel) { return diffuse_channel(channel, clamped); });
    return restore_type(result, image);
}

cv::Mat AnisotropicDiffusion::compute_gradient_magnitude(const cv::Mat &image)
{
    cv::Mat gx, gy, magnitude;
    cv::Sobel(image, gx, CV_32F, 1, 0, 3);
    cv::Sobel(image, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

// 1 in flat areas, falling towards 0 at strong gradients. Where the magnitude equals kappa, the
// exponential form gives about 0.37 and the other 0.5.
cv::Mat AnisotropicDiffusion::compute_conduction_coefficient(
    const cv::Mat &magnitude, double kappa, AnisotropicDiffusionConfig::ConductionType conduction)
{
    const float kappa2 = static_cast<float>(kappa) * static_cast<float>(kappa);
    cv::Mat ratio;
    magnitude.convertTo(ratio, CV_32F);
    ratio = ratio.mul(ratio) / kappa2;
    cv::Mat out;
    if (conduction == Conduction::Exponential) {
        cv::exp(-ratio, out);
        return out;
    }
    cv::divide(1.0, 1.0 + ratio, out);
    return out;
}

cv::Mat DomainTransformFilter::filter(const cv::Mat &image, const DomainTransformConfig &config)
{
    DomainTransformConfig clamped = config;
    clamped.sigma_s = std::clamp(config.sigma_s, 1.0, 100.0);
    clamped.sigma_r = std::clamp(config.sigma_r, 0.01, 1.0);
    clamped.iterations = std::clamp(config.iterations, 1, 10);
    const cv::Mat result = per_channel(scaled_input(image, false),
        [&](const cv::Mat &channel) { return domain_transform_channel(channel, clamped); });
    return restore_type(result, image);
}

// Length of one pixel step: 1 in flat areas, more at edges. With sigma_s 60 and sigma_r 0.4 the
// factor is 150, so a magnitude of 0.1 gives 16.
cv::Mat DomainTransformFilter::compute_domain_transform(const cv::Mat &image, double sigma_s, double sigma_r)
{
    cv::Mat gx, gy, magnitude;
    cv::Sobel(image, gx, CV_32F, 1, 0, 1);
    cv::Sobel(image, gy, CV_32F, 0, 1, 1);
    cv::magnitude(gx, gy, magnitude);
    cv::Mat domain;
    magnitude.convertTo(domain, CV_32F, sigma_s / sigma_r, 1.0);
    return domain;
}

// The second pass runs back over the output of the first, so smoothing reaches both ways. At sigma
// 13.1 the running value weighs about 0.93 over a step of 1 but 0.29 over a step of 16, so little
// crosses an edge.
cv::Mat DomainTransformFilter::recursive_filter_horizontal(
    const cv::Mat &image, const cv::Mat &domain, double sigma)
{
    const float a = static_cast<float>(std::exp(-1.0 / sigma));
    cv::Mat j = image.clone();
    for (int y = 0; y < j.rows; ++y) {
        const float *in = image.ptr<float>(y), *dt = domain.ptr<float>(y);
        float *out = j.ptr<float>(y);
        for (int x = 1; x < j.cols; ++x) {
            const float w = std::pow(a, dt[x]);
            out[x] = w * out[x - 1] + (1.0f - w) * in[x];
        }
        for (int x = j.cols - 2; x >= 0; --x) {
            const float w = std::pow(a, dt[x]);
            out[x] = w * out[x + 1] + (1.0f - w) * out[x];
        }
    }
    return j;
}

// Same recursion along columns, but done a whole row at a time. Each row needs the finished row
// before it, which fixes the direction of both outer loops.
cv::Mat DomainTransformFilter::recursive_filter_vertical(
    const cv::Mat &image, const cv::Mat &domain, double sigma)
{
    const float a = static_cast<float>(std::exp(-1.0 / sigma));
    cv::Mat j = image.clone();
    for (int y = 1; y < j.rows; ++y) {
        const float *in = image.ptr<float>(y), *dt = domain.ptr<float>(y), *previous = j.ptr<float>(y - 1);
        float *out = j.ptr<float>(y);
        for (int x = 0; x < j.cols; ++x) {
            const float w = std::pow(a, dt[x]);
            out[x] = w * previous[x] + (1.0f - w) * in[x];
        }
    }
    for (int y = j.rows - 2; y >= 0; --y) {
        const float *dt = domain.ptr<float>(y), *next = j.ptr<float>(y + 1);
        float *out = j.ptr<float>(y);
        for (int x = 0; x < j.cols; ++x) {
            const float w = std::pow(a, dt[x]);
            out[x] = w * next[x] + (1.0f - w) * out[x];
        }
    }
    return j;
}

}  // namespace tracewright::image
