/*
 * Moves paths sideways and measures how near they lie or how much they overlap, in two ways: a
 * plain one that works on points and samples, and a Clipper2 one that works on outlines and
 * painted areas. The tests compare both with values worked out by geometry. The two differ in what
 * they keep of the source path and in what they do with input they can't offset, so each is
 * checked for that as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OffsetExpectations.h"
#include "tracewright/geometry/PathOffsets.h"

using namespace tracewright;

using namespace offset_expectations;

namespace {

Path pathOf(std::vector<Point> points, double width = 1.0)
{
    Path path;
    path.points = std::move(points);
    path.stroke_width = width;
    return path;
}

// The corners run counter-clockwise with y pointing up, and the first one isn't repeated at the
// end.
Path squarePath(double side)
{
    return pathOf({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

// A path with every field set, to see which ones an offset keeps.
Path decorated(Path path)
{
    // Replaces the width given to pathOf, so set a special width after this call, not before.
    path.color = {10, 20, 30, 200};
    path.stroke_width = 2.5;
    path.metadata = {{"layer", "sky"}};
    path.opacity = 0.5f;
    path.segments = {{{0, 0}, {3, 1}, {7, 1}, {10, 0}}};
    path.sort_order = 1;
    return path;
}

void expectPoints(const std::vector<Point> &actual, const std::vector<Point> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << i;
    }
}

// Shoelace formula: j trails i and starts at the last point, which closes the outline. The
// absolute value makes the direction irrelevant. With no points the loop never runs and the area
// is 0.
double areaOf(const std::vector<Point> &points)
{
    double twice = 0.0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        twice += points[j].x * points[i].y - points[i].x * points[j].y;
    return std::abs(twice) / 2.0;
}

}  // namespace

TEST(PathOffsets, OffsetPathMovesPointsAlongTheMeanNormal)
{
    const double r = 1.0 / std::sqrt(2.0);
    struct Case
    {
        const char *name;
        std::vector<Point> points;
        double distance;
        std::vector<Point> expected;
    };
    // At the corner the normals (0, 1) and (-1, 0) average to (-r, r), a unit vector, so the point
    // moves by exactly 1 to (10 - r, r); a mitre would put it at (9, 1). Zero-length segments have
    // no normal: the middle one of three equal points touches only such segments and stays put.
    // Where a path doubles back the two normals cancel, and the point stays as well.
    const Case cases[] {
        {"segment up", {{0, 0}, {10, 0}}, 1.0, {{0, 1}, {10, 1}}},
        {"segment down", {{0, 0}, {10, 0}}, -1.0, {{0, -1}, {10, -1}}},
        {"corner without mitre", {{0, 0}, {10, 0}, {10, 10}}, 1.0, {{0, 1}, {10 - r, r}, {9, 10}}},
        {"between zero-length segments", {{0, 0}, {5, 0}, {5, 0}, {5, 0}, {10, 0}}, 1.0,
            {{0, 1}, {5, 1}, {5, 0}, {5, 1}, {10, 1}}},
        {"doubling back", {{0, 0}, {10, 0}, {0, 0}}, 1.0, {{0, 1}, {10, 0}, {0, -1}}},
        {"one point", {{3, 4}}, 1.0, {{3, 4}}},
        {"no points", {}, 1.0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectPoints(offsetPath(pathOf(c.points), c.distance).points, c.expected);
    }
}

TEST(PathOffsets, OffsetPathKeepsColourAndWidthAndMovesCurvesByTheirChord)
{
    const Path source = decorated(pathOf({{0, 0}, {10, 0}}));
    // The segment's chord runs along x, so its normal is (0, 1) and all four points move up by 2,
    // whatever the curve does between its ends.
    const Path moved = offsetPath(source, 2.0);
    EXPECT_EQ(moved.color, source.color);
    EXPECT_EQ(moved.stroke_width, 2.5);
    EXPECT_TRUE(moved.metadata.empty());
    EXPECT_EQ(moved.opacity, 1.0f);
    EXPECT_EQ(moved.sort_order, 0);
    ASSERT_EQ(moved.segments.size(), 1u);
    expectPoints({moved.segments[0].start, moved.segments[0].control1, moved.segments[0].control2,
                     moved.segments[0].end},
        {{0, 2}, {3, 3}, {7, 3}, {10, 2}});

    // A single point gives no direction to move in; its segment is dropped too.
    Path onePoint = decorated(pathOf({{1, 1}}));
    EXPECT_TRUE(offsetPath(onePoint, 2.0).segments.empty());
}

TEST(PathOffsets, OverlappingPairsSitASafeDistanceApart)
{
    struct Case
    {
        double overlap;
        double shift;
    };
    // Each path moves by (width - overlap) / 2: (2 - 0.5) / 2 = 0.75. Asking for no overlap still
    // gives 0.9, as if 0.2 had been asked for. An overlap as large as the width or larger gives 0,
    // never a negative shift that would swap the two sides.
    for (const Case c : {Case {0.5, 0.75}, Case {0.0, 0.9}, Case {3.0, 0.0}, Case {2.0, 0.0}}) {
        SCOPED_TRACE(c.overlap);
        const Path source = pathOf({{0, 0}, {10, 0}}, 0.3);
        const auto [plus, minus] = generateOverlappingPaths(source, 2.0, c.overlap);
        expectPoints(plus.points, {{0, c.shift}, {10, c.shift}});
        expectPoints(minus.points, {{0, -c.shift}, {10, -c.shift}});
        // The pair takes the requested width, not the source's 0.3.
        EXPECT_EQ(plus.stroke_width, 2.0);
        EXPECT_EQ(minus.stroke_width, 2.0);
    }
}

TEST(PathOffsets, DistanceToPathMeasuresToPointsAndSegments)
{
    struct Case
    {
        const char *name;
        Point point;
        std::vector<Point> path;
        double expected;
    };
    // The nearest point is held between a segment's ends: (100, 0) lies on the extension of the
    // last segment, yet is 90 away from its end at (10, 0). A segment of zero length is treated as
    // a point, which avoids dividing by its length.
    const Case cases[] {
        {"empty path", {1, 1}, {}, std::numeric_limits<double>::max()},
        {"one point", {3, 4}, {{0, 0}}, 5.0},
        {"beside a segment", {5, 3}, {{0, 0}, {10, 0}}, 3.0},
        {"beyond a segment's end", {15, 0}, {{0, 0}, {10, 0}}, 5.0},
        {"on a segment's extension far off", {100, 0}, {{0, 10}, {0, 0}, {10, 0}}, 90.0},
        {"zero-length segment", {0, 2}, {{0, 0}, {0, 0}}, 2.0},
        {"nearest of several", {10, 4}, {{0, 0}, {10, 0}, {10, 10}}, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(distanceToPath(c.point, pathOf(c.path)), c.expected);
    }
    // The same limit as in the table, here as a literal, so that the number itself is fixed.
    EXPECT_EQ(distanceToPath({0, 0}, Path {}), 1.7976931348623157e308);
}

TEST(PathOffsets, PathsAreNearSamplesOnlyTheFirstPath)
{
    const Path lower = pathOf({{0, 0}, {10, 0}});
    const Path upper = pathOf({{0, 3}, {10, 3}});
    EXPECT_FALSE(pathsAreNear(lower, upper, 2.0));
    // The threshold is inclusive: lines exactly 3 apart are near at 3.0.
    EXPECT_TRUE(pathsAreNear(lower, upper, 3.0));
    // An empty path is near nothing, however large the threshold.
    EXPECT_FALSE(pathsAreNear(Path {}, upper, 100.0));
    EXPECT_FALSE(pathsAreNear(lower, Path {}, 100.0));
    EXPECT_FALSE(pathsAreNear(lower, pathOf({{30, 0}, {40, 0}}), 5.0));

    // Twenty points, only every second one sampled: the one odd point that
    // touches the other path goes unseen from this side.
    std::vector<Point> points;
    // Point 1 alone sits at y = 50, and an odd index is skipped when every second point is
    // sampled. The sampled points are all at least 50 away from the dot, so the result depends on
    // which path comes first.
    for (int i = 0; i < 20; ++i)
        points.push_back({static_cast<double>(i), i == 1 ? 50.0 : 0.0});
    const Path sampled = pathOf(points);
    const Path dot = pathOf({{1, 50}});
    EXPECT_FALSE(pathsAreNear(sampled, dot, 1.0));
    EXPECT_TRUE(pathsAreNear(dot, sampled, 1.0));
}

TEST(PathOffsets, PlainOverlapCountsSamplesWithinTheMeanHalfWidth)
{
    struct Case
    {
        const char *name;
        std::vector<Point> a;
        std::vector<Point> b;
        double widthA, widthB;
        double expected;
    };
    // With both widths 1 a sample counts when it is within 1 of the other path. For the
    // half-length case, 10 i / 19 is at most 6 for i = 0 to 11, which is 12 of 20 samples or 60 %.
    const Case cases[] {
        {"itself, thin", {{0, 0}, {4, 1}, {9, -2}}, {{0, 0}, {4, 1}, {9, -2}}, 0.1, 0.1, 100.0},
        {"itself, wide", {{0, 0}, {4, 1}, {9, -2}}, {{0, 0}, {4, 1}, {9, -2}}, 3.0, 1.0, 100.0},
        {"far apart", {{0, 0}, {10, 0}}, {{0, 50}, {10, 50}}, 1.0, 1.0, 0.0},
        // Twenty samples at x = 10 i / 19; those up to 6 are within 1 of b.
        {"half length", {{0, 0}, {10, 0}}, {{0, 0}, {5, 0}}, 1.0, 1.0, 60.0},
        {"empty a", {}, {{0, 0}}, 1.0, 1.0, 0.0},
        {"empty b", {{0, 0}}, {}, 1.0, 1.0, 0.0},
        {"single points", {{0, 0}}, {{0.5, 0}}, 1.0, 1.0, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(calculatePathOverlap(pathOf(c.a), pathOf(c.b), c.widthA, c.widthB), c.expected);
    }
}

TEST(PathOffsets, ClipperOffsetOfASquareKeepsTheStrokeButNotItsCurves)
{
    const Path square = decorated(squarePath(10));
    // The points are taken as a closed outline. Unlike offsetPath, this keeps opacity and
    // metadata; the curves no longer fit the new outline and are dropped.
    const Path grown = offsetPathClipper2(square, 1.0);
    EXPECT_TRUE(grown.segments.empty());
    EXPECT_EQ(grown.color, square.color);
    EXPECT_EQ(grown.stroke_width, square.stroke_width);
    EXPECT_EQ(grown.opacity, square.opacity);
    EXPECT_EQ(grown.metadata, square.metadata);
    EXPECT_EQ(grown.sort_order, 0);
    const Box box = boundsOf(grown.points.view());
    EXPECT_NEAR(box.minX, -1.0, 2e-6);
    EXPECT_NEAR(box.minY, -1.0, 2e-6);
    EXPECT_NEAR(box.maxX, 11.0, 2e-6);
    EXPECT_NEAR(box.maxY, 11.0, 2e-6);
    // The bounding box would be the same with square corners; only the area tells them from round
    // ones.
    expectRoundCorneredSquareArea(areaOf(grown.points), 10.0, 1.0);

    // Clockwise order grows as well.
    Path clockwise = squarePath(10);
    // Reversing the points flips the sign of the enclosed area, which must not turn growing into
    // shrinking.
    std::reverse(clockwise.points.begin(), clockwise.points.end());
    expectRoundCorneredSquareArea(areaOf(offsetPathClipper2(clockwise, 1.0).points), 10.0, 1.0);
}

TEST(PathOffsets, ClipperOffsetThatCantBeMadeReturnsTheInput)
{
    struct Case
    {
        const char *name;
        Path path;
        double distance;
    };
    // Two points enclose no area, and shrinking a square of side 10 by 6 goes past its middle at
    // 5, so nothing is left. In these cases the caller gets the source path back.
    const Case cases[] {
        {"no points", decorated(Path {}), 1.0},
        {"two points", decorated(pathOf({{0, 0}, {10, 0}})), 1.0},
        {"shrunk away", decorated(squarePath(10)), -6.0},
        {"beyond the grid", decorated(pathOf({{0, 0}, {1e13, 0}, {1e13, 1e13}})), 1.0},
        {"distance not a number", decorated(squarePath(10)), std::nan("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Path result = offsetPathClipper2(c.path, c.distance);
        EXPECT_EQ(result.points, c.path.points);
        // The curves are still there, unlike after a successful offset; with the unchanged
        // sort_order this shows that the input itself was returned.
        EXPECT_EQ(result.segments.size(), c.path.segments.size());
        EXPECT_EQ(result.metadata, c.path.metadata);
        EXPECT_EQ(result.sort_order, c.path.sort_order);
    }
}

TEST(PathOffsets, ClipperOverlapIsTheShareOfTheFirstStrokesPaint)
{
    std::vector<Point> wavy;
    for (int i = 0; i < 100; ++i)
        wavy.push_back({i * 0.5, std::sin(i * 0.2) * 5.0});
    std::vector<Point> loop {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case
    {
        const char *name;
        std::vector<Point> a;
        std::vector<Point> b;
        double widthA, widthB;
        double expected;
        double tolerance;
    };
    // A stroke of width 1 paints its length plus two round ends of radius 0.5, together one circle
    // of area π / 4.
    const double shortStroke = 2.0 + kPi / 4.0;
    const double longStroke = 20.0 + kPi / 4.0;
    // The loop paints an 11 × 11 outline with round outer corners, less its 9 × 9 hole.
    const double loopArea = 121.0 - (1.0 - kPi / 4.0) - 81.0;
    // The share refers to the first stroke, so swapping the paths changes it: the short stroke
    // lies wholly inside the long one, 100 %, while the long one is covered by only 2.785 /
    // 20.785, about 13.4 %. A dot of width 0.02 paints about 0.0003, which is treated as no paint.
    const Case cases[] {
        {"identical", wavy, wavy, 6.0, 6.0, 100.0, 1e-6},
        {"far apart", {{0, 0}, {10, 0}}, {{0, 20}, {10, 20}}, 1.0, 1.0, 0.0, 0.0},
        {"just apart", {{0, 0}, {10, 0}}, {{0, 1.01}, {10, 1.01}}, 1.0, 1.0, 0.0, 0.0},
        {"inside the other", {{0, 0}, {2, 0}}, {{-10, 0}, {10, 0}}, 1.0, 1.0, 100.0, 1e-6},
        {"around the other", {{-10, 0}, {10, 0}}, {{0, 0}, {2, 0}}, 1.0, 1.0,
            100.0 * shortStroke / longStroke, 0.05},
        // The hole inside the loop is not paint.
        {"one side of a loop", loop, {{0, 0}, {10, 0}}, 1.0, 1.0, 100.0 * (10.0 + kPi / 4.0) / loopArea, 0.1},
        {"empty a", {}, {{0, 0}}, 1.0, 1.0, 0.0, 0.0},
        {"empty b", {{0, 0}}, {}, 1.0, 1.0, 0.0, 0.0},
        {"too little paint", {{0, 0}}, {{0, 0}}, 0.02, 1.0, 0.0, 0.0},
        {"no width", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, 0.0, 1.0, 0.0, 0.0},
        {"beyond the grid", {{0, 0}, {1e13, 0}}, {{0, 0}, {10, 0}}, 1.0, 1.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(calculatePathOverlapClipper2(pathOf(c.a), pathOf(c.b), c.widthA, c.widthB), c.expected,
            c.tolerance);
    }
}

TEST(PathOffsets, ClipperOverlappingPairsGrowAndShrinkTheOutline)
{
    const Path square = squarePath(10);
    // The shift is (2 - 0.5) / 2 = 0.75, applied outwards for the first path and inwards for the
    // second, so the sides measure 11.5 and 8.5.
    const auto [grown, shrunk] = generateOverlappingPathsClipper2(square, 2.0, 0.5);
    EXPECT_EQ(grown.stroke_width, 2.0);
    EXPECT_EQ(shrunk.stroke_width, 2.0);
    const Box outer = boundsOf(grown.points.view());
    const Box inner = boundsOf(shrunk.points.view());
    EXPECT_NEAR(outer.minX, -0.75, 2e-6);
    EXPECT_NEAR(outer.maxY, 10.75, 2e-6);
    EXPECT_NEAR(inner.minX, 0.75, 2e-6);
    EXPECT_NEAR(inner.maxY, 9.25, 2e-6);
    // Shrinking leaves the corners sharp, so this area is a plain square.
    EXPECT_NEAR(areaOf(shrunk.points), 8.5 * 8.5, 1e-4);

    // A line of two points has no outline to offset. Both results keep its points but still take
    // the requested width.
    const Path line = pathOf({{0, 0}, {10, 0}}, 0.3);
    const auto [first, second] = generateOverlappingPathsClipper2(line, 2.0, 0.5);
    EXPECT_EQ(first.points, line.points);
    EXPECT_EQ(second.points, line.points);
    EXPECT_EQ(first.stroke_width, 2.0);
}
