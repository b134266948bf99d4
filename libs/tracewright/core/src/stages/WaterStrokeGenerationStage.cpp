/*
 * Appends strokes of clear water to the context's planned strokes. process takes the planner's
 * water first, cuts it to the cap, then fills the remaining room with water between pairs of
 * planned strokes: NearbyCentres proposes pairs by their centres, water_between decides on
 * distance and colour, and generate_boundary_water_stroke builds the stroke. Painting positions
 * are worked out once the whole list is known, and only then do the new strokes move into the
 * plan. A disabled stage or an empty plan counts as success and leaves the plan untouched.
 */
#include "stages/WaterStrokeGenerationStage.h"

#include "base/NumberText.h"
#include "path/PointMean.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "watercolor/DeltaE.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tracewright {

using watercolor::PlannedStroke;

namespace {

std::string integer(int64_t value)
{
    return rv::base::formatInteger(value);
}

// Pairs stronger than this (ΔE) get water in the gentlest blend mode.
constexpr double kStrongContrastDeltaE = 40.0;

std::optional<Point> centre_of(const PlannedStroke &stroke)
{
    return mean_of_points(stroke.path.points);
}

// The infinite result makes a stroke without points fail any finite limit, with no separate check
// in the callers.
float centre_distance(const std::optional<Point> &a, const std::optional<Point> &b)
{
    if (!a || !b)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::hypot(a->x - b->x, a->y - b->y));
}

// The partners j > i of each stroke i whose centre may lie within `reach` of
// its own, in increasing j: the strokes of the neighbouring cells of a grid
// whose cells are a little wider than the reach, so that rounding of the
// distance can't hide a partner. Without a finite reach, or with a centre
// that no grid holds, every later stroke is a partner.
class NearbyCentres
{
public:
    // Keeps a reference to the caller's centres, which must outlive this object and stay
    // unchanged, since the cells hold indices into them. A reach of 10 gives cells 10.01 wide, so
    // two centres 10 apart are at most one cell apart on each axis. The tiny addend keeps the
    // width above zero for a reach of 0.
    NearbyCentres(const std::vector<std::optional<Point>> &centres, float reach)
        : centres(centres)
        , bounded(std::isfinite(reach) && reach >= 0.0f)
        , cell(static_cast<double>(reach) * 1.001 + 1e-9)
    {
        // The bound keeps cell numbers where the cast in cell_of is defined; a NaN coordinate
        // fails the comparison too. A single centre beyond it switches the whole object to listing
        // every later stroke.
        const auto placeable = [this](const std::optional<Point> &c) {
            return !c || (std::abs(c->x / cell) < 1e15 && std::abs(c->y / cell) < 1e15);
        };
        bounded = bounded && std::all_of(centres.begin(), centres.end(), placeable);
        if (!bounded)
            return;
        for (std::size_t i = 0; i < centres.size(); ++i)
            if (centres[i])
                cells[key(cell_of(centres[i]->x), cell_of(centres[i]->y))].push_back(i);
    }

    // Returns a reference to the one list the object reuses, so the result holds only until the
    // next call.
    const std::vector<std::size_t> &partners(std::size_t i)
    {
        found.clear();
        if (!bounded) {
            for (std::size_t j = i + 1; j < centres.size(); ++j)
                found.push_back(j);
            return found;
        }
        // A stroke without a centre is farther than any reach from every other.
        if (!centres[i])
            return found;
        const int64_t cx = cell_of(centres[i]->x), cy = cell_of(centres[i]->y);
        for (int64_t y = cy - 1; y <= cy + 1; ++y) {
            for (int64_t x = cx - 1; x <= cx + 1; ++x) {
                // A lookup with find leaves the map as it is, where the index operator would
                // insert an empty cell for each miss.
                const auto it = cells.find(key(x, y));
                if (it == cells.end())
                    continue;
                for (const std::size_t j : it->second)
                    if (j > i)
                        found.push_back(j);
            }
        }
        // Cells are visited in grid order; sorting restores the order of a plain double loop.
        // process depends on it, because ids and the choice of pairs that still fit under the cap
        // follow the order of the pairs.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    // Rounds down on both sides of zero: with cells 10.01 wide, 3 falls in cell 0 and -3 in cell
    // -1.
    int64_t cell_of(double v) const { return static_cast<int64_t>(std::floor(v / cell)); }
    // Different cells can share a key, as (0, 1000003) and (1, 0) do. That only adds partners that
    // are too far away, and the distance test in process turns those down.
    static int64_t key(int64_t x, int64_t y) { return x * 1000003 + y; }

    const std::vector<std::optional<Point>> &centres;
    bool bounded;
    double cell;
    std::unordered_map<int64_t, std::vector<std::size_t>> cells;
    std::vector<std::size_t> found;
};

}  // namespace

