/*
 * Checks erase_paths_with_polygon(), which flattens Bezier paths into samples, cuts them where
 * they cross a polygon and returns the pieces outside it. Input paths are built from straight()
 * segments through pathOf(), and ends() reduces the output to start and end points that
 * expectPoint() compares. Several lengths are chosen so that samples fall on, or just beside, a
 * polygon edge, so changing a coordinate can change which case a test covers.
 */
#include <gtest/gtest.h>

#include "tracewright/geometry/PolygonEraser.h"

#include <cmath>

using namespace tracewright;

namespace {

const std::vector<Point> kSquare {{10, 10}, {20, 10}, {20, 20}, {10, 20}};

// The handles sit at one third and two thirds of the line, which makes the curve linear in its
// parameter: sample k of 24 lies at p + (q - p) * k / 24. The sample positions the tests rely on
// follow from this.
BezierSegment straight(Point p, Point q)
{
    return {p, {(2 * p.x + q.x) / 3, (2 * p.y + q.y) / 3}, {(p.x + 2 * q.x) / 3, (p.y + 2 * q.y) / 3}, q};
}

// Sets distinctive attributes so that a test can tell which ones survive erasing: colour and width
// do, while opacity, metadata and sort order do not.
Path pathOf(std::vector<BezierSegment> segments)
{
    Path path;
    path.segments = std::move(segments);
    path.color = Color {200, 30, 40, 255};
    path.stroke_width = 0.7;
    path.opacity = 0.4f;
    path.metadata["layer"] = "ink";
    path.sort_order = 3;
    return path;
}

void expectPoint(const Point &actual, Point expected, const char *what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// The ends of every output path, in order.
std::vector<std::pair<Point, Point>> ends(const std::vector<Path> &paths)
{
    std::vector<std::pair<Point, Point>> out;
    // Each path must have at least one point, since front() and back() are undefined on an empty
    // vector.
    for (const Path &path : paths)
        out.emplace_back(path.points.front(), path.points.back());
    return out;
}

}  // namespace

TEST(PolygonEraser, NothingToEraseGivesNothing)
{
    EXPECT_TRUE(erase_paths_with_polygon({}, kSquare, 0.01).empty());
    // Erasing works from the segments: a path that has points but no segments yields no output.
    Path noSegments;
    noSegments.points = {{0, 0}, {5, 5}};
    EXPECT_TRUE(erase_paths_with_polygon({noSegments}, kSquare, 0.01).empty());
    EXPECT_TRUE(erase_paths_with_polygon({pathOf({straight({12, 12}, {18, 18})})}, kSquare, 0.01).empty());
}

TEST(PolygonEraser, PathOutsideComesBackFlattenedAndThinned)
{
    const Path source = pathOf({straight({0, 0}, {5, 0}), straight({5, 0}, {5, 5})});
    // A negative tolerance keeps every sample: 25 per segment, the shared end once.
    const auto all = erase_paths_with_polygon({source}, kSquare, -1.0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].points.size(), 49u);
    // One segment joins each pair of neighbouring points, so 49 points give 48 segments.
    EXPECT_EQ(all[0].segments.size(), 48u);

    const auto thinned = erase_paths_with_polygon({source}, kSquare, 1e-9);
    ASSERT_EQ(thinned.size(), 1u);
    const Path &out = thinned[0];
    // Samples along a straight run lie on the chord and are dropped; the corner at (5, 0) is far
    // from it and stays.
    ASSERT_EQ(out.points.size(), 3u);
    expectPoint(out.points[1], {5, 0}, "corner");
    ASSERT_EQ(out.segments.size(), 2u);
    EXPECT_EQ(out.segments[0], straight(out.points[0], out.points[1]));
    EXPECT_EQ(out.segments[1], straight(out.points[1], out.points[2]));
    EXPECT_EQ(out.color, source.color);
    EXPECT_EQ(out.stroke_width, source.stroke_width);
    EXPECT_EQ(out.opacity, 1.0f);
    EXPECT_TRUE(out.metadata.empty());
    EXPECT_EQ(out.sort_order, 0);

    // A curve keeps all its samples at tolerance 0: none lies on a chord.
    const auto arch = erase_paths_with_polygon({pathOf({{{0, 0}, {0, 5}, {5, 5}, {5, 0}}})}, kSquare, 0.0);
    ASSERT_EQ(arch.size(), 1u);
    EXPECT_EQ(arch[0].points.size(), 25u);
}

