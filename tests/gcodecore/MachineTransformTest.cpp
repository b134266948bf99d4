/*
 * Checks two steps of placing geometry on the machine. makeMachineTransform turns a placement into
 * a linear part plus a translation, tested through apply() and through the matrix entries.
 * clipMoveToBox then shortens a straight move at the edge of the drawing area.
 */
#include <gtest/gtest.h>

#include "PointExpectations.h"
#include "gcodecore/paths/MachineTransform.h"

using namespace rvsvgcore;

// With rotation (-1, 0) nothing is turned. The point (11, 20) is 1 right of the origin, so x = 1 *
// 2 + 5 = 7; (10, 21) is 1 above it, so y = -1 * 2 + 5 = 3.
TEST(MachineTransform, ScalesAboutTheOriginAndMirrorsY)
{
    MachinePlacement placement;
    placement.scale = 2.0f;
    placement.rotation = {-1.0f, 0.0f};
    placement.origin = {10.0f, 20.0f, true};
    placement.shift = {0.0f, 0.0f, false};
    placement.offset = {5.0f, 5.0f};
    const MachineTransform transform = makeMachineTransform(placement);
    expectPoint(transform.apply(10.0f, 20.0f), 5.0f, 5.0f);
    expectPoint(transform.apply(11.0f, 20.0f), 7.0f, 5.0f);
    expectPoint(transform.apply(10.0f, 21.0f), 5.0f, 3.0f);
}

TEST(MachineTransform, QuarterTurnsGiveTheRotatedLinearPart)
{
    struct Case
    {
        float a, b;
        std::array<double, 4> linear;
    };
    // Every expected matrix has determinant -9: scale 3 on both axes and one mirroring, whatever
    // the turn.
    const Case cases[] = {
        {-1.0f, 0.0f, {3, 0, 0, -3}},
        {0.0f, 1.0f, {0, -3, -3, 0}},
        {1.0f, 0.0f, {-3, 0, 0, 3}},
        {0.0f, -1.0f, {0, 3, 3, 0}},
    };
    for (const Case &c : cases) {
        MachinePlacement placement;
        placement.scale = 3.0f;
        placement.rotation = {c.a, c.b};
        placement.origin = {1.0f, 2.0f, false};
        placement.shift = {7.0f, 8.0f, false};
        const MachineTransform transform = makeMachineTransform(placement);
        // Adding 0.0 turns a negative zero into a plain zero.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(transform.m[i] + 0.0, c.linear[i]) << "k " << &c - cases << " m" << i;
        // The origin always lands on the shift.
        expectPoint(transform.apply(1.0f, 2.0f), 7.0f, 8.0f);
    }
}

TEST(ClipMoveToBox, StopsWhereTheMoveLeavesTheBox)
{
    // minimum x, maximum x, maximum y, minimum y
    const DrawBounds box {0.0f, 10.0f, 8.0f, -5.0f};
    struct Case
    {
        CommandPoint from, to;
        CommandPoint expected;
    };
    // An unclipped target keeps its marker, while a cut point has it cleared. The move to (25, 10)
    // rises 0.25 per unit, so at x = 10 it has reached y = 6.25. Moves that start and end beyond
    // the same side stay at their start, and one that ends inside is returned whole. The
    // near-vertical case must still interpolate x: 30% of 0.00005 is 0.000015.
    const Case cases[] = {
        {{5, 5, false}, {15, 5, true}, {10, 5, false}},
        {{5, 5, false}, {8, 8, true}, {8, 8, true}},
        {{12, 5, false}, {15, 5, true}, {12, 5, false}},
        {{5, 5, false}, {5, -10, true}, {5, -5, false}},
        {{5, 5, false}, {5, 20, true}, {5, 8, false}},
        {{5, 5, false}, {15, 15, true}, {8, 8, false}},
        {{5, 5, false}, {25, 10, true}, {10, 6.25f, false}},
        {{-5, 5, false}, {-8, 5, true}, {-5, 5, false}},
        {{15, 5, false}, {5, 5, true}, {5, 5, true}},
        {{5, 5, false}, {5.00005f, 15, true}, {5.000015f, 8, false}},
        {{5, 5, false}, {8, 8, true}, {8, 8, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
        expectPoint(clipMoveToBox(c.from, c.to, box), c.expected.x, c.expected.y, c.expected.marker);
    }
}
