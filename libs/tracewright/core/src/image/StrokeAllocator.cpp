/*
 * Decides which traced strokes to paint by simulating each one on the paper's current state.
 * Candidates are shuffled with a fixed seed, then scored one by one on how much closer they bring
 * a single point to the target colour, less a penalty where the paper already holds many strokes.
 * An accepted stroke is painted into the shared wetness buffer at once, so every later score
 * depends on the strokes accepted before it.
 */
#include "image/StrokeAllocator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "console/Console.h"

namespace tracewright::image {

namespace {

// Has to stay at or below zero, since select_strokes accepts only positive scores.
constexpr float kUnusableScore = -1000.0f;

cv::Vec3b bgr_of(const Color &c)
{
    return {c.b, c.g, c.r};
}

// The standard forward shuffle: position i swaps with one drawn from i onwards.
void shuffle_in_place(std::vector<TracedStroke> &candidates, std::mt19937 &engine)
{
    const size_t n = candidates.size();
    // Written as i + 1 < n because n - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<size_t> pick(0, n - 1 - i);
        const size_t j = pick(engine);
        if (j != 0)
            std::swap(candidates[i], candidates[i + j]);
    }
}

}  // namespace

cv::Vec3b StrokeAllocator::predict_km_blend(const cv::Vec3b &base, const cv::Vec3b &paint, float opacity)
{
    return GlobalWetnessBuffer::kmBlend(base, paint, opacity);
}

float StrokeAllocator::ciede2000_distance(const cv::Vec3b &a, const cv::Vec3b &b)
{
    double l1 = 0, a1 = 0, b1 = 0, l2 = 0, a2 = 0, b2 = 0;
    // The bytes are stored blue first, so the indices run backwards to pass red, green, blue.
    ColorSpaceUtils::rgb_to_lab(a[2], a[1], a[0], l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(b[2], b[1], b[0], l2, a2, b2);
    return static_cast<float>(ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2));
}

float StrokeAllocator::get_oklch_chroma(const cv::Vec3b &color)
{
    const float b = color[0] / 255.0f;
    const float g = color[1] / 255.0f;
    const float r = color[2] / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    // Also keeps black and white out of the division below, where hi + lo or 2 - hi - lo would be
    // zero.
    if (hi - lo < 0.001f)
        return 0.0f;
    const float l = (hi + lo) / 2.0f;
    const float s = (hi - lo) / (l > 0.5f ? 2.0f - hi - lo : hi + lo);
    return (1.0f - std::abs(2.0f * l - 1.0f)) * s * 0.3f;
}

float StrokeAllocator::compute_stroke_priority(const cv::Point2f &point, const Color &stroke_color,
    const cv::Mat &target, const GlobalWetnessBuffer &wetness, const cv::Mat &edge_map, float density,
    const StrokeAllocationConfig &config)
{
    if (density < 0.1f)
        return kUnusableScore;
    // Points outside the image are judged at the nearest border cell. The target must not be
    // empty, or the clamp's upper bound would fall below its lower one.
    const int cx = std::clamp(static_cast<int>(point.x), 0, target.cols - 1);
    const int cy = std::clamp(static_cast<int>(point.y), 0, target.rows - 1);
    const cv::Vec3b wanted = target.at<cv::Vec3b>(cy, cx);
    const cv::Vec3b current = wetness.getAccumulatedColor(cx, cy);
    const cv::Vec3b predicted = predict_km_blend(current, bgr_of(stroke_color), wetness.opacity);
    const float before = ciede2000_distance(current, wanted);
    const float after = ciede2000_distance(predicted, wanted);
    const float gain = get_oklch_chroma(predicted) - get_oklch_chroma(current);
    const float saturation = gain * 3.0f * config.saturation_weight;

    float penalty = 0.0f;
    const int count = wetness.getStrokeCount(cx, cy);
    const int soft = wetness.getSoftLimit(cx, cy, config.stroke_limit_offset);
    if (count >= soft) {
        // Adding 1 makes the penalty start at the limit itself and then grow with the square. At
        // the default weight of 50, a count equal to the limit costs 50 and two above it costs 3 ×
        // 3 × 50 = 450; the default edge discount of 0.8 turns 50 into 10.
        const auto over = static_cast<float>(count - soft + 1);
        penalty = over * over * config.over_limit_penalty;
        const bool on_edge_map = !edge_map.empty() && cx < edge_map.cols && cy < edge_map.rows;
        // Strong edges may take more paint: detail lives there.
        if (on_edge_map && edge_map.at<float>(cy, cx) > 0.5f)
            penalty *= 1.0f - config.edge_penalty_discount;
    }
    // A colour difference that falls from 30 to 10 adds 0.2 at weight 1, so even a discounted
    // default penalty outweighs it.
    return (before - after) / 100.0f * config.fidelity_weight + saturation - penalty;
}

StrokeAllocationResult StrokeAllocator::select_strokes(std::vector<TracedStroke> &candidates,
    const cv::Mat &target, const cv::Mat &edge_map, const std::vector<PigmentDensityBuffer> &,
    GlobalWetnessBuffer &wetness, const StrokeAllocationConfig &config)
{
    StrokeAllocationResult result;
    result.total_candidates = static_cast<int32_t>(candidates.size());
    if (candidates.empty())
        return result;
    console::write_out("[StrokeAllocator] Processing " + rv::base::formatInteger(result.total_candidates)
        + " candidate strokes");

    std::mt19937 engine(config.random_seed);
    shuffle_in_place(candidates, engine);
    double score_sum = 0.0;
    const bool limited = config.coverage_limit <= 1.0f;
    // Tested before the loop as well, so paper that is already covered far enough accepts nothing.
    bool reached = limited && wetness.getGlobalCoverage() >= config.coverage_limit;
    for (TracedStroke &candidate : candidates) {
        if (reached || candidate.points.empty()) {
            // Candidates left after the limit is reached are still counted, which keeps accepted
            // plus rejected equal to the total.
            ++result.rejected;
            continue;
        }
        // The middle point stands for the whole stroke, for example index 2 of 5; the score
        // ignores the other points.
        const cv::Point2f &middle = candidate.points[candidate.points.size() / 2];
        const float score = compute_stroke_priority(
            middle, candidate.color, target, wetness, edge_map, candidate.avg_density, config);
        // Negated rather than written as score <= 0 so that a NaN score is rejected too.
        if (!(score > 0.0f)) {
            ++result.rejected;
            continue;
        }
        // Must come before the move below, which takes the points away.
        wetness.applyPath(candidate.points, bgr_of(candidate.color), wetness.opacity, config.brush_width_px);
        result.selected.push_back(std::move(candidate));
        candidate = TracedStroke();
        ++result.accepted;
        score_sum += score;
        // Coverage can change only when a stroke is painted, so it is measured again only here.
        reached = limited && wetness.getGlobalCoverage() >= config.coverage_limit;
    }
    if (result.accepted > 0)
        result.avg_score = static_cast<float>(score_sum / result.accepted);
    console::write_out("[StrokeAllocator] Selected " + rv::base::formatInteger(result.accepted) + "/"
        + rv::base::formatInteger(result.total_candidates)
        + " strokes (avg score: " + rv::base::formatGeneral(6, result.avg_score) + ")");
    return result;
}

}  // namespace tracewright::image
