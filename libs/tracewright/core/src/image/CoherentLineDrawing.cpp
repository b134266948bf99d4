#include "tracewright/image/CoherentLineDrawing.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "console/Console.h"
#include "image/CoherentLineClamp.h"
#include "support/Elapsed.h"
#include "tracewright/image/ImageAdjustments.h"

namespace tracewright::image {

namespace {

constexpr double kTiny = 1e-6;

cv::Mat image_to_mat(const Image &image)
{
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return {};
    cv::Mat bgr(image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(c.b, c.g, c.r);
        }
    }
    return bgr;
}

cv::Mat to_grey(const cv::Mat &bgr)
{
    if (bgr.channels() != 3)
        return bgr;
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Mat bilateral_prefilter(const cv::Mat &grey, const CoherentLineDrawingConfig &config)
{
    Image image {grey.cols, grey.rows, std::vector<Color>(static_cast<size_t>(grey.cols) * grey.rows)};
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            const uint8_t v = grey.at<uint8_t>(y, x);
            image.pixels[static_cast<size_t>(y) * grey.cols + x] = {v, v, v, 255};
        }
    }
    BilateralFilterParams params;
    params.sigma_spatial = config.bilateral_sigma_spatial;
    params.sigma_color = config.bilateral_sigma_color;
    params.radius = -1;
    return to_grey(image_to_mat(bilateral_filter(image, params)));
}

struct Cell
{
    int x0, y0, x1, y1;
    double fx, fy;
};

Cell cell_at(const EdgeTangentField &etf, double x, double y)
{
    x = std::clamp(x, 0.0, double(etf.width - 1));
    y = std::clamp(y, 0.0, double(etf.height - 1));
    Cell c;
    c.x0 = static_cast<int>(std::floor(x));
    c.y0 = static_cast<int>(std::floor(y));
    c.x1 = std::min(c.x0 + 1, etf.width - 1);
    c.y1 = std::min(c.y0 + 1, etf.height - 1);
    c.fx = x - c.x0;
    c.fy = y - c.y0;
    return c;
}

double polyline_length(const std::vector<cv::Point2f> &points)
{
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
    return total;
}

}  // namespace

void clamp_coherent_line_config(CoherentLineDrawingConfig &c)
{
    c.sobel_kernel_size = std::clamp(c.sobel_kernel_size, 3, 7) | 1;
    c.etf_iterations = std::clamp(c.etf_iterations, 1, 10);
    c.etf_kernel_size = std::clamp(c.etf_kernel_size, 3, 15) | 1;
    c.step_size = std::clamp(c.step_size, 0.1, 5.0);
    c.min_length_mm = std::max(c.min_length_mm, 0.5);
    c.max_length_mm = std::max(c.max_length_mm, c.min_length_mm);
    c.max_steps = std::clamp(c.max_steps, 10, 2000);
    c.seed_spacing_mm = std::clamp(c.seed_spacing_mm, 1.0, 20.0);
    c.magnitude_threshold = std::clamp(c.magnitude_threshold, 0.0, 1.0);
    c.stroke_width_mm = std::clamp(c.stroke_width_mm, 0.1, 5.0);
    c.bilateral_sigma_spatial = std::clamp(c.bilateral_sigma_spatial, 0.5, 10.0);
    c.bilateral_sigma_color = std::clamp(c.bilateral_sigma_color, 10.0, 100.0);
}

void CoherentLineDrawing::compute_gradients(
    const cv::Mat &grey, cv::Mat &gx, cv::Mat &gy, cv::Mat &magnitude, int kernel_size)
{
    cv::Mat sx, sy;
    cv::Sobel(grey, sx, CV_16S, 1, 0, kernel_size, 1, 0);
    cv::Sobel(grey, sy, CV_16S, 0, 1, kernel_size, 1, 0);
    sx.convertTo(gx, CV_32F);
    sy.convertTo(gy, CV_32F);
    cv::magnitude(gx, gy, magnitude);
}

