/*
 * Turns Bézier segments into SVG text: points are scaled from source to target size, nearly
 * straight segments are written as lines and the rest as cubics, and an optional overlay draws the
 * control points. The tests check the scaling, the straightness rule and the exact output strings,
 * down to trailing spaces and the number of decimals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svg/CoordinateTransform.h"
#include "svg/DebugOverlay.h"
#include "svg/PathOptimizer.h"

namespace {

using namespace tracewright;

// Zero sizes switch scaling off and the last flag switches clamping off, so coordinates pass
// through unchanged.
const CoordinateTransform kIdentity({0, 0, 0, 0, false});

TEST(CoordinateTransform, ScalesPerAxisAndClampsWhenAsked)
{
    struct Case
    {
        const char *name;
        CoordinateTransform::Config config;
        Point in;
        Point out;
    };
    // Each axis is scaled by target / source: with 100 to 50, (10, 30) becomes (5, 15). A source
    // size of 0 leaves the coordinate as it is. Clamping holds the result between 0 and the target
    // size, so (-3, 120) becomes (0, 100).
    const Case cases[] = {
        {"no source width keeps x", {0, 0, 50, 50}, {10, 10}, {10, 10}},
        {"halved", {100, 100, 50, 50}, {10, 30}, {5, 15}},
        {"clamped", {100, 100, 100, 100, true}, {-3, 120}, {0, 100}},
        {"not clamped", {100, 100, 100, 100, false}, {-3, 120}, {-3, 120}},
        {"no offset", {10, 20, 30, 40, true}, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoordinateTransform(c.config).transform_to_svg(c.in), c.out);
    }
    // Each of the four points is mapped alike.
    const BezierSegment segment {{2, 2}, {4, 4}, {6, 6}, {300, -8}};
    EXPECT_EQ(CoordinateTransform({200, 200, 100, 100, false}).transform_to_svg(segment),
        (BezierSegment {{1, 1}, {2, 2}, {3, 3}, {150, -4}}));
    // Halving gives (150, -4) for the end point; clamping then limits it to (100, 0). The other
    // three points already lie inside.
    EXPECT_EQ(CoordinateTransform({200, 200, 100, 100, true}).transform_to_svg(segment),
        (BezierSegment {{1, 1}, {2, 2}, {3, 3}, {100, 0}}));
    EXPECT_EQ(CoordinateTransform::format_point({12.34, 5}), "12.3,5.0");
}

TEST(PathOptimizer, StraightMeansBothControlsStrictlyWithinTheTolerance)
{
    struct Case
    {
        const char *name;
        BezierSegment segment;
        bool linear;
    };
    // Distance is measured to the endless line through the chord, so a control at (-5, 0) still
    // counts as straight. When start and end coincide there is no line and the distance to the
    // start is used: (1.03, 1.03) is 0.042 away and passes, (1.06, 1) is 0.06 away and fails.
    const Case cases[] = {
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, true},
        {"exactly 0.05 off the chord", {{0, 0}, {3, 0.05}, {6, 0}, {10, 0}}, false},
        {"just inside", {{0, 0}, {3, 0.049}, {6, -0.049}, {10, 0}}, true},
        {"second control off", {{0, 0}, {3, 0}, {6, 1}, {10, 0}}, false},
        {"beyond the chord on its line", {{0, 0}, {-5, 0}, {20, 0.01}, {10, 0}}, true},
        {"degenerate, near the start", {{1, 1}, {1.03, 1.03}, {0.98, 1}, {1, 1}}, true},
        {"degenerate, one control away", {{1, 1}, {1.06, 1}, {1, 1}, {1, 1}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathOptimizer::is_linear_segment(c.segment), c.linear);
    }
}

TEST(PathOptimizer, WritesMoveThenLineOrCubicPerSegment)
{
    EXPECT_EQ(PathOptimizer::generate_path_data({}, kIdentity), "");
    EXPECT_EQ(PathOptimizer::generate_path_data({{{0, 0}, {1, 2}, {3, 2}, {4, 0}}}, kIdentity),
        "M 0.0,0.0 C 1.0,2.0 3.0,2.0 4.0,0.0 ");
    // The second segment's start of (99, 99) doesn't appear in the output: only the first start is
    // written, as M, and each later segment continues from the end before it.
    const std::vector<BezierSegment> twoSegments {
        {{0, 0}, {3, 0}, {6, 0}, {10, 0}}, {{99, 99}, {12, 1}, {14, 3}, {15, 5}}};
    EXPECT_EQ(PathOptimizer::generate_path_data(twoSegments, kIdentity),
        "M 0.0,0.0 L 10.0,0.0 C 12.0,1.0 14.0,3.0 15.0,5.0 ");
    // The straightness test looks at the segment before the transform.
    EXPECT_EQ(PathOptimizer::generate_path_data(
                  {{{0, 0}, {3, 0.04}, {6, 0}, {10, 0}}}, CoordinateTransform({1, 1, 100, 100, false})),
        "M 0.0,0.0 L 1000.0,0.0 ");
    // 1.25 lies exactly between two one-decimal values and is written as 1.2.
    EXPECT_EQ(PathOptimizer::format_path_commands({{'M', {{0, 0}}}, {'C', {{1.25, 2}, {3, 4}, {5, 6}}}}),
        "M 0.0,0.0 C 1.2,2.0 3.0,4.0 5.0,6.0 ");
}

TEST(DebugOverlay, DrawsWhatItsFlagsAsk)
{
    Path path;
    // This point must not show up in the overlay, whose marks come from the segments.
    path.points = {{50, 50}};
    // 3.005 has no exact binary form and lies slightly below, so two decimals give 3.00.
    path.segments = {{{0, 0}, {1, 2}, {3.005, 2}, {4, 0}}};
    const std::string opening
        = "\n<!-- Enhanced Visual Debug Overlay -->\n<g id=\"debug-overlay\" opacity=\"0.3\">\n";
    // No flag gives an empty string, without even the group element. The second flag alone gives
    // an empty group, since the curvature part draws nothing.
    EXPECT_EQ(DebugOverlay::generate({path}, {false, false, false}), "");
    EXPECT_EQ(DebugOverlay::generate({path}, {false, true, false}), opening + "</g>\n");
    EXPECT_EQ(DebugOverlay::create_curvature_visualization(path), "");

    // One segment gives two dashed handles, start to first control in red and second control to
    // end in blue, followed by a dot on each control.
    const std::string markers
        = "  <line x1=\"0.00\" y1=\"0.00\" x2=\"1.00\" y2=\"2.00\" stroke=\"red\" stroke-width=\"0.1\" "
          "stroke-dasharray=\"0.5,0.5\" opacity=\"0.6\" />\n"
          "  <line x1=\"3.00\" y1=\"2.00\" x2=\"4.00\" y2=\"0.00\" stroke=\"blue\" stroke-width=\"0.1\" "
          "stroke-dasharray=\"0.5,0.5\" opacity=\"0.6\" />\n"
          "  <circle cx=\"1.00\" cy=\"2.00\" r=\"0.4\" fill=\"red\" opacity=\"0.7\" />\n"
          "  <circle cx=\"3.00\" cy=\"2.00\" r=\"0.4\" fill=\"blue\" opacity=\"0.7\" />\n";
    EXPECT_EQ(DebugOverlay::create_control_point_markers(path.segments[0]), markers);
    // Two paths share one group, with their markers one after the other.
    EXPECT_EQ(
        DebugOverlay::generate({path, path}, {true, false, false}), opening + markers + markers + "</g>\n");
    EXPECT_EQ(DebugOverlay::generate({path}, {false, false, true}),
        opening + DebugOverlay::create_legend() + "</g>\n");
}

}  // namespace
