/*
 * Plans watercolour strokes in two ways: from an image, by sampling its colours and filling each
 * colour's area with rows of one or two pigments, or from given paths, one stroke per path. Both
 * ways then record overlaps between pairs of strokes and end in finishPlan, which adds water
 * strokes, sorts everything into painting order and fills in the totals. Overlap records name the
 * other stroke by its position before that sort, so strokes must be numbered in list order and the
 * records made before anything is reordered.
 */
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "base/Luminance.h"
#include "tracewright/geometry/PathOffsets.h"
#include "watercolor/DeltaE.h"

namespace tracewright::watercolor {

namespace {

using Clock = std::chrono::steady_clock;
using MixingPair = ColorMixingEngine::MixingPair;

// A recipe this far from its target is better painted with one pigment.
constexpr float kMixingMaxDeltaE = 15.0f;
// Rows of one area overlap by a fifth of the brush.
constexpr double kRowSpacing = 0.8;

float lightness(const Color &c)
{
    return rv::base::luminance<float>(c.r, c.g, c.b);
}

// Not a strict weak ordering: widths within 0.1 of each other count as equal,
// and that tolerance doesn't chain.
bool paintedBefore(const PlannedStroke &a, const PlannedStroke &b)
{
    // Water comes after all pigment, whatever its width or colour.
    if (a.is_water_stroke != b.is_water_stroke)
        return !a.is_water_stroke;
    // Broad strokes go first. As an example of the tolerance, 10.0 ties with 9.95 and 9.95 ties
    // with 9.88, yet 10.0 and 9.88 differ.
    if (std::abs(a.width - b.width) > 0.1f)
        return a.width > b.width;
    // Light before dark, the usual order in watercolour, because a transparent light wash can't
    // cover a dark one.
    return lightness(a.color) > lightness(b.color);
}

// The part of the page a colour area's rows cover, in pixels.
struct RowArea
{
    // The bounds are already widened by half a brush and clipped to the page. They stay in pixels
    // until rowStroke multiplies them by the scale.
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double brush = 0.0;  // the brush width in pixels
};

bool isPositiveFinite(double value)
{
    // NaN and infinity fail the first test, zero and negative values the second.
    return std::isfinite(value) && value > 0.0;
}

// Nothing when the area is empty or narrower than the brush.
std::optional<RowArea> rowAreaOf(const std::vector<Point> &points, double scale, double documentWidth,
    double documentHeight, const StrokeOverlapPlanConfig &config)
{
    if (points.empty())
        return std::nullopt;
    // Starting from a real point is why the empty check has to come first.
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Point &p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    RowArea area;
    // The scale is document units per pixel, so a stroke width of 10 at scale 2 is a brush of 5
    // pixels.
    area.brush = config.stroke_width / scale;
    // Rows advance by a share of the brush: it must be a width to step by.
    if (!isPositiveFinite(area.brush))
        return std::nullopt;
    const double half = area.brush / 2.0;
    area.top = std::max(minY - half, 0.0);
    // The last pixel row of the page is its height in pixels less one. A height of 200 at scale 2
    // gives 99, so points reaching down to 98 with half a brush of 2.5 are clipped there.
    area.bottom = std::min(maxY + half, documentHeight / scale - 1.0);
    if (area.top > area.bottom)
        return std::nullopt;
    area.left = std::max(minX - half, 0.0);
    area.right = std::min(maxX + half, documentWidth / scale - 1.0);
    if (area.right - area.left < area.brush)
        return std::nullopt;
    return area;
}

template <typename MakeRow> void forEachRow(const RowArea &area, MakeRow makeRow)
{
    // Since top never exceeds bottom, there is at least one row. With top 0, bottom 10 and a brush
    // of 5, the rows are at 0, 4 and 8.
    for (double y = area.top; y <= area.bottom; y += kRowSpacing * area.brush)
        makeRow(y);
}

// Sets only what rows of both kinds share: the path in document units, the pigment and the width.
// Opacity, ids, target and confidence are left to the two callers.
PlannedStroke rowStroke(
    const RowArea &area, double y, double scale, const Color &pigment, const StrokeOverlapPlanConfig &config)
{
    PlannedStroke stroke;
    stroke.path.points = {{area.left * scale, y * scale}, {area.right * scale, y * scale}};
    stroke.path.color = pigment;
    stroke.path.stroke_width = config.stroke_width;
    stroke.color = pigment;
    stroke.width = config.stroke_width;
    return stroke;
}

// Colour keys of the sampled pixels with their positions, most frequent first.
std::vector<std::pair<Color, std::vector<Point>>> sampleColors(const Image &image, std::size_t keep)
{
    // The stride grows with the shorter side, so large images don't cost more samples per side:
    // 800 pixels give a step of 16. Below 100 pixels every pixel is read.
    const int step = std::max(1, std::min(image.width, image.height) / 50);
    std::map<Color, std::vector<Point>> byKey;
    for (int y = 0; y < image.height; y += step) {
        for (int x = 0; x < image.width; x += step) {
            // The cast comes before the multiplication, so the index is computed in size_t and a
            // large image can't overflow int. The bounds rely on the size check in
            // planOverlappingStrokes.
            const Color pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            // Clearing the low three bits groups similar shades, 32 levels per channel: 203 and
            // 207 both become 200, while 208 stays. The fixed alpha keeps transparency from
            // splitting a group.
            const Color key {static_cast<uint8_t>(pixel.r & 0xF8), static_cast<uint8_t>(pixel.g & 0xF8),
                static_cast<uint8_t>(pixel.b & 0xF8), 255};
            byKey[key].push_back({static_cast<double>(x), static_cast<double>(y)});
        }
    }
    std::vector<std::pair<Color, std::vector<Point>>> keys(
        std::make_move_iterator(byKey.begin()), std::make_move_iterator(byKey.end()));
    // Equally frequent colours keep the map's order, so the same image gives the same plan each
    // time.
    std::stable_sort(keys.begin(), keys.end(),
        [](const auto &a, const auto &b) { return a.second.size() > b.second.size(); });
    // Cutting after the sort drops the rarest colours.
    if (keys.size() > keep)
        keys.resize(keep);
    return keys;
}

void addOverlaps(const StrokeOverlapPlanner &planner, std::vector<PlannedStroke> &strokes,
    const StrokeOverlapPlanConfig &config)
{
    // Tests every pair once and records it on the earlier stroke. The stored j is a position in
    // this list, so this has to run before finishPlan sorts. The work grows with the square of the
    // stroke count.
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        for (std::size_t j = i + 1; j < strokes.size(); ++j) {
            if (!planner.shouldOverlap(strokes[i], strokes[j], config))
                continue;
            const PlannedStroke::OverlapRegion region
                = planner.calculateOverlapRegion(strokes[i], strokes[j], static_cast<int>(j), config);
            if (region.overlap_percent > config.min_overlap_percent)
                strokes[i].overlaps.push_back(region);
        }
    }
}

// Water strokes, painting order, counts and timing, common to both planning operations.
void finishPlan(StrokeOverlapPlanner &planner, std::vector<PlannedStroke> strokes,
    const StrokeOverlapPlanConfig &config, Clock::time_point start, StrokeOverlapPlanResult &result)
{
    // Water strokes are added at the end, which leaves the recorded positions of the others
    // intact, and before the sort, so that they get their place in the painting order too.
    if (config.generate_water_strokes) {
        std::vector<PlannedStroke> water = planner.generateWaterStrokes(strokes, config);
        result.water_stroke_count = static_cast<int32_t>(water.size());
        std::move(water.begin(), water.end(), std::back_inserter(strokes));
    }
    planner.optimizeStrokeSequence(strokes, config);

    // The totals are taken before the list is moved into the result, and they include the water
    // strokes.
    result.total_strokes = static_cast<int32_t>(strokes.size());
    int records = 0;
    float percentSum = 0.0f;
    for (const PlannedStroke &stroke : strokes) {
        // Counts strokes that have records, while the average runs over the records. One stroke
        // with records of 20 and 40 percent gives a count of 1 and an average of 30.
        if (!stroke.overlaps.empty())
            ++result.overlap_count;
        for (const PlannedStroke::OverlapRegion &region : stroke.overlaps) {
            ++records;
            percentSum += region.overlap_percent;
        }
    }
    if (records > 0)
        result.average_overlap = percentSum / static_cast<float>(records);
    result.strokes = std::move(strokes);
    // Going through nanoseconds keeps fractions of a millisecond: 1500000 becomes 1.5.
    result.planning_time_ms
        = static_cast<double>(
              std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count())
        / 1000000.0;
    result.success = true;
}

}  // namespace

