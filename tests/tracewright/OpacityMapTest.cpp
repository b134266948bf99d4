/*
 * Checks how a path's Bezier segments become grid cells and how opacity builds up in those cells.
 * The first test fixes the cell list that the later figures rest on: accumulation adds paint per
 * listed cell, contribution is the share of listed cells that can still take paint, and region
 * coverage averages stored values. Each test builds its own map, so existing paint has to be
 * accumulated first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "tracewright/image/OpacityMap.h"

using tracewright::BezierSegment;
using tracewright::Path;
using tracewright::Point;
using tracewright::image::OpacityMap;

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// Straight segments through the given points (document units).
Path segmentsThrough(const std::vector<Point> &points)
{
    // The control points lie far off the line, so cells that follow the chord show that only
    // segment ends matter. N points give N - 1 segments, so a dab on one spot has to repeat its
    // point.
    Path path;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        path.segments.push_back({points[i], {-50, -50}, {99, 99}, points[i + 1]});
    return path;
}

// A 10 × 10 grid over a 10 × 10 document: one cell per unit.
OpacityMap unitMap(float maxOpacity = 1.0f)
{
    return OpacityMap(10, 10, 1.0, maxOpacity);
}

}  // namespace

TEST(OpacityMap, RasterisesSegmentsAsStampedLines)
{
    struct Case
    {
        const char *name;
        std::vector<Point> points;
        double brush;
        Cells expected;
    };
    const Cells cross {{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}};
    // The comparison is order-sensitive and keeps duplicates. A brush of 1.9 cells stamps one
    // cell, while 2.0 reaches a radius of one and stamps the cross of five.
    const Case cases[] {
        {"one cell, narrow brush", {{2.2, 2.7}, {2.9, 2.1}}, 1.9, {{2, 2}}},
        {"one cell, two-cell brush", {{2.2, 2.7}, {2.9, 2.1}}, 2.0, cross},
        {"diagonal", {{0.5, 0.5}, {3.5, 2.5}}, 1.0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"shared end listed twice", {{0.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}}, 1.0,
            {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}}},
        {"not clipped", {{-1.5, 0.5}, {0.5, 0.5}}, 1.0, {{-1, 0}, {0, 0}}},
        {"right edge is outside", {{10.0, 3.5}, {10.0, 3.5}}, 1.0, {{10, 3}}},
    };
    const OpacityMap map = unitMap();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.rasterizePath(segmentsThrough(c.points), c.brush, 10.0, 10.0), c.expected);
    }
    // Points alone cover nothing: only Bezier segments count.
    Path pointsOnly;
    pointsOnly.points = {{1, 1}, {5, 5}};
    EXPECT_TRUE(map.rasterizePath(pointsOnly, 1.0, 10.0, 10.0).empty());
    // Width 4.0 means a radius of two cells: 13 offsets have squares summing to at most 4.
    EXPECT_EQ(map.rasterizePath(segmentsThrough({{5.5, 5.5}, {5.5, 5.5}}), 4.0, 10.0, 10.0).size(), 13u);
}

TEST(OpacityMap, AccumulatesEveryListingUpToTheCeiling)
{
    OpacityMap map = unitMap(0.75f);
    const Path path = segmentsThrough({{0.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}});
    // Both segments list cell (2, 0), so it gains 0.3 twice and holds 0.6. The second pass would
    // bring it to 1.2, and the ceiling holds it at 0.75.
    map.accumulatePath(path, 0.3f, 1.0, 10.0, 10.0);
    EXPECT_FLOAT_EQ(map.getOpacity(0, 0), 0.3f);
    EXPECT_FLOAT_EQ(map.getOpacity(2, 0), 0.6f);
    map.accumulatePath(path, 0.3f, 1.0, 10.0, 10.0);
    EXPECT_FLOAT_EQ(map.getOpacity(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(map.getOpacity(2, 0), 0.75f);
    EXPECT_FLOAT_EQ(map.getOpacity(5, 5), 0.0f);
    EXPECT_FLOAT_EQ(map.getOpacity(-1, 0), 0.0f);

    Path pointsOnly;
    pointsOnly.points = {{1, 1}, {5, 5}};
    const auto before = map.getAccumulationGrid();
    map.accumulatePath(pointsOnly, 0.3f, 1.0, 10.0, 10.0);
    EXPECT_EQ(map.getAccumulationGrid(), before);
    EXPECT_EQ(map.calculatePathContribution(pointsOnly, 0.3f, 1.0, 10.0, 10.0), 0.0);

    map.reset();
    EXPECT_EQ(map.getAccumulationGrid(), std::vector<std::vector<float>>(10, std::vector<float>(10, 0.0f)));
    EXPECT_EQ(map.width, 10);
    EXPECT_FLOAT_EQ(map.max_opacity, 0.75f);
}

TEST(OpacityMap, CanAddPaintAllowsReachingTheCeiling)
{
    OpacityMap map = unitMap(0.75f);
    map.accumulatePath(segmentsThrough({{1.5, 1.5}, {1.5, 1.5}}), 0.5f, 1.0, 10.0, 10.0);
    // 0.5 + 0.25 meets the ceiling exactly, and these values have no binary rounding error. Cells
    // off the grid refuse even zero paint.
    EXPECT_TRUE(map.canAddPaint(1, 1, 0.25f));
    EXPECT_FALSE(map.canAddPaint(1, 1, 0.5f));
    EXPECT_TRUE(map.canAddPaint(0, 0, 0.75f));
    EXPECT_FALSE(map.canAddPaint(10, 0, 0.0f));
    EXPECT_FALSE(map.canAddPaint(0, -1, 0.0f));
}

TEST(OpacityMap, ContributionCountsOutsideCellsAgainstThePath)
{
    OpacityMap map = unitMap();
    // Ten cells outside the document, ten inside (x 0..9 of row 5).
    const Path halfOutside = segmentsThrough({{-9.5, 5.5}, {9.5, 5.5}});
    // Start -9.5 truncates to column -9, so 10 of 19 cells are inside, about 0.526; the tolerance
    // admits this.
    EXPECT_NEAR(map.calculatePathContribution(halfOutside, 0.5f, 1.0, 10.0, 10.0), 0.5, 0.06);
    const Path inside = segmentsThrough({{0.5, 2.5}, {3.5, 2.5}});
    EXPECT_EQ(map.calculatePathContribution(inside, 0.5f, 1.0, 10.0, 10.0), 1.0);
    map.accumulatePath(segmentsThrough({{0.5, 2.5}, {1.5, 2.5}}), 0.8f, 1.0, 10.0, 10.0);
    // Two of the four cells hold 0.8, and 0.5 more would pass 1.0, so half the path still counts.
    EXPECT_EQ(map.calculatePathContribution(inside, 0.5f, 1.0, 10.0, 10.0), 0.5);
    // The grid is untouched by asking.
    EXPECT_FLOAT_EQ(map.getOpacity(3, 2), 0.0f);
}

TEST(OpacityMap, RegionCoverageAveragesTheInsideCells)
{
    OpacityMap map = unitMap();
    map.accumulatePath(segmentsThrough({{0.5, 0.5}, {0.5, 0.5}}), 0.8f, 1.0, 10.0, 10.0);
    // The divisor is the number of cells inside the grid: 0.8 / 4 here, but 0.8 / 1 for the region
    // starting at (-1, -1). With no inside cells the result is 0.
    EXPECT_FLOAT_EQ(map.getRegionCoverage(0, 0, 2, 2), 0.2f);
    EXPECT_FLOAT_EQ(map.getRegionCoverage(-1, -1, 2, 2), 0.8f);
    EXPECT_FLOAT_EQ(map.getRegionCoverage(20, 20, 3, 3), 0.0f);
    EXPECT_FLOAT_EQ(map.getRegionCoverage(0, 0, 0, 5), 0.0f);
}

TEST(OpacityMap, MapsDocumentPointsWithoutClamping)
{
    const OpacityMap map(20, 10, 0.5, 1.0f);
    struct Case
    {
        double x, y;
        int column, row;
    };
    // Division by the 0.5 cell size truncates toward zero: 9.99 gives 19.98 and column 19, while
    // -0.3 gives -0.6 and column 0. The far edge maps to 20, one past the last column.
    for (const Case c : {Case {0, 0, 0, 0}, Case {10, 5, 20, 10}, Case {9.99, 4.99, 19, 9},
             Case {-0.3, 2.5, 0, 5}, Case {-1.0, 6.0, -2, 12}}) {
        int column = -99;
        int row = -99;
        map.documentToGrid(c.x, c.y, 10.0, 5.0, column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(OpacityMap, NegativeSizeFailsConstruction)
{
    EXPECT_THROW(OpacityMap(-1, 5, 1.0, 1.0f), std::length_error);
    EXPECT_THROW(OpacityMap(5, -1, 1.0, 1.0f), std::length_error);
    const OpacityMap empty(0, 0, 1.0, 1.0f);
    EXPECT_TRUE(empty.getAccumulationGrid().empty());
}
