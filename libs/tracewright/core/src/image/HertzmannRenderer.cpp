#include "image/HertzmannRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"
#include "console/Console.h"
#include "support/Truncation.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/DetailTrace.h"

namespace tracewright::image {

namespace {

using support::truncate_to_int32;

constexpr double kPi = 3.14159265358979323846;
// 1 / 1.732f: the colour distance of three channels brought to one channel's range.
constexpr double kErrorScale = 0.5773672077680958;
constexpr float kTwoToMinus32 = 2.3283064365386963e-10f;
// Colour distance (0 … 255 per channel) that ends a stroke once it is long enough.
constexpr double kColourChangeLimit = 0.3;

void log(const std::string &text)
{
    console::write_out("[Hertzmann] " + text);
}

float unit_float(std::mt19937 &random)
{
    return static_cast<float>(random()) * kTwoToMinus32;
}

// Nearest pixel, halves away from zero.
cv::Point nearest_pixel(const cv::Point2f &p)
{
    return {truncate_to_int32(std::round(p.x)), truncate_to_int32(std::round(p.y))};
}

cv::Point clamped(const cv::Point &p, const cv::Mat &image)
{
    return {std::clamp(p.x, 0, image.cols - 1), std::clamp(p.y, 0, image.rows - 1)};
}

cv::Vec3f sample_bilinear(const cv::Mat &image, const cv::Point2f &p)
{
    const int x0 = std::clamp(truncate_to_int32(std::floor(p.x)), 0, image.cols - 1);
    const int y0 = std::clamp(truncate_to_int32(std::floor(p.y)), 0, image.rows - 1);
    const int x1 = std::min(x0 + 1, image.cols - 1);
    const int y1 = std::min(y0 + 1, image.rows - 1);
    const float fx = std::clamp(p.x - static_cast<float>(x0), 0.0f, 1.0f);
    const float fy = std::clamp(p.y - static_cast<float>(y0), 0.0f, 1.0f);
    const cv::Vec3f top = image.at<cv::Vec3f>(y0, x0) * (1.0f - fx) + image.at<cv::Vec3f>(y0, x1) * fx;
    const cv::Vec3f bottom = image.at<cv::Vec3f>(y1, x0) * (1.0f - fx) + image.at<cv::Vec3f>(y1, x1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

bool inside_mask(const cv::Mat &mask, const cv::Point &p)
{
    return p.x >= 0 && p.y >= 0 && p.x < mask.cols && p.y < mask.rows && mask.at<uint8_t>(p) != 0;
}

double wrapped(double angle)
{
    while (angle > kPi)
        angle -= 2.0 * kPi;
    while (angle < -kPi)
        angle += 2.0 * kPi;
    return angle;
}

struct Walk
{
    std::vector<cv::Point2f> points;
    double length = 0.0;
};

// One direction of a stroke from its seed; `turn` is added to every
// orientation read (π walks backward).
Walk walk(const cv::Point2f &seed, const cv::Vec3f &color, const cv::Mat &image, const cv::Mat &orientation,
    const cv::Mat &mask, double curvature, double step, double min_length, double budget, double turn)
{
    Walk result;
    const auto angle_at = [&](const cv::Point2f &p) {
        return static_cast<double>(orientation.at<float>(clamped(nearest_pixel(p), orientation))) + turn;
    };
    double previous = angle_at(seed);
    cv::Point2f current = seed;
    while (budget > result.length) {
        double theta = angle_at(current);
        if (curvature < 1.0)
            theta = previous + wrapped(theta - previous) * curvature;
        previous = theta;
        const cv::Point2f next(static_cast<float>(current.x + step * std::cos(theta)),
            static_cast<float>(current.y + step * std::sin(theta)));
        if (!inside_mask(mask, nearest_pixel(next)))
            break;
        if (cv::norm(sample_bilinear(image, next) - color) > kColourChangeLimit
            && result.length >= min_length)
            break;
        result.points.push_back(next);
        result.length += step;
        current = next;
    }
    return result;
}

cv::Mat reference_of(const Image &image)
{
    cv::Mat reference;
    image_to_mat(image).convertTo(reference, CV_32FC3);
    return reference;
}

void finish(HertzmannResult &result, const cv::Mat &canvas, const cv::Mat &reference, const cv::Mat &mask)
{
    result.total_strokes = result.strokes.size();
    const int region = cv::countNonZero(mask);
    if (region == 0)
        return;
    result.final_error = cv::mean(HertzmannRenderer::compute_error_map(canvas, reference), mask)[0];
    int changed = 0;
    for (int y = 0; y < canvas.rows; ++y) {
        for (int x = 0; x < canvas.cols; ++x) {
            if (mask.at<uint8_t>(y, x) == 0)
                continue;
            const cv::Vec3f &c = canvas.at<cv::Vec3f>(y, x);
            changed += (c[0] < 0.99f || c[1] < 0.99f || c[2] < 0.99f) ? 1 : 0;
        }
    }
    result.coverage = 100.0 * changed / region;
}

}  // namespace

std::vector<cv::Mat> HertzmannRenderer::build_pyramid(const cv::Mat &image, int levels, double factor)
{
    std::vector<cv::Mat> pyramid {image.clone()};
    // A factor that is not above 0 has no smaller level.
    if (!(factor > 0.0))
        return pyramid;
    while (static_cast<int>(pyramid.size()) < levels) {
        const cv::Mat &last = pyramid.back();
        const int width = truncate_to_int32(last.cols / factor);
        const int height = truncate_to_int32(last.rows / factor);
        if (width <= 7 || height <= 7)
            break;
        cv::Mat level;
        cv::resize(last, level, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        pyramid.push_back(std::move(level));
    }
    return pyramid;
}

cv::Mat HertzmannRenderer::compute_error_map(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    if (a.channels() != 3 || b.channels() != 3)
        return difference;
    cv::Mat squares = difference.mul(difference);
    std::vector<cv::Mat> channels;
    cv::split(squares, channels);
    cv::Mat sum;
    cv::add(channels[0], channels[1], sum, cv::noArray(), CV_32F);
    cv::add(sum, channels[2], sum, cv::noArray(), CV_32F);
    cv::sqrt(sum, sum);
    return sum * kErrorScale;
}

cv::Mat HertzmannRenderer::compute_orientation(
    const cv::Mat &image, const cv::Mat & /*unused*/, bool use_etf, int etf_iterations)
{
    cv::Mat grey;
    if (image.channels() == 3) {
        cv::Mat single;
        cv::cvtColor(image, single, cv::COLOR_BGR2GRAY);
        single.convertTo(grey, CV_32F, 1.0 / 255.0);
    } else if (image.type() == CV_32FC1) {
        grey = image;
    } else {
        image.convertTo(grey, CV_32F, 1.0 / 255.0);
    }

    cv::Mat angles(grey.size(), CV_32F);
    if (use_etf) {
        cv::Mat bytes;
        grey.convertTo(bytes, CV_8U, 255.0);
        CoherentLineDrawingConfig settings;
        settings.sobel_kernel_size = 3;
        settings.etf_iterations = etf_iterations;
        settings.etf_kernel_size = 5;
        const EdgeTangentField field = CoherentLineDrawing::compute_etf(bytes, settings);
        for (int y = 0; y < grey.rows; ++y)
            for (int x = 0; x < grey.cols; ++x)
                angles.at<float>(y, x)
                    = std::atan2(field.tangent_y.at<float>(y, x), field.tangent_x.at<float>(y, x));
        return angles;
    }
    cv::Mat gx, gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            angles.at<float>(y, x) = std::atan2(-gx.at<float>(y, x), gy.at<float>(y, x));
    return angles;
}

std::vector<cv::Point2f> HertzmannRenderer::find_stroke_seeds(const cv::Mat &error, const cv::Mat &mask,
    std::mt19937 &random, double threshold, double grid_size, double jitter)
{
    std::vector<cv::Point2f> seeds;
    const int step = std::max(1, truncate_to_int32(grid_size));
    const int half = step / 2;
    const float reach = static_cast<float>(grid_size * jitter);
    for (int y = half; y < error.rows; y += step) {
        for (int x = half; x < error.cols; x += step) {
            if (mask.at<uint8_t>(y, x) == 0)
                continue;
            float largest = 0.0f;
            cv::Point at(x, y);
            for (int wy = std::max(0, y - half); wy <= std::min(error.rows - 1, y + half); ++wy) {
                for (int wx = std::max(0, x - half); wx <= std::min(error.cols - 1, x + half); ++wx) {
                    const float e = error.at<float>(wy, wx);
                    if (mask.at<uint8_t>(wy, wx) != 0 && e > largest) {
                        largest = e;
                        at = {wx, wy};
                    }
                }
            }
            if (!(largest > threshold))
                continue;
            const float u = unit_float(random);
            const float v = unit_float(random);
            const cv::Point2f seed(
                std::clamp(static_cast<float>(at.x) + u * 2.0f * reach - reach, 0.0f, float(error.cols - 1)),
                std::clamp(static_cast<float>(at.y) + v * 2.0f * reach - reach, 0.0f, float(error.rows - 1)));
            if (mask.at<uint8_t>(static_cast<int>(seed.y), static_cast<int>(seed.x)) != 0)
                seeds.push_back(seed);
        }
    }
    return seeds;
}

HertzmannStroke HertzmannRenderer::trace_stroke(const cv::Point2f &seed, const cv::Mat &image,
    const cv::Mat &orientation, const cv::Mat &mask, const HertzmannConfig &config, double mm_per_pixel)
{
    HertzmannStroke stroke;
    stroke.points = {seed};
    stroke.color = sample_bilinear(image, seed);
    const double step = config.brush_size_mm / mm_per_pixel / 2.0;
    const double min_length = config.min_stroke_mm / mm_per_pixel;
    const double max_length = config.max_stroke_mm / mm_per_pixel;
    // A step that does not advance would walk for ever.
    if (!(step > 0.0) || !std::isfinite(step) || !(max_length > 0.0))
        return stroke;

    const double curvature = config.curvature_filter;
    const Walk forward
        = walk(seed, stroke.color, image, orientation, mask, curvature, step, min_length, max_length, 0.0);
    if (forward.points.empty())
        return stroke;
    const double remaining = max_length - forward.length;
    std::vector<cv::Point2f> points;
    if (remaining > 0.0) {
        const Walk backward
            = walk(seed, stroke.color, image, orientation, mask, curvature, step, min_length, remaining, kPi);
        points.assign(backward.points.rbegin(), backward.points.rend());
    }
    points.push_back(seed);
    points.insert(points.end(), forward.points.begin(), forward.points.end());
    stroke.points = std::move(points);
    return stroke;
}

void HertzmannRenderer::render_stroke_to_canvas(
    cv::Mat &canvas, const HertzmannStroke &stroke, double brush_width_px)
{
    const int thickness = std::max(1, truncate_to_int32(brush_width_px));
    const cv::Scalar color(stroke.color[0], stroke.color[1], stroke.color[2]);
    const auto pixel
        = [](const cv::Point2f &p) { return cv::Point(truncate_to_int32(p.x), truncate_to_int32(p.y)); };
    for (size_t i = 1; i < stroke.points.size(); ++i)
        cv::line(canvas, pixel(stroke.points[i - 1]), pixel(stroke.points[i]), color, thickness, cv::LINE_AA);
}

HertzmannReference HertzmannRenderer::prepare_reference(const Image &image, const HertzmannConfig &config)
{
    HertzmannReference prepared;
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return prepared;
    prepared.image = reference_of(image);
    prepared.levels = build_pyramid(prepared.image, std::max(1, config.num_scales), config.scale_factor);
    for (const cv::Mat &level : prepared.levels)
        prepared.orientations.push_back(
            compute_orientation(level, cv::Mat(), config.use_etf_orientation, config.etf_iterations));
    return prepared;
}

HertzmannResult HertzmannRenderer::generate_strokes(
    const Image &image, const cv::Mat &mask, double mm_per_pixel, const HertzmannConfig &config)
{
    const bool sized = image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * image.height;
    // An unusable mask or scale is reported before any preparation is spent.
    const bool usable = sized && mask.type() == CV_8UC1 && mask.rows == image.height
        && mask.cols == image.width && mm_per_pixel > 0.0;
    return generate_strokes(
        usable ? prepare_reference(image, config) : HertzmannReference(), mask, mm_per_pixel, config);
}

HertzmannResult HertzmannRenderer::generate_strokes(const HertzmannReference &prepared, const cv::Mat &mask,
    double mm_per_pixel, const HertzmannConfig &config)
{
    HertzmannResult result;
    // A level counter must exist for the finest level.
    const int scales = std::max(1, config.num_scales);
    result.strokes_per_scale.assign(static_cast<size_t>(scales), 0);
    log("Starting multi-scale stroke generation");
    log("Scales: " + rv::base::formatInteger(config.num_scales)
        + ", error_threshold: " + rv::base::formatGeneral(6, config.error_threshold));

    const cv::Mat &reference = prepared.image;
    if (reference.empty() || mask.type() != CV_8UC1 || mask.size() != reference.size()
        || !(mm_per_pixel > 0.0)) {
        console::write_err("[Hertzmann] No strokes: the image, its mask or the scale is unusable");
        return result;
    }

    const std::vector<cv::Mat> &references = prepared.levels;
    const std::vector<cv::Mat> masks = build_pyramid(mask, scales, config.scale_factor);
    log("Built " + rv::base::formatInteger(static_cast<int64_t>(references.size())) + " pyramid levels");

    cv::Mat canvas(reference.size(), CV_32FC3, cv::Scalar(1.0, 0.0, 0.0));
    std::mt19937 random(42);
    const double brush = config.brush_size_mm / mm_per_pixel;

    for (int level = static_cast<int>(references.size()) - 1; level >= 0; --level) {
        const cv::Mat &level_reference = references[level];
        const cv::Mat &level_mask = masks[level];
        const double g = std::pow(config.scale_factor, level);
        log("Processing scale " + rv::base::formatInteger(level) + " ("
            + rv::base::formatInteger(level_reference.cols) + "x"
            + rv::base::formatInteger(level_reference.rows) + ")");

        cv::Mat level_canvas;
        cv::resize(canvas, level_canvas, level_reference.size(), 0, 0, cv::INTER_LINEAR);
        const cv::Mat error = compute_error_map(level_canvas, level_reference);
        const cv::Mat &orientation = prepared.orientations[static_cast<size_t>(level)];
        std::vector<cv::Point2f> seeds = find_stroke_seeds(error, level_mask, random, config.error_threshold,
            std::max(2.0, brush / g * config.grid_factor), config.jitter);
        log("Found " + rv::base::formatInteger(static_cast<int64_t>(seeds.size())) + " seed points at scale "
            + rv::base::formatInteger(level));
        if (config.shuffle_seeds && seeds.size() >= 2)
            std::shuffle(seeds.begin(), seeds.end(), random);
        if (config.max_strokes_per_scale >= 1
            && static_cast<size_t>(config.max_strokes_per_scale) < seeds.size())
            seeds.resize(static_cast<size_t>(config.max_strokes_per_scale));

        for (const cv::Point2f &seed : seeds) {
            HertzmannStroke stroke
                = trace_stroke(seed, level_reference, orientation, level_mask, config, mm_per_pixel * g);
            if (stroke.points.size() < 2)
                continue;
            const float u = unit_float(random);
            const double e = error.at<float>(static_cast<int>(seed.y), static_cast<int>(seed.x));
            const float opacity
                = (u - 0.5f) * static_cast<float>(config.opacity_variation * e) + config.base_opacity;
            stroke.opacity = std::clamp(opacity, 0.2f, 1.0f);
            stroke.scale_level = level;
            stroke.seed_error = e;
            render_stroke_to_canvas(level_canvas, stroke, brush / g);
            for (cv::Point2f &p : stroke.points)
                p *= static_cast<float>(g);
            result.strokes.push_back(std::move(stroke));
            ++result.strokes_per_scale[static_cast<size_t>(level)];
        }
        cv::resize(level_canvas, canvas, reference.size(), 0, 0, cv::INTER_LINEAR);
        log("Added "
            + rv::base::formatInteger(
                static_cast<int64_t>(result.strokes_per_scale[static_cast<size_t>(level)]))
            + " strokes at scale " + rv::base::formatInteger(level));
    }

    finish(result, canvas, reference, mask);
    log("Complete: " + rv::base::formatInteger(static_cast<int64_t>(result.total_strokes))
        + " strokes, final_error=" + rv::base::formatGeneral(6, result.final_error)
        + ", coverage=" + rv::base::formatGeneral(6, result.coverage) + "%");
    return result;
}

InfillResult HertzmannRenderer::to_infill_result(const HertzmannResult &result)
{
    InfillResult infill;
    for (const HertzmannStroke &stroke : result.strokes) {
        if (stroke.points.size() < 2)
            continue;
        InfillPath path;
        path.points = stroke.points;
        path.offset_mm = stroke.seed_error;
        path.layer = stroke.scale_level;
        path.closed = false;
        infill.paths.push_back(std::move(path));
    }
    infill.num_layers = static_cast<int>(result.strokes_per_scale.size());
    return infill;
}

}  // namespace tracewright::image
