/*
 * Runs the adapter's Difference operation on small shapes whose results can be worked out by hand.
 * Each case goes through difference(), which returns the success flag together with the closed and
 * the open results. Open results are compared as sorted end points and closed ones by their area,
 * so the tests don't depend on the order or direction in which the clipper returns its paths. The
 * last cases cover huge coordinates, refused input and reuse of a clipper.
 */
#include <gtest/gtest.h>

#include "tracewright/geometry/ClipperAdapter.h"

#include <algorithm>
#include <cstdlib>

using namespace tracewright::clipper;

namespace {

// The corners run so that signedArea() is positive. All squares wind the same way, which the fill
// rule tests rely on when one square lies inside another.
Path64 square(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY)
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

// Area enclosed by the paths (outer rings count positive, holes negative).
double signedArea(const Paths64 &paths)
{
    double total = 0.0;
    for (const Path64 &path : paths) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Point64 &a = path[i];
            // The modulo joins the last point back to the first, as the paths don't repeat their
            // starting point.
            const Point64 &b = path[(i + 1) % path.size()];
            // Each factor is made a double before multiplying, because coordinates near 1e12 give
            // products near 1e24, far beyond int64_t.
            total += static_cast<double>(a.x) * static_cast<double>(b.y)
                - static_cast<double>(b.x) * static_cast<double>(a.y);
        }
    }
    return total / 2.0;
}

// Open pieces as sets of end points, so that the clipper's piece order and
// direction don't matter.
using Segment = std::pair<Point64, Point64>;

// Orders by x and then by y, a strict order as std::sort needs.
bool lessPoint(const Point64 &a, const Point64 &b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

std::vector<Segment> pieceEnds(const Paths64 &pieces)
{
    std::vector<Segment> ends;
    for (const Path64 &piece : pieces) {
        // Only the ends are kept, and front() and back() need a piece with at least one point. The
        // smaller end goes first, so a piece traced from right to left compares equal to the same
        // piece traced from left to right.
        Segment segment {piece.front(), piece.back()};
        if (lessPoint(segment.second, segment.first))
            std::swap(segment.first, segment.second);
        ends.push_back(segment);
    }
    std::sort(ends.begin(), ends.end(), [](const Segment &a, const Segment &b) {
        return a.first != b.first ? lessPoint(a.first, b.first) : lessPoint(a.second, b.second);
    });
    return ends;
}

struct DifferenceRun
{
    bool succeeded = false;
    Paths64 closed;
    Paths64 open;
};

DifferenceRun difference(
    const Paths64 &subjects, const Paths64 &openSubjects, const Paths64 &clips, FillRule rule)
{
    Clipper64 clipper;
    clipper.AddSubject(subjects);
    clipper.AddOpenSubject(openSubjects);
    clipper.AddClip(clips);
    DifferenceRun run;
    run.succeeded = clipper.Execute(ClipType::Difference, rule, run.closed, run.open);
    return run;
}

// A ring with a hole wound the same way: filled under NonZero, open under EvenOdd.
const Paths64 kRingWithHole {square(0, 0, 100, 100), square(30, 30, 70, 70)};

}  // namespace

