/*
 * Checks PolygonOffsetter: single offsets, concentric infill with and without holes, and the
 * static measuring and simplifying helpers. Shapes are mostly axis-aligned squares, so each
 * expected ring follows from its side length: an inward step d takes 2d off the side. Infill
 * repeats such steps until a ring falls below the minimum area, which is 1 by default. Results
 * pass through an integer grid, so coordinates are compared within a few grid steps, and areas by
 * absolute value where the winding may differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "OffsetExpectations.h"
#include "tracewright/geometry/ClipperAdapter.h"
#include "tracewright/geometry/PolygonOffsetter.h"

using namespace tracewright::geometry;

using namespace offset_expectations;

namespace {

// One step of the integer grid, in millimetres.
constexpr double kGrid = 1e-6;

// Vertices run counterclockwise with y pointing up, which calculate_area() reports as a positive
// area. The winding checks below depend on this order.
Polygon2D square(double minX, double minY, double side)
{
    return {{minX, minY}, {minX + side, minY}, {minX + side, minY + side}, {minX, minY + side}};
}

// Takes its argument by value because reverse_polygon() works in place; the caller's polygon keeps
// its order.
Polygon2D reversed(Polygon2D polygon)
{
    PolygonOffsetter::reverse_polygon(polygon);
    return polygon;
}

// An axis-aligned square ring: bounds centred on (5, 5) with the given side.
void expectCentredSquare(const Polygon2D &ring, double side)
{
    const Box box = boundsOf(ring);
    const double half = side / 2.0;
    EXPECT_NEAR(box.minX, 5.0 - half, 2 * kGrid);
    EXPECT_NEAR(box.minY, 5.0 - half, 2 * kGrid);
    EXPECT_NEAR(box.maxX, 5.0 + half, 2 * kGrid);
    EXPECT_NEAR(box.maxY, 5.0 + half, 2 * kGrid);
    // The bounds alone would also fit a ring with cut or rounded corners; the area rules that out.
    // The absolute value accepts either winding.
    EXPECT_NEAR(std::abs(PolygonOffsetter::calculate_area(ring)), side * side, 1e-4);
}

// Measures each ring by the width of its bounds, in result order, so a test can compare the
// sequence of steps with a plain list of numbers.
std::vector<double> ringSides(const OffsetResult &result)
{
    std::vector<double> sides;
    for (const Polygon2D &ring : result.rings) {
        const Box box = boundsOf(ring);
        sides.push_back(box.maxX - box.minX);
    }
    return sides;
}

}  // namespace

TEST(PolygonOffsetter, InfillOfASquareStepsInwardsUntilARingIsTooSmall)
{
    // Clockwise input fills the same way.
    for (const Polygon2D &boundary : {square(0, 0, 10), reversed(square(0, 0, 10))}) {
        PolygonOffsetter offsetter;
        const OffsetResult result = offsetter.generate_concentric_infill(boundary, 1.0);
        ASSERT_TRUE(result.success);
        EXPECT_TRUE(result.error_message.empty());
        ASSERT_EQ(result.ring_count, 5u);
        ASSERT_EQ(result.rings.size(), 5u);
        // The first ring is the boundary itself, unchanged down to its winding and starting
        // vertex; it has not been through the integer grid.
        EXPECT_EQ(result.rings.front(), boundary);
        // At brush width 1 the default step is 0.95, so each side is 1.9 shorter than the last.
        // After 2.4 comes 0.5, whose area of 0.25 is below the minimum, and the infill stops.
        const double sides[] {10.0, 8.1, 6.2, 4.3, 2.4};
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            expectCentredSquare(result.rings[i], sides[i]);
        }
        // The sides add up to 31, and four times that is 124: the boundary counts towards the
        // length.
        EXPECT_NEAR(result.total_length, 124.0, 1e-5);
    }
}

TEST(PolygonOffsetter, IterationLimitCountsTheBoundaryAsTheFirstRound)
{
    struct Case
    {
        std::size_t maxIterations;
        std::size_t expectedRings;
    };
    // A limit of 0 means no limit: it gives the same five rings as 50, where the minimum area ends
    // the infill first. A limit of 3 leaves the boundary and two inward steps.
    for (const Case c : {Case {0, 5}, Case {1, 1}, Case {3, 3}, Case {50, 5}}) {
        SCOPED_TRACE(c.maxIterations);
        OffsetConfig config;
        config.max_iterations = c.maxIterations;
        PolygonOffsetter offsetter(config);
        const OffsetResult result = offsetter.generate_concentric_infill(square(0, 0, 10), 1.0);
        EXPECT_EQ(result.ring_count, c.expectedRings);
    }
}

TEST(PolygonOffsetter, InfillStepFollowsTheSpacingSettings)
{
    OffsetConfig config;
    config.spacing_factor = 1.0;
    config.spacing_offset = 0.5;
    // The step is brush width times factor plus offset: 1.0 * 1.0 + 0.5 = 1.5, which takes 3 off
    // the side each round.
    PolygonOffsetter offsetter(config);
    const OffsetResult result = offsetter.generate_concentric_infill(square(0, 0, 10), 1.0);
    // Step 1.5: sides 10, 7, 4, then 1 × 1, exactly the minimum area, is kept.
    const std::vector<double> expected {10.0, 7.0, 4.0, 1.0};
    const std::vector<double> sides = ringSides(result);
    ASSERT_EQ(sides.size(), expected.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
        EXPECT_NEAR(sides[i], expected[i], 2 * kGrid);
}

TEST(PolygonOffsetter, ReversingInnerRingsSparesTheBoundaryAndTheFirstRoundAroundHoles)
{
    OffsetConfig config;
    config.reverse_inner_rings = true;
    PolygonOffsetter offsetter(config);
    const OffsetResult plain = offsetter.generate_concentric_infill(square(0, 0, 10), 1.0);
    ASSERT_EQ(plain.ring_count, 5u);
    EXPECT_FALSE(PolygonOffsetter::is_clockwise(plain.rings[0]));
    for (std::size_t i = 1; i < plain.rings.size(); ++i)
        EXPECT_TRUE(PolygonOffsetter::is_clockwise(plain.rings[i])) << i;

    // The hole lies wholly outside the boundary, so it changes no ring and the test sees just the
    // reversal in the variant with holes.
    const Polygon2D farHole = square(20, 20, 2);
    const OffsetResult withHoles
        = offsetter.generate_concentric_infill_with_holes(square(0, 0, 10), {farHole}, 1.0);
    // Four rings and not five: with holes, the result starts one step inside the boundary instead
    // of with the boundary itself. Ring 0 is therefore the first inward step, and it keeps its
    // winding.
    ASSERT_EQ(withHoles.ring_count, 4u);
    EXPECT_FALSE(PolygonOffsetter::is_clockwise(withHoles.rings[0]));
    for (std::size_t i = 1; i < withHoles.rings.size(); ++i)
        EXPECT_TRUE(PolygonOffsetter::is_clockwise(withHoles.rings[i])) << i;
}

TEST(PolygonOffsetter, InfillAroundACentredHoleRingsTheHoleWithRoundCorners)
{
    PolygonOffsetter offsetter;
    const OffsetResult result
        = offsetter.generate_concentric_infill_with_holes(square(0, 0, 10), {square(4, 4, 2)}, 1.0);
    ASSERT_TRUE(result.success);
    ASSERT_GE(result.ring_count, 2u);
    EXPECT_EQ(result.ring_count, result.rings.size());

    // The first round: the outline one step in, and a ring one step around the hole.
    const Polygon2D *outer = &result.rings[0];
    const Polygon2D *aroundHole = &result.rings[1];
    // The order of the two rings within a round is not relied on. The outline has the larger area,
    // 8.1 * 8.1 = 65.61, so comparing areas tells them apart.
    if (std::abs(PolygonOffsetter::calculate_area(*outer))
        < std::abs(PolygonOffsetter::calculate_area(*aroundHole)))
        std::swap(outer, aroundHole);
    expectCentredSquare(*outer, 8.1);
    const Box box = boundsOf(*aroundHole);
    // The hole spans 4 to 6 and its ring lies one step of 0.95 further out, from 3.05 to 6.95.
    EXPECT_NEAR(box.minX, 4.0 - 0.95, 2 * kGrid);
    EXPECT_NEAR(box.maxY, 6.0 + 0.95, 2 * kGrid);
    // More than four vertices shows that the corners are arcs; a mitred ring would have just four.
    EXPECT_GT(aroundHole->size(), 4u);
    expectRoundCorneredSquareArea(std::abs(PolygonOffsetter::calculate_area(*aroundHole)), 2.0, 0.95);
    // Wound against the outline: it bounds a hole.
    EXPECT_NE(PolygonOffsetter::is_clockwise(*outer), PolygonOffsetter::is_clockwise(*aroundHole));

    // Every ring lies within the boundary, and the rounds end.
    double length = 0.0;
    for (const Polygon2D &ring : result.rings) {
        const Box ringBox = boundsOf(ring);
        // The outermost ring is one step inside the boundary, so x stays between 0.95 and 9.05 for
        // each ring.
        EXPECT_GE(ringBox.minX, 0.95 - 2 * kGrid);
        EXPECT_LE(ringBox.maxX, 9.05 + 2 * kGrid);
        length += PolygonOffsetter::calculate_perimeter(ring);
    }
    EXPECT_NEAR(result.total_length, length, 1e-9);
}

TEST(PolygonOffsetter, HolesOutsideTheBoundaryOrTooShortLeaveThePlainRings)
{
    struct Case
    {
        const char *name;
        std::vector<Polygon2D> holes;
    };
    // None of these holes may affect the result: one lies outside, one has too few points to
    // enclose an area, and the last list is empty.
    const Case cases[] {
        {"outside", {square(20, 20, 2)}},
        {"two points", {{{4, 4}, {6, 6}}}},
        {"none", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PolygonOffsetter offsetter;
        const OffsetResult result
            = offsetter.generate_concentric_infill_with_holes(square(0, 0, 10), c.holes, 1.0);
        ASSERT_TRUE(result.success);
        const std::vector<double> expected {8.1, 6.2, 4.3, 2.4};
        const std::vector<double> sides = ringSides(result);
        ASSERT_EQ(sides.size(), expected.size());
        for (std::size_t i = 0; i < sides.size(); ++i)
            EXPECT_NEAR(sides[i], expected[i], 2 * kGrid);
        // The sides 8.1, 6.2, 4.3 and 2.4 add up to 21, giving 84. That is 40 less than the plain
        // infill, the perimeter of the boundary left out here.
        EXPECT_NEAR(result.total_length, 84.0, 1e-5);
    }
}

// Runs each bad input through both infill methods. A failure must leave the rings, count and
// length empty or zero, so that a caller who misses the flag finds no partial result.
TEST(PolygonOffsetter, InfillFailuresComeInOrderAndCarryNothing)
{
    struct Case
    {
        const char *name;
        Polygon2D boundary;
        std::vector<Polygon2D> holes;
        double brushWidth;
        std::string plainError;
        std::string holesError;
    };
    const std::string tooFew = "Boundary polygon must have at least 3 points";
    const std::string badWidth = "Brush width must be positive";
    // The first case breaks two rules at once and expects the point count error, which fixes the
    // order of the checks. NaN is listed separately because it compares false with everything: a
    // test for width <= 0 would let it through.
    const Case cases[] {
        {"two points and a bad width", {{0, 0}, {1, 1}}, {}, -1.0, tooFew, tooFew},
        {"zero width", square(0, 0, 10), {}, 0.0, badWidth, badWidth},
        {"negative width", square(0, 0, 10), {}, -2.0, badWidth, badWidth},
        {"width not a number", square(0, 0, 10), {}, std::nan(""), badWidth, badWidth},
        {"hole covering all", square(0, 0, 10), {square(-1, -1, 12)}, 1.0, "",
            "Failed to create region with holes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PolygonOffsetter offsetter;
        const OffsetResult results[] {offsetter.generate_concentric_infill(c.boundary, c.brushWidth),
            offsetter.generate_concentric_infill_with_holes(c.boundary, c.holes, c.brushWidth)};
        const std::string expected[] {c.plainError, c.holesError};
        for (int i = 0; i < 2; ++i) {
            // An empty expected error marks a method that is not checked for this case: the plain
            // infill takes no holes, so a hole covering everything does not concern it.
            if (expected[i].empty())
                continue;
            EXPECT_FALSE(results[i].success);
            EXPECT_EQ(results[i].error_message, expected[i]);
            EXPECT_TRUE(results[i].rings.empty());
            EXPECT_EQ(results[i].ring_count, 0u);
            EXPECT_EQ(results[i].total_length, 0.0);
        }
    }
}

TEST(PolygonOffsetter, OffsetGrowsWithRoundCornersAndDropsWhatIsTooSmall)
{
    struct Case
    {
        const char *name;
        Polygon2D polygon;
        double distance;
        std::size_t expectedPolygons;
        double expectedArea;  // 0: a unit square grown by 1 with round corners
    };
    // A positive distance grows and a negative one shrinks, whichever way the input is wound.
    // Shrinking the unit square by 0.4 leaves 0.2 * 0.2 = 0.04, under the minimum area, while 0.6
    // leaves nothing at all. Sides 1.99 and 2.01 shrink to 0.99 and 1.01, with areas 0.9801 and
    // 1.0201 on either side of the minimum.
    const Case cases[] {
        {"grow", square(0, 0, 1), 1.0, 1, 0.0},
        {"grow clockwise", reversed(square(0, 0, 1)), 1.0, 1, 0.0},
        {"shrink below the minimum area", square(0, 0, 1), -0.4, 0, 0.0},
        {"shrink clockwise below the minimum area", reversed(square(0, 0, 1)), -0.4, 0, 0.0},
        {"shrink away", square(0, 0, 1), -0.6, 0, 0.0},
        {"just below the minimum area", square(0, 0, 1.99), -0.5, 0, 0.0},
        {"just above the minimum area", square(0, 0, 2.01), -0.5, 1, 1.01 * 1.01},
        {"too few points", {{0, 0}, {10, 0}}, 1.0, 0, 0.0},
    };
    PolygonOffsetter offsetter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Polygon2D> result = offsetter.offset_polygon(c.polygon, c.distance);
        // Has to be an assertion that ends the test: the code below calls front(), which is
        // undefined on an empty result.
        ASSERT_EQ(result.size(), c.expectedPolygons);
        if (result.empty())
            continue;
        const double area = std::abs(PolygonOffsetter::calculate_area(result.front()));
        if (c.expectedArea == 0.0)
            expectRoundCorneredSquareArea(area, 1.0, 1.0);
        else
            EXPECT_NEAR(area, c.expectedArea, 0.01);
    }
    const std::vector<Polygon2D> grown = offsetter.offset_polygon(square(0, 0, 1), 1.0);
    const Box box = boundsOf(grown.front());
    EXPECT_NEAR(box.minX, -1.0, 2 * kGrid);
    EXPECT_NEAR(box.maxY, 2.0, 2 * kGrid);
    // Each of the four corners becomes an arc with at least two end points, hence eight vertices
    // or more.
    EXPECT_GE(grown.front().size(), 8u);
}

TEST(PolygonOffsetter, JoinTypeMapsEachSettingToItsCorner)
{
    struct Case
    {
        int joinType;
        double expectedArea;  // 0: round corners
    };
    // Setting 0 rounds the corners and 1 extends them to a full 3 by 3 square. Setting 2 cuts each
    // corner at distance 1 from the original vertex: the tip is sqrt(2) away, so a right triangle
    // of height sqrt(2) - 1 is lost, whose area is that height squared, and 8.31 remains. The
    // unknown value 7 falls back to round.
    const Case cases[] {
        {0, 0.0},
        {1, 9.0},
        {2, 9.0 - 4.0 * (std::sqrt(2.0) - 1.0) * (std::sqrt(2.0) - 1.0)},
        {7, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.joinType);
        OffsetConfig config;
        config.join_type = c.joinType;
        // A fine tolerance tells round corners from square ones.
        config.arc_tolerance = 0.001;
        PolygonOffsetter offsetter(config);
        const std::vector<Polygon2D> result = offsetter.offset_polygon(square(0, 0, 1), 1.0);
        ASSERT_EQ(result.size(), 1u);
        // Round corners give the unit square, four 1 by 1 strips along its sides and four quarter
        // circles of radius 1: 1 + 4 + pi = 8.14. The square-cut result is 0.17 larger, well
        // beyond the tolerance of 0.01.
        const double expected = c.expectedArea == 0.0 ? 1.0 + 4.0 + kPi : c.expectedArea;
        // The area is taken with its sign, so this also checks that a counterclockwise input gives
        // a counterclockwise result.
        EXPECT_NEAR(PolygonOffsetter::calculate_area(result.front()), expected, 0.01);
    }
}

TEST(PolygonOffsetter, SetConfigReplacesTheSettingsForLaterOffsets)
{
    PolygonOffsetter offsetter;
    // Taken with the default settings first, so that the same two calls after set_config() show
    // the effect of each changed value.
    EXPECT_TRUE(offsetter.offset_polygon(square(0, 0, 1), -0.4).empty());
    const std::size_t coarseVertices = offsetter.offset_polygon(square(0, 0, 1), 1.0).front().size();

    OffsetConfig config;
    config.min_area = 0.01;
    config.arc_tolerance = 0.001;
    offsetter.set_config(config);
    EXPECT_EQ(offsetter.get_config().min_area, 0.01);
    EXPECT_EQ(offsetter.get_config().arc_tolerance, 0.001);
    const std::vector<Polygon2D> small = offsetter.offset_polygon(square(0, 0, 1), -0.4);
    ASSERT_EQ(small.size(), 1u);
    // The side is 1 - 2 * 0.4 = 0.2, so the area is 0.04: below the default minimum, above the new
    // one of 0.01.
    EXPECT_NEAR(PolygonOffsetter::calculate_area(small.front()), 0.04, 1e-5);
    // A smaller arc tolerance splits the same round corners into more and shorter edges.
    EXPECT_GT(offsetter.offset_polygon(square(0, 0, 1), 1.0).front().size(), 2 * coarseVertices);
}

TEST(PolygonOffsetter, RepeatedAndSeparateOffsettersGiveTheSameResult)
{
    PolygonOffsetter first;
    PolygonOffsetter second;
    const std::vector<Polygon2D> once = first.offset_polygon(square(0, 0, 3), 0.5);
    // An unrelated offset in between: if the offsetter kept paths from one call to the next, the
    // repeated call below would differ from the first.
    first.offset_polygon(square(50, 50, 7), -1.0);
    EXPECT_EQ(first.offset_polygon(square(0, 0, 3), 0.5), once);
    EXPECT_EQ(second.offset_polygon(square(0, 0, 3), 0.5), once);
}

TEST(PolygonOffsetter, CoordinatesBeyondTheClipperRangeThrow)
{
    PolygonOffsetter offsetter;
    // With a grid step of 1e-6 the side becomes 1e19 steps, more than a signed 64-bit integer can
    // hold (about 9.22e18). The call must throw and not wrap around to a wrong polygon.
    EXPECT_THROW(offsetter.offset_polygon(square(0, 0, 1e13), 1.0), tracewright::clipper::Clipper2Exception);
}

TEST(PolygonOffsetter, MeasuresOfSmallPolygons)
{
    Polygon2D unit = square(0, 0, 1);
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_area(unit), 1.0);
    EXPECT_FALSE(PolygonOffsetter::is_clockwise(unit));
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_perimeter(unit), 4.0);
    PolygonOffsetter::reverse_polygon(unit);
    // Reversal swaps the whole sequence, so the former last vertex (0, 1) comes first; the
    // starting vertex is not kept.
    EXPECT_EQ(unit.front(), (Point2D {0, 1}));
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_area(unit), -1.0);
    EXPECT_TRUE(PolygonOffsetter::is_clockwise(unit));

    const Polygon2D twoPoints {{0, 0}, {3, 4}};
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_area(twoPoints), 0.0);
    EXPECT_FALSE(PolygonOffsetter::is_clockwise(twoPoints));
    // The perimeter includes the closing edge, so the segment of length 5 counts there and back. A
    // single point has no length.
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_perimeter(twoPoints), 10.0);
    EXPECT_DOUBLE_EQ(PolygonOffsetter::calculate_perimeter({{3, 4}}), 0.0);
}

TEST(PolygonOffsetter, SimplifyKeepsTheEndsAndShortPolygons)
{
    const Polygon2D triangle {{0, 0}, {10, 0}, {5, 0.001}};
    // A polygon of three points comes back unchanged even at tolerance 100, far above the 0.001
    // height of its last vertex; thinning it would leave no area.
    EXPECT_EQ(PolygonOffsetter::simplify_polygon(triangle, 100.0), triangle);

    // The second vertex lies 0.001 off the line between its neighbours, within the tolerance of
    // 0.01, so it is the one removed. The corners are much further from any chord.
    const Polygon2D withBump {{0, 0}, {5, 0.001}, {10, 0}, {10, 10}, {0, 10}};
    const Polygon2D simplified = PolygonOffsetter::simplify_polygon(withBump, 0.01);
    const Polygon2D expected {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(simplified, expected);
}

// Coordinates go to the grid truncated toward zero, and come back from it.
TEST(PolygonOffsetter, GridTruncatesTowardZero)
{
    // The first vertex is 1.9 grid steps from zero on each axis, with opposite signs. Truncation
    // gives 1 and -1; rounding would give 2 and -2, and rounding down would give 1 and -2, so the
    // pair tells the three apart.
    const Polygon2D polygon {{0.0000019, -0.0000019}, {10, 0}, {10, 10}, {0, 10}};
    // At tolerance 0 the four corners stay, and the trip to the grid and back is the only change
    // left to see.
    const Polygon2D back = PolygonOffsetter::simplify_polygon(polygon, 0.0);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_DOUBLE_EQ(back.front().x, 0.000001);
    EXPECT_DOUBLE_EQ(back.front().y, -0.000001);
}