WaterStrokeGenerationStage::WaterStrokeGenerationStage(const Config &config)
    : config(config)
{ }

std::string WaterStrokeGenerationStage::get_name() const
{
    return "Water Stroke Generation";
}

std::string WaterStrokeGenerationStage::get_description() const
{
    return "Generates clear water strokes for smooth blending";
}

void WaterStrokeGenerationStage::print(const std::string &text) const
{
    stages::print_line(get_name(), text);
}

// Sets just the width, colour and detail level; whatever else the planner's configuration holds
// keeps its default.
watercolor::StrokeOverlapPlanConfig WaterStrokeGenerationStage::create_planner_config() const
{
    watercolor::StrokeOverlapPlanConfig planner;
    planner.water_stroke_width = config.water_stroke_width;
    planner.water_color = config.water_color;
    planner.detail_level = config.blend_mode == 0 ? 1 : config.blend_mode == 2 ? 2 : 3;
    return planner;
}

// Both limits are inclusive: with the default settings a pair exactly 10 mm apart with a ΔE of
// exactly 20 gets water. Mode 0 adds its own stricter test, which refuses a ΔE of exactly 40.
bool WaterStrokeGenerationStage::water_between(const Color &a, const Color &b, float distance) const
{
    // The distance first: it is the cheaper test, and both must pass.
    if (distance > config.max_boundary_distance)
        return false;
    const double difference = watercolor::deltaE(a, b);
    if (difference < config.min_color_difference)
        return false;
    switch (config.blend_mode) {
    case 0:
        return difference > kStrongContrastDeltaE;
    case 1:
    case 2:
        return true;
    default:
        return false;
    }
}

bool WaterStrokeGenerationStage::should_add_water_between(
    const PlannedStroke &a, const PlannedStroke &b) const
{
    return water_between(a.color, b.color, calculate_stroke_distance(a, b));
}

float WaterStrokeGenerationStage::calculate_stroke_distance(
    const PlannedStroke &a, const PlannedStroke &b) const
{
    return centre_distance(centre_of(a), centre_of(b));
}

// Surplus points of the longer stroke are left out: (0,0), (10,0) with (0,4), (10,4), (20,4) gives
// (0,2), (10,2). If either stroke has no points, the path comes back empty.
Path WaterStrokeGenerationStage::interpolate_boundary_path(
    const PlannedStroke &a, const PlannedStroke &b) const
{
    Path boundary;
    const std::vector<Point> &first = a.path.points;
    const std::vector<Point> &second = b.path.points;
    if (first.empty() || second.empty())
        return boundary;
    const std::size_t pairs = std::min(first.size(), second.size());
    boundary.points.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i)
        boundary.points.push_back({(first[i].x + second[i].x) / 2.0, (first[i].y + second[i].y) / 2.0});
    boundary.color = config.water_color;
    return boundary;
}

// The order of a and b matters: process reads the first affected id to place the water, so it is
// painted after a. sequence_order is left for process to fill in.
PlannedStroke WaterStrokeGenerationStage::generate_boundary_water_stroke(
    const PlannedStroke &a, const PlannedStroke &b, int32_t id) const
{
    PlannedStroke water;
    water.path = interpolate_boundary_path(a, b);
    water.color = config.water_color;
    water.opacity = config.water_opacity;
    water.width = config.water_stroke_width;
    water.is_water_stroke = true;
    water.stroke_id = id;
    water.affected_strokes = {a.stroke_id, b.stroke_id};
    return water;
}

