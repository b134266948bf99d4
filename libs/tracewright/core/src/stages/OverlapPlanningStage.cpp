/*
 * Turns generated paths into an ordered list of single-paint strokes and two-stroke mixes. Each
 * path first gets a target colour, which is then looked up in the virtual palette: a direct entry
 * paints the target, a recipe yields two strokes along the same path, and a missing entry falls
 * back to the nearest physical paint. The palette must therefore be filled before this runs, or
 * everything takes the fallback. Ids come from one counter passed through all branches, and list
 * order is painting order.
 */
#include "stages/OverlapPlanningStage.h"

#include "base/NumberText.h"
#include "path/PointMean.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "support/Truncation.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "watercolor/DeltaE.h"

#include <algorithm>
#include <map>

namespace tracewright {

using watercolor::PlannedStroke;

namespace {

std::string integer(int64_t value)
{
    return rv::base::formatInteger(value);
}

std::string rgb(const Color &color)
{
    return "(R:" + integer(color.r) + " G:" + integer(color.g) + " B:" + integer(color.b) + ")";
}

// The paint with the smallest ΔE to the target, the first of equals; the
// target itself without paints.
Color nearest_paint(const Color &target, const std::vector<Color> &palette)
{
    Color nearest = target;
    double best = 0.0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double difference = watercolor::deltaE(target, palette[i]);
        // The first paint is taken whatever its difference, so the initial 0 in best is never
        // compared. The strict test keeps the earlier of two equals: differences 7, 3, 3 pick the
        // second paint.
        if (i == 0 || difference < best) {
            nearest = palette[i];
            best = difference;
        }
    }
    return nearest;
}

}  // namespace

OverlapPlanningStage::OverlapPlanningStage(const Config &config)
    : config(config)
{ }

std::string OverlapPlanningStage::get_name() const
{
    return "Overlap Planning";
}

std::string OverlapPlanningStage::get_description() const
{
    return "Plans stroke overlaps for physical paint mixing";
}

void OverlapPlanningStage::print(const std::string &text) const
{
    stages::print_line(get_name(), text);
}

