#include "tracewright/image/CoherentLineDrawing.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core/utility.hpp>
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

// The neighbours of a smoothing window in reading order, centre left out.
// The second half mirrors the first: offset j and offset count - 1 - j are
// opposite.
struct SmoothingWindow
{
    explicit SmoothingWindow(int h)
    {
        for (int dy = -h; dy <= h; ++dy)
            for (int dx = -h; dx <= h; ++dx)
                if (dx != 0 || dy != 0)
                    offsets.emplace_back(dx, dy);
        for (const cv::Point &o : offsets)
            distance_terms.push_back(std::sqrt(double(o.x * o.x + o.y * o.y)) + 1.0);
    }
    std::vector<cv::Point> offsets;
    std::vector<double> distance_terms;
};

// The weight of a pixel pair depends only on the magnitudes, which smoothing
// never changes, and is the same seen from either pixel: each pair's weight is
// worked out once, for the offsets of the window's second half, and read by
// both pixels in every pass. Held for a strip of rows; a field small enough
// is one strip, filled once for all passes.
class PairWeights
{
public:
    PairWeights(const cv::Mat &magnitude, const SmoothingWindow &window)
        : magnitude(magnitude)
        , window(window)
        , half(window.offsets.size() / 2)
        , h(window.offsets.back().y)
    {
        const size_t row_doubles = half * static_cast<size_t>(magnitude.cols);
        const auto budget_rows = static_cast<int>(kBudgetDoubles / std::max<size_t>(row_doubles, 1));
        strip = std::max(1, std::min(magnitude.rows - 2 * h, budget_rows - h));
        table.resize(row_doubles * static_cast<size_t>(strip + h));
    }

    int strip_rows() const { return strip; }

    // Makes the weights of the output rows [y0, y1) readable.
    void cover(int y0, int y1)
    {
        if (y0 == first_row + h && y1 <= first_row + h + strip)
            return;
        first_row = y0 - h;
        cv::parallel_for_(cv::Range(first_row, y1), [this](const cv::Range &rows) {
            for (int r = rows.start; r < rows.end; ++r)
                for (size_t f = 0; f < half; ++f)
                    fill(r, f);
        });
    }

    // Weights of the output row y with the window's offset j, indexed by column.
    const double *of(int y, size_t j) const
    {
        if (j >= half)
            return row(y, j - half);
        // Seen from the other pixel of the pair, which lies at the offset.
        const cv::Point o = window.offsets[j];
        return row(y + o.y, half - 1 - j) + o.x;
    }

private:
    static constexpr size_t kBudgetDoubles = size_t(32) << 20;  // 256 MB

    const double *row(int r, size_t f) const
    {
        return table.data() + (static_cast<size_t>(r - first_row) * half + f) * magnitude.cols;
    }

    // Pairs of row r with their neighbour at second-half offset f.
    void fill(int r, size_t f)
    {
        const cv::Point o = window.offsets[half + f];
        const double denominator = window.distance_terms[half + f];
        double *out = table.data() + (static_cast<size_t>(r - first_row) * half + f) * magnitude.cols;
        const float *m0 = magnitude.ptr<float>(r);
        const float *m = magnitude.ptr<float>(r + o.y) + o.x;
        const int from = std::max(0, -o.x);
        const int to = std::min(magnitude.cols, magnitude.cols - o.x);
        for (int x = from; x < to; ++x)
            out[x] = std::exp(-2.0 * std::fabs(double(m[x]) - m0[x])) / denominator;
    }

    const cv::Mat &magnitude;
    const SmoothingWindow &window;
    size_t half;
    int h;
    int strip = 1;
    int first_row = -1;
    std::vector<double> table;
};

// One output row of a smoothing pass.
class SmoothedRow
{
public:
    explicit SmoothedRow(int width)
        : sum_x(static_cast<size_t>(width))
        , sum_y(sum_x.size())
        , weight_sum(sum_x.size())
    { }

    void smooth(const EdgeTangentField &etf, const SmoothingWindow &window, const PairWeights &weights, int y,
        float *out_x, float *out_y)
    {
        const int h = window.offsets.back().y;
        std::fill(sum_x.begin(), sum_x.end(), 0.0);
        std::fill(sum_y.begin(), sum_y.end(), 0.0);
        std::fill(weight_sum.begin(), weight_sum.end(), 0.0);
        const float *t0x = etf.tangent_x.ptr<float>(y);
        const float *t0y = etf.tangent_y.ptr<float>(y);
        // Offsets outer, pixels inner: each pixel still adds its neighbours
        // in window order.
        for (size_t j = 0; j < window.offsets.size(); ++j) {
            const cv::Point o = window.offsets[j];
            const float *tx = etf.tangent_x.ptr<float>(y + o.y) + o.x;
            const float *ty = etf.tangent_y.ptr<float>(y + o.y) + o.x;
            const double *w = weights.of(y, j);
            for (int x = h; x < etf.width - h; ++x) {
                const double vx = tx[x];
                const double vy = ty[x];
                // A neighbour pointing the other way counts turned round.
                const double sign = t0x[x] * vx + t0y[x] * vy < 0.0 ? -1.0 : 1.0;
                weight_sum[x] += w[x];
                sum_x[x] += w[x] * (sign * vx);
                sum_y[x] += w[x] * (sign * vy);
            }
        }
        for (int x = h; x < etf.width - h; ++x) {
            if (!(weight_sum[x] > kTiny))
                continue;
            double vx = sum_x[x] / weight_sum[x], vy = sum_y[x] / weight_sum[x];
            const double length = std::hypot(vx, vy);
            if (length > kTiny) {
                vx /= length;
                vy /= length;
            }
            out_x[x] = static_cast<float>(vx);
            out_y[x] = static_cast<float>(vy);
        }
    }

private:
    std::vector<double> sum_x, sum_y, weight_sum;
};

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
    const SmoothingWindow window(h);
    if (window.offsets.empty() || etf.width <= 2 * h || etf.height <= 2 * h)
        return;
    PairWeights weights(etf.magnitude, window);
    for (int pass = 0; pass < iterations; ++pass) {
        // Every read of a pass sees the previous pass's field.
        cv::Mat nx = etf.tangent_x.clone();
        cv::Mat ny = etf.tangent_y.clone();
        for (int y0 = h; y0 < etf.height - h; y0 += weights.strip_rows()) {
            const int y1 = std::min(etf.height - h, y0 + weights.strip_rows());
            weights.cover(y0, y1);
            // Rows are independent within a pass.
            cv::parallel_for_(cv::Range(y0, y1), [&](const cv::Range &rows) {
                SmoothedRow row(etf.width);
                for (int y = rows.start; y < rows.end; ++y)
                    row.smooth(etf, window, weights, y, nx.ptr<float>(y), ny.ptr<float>(y));
            });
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
