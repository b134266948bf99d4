/*
 * Pins what the polygon clipper must do for its callers: boolean operations on closed rings and
 * open lines, signed area, growing and shrinking, and path simplification. Differences mostly run
 * through difference() and offsets through offset(), which build a fresh engine per call so that
 * no paths carry over; two tests reuse one engine to check Clear(). Many results are judged by
 * area, sorted end points or point counts, so the order of the returned points doesn't matter.
 */
#include "base/ClipperAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Inside the adapter's namespace rather than using it: the test files of the
// ground floor compile together, and its short names would reach the others.
namespace rv::base::clipper {

namespace {

// This corner order gives a positive area; the tests reverse the path when they need the other
// winding. The sides may differ in length.
Path64 square(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY)
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

// Area enclosed by the paths (outer rings count positive, holes negative).
double signedArea(const Paths64 &paths)
{
    // Shoelace sum: each edge adds a cross product, and the modulo joins the last point to the
    // first. For square(0, 0, 10, 10) the edges add 0, 100, 100 and 0, half of which is 100.
    double total = 0.0;
    for (const Path64 &path : paths) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Point64 &a = path[i];
            const Point64 &b = path[(i + 1) % path.size()];
            // Converted before multiplying, so large coordinates can't overflow int64_t.
            total += static_cast<double>(a.x) * static_cast<double>(b.y)
                - static_cast<double>(b.x) * static_cast<double>(a.y);
        }
    }
    return total / 2.0;
}

// Open pieces as sets of end points, so that the clipper's piece order and
// direction don't matter.
using Segment = std::pair<Point64, Point64>;

