/*
 * Adds pale water strokes over accepted colour strokes and converts a brush's finished stroke list
 * to paths. wick_pass traces from each parent's seed, tests the trace against the shared coverage
 * mask, and stamps it there only if it is kept. Each kept stroke is recorded by its position in
 * the brush's list, and brush_strokes_to_paths later uses that position to tell water from paint.
 * The list must therefore keep its order between the two steps.
 */
#include "fill/PaintShadesV2Water.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/NumberText.h"
#include "console/Console.h"

namespace tracewright::fill {

namespace {

constexpr int kMinWaterSteps = 50;

}  // namespace

// The settings are held by reference, so they must outlive this object.
WaterWicking::WaterWicking(int width, int height, const PipelineConfig::PaintShadesV2Config &settings)
    : settings(settings)
    , water_mask(cv::Mat::zeros(height, width, CV_8UC1))
{
    // Uniform full density and the highest stroke count everywhere, so the image's own pigments
    // place no limit on where water is traced.
    water.density = cv::Mat(height, width, CV_32FC1, cv::Scalar(1.0f));
    water.stroke_count = cv::Mat(height, width, CV_8UC1, cv::Scalar(255));
    water.pigment_index = -1;
    water.color = settings.water_color;
}

int WaterWicking::water_max_steps(int step_budget) const
{
    const float scaled = settings.water_diffusion_scale * static_cast<float>(step_budget);
    // Water gets 15 % of the scaled colour budget, but at least 50 steps: with scale 1, a budget
    // of 1000 gives 150, while 200 would give 30 and is raised to 50.
    return std::max(kMinWaterSteps, static_cast<int>(static_cast<double>(scaled) * 0.15));
}

Color WaterWicking::water_color_for(const Color &parent)
{
    // The remainder adds 0 to 8 to each channel, so red stays within 176 to 184: a parent red of
    // 200 gives 178. Different parents can share a water colour, which is why the true parent
    // colour is kept separately.
    return {static_cast<uint8_t>(176 + parent.r % 9), static_cast<uint8_t>(206 + parent.g % 9),
        static_cast<uint8_t>(226 + parent.b % 9), 255};
}

bool WaterWicking::mostly_dry(const std::vector<cv::Point2f> &points) const
{
    int inside = 0;
    int covered = 0;
    for (const cv::Point2f &p : points) {
        const auto cx = static_cast<int>(p.x);
        const auto cy = static_cast<int>(p.y);
        // Points off the image count neither as dry nor as covered.
        if (cx < 0 || cy < 0 || cx >= water_mask.cols || cy >= water_mask.rows)
            continue;
        ++inside;
        if (water_mask.at<uint8_t>(cy, cx) != 0)
            ++covered;
    }
    // A stroke wholly off the image is refused, which also avoids dividing by zero. Otherwise the
    // covered share may equal the threshold: 3 covered points of 10 pass at a threshold of 0.5.
    return inside > 0
        && static_cast<float>(covered) / static_cast<float>(inside) <= settings.water_overlap_threshold;
}

void WaterWicking::stamp(const std::vector<cv::Point2f> &points, int radius)
{
    // A square, stamped again at every point.
    for (const cv::Point2f &p : points) {
        const auto cx = static_cast<int>(p.x);
        const auto cy = static_cast<int>(p.y);
        for (int dy = -radius; dy <= radius; ++dy) {
            const int y = cy + dy;
            if (y < 0 || y >= water_mask.rows)
                continue;
            for (int dx = -radius; dx <= radius; ++dx) {
                const int x = cx + dx;
                if (x < 0 || x >= water_mask.cols)
                    continue;
                uint8_t &cell = water_mask.at<uint8_t>(y, x);
                // Stops at 255, since wrapping to 0 would make a heavily wetted pixel look dry to
                // mostly_dry.
                if (cell < 255)
                    ++cell;
            }
        }
    }
}

// Parents are handled in list order, and each kept stroke narrows the room for the next. The
// accepted list must not be the same vector as brush_strokes, because appending could reallocate
// it during the loop.
WaterWicking::Counts WaterWicking::wick_pass(const std::vector<image::TracedStroke> &accepted,
    const image::EdgeTangentField &etf, std::vector<image::TracedStroke> &brush_strokes,
    std::vector<WaterParentInfo> &brush_parents, double brush_mm, double brush_px, int step_budget,
    int pass_number, const std::string &log_prefix)
{
    image::StrokeTracingConfig tracing;
    tracing.step_size = settings.stroke_step_size;
    tracing.max_steps = water_max_steps(step_budget);
    tracing.min_density = 0.0f;
    tracing.bidirectional = true;
    tracing.min_length = 3;
    // The stamped square is 2 × radius + 1 pixels wide: a 9 px brush gives radius 4 and a 9 px
    // square, a 1 px brush radius 1 and a 3 px square.
    const int radius = std::max(1, static_cast<int>(brush_px * 0.5));

    console::write_out(
        log_prefix + "  [Wicking] Generating water for pass " + rv::base::formatInteger(pass_number));
    console::write_out(log_prefix + "  [Wicking] water_overlap_threshold="
        + rv::base::formatGeneral(6, settings.water_overlap_threshold)
        + ", water_trace max_steps=" + rv::base::formatInteger(tracing.max_steps)
        + ", paint strokes to process=" + rv::base::formatInteger(static_cast<int64_t>(accepted.size())));
    Counts counts;
    for (const image::TracedStroke &parent : accepted) {
        if (parent.points.empty())
            continue;
        ++counts.candidates;
        std::vector<image::TracedStroke> traced
            = image::StrokeTracer::trace_all_seeds({parent.seed}, water, etf, tracing);
        if (traced.empty()) {
            ++counts.trace_empty;
            continue;
        }
        image::TracedStroke &wet = traced.front();
        // The test must come before the stamp, or the stroke would meet its own coverage and count
        // as wet.
        if (!mostly_dry(wet.points)) {
            ++counts.overlap_rejected;
            continue;
        }
        stamp(wet.points, radius);
        wet.color = water_color_for(parent.color);
        wet.brush_size_mm = static_cast<float>(brush_mm);
        // The size before the append is the index the stroke is about to get, so this line must
        // stay ahead of the push_back.
        brush_parents.push_back({static_cast<int>(brush_strokes.size()), parent.color});
        brush_strokes.push_back(std::move(wet));
        ++counts.accepted;
    }
    console::write_out(log_prefix + "  [Wicking] candidates=" + rv::base::formatInteger(counts.candidates)
        + " trace_empty=" + rv::base::formatInteger(counts.trace_empty)
        + " overlap_rejected=" + rv::base::formatInteger(counts.overlap_rejected)
        + " accepted=" + rv::base::formatInteger(counts.accepted));
    return counts;
}

std::vector<Path> brush_strokes_to_paths(double brush_mm, const StrokesByBrush &strokes,
    const WaterParentsByBrush &parents, const PipelineConfig::PaintShadesV2Config &settings, double mm_per_px)
{
    // Throws std::out_of_range when the brush has no entry, and the key must be the exact same
    // double. Missing parents are fine: every stroke then counts as paint.
    const std::vector<image::TracedStroke> &list = strokes.at(brush_mm);
    std::unordered_map<int, Color> parent_of;
    if (const auto found = parents.find(brush_mm); found != parents.end()) {
        for (const WaterParentInfo &info : found->second)
            parent_of[info.water_index] = info.parent_color;
    }
    std::vector<Path> paths;
    paths.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const image::TracedStroke &stroke = list[k];
        Path &path = paths.emplace_back();
        path.points.reserve(stroke.points.size());
        for (const cv::Point2f &p : stroke.points)
            path.points.push_back(
                {static_cast<double>(p.x) * mm_per_px, static_cast<double>(p.y) * mm_per_px});
        path.color = stroke.color;
        path.stroke_width = stroke.brush_size_mm;
        // Having a parent entry is the only mark of a water stroke; the stroke itself carries
        // none.
        const auto parent = parent_of.find(static_cast<int>(k));
        if (parent == parent_of.end()) {
            path.opacity = settings.paint_opacity;
            continue;
        }
        path.opacity = settings.water_stroke_opacity;
        path.sort_color = parent->second;
        path.has_sort_color = true;
        path.sort_order = 1;
    }
    return paths;
}

}  // namespace tracewright::fill
