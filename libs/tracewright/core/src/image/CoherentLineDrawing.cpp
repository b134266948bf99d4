#include "tracewright/image/CoherentLineDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "console/Console.h"
#include "image/CoherentLineClamp.h"
#include "image/UnitFloats.h"
#include "support/Elapsed.h"
#include "support/WideVectors.h"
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

// Two or four lanes of the compiler's vector types: plain IEEE arithmetic
// lane by lane, so each lane computes what the scalar expression would.
using NarrowLanes = double __attribute__((vector_size(16)));
using WideLanes = double __attribute__((vector_size(32)));

template <class Lanes> constexpr int kLaneCount = sizeof(Lanes) / sizeof(double);

#if defined(__GNUC__) && !defined(__clang__)
// The helpers on wide vectors are file-local and always inlined: no call
// hands their vectors over by the baseline ABI that GCC warns about.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The lanes of `value` where `negate` is set (all ones), negated.
template <class Lanes, class Mask> [[gnu::always_inline]] inline Lanes flipped(Lanes value, Mask negate)
{
    const Mask sign_bit = Mask {} + INT64_MIN;
    return reinterpret_cast<Lanes>(reinterpret_cast<Mask>(value) ^ (negate & sign_bit));
}

template <class Lanes> [[gnu::always_inline]] inline Lanes lanes_at(const double *from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

// The field a pass reads, widened to double once for the pass's many reads,
// into the same buffers every pass.
struct DoubleField
{
    void load(const cv::Mat &tangent_x, const cv::Mat &tangent_y)
    {
        tangent_x.convertTo(x, CV_64F);
        tangent_y.convertTo(y, CV_64F);
    }
    cv::Mat x, y;
};

// The rows of one pass that one task writes, and what they are made of.
struct PassRows
{
    const DoubleField &field;
    const SmoothingWindow &window;
    const PairWeights &weights;
    bool first_pass;
    cv::Mat &weight_sums;
    cv::Mat &out_x, &out_y;
};

// Output rows of a smoothing pass. Two vectors of pixels at a time carry
// their sums in registers through the whole window: each pixel still adds
// its neighbours in window order, as one pixel on its own would. A pixel's
// weights are the same in every pass, so their sum is added up in the first
// pass (kFirstPass) and read back in the others.
class SmoothedRow
{
public:
    template <class Lanes>
    [[gnu::always_inline]] inline void smooth_rows(const PassRows &pass, int from, int to)
    {
        for (int y = from; y < to; ++y) {
            double *sums = pass.weight_sums.ptr<double>(y);
            float *out_x = pass.out_x.ptr<float>(y), *out_y = pass.out_y.ptr<float>(y);
            if (pass.first_pass)
                smooth<Lanes, true>(pass, y, sums, out_x, out_y);
            else
                smooth<Lanes, false>(pass, y, sums, out_x, out_y);
        }
    }

private:
    template <class Lanes, bool kFirstPass>
    [[gnu::always_inline]] inline void smooth(
        const PassRows &pass, int y, double *weight_sums, float *out_x, float *out_y)
    {
        constexpr int kLanes = kLaneCount<Lanes>;
        constexpr int kAhead = 128;
        const DoubleField &field = pass.field;
        const int h = pass.window.offsets.back().y;
        const size_t n = pass.window.offsets.size();
        tx.resize(n);
        ty.resize(n);
        w.resize(n);
        for (size_t j = 0; j < n; ++j) {
            const cv::Point o = pass.window.offsets[j];
            tx[j] = field.x.ptr<double>(y + o.y) + o.x;
            ty[j] = field.y.ptr<double>(y + o.y) + o.x;
            w[j] = pass.weights.of(y, j);
        }
        const double *t0x = field.x.ptr<double>(y);
        const double *t0y = field.y.ptr<double>(y);
        const int to = field.x.cols - h;
        int x = h;
        for (; x + 2 * kLanes <= to; x += 2 * kLanes) {
            const Lanes own_xa = lanes_at<Lanes>(t0x + x), own_xb = lanes_at<Lanes>(t0x + x + kLanes);
            const Lanes own_ya = lanes_at<Lanes>(t0y + x), own_yb = lanes_at<Lanes>(t0y + x + kLanes);
            Lanes sum_xa {}, sum_xb {}, sum_ya {}, sum_yb {}, weight_a {}, weight_b {};
            for (size_t j = 0; j < n; ++j) {
                const double *nx = tx[j] + x;
                const double *ny = ty[j] + x;
                const double *nw = w[j] + x;
                // More streams than the processor follows on its own: each
                // asks for its memory well ahead of the block that reads it.
                __builtin_prefetch(nw + kAhead);
                __builtin_prefetch(nx + kAhead);
                __builtin_prefetch(ny + kAhead);
                const Lanes vxa = lanes_at<Lanes>(nx), vxb = lanes_at<Lanes>(nx + kLanes);
                const Lanes vya = lanes_at<Lanes>(ny), vyb = lanes_at<Lanes>(ny + kLanes);
                const Lanes wa = lanes_at<Lanes>(nw), wb = lanes_at<Lanes>(nw + kLanes);
                // A neighbour pointing the other way counts turned round:
                // its weight takes the sign, as the product's sign is the
                // signs' exclusive or and its magnitude is the same.
                const Lanes turned_a = flipped(wa, own_xa * vxa + own_ya * vya < 0.0);
                const Lanes turned_b = flipped(wb, own_xb * vxb + own_yb * vyb < 0.0);
                if constexpr (kFirstPass) {
                    weight_a += wa;
                    weight_b += wb;
                }
                sum_xa += turned_a * vxa;
                sum_xb += turned_b * vxb;
                sum_ya += turned_a * vya;
                sum_yb += turned_b * vyb;
            }
            if constexpr (kFirstPass) {
                std::memcpy(weight_sums + x, &weight_a, sizeof weight_a);
                std::memcpy(weight_sums + x + kLanes, &weight_b, sizeof weight_b);
            }
            finish_lanes(lanes_at<Lanes>(weight_sums + x), sum_xa, sum_ya, out_x + x, out_y + x);
            finish_lanes(lanes_at<Lanes>(weight_sums + x + kLanes), sum_xb, sum_yb, out_x + x + kLanes,
                out_y + x + kLanes);
        }
        for (; x < to; ++x) {
            double sum_x = 0.0, sum_y = 0.0, weight_sum = 0.0;
            for (size_t j = 0; j < n; ++j) {
                const double vx = tx[j][x];
                const double vy = ty[j][x];
                const double sign = t0x[x] * vx + t0y[x] * vy < 0.0 ? -1.0 : 1.0;
                weight_sum += w[j][x];
                sum_x += w[j][x] * (sign * vx);
                sum_y += w[j][x] * (sign * vy);
            }
            if constexpr (kFirstPass)
                weight_sums[x] = weight_sum;
            finish(weight_sums[x], sum_x, sum_y, out_x[x], out_y[x]);
        }
    }

    static void finish(double weight_sum, double sum_x, double sum_y, float &out_x, float &out_y)
    {
        if (weight_sum > kTiny)
            unit_floats(sum_x / weight_sum, sum_y / weight_sum, kTiny, out_x, out_y);
    }

    // finish for a vector of pixels, all lanes at a time.
    template <class Lanes>
    [[gnu::always_inline]] static inline void finish_lanes(
        Lanes weight_sum, Lanes sum_x, Lanes sum_y, float *out_x, float *out_y)
    {
        float xs[kLaneCount<Lanes>], ys[kLaneCount<Lanes>];
        unit_floats_of_lanes(sum_x / weight_sum, sum_y / weight_sum, kTiny, xs, ys);
        for (int lane = 0; lane < kLaneCount<Lanes>; ++lane) {
            if (weight_sum[lane] > kTiny) {
                out_x[lane] = xs[lane];
                out_y[lane] = ys[lane];
            }
        }
    }

    std::vector<const double *> tx, ty;
    std::vector<const double *> w;
};

void smooth_rows_narrow(const PassRows &pass, int from, int to)
{
    SmoothedRow().smooth_rows<NarrowLanes>(pass, from, to);
}

RV_WIDE_VECTORS void smooth_rows_wide(const PassRows &pass, int from, int to)
{
    SmoothedRow().smooth_rows<WideLanes>(pass, from, to);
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
    const SmoothingWindow window(h);
    if (window.offsets.empty() || etf.width <= 2 * h || etf.height <= 2 * h)
        return;
    PairWeights weights(etf.magnitude, window);
    cv::Mat weight_sums(etf.height, etf.width, CV_64F);
    // Passes read one pair of buffers and write the other, then swap. What a
    // pass leaves unwritten never changes: the border, and the pixels whose
    // weights sum to nothing (the same in every pass); both buffers start
    // with them. The caller's matrices are only replaced, never written, and
    // let go of at once, so that the buffers take no more room than before.
    cv::Mat from_x = etf.tangent_x.clone(), from_y = etf.tangent_y.clone();
    cv::Mat nx = etf.tangent_x.clone(), ny = etf.tangent_y.clone();
    etf.tangent_x.release();
    etf.tangent_y.release();
    DoubleField field;
    const bool wide = support::has_wide_vectors();
    for (int pass = 0; pass < iterations; ++pass) {
        // Every read of a pass sees the previous pass's field.
        field.load(from_x, from_y);
        for (int y0 = h; y0 < etf.height - h; y0 += weights.strip_rows()) {
            const int y1 = std::min(etf.height - h, y0 + weights.strip_rows());
            weights.cover(y0, y1);
            const PassRows rows {field, window, weights, pass == 0, weight_sums, nx, ny};
            // Rows are independent within a pass.
            cv::parallel_for_(cv::Range(y0, y1), [&](const cv::Range &range) {
                if (wide)
                    smooth_rows_wide(rows, range.start, range.end);
                else
                    smooth_rows_narrow(rows, range.start, range.end);
            });
        }
        std::swap(from_x, nx);
        std::swap(from_y, ny);
    }
    etf.tangent_x = from_x;
    etf.tangent_y = from_y;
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
