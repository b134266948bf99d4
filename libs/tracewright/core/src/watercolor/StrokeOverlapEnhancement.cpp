// The planner's work on plans that already exist: overlap records for a
// sample of pairs, synthesised mixing strokes, water at colour boundaries,
// detail strokes and gradients.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "console/Console.h"
#include "tracewright/geometry/PathOffsets.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"
#include "watercolor/DeltaE.h"

namespace tracewright::watercolor {

namespace {

using MixingPair = ColorMixingEngine::MixingPair;

// Enhancement looks at this many strokes and tests at most this many pairs
// (one more than the listing aims for: plans made so far carry that).
constexpr std::size_t kEnhanceStrokes = 500;
// Kept below kListedPairs because both passes fill one list: the neighbour pass runs second and
// still finds room.
constexpr std::size_t kAcrossPairs = 300;
constexpr std::size_t kListedPairs = 500;
constexpr std::size_t kCheckedPairs = 501;
constexpr int kFirstSynthesizedId = 1000;
constexpr std::size_t kBoundaryStrokes = 100;
constexpr std::size_t kMaxBoundaries = 50;
// Only colours this different bleed into each other with water.
constexpr double kBoundaryDeltaE = 50.0;
// A provisional order. When finishPlan asks for the water strokes, its sort overwrites these
// numbers with plain list positions.
constexpr int kFirstWaterOrder = 1000;

using PairList = std::vector<std::pair<std::size_t, std::size_t>>;

// Pairs across the first third and the rest, then between near neighbours in
// the rest; only pairs of different colours. The neighbour loop doesn't watch
// the count, so the list can end a few pairs above its aim.
PairList candidatePairs(const std::vector<PlannedStroke> &strokes, std::size_t n)
{
    PairList pairs;
    const std::size_t third = n / 3;
    // The strides thin the search so that its cost stays bounded. With n = 500, third is 166,
    // stepI is 8 and stepJ is 11, so 21 strokes of the first third meet 31 of the rest, and the
    // cap of 300 stops that pass during the tenth i.
    const std::size_t stepI = std::max<std::size_t>(1, n / 60);
    const std::size_t stepJ = std::max<std::size_t>(1, (n - third) / 30);
    const auto listDiffering = [&](std::size_t i, std::size_t j) {
        if (strokes[i].color != strokes[j].color)
            pairs.emplace_back(i, j);
    };
    if (strokes.size() >= 3) {
        for (std::size_t i = 0; i < third && pairs.size() < kAcrossPairs; i += stepI) {
            for (std::size_t j = third; j < n && pairs.size() < kAcrossPairs; j += stepJ)
                listDiffering(i, j);
        }
    }
    if (!strokes.empty()) {
        // Here i starts at third, while the pass above only used i below it, so no pair is listed
        // twice. In both passes i is less than j. With two strokes, third is 0 and the single pair
        // (0, 1) comes from this loop.
        for (std::size_t i = third; i < n && pairs.size() < kListedPairs; i += stepJ) {
            // Each stroke meets at most four later ones, at one to four strides. With stepJ = 11,
            // stroke 166 is paired with 177, 188, 199 and 210.
            for (std::size_t j = i + stepJ; j < std::min(i + 5 * stepJ, n); j += stepJ)
                listDiffering(i, j);
        }
    }
    return pairs;
}

}  // namespace

// Works on a copy of the strokes and neither reorders nor adds any, so the index in each new
// record stays valid in the returned list. Strokes past the first 500 are passed through
// unchanged, and records the input already carried are kept.
StrokeOverlapPlanResult StrokeOverlapPlanner::enhanceWithOverlaps(const std::vector<PlannedStroke> &strokes,
    const MixingOpportunities &opportunities, const StrokeOverlapPlanConfig &config)
{
    StrokeOverlapPlanResult result;
    result.strokes = strokes;
    const std::size_t n = std::min(strokes.size(), kEnhanceStrokes);

    std::set<Color> colors;
    for (std::size_t i = 0; i < n; ++i)
        colors.insert(strokes[i].color);
    console::write_out("V2 Debug: Found " + std::to_string(colors.size()) + " unique colors in first "
        + std::to_string(n) + " strokes");

    const PairList pairs = candidatePairs(strokes, n);
    console::write_out("V2 Overlap analysis: Checking " + std::to_string(pairs.size())
        + " candidate pairs from " + std::to_string(strokes.size()) + " strokes");

    float percentSum = 0.0f;
    for (std::size_t p = 0; p < pairs.size() && p < kCheckedPairs; ++p) {
        const auto [i, j] = pairs[p];
        // Same two steps as addOverlaps in the planner: the yes-or-no test first, the region
        // calculation only for pairs that pass it.
        if (!shouldOverlap(strokes[i], strokes[j], config))
            continue;
        const PlannedStroke::OverlapRegion region
            = calculateOverlapRegion(strokes[i], strokes[j], static_cast<int>(j), config);
        // An overlap exactly at the minimum is dropped as well; only a larger one is recorded.
        if (region.overlap_percent <= config.min_overlap_percent)
            continue;
        // The record goes on the earlier stroke of the pair and points to the later one, so a pair
        // is never recorded from both sides.
        result.strokes[i].overlaps.push_back(region);
        ++result.overlap_count;
        percentSum += region.overlap_percent;
    }
    // Both figures cover only the records added here, one count per record. The guard avoids
    // dividing by zero when no pair qualified.
    if (result.overlap_count > 0)
        result.average_overlap = percentSum / static_cast<float>(result.overlap_count);

    for (const auto &[target, recipes] : opportunities.recipes) {
        // front() needs a non-empty list, so a target without recipes gets no palette entry and
        // isn't counted.
        if (recipes.empty())
            continue;
        result.virtual_palette[target] = recipes.front();
        ++result.virtual_color_count;
    }
    result.physical_color_count = static_cast<int32_t>(strokes.size());
    result.total_strokes = static_cast<int32_t>(strokes.size());
    result.success = true;
    return result;
}

// Lays two full-width rows per target, one for each pigment of its first recipe, with the second
// row shifted slightly so that the two overlap. The document height plays no part.
std::vector<PlannedStroke> StrokeOverlapPlanner::synthesizeMixingStrokes(
    const MixingOpportunities &opportunities, const StrokeOverlapPlanConfig &config, double documentWidth,
    double)
{
    std::vector<PlannedStroke> strokes;
    int id = kFirstSynthesizedId;
    // Named members rather than a structured binding: the row lambda captures
    // the target, and clang before 16 can't capture a binding.
    for (const auto &entry : opportunities.recipes) {
        const Color &target = entry.first;
        if (entry.second.empty())
            continue;
        const MixingPair &recipe = entry.second.front();
        // Ids go up by two per recipe, so y runs 0, 20, 40 and so on to 180 and then starts at 0
        // again with the eleventh recipe.
        const double y = (id % 20) * 10.0;
        // The second row sits three tenths of a brush lower: a width of 10 gives an offset of 3,
        // which leaves most of the two rows on top of each other.
        const double offset = 0.3 * config.stroke_width;
        const auto row = [&](double rowY, const Color &pigment, int strokeId) {
            PlannedStroke stroke;
            stroke.path.points = {{0.0, rowY}, {documentWidth, rowY}};
            stroke.path.color = stroke.color = pigment;
            stroke.path.stroke_width = stroke.width = config.stroke_width;
            stroke.opacity = 0.4f;
            stroke.stroke_id = stroke.sequence_order = strokeId;
            stroke.target_color = target;
            stroke.mixing_confidence = recipe.confidence;
            return stroke;
        };
        strokes.push_back(row(y, recipe.color1, id));
        PlannedStroke b = row(y + offset, recipe.color2, id + 1);
        // The record sits on the second stroke and names the first by its stroke id, not by a list
        // position. A ratio of 0.25 is stored as 25 percent.
        b.overlaps.push_back(
            {id, recipe.ratio * 100.0f, static_cast<float>(offset), config.wet_on_wet, target});
        strokes.push_back(std::move(b));
        // Each recipe uses up two ids, an even one for the first pigment and the next odd one for
        // the second.
        id += 2;
    }
    return strokes;
}

std::vector<PlannedStroke> StrokeOverlapPlanner::generateWaterStrokes(
    const std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &config)
{
    std::vector<PlannedStroke> water;
    const std::vector<Path> boundaries = detectBlendingBoundaries(strokes, config);
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        PlannedStroke stroke;
        stroke.path = boundaries[i];
        stroke.color = config.water_color;
        stroke.opacity = 0.9f;
        stroke.width = config.water_stroke_width;
        stroke.is_water_stroke = true;
        // Ids continue after the given strokes: with 40 strokes the first water stroke gets 40.
        // That keeps ids unique as long as the input is numbered from 0 without gaps, as both
        // planning operations do.
        stroke.stroke_id = static_cast<int32_t>(strokes.size() + i);
        stroke.sequence_order = kFirstWaterOrder + static_cast<int32_t>(i);
        water.push_back(std::move(stroke));
    }
    return water;
}