PlannedStroke WaterStrokeGenerationStage::generate_edge_water_stroke(
    const PlannedStroke &stroke, int32_t id) const
{
    PlannedStroke water;
    water.path = stroke.path;
    water.color = config.water_color;
    water.opacity = config.water_opacity;
    water.width = config.water_stroke_width;
    water.is_water_stroke = true;
    water.stroke_id = id;
    water.affected_strokes = {stroke.stroke_id};
    return water;
}

bool WaterStrokeGenerationStage::process(RenderContext &context) const
{
    if (!config.enabled) {
        print(" Skipped (disabled)");
        return true;
    }
    std::vector<PlannedStroke> &planned = context.planned_strokes;
    if (planned.empty()) {
        print(" Warning: No planned strokes to enhance");
        return true;
    }
    const auto start = support::SteadyClock::now();
    if (config.verbose)
        print(" Analyzing " + integer(static_cast<int64_t>(planned.size()))
            + " strokes for water stroke opportunities");

    // A negative cap admits no water at all.
    const std::size_t cap = static_cast<std::size_t>(std::max(config.max_water_strokes, 0));
    // The planner's strokes have precedence over pair water: with a cap of 100 and 97 strokes from
    // the planner, at most three pairs get water.
    std::vector<PlannedStroke> water = planner.generateWaterStrokes(planned, create_planner_config());
    if (water.size() > cap)
        water.resize(cap);

    if (config.boundary_water && water.size() < cap) {
        // Each centre is a mean over all points of a stroke, so it is computed once here and not
        // again for each pair.
        std::vector<std::optional<Point>> centres;
        centres.reserve(planned.size());
        for (const PlannedStroke &stroke : planned)
            centres.push_back(centre_of(stroke));
        NearbyCentres nearby(centres, config.max_boundary_distance);
        int32_t id = kFirstBoundaryId;
        std::vector<PlannedStroke> boundary;
        bool full = false;
        for (std::size_t i = 0; i < planned.size() && !full; ++i) {
            for (const std::size_t j : nearby.partners(i)) {
                const PlannedStroke &a = planned[i];
                const PlannedStroke &b = planned[j];
                // Water strokes already in the plan take no part in pairs, so no water is laid
                // between water.
                if (a.is_water_stroke || b.is_water_stroke)
                    continue;
                if (!water_between(a.color, b.color, centre_distance(centres[i], centres[j])))
                    continue;
                boundary.push_back(generate_boundary_water_stroke(a, b, id));
                if (config.verbose)
                    print(" Adding boundary water between strokes " + integer(a.stroke_id) + " and "
                        + integer(b.stroke_id));
                // Tested after each addition, which is enough because the outer condition
                // guarantees room for the first one. The flag ends the outer loop as well.
                if (water.size() + boundary.size() >= cap) {
                    full = true;
                    break;
                }
                ++id;
            }
        }
        water.insert(
            water.end(), std::make_move_iterator(boundary.begin()), std::make_move_iterator(boundary.end()));
    }

    // Painting positions replace those the planner gave its water strokes;
    // a stroke id names the first stroke that has it.
    const auto total = static_cast<int32_t>(water.size() + planned.size());
    std::unordered_map<int32_t, int32_t> order_of_id;
    for (const PlannedStroke &p : planned)
        order_of_id.emplace(p.stroke_id, p.sequence_order);
    // If the first affected stroke has position 3, its water gets 4. Water whose stroke id isn't
    // in the plan gets 0, and water that names no stroke gets the total, 13 for 10 planned and 3
    // water strokes.
    for (PlannedStroke &stroke : water) {
        if (stroke.affected_strokes.empty()) {
            stroke.sequence_order = total;
            continue;
        }
        const auto owner = order_of_id.find(stroke.affected_strokes.front());
        stroke.sequence_order = owner != order_of_id.end() ? owner->second + 1 : 0;
    }
    const std::size_t added = water.size();
    planned.insert(
        planned.end(), std::make_move_iterator(water.begin()), std::make_move_iterator(water.end()));

    // Timing and summary are filed under the stage's name; the early returns above record neither.
    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    const std::string summary = "Added " + integer(static_cast<int64_t>(added))
        + " water strokes, Total strokes: " + integer(static_cast<int64_t>(planned.size()));
    context.record_stage_metadata(get_name(), summary);
    print(" " + summary);
    return true;
}

}  // namespace tracewright