EdgeTangentField CoherentLineDrawing::compute_etf(
    const cv::Mat &grey, const CoherentLineDrawingConfig &config)
{
    EdgeTangentField etf;
    etf.width = grey.cols;
    etf.height = grey.rows;
    cv::Mat gx, gy;
    compute_gradients(grey, gx, gy, etf.magnitude, config.sobel_kernel_size);
    double largest = 0.0;
    cv::minMaxLoc(etf.magnitude, nullptr, &largest);
    if (largest > kTiny)
        etf.magnitude *= 1.0 / largest;
    etf.tangent_x.create(grey.size(), CV_32F);
    etf.tangent_y.create(grey.size(), CV_32F);
    for (int y = 0; y < grey.rows; ++y) {
        const float *rx = gx.ptr<float>(y);
        const float *ry = gy.ptr<float>(y);
        float *tx = etf.tangent_x.ptr<float>(y);
        float *ty = etf.tangent_y.ptr<float>(y);
        for (int x = 0; x < grey.cols; ++x) {
            const double n = std::sqrt(double(rx[x]) * rx[x] + double(ry[x]) * ry[x]);
            const double scale = n > kTiny ? 1.0 / n : 1.0;
            tx[x] = static_cast<float>(-ry[x] * scale);
            ty[x] = static_cast<float>(rx[x] * scale);
        }
    }
    smooth_etf(etf, config.etf_iterations, config.etf_kernel_size);
    return etf;
}

void CoherentLineDrawing::smooth_etf(EdgeTangentField &etf, int iterations, int kernel_size)
{
    if (iterations < 1)
        return;
    const int h = kernel_size / 2;
    for (int pass = 0; pass < iterations; ++pass) {
        // Every read of a pass sees the previous pass's field.
        cv::Mat nx = etf.tangent_x.clone();
        cv::Mat ny = etf.tangent_y.clone();
        for (int y = h; y < etf.height - h; ++y) {
            for (int x = h; x < etf.width - h; ++x) {
                const float t0x = etf.tangent_x.at<float>(y, x);
                const float t0y = etf.tangent_y.at<float>(y, x);
                const float m0 = etf.magnitude.at<float>(y, x);
                double sumX = 0.0, sumY = 0.0, weights = 0.0;
                for (int dy = -h; dy <= h; ++dy) {
                    for (int dx = -h; dx <= h; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        double tx = etf.tangent_x.at<float>(y + dy, x + dx);
                        double ty = etf.tangent_y.at<float>(y + dy, x + dx);
                        const double m = etf.magnitude.at<float>(y + dy, x + dx);
                        if (t0x * tx + t0y * ty < 0.0) {
                            tx = -tx;
                            ty = -ty;
                        }
                        const double w = std::exp(-2.0 * std::fabs(m - m0))
                            / (std::sqrt(double(dx * dx + dy * dy)) + 1.0);
                        weights += w;
                        sumX += w * tx;
                        sumY += w * ty;
                    }
                }
                if (!(weights > kTiny))
                    continue;
                double vx = sumX / weights, vy = sumY / weights;
                const double length = std::hypot(vx, vy);
                if (length > kTiny) {
                    vx /= length;
                    vy /= length;
                }
                nx.at<float>(y, x) = static_cast<float>(vx);
                ny.at<float>(y, x) = static_cast<float>(vy);
            }
        }
        etf.tangent_x = nx;
        etf.tangent_y = ny;
    }
}