std::vector<Path> StrokeOverlapPlanner::detectBlendingBoundaries(
    const std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &) const
{
    std::vector<Path> boundaries;
    const std::size_t m = std::min(strokes.size(), kBoundaryStrokes);
    for (std::size_t i = 0; i < m; ++i) {
        // The cap is tested in the inner loop; once 50 boundaries exist, the remaining outer
        // rounds end at once. Up to 4950 pairs can be tested before that, from 100 strokes.
        for (std::size_t j = i + 1; j < m && boundaries.size() < kMaxBoundaries; ++j) {
            const PlannedStroke &a = strokes[i];
            const PlannedStroke &b = strokes[j];
            if (a.is_water_stroke || b.is_water_stroke)
                continue;
            // Near means within the sum of both widths, the same reach that shouldOverlap uses.
            if (!pathsAreNear(a.path, b.path, static_cast<double>(a.width) + static_cast<double>(b.width)))
                continue;
            if (deltaE(a.color, b.color) <= kBoundaryDeltaE)
                continue;
            Path boundary = generateBoundaryPath(a, b);
            // Two paths can be near each other although none of their paired points are, and then
            // there is no boundary to wet.
            if (!boundary.points.empty())
                boundaries.push_back(std::move(boundary));
        }
    }
    return boundaries;
}

