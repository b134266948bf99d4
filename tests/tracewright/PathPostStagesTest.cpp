/*
 * Runs the smoothing and the culling stage on hand-built contexts and compares the outcome with
 * direct calls to the smoothing function and the culling engine. The expected geometry is
 * therefore not written down; what is tested is what the stages add: the width they pass on, the
 * detour through single precision, the sharing of results between paths and planned strokes, and
 * the counts. Both stages leave a summary in the context's metadata under their own name, and most
 * tests end by reading it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "base/NumberText.h"
#include "stages/PathCullingStage.h"
#include "stages/PathSmoothingStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <cmath>
#include <limits>
#include <regex>
#include <utility>

using namespace tracewright;
using stage_test_support::a4Context;
using testing::MatchesRegex;

namespace {

// A right-angled corner, which the default smoothing rounds.
std::vector<Point> corner()
{
    // The turn at (30, 10) is 90 degrees, below the default angle threshold of 150.
    return {{10.0, 10.0}, {30.0, 10.0}, {30.0, 30.0}};
}

// The colour is an arbitrary one, so that a test can see whether a stage has kept it.
Path pathWith(std::vector<Point> points, double width)
{
    Path path;
    path.points = std::move(points);
    path.stroke_width = width;
    path.color = {10, 20, 30, 255};
    return path;
}

// What the smoothing makes of the points at this brush width, in single precision.
std::vector<Point> smoothedAt(
    const std::vector<Point> &points, double width, const PathSmoothingConfig &config = {})
{
    SmoothPoints narrow;
    for (const Point &p : points)
        narrow.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    std::vector<Point> wide;
    for (const auto &p : smooth_path_angles(narrow, width, config))
        wide.push_back({p.x, p.y});
    return wide;
}

// Compares with exact equality. The size assertion guards the indexing below; it leaves just this
// helper, so the calling test continues after a mismatch.
void expectPoints(const std::vector<Point> &actual, const std::vector<Point> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
    }
}

}  // namespace

// The default values matter beyond this test: smoothedAt() uses a default config as the
// counterpart of a default stage.
TEST(PathSmoothingStage, NamesAndDefaultSettings)
{
    const PathSmoothingStage stage;
    EXPECT_EQ(stage.get_name(), "Path Smoothing");
    EXPECT_EQ(stage.get_description(), "Smooths sharp corners in paths based on brush width");
    EXPECT_EQ(stage.get_config().base_radius, 0.15);
    EXPECT_EQ(stage.get_config().width_factor, 0.8);
    EXPECT_EQ(stage.get_config().angle_threshold, 150.0);
    EXPECT_EQ(stage.get_config().max_radius_ratio, 0.5);
    EXPECT_TRUE(stage.get_config().use_bezier);
    EXPECT_EQ(stage.get_config().arc_segments, 5);
    PathSmoothingConfig arcs;
    arcs.use_bezier = false;
    EXPECT_FALSE(PathSmoothingStage(arcs).get_config().use_bezier);
}

// Either list alone is enough to make the stage run. Calling process() with both empty is still
// allowed and records a count of 0 together with a timing.
TEST(PathSmoothingStage, SkipsOnlyWithoutPathsAndStrokes)
{
    const PathSmoothingStage stage;
    RenderContext context = a4Context();
    EXPECT_TRUE(stage.can_skip(context));
    context.planned_strokes.emplace_back();
    EXPECT_FALSE(stage.can_skip(context));
    context.planned_strokes.clear();
    context.generated_paths.emplace_back();
    EXPECT_FALSE(stage.can_skip(context));

    RenderContext empty = a4Context();
    ConsoleCapture console;
    EXPECT_TRUE(stage.process(empty));
    EXPECT_EQ(empty.stage_metadata.at("Path Smoothing"), "Smoothed 0 paths");
    EXPECT_EQ(empty.stage_timings.count("Path Smoothing"), 1u);
    ASSERT_EQ(console.out.size(), 1u);
    EXPECT_THAT(console.out[0], MatchesRegex(R"(\[Path Smoothing\] Smoothed 0 paths in [0-9.e-]+ ms)"));
}

TEST(PathSmoothingStage, BrushWidthsOfNothingSmoothAsOneMillimetre)
{
    // The two assertions below protect the test from passing emptily: if the corner weren't
    // rounded, or came out alike at widths 1 and 4, a wrong fallback width would go unnoticed.
    const std::vector<Point> atOne = smoothedAt(corner(), 1.0);
    const std::vector<Point> atFour = smoothedAt(corner(), 4.0);
    ASSERT_NE(atOne.size(), corner().size()) << "the corner must be rounded for this test to tell";
    ASSERT_NE(atOne[1].x, atFour[1].x);

    // Zero, negative and NaN widths must act as 1. The real widths 1 and 4 are the controls, and 4
    // shows that a usable width isn't replaced.
    for (const double width : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 4.0}) {
        SCOPED_TRACE(width);
        RenderContext context = a4Context();
        context.generated_paths.push_back(pathWith(corner(), width));
        watercolor::PlannedStroke stroke;
        stroke.path.points = corner();
        // The stroke holds its width as a float. NaN stays NaN through the cast, so the stroke
        // meets the same unusable width as the path.
        stroke.width = static_cast<float>(width);
        context.planned_strokes.push_back(stroke);
        ConsoleCapture console;
        PathSmoothingStage().process(context);
        // NaN compares unequal to 4.0 and so lands on the expectation for width 1, as intended.
        const auto &expected = width == 4.0 ? atFour : atOne;
        expectPoints(context.generated_paths[0].points, expected);
        expectPoints(context.planned_strokes[0].path.points, expected);
        // One path and one stroke are counted together.
        EXPECT_EQ(context.stage_metadata.at("Path Smoothing"), "Smoothed 2 paths");
    }
}

// Strokes planned from the paths share their smoothing only when points and
// width both match: a pair from one path, one of another width, and one
// of other points in between each still end up as smoothing them alone gives.
TEST(PathSmoothingStage, StrokesPlannedFromPathsSmoothAsThemselves)
{
    const std::vector<Point> other = {{50.0, 50.0}, {70.0, 50.0}, {60.0, 40.0}};
    RenderContext context = a4Context();
    context.generated_paths = {pathWith(corner(), 4.0), pathWith(other, 2.0)};
    const struct
    {
        std::vector<Point> points;
        float width;
    } strokes[] = {{corner(), 4.0f}, {corner(), 1.0f}, {{{1.0, 1.0}, {5.0, 1.0}, {5.0, 5.0}}, 2.0f},
        {other, 2.0f}, {other, 2.0f}, {corner(), 4.0f}};
    for (const auto &planned : strokes) {
        watercolor::PlannedStroke stroke;
        stroke.path.points = planned.points;
        stroke.width = planned.width;
        context.planned_strokes.push_back(stroke);
    }
    ConsoleCapture console;
    ASSERT_TRUE(PathSmoothingStage().process(context));
    expectPoints(context.generated_paths[0].points, smoothedAt(corner(), 4.0));
    expectPoints(context.generated_paths[1].points, smoothedAt(other, 2.0));
    ASSERT_EQ(context.planned_strokes.size(), std::size(strokes));
    for (std::size_t k = 0; k < std::size(strokes); ++k) {
        SCOPED_TRACE(k);
        expectPoints(context.planned_strokes[k].path.points, smoothedAt(strokes[k].points, strokes[k].width));
    }
    // Those that take their path's smoothing hold its points, not a copy.
    const std::pair<std::size_t, std::size_t> sharing[] = {{0, 0}, {3, 1}, {4, 1}};
    // Pairs of stroke and source path. Storage is compared because equal points alone wouldn't
    // show whether the smoothing was computed once or repeated.
    for (const auto &[k, source] : sharing) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(context.planned_strokes[k].path.points.shares_storage_with(
            context.generated_paths[source].points));
    }
    // Same points before smoothing, but width 1 against 4, so the results differ and sharing them
    // would give the stroke the wrong corner.
    EXPECT_FALSE(
        context.planned_strokes[1].path.points.shares_storage_with(context.generated_paths[0].points));
    // Two paths and six strokes: a stroke that takes over a finished result counts like one
    // smoothed by itself.
    EXPECT_EQ(context.stage_metadata.at("Path Smoothing"), "Smoothed 8 paths");
}

// Three kinds of path side by side: points with segments, segments alone, and two points with no
// corner to round. The segment list is left as it is in either case, even where it no longer
// describes the smoothed points.
TEST(PathSmoothingStage, OnlyPointListsChangeAndTheyPassThroughSinglePrecision)
{
    RenderContext context = a4Context();
    Path both = pathWith(corner(), 2.0);
    both.segments.push_back({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    both.metadata["layer"] = "a";
    both.opacity = 0.25f;
    Path segmentsOnly;
    segmentsOnly.segments.push_back({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // Decimals such as 0.1 have different nearest values in float and double, so the trip through
    // single precision leaves a visible trace.
    const Path twoPoints = pathWith({{0.1, 0.2}, {10.3, 20.7}}, 1.0);
    context.generated_paths = {both, segmentsOnly, twoPoints};

    ConsoleCapture console;
    EXPECT_TRUE(PathSmoothingStage().process(context));

    const Path &smoothed = context.generated_paths[0];
    expectPoints(smoothed.points, smoothedAt(corner(), 2.0));
    EXPECT_EQ(smoothed.segments.size(), 1u);
    EXPECT_EQ(smoothed.segments[0].end.x, 3.0);
    EXPECT_EQ(smoothed.color, both.color);
    EXPECT_EQ(smoothed.stroke_width, 2.0);
    EXPECT_EQ(smoothed.opacity, 0.25f);
    EXPECT_EQ(smoothed.metadata, both.metadata);

    EXPECT_TRUE(context.generated_paths[1].points.empty());
    EXPECT_EQ(context.generated_paths[1].segments.size(), 1u);

    // Two points stay two, narrowed to float and widened back, and count.
    expectPoints(
        context.generated_paths[2].points, {{double(0.1f), double(0.2f)}, {double(10.3f), double(20.7f)}});
    // Without this inequality the comparison above could not prove that narrowing took place.
    EXPECT_NE(context.generated_paths[2].points[0].x, 0.1);
    // The path with segments alone isn't counted, so three paths give 2.
    EXPECT_EQ(context.stage_metadata.at("Path Smoothing"), "Smoothed 2 paths");
}

TEST(PathSmoothingStage, UsesItsOwnSettings)
{
    PathSmoothingConfig large;
    // Well above the default of 0.15, so the rounded corner starts at another point. The last
    // comparison relies on that to show the setting reaches the smoothing.
    large.base_radius = 2.5;
    RenderContext context = a4Context();
    context.generated_paths.push_back(pathWith(corner(), 3.0));
    ConsoleCapture console;
    PathSmoothingStage(large).process(context);
    expectPoints(context.generated_paths[0].points, smoothedAt(corner(), 3.0, large));
    EXPECT_NE(context.generated_paths[0].points[1].x, smoothedAt(corner(), 3.0)[1].x);
}

// The final test builds on these defaults: consolidation with uniform_width and a width of 0.5 is
// what brings the survivors from 3.0 to 0.5.
TEST(PathCullingStage, NamesAndDefaultSettings)
{
    const PathCullingStage stage;
    EXPECT_EQ(stage.get_name(), "Path Culling");
    EXPECT_EQ(stage.get_description(), "Removes redundant or occluded paths to optimize plotting");
    const path::PathCullingConfig &c = stage.get_config();
    EXPECT_EQ(c.stroke_opacity, 0.3);
    EXPECT_EQ(c.max_coverage, 1.0);
    EXPECT_EQ(c.max_layers, 4);
    EXPECT_EQ(c.reserved_ratio, 0.5);
    EXPECT_TRUE(c.use_stroke_width);
    EXPECT_EQ(c.cull_level, 1);
    EXPECT_EQ(c.cell_size, 0.5);
    EXPECT_TRUE(c.consolidate_widths);
    EXPECT_EQ(c.consolidated_width, 0.5);
    EXPECT_TRUE(c.uniform_width);
    EXPECT_TRUE(c.recull_after_consolidation);
}

// Planned strokes don't count as work here, unlike for smoothing. Running anyway has to cope with
// a share of zero paths and report 0.000000 percent, and the stroke is still there afterwards.
TEST(PathCullingStage, EmptyInputSkipsOrRecordsNothingRemoved)
{
    const PathCullingStage stage;
    RenderContext context = a4Context();
    EXPECT_TRUE(stage.can_skip(context));
    context.planned_strokes.emplace_back();
    EXPECT_TRUE(stage.can_skip(context)) << "planned strokes are not culled";

    ConsoleCapture console;
    EXPECT_TRUE(stage.process(context));
    EXPECT_EQ(context.stage_metadata.at("Path Culling"), "Removed 0 / 0 paths (0.000000%)");
    EXPECT_EQ(context.stage_timings.count("Path Culling"), 1u);
    EXPECT_EQ(context.planned_strokes.size(), 1u);
    ASSERT_EQ(console.out.size(), 1u);
    EXPECT_THAT(console.out[0],
        MatchesRegex(R"(\[Path Culling\] Removed 0 / 0 paths \(0\.000000%\) in [0-9.e-]+ ms)"));

    context.generated_paths.emplace_back();
    EXPECT_FALSE(stage.can_skip(context));
}

TEST(PathCullingStage, ReplacesThePathsWithTheSurvivors)
{
    // Paths that saturate their cells: a copy of one adds nothing and goes.
    path::PathCullingConfig config;
    // At full opacity one stroke reaches the default maximum coverage of 1.0 in the cells it
    // covers, so an identical second stroke has nothing left to add. Consolidation is switched off
    // to keep a second pass out of the count.
    config.stroke_opacity = 1.0;
    config.consolidate_widths = false;
    RenderContext context = a4Context();
    // The first and third paths are identical. The others lie 40 and 80 mm away at a width of 1,
    // so they overlap nothing and one of four goes.
    context.generated_paths = {pathWith({{10, 10}, {60, 10}}, 1.0), pathWith({{10, 50}, {60, 50}}, 1.0),
        pathWith({{10, 10}, {60, 10}}, 1.0), pathWith({{10, 90}, {60, 90}}, 1.0)};
    // Both strokes copy the path that occurs twice, yet both remain: the stage culls the generated
    // paths and leaves the planned strokes alone.
    watercolor::PlannedStroke stroke;
    stroke.path = context.generated_paths[0];
    context.planned_strokes = {stroke, stroke};

    ConsoleCapture console;
    EXPECT_TRUE(PathCullingStage(config).process(context));
    EXPECT_EQ(context.stage_metadata.at("Path Culling"), "Removed 1 / 4 paths (25.000000%)");
    EXPECT_EQ(context.generated_paths.size(), 3u);
    EXPECT_EQ(context.planned_strokes.size(), 2u);
}

TEST(PathCullingStage, ThePercentageCountsPathsConsolidationMerged)
{
    // The default settings re-cull the paths at one width after culling: the
    // count shows only the first pass, the percentage both.
    RenderContext context = a4Context();
    // Four strokes 3 mm wide, shifted by 0.2 mm from one to the next, cover almost the same area,
    // which gives culling and consolidation something to remove.
    for (int i = 0; i < 4; ++i)
        context.generated_paths.push_back(pathWith({{10.0 + i * 0.2, 10}, {60.0 + i * 0.2, 10}}, 3.0));
    // Has to run before the stage, which replaces the context's paths with the survivors. The
    // empty config equals the default stage's settings, and the page size comes from the same
    // metadata.
    const path::PathCullingResult engine = path::PathCullingEngine::cull_for_physical_painting(
        context.generated_paths, {}, context.metadata.width_mm, context.metadata.height_mm);

    ConsoleCapture console;
    PathCullingStage().process(context);
    // Two figures of different scope share this line, so the percentage can exceed the removed
    // count divided by four. Taking both from the engine avoids fixing its exact decisions here.
    const std::string expected = "Removed " + std::to_string(engine.removed_count) + " / 4 paths ("
        + rv::base::formatFixedDecimals(6, engine.total_reduction_percentage) + "%)";
    EXPECT_EQ(context.stage_metadata.at("Path Culling"), expected);
    EXPECT_EQ(context.generated_paths.size(), engine.paths.size());
    for (const Path &path : context.generated_paths)
        EXPECT_EQ(path.stroke_width, 0.5) << "consolidation gives every survivor one width";
}