cv::Vec2f CoherentLineDrawing::interpolate_tangent(const EdgeTangentField &etf, double x, double y)
{
    const Cell c = cell_at(etf, x, y);
    const auto sample = [&etf](int sx, int sy) {
        return cv::Vec2d(etf.tangent_x.at<float>(sy, sx), etf.tangent_y.at<float>(sy, sx));
    };
    const cv::Vec2d s00 = sample(c.x0, c.y0);
    // The cell's top-left sample alone sets the sign.
    const auto aligned = [&s00](cv::Vec2d s) { return s00.dot(s) < 0.0 ? -s : s; };
    const cv::Vec2d s10 = aligned(sample(c.x1, c.y0));
    const cv::Vec2d s01 = aligned(sample(c.x0, c.y1));
    const cv::Vec2d s11 = aligned(sample(c.x1, c.y1));
    cv::Vec2d v = s00 * (1 - c.fx) * (1 - c.fy) + s10 * c.fx * (1 - c.fy) + s01 * (1 - c.fx) * c.fy
        + s11 * c.fx * c.fy;
    const double length = std::hypot(v[0], v[1]);
    if (length > kTiny)
        v /= length;
    return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

float CoherentLineDrawing::interpolate_magnitude(const EdgeTangentField &etf, double x, double y)
{
    const Cell c = cell_at(etf, x, y);
    const auto m = [&etf](int sx, int sy) { return double(etf.magnitude.at<float>(sy, sx)); };
    return static_cast<float>(m(c.x0, c.y0) * (1 - c.fx) * (1 - c.fy) + m(c.x1, c.y0) * c.fx * (1 - c.fy)
        + m(c.x0, c.y1) * (1 - c.fx) * c.fy + m(c.x1, c.y1) * c.fx * c.fy);
}

std::vector<cv::Point2f> CoherentLineDrawing::trace_streamline(
    const EdgeTangentField &etf, double x, double y, const CoherentLineDrawingConfig &config, bool forward)
{
    std::vector<cv::Point2f> points {cv::Point2f(static_cast<float>(x), static_cast<float>(y))};
    const double step = forward ? config.step_size : -config.step_size;
    for (int i = 0; i < config.max_steps; ++i) {
        if (config.magnitude_threshold > interpolate_magnitude(etf, x, y))
            break;
        const cv::Vec2f t = interpolate_tangent(etf, x, y);
        x += step * t[0];
        y += step * t[1];
        if (x < 0 || x >= etf.width || y < 0 || y >= etf.height)
            break;
        points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return points;
}

bool CoherentLineDrawing::are_streamlines_similar(
    const std::vector<cv::Point2f> &a, const std::vector<cv::Point2f> &b, double threshold)
{
    if (a.empty() || b.empty())
        return false;
    const auto near = [threshold](cv::Point2f p, cv::Point2f q) {
        return std::hypot(double(p.x) - q.x, double(p.y) - q.y) < threshold;
    };
    return (near(a.front(), b.front()) && near(a.back(), b.back()))
        || (near(a.back(), b.front()) && near(a.front(), b.back()));
}

CoherentLineDrawingResult CoherentLineDrawing::generate(
    const Image &image, const CoherentLineDrawingConfig &config, double width_mm, double height_mm)
{
    const auto start = support::SteadyClock::now();
    CoherentLineDrawingResult result;
    if (image.pixels.empty() || image.width <= 0 || image.height <= 0)
        return result;
    CoherentLineDrawingConfig c = config;
    clamp_coherent_line_config(c);
    const cv::Mat bgr = image_to_mat(image);
    if (bgr.empty()) {
        console::write_err("[CoherentLineDrawing] ERROR: Failed to convert input image to Mat");
        return result;
    }
    cv::Mat grey = to_grey(bgr);
    if (c.use_bilateral_prefilter)
        grey = bilateral_prefilter(grey, c);
    result.etf = compute_etf(grey, c);

    const double sx = width_mm / image.width;
    const double sy = height_mm / image.height;
    const double gx = c.seed_spacing_mm / sx;
    const double gy = c.seed_spacing_mm / sy;
    const double f = std::sqrt(sx * sy);
    std::vector<std::vector<cv::Point2f>> candidates;
    // A spacing that is not positive and finite never advances: no seeds.
    if (gx > 0 && gy > 0 && std::isfinite(gx) && std::isfinite(gy)) {
        for (double y = gy / 2; y < image.height; y += gy) {
            for (double x = gx / 2; x < image.width; x += gx) {
                if (c.use_magnitude_threshold
                    && c.magnitude_threshold > interpolate_magnitude(result.etf, x, y))
                    continue;
                std::vector<cv::Point2f> line;
                if (c.bidirectional) {
                    line = trace_streamline(result.etf, x, y, c, false);
                    std::reverse(line.begin(), line.end());
                    const std::vector<cv::Point2f> ahead = trace_streamline(result.etf, x, y, c, true);
                    line.insert(line.end(), ahead.begin() + 1, ahead.end());
                } else {
                    line = trace_streamline(result.etf, x, y, c, true);
                }
                if (line.size() < 2)
                    continue;
                const double length = polyline_length(line) * f;
                if (length >= c.min_length_mm && length <= c.max_length_mm)
                    candidates.push_back(std::move(line));
            }
        }
    }
    std::vector<bool> dropped(candidates.size(), false);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (dropped[i])
            continue;
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            if (!dropped[j] && are_streamlines_similar(candidates[i], candidates[j], c.similarity_threshold))
                dropped[j] = true;
        }
    }
    double total = 0.0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (dropped[i])
            continue;
        Path path;
        for (const cv::Point2f &p : candidates[i])
            path.points.push_back({p.x * sx, p.y * sy});
        for (size_t k = 1; k < path.points.size(); ++k)
            total += std::hypot(
                path.points[k].x - path.points[k - 1].x, path.points[k].y - path.points[k - 1].y);
        path.color = c.color;
        path.stroke_width = c.stroke_width_mm;
        result.paths.push_back(std::move(path));
    }
    result.line_count = static_cast<int32_t>(result.paths.size());
    result.average_length_mm = result.line_count > 0 ? total / result.line_count : 0.0;
    result.processing_time_ms = support::milliseconds_since(start);
    return result;
}

}  // namespace tracewright::image
