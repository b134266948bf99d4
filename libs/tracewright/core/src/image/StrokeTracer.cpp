#include "image/StrokeTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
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

// The cells a walk has entered. A bit per cell of a 64 × 64 window, the
// window repeated over the map, answers most cells at once: a clear bit is a
// cell never entered. A set bit may be a cell 64 apart, and the list of
// cells decides.
class VisitedCells
{
public:
    // False when the cell was entered before.
    bool insert(const Cell &c)
    {
        const auto slot = static_cast<unsigned>(c.x & 63) | static_cast<unsigned>(c.y & 63) << 6;
        uint64_t &word = seen[slot >> 6];
        const uint64_t bit = uint64_t(1) << (slot & 63);
        const int64_t key = key_of(c);
        if ((word & bit) != 0 && std::find(cells.rbegin(), cells.rend(), key) != cells.rend())
            return false;
        word |= bit;
        cells.push_back(key);
        return true;
    }

private:
    std::array<uint64_t, 64> seen {};
    std::vector<int64_t> cells;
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

// One walk from a seed in one direction, a step at a time, so that several
// walks can take turns: each step waits on the field's memory, and the
// steps of other walks fill that wait.
class Walk
{
public:
    Walk(const cv::Point2f &seed, const PigmentDensityBuffer &buffer, const EdgeTangentField &etf,
        float direction, const StrokeTracingConfig &config)
        : seed(seed)
        , p(seed)
        , density(buffer.density)
        , etf(etf)
        , config(config)
        , stride(config.step_size * direction)
        , allowed(config.max_steps / (config.bidirectional ? 2 : 1))
        , points {seed}
    { }

    bool done() const { return finished || appended >= allowed; }

    void step()
    {
        const Cell c = cell_of(p);
        if (!inside(c, density) || !inside(c, etf.tangent_x)) {
            finished = true;
            return;
        }
        if (!config.mask.empty() && (!inside(c, config.mask) || config.mask.at<uint8_t>(c.y, c.x) == 0)) {
            finished = true;
            return;
        }
        if (!visited.insert(c)) {
            finished = true;
            return;
        }
        // The stroke's mean density reads this cell again once the walks
        // are done.
        __builtin_prefetch(&density.at<float>(c.y, c.x));
        const float tx = etf.tangent_x.at<float>(c.y, c.x);
        const float ty = etf.tangent_y.at<float>(c.y, c.x);
        const float norm = std::sqrt(tx * tx + ty * ty);
        if (!(norm >= 0.01f)) {
            finished = true;
            return;
        }
        p += cv::Point2f(tx / norm, ty / norm) * stride;
        const cv::Point2f from_seed = p - seed;
        // Back near the seed after a real detour: the stroke has closed on itself.
        if (points.size() > 10 && std::sqrt(from_seed.x * from_seed.x + from_seed.y * from_seed.y) < 3.0f) {
            finished = true;
            return;
        }
        points.push_back(p);
        ++appended;
    }

    // Steps every walk until all are done, taking turns.
    static void run_all(std::vector<Walk> &walks)
    {
        for (bool stepped = true; stepped;) {
            stepped = false;
            for (Walk &walk : walks) {
                if (walk.done())
                    continue;
                walk.step();
                stepped = true;
            }
        }
    }