bool OverlapPlanningStage::process(RenderContext &context) const
{
    if (!config.enabled) {
        print(" Skipped (disabled)");
        return true;
    }
    // Without paths the method returns before clearing the plan, so strokes from an earlier run
    // stay in the context.
    if (context.generated_paths.empty()) {
        print(" Warning: No paths to plan");
        return true;
    }
    const auto start = support::SteadyClock::now();
    if (config.verbose)
        print(" Planning overlaps for " + integer(static_cast<int64_t>(context.generated_paths.size()))
            + " paths");

    std::vector<PlannedStroke> &planned = context.planned_strokes;
    planned.clear();
    // Each id drawn here is followed by one append in the same order, so in a fresh plan stroke_id
    // and sequence_order are equal.
    int32_t strokeCounter = 0;
    int64_t direct = 0;
    int64_t mixedStrokes = 0;
    int64_t overlaps = 0;
    // Paths share a few colours: each colour's nearest paint is searched once.
    std::map<Color, Color> nearestPaints;
    // try_emplace reports whether the colour is new, so one lookup both finds and reserves the
    // slot. The palette must not change during the loop, or the remembered paints would be out of
    // date.
    const auto nearestPaintOf = [&](const Color &target) {
        auto [at, added] = nearestPaints.try_emplace(target);
        if (added)
            at->second = nearest_paint(target, context.physical_palette);
        return at->second;
    };
    // The order number is the list's size before the push, so numbering starts at 0 and has no
    // gaps.
    const auto append = [&planned](PlannedStroke stroke) {
        stroke.sequence_order = static_cast<int32_t>(planned.size());
        planned.push_back(std::move(stroke));
    };

    for (const Path &path : context.generated_paths) {
        const Color target = determine_target_color(path, context);
        const auto entry = context.virtual_palette.find(target);
        // Only an entry that is not direct has a recipe to follow. A direct entry may still carry
        // an older recipe, which is why the flag decides and not the recipe.
        if (entry != context.virtual_palette.end() && !entry->second.is_direct) {
            std::vector<PlannedStroke> pair
                = create_mixing_strokes(path, target, entry->second, strokeCounter);
            for (PlannedStroke &stroke : pair) {
                // Counted before the move, which would leave the overlap list empty. Ten paths of
                // which three are mixed give 13 strokes and three overlaps.
                overlaps += static_cast<int64_t>(stroke.overlaps.size());
                append(std::move(stroke));
            }
            mixedStrokes += static_cast<int64_t>(pair.size());
            if (config.verbose && !pair.empty())
                print(" Created " + integer(static_cast<int64_t>(pair.size()))
                    + " overlapping strokes for mixed color " + rgb(target));
            continue;
        }
        // A direct match paints the target itself; a colour the analysis did
        // not cover takes the nearest paint, with less confidence.
        const bool matched = entry != context.virtual_palette.end();
        // The helper fills in the path's own colour, which may be unset, so colour and target are
        // both overwritten here.
        PlannedStroke stroke = path_to_planned_stroke(path, strokeCounter++);
        stroke.color = matched ? target : nearestPaintOf(target);
        stroke.target_color = target;
        stroke.opacity = kSinglePaintOpacity;
        stroke.mixing_confidence = matched ? 1.0f : kNearestPaintConfidence;
        append(std::move(stroke));
        ++direct;
    }

    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    const std::string summary = "Planned strokes: " + integer(static_cast<int64_t>(planned.size()))
        + ", Direct matches: " + integer(direct) + ", Mixed strokes: " + integer(mixedStrokes)
        + ", Total overlaps: " + integer(overlaps);
    context.record_stage_metadata(get_name(), summary);
    print(" " + summary);
    return true;
}

// Tries sources in falling order of preference: the path's own colour, the working image under the
// mean of its points, the first paint, and opaque black. A result always comes back, so callers
// need no failure case.
Color OverlapPlanningStage::determine_target_color(const Path &path, const RenderContext &context) const
{
    // Zero alpha is read as no colour set, whatever the other channels hold.
    if (path.color.a != 0)
        return path.color;
    const Image &image = context.working_image;
    const std::optional<Point> mean = mean_of_points(path.points);
    if (!image.pixels.empty() && mean) {
        // Positions outside the image take the nearest edge pixel. For a size of 0 the upper limit
        // is -1, and the outer max lifts it back to 0.
        const auto clamped = [](double coordinate, int32_t size) {
            return std::max<int64_t>(std::min(support::truncate_to_int32(coordinate), size - 1), 0);
        };
        // The clamped values are 64-bit, so the row product cannot overflow 32 bits. A mean of
        // (12.7, 3.2) in an image 100 wide gives 3 * 100 + 12 = 312.
        const int64_t index = clamped(mean->y, image.height) * image.width + clamped(mean->x, image.width);
        // Still checked because width and height may not agree with the number of pixels held; a
        // mismatch moves on to the palette.
        if (index >= 0 && index < static_cast<int64_t>(image.pixels.size()))
            return image.pixels[static_cast<std::size_t>(index)];
    }
    if (!context.physical_palette.empty())
        return context.physical_palette.front();
    return {0, 0, 0, 255};
}

// Common base for both kinds of stroke. The path is copied, so the two strokes of a mix own their
// points separately. Confidence is not set here and is left to the caller.
PlannedStroke OverlapPlanningStage::path_to_planned_stroke(const Path &path, int32_t id) const
{
    PlannedStroke stroke;
    stroke.path = path;
    stroke.stroke_id = id;
    stroke.opacity = kSinglePaintOpacity;
    stroke.width = config.stroke_width;
    stroke.is_water_stroke = false;
    stroke.color = path.color;
    stroke.target_color = path.color;
    return stroke;
}