// Pairs the points of both paths by their relative position and keeps the midpoint of each pair
// that lies close enough. Far pairs are left out, so the result can have fewer points than either
// path, or none.
Path StrokeOverlapPlanner::generateBoundaryPath(const PlannedStroke &a, const PlannedStroke &b) const
{
    Path boundary;
    const std::size_t countA = a.path.points.size();
    const std::size_t countB = b.path.points.size();
    if (countA == 0 || countB == 0)
        return boundary;
    const std::size_t pairs = std::min(countA, countB);
    const double reach = static_cast<double>(a.width) + static_cast<double>(b.width) + 5.0;
    for (std::size_t k = 0; k < pairs; ++k) {
        // Multiplying before dividing spreads the picks over the longer path. With 9 and 3 points,
        // a gives 0, 3 and 6 while b gives 0, 1 and 2.
        const Point &pa = a.path.points[std::min(k * countA / pairs, countA - 1)];
        const Point &pb = b.path.points[std::min(k * countB / pairs, countB - 1)];
        if (std::hypot(pa.x - pb.x, pa.y - pb.y) < reach)
            boundary.points.push_back({(pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0});
    }
    return boundary;
}

std::vector<PlannedStroke> StrokeOverlapPlanner::enhanceDetailsWithOverlap(
    const std::vector<Path> &paths, const Image &, float width)
{
    std::vector<PlannedStroke> strokes;
    strokes.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        PlannedStroke stroke;
        stroke.path = paths[i];
        stroke.color = stroke.target_color = paths[i].color;
        stroke.opacity = 0.4f;
        stroke.width = width;
        stroke.stroke_id = static_cast<int32_t>(i);
        // All detail strokes share one order, so their input order survives only in stroke_id and
        // in the list itself.
        stroke.sequence_order = 0;
        stroke.mixing_confidence = 1.0f;
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// Draws the gradient as short bars across the line from p1 to p2, each one brush width long, with
// the wanted colour moving from c1 to c2.
std::vector<PlannedStroke> StrokeOverlapPlanner::synthesizeGradient(const Point &p1, const Point &p2,
    const Color &c1, const Color &c2, float width, const std::vector<Color> &palette)
{
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::hypot(dx, dy);
    if (length < 0.001 || palette.empty())
        return {};
    const double half = width / 2.0;
    // Bars sit about half a brush apart: a length of 100 and a width of 10 give 20 bars. The
    // minimum of three also keeps count - 1 below from being zero.
    const int count = std::max(3, static_cast<int>(length / half));
    // The line's direction turned by a right angle and scaled to length 1. The length check above
    // is what makes this division possible.
    const double normalX = -dy / length;
    const double normalY = dx / length;
    // The cast cuts off the fraction: halfway from 0 to 255 is 127.5 and becomes 127.
    const auto blend
        = [](uint8_t from, uint8_t to, float t) { return static_cast<uint8_t>(from * (1.0f - t) + to * t); };

    std::vector<PlannedStroke> strokes;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const Color color {blend(c1.r, c2.r, t), blend(c1.g, c2.g, t), blend(c1.b, c2.b, t), 255};
        const MixingPair recipe = mixing_engine.getBestMixingStrategy(color, palette);
        const Point centre {p1.x + t * dx, p1.y + t * dy};
        PlannedStroke stroke;
        stroke.path.points = {{centre.x + half * normalX, centre.y + half * normalY},
            {centre.x - half * normalX, centre.y - half * normalY}};
        stroke.path.color = stroke.color = recipe.color1;
        stroke.path.stroke_width = stroke.width = width;
        stroke.opacity = recipe.concentration1;
        stroke.stroke_id = stroke.sequence_order = i;
        // The blended colour is kept as the target, while the stroke itself is painted in a
        // pigment from the palette.
        stroke.target_color = color;
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// Tries eight mixing ratios, 0.1 to 0.8, and scales maxOverlap by the one whose predicted mix
// comes closest to the target. If 0.3 wins and maxOverlap is 40, the result is about 12. Note the
// argument order: the target stands between the two pigments.
float StrokeOverlapPlanner::calculateOptimalOverlap(
    const Color &a, const Color &target, const Color &b, float maxOverlap) const
{
    float bestRatio = 0.5f;
    float bestDifference = std::numeric_limits<float>::max();
    // The float steps overshoot 0.9 after 0.8, so 0.9 itself is never tried.
    for (float ratio = 0.1f; ratio <= 0.9f; ratio += 0.1f) {
        const Color mix = mixing_engine.predictWatercolorMix(a, b, ratio, 0.5f, 0.5f).color;
        const float difference = static_cast<float>(deltaE(target, mix));
        // The strict comparison lets the lowest ratio win a tie.
        if (difference < bestDifference) {
            bestDifference = difference;
            bestRatio = ratio;
        }
    }
    return maxOverlap * bestRatio;
}

MixingPair StrokeOverlapPlanner::findBestMix(
    const Color &target, const std::vector<Color> &palette, const StrokeOverlapPlanConfig &)
{
    return mixing_engine.getBestMixingStrategy(target, palette);
}

}  // namespace tracewright::watercolor
