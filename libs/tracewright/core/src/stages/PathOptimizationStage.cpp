/*
 * Reorders the generated paths to shorten the pen's travel between them, drawing a path from its
 * far end where reversal is allowed. A run moves the list out of the context, measures its travel,
 * may sort it by colour, lets the configured algorithm rebuild it, measures again and moves it
 * back. The greedy pass uses a bucket search when all end points are finite and a plain scan
 * otherwise. The 2-opt pass is a separate refinement of an existing order. Figures collect in
 * `stats`, which starts afresh for each non-empty list.
 */
#include "tracewright/stages/PathOptimizationStage.h"

#include "base/NumberText.h"
#include "console/Console.h"
#include "stages/NearestPathEnds.h"
#include "support/Truncation.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace tracewright {

namespace {

using Clock = std::chrono::steady_clock;

std::string number(double value)
{
    return rv::base::formatGeneral(6, value);
}

// Turns a path round without changing its shape. Reversing the segment list alone would leave each
// curve running the old way, so the ends and control points are swapped too: segments A to B, B to
// C become C to B, B to A.
void reverse_path(Path &path)
{
    std::reverse(path.points.begin(), path.points.end());
    std::reverse(path.segments.begin(), path.segments.end());
    for (BezierSegment &segment : path.segments) {
        std::swap(segment.start, segment.end);
        std::swap(segment.control1, segment.control2);
    }
}

// The greedy tour by a scan of every unvisited path, for coordinates the
// bucket search can't place: with a non-finite distance nothing may win, and
// the earliest path goes next, as it is.
template <typename Append>
void greedy_scan(const std::vector<Point> &starts, const std::vector<Point> &ends, std::size_t first,
    Point position, bool allowReversal, Append &&append)
{
    // Holds path indices in ascending order, and erasing a slot keeps that order, which is what
    // lets the earliest path win a tie.
    std::vector<std::size_t> remaining;
    for (std::size_t i = first; i < starts.size(); ++i)
        remaining.push_back(i);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const auto distance = [](const Point &a, const Point &b) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    while (!remaining.empty()) {
        // These starting values are also the fallback: if no candidate beats infinity, slot 0 is
        // taken forwards, so every round removes one path and the loop ends.
        std::size_t bestSlot = 0;
        bool bestBackwards = false;
        double bestDistance = infinity;
        for (std::size_t slot = 0; slot < remaining.size(); ++slot) {
            const std::size_t i = remaining[slot];
            const double forward = distance(position, starts[i]);
            // Infinity switches the backward choice off, as it can never be less than the best
            // distance so far.
            const double backward = allowReversal ? distance(position, ends[i]) : infinity;
            // Strict comparisons: the earliest candidate wins a tie, and a
            // path as near by either end is taken backwards.
            if (backward > forward) {
                if (forward < bestDistance) {
                    bestSlot = slot;
                    bestBackwards = false;
                    bestDistance = forward;
                }
            } else if (backward < bestDistance) {
                bestSlot = slot;
                bestBackwards = true;
                bestDistance = backward;
            }
        }
        const std::size_t chosen = remaining[bestSlot];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(bestSlot));
        // The pen leaves by the end opposite the one it entered, so a path taken backwards
        // finishes at its start.
        position = bestBackwards ? starts[chosen] : ends[chosen];
        append(chosen, bestBackwards);
    }
}

}  // namespace

PathOptimizationStage::PathOptimizationStage(const Config &config)
    : config(config)
{ }

std::string PathOptimizationStage::get_name() const
{
    return "Path Optimization (TSP)";
}

std::string PathOptimizationStage::get_description() const
{
    return "Reorders paths to minimize pen-up travel distance for robotic plotting";
}

// Points take precedence over segments, here and in `get_path_end`, so both ends of a path come
// from the same geometry. A path with neither yields a default point.
Point PathOptimizationStage::get_path_start(const Path &path)
{
    if (!path.points.empty())
        return path.points.front();
    if (!path.segments.empty())
        return path.segments.front().start;
    return {};
}

Point PathOptimizationStage::get_path_end(const Path &path)
{
    if (!path.points.empty())
        return path.points.back();
    if (!path.segments.empty())
        return path.segments.back().end;
    return {};
}

