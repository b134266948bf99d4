#include "image/StrokeTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "base/NumberText.h"
#include "console/Console.h"

namespace tracewright::image {

namespace {

struct Cell
{
    int x = 0;
    int y = 0;
};

Cell cell_of(const cv::Point2f &p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

bool inside(const Cell &c, const cv::Mat &m)
{
    return c.x >= 0 && c.y >= 0 && c.x < m.cols && c.y < m.rows;
}

int64_t key_of(const Cell &c)
{
    return (static_cast<int64_t>(c.y) << 32) ^ static_cast<uint32_t>(c.x);
}

// The cells a walk has entered. Most walks are a few dozen cells long: a
// list searched from its end answers those faster than a hash set is built;
// a long walk moves to one.
class VisitedCells
{
public:
    // False when the cell was entered before.
    bool insert(int64_t key)
    {
        if (!many.empty())
            return many.insert(key).second;
        if (std::find(few.rbegin(), few.rend(), key) != few.rend())
            return false;
        few.push_back(key);
        if (few.size() > kFew)
            many.insert(few.begin(), few.end());
        return true;
    }

private:
    static constexpr size_t kFew = 64;
    std::vector<int64_t> few;
    std::unordered_set<int64_t> many;
};

float polyline_length(const std::vector<cv::Point2f> &points)
{
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const cv::Point2f d = points[i] - points[i - 1];
        length += std::sqrt(d.x * d.x + d.y * d.y);
    }
    return length;
}

float mean_density(const std::vector<cv::Point2f> &points, const cv::Mat &density)
{
    double sum = 0.0;
    int counted = 0;
    for (const cv::Point2f &p : points) {
        const Cell c = cell_of(p);
        if (!inside(c, density))
            continue;
        sum += density.at<float>(c.y, c.x);
        ++counted;
    }
    return counted > 0 ? static_cast<float>(sum / counted) : 0.0f;
}

}  // namespace

std::vector<cv::Point2f> StrokeTracer::trace_direction(const cv::Point2f &seed,
    const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, float direction,
    const StrokeTracingConfig &config)
{
    std::vector<cv::Point2f> walk {seed};
    const int allowed = config.max_steps / (config.bidirectional ? 2 : 1);
    if (allowed < 1)
        return walk;
    const cv::Mat &density = buffer.density;
    VisitedCells visited;
    cv::Point2f p = seed;
    int appended = 0;
    while (appended < allowed) {
        const Cell c = cell_of(p);
        if (!inside(c, density) || !inside(c, etf.tangent_x))
            break;
        if (!config.mask.empty() && (!inside(c, config.mask) || config.mask.at<uint8_t>(c.y, c.x) == 0))
            break;
        if (!visited.insert(key_of(c)))
            break;
        const float tx = etf.tangent_x.at<float>(c.y, c.x);
        const float ty = etf.tangent_y.at<float>(c.y, c.x);
        const float norm = std::sqrt(tx * tx + ty * ty);
        if (!(norm >= 0.01f))
            break;
        p += cv::Point2f(tx / norm, ty / norm) * (config.step_size * direction);
        const cv::Point2f from_seed = p - seed;
        // Back near the seed after a real detour: the stroke has closed on itself.
        if (walk.size() > 10 && std::sqrt(from_seed.x * from_seed.x + from_seed.y * from_seed.y) < 3.0f)
            break;
        walk.push_back(p);
        ++appended;
    }
    return walk;
}

TracedStroke StrokeTracer::trace_from_seed(const cv::Point2f &seed, const PigmentDensityBuffer &buffer,
    const EdgeTangentField &etf, const StrokeTracingConfig &config)
{
    TracedStroke stroke;
    stroke.pigment_index = buffer.pigment_index;
    stroke.color = buffer.color;
    stroke.seed = seed;
    const cv::Mat &density = buffer.density;
    if (density.empty())
        return stroke;
    const Cell c = cell_of(seed);
    const float at_seed
        = density.at<float>(std::clamp(c.y, 0, density.rows - 1), std::clamp(c.x, 0, density.cols - 1));
    if (!(at_seed >= config.min_density))
        return stroke;

    const std::vector<cv::Point2f> forward = trace_direction(seed, buffer, etf, 1.0f, config);
    std::vector<cv::Point2f> backward;
    if (config.bidirectional && forward.size() >= 2)
        backward = trace_direction(seed, buffer, etf, -1.0f, config);
    // Backward end first, the seed once in between, then the forward walk.
    stroke.points.reserve(forward.size() + backward.size());
    for (size_t i = backward.size(); i > 1; --i)
        stroke.points.push_back(backward[i - 1]);
    stroke.points.insert(stroke.points.end(), forward.begin(), forward.end());
    if (static_cast<int64_t>(stroke.points.size()) < config.min_length) {
        stroke.points.clear();
        return stroke;
    }
    stroke.length = polyline_length(stroke.points);
    stroke.avg_density = mean_density(stroke.points, density);
    return stroke;
}

std::vector<TracedStroke> StrokeTracer::trace_all_seeds(const std::vector<cv::Point2f> &seeds,
    const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, const StrokeTracingConfig &config)
{
    std::vector<TracedStroke> strokes;
    for (const cv::Point2f &seed : seeds) {
        TracedStroke stroke = trace_from_seed(seed, buffer, etf, config);
        if (!stroke.points.empty())
            strokes.push_back(std::move(stroke));
    }
    const Color &c = buffer.color;
    console::write_out("[StrokeTracer] Pigment " + rv::base::formatInteger(buffer.pigment_index) + " (RGB "
        + rv::base::formatInteger(c.r) + "," + rv::base::formatInteger(c.g) + ","
        + rv::base::formatInteger(c.b) + "): " + rv::base::formatInteger(static_cast<int64_t>(strokes.size()))
        + "/" + rv::base::formatInteger(static_cast<int64_t>(seeds.size())) + " valid strokes");
    return strokes;
}

EdgeTangentField StrokeTracer::compute_etf(const cv::Mat &grey, int smoothing_iterations, int kernel_size)
{
    CoherentLineDrawingConfig config;
    config.etf_iterations = smoothing_iterations;
    config.etf_kernel_size = kernel_size;
    return CoherentLineDrawing::compute_etf(grey, config);
}

}  // namespace tracewright::image