    std::vector<cv::Point2f> take_points() { return std::move(points); }

private:
    cv::Point2f seed;
    cv::Point2f p;
    const cv::Mat &density;
    const EdgeTangentField &etf;
    const StrokeTracingConfig &config;
    float stride;
    int allowed;
    int appended = 0;
    bool finished = false;
    std::vector<cv::Point2f> points;
    VisitedCells visited;
};

// Whether a seed grows a stroke at all: a density map, and enough density
// under the seed.
bool seeds_a_stroke(const cv::Point2f &seed, const cv::Mat &density, const StrokeTracingConfig &config)
{
    if (density.empty())
        return false;
    const Cell c = cell_of(seed);
    const float at_seed
        = density.at<float>(std::clamp(c.y, 0, density.rows - 1), std::clamp(c.x, 0, density.cols - 1));
    return at_seed >= config.min_density;
}

// The strokes of seeds [from, to), in seed order, each one as trace_from_seed
// makes it; their walks take turns.
void trace_group(const std::vector<cv::Point2f> &seeds, size_t from, size_t to,
    const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, const StrokeTracingConfig &config,
    std::vector<TracedStroke> &strokes)
{
    std::vector<size_t> growing;
    std::vector<Walk> forward;
    for (size_t i = from; i < to; ++i) {
        if (!seeds_a_stroke(seeds[i], buffer.density, config))
            continue;
        growing.push_back(i);
        forward.emplace_back(seeds[i], buffer, etf, 1.0f, config);
    }
    Walk::run_all(forward);
    std::vector<std::vector<cv::Point2f>> ahead(growing.size());
    std::vector<Walk> backward;
    std::vector<size_t> back_of(growing.size(), SIZE_MAX);
    for (size_t g = 0; g < growing.size(); ++g) {
        ahead[g] = forward[g].take_points();
        if (config.bidirectional && ahead[g].size() >= 2) {
            back_of[g] = backward.size();
            backward.emplace_back(seeds[growing[g]], buffer, etf, -1.0f, config);
        }
    }
    Walk::run_all(backward);
    for (size_t g = 0; g < growing.size(); ++g) {
        TracedStroke stroke;
        stroke.pigment_index = buffer.pigment_index;
        stroke.color = buffer.color;
        stroke.seed = seeds[growing[g]];
        const std::vector<cv::Point2f> behind
            = back_of[g] == SIZE_MAX ? std::vector<cv::Point2f> {} : backward[back_of[g]].take_points();
        // Backward end first, the seed once in between, then the forward walk.
        stroke.points.reserve(ahead[g].size() + behind.size());
        for (size_t i = behind.size(); i > 1; --i)
            stroke.points.push_back(behind[i - 1]);
        stroke.points.insert(stroke.points.end(), ahead[g].begin(), ahead[g].end());
        if (static_cast<int64_t>(stroke.points.size()) < config.min_length)
            continue;
        stroke.length = polyline_length(stroke.points);
        stroke.avg_density = mean_density(stroke.points, buffer.density);
        strokes.push_back(std::move(stroke));
    }
}

}  // namespace

std::vector<cv::Point2f> StrokeTracer::trace_direction(const cv::Point2f &seed,
    const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, float direction,
    const StrokeTracingConfig &config)
{
    Walk walk(seed, buffer, etf, direction, config);
    while (!walk.done())
        walk.step();
    return walk.take_points();
}

TracedStroke StrokeTracer::trace_from_seed(const cv::Point2f &seed, const PigmentDensityBuffer &buffer,
    const EdgeTangentField &etf, const StrokeTracingConfig &config)
{
    std::vector<TracedStroke> strokes;
    trace_group({seed}, 0, 1, buffer, etf, config, strokes);
    if (!strokes.empty())
        return std::move(strokes.front());
    TracedStroke none;
    none.pigment_index = buffer.pigment_index;
    none.color = buffer.color;
    none.seed = seed;
    return none;
}

std::vector<TracedStroke> StrokeTracer::trace_all_seeds(const std::vector<cv::Point2f> &seeds,
    const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, const StrokeTracingConfig &config)
{
    // Walks in flight at once: enough to overlap their waits, few enough
    // that their cells stay in the cache.
    constexpr size_t kTogether = 8;
    std::vector<TracedStroke> strokes;
    for (size_t from = 0; from < seeds.size(); from += kTogether)
        trace_group(seeds, from, std::min(seeds.size(), from + kTogether), buffer, etf, config, strokes);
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