double PathOptimizationStage::distance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// Sums the straight hops from where one path ends to where the next begins; the drawn lengths are
// not counted. `reversed` runs parallel to `order`, and positions past its end count as forwards.
// From the origin, a path from (3,4) to (3,0) followed by one starting at (0,0) costs 5 + 3 = 8.
double PathOptimizationStage::calculate_total_travel_distance(const std::vector<Path> &paths,
    const std::vector<uint64_t> &order, const std::vector<bool> &reversed, bool start_from_origin)
{
    if (paths.empty() || order.empty())
        return 0.0;
    Point position;
    // Starting on the first path's own start makes the first hop cost nothing when that path is
    // drawn forwards.
    if (!start_from_origin && order.front() < paths.size())
        position = get_path_start(paths[order.front()]);
    double total = 0.0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] >= paths.size())
            continue;  // an index outside the list names no path
        const Path &path = paths[order[k]];
        const bool backwards = k < reversed.size() && reversed[k];
        const Point entry = backwards ? get_path_end(path) : get_path_start(path);
        total += distance(position.x, position.y, entry.x, entry.y);
        position = backwards ? get_path_start(path) : get_path_end(path);
    }
    return total;
}

void PathOptimizationStage::group_paths_by_color(std::vector<Path> &paths)
{
    // The sort is not stable: paths of one colour may change places among themselves.
    std::sort(paths.begin(), paths.end(), [](const Path &a, const Path &b) { return a.color < b.color; });
}

// Measures the list as it stands. No reversal flags are needed, because `reverse_path` has already
// changed the geometry of the paths that were turned round.
double PathOptimizationStage::travel_in_order(const std::vector<Path> &paths) const
{
    std::vector<uint64_t> order(paths.size());
    std::iota(order.begin(), order.end(), uint64_t {0});
    return calculate_total_travel_distance(
        paths, order, std::vector<bool>(paths.size(), false), config.start_from_origin);
}

void PathOptimizationStage::log(const std::string &text) const
{
    console::write_out("[" + get_name() + "] " + text);
}

void PathOptimizationStage::optimize_greedy_nearest_neighbor(
    std::vector<Path> &paths, OptimizationStats &result) const
{
    const std::size_t n = paths.size();
    if (n < 2) {
        result.optimized_distance = travel_in_order(paths);
        return;
    }

    // The ends are copied out up front because `append` moves paths away while the search still
    // needs their positions.
    std::vector<Point> starts(n), ends(n);
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i) {
        starts[i] = get_path_start(paths[i]);
        ends[i] = get_path_end(paths[i]);
        // A single NaN or infinite coordinate sends the whole list to `greedy_scan`.
        finite = finite && std::isfinite(starts[i].x) && std::isfinite(starts[i].y)
            && std::isfinite(ends[i].x) && std::isfinite(ends[i].y);
    }
    std::vector<Path> output;
    output.reserve(n);
    // Moves the path out of `paths`, so each index may be appended only once; a second time would
    // add a moved-from path.
    const auto append = [&](std::size_t i, bool backwards) {
        Path chosen = std::move(paths[i]);
        if (backwards) {
            reverse_path(chosen);
            ++result.reversed_count;
        }
        output.push_back(std::move(chosen));
    };
    Point position;
    // Without a start from the origin, path 0 stays first and forwards, the pen begins at its end,
    // and the search covers the paths from index 1 on.
    const std::size_t first = config.start_from_origin ? 0 : 1;
    if (!config.start_from_origin)
        position = ends[0];

    if (finite) {
        stages::NearestPathEnds unvisited(starts, ends, config.allow_reversal);
        if (!config.start_from_origin) {
            unvisited.take(0);
            append(0, false);
        }
        while (!unvisited.empty()) {
            const stages::NearestPathEnds::Choice next = unvisited.nearest(position);
            // Marks the path as visited before the next search; otherwise it could be found again
            // after its contents were moved out.
            unvisited.take(next.path);
            position = next.backwards ? starts[next.path] : ends[next.path];
            append(next.path, next.backwards);
        }
    } else {
        if (!config.start_from_origin)
            append(0, false);
        greedy_scan(starts, ends, first, position, config.allow_reversal, append);
    }
    paths = std::move(output);
    result.optimized_distance = travel_in_order(paths);
}