bool lessPoint(const Point64 &a, const Point64 &b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Keeps only the first and last point of each piece, the lesser first, and sorts the pieces. (150,
// 50) to (100, 50) becomes (100, 50) to (150, 50). Pieces must not be empty.
std::vector<Segment> pieceEnds(const Paths64 &pieces)
{
    std::vector<Segment> ends;
    for (const Path64 &piece : pieces) {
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
    const DifferenceRun run
        = difference({}, {{{-50, 50}, {150, 50}}}, {square(0, 0, 100, 100)}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    EXPECT_TRUE(run.closed.empty());
    const std::vector<Segment> expected {{{-50, 50}, {0, 50}}, {{100, 50}, {150, 50}}};
    EXPECT_EQ(pieceEnds(run.open), expected);
}

TEST(ClipperAdapter, FillRuleDecidesWhetherAHoleCovers)
{
    // The line lies wholly in the hole, where both rings wind once. A count of two is even, hence
    // open under EvenOdd, but not zero, hence filled under NonZero.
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
    // The clip reaches past the top and bottom, leaving exactly the left half, 50 by 100.
    const DifferenceRun run
        = difference({square(0, 0, 100, 100)}, {}, {square(50, -10, 150, 110)}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    EXPECT_TRUE(run.open.empty());
    EXPECT_DOUBLE_EQ(std::abs(signedArea(run.closed)), 50.0 * 100.0);

    const DifferenceRun hole = difference({square(-10, -10, 110, 110)}, {}, kRingWithHole, FillRule::EvenOdd);
    ASSERT_TRUE(hole.succeeded);
    // The frame around the ring plus the ring's hole.
    EXPECT_DOUBLE_EQ(std::abs(signedArea(hole.closed)), 120.0 * 120.0 - 100.0 * 100.0 + 40.0 * 40.0);
}

TEST(ClipperAdapter, KeepsCollinearPointsOfOpenSubjects)
{
    // With nothing to cut, the line keeps its two middle points, though they lie on the straight
    // between the ends.
    const DifferenceRun run = difference({}, {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}, {}, FillRule::NonZero);
    ASSERT_TRUE(run.succeeded);
    ASSERT_EQ(run.open.size(), 1u);
    EXPECT_EQ(run.open.front().size(), 4u);
}

TEST(ClipperAdapter, VeryLargeCoordinatesWork)
{
    // Products of such coordinates reach 10^24, far beyond int64_t. Under EvenOdd the inner square
    // is a hole in the large one, so only the stretch of the line with x from -1000 to 1000
    // survives.
    const int64_t big = 1'000'000'000'000;
    const DifferenceRun run = difference({}, {{{-5000, 0}, {5000, 1}}},
        {square(-big, -big, big, big), square(-1000, -1000, 1000, 1000)}, FillRule::EvenOdd);
    ASSERT_TRUE(run.succeeded);
    ASSERT_EQ(run.open.size(), 1u);
    EXPECT_LE(std::abs(run.open.front().front().x), 1000);
    EXPECT_LE(std::abs(run.open.front().back().x), 1000);
}

TEST(ClipperAdapter, ReportsFailureForCoordinatesOutOfRange)
{
    // 2^62 fits in int64_t but lies outside the range the clipper accepts. Execute then returns
    // false with empty results, whereas the offsetter throws for the same coordinate.
    const int64_t tooBig = int64_t {1} << 62;
    const DifferenceRun run
        = difference({square(0, 0, 10, 10)}, {}, {square(0, 0, tooBig, tooBig)}, FillRule::NonZero);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.closed.empty());
    EXPECT_TRUE(run.open.empty());
}

TEST(ClipperAdapter, NothingUsableToClipSucceedsEmpty)
{
    // A ring of two points has no area and a line of one point no length. Both are dropped without
    // counting as a failure.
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
    // Filled beforehand, so the test also shows that Execute replaces what its outputs held.
    Paths64 closed {square(0, 0, 1, 1)};
    Paths64 open {{{0, 0}, {1, 1}}};
    ASSERT_TRUE(clipper.Execute(ClipType::Difference, FillRule::NonZero, closed, open));
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(open.empty());
}

namespace {

Paths64 offset(const Paths64 &paths, double delta, JoinType join, EndType end = EndType::Polygon,
    double arcTolerance = 0.0)
{
    // The miter limit of 2 leaves square corners sharp: at a right angle the tip lies about 1.41
    // times the distance from the vertex. An arc tolerance of 0 lets the offsetter choose its own.
    ClipperOffset offsetter(2.0, arcTolerance);
    offsetter.AddPaths(paths, join, end);
    Paths64 solution;
    offsetter.Execute(delta, solution);
    return solution;
}

std::size_t vertexCount(const Paths64 &paths)
{
    std::size_t count = 0;
    for (const Path64 &path : paths)
        count += path.size();
    return count;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

TEST(ClipperAdapter, IntersectionKeepsTheSharedArea)
{
    Clipper64 clipper;
    clipper.AddSubject({square(0, 0, 100, 100)});
    clipper.AddClip({square(60, 50, 200, 200)});
    Paths64 shared;
    ASSERT_TRUE(clipper.Execute(ClipType::Intersection, FillRule::NonZero, shared));
    EXPECT_DOUBLE_EQ(Area(shared), 40.0 * 50.0);
}

TEST(ClipperAdapter, AreaIsSignedByWindingAndHolesSubtract)
{
    Path64 ccw = square(0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(Area(ccw), 100.0);
    std::reverse(ccw.begin(), ccw.end());
    EXPECT_DOUBLE_EQ(Area(ccw), -100.0);
    Path64 hole = square(2, 2, 4, 4);
    std::reverse(hole.begin(), hole.end());
    EXPECT_DOUBLE_EQ(Area(Paths64 {square(0, 0, 10, 10), hole}), 96.0);
    EXPECT_DOUBLE_EQ(Area(Path64 {{0, 0}, {5, 5}}), 0.0);
}

// A 10,000-unit square grown by 1,000: each join shapes its corners.
TEST(ClipperAdapter, JoinTypesShapeTheCorners)
{
    struct Case
    {
        JoinType join;
        double expectedArea;
        double tolerance;
    };
    const double side = 12000.0;
    // A miter join keeps the full 12,000 square. A square join cuts a tip of height (√2 - 1) ·
    // 1,000, about 414, off each corner, and a right-angled tip of height h has area h². A round
    // join leaves a quarter circle of each 1,000 by 1,000 corner.
    const Case cases[] {
        {JoinType::Miter, side * side, 1.0},
        // Corners cut square at the offset distance from the vertex.
        {JoinType::Square, side * side - 4.0 * std::pow((std::sqrt(2.0) - 1.0) * 1000.0, 2.0), 1000.0},
        // Arcs are chords within the automatic tolerance of the true circle.
        {JoinType::Round, side * side - 4.0 * (1000.0 * 1000.0 - kPi * 1000.0 * 1000.0 / 4.0), 5000.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.join));
        const Paths64 grown = offset({square(0, 0, 10000, 10000)}, 1000.0, c.join);
        ASSERT_EQ(grown.size(), 1u);
        EXPECT_NEAR(Area(grown), c.expectedArea, c.tolerance);
    }
}

TEST(ClipperAdapter, OffsetSignDecidesGrowOrShrinkWhateverTheWinding)
{
    Path64 clockwise = square(0, 0, 10000, 10000);
    std::reverse(clockwise.begin(), clockwise.end());
    for (const Path64 &path : {square(0, 0, 10000, 10000), clockwise}) {
        EXPECT_DOUBLE_EQ(std::abs(Area(offset({path}, 1000.0, JoinType::Miter))), 12000.0 * 12000.0);
        EXPECT_DOUBLE_EQ(std::abs(Area(offset({path}, -1000.0, JoinType::Miter))), 8000.0 * 8000.0);
    }
}

TEST(ClipperAdapter, RoundEndsWidenAnOpenPathIntoAStadium)
{
    // Expected are a rectangle of 100,000 by 10,000 and two half circles of radius 5,000; the arcs
    // are chords, so 0.1% of the rectangle is allowed.
    const Paths64 stroke = offset({{{0, 0}, {100000, 0}}}, 5000.0, JoinType::Round, EndType::Round);
    ASSERT_EQ(stroke.size(), 1u);
    EXPECT_NEAR(Area(stroke), 100000.0 * 10000.0 + kPi * 5000.0 * 5000.0, 0.001 * 100000.0 * 10000.0);
}

// Without a tolerance the offsetter picks one from the distance, so large
// distances on a fine grid don't produce arcs of needless thousands of points.
TEST(ClipperAdapter, AutomaticArcToleranceGrowsWithTheDistance)
{
    const double radius = 3'000'000.0;
    // A single point with round ends grows into a circle. At this radius the automatic tolerance
    // is log10(3,000,002) · 0.25, about 1.62. The number of chords falls with the square root of
    // the tolerance, so about 2.5 times fewer are needed than at 0.25.
    const Paths64 automatic = offset({{{0, 0}}}, radius, JoinType::Round, EndType::Round);
    const Paths64 quarterUnit = offset({{{0, 0}}}, radius, JoinType::Round, EndType::Round, 0.25);
    ASSERT_EQ(automatic.size(), 1u);
    ASSERT_EQ(quarterUnit.size(), 1u);
    EXPECT_LT(vertexCount(automatic) * 2, vertexCount(quarterUnit));
    // Still a circle: on average the chords stay within the tolerance.
    const double tolerance = std::log10(2.0 + radius) * 0.25;
    EXPECT_LE(kPi * radius * radius - Area(automatic), 2.0 * kPi * radius * tolerance);
}

TEST(ClipperAdapter, ReusedOffsetterForgetsClearedPaths)
{
    ClipperOffset offsetter(2.0, 0.0);
    offsetter.AddPath(square(0, 0, 10000, 10000), JoinType::Miter, EndType::Polygon);
    Paths64 first;
    offsetter.Execute(1000.0, first);
    // Without this the larger first square would still cover the second, and the area would stay
    // 12,000 by 12,000.
    offsetter.Clear();
    offsetter.AddPath(square(0, 0, 5000, 5000), JoinType::Miter, EndType::Polygon);
    Paths64 second;
    offsetter.Execute(1000.0, second);
    EXPECT_DOUBLE_EQ(Area(first), 12000.0 * 12000.0);
    EXPECT_DOUBLE_EQ(Area(second), 7000.0 * 7000.0);
}

TEST(ClipperAdapter, OffsetThrowsWhenItCantWork)
{
    const int64_t tooBig = int64_t {1} << 62;
    EXPECT_THROW(offset({square(0, 0, tooBig, tooBig)}, 10.0, JoinType::Round), Clipper2Exception);
    EXPECT_THROW(offset({square(0, 0, 10, 10)}, std::nan(""), JoinType::Round), Clipper2Exception);
}

TEST(ClipperAdapter, SimplifyPathDropsNearCollinearInteriorPointsAndKeepsTheEnds)
{
    struct Case
    {
        const char *name;
        Path64 path;
        double epsilon;
        Path64 expected;
    };
    // The path of three points comes back whole even though epsilon covers its middle one. The
    // bump of 40 also saves its neighbours: (10, 0) is about 8.9 from the line between (0, 0) and
    // (20, 40), more than 5. On the ring, (0, 1) stays within 2 of the first point because it is
    // the end.
    const Case cases[] {
        {"short paths stay", {{0, 0}, {5, 100}, {10, 0}}, 1000.0, {{0, 0}, {5, 100}, {10, 0}}},
        {"collinear points go", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 1.0, {{0, 0}, {30, 0}}},
        {"a bump within epsilon goes", {{0, 0}, {10, 0}, {20, 4}, {30, 0}, {40, 0}}, 5.0, {{0, 0}, {40, 0}}},
        {"a bump beyond epsilon stays", {{0, 0}, {10, 0}, {20, 40}, {30, 0}, {40, 0}}, 5.0,
            {{0, 0}, {10, 0}, {20, 40}, {30, 0}, {40, 0}}},
        {"ends stay on a closed ring", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, 2.0,
            {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}},
        {"a zigzag within epsilon collapses", {{0, 0}, {10, 1}, {20, -1}, {30, 1}, {40, 0}}, 2.0,
            {{0, 0}, {40, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SimplifyPath(c.path, c.epsilon), c.expected);
    }
}

}  // namespace rv::base::clipper
