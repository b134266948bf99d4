/*
 * Checks how a stage reorders and turns pen paths so that the pen travels less with nothing to
 * draw. Small builders make named paths, run the stage on a fresh context and hand that context
 * back, so a test reads the new order as names and the figures from the stage's stats, stage
 * metadata and captured console. Hand-computed cases pin down ties, reversal and the starting
 * point, while a plain quadratic tour serves as the yardstick for thousands of random strokes.
 * Other tests call the static measures and the single algorithms directly, and the last one runs a
 * whole pipeline to the SVG text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "stages/SVGGenerationStage.h"
#include "tracewright/pipeline/ProcessingPipeline.h"
#include "tracewright/stages/PathOptimizationStage.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tracewright;
using testing::ElementsAre;
using Config = PathOptimizationStage::Config;
using Algorithm = PathOptimizationStage::Algorithm;

namespace {

// A polyline tagged with a name, so orders read as names.
Path named(const std::string &name, std::vector<Point> points, Color color = Color {0, 0, 0, 255})
{
    // The name goes into the metadata, which travels with the path when the stage moves or turns
    // it. The pipeline test later finds the same entry in the SVG as data-name.
    Path path;
    path.points = std::move(points);
    path.color = color;
    path.metadata["name"] = name;
    return path;
}

// Reads the order back from the metadata. The lookup uses at(), which throws on a path without a
// "name" entry, so paths given to it have to come from named() or set the entry themselves.
std::vector<std::string> names(const std::vector<Path> &paths)
{
    std::vector<std::string> out;
    for (const Path &path : paths)
        out.push_back(path.metadata.at("name"));
    return out;
}

// Leaves the algorithm at its default, which the expected algorithm names below show to be the
// greedy one. Tests that want another algorithm change the returned copy.
Config greedy(bool fromOrigin = true)
{
    Config config;
    config.start_from_origin = fromOrigin;
    return config;
}

// Runs the stage on the paths; returns the context afterwards.
RenderContext optimise(const PathOptimizationStage &stage, std::vector<Path> paths)
{
    // The stage stays with the caller because its stats are read after the run, through
    // get_stats() on the same const object. The paths are put straight into the context, so the
    // empty image is of no concern here.
    RenderContext context(Image(), DocumentMetadata(), {});
    context.generated_paths = std::move(paths);
    EXPECT_TRUE(stage.process(context));
    return context;
}

}  // namespace

// An empty list ends early: no summary, no timing and an empty algorithm name, so a reader of the
// stats can tell that nothing ran.
TEST(PathOptimizationStage, NoPathsIsOneLineAndNothingElse)
{
    const PathOptimizationStage stage(greedy());
    ConsoleCapture console;
    const RenderContext context = optimise(stage, {});
    EXPECT_THAT(console.out, ElementsAre("[Path Optimization (TSP)] No paths to optimize"));
    EXPECT_TRUE(console.err.empty());
    EXPECT_TRUE(context.stage_metadata.empty());
    EXPECT_TRUE(context.stage_timings.empty());
    EXPECT_EQ(stage.get_stats().algorithm_used, "");
}

// A ends at (10, 0). B starts 10 away at (20, 0) but ends 1 away at (11, 0), so it is drawn from
// its end. The travel falls from 0 + 10 to 0 + 1, which is the 90 percent in the summary.
TEST(PathOptimizationStage, GreedyTurnsANearerEndAround)
{
    const PathOptimizationStage stage(greedy());
    ConsoleCapture console;
    const RenderContext context
        = optimise(stage, {named("A", {{0, 0}, {10, 0}}), named("B", {{20, 0}, {15, 3}, {11, 0}})});

    ASSERT_THAT(names(context.generated_paths), ElementsAre("A", "B"));
    // The middle point (15, 3) shows that the whole list is turned, not just its two ends swapped.
    EXPECT_EQ(context.generated_paths[1].points, (std::vector<Point> {{11, 0}, {15, 3}, {20, 0}}));
    const auto &stats = stage.get_stats();
    EXPECT_EQ(stats.reversed_count, 1);
    EXPECT_EQ(stats.path_count, 2);
    EXPECT_EQ(stats.initial_distance, 10.0);
    EXPECT_EQ(stats.optimized_distance, 1.0);
    EXPECT_DOUBLE_EQ(stats.improvement_percent, 90.0);
    EXPECT_EQ(stats.algorithm_used, "Greedy Nearest Neighbor");
    const std::string summary
        = "Reduced pen-up travel by 90% (10mm \u2192 1mm) using Greedy Nearest Neighbor";
    EXPECT_EQ(context.stage_metadata.at("Path Optimization (TSP)"), summary);
    // Has to stop the test on a wrong count, since the next lines index into the captured output.
    ASSERT_EQ(console.out.size(), 2u);
    EXPECT_EQ(console.out[0], "[Path Optimization (TSP)] " + summary);
    EXPECT_THAT(console.out[1], testing::StartsWith("[Path Optimization (TSP)] Optimization time: "));
    EXPECT_TRUE(context.stage_timings.empty()) << "the pipeline measures this stage";
}

// Each case is small enough to follow by hand and isolates one rule of the choice: ties between
// paths, ties between ends, the fixed first path and the ban on reversal.
TEST(PathOptimizationStage, GreedyChoices)
{
    struct Case
    {
        const char *what;
        Config config;
        std::vector<Path> paths;
        std::vector<std::string> order;
        int reversed;
    };
    // With reversal B would win, as its end at 11 is 1 away from A's end at 10. Without it B
    // counts by its start at 20, 10 away, so C at 12 goes first with 2.
    Config noReversal = greedy();
    noReversal.allow_reversal = false;
    // In the first case P and Q both start 5 from the origin and P stands earlier in the input. In
    // the second, (3, 4) and (-4, 3) are both 5 away, and the end wins. In the third the pen
    // leaves (90, 90) for (89, 89), and from (80, 80) it reaches "near" by its end (1, 1), which
    // is the one reversal.
    const Case cases[] = {
        {"a tie goes to the earlier path", greedy(),
            {named("far", {{50, 50}, {60, 60}}), named("P", {{0, 5}, {0, 40}}),
                named("Q", {{5, 0}, {40, 0}})},
            {"P", "Q", "far"}, 0},
        {"as near by either end: backwards", greedy(),
            {named("far", {{90, 90}, {99, 99}}), named("X", {{3, 4}, {-4, 3}})}, {"X", "far"}, 1},
        {"the first path stays first without the origin", greedy(false),
            {named("first", {{100, 100}, {90, 90}}), named("near", {{0, 0}, {1, 1}}),
                named("next", {{89, 89}, {80, 80}})},
            {"first", "next", "near"}, 1},
        {"no reversal allowed", noReversal,
            {named("A", {{0, 0}, {10, 0}}), named("B", {{20, 0}, {11, 0}}), named("C", {{12, 0}, {13, 0}})},
            {"A", "C", "B"}, 0},
    };
    // A new stage per case keeps the reversal count of one case out of the next.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const PathOptimizationStage stage(test.config);
        ConsoleCapture console;
        const RenderContext context = optimise(stage, test.paths);
        EXPECT_EQ(names(context.generated_paths), test.order);
        EXPECT_EQ(stage.get_stats().reversed_count, test.reversed);
    }
}

// The plain greedy tour: every unvisited path looked at in input order, the
// nearer end of each (the end on a tie), the first nearest path taken.
std::vector<std::pair<std::size_t, bool>> referenceTour(const std::vector<Path> &paths, const Config &config)
{
    // Holds input indices in input order. Erasing keeps that order, and the tie rule depends on
    // it: swapping the last entry into the gap would be faster but would let a later path win a
    // tie.
    std::vector<std::size_t> remaining;
    for (std::size_t i = 0; i < paths.size(); ++i)
        remaining.push_back(i);
    std::vector<std::pair<std::size_t, bool>> tour;
    // Without a fixed first path the walk starts from this default point, which has to be (0, 0)
    // to stand for the origin.
    Point at;
    // The first path is taken forwards without a comparison, so this branch needs at least one
    // path, with at least one point.
    if (!config.start_from_origin) {
        tour.emplace_back(0, false);
        at = paths[0].points.back();
        remaining.erase(remaining.begin());
    }
    const auto distance = [](const Point &a, const Point &b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    };
    while (!remaining.empty()) {
        std::size_t best = 0;
        bool backwards = false;
        double bestDistance = INFINITY;
        for (std::size_t slot = 0; slot < remaining.size(); ++slot) {
            const Path &path = paths[remaining[slot]];
            const double forward = distance(at, path.points.front());
            // An infinite distance rules the end out: with a finite start the comparison for going
            // backwards can't hold, so no separate check of the setting is needed further down.
            const double backward = config.allow_reversal ? distance(at, path.points.back()) : INFINITY;
            // Strictly less, so a later path at the same distance doesn't displace the one found
            // first.
            if (std::min(forward, backward) < bestDistance) {
                best = slot;
                // Less or equal, so the end wins when both ends are equally near. Together with
                // the strict comparison above this fixes the tour completely, leaving one right
                // answer to compare with.
                backwards = backward <= forward;
                bestDistance = std::min(forward, backward);
            }
        }
        const Path &path = paths[remaining[best]];
        tour.emplace_back(remaining[best], backwards);
        // The pen leaves a path at the opposite end from where it entered.
        at = backwards ? path.points.front() : path.points.back();
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return tour;
}

// Thousands of short strokes on a coarse lattice, so that many ends coincide
// and ties decide: the bucket search takes the plain tour's every step, with
// and without reversal, from the origin or from the first path, also with a
// few strokes far away and with every stroke at one point.
TEST(PathOptimizationStage, GreedyTourMatchesThePlainScanThroughTies)
{
    // The fixed seed makes a failure repeat on the same platform. The expected tour is computed
    // from the same strokes, so the test doesn't depend on particular random values.
    std::mt19937 random(11);
    // Starts fall on 41 by 41 positions, 0 to 20 in steps of 0.5. That is 1681 places for 3000
    // strokes, so some starts must coincide. A step of (0, 0) is possible too and gives a stroke
    // whose two ends tie.
    std::uniform_int_distribution<int> cell(0, 40), step(-2, 2);
    std::vector<Path> lattice;
    for (int i = 0; i < 3000; ++i) {
        // Braces evaluate their parts from left to right, so the x and y draws keep their order;
        // arguments in a plain function call would have no such order.
        const Point start {cell(random) * 0.5, cell(random) * 0.5};
        lattice.push_back(
            named(std::to_string(i), {start, {start.x + step(random), start.y + step(random)}}));
    }
    // Five strokes between 1 and 5 million units away stretch the extent enormously while the
    // other 3000 stay within a few dozen units, which leaves the strokes very unevenly spread for
    // a search by position.
    std::vector<Path> outliers = lattice;
    for (int i = 0; i < 5; ++i)
        outliers.push_back(
            named("far" + std::to_string(i), {{1e6 * (i + 1), -3e5}, {1e6 * (i + 1), -3e5 + 1}}));
    // Every distance ties here, so the tour is the input order. With reversal allowed the end wins
    // each tie: 500 reversals from the origin, but 499 when the first path is fixed, because that
    // one is taken forwards.
    const std::vector<Path> onePoint(500, named("dot", {{7, 7}, {7, 7}}));

    for (const std::vector<Path> *paths :
        std::vector<const std::vector<Path> *> {&lattice, &outliers, &onePoint}) {
        for (const bool fromOrigin : {true, false}) {
            for (const bool reversal : {true, false}) {
                SCOPED_TRACE(testing::Message()
                    << paths->size() << " paths, from origin " << fromOrigin << ", reversal " << reversal);
                Config config = greedy(fromOrigin);
                config.allow_reversal = reversal;
                std::vector<Path> ordered = *paths;
                // The index identifies a path where the name can't: the 500 dots share one name.
                for (std::size_t i = 0; i < ordered.size(); ++i)
                    ordered[i].metadata["index"] = std::to_string(i);
                const std::vector<Path> input = ordered;
                PathOptimizationStage::OptimizationStats stats;
                // Calls the algorithm directly rather than through process(), so that just the
                // order and the count are tested, without context or summary.
                PathOptimizationStage(config).optimize_greedy_nearest_neighbor(ordered, stats);
                const auto tour = referenceTour(input, config);
                ASSERT_EQ(ordered.size(), tour.size());
                int reversed = 0;
                for (std::size_t k = 0; k < tour.size(); ++k) {
                    // Stops at the first wrong step, because one different choice moves the pen
                    // elsewhere and would make the later steps differ as well.
                    ASSERT_EQ(ordered[k].metadata.at("index"), std::to_string(tour[k].first)) << "step " << k;
                    const Path &source = input[tour[k].first];
                    EXPECT_EQ(ordered[k].points.front(),
                        tour[k].second ? source.points.back() : source.points.front());
                    reversed += tour[k].second ? 1 : 0;
                }
                // Needed beside the comparison of front points, which can't tell a turned stroke
                // from an unturned one when both ends coincide.
                EXPECT_EQ(stats.reversed_count, reversed);
            }
        }
    }
}

// A stroke without finite coordinates can't be placed: the tour still takes
// every path once, the others in their greedy order.
TEST(PathOptimizationStage, GreedyTourKeepsPathsWithoutFiniteCoordinates)
{
    std::vector<Path> paths = {named("A", {{0, 0}, {1, 0}}), named("nan", {{NAN, 0}, {2, 0}}),
        named("B", {{5, 0}, {6, 0}}), named("C", {{1.5, 0}, {2, 0}})};
    PathOptimizationStage::OptimizationStats stats;
    PathOptimizationStage(greedy()).optimize_greedy_nearest_neighbor(paths, stats);
    EXPECT_EQ(names(paths), (std::vector<std::string> {"A", "C", "nan", "B"}));
}

// The empty path counts as lying at the origin and is taken first at distance 0. The curve's end
// at (2, 0) is then nearer than its start at (30, 0), so it is turned, for a total travel of 2.
TEST(PathOptimizationStage, ReversingFlipsSegmentsAndKeepsTheRest)
{
    BezierSegment first {{30, 0}, {31, 1}, {32, 2}, {33, 3}};
    BezierSegment second {{33, 3}, {34, 4}, {35, 5}, {2, 0}};
    Path curve;
    curve.segments = {first, second};
    curve.color = Color {9, 8, 7, 255};
    curve.stroke_width = 2.5;
    curve.opacity = 0.25f;
    curve.sort_order = -1;
    curve.metadata["name"] = "curve";
    Path empty;  // neither points nor segments: lies at (0, 0)
    empty.metadata["name"] = "empty";

    const PathOptimizationStage stage(greedy());
    ConsoleCapture console;
    const RenderContext context = optimise(stage, {curve, empty});

    ASSERT_THAT(names(context.generated_paths), ElementsAre("empty", "curve"));
    const Path &turned = context.generated_paths[1];
    ASSERT_EQ(turned.segments.size(), 2u);
    // Both the order of the segments and the four points inside each are reversed. Doing just one
    // of the two would break the joint at (33, 3), where the turned segments still meet.
    EXPECT_EQ(turned.segments[0], (BezierSegment {{2, 0}, {35, 5}, {34, 4}, {33, 3}}));
    EXPECT_EQ(turned.segments[1], (BezierSegment {{33, 3}, {32, 2}, {31, 1}, {30, 0}}));
    EXPECT_EQ(turned.color, curve.color);
    EXPECT_EQ(turned.stroke_width, 2.5);
    EXPECT_EQ(turned.opacity, 0.25f);
    EXPECT_EQ(turned.sort_order, -1);
    EXPECT_EQ(stage.get_stats().optimized_distance, 2.0);
}

// The same path is filled step by step to show the precedence: points win over segments once both
// exist, and a path with neither answers (0, 0). With several segments the start comes from the
// first and the end from the last.
TEST(PathOptimizationStage, EndPointsFallBackToSegmentsThenTheOrigin)
{
    Path path;
    EXPECT_EQ(PathOptimizationStage::get_path_start(path), (Point {0, 0}));
    EXPECT_EQ(PathOptimizationStage::get_path_end(path), (Point {0, 0}));
    path.segments = {{{1, 2}, {0, 0}, {0, 0}, {3, 4}}, {{3, 4}, {0, 0}, {0, 0}, {5, 6}}};
    EXPECT_EQ(PathOptimizationStage::get_path_start(path), (Point {1, 2}));
    EXPECT_EQ(PathOptimizationStage::get_path_end(path), (Point {5, 6}));
    path.points = {{7, 8}, {9, 10}};
    EXPECT_EQ(PathOptimizationStage::get_path_start(path), (Point {7, 8}));
    EXPECT_EQ(PathOptimizationStage::get_path_end(path), (Point {9, 10}));
    EXPECT_EQ(PathOptimizationStage::distance(1, 1, 4, 5), 5.0);
}

// Feeds orders and direction flags by hand, independent of any algorithm. From the origin to A's
// start is 5, and from A's end (6, 8) to B's start (6, 9) is 1, hence 6 with the origin and 1
// without it.
TEST(PathOptimizationStage, TravelMeasure)
{
    const std::vector<Path> paths = {named("A", {{3, 4}, {6, 8}}), named("B", {{6, 9}, {20, 9}})};
    using Stage = PathOptimizationStage;
    EXPECT_EQ(Stage::calculate_total_travel_distance({}, {0}, {false}, true), 0.0);
    EXPECT_EQ(Stage::calculate_total_travel_distance(paths, {}, {}, true), 0.0);
    EXPECT_EQ(Stage::calculate_total_travel_distance(paths, {0, 1}, {false, false}, true), 6.0);
    EXPECT_EQ(Stage::calculate_total_travel_distance(paths, {0, 1}, {false, false}, false), 1.0);
    // Without the origin the walk starts at the first path's start even when it runs backwards.
    EXPECT_EQ(
        Stage::calculate_total_travel_distance(paths, {0, 1}, {true, false}, false), 5.0 + std::sqrt(34.0));
    EXPECT_EQ(
        Stage::calculate_total_travel_distance(paths, {1, 0}, {true, true}, true), std::sqrt(481.0) + 1.0);
    // An index that names no path adds nothing.
    EXPECT_EQ(Stage::calculate_total_travel_distance(paths, {0, 7}, {false, false}, true), 5.0);
}

// Position can't influence the result, as all four paths lie at one point. The expected order
// follows red, then green, then blue, then alpha, ascending: alpha 10 puts "faint blue" ahead of
// "blue" although it comes last in the input.
TEST(PathOptimizationStage, GroupingSortsByColourOnly)
{
    std::vector<Path> paths = {named("blue", {{0, 0}}, Color {0, 0, 200, 255}),
        named("red", {{0, 0}}, Color {200, 0, 0, 255}), named("green", {{0, 0}}, Color {0, 200, 0, 255}),
        named("faint blue", {{0, 0}}, Color {0, 0, 200, 10})};
    PathOptimizationStage::group_paths_by_color(paths);
    EXPECT_THAT(names(paths), ElementsAre("faint blue", "blue", "green", "red"));
}

// The first travel is measured before grouping: 0 + 123.9. Afterwards the pen goes out 123.9 and
// back again, 247.8 in all. The summary cuts these to 123 and 247, where rounding would give 124
// and 248, and a longer route shows as a negative reduction.
TEST(PathOptimizationStage, NoneKeepsTheOrderAndReportsTruncatedFigures)
{
    Config config = greedy();
    config.algorithm = Algorithm::NONE;
    config.group_by_color = true;
    const PathOptimizationStage stage(config);
    ConsoleCapture console;
    // Grouping puts the far path first: the travel doubles.
    const RenderContext context = optimise(stage,
        {named("near", {{0, 0}}, Color {200, 0, 0, 255}),
            named("far", {{123.9, 0}}, Color {100, 0, 0, 255})});
    EXPECT_THAT(names(context.generated_paths), ElementsAre("far", "near"));
    EXPECT_EQ(stage.get_stats().algorithm_used, "None");
    EXPECT_EQ(context.stage_metadata.at("Path Optimization (TSP)"),
        "Reduced pen-up travel by -100% (123mm \u2192 247mm) using None");

    Config plain = greedy();
    plain.algorithm = static_cast<Algorithm>(7);  // unknown values order nothing
    const PathOptimizationStage other(plain);
    const RenderContext unchanged
        = optimise(other, {named("B", {{20, 0}, {11, 0}}), named("A", {{0, 0}, {10, 0}})});
    EXPECT_THAT(names(unchanged.generated_paths), ElementsAre("B", "A"));
    EXPECT_EQ(unchanged.stage_metadata.at("Path Optimization (TSP)"),
        "Reduced pen-up travel by 0% (31mm \u2192 31mm) using None");
}

// The fallback gives the plain greedy result, with the same 10 to 1 and the same single reversal.
// It differs in the warning on the error stream and in the suffix of the algorithm name.
TEST(PathOptimizationStage, OrToolsFallsBackToGreedyWithAWarning)
{
    Config config = greedy();
    config.algorithm = Algorithm::OR_TOOLS;
    const PathOptimizationStage stage(config);
    ConsoleCapture console;
    const RenderContext context
        = optimise(stage, {named("A", {{0, 0}, {10, 0}}), named("B", {{20, 0}, {11, 0}})});
    EXPECT_THAT(console.err,
        ElementsAre("[Path Optimization (TSP)] OR-Tools solver not yet implemented, using greedy"));
    EXPECT_EQ(stage.get_stats().algorithm_used, "Greedy Nearest Neighbor (fallback)");
    EXPECT_EQ(stage.get_stats().reversed_count, 1);
    EXPECT_EQ(context.stage_metadata.at("Path Optimization (TSP)"),
        "Reduced pen-up travel by 90% (10mm \u2192 1mm) using Greedy Nearest Neighbor (fallback)");
}

// A single path without the origin has no travel before or after. The percentage has to be 0 here,
// as a share of a zero initial travel has no value.
TEST(PathOptimizationStage, NoTravelToImproveReadsZero)
{
    const PathOptimizationStage stage(greedy(false));
    ConsoleCapture console;
    const RenderContext context = optimise(stage, {named("only", {{5, 5}, {9, 9}})});
    EXPECT_EQ(stage.get_stats().improvement_percent, 0.0);
    EXPECT_EQ(context.stage_metadata.at("Path Optimization (TSP)"),
        "Reduced pen-up travel by 0% (0mm \u2192 0mm) using Greedy Nearest Neighbor");
}

TEST(PathOptimizationStage, VerboseLines)
{
    Config config = greedy();
    config.verbose = true;
    config.group_by_color = true;
    const PathOptimizationStage stage(config);
    ConsoleCapture console;
    optimise(stage, {named("A", {{0, 0}, {10, 0}}), named("B", {{20, 0}, {11, 0}})});
    // The entries at 3 and 4 are counted but not compared. The order of the others matters: the
    // original distance is reported before the grouping, and the reversals come last.
    ASSERT_EQ(console.out.size(), 6u);
    EXPECT_EQ(console.out[0], "[Path Optimization (TSP)] Optimizing 2 paths");
    EXPECT_EQ(console.out[1], "[Path Optimization (TSP)] Original travel distance: 10 mm");
    EXPECT_EQ(console.out[2], "[Path Optimization (TSP)] Grouped paths by color");
    EXPECT_EQ(console.out[5], "[Path Optimization (TSP)] Reversed 1 paths for better routing");
}

// Runs the 2-opt step alone on an order it has to repair. From the origin, 1, 3, 2, 4 costs 1 + 2
// + 1 + 2 = 6; exchanging 3 and 2 gives 1 + 1 + 1 + 1 = 4.
TEST(PathOptimizationStage, TwoOptUncrossesTheOrder)
{
    Config config = greedy();
    config.verbose = true;
    const PathOptimizationStage stage(config);
    // Single points on a line, visited 1, 3, 2, 4: travel 6, best 4.
    std::vector<Path> paths
        = {named("1", {{1, 0}}), named("3", {{3, 0}}), named("2", {{2, 0}}), named("4", {{4, 0}})};
    PathOptimizationStage::OptimizationStats stats;
    // An arbitrary non-zero mark: it must still be 5 afterwards, which shows that this step leaves
    // the reversal count to others.
    stats.reversed_count = 5;
    ConsoleCapture console;
    stage.optimize_two_opt(paths, stats);
    EXPECT_THAT(names(paths), ElementsAre("1", "2", "3", "4"));
    EXPECT_EQ(stats.optimized_distance, 4.0);
    EXPECT_EQ(stats.reversed_count, 5);
    EXPECT_THAT(console.out, ElementsAre("[Path Optimization (TSP)] 2-opt completed in 2 iterations"));

    // Three paths are left alone even where a better order exists: c, a, b costs 3 + 2 + 1 = 6
    // while a, b, c would cost 3. The distance in the stats also keeps its initial 0.
    std::vector<Path> three = {named("c", {{3, 0}}), named("a", {{1, 0}}), named("b", {{2, 0}})};
    PathOptimizationStage::OptimizationStats untouched;
    stage.optimize_two_opt(three, untouched);
    EXPECT_THAT(names(three), ElementsAre("c", "a", "b"));
    EXPECT_EQ(untouched.optimized_distance, 0.0);
}

TEST(PathOptimizationStage, PipelineWritesTheSvgInTravelOrder)
{
    // Stands in for the stages that would otherwise produce paths, so the pipeline needs no input
    // image. The paths are listed from far to near, an order the optimisation has to change.
    class Inject : public IProcessingStage
    {
    public:
        bool process(RenderContext &context) const override
        {
            context.generated_paths = {named("far", {{100, 100}, {120, 100}}),
                named("mid", {{60, 50}, {40, 50}}), named("near", {{5, 5}, {10, 5}})};
            return true;
        }
        std::string get_name() const override { return "Inject"; }
        std::string get_description() const override { return "test paths"; }
    };
    SVGBuilder::ExportConfig exportConfig;
    // The test reads the drawing order from positions in the SVG text, so the export must keep the
    // order it is given.
    exportConfig.preserve_order = true;
    ProcessingPipeline pipeline;
    pipeline.add_stage(std::make_shared<Inject>());
    pipeline.add_stage(std::make_shared<PathOptimizationStage>(greedy()));
    pipeline.add_stage(std::make_shared<SVGGenerationStage>(exportConfig));

    ConsoleCapture console;
    ASSERT_TRUE(pipeline.run());
    const std::string svg = pipeline.get_final_svg();
    const auto near = svg.find("data-name=\"near\"");
    const auto mid = svg.find("data-name=\"mid\"");
    const auto far = svg.find("data-name=\"far\"");
    // Checking the last name is enough: npos is the largest value of its type, so once "far" is
    // found, the two comparisons below can hold only if the others were found too.
    ASSERT_NE(far, std::string::npos);
    EXPECT_LT(near, mid);
    EXPECT_LT(mid, far);

    // The exact sums are about 276.5 and 125.2, a saving of 54.7 percent. The summary line
    // expected below holds all three figures cut, not rounded.
    const std::string summary = pipeline.get_processing_summary();
    EXPECT_NE(summary.find("  Path Optimization (TSP): "), std::string::npos) << summary;
    // Incoming: 141.42 + 78.10 + 57.01; ordered: near, mid backwards, far: 7.07 + 54.08 + 64.03.
    EXPECT_NE(
        summary.find("    Reduced pen-up travel by 54% (276mm \u2192 125mm) using Greedy Nearest Neighbor\n"),
        std::string::npos)
        << summary;
    EXPECT_NE(summary.find("    Generated SVG with 3 paths, " + std::to_string(svg.size()) + " bytes\n"),
        std::string::npos)
        << summary;
}