TEST(PolygonEraser, PathsAreSplitWhereTheyEnterAndLeave)
{
    const auto entering = erase_paths_with_polygon({pathOf({straight({0, 15}, {15, 15})})}, kSquare, 0.01);
    ASSERT_EQ(entering.size(), 1u);
    expectPoint(entering[0].points.front(), {0, 15}, "start");
    expectPoint(entering[0].points.back(), {10, 15}, "entry");

    const auto through = erase_paths_with_polygon(
        {pathOf({straight({0, 15}, {31, 15})}), pathOf({straight({15, 0}, {15, 31})})}, kSquare, 0.01);
    // The pieces come path by path, in input order: e[0] and e[1] belong to the horizontal path,
    // e[2] and e[3] to the vertical one. With length 31 the samples are about 1.29 apart and none
    // falls on a side of the square, so the cut points must be computed between samples.
    const auto e = ends(through);
    ASSERT_EQ(e.size(), 4u);
    expectPoint(e[0].second, {10, 15}, "first path enters");
    expectPoint(e[1].first, {20, 15}, "first path leaves");
    expectPoint(e[1].second, {31, 15}, "first path ends");
    expectPoint(e[2].second, {15, 10}, "second path enters");
    expectPoint(e[3].first, {15, 20}, "second path leaves");
}

TEST(PolygonEraser, TouchingTheBoundarySplitsWithoutErasing)
{
    // A diamond whose top vertex lies on the path, between two samples.
    const std::vector<Point> diamond {{10.4, 0}, {20, 10}, {10.4, 20}, {0, 10}};
    // Samples are 20 / 24 = 0.833 apart, so x = 10.4 falls between sample 12 at 10 and sample 13
    // at 10.833. The two pieces meet at the touching point and no length is lost.
    const auto out = erase_paths_with_polygon({pathOf({straight({0, 0}, {20, 0})})}, diamond, 0.01);
    const auto e = ends(out);
    ASSERT_EQ(e.size(), 2u);
    expectPoint(e[0].first, {0, 0}, "start");
    expectPoint(e[0].second, {10.4, 0}, "touch");
    expectPoint(e[1].first, {10.4, 0}, "touch");
    expectPoint(e[1].second, {20, 0}, "end");
}

TEST(PolygonEraser, EnteringAtAVertexErasesWhatIsInside)
{
    // The line's edge between samples 7 and 8 enters at the left vertex and
    // leaves through the right side: the part between is erased.
    const std::vector<Point> triangle {{0, 5}, {0.1, 4.9}, {0.1, 5.1}};
    // Sample 7 is at x = -3 + 70 / 24 = -0.083 and sample 8 at 0.333. Neither is inside the
    // triangle, which spans 0 to 0.1, so testing the samples alone would miss it.
    const auto out = erase_paths_with_polygon({pathOf({straight({-3, 5}, {7, 5})})}, triangle, 0.01);
    const auto e = ends(out);
    ASSERT_EQ(e.size(), 2u);
    expectPoint(e[0].first, {-3, 5}, "start");
    expectPoint(e[0].second, {0, 5}, "entry at the vertex");
    expectPoint(e[1].first, {0.1, 5}, "exit");
    expectPoint(e[1].second, {7, 5}, "end");
}

TEST(PolygonEraser, ASampleOnTheBoundaryLeavesNoDot)
{
    // Sample 8 of 24 lies exactly on the square's left side.
    const auto out = erase_paths_with_polygon({pathOf({straight({0, 15}, {30, 15})})}, kSquare, 0.01);
    const auto e = ends(out);
    // Exactly two pieces: the sample at 30 * 8 / 24 = 10 must not come back as a piece of its own
    // with a single point.
    ASSERT_EQ(e.size(), 2u);
    expectPoint(e[0].second, {10, 15}, "entry");
    expectPoint(e[1].first, {20, 15}, "exit");
}

TEST(PolygonEraser, PolygonsOfFewerThanThreeVerticesEraseNothing)
{
    const std::vector<Path> paths {pathOf({straight({0, 0}, {21, 0})})};
    for (const std::vector<Point> &polygon : {std::vector<Point> {}, std::vector<Point> {{10, -5}}}) {
        const auto out = erase_paths_with_polygon(paths, polygon, 0.01);
        ASSERT_EQ(out.size(), 1u);
        expectPoint(out[0].points.back(), {21, 0}, "whole path");
    }
    // Two vertices: both edges report the crossing, and the path is split there.
    const auto split = erase_paths_with_polygon(paths, {{10, -5}, {10, 5}}, 0.01);
    const auto e = ends(split);
    // Both edges cross at the same point, yet there are two pieces and not three: the repeated
    // crossing adds no empty piece between them.
    ASSERT_EQ(e.size(), 2u);
    expectPoint(e[0].second, {10, 0}, "split");
    expectPoint(e[1].first, {10, 0}, "split");
    expectPoint(e[1].second, {21, 0}, "end");
}
