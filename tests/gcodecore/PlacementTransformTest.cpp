/*
 * Checks the matrix that turns, scales and shifts a page on the paper, and the test for a
 * placement that changes nothing. Geometry is checked by sending page points through the matrix
 * and comparing within 1e-9; where two routes must give the same numbers, the entries are compared
 * exactly. Y grows downward, so a page's lower edge has its largest y.
 */
#include "gcodecore/paths/PlacementTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using rvsvgcore::AffineMatrix;
using rvsvgcore::isIdentityPlacement;
using rvsvgcore::quarterTurnMatrix;

namespace {

struct MappedPoint
{
    double x, y;
};

// (a, b) and (c, d) are the images of the x and y axes, (e, f) the shift; with b and c swapped a
// quarter turn would go the other way.
MappedPoint map(const AffineMatrix &m, double x, double y)
{
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

void expectMaps(const AffineMatrix &m, MappedPoint from, MappedPoint to)
{
    const MappedPoint mapped = map(m, from.x, from.y);
    EXPECT_NEAR(mapped.x, to.x, 1e-9) << "x of (" << from.x << ", " << from.y << ")";
    EXPECT_NEAR(mapped.y, to.y, 1e-9) << "y of (" << from.x << ", " << from.y << ")";
}

void expectSameMatrix(const AffineMatrix &m, const AffineMatrix &n)
{
    EXPECT_EQ(m.a, n.a);
    EXPECT_EQ(m.b, n.b);
    EXPECT_EQ(m.c, n.c);
    EXPECT_EQ(m.d, n.d);
    EXPECT_EQ(m.e, n.e);
    EXPECT_EQ(m.f, n.f);
}

}  // namespace

TEST(PlacementTransform, IdentityPlacementWithinTolerance)
{
    struct Case
    {
        int turns;
        double scale, offsetX, offsetY;
        bool identity;
    };
    // The cases bracket the tolerance: 0.00005 off in scale or 0.00009 in an offset still passes,
    // 0.0002 does not. Four turns either way are a full turn.
    const Case cases[] = {
        {0, 1.0, 0.0, 0.0, true},
        {0, 1.00005, 0.0, 0.0, true},
        {4, 1.0, 0.0, 0.0, true},
        {-4, 1.0, 0.00009, -0.00009, true},
        {1, 1.0, 0.0, 0.0, false},
        {-1, 1.0, 0.0, 0.0, false},
        {0, 1.0, 0.0002, 0.0, false},
        {0, 1.0, 0.0, -0.0002, false},
        {0, 0.9998, 0.0, 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << c.turns << ", " << c.scale << ", " << c.offsetX << ", " << c.offsetY);
        EXPECT_EQ(isIdentityPlacement(c.turns, c.scale, c.offsetX, c.offsetY), c.identity);
    }
}

TEST(PlacementTransform, NoTurnAtScaleOneIsTheIdentity)
{
    expectSameMatrix(quarterTurnMatrix(0, 1.0, 0.0, 0.0, 210.0, 297.0), AffineMatrix {1, 0, 0, 1, 0, 0});
}

TEST(PlacementTransform, ScaleIsAboutThePapersLowerLeftCorner)
{
    const AffineMatrix m = quarterTurnMatrix(0, 2.0, 0.0, 0.0, 100.0, 100.0);
    expectMaps(m, {0, 100}, {0, 100});
    // The point is 50 right of and 50 above the fixed corner (0, 100); doubled, that is 100 each
    // way, hence (100, 0).
    expectMaps(m, {50, 50}, {100, 0});
}

TEST(PlacementTransform, OneQuarterTurnIsClockwise)
{
    const AffineMatrix m = quarterTurnMatrix(1, 1.0, 0.0, 0.0, 210.0, 297.0);
    // The turned page is 210 high, so its top lies at 297 - 210 = 87, and the old upper-left
    // corner becomes the upper-right one.
    expectMaps(m, {0, 0}, {297, 87});
    expectMaps(m, {210, 297}, {0, 297});
}

TEST(PlacementTransform, OnlyTheTwoLowestBitsOfTheTurnsCount)
{
    // -1 & 3 is 3, whereas -1 % 4 would stay -1 in C++.
    expectSameMatrix(quarterTurnMatrix(-1, 0.5, 3, 4, 210, 297), quarterTurnMatrix(3, 0.5, 3, 4, 210, 297));
    expectSameMatrix(quarterTurnMatrix(6, 0.5, 3, 4, 210, 297), quarterTurnMatrix(2, 0.5, 3, 4, 210, 297));
}

// Whatever the turn, the scaled and turned page has its lower-left corner at
// (offsetX, H - offsetY) and its sides scaled (exchanged by odd turns).
TEST(PlacementTransform, TurnedPageKeepsItsLowerLeftCornerAtTheOffsets)
{
    const double s = 0.5, ox = 10.0, oy = 20.0, w = 210.0, h = 297.0;
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const AffineMatrix m = quarterTurnMatrix(turns, s, ox, oy, w, h);
        const std::array corners {map(m, 0, 0), map(m, w, 0), map(m, 0, h), map(m, w, h)};
        // The list form of std::minmax returns values, so nothing here refers to the temporary
        // list after this line.
        const auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        EXPECT_NEAR(minX, ox, 1e-9);
        EXPECT_NEAR(maxY, h - oy, 1e-9);
        EXPECT_NEAR(maxX - minX, s * (turns % 2 == 0 ? w : h), 1e-9);
        EXPECT_NEAR(maxY - minY, s * (turns % 2 == 0 ? h : w), 1e-9);
    }
}

TEST(PlacementTransform, HalfTurnSumsTheHeightTermsAsWritten)
{
    const double s = 0.1, h = 297.0, oy = 0.3;
    const AffineMatrix m = quarterTurnMatrix(2, s, 0.0, oy, 210.0, h);
    // In exact arithmetic this is h - oy, but floating-point sums depend on their order, so a
    // simplified formula could differ in the last bit and fail here.
    EXPECT_EQ(m.f, s * h + (1.0 - s) * h - oy);
    expectMaps(m, {0, 0}, {21, 296.7});
}