// Lays the recipe's two paints one after the other along the same path; the first is underneath,
// so the returned order must be kept. The counter is advanced by two for the caller. Each paint's
// concentration serves as its stroke's opacity, and both strokes aim at the mixed target, not at
// their own paint.
std::vector<PlannedStroke> OverlapPlanningStage::create_mixing_strokes(
    const Path &path, const Color &target, const VirtualPaletteEntry &entry, int32_t &stroke_counter) const
{
    const watercolor::ColorMixingEngine::MixingPair &recipe = entry.recipe;
    PlannedStroke first = path_to_planned_stroke(path, stroke_counter++);
    first.color = recipe.color1;
    first.target_color = target;
    first.opacity = recipe.concentration1;
    first.mixing_confidence = entry.confidence;

    PlannedStroke second = path_to_planned_stroke(path, stroke_counter++);
    second.color = recipe.color2;
    second.target_color = target;
    second.opacity = recipe.concentration2;
    second.mixing_confidence = entry.confidence;

    PlannedStroke::OverlapRegion overlap;
    // The link is the id of the stroke below, not a position in the list.
    overlap.other_stroke = first.stroke_id;
    // The ratio is a fraction here and a percentage in the region: 0.4 with a 2 mm stroke gives 40
    // percent and a distance of 0.8.
    overlap.overlap_percent = 100.0f * recipe.ratio;
    overlap.distance = recipe.ratio * config.stroke_width;
    overlap.wet_on_wet = config.wet_on_wet;
    overlap.mixed_color = recipe.result;
    // Only the upper stroke records the overlap, so a pair adds one, not two, to the total.
    second.overlaps.push_back(overlap);

    if (config.verbose)
        print(" Created mixing pair: Stroke " + integer(first.stroke_id) + " " + rgb(first.color)
            + " + Stroke " + integer(second.stroke_id) + " " + rgb(second.color) + " with "
            + rv::base::formatGeneral(6, overlap.overlap_percent) + "% overlap");

    std::vector<PlannedStroke> strokes;
    strokes.push_back(std::move(first));
    strokes.push_back(std::move(second));
    return strokes;
}

PlannedStroke::OverlapRegion OverlapPlanningStage::calculate_overlap_region(
    const PlannedStroke &, const PlannedStroke &b, int32_t index) const
{
    // The figures come from the settings, not from the strokes' geometry: a stroke width of 3
    // gives 50 percent and a distance of 1.5. The region takes the second stroke's colour unmixed.
    PlannedStroke::OverlapRegion region;
    region.other_stroke = index;
    region.overlap_percent = 50.0f;
    region.distance = config.stroke_width * 0.5f;
    region.wet_on_wet = config.wet_on_wet;
    region.mixed_color = b.color;
    return region;
}

// Values 0 to 3 pass through and anything else becomes 3. The unsigned cast turns a negative value
// into a large one, so a single comparison covers both ends.
int32_t OverlapPlanningStage::convert_strategy(Config::Strategy strategy) const
{
    const auto value = static_cast<uint32_t>(strategy);
    return value <= 3u ? static_cast<int32_t>(value) : 3;
}

// Translates the stage's settings into the planner's own structure. Water strokes, their width and
// their colour are fixed here and cannot be changed through the stage's settings; fields not
// assigned keep the planner's defaults.
watercolor::StrokeOverlapPlanConfig OverlapPlanningStage::create_planner_config() const
{
    watercolor::StrokeOverlapPlanConfig planner;
    planner.stroke_width = config.stroke_width;
    planner.wet_on_wet = config.wet_on_wet;
    planner.min_overlap_percent = config.min_overlap_percent;
    planner.enable_mixing = config.enable_mixing;
    planner.generate_water_strokes = true;
    planner.water_stroke_width = 2.0f;
    planner.water_color = {227, 242, 253, 255};
    planner.detail_level = convert_strategy(config.strategy);
    return planner;
}

}  // namespace tracewright