// Tries reversing each stretch of the visiting order and keeps the change only if the total travel
// falls. The paths keep their drawing direction, so the hops inside a reversed stretch change
// length too, and the whole tour is measured again for each candidate. With three paths or fewer
// both the list and `result` are left untouched.
void PathOptimizationStage::optimize_two_opt(std::vector<Path> &paths, OptimizationStats &result) const
{
    const std::size_t n = paths.size();
    if (n <= 3)
        return;

    std::vector<uint64_t> order(n);
    std::iota(order.begin(), order.end(), uint64_t {0});
    const std::vector<bool> reversed(n, false);
    const auto travel
        = [&] { return calculate_total_travel_distance(paths, order, reversed, config.start_from_origin); };

    int32_t lastIteration = 0;
    double current = travel();
    // Stops at the configured limit or after the first pass that improves nothing. A limit of 0
    // leaves the order as it was.
    for (int32_t t = 1; t <= config.max_iterations; ++t) {
        lastIteration = t;
        bool improved = false;
        for (std::size_t i = 0; i + 2 < n; ++i) {
            for (std::size_t j = i + 2; j < n; ++j) {
                // Reverses positions i+1 to j inclusive: with i = 1 and j = 3, the order 0 1 2 3 4
                // becomes 0 1 3 2 4. Position 0 is never part of a stretch, so the first path
                // stays first.
                std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    order.begin() + static_cast<std::ptrdiff_t>(j + 1));
                const double candidate = travel();
                // Strictly shorter only: accepting equal tours could swap the same stretch back
                // and forth until the limit.
                if (current > candidate) {
                    if (config.verbose && t % 10 == 0)
                        log("2-opt iteration " + std::to_string(t) + ": improved by "
                            + number(current - candidate) + " mm");
                    current = candidate;
                    improved = true;
                } else {
                    // Reversing the same stretch again restores the order exactly, ready for the
                    // next candidate.
                    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i + 1),
                        order.begin() + static_cast<std::ptrdiff_t>(j + 1));
                }
            }
        }
        if (!improved)
            break;
    }

    std::vector<Path> ordered;
    ordered.reserve(n);
    // `order` is still a permutation, since it was only ever reversed in parts, so each path is
    // moved exactly once.
    for (const uint64_t index : order)
        ordered.push_back(std::move(paths[index]));
    paths = std::move(ordered);
    result.optimized_distance = travel_in_order(paths);
    if (config.verbose)
        log("2-opt completed in " + std::to_string(lastIteration) + " iterations");
}

bool PathOptimizationStage::process(RenderContext &context) const
{
    // Returns before `stats` is reset and records no metadata, so the figures of the previous run
    // remain.
    if (context.generated_paths.empty()) {
        log("No paths to optimize");
        return true;
    }

    const Clock::time_point start = Clock::now();
    // The paths are handed back in their new order: moving them rather than
    // copying keeps one path list in memory instead of two.
    std::vector<Path> working = std::move(context.generated_paths);
    stats = OptimizationStats();
    stats.path_count = static_cast<int32_t>(std::min<std::size_t>(working.size(), INT32_MAX));
    // Measured before any grouping by colour, so the improvement compares the final order with the
    // one that came in. It can be negative when grouping lengthens the travel.
    stats.initial_distance = travel_in_order(working);

    if (config.verbose) {
        log("Optimizing " + std::to_string(working.size()) + " paths");
        log("Original travel distance: " + number(stats.initial_distance) + " mm");
    }
    if (config.group_by_color) {
        group_paths_by_color(working);
        if (config.verbose)
            log("Grouped paths by color");
    }

    switch (config.algorithm) {
    case Algorithm::GREEDY:
        stats.algorithm_used = "Greedy Nearest Neighbor";
        optimize_greedy_nearest_neighbor(working, stats);
        break;
    // Runs the same greedy pass as above, after a notice on the error output; the name in the
    // statistics tells the two apart.
    case Algorithm::OR_TOOLS:
        console::write_err("[" + get_name() + "] OR-Tools solver not yet implemented, using greedy");
        stats.algorithm_used = "Greedy Nearest Neighbor (fallback)";
        optimize_greedy_nearest_neighbor(working, stats);
        break;
    default:
        stats.algorithm_used = "None";
        break;
    }

    // Measured here for every algorithm, including the default case, which leaves the order alone
    // and sets no distance itself.
    stats.optimized_distance = travel_in_order(working);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    stats.time_ms = static_cast<double>(elapsed.count()) / 1'000'000.0;
    // Without any travel to begin with there is nothing to improve: 0 rather than 0/0.
    stats.improvement_percent = stats.initial_distance > 0.0
        ? (1.0 - stats.optimized_distance / stats.initial_distance) * 100.0
        : 0.0;
    // From the move into `working` up to here the context's list must not be read. An improvement
    // from 200 mm to 50 mm is reported as (1 - 50/200) * 100 = 75 percent.
    context.generated_paths = std::move(working);

    const std::string summary = "Reduced pen-up travel by "
        + rv::base::formatInteger(support::truncate_to_int32(stats.improvement_percent)) + "% ("
        + rv::base::formatInteger(support::truncate_to_int32(stats.initial_distance)) + "mm \u2192 "
        + rv::base::formatInteger(support::truncate_to_int32(stats.optimized_distance)) + "mm) using "
        + stats.algorithm_used;
    context.record_stage_metadata(get_name(), summary);
    log(summary);
    log("Optimization time: " + number(stats.time_ms) + " ms");
    if (config.verbose && stats.reversed_count > 0)
        log("Reversed " + std::to_string(stats.reversed_count) + " paths for better routing");
    return true;
}

}  // namespace tracewright
