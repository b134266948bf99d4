/*
 * Small groups of closed paths are built by hand, the start of each is moved to a drawn position,
 * and the resulting points, ends, links and flags are compared with values worked out on paper. A
 * closed path comes in two forms: one closed point list, or a run of linked open paths whose first
 * member carries the closed flag. Most tests feed fixed values in place of random numbers and
 * count how many are used; the seeded entry point is checked separately for repeatability.
 */
#include <gtest/gtest.h>

#include "WorkingPathFixtures.h"
#include "gcodecore/paths/ClosedPathStarts.h"

#include <deque>

using namespace rvsvgcore;

namespace {

using Points = std::vector<float>;

// Hands out the given values in order and counts the draws.
struct FixedDraws
{
    std::deque<float> values;
    // A count of zero shows that a path was passed over before a draw was made.
    int taken = 0;

    // The returned function refers to this object, so the object must outlive it. There must be at
    // least as many values as draws, because front() on an empty deque is undefined.
    detail::UnitDraw draw()
    {
        return [this] {
            ++taken;
            const float u = values.front();
            values.pop_front();
            return u;
        };
    }
};

ExtractionResult closedGroup(const Points &points, bool polyline)
{
    ExtractionResult group;
    group.polyline = polyline;
    group.pointLists.push_back({points, true});
    group.paths.push_back(makeWorkingPath(group.pointLists[0], 0));
    // Both flags start out true so that a test can see whether the call cleared them.
    group.paths[0].startFlag = group.paths[0].endFlag = true;
    return group;
}

void rotate(ExtractionResult &group, FixedDraws &draws)
{
    detail::randomizeClosedPathStarts(group.paths, group, group.polyline, draws.draw());
}

// The perimeter is 40, so u = 0.125 means 5 along it, the point (5,0), and u = 0.25 means 10, the
// corner (10,0). The new start is repeated at the end to keep the list closed, while the old start
// (0,0) appears just once.
TEST(ClosedPathStarts, SquareStartsAtTheDrawnPointOfItsPerimeter)
{
    const Points square {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    struct Case
    {
        float u;
        Points expected;
    };
    const std::vector<Case> cases {
        {0.125f, {5, 0, 10, 0, 10, 10, 0, 10, 0, 0, 5, 0}},
        // The first segment ends exactly on the target; the corner is not doubled.
        {0.25f, {10, 0, 10, 10, 0, 10, 0, 0, 10, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.u);
        ExtractionResult group = closedGroup(square, true);
        FixedDraws draws {{c.u}};
        rotate(group, draws);
        // The floats are compared exactly, which works because these fractions and coordinates
        // have exact binary forms.
        EXPECT_EQ(group.pointLists[0].points, c.expected);
        EXPECT_TRUE(group.pointLists[0].closed);
        EXPECT_EQ(draws.taken, 1);
        const WorkingPath &path = group.paths[0];
        EXPECT_EQ(path.start, (std::array<float, 2> {c.expected[0], c.expected[1]}));
        EXPECT_EQ(path.end, path.start);
        EXPECT_FALSE(path.startFlag);
        EXPECT_FALSE(path.endFlag);
    }
}

// With no length to pick a place on, the points stay and no value is drawn. From two points up,
// the path's start is still read again from the list and its flag cleared; a single point leaves
// even those as they were.
TEST(ClosedPathStarts, DegeneratePolylinesAreOnlyRefreshed)
{
    struct Case
    {
        const char *name;
        Points points;
        bool refreshed;
    };
    const std::vector<Case> cases {
        {"one point is not touched", {3, 4}, false},
        {"two points", {1, 1, 2, 2}, true},
        {"no perimeter", {1, 1, 1, 1, 1, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionResult group = closedGroup(c.points, true);
        // No case contains -1, so this value survives only if the path was not refreshed.
        group.paths[0].start = {-1, -1};
        FixedDraws draws {{0.5f}};
        rotate(group, draws);
        EXPECT_EQ(group.pointLists[0].points, c.points);
        EXPECT_EQ(draws.taken, 0);
        EXPECT_EQ(group.paths[0].startFlag, !c.refreshed);
        EXPECT_EQ(group.paths[0].start[0], c.refreshed ? c.points[0] : -1.0f);
    }
}

// The first draw picks the segment by length, the second gives t inside it. The new list runs from
// the split point through the rest of the chain and ends with the first half of the split cubic.
TEST(ClosedPathStarts, BezierChainGetsAClosingSegmentOnlyWhenItDoesNotMeetItsStart)
{
    // Two cubics; the first (chord 10) is chosen by u = 0.25 and split at t = 0.5
    // into (0,0) (0,2.5) (2.5,3.75) (5,3.75) and (5,3.75) (7.5,3.75) (10,2.5) (10,0).
    for (const float endY : {0.01f, 0.0f}) {
        SCOPED_TRACE(endY);
        ExtractionResult group = closedGroup({0, 0, 0, 5, 10, 5, 10, 0, 10, -5, 0, -5, 0, endY}, false);
        FixedDraws draws {{0.25f, 0.5f}};
        rotate(group, draws);
        Points expected {5, 3.75f, 7.5f, 3.75f, 10, 2.5f, 10, 0, 10, -5, 0, -5, 0, endY};
        // The gap from (0,0.01) to (0,0) is bridged by a straight cubic whose control points lie
        // on its ends. With endY = 0 the chain already meets its start and nothing is inserted.
        if (endY != 0.0f)
            expected.insert(expected.end(), {0, endY, 0, 0, 0, 0});
        expected.insert(expected.end(), {0, 2.5f, 2.5f, 3.75f, 5, 3.75f});
        EXPECT_EQ(group.pointLists[0].points, expected);
        EXPECT_EQ(draws.taken, 2);
        EXPECT_EQ(group.paths[0].start, (std::array<float, 2> {5, 3.75f}));
    }
}

struct RunCase
{
    const char *name;
    float u;
    int32_t secondLink;  // Y's link: 2 forward, 3 reversed
    Points yStored;
    // Expected paths: list index, start, end, link, closed.
    std::vector<std::tuple<uint64_t, Points, int32_t, bool>> paths;
    Points headList;  // the chosen member's list afterwards
    Points tailList;  // the appended list
};

// The run is 20 long. With u = 0.75 the seam lies at 15, which is 5 into Y, at (5,0). Y's second
// half then opens the run, X follows, and Y's first half is appended as a new path with a new
// list. The opening path takes link 0, or 1 when reversed, plus the closed flag; the others
// continue with 2 or 3.
TEST(ClosedPathStarts, ClosedRunIsSplitAndRotated)
{
    // X (0,0)->(10,0) starts the run and carries closed; Y returns to (0,0).
    const std::vector<RunCase> cases {
        {"seam in the second member", 0.75f, 2, {10, 0, 0, 0},
            {{1, {5, 0, 0, 0}, 0, true}, {0, {0, 0, 10, 0}, 2, false}, {2, {10, 0, 5, 0}, 2, false}},
            {5, 0, 0, 0}, {10, 0, 5, 0}},
        {"seam in the first member", 0.25f, 2, {10, 0, 0, 0},
            {{0, {5, 0, 10, 0}, 0, true}, {1, {10, 0, 0, 0}, 2, false}, {2, {0, 0, 5, 0}, 2, false}},
            {5, 0, 10, 0}, {0, 0, 5, 0}},
        // Y is stored (0,0)->(10,0) and drawn backwards: 2.5 along its drawn way is 7.5 along its stored one.
        {"seam in a reversed member", 0.625f, 3, {0, 0, 10, 0},
            {{1, {0, 0, 7.5f, 0}, 1, true}, {0, {0, 0, 10, 0}, 2, false}, {2, {7.5f, 0, 10, 0}, 3, false}},
            {0, 0, 7.5f, 0}, {7.5f, 0, 10, 0}},
    };
    for (const RunCase &c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionResult group = polylineGroup({{0, 0, 10, 0}, c.yStored});
        // Only the first member is marked closed; the point lists themselves stay open.
        group.paths[0].closed = true;
        group.paths[1].link = c.secondLink;
        FixedDraws draws {{c.u}};
        rotate(group, draws);
        // The sizes must hold before the loop indexes three paths and the new list.
        ASSERT_EQ(group.paths.size(), 3U);
        ASSERT_EQ(group.pointLists.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto &[list, ends, link, closed] = c.paths[i];
            const WorkingPath &path = group.paths[i];
            EXPECT_EQ(path.pointList, list);
            EXPECT_EQ(path.start, (std::array<float, 2> {ends[0], ends[1]}));
            EXPECT_EQ(path.end, (std::array<float, 2> {ends[2], ends[3]}));
            EXPECT_EQ(path.link, link);
            EXPECT_EQ(path.closed, closed);
        }
        // The chosen member keeps its list index with a shortened list, and the cut-off part goes
        // to index 2. Both are open, since each holds just one side of the seam.
        const uint64_t headIndex = std::get<0>(c.paths[0]);
        EXPECT_EQ(group.pointLists[headIndex].points, c.headList);
        EXPECT_FALSE(group.pointLists[headIndex].closed);
        EXPECT_EQ(group.pointLists[2].points, c.tailList);
        EXPECT_FALSE(group.pointLists[2].closed);
    }
}

TEST(ClosedPathStarts, ClosedFlagWithoutFollowersIsLeftAlone)
{
    ExtractionResult group = polylineGroup({{0, 0, 10, 0}, {10, 0, 0, 0}});
    group.paths[0].closed = true;  // list open, but the next path does not continue it
    const auto before = group.pointLists[0].points;
    FixedDraws draws {{0.5f}};
    rotate(group, draws);
    EXPECT_EQ(group.paths.size(), 2U);
    EXPECT_EQ(group.pointLists[0].points, before);
    // A skipped path uses up no value.
    EXPECT_EQ(draws.taken, 0);
}

TEST(ClosedPathStarts, SameSeedSameResultEveryCall)
{
    ExtractionResult group;
    group.polyline = true;
    for (int i = 0; i < 2; ++i) {
        group.pointLists.push_back({{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, true});
        group.paths.push_back(makeWorkingPath(group.pointLists.back(), group.pointLists.size() - 1));
    }
    // The copy is taken before the first call, because the call changes the group in place.
    ExtractionResult again = group;
    randomizeClosedPathStarts(group.paths, group, true, 42);
    randomizeClosedPathStarts(again.paths, again, true, 42);
    EXPECT_EQ(group.pointLists[0].points, again.pointLists[0].points);
    EXPECT_EQ(group.pointLists[1].points, again.pointLists[1].points);
    // Within one call the draws move on, so identical squares start apart.
    EXPECT_NE(group.pointLists[0].points, group.pointLists[1].points);
}

// A point is dropped only if both coordinates equal those of the last one: (1,3) shares x with
// (1,2) and is still added. An empty list takes any point.
TEST(ClosedPathStarts, AppendPointIfNew)
{
    Points points;
    appendPointIfNew(points, 1, 2);
    appendPointIfNew(points, 1, 2);
    appendPointIfNew(points, 1, 3);
    EXPECT_EQ(points, (Points {1, 2, 1, 3}));
}

}  // namespace
