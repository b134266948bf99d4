/*
 * Checks how forEachSubpath joins the paths of a group into strokes, and how point lists are
 * reversed and flattened. Groups are built from plain coordinate lists, and the tests then set
 * link and closed marks: a link of 2 continues the stroke before it, and a link of 1 plays a path
 * backwards. The walk helper gathers the strokes handed to the callback so that their coordinates
 * and closed flag can be compared.
 */
#include <gtest/gtest.h>

#include "WorkingPathFixtures.h"
#include "gcodecore/paths/SubpathWalk.h"

#include <cmath>
#include <functional>

using namespace rvsvgcore;

namespace {

using Points = std::vector<float>;

// The default tolerance of 0.01 decides in these tests whether two path ends count as meeting.
std::vector<WorkingSubpath> walk(const ExtractionResult &group, float tolerance = 0.01f)
{
    std::vector<WorkingSubpath> strokes;
    forEachSubpath(
        group,
        [&](WorkingSubpath &&subpath) {
            // The stroke arrives as an rvalue and is moved out, so it outlives the callback.
            // Returning true asks for the next one.
            strokes.push_back(std::move(subpath));
            return true;
        },
        tolerance);
    return strokes;
}

// Only the flag differs from a polyline group. The same floats are then read as a start point plus
// three points per cubic, eight floats for a single one.
ExtractionResult bezierGroup(const std::vector<Points> &lists)
{
    ExtractionResult group = polylineGroup(lists);
    group.polyline = false;
    return group;
}

TEST(SubpathWalk, GroupWithoutPathsMakesNoCall)
{
    EXPECT_TRUE(walk(ExtractionResult {}).empty());
}

TEST(SubpathWalk, PolylineJunctions)
{
    struct Case
    {
        const char *name;
        Points second;
        Points expected;
    };
    // The ends are 0.005 apart in the first case, within the tolerance, so the stroke keeps its
    // own (10, 0) and loses the newcomer's point. In the second they are 0.5 apart and both stay,
    // which draws the bridge with no extra points.
    const std::vector<Case> cases {
        {"first point on the next segment is dropped", {10.005f, 0, 20, 0}, {0, 0, 10, 0, 20, 0}},
        {"first point off the stroke bridges the gap", {10, 0.5f, 20, 0.5f},
            {0, 0, 10, 0, 10, 0.5f, 20, 0.5f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionResult group = polylineGroup({{0, 0, 10, 0}, c.second});
        group.paths[1].link = 2;
        const auto strokes = walk(group);
        ASSERT_EQ(strokes.size(), 1U);
        EXPECT_EQ(strokes[0].points, c.expected);
        EXPECT_FALSE(strokes[0].closed);
    }
}

TEST(SubpathWalk, ReversedPathArrivesBackwards)
{
    ExtractionResult group = polylineGroup({{0, 0, 1, 1, 2, 0}});
    group.paths[0].link = 1;
    const auto strokes = walk(group);
    ASSERT_EQ(strokes.size(), 1U);
    // The order of the points is turned round, but x stays before y within each pair.
    EXPECT_EQ(strokes[0].points, (Points {2, 0, 1, 1, 0, 0}));
}

TEST(SubpathWalk, BezierJunctions)
{
    const Points first {0, 0, 1, 1, 2, 1, 3, 0};
    // A gap of 0.5 is bridged by the straight cubic L, F, F.
    ExtractionResult gap = bezierGroup({first, {3.5f, 0, 4, 1, 5, 1, 6, 0}});
    // The bridge adds six floats between two cubics of eight and six, hence twenty. Without it the
    // points would no longer divide into whole cubics.
    gap.paths[1].link = 2;
    auto strokes = walk(gap);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_EQ(strokes[0].points, (Points {0, 0, 1, 1, 2, 1, 3, 0, 3, 0, 3.5f, 0, 3.5f, 0, 4, 1, 5, 1, 6, 0}));

    // Within the tolerance the second cubic starts at the stroke's end.
    ExtractionResult close = bezierGroup({first, {3.005f, 0, 4, 1, 5, 1, 6, 0}});
    close.paths[1].link = 2;
    strokes = walk(close);
    ASSERT_EQ(strokes.size(), 1U);
    // The end (3, 0) replaces (3.005, 0), while the second cubic's control points stay where they
    // were.
    EXPECT_EQ(strokes[0].points, (Points {0, 0, 1, 1, 2, 1, 3, 0, 4, 1, 5, 1, 6, 0}));
}

TEST(SubpathWalk, ClosedListGetsItsFirstPointOnlyAcrossARealGap)
{
    // The larger gap equals the walk tolerance and still gets a closing point, so closing is
    // stricter than joining.
    for (const float gap : {0.01f, 0.001f}) {
        SCOPED_TRACE(gap);
        ExtractionResult group = polylineGroup({{0, 0, 10, 0, 10, 10, 0, gap}});
        group.pointLists[0].closed = true;
        const auto strokes = walk(group);
        ASSERT_EQ(strokes.size(), 1U);
        EXPECT_TRUE(strokes[0].closed);
        // Four points are eight floats; a closing point makes ten. The last float is then the
        // first point's y of 0, otherwise the gap itself.
        EXPECT_EQ(strokes[0].points.size(), gap > 0.003f ? 10U : 8U);
        EXPECT_EQ(strokes[0].points[strokes[0].points.size() - 1], gap > 0.003f ? 0.0f : gap);
    }
}

TEST(SubpathWalk, RunsClosedByJoining)
{
    // A lone path marked closed over an open list is not a loop.
    ExtractionResult lone = polylineGroup({{0, 0, 10, 0, 0, 0.1f}});
    // The mark on the path alone must neither set the stroke's flag nor add a point, so the six
    // floats come back as they were.
    lone.paths[0].closed = true;
    auto strokes = walk(lone);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_FALSE(strokes[0].closed);
    EXPECT_EQ(strokes[0].points.size(), 6U);

    // Three joined paths whose first carries the closed mark: a loop, closed across the 0.1 gap.
    ExtractionResult run = polylineGroup({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0.1f}});
    // The mark on the first path speaks for the whole run. The shared corners appear once each,
    // and (0, 0) is repeated at the end.
    run.paths[0].closed = true;
    run.paths[1].link = 2;
    run.paths[2].link = 2;
    strokes = walk(run);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_TRUE(strokes[0].closed);
    EXPECT_EQ(strokes[0].points, (Points {0, 0, 10, 0, 10, 10, 0, 0.1f, 0, 0}));

    // Bezier loops close with a straight cubic.
    ExtractionResult curves = bezierGroup({{0, 0, 1, 1, 2, 1, 3, 0}, {3, 0, 2, -1, 1, -1, 0, 0.1f}});
    curves.paths[0].closed = true;
    curves.paths[1].link = 2;
    strokes = walk(curves);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_TRUE(strokes[0].closed);
    EXPECT_EQ(strokes[0].points.size(), 20U);  // two cubics and the closing one
    // The last three points are the closing cubic's two controls and its end: the stroke's last
    // point, then the first point twice.
    EXPECT_EQ(Points(strokes[0].points.end() - 6, strokes[0].points.end()), (Points {0, 0.1f, 0, 0, 0, 0}));
}

TEST(SubpathWalk, RunWithoutUsablePointsMakesNoCall)
{
    // The first two paths form one run of single points, which yields no stroke. The third is a
    // separate run and must still be delivered.
    ExtractionResult group = polylineGroup({{1, 1}, {2, 2}, {0, 0, 5, 5}});
    group.paths[1].link = 2;
    const auto strokes = walk(group);
    ASSERT_EQ(strokes.size(), 1U);
    EXPECT_EQ(strokes[0].points, (Points {0, 0, 5, 5}));

    // Three points are one short of a cubic.
    ExtractionResult curves = bezierGroup({{0, 0, 1, 1, 2, 2}});
    EXPECT_TRUE(walk(curves).empty());
}

TEST(SubpathWalk, CallbackCanStopTheWalk)
{
    // None of these paths is joined, so without the stop there would be three calls.
    const ExtractionResult group = polylineGroup({{0, 0, 1, 0}, {5, 0, 6, 0}, {9, 0, 10, 0}});
    int calls = 0;
    forEachSubpath(
        group,
        [&](WorkingSubpath &&) {
            ++calls;
            return false;
        },
        0.01f);
    EXPECT_EQ(calls, 1);
    // Calling an empty std::function throws, and the group has strokes to deliver, so the
    // exception reaches the caller.
    EXPECT_THROW(forEachSubpath(group, SubpathCallback {}, 0.01f), std::bad_function_call);
}

TEST(SubpathWalk, JoinLinkOnTheFirstPathJustStartsTheFirstRun)
{
    ExtractionResult group = polylineGroup({{0, 0, 1, 0}, {5, 0, 6, 0}});
    // There is no stroke before it to join. The second path has no join link and so begins a
    // stroke of its own.
    group.paths[0].link = 2;
    const auto strokes = walk(group);
    ASSERT_EQ(strokes.size(), 2U);
    EXPECT_EQ(strokes[0].points, (Points {0, 0, 1, 0}));
}

TEST(SubpathWalk, ReversingPointLists)
{
    EXPECT_EQ(reversePolylinePoints({0, 0, 1, 2, 3, 4}), (Points {3, 4, 1, 2, 0, 0}));
    EXPECT_EQ(reversePolylinePoints({7, 8}), (Points {7, 8}));
    EXPECT_EQ(reverseBezierPoints({0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}),
        (Points {6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}));
    // Fewer than four points form no cubic, so the list is returned in its old order, unlike a
    // short polyline.
    EXPECT_EQ(reverseBezierPoints({0, 0, 1, 1, 2, 2}), (Points {0, 0, 1, 1, 2, 2}));
}

TEST(SubpathWalk, FlattenToPolylines)
{
    ExtractionResult group = bezierGroup({{0, 0, 1, 0, 2, 0, 3, 0}, {0, 0, 0, 10, 10, 10, 10, 0}, {4, 4}});
    // Both fields are given values that flattening must overwrite: the flag is cleared and the end
    // is taken from the last flattened point.
    group.paths[1].startFlag = true;
    group.paths[1].end = {-1, -1};
    flattenToPolylines(group, 0.01f);
    EXPECT_TRUE(group.polyline);
    // A straight cubic is one flat piece.
    EXPECT_EQ(group.pointLists[0].points, (Points {0, 0, 3, 0}));
    // A curved one is many points ending at its end point, all near the curve's hull.
    const Points &arch = group.pointLists[1].points;
    ASSERT_GT(arch.size(), 20U);
    EXPECT_EQ(Points(arch.end() - 2, arch.end()), (Points {10, 0}));
    for (std::size_t i = 0; i < arch.size(); i += 2) {
        EXPECT_GE(arch[i + 1], -1e-5f);
        EXPECT_LE(arch[i + 1], 7.5f + 1e-5f);  // the cubic peaks at 3/4 of its control height
    }
    EXPECT_EQ(group.pointLists[2].points, (Points {4, 4}));
    EXPECT_EQ(group.paths[1].end, (std::array<float, 2> {10, 0}));
    EXPECT_FALSE(group.paths[1].startFlag);
    // Flattening twice changes nothing.
    const auto once = group.pointLists[1].points;
    // The group is already marked as a polyline, so even a much coarser tolerance must not thin
    // its points.
    flattenToPolylines(group, 0.5f);
    EXPECT_EQ(group.pointLists[1].points, once);
}

}  // namespace