// The image plan always calls this; the path plan does so only when mixing is enabled.
void StrokeOverlapPlanner::fillVirtualPalette(
    StrokeOverlapPlanResult &result, const std::vector<Color> &palette)
{
    result.virtual_palette
        = mixing_engine.generateVirtualPalette(palette, {0.25f, 0.5f, 0.75f}, {0.3f, 0.5f, 0.7f});
    result.physical_color_count = static_cast<int32_t>(palette.size());
    result.virtual_color_count = static_cast<int32_t>(result.virtual_palette.size());
}

StrokeOverlapPlanResult StrokeOverlapPlanner::planOverlappingStrokes(const Image &image,
    const std::vector<Color> &palette, const StrokeOverlapPlanConfig &config, double documentWidth,
    double documentHeight)
{
    const Clock::time_point start = Clock::now();
    StrokeOverlapPlanResult result;
    // An image with fewer pixels than its size says is refused rather than read past.
    if (image.width <= 0 || image.height <= 0 || palette.empty()
        || image.pixels.size()
            < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return result;

    // The smaller ratio makes the image fit both sides: 100 by 100 pixels on a 200 by 100 document
    // give min(2, 1) = 1. The image size was checked above, so neither division is by zero.
    const double scale = std::min(documentWidth / image.width, documentHeight / image.height);
    // The sides are checked as well as the scale, because one infinite side still leaves a finite
    // minimum.
    if (!isPositiveFinite(documentWidth) || !isPositiveFinite(documentHeight) || !isPositiveFinite(scale))
        return result;
    fillVirtualPalette(result, palette);
    const std::size_t keep = config.detail_level == 1 ? 15 : 30;

    std::vector<PlannedStroke> strokes;
    // One counter runs through all regions, so each stroke's id equals its position in the list.
    // The records made by generateMixingStrokesForRegion depend on that.
    int counter = 0;
    for (const auto &[key, points] : sampleColors(image, keep)) {
        std::vector<PlannedStroke> made;
        const MixingPair recipe
            = config.enable_mixing ? mixing_engine.getBestMixingStrategy(key, palette) : MixingPair {};
        // Two pigments are used only if they differ and the mix comes within 15 of the colour; at
        // exactly 15 the nearest single pigment is taken. With mixing disabled the recipe is an
        // empty placeholder, and the first condition keeps it from being used.
        if (config.enable_mixing && recipe.color1 != recipe.color2 && recipe.delta_e < kMixingMaxDeltaE)
            made = generateMixingStrokesForRegion(
                points, key, recipe, scale, documentWidth, documentHeight, config, counter);
        else
            made = generateStrokesForColorRegion(
                points, key, palette, scale, documentWidth, documentHeight, config, counter);
        std::move(made.begin(), made.end(), std::back_inserter(strokes));
    }
    addOverlaps(*this, strokes, config);
    finishPlan(*this, std::move(strokes), config, start, result);
    return result;
}

// Each path becomes one stroke whose index serves as id and position alike. An empty list of paths
// still gives a successful plan, and the document size isn't used.
StrokeOverlapPlanResult StrokeOverlapPlanner::planOverlapsForPaths(const std::vector<Path> &paths,
    const std::vector<Color> &palette, const StrokeOverlapPlanConfig &config, double, double)
{
    const Clock::time_point start = Clock::now();
    StrokeOverlapPlanResult result;
    std::vector<PlannedStroke> strokes;
    strokes.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        strokes.push_back(pathToPlannedStroke(paths[i], static_cast<int>(i), config));
    addOverlaps(*this, strokes, config);
    if (config.enable_mixing)
        fillVirtualPalette(result, palette);
    finishPlan(*this, std::move(strokes), config, start, result);
    return result;
}

// Fills the area with rows of the single palette colour closest to the target. On a tie the
// earlier palette entry stays, since only a smaller difference replaces it.
std::vector<PlannedStroke> StrokeOverlapPlanner::generateStrokesForColorRegion(
    const std::vector<Point> &points, const Color &target, const std::vector<Color> &palette, double scale,
    double documentWidth, double documentHeight, const StrokeOverlapPlanConfig &config, int &strokeCounter)
{
    if (points.empty() || palette.empty())
        return {};
    const Color *pigment = &palette[0];
    double nearest = deltaE(target, palette[0]);
    for (const Color &candidate : palette) {
        const double d = deltaE(target, candidate);
        if (d < nearest) {
            nearest = d;
            pigment = &candidate;
        }
    }
    const std::optional<RowArea> area = rowAreaOf(points, scale, documentWidth, documentHeight, config);
    if (!area)
        return {};

    std::vector<PlannedStroke> strokes;
    forEachRow(*area, [&](double y) {
        PlannedStroke stroke = rowStroke(*area, y, scale, *pigment, config);
        stroke.opacity = config.detail_level == 1 ? 0.6f : 0.4f;
        stroke.stroke_id = stroke.sequence_order = strokeCounter++;
        stroke.target_color = target;
        // Confidence falls as the pigment moves away from the target: an exact match gives 1, a
        // difference of 10 gives 0.8.
        stroke.mixing_confidence = 1.0f - static_cast<float>(nearest) / 50.0f;
        strokes.push_back(std::move(stroke));
    });
    return strokes;
}

// Lays a pair of rows at each step, one per pigment, and lets their offset set how much of the
// brush they share.
std::vector<PlannedStroke> StrokeOverlapPlanner::generateMixingStrokesForRegion(
    const std::vector<Point> &points, const Color &target, const MixingPair &recipe, double scale,
    double documentWidth, double documentHeight, const StrokeOverlapPlanConfig &config, int &strokeCounter)
{
    const std::optional<RowArea> area = rowAreaOf(points, scale, documentWidth, documentHeight, config);
    if (!area)
        return {};
    // The rows share the recipe's ratio of the brush width. With a ratio of 0.75 and a brush of 8
    // pixels, the shift is 2 and 6 pixels overlap, which is the 75 percent recorded below.
    const double shift = (1.0 - recipe.ratio) * area->brush;

    std::vector<PlannedStroke> strokes;
    forEachRow(*area, [&](double y) {
        PlannedStroke a = rowStroke(*area, y, scale, recipe.color1, config);
        PlannedStroke b = rowStroke(*area, y + shift, scale, recipe.color2, config);
        a.opacity = recipe.concentration1;
        b.opacity = recipe.concentration2;
        // Both ids must be set before the record is made, because it names b by its id. The order
        // a, b also matches the order in which they join the list.
        for (PlannedStroke *stroke : {&a, &b}) {
            stroke->stroke_id = stroke->sequence_order = strokeCounter++;
            stroke->target_color = target;
            stroke->mixing_confidence = recipe.confidence;
        }
        a.overlaps.push_back({b.stroke_id, recipe.ratio * 100.0f, static_cast<float>(shift * scale),
            config.wet_on_wet, recipe.result});
        strokes.push_back(std::move(a));
        strokes.push_back(std::move(b));
    });
    return strokes;
}

bool StrokeOverlapPlanner::shouldOverlap(
    const PlannedStroke &a, const PlannedStroke &b, const StrokeOverlapPlanConfig &) const
{
    // Besides keeping water out of the overlaps, this makes sure that front() below has a point to
    // return.
    if (a.is_water_stroke || b.is_water_stroke || a.path.points.empty() || b.path.points.empty())
        return false;
    const double reach = static_cast<double>(a.width) + static_cast<double>(b.width);
    // The cheap first-point test rejects far pairs before the polygon work.
    const Point &pa = a.path.points.front();
    const Point &pb = b.path.points.front();
    // Widths of 4 and 6 give a reach of 10, so a pair whose first points are more than 100 apart
    // stops here, wherever the rest of the paths run.
    if (std::hypot(pa.x - pb.x, pa.y - pb.y) > 10.0 * reach)
        return false;
    return pathsAreNear(a.path, b.path, reach);
}

// Not symmetric: the distance is measured from points of a to the path of b. The wet_on_wet flag
// isn't set here; optimizeStrokeSequence does that.
PlannedStroke::OverlapRegion StrokeOverlapPlanner::calculateOverlapRegion(
    const PlannedStroke &a, const PlannedStroke &b, int indexOfB, const StrokeOverlapPlanConfig &) const
{
    PlannedStroke::OverlapRegion region;
    region.other_stroke = indexOfB;
    region.overlap_percent
        = static_cast<float>(calculatePathOverlapClipper2(a.path, b.path, a.width, b.width));

    const std::size_t count = a.path.points.size();
    // Without points to measure from, half the summed widths stands in. Pairs that passed
    // shouldOverlap never take this branch.
    if (count == 0) {
        region.distance = (a.width + b.width) / 2.0f;
    } else {
        const std::size_t samples = std::min<std::size_t>(5, count);
        double sum = 0.0;
        // Averages up to five points spread along a; with 12 points these are 0, 2, 4, 7 and 9.
        for (std::size_t k = 0; k < samples; ++k)
            sum += distanceToPath(a.path.points[std::min(k * count / samples, count - 1)], b.path);
        region.distance = static_cast<float>(sum / static_cast<double>(samples));
    }
    // The overlap share doubles as the mixing ratio, so overlap_percent has to be set before this.
    region.mixed_color
        = mixing_engine
              .predictWatercolorMix(a.color, b.color, region.overlap_percent / 100.0f, a.opacity, b.opacity)
              .color;
    return region;
}

void StrokeOverlapPlanner::optimizeStrokeSequence(
    std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &config)
{
    // A merge sort stays inside the list even though the order isn't strict weak.
    std::stable_sort(strokes.begin(), strokes.end(), paintedBefore);
    for (std::size_t p = 0; p < strokes.size(); ++p) {
        // Only the order is renumbered. stroke_id stays as it was and still tells strokes apart
        // after the sort.
        strokes[p].sequence_order = static_cast<int32_t>(p);
        if (!config.wet_on_wet)
            continue;
        // other_stroke still holds the position from before the sort.
        for (PlannedStroke::OverlapRegion &region : strokes[p].overlaps) {
            // Positions are unsigned, so the cast lets the difference go below zero before its
            // size is taken: 2 and 5 give 3, which still counts as close. The flag is only ever
            // raised, so one set earlier by a mixing recipe survives.
            if (std::llabs(static_cast<long long>(p) - region.other_stroke) <= 3)
                region.wet_on_wet = true;
        }
    }
}

PlannedStroke StrokeOverlapPlanner::pathToPlannedStroke(
    const Path &path, int index, const StrokeOverlapPlanConfig &config) const
{
    PlannedStroke stroke;
    stroke.path = path;
    stroke.color = path.color;
    stroke.opacity = 0.5f;
    // A path width under 0.1 counts as not set and falls back to the configured brush.
    stroke.width = path.stroke_width < 0.1 ? config.stroke_width : static_cast<float>(path.stroke_width);
    stroke.stroke_id = stroke.sequence_order = index;
    stroke.target_color = path.color;
    stroke.mixing_confidence = 1.0f;
    return stroke;
}

}  // namespace tracewright::watercolor