TEST(ClipperAdapter, OpenSubjectLosesThePartInsideTheClip)
{
    // The line runs from x = -50 to 150 and the square covers 0 to 100, so 50 units are left on
    // either side.
    const DifferenceRun run
        = difference({}, {{{-50, 50}, {150, 50}}}, {square(0, 0, 100, 100)}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    EXPECT_TRUE(run.closed.empty());
    const std::vector<Segment> expected {{{-50, 50}, {0, 50}}, {{100, 50}, {150, 50}}};
    EXPECT_EQ(pieceEnds(run.open), expected);
}

TEST(ClipperAdapter, FillRuleDecidesWhetherAHoleCovers)
{
    // The line lies inside the hole, which spans 30 to 70, so both squares surround it. Two is
    // even, hence uncovered under EvenOdd, but a winding of two is not zero, hence covered under
    // NonZero.
    const Paths64 line {{{40, 50}, {60, 50}}};
    const DifferenceRun evenOdd = difference({}, line, kRingWithHole, FillRule::EvenOdd);
    ASSERT_TRUE(evenOdd.succeeded);
    const std::vector<Segment> wholeLine {{{40, 50}, {60, 50}}};
    EXPECT_EQ(pieceEnds(evenOdd.open), wholeLine);

    const DifferenceRun nonZero = difference({}, line, kRingWithHole, FillRule::NonZero);
    ASSERT_TRUE(nonZero.succeeded);
    EXPECT_TRUE(nonZero.open.empty());
}

TEST(ClipperAdapter, ClosedSubjectKeepsTheUncoveredArea)
{
    // The clip covers x from 50 on and reaches 10 past the square above and below, which leaves
    // the left half. The absolute area is compared because the winding of the result is not fixed
    // here.
    const DifferenceRun run
        = difference({square(0, 0, 100, 100)}, {}, {square(50, -10, 150, 110)}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    EXPECT_TRUE(run.open.empty());
    EXPECT_DOUBLE_EQ(std::abs(signedArea(run.closed)), 50.0 * 100.0);

    // That is 14400 - 10000 + 1600 = 6000; the hole counts only because EvenOdd leaves it
    // uncovered.
    const DifferenceRun hole = difference({square(-10, -10, 110, 110)}, {}, kRingWithHole, FillRule::EvenOdd);
    ASSERT_TRUE(hole.succeeded);
    // The frame around the ring plus the ring's hole.
    EXPECT_DOUBLE_EQ(std::abs(signedArea(hole.closed)), 120.0 * 120.0 - 100.0 * 100.0 + 40.0 * 40.0);
}

TEST(ClipperAdapter, KeepsCollinearPointsOfOpenSubjects)
{
    // With no clip the line must come back with all four points, though the middle two add nothing
    // to its shape.
    const DifferenceRun run = difference({}, {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}, {}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    ASSERT_EQ(run.open.size(), 1u);
    EXPECT_EQ(run.open.front().size(), 4u);
}

TEST(ClipperAdapter, VeryLargeCoordinatesWork)
{
    const int64_t big = 1'000'000'000'000;
    // Under EvenOdd the inner square is a hole in the huge one, so only the part of the line
    // within 1000 of the centre survives. Products of these coordinates don't fit in 64 bits.
    const DifferenceRun run = difference({}, {{{-5000, 0}, {5000, 1}}},
        {square(-big, -big, big, big), square(-1000, -1000, 1000, 1000)}, FillRule::EvenOdd);
    ASSERT_TRUE(run.succeeded);
    ASSERT_EQ(run.open.size(), 1u);
    EXPECT_LE(std::abs(run.open.front().front().x), 1000);
    EXPECT_LE(std::abs(run.open.front().back().x), 1000);
}

TEST(ClipperAdapter, ReportsFailureForCoordinatesOutOfRange)
{
    // 2^62 still fits in int64_t but is more than the clipper accepts. The failure has to arrive
    // as a false result with both outputs empty.
    const int64_t tooBig = int64_t {1} << 62;
    const DifferenceRun run
        = difference({square(0, 0, 10, 10)}, {}, {square(0, 0, tooBig, tooBig)}, FillRule::NonZero);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.closed.empty());
    EXPECT_TRUE(run.open.empty());
}

TEST(ClipperAdapter, NothingUsableToClipSucceedsEmpty)
{
    // A closed path of two points has no area and an open path of one point has no length. Such
    // input counts as nothing to clip, not as a failure.
    const DifferenceRun run = difference({{{0, 0}, {10, 10}}}, {{{5, 5}}}, {}, FillRule::EvenOdd);
    EXPECT_TRUE(run.succeeded);
    EXPECT_TRUE(run.closed.empty());
    EXPECT_TRUE(run.open.empty());
}

TEST(ClipperAdapter, ClearForgetsEveryPath)
{
    Clipper64 clipper;
    clipper.AddSubject({square(0, 0, 10, 10)});
    clipper.AddOpenSubject({{{0, 0}, {5, 5}}});
    clipper.Clear();
    // The outputs start out filled, so finding them empty shows that Execute() replaces old
    // contents as well as that Clear() dropped the inputs.
    Paths64 closed {square(0, 0, 1, 1)};
    Paths64 open {{{0, 0}, {1, 1}}};
    ASSERT_TRUE(clipper.Execute(ClipType::Difference, FillRule::NonZero, closed, open));
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(open.empty());
}
