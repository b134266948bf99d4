/*
 * Checks the line and arc commands that motion is built from: splitting, G-code text, lengths,
 * points and directions along them. The boolean passed to most methods picks an end or a drawing
 * direction. In toGCode, pointAlong and travelLength, true means from start to end and false the
 * reverse; in endpoint and direction, true picks the end point and false the start.
 */
#include <gtest/gtest.h>

#include "PointExpectations.h"
#include "gcodecore/gcode/MotionCommands.h"

#include <cmath>
#include <numbers>

using namespace rvsvgcore;

namespace {

// A quarter of the unit circle between (1, 0) and (0, 1). Only the counter-clockwise version turns
// the short way; the clockwise flag names the 270 degree way round.
std::shared_ptr<ArcCommand> unitQuarterArc(bool clockwise)
{
    return std::make_shared<ArcCommand>(
        CommandPoint {1, 0, false}, CommandPoint {0, 1, false}, 0.0, 0.0, 1.0, clockwise);
}

}  // namespace

TEST(LineCommand, SplitsIntoEqualPiecesAndAShorterLast)
{
    const LineCommand line({0, 0, true}, {10, 0, true});
    const CommandList pieces = line.split(3.0f);
    ASSERT_EQ(pieces.size(), 4u);
    // Start and end x of each piece: three full pieces of 3 and a rest of 1.
    const float ends[][2] = {{0, 3}, {3, 6}, {6, 9}, {9, 10}};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Cut pieces lose the markers that the original ends carry, whereas a line no longer than
        // the piece length comes back with its markers intact.
        EXPECT_EQ(pieces[i]->kind, MetaCommand::kLine);
        expectPoint(pieces[i]->start(), ends[i][0], 0.0f, false);
        expectPoint(pieces[i]->end(), ends[i][1], 0.0f, false);
    }

    const CommandList whole = line.split(10.0f);
    ASSERT_EQ(whole.size(), 1u);
    expectPoint(whole[0]->start(), 0, 0, true);
    expectPoint(whole[0]->end(), 10, 0, true);
    // A piece length of zero or less yields no pieces instead of looping or dividing by zero.
    EXPECT_TRUE(line.split(0.0f).empty());
    EXPECT_TRUE(line.split(-1.0f).empty());
}

TEST(LineCommand, WritesRapidOrDrawingMoves)
{
    // The second argument asks for a rapid move, which gives G0 when the last argument is 0 or 1
    // but G1 when it is 2. Writing backwards targets the start point, here with A as the second
    // axis letter.
    const LineCommand line({0, 0, false}, {12.5f, -3.25f, false});
    EXPECT_EQ(line.toGCode(true, false, "X", "Y", 0), "G1 X12.5 Y-3.25");
    EXPECT_EQ(line.toGCode(true, true, "X", "Y", 0), "G0 X12.5 Y-3.25");
    EXPECT_EQ(line.toGCode(true, true, "X", "Y", 1), "G0 X12.5 Y-3.25");
    EXPECT_EQ(line.toGCode(true, true, "X", "Y", 2), "G1 X12.5 Y-3.25");
    EXPECT_EQ(line.toGCode(false, false, "X", "A", 0), "G1 X0 A0");
}

TEST(LineCommand, MeasuresAndWalksAlong)
{
    const LineCommand line({0, 0, true}, {3, 4, true});
    EXPECT_FLOAT_EQ(line.length(), 5.0f);
    EXPECT_FLOAT_EQ(line.travelLength({0, 0, false}, true), 5.0f);
    EXPECT_FLOAT_EQ(line.travelLength({3, 4, false}, false), 5.0f);
    // The number is a fraction of the length, not a distance: 0.2 of (3, 4) is (0.6, 0.8), and
    // counted from the far end it leaves (2.4, 3.2).
    expectPoint(line.pointAlong(true, 0.2f), 0.6f, 0.8f, false);
    expectPoint(line.pointAlong(false, 0.2f), 2.4f, 3.2f, false);
    const Direction direction = line.direction(false);
    EXPECT_FLOAT_EQ(direction.x, 0.6f);
    EXPECT_FLOAT_EQ(direction.y, 0.8f);

    // A line without length has no direction to normalise. The point returned is the chosen end
    // with its own marker, and the direction is zero rather than NaN.
    const LineCommand dot({2, 2, true}, {2, 2, false});
    expectPoint(dot.pointAlong(true, 0.5f), 2, 2, true);
    expectPoint(dot.pointAlong(false, 0.5f), 2, 2, false);
    EXPECT_EQ(dot.direction(true).x, 0.0f);
    EXPECT_EQ(dot.direction(true).y, 0.0f);
}

TEST(MetaCommand, MovesAndRestartsInPlace)
{
    auto arc = std::make_shared<ArcCommand>(
        CommandPoint {1, 0, true}, CommandPoint {0, 1, false}, 0.0, 0.0, 1.0, false);
    std::shared_ptr<MetaCommand> command = arc;
    // The centre has to move along with the end points, or the arc would no longer fit its radius.
    command->translate(2.0f, -1.0f);
    expectPoint(command->start(), 3, -1, true);
    expectPoint(command->endpoint(true), 2, 0, false);
    EXPECT_EQ(arc->centreX, 2.0);
    EXPECT_EQ(arc->centreY, -1.0);
    // Only the position is taken over: the start keeps its own marker, which is why true is
    // expected although false was passed.
    command->setStart({7, 7, false});
    expectPoint(command->endpoint(false), 7, 7, true);
}

// Going from end to start reverses the turn, so G2 becomes G3. The rapid flag has no effect on
// arcs. In the tiny arc, 0.004 and the radius 0.002 are both written as 0.
TEST(ArcCommand, TurnsTheOtherWayWhenDrawnBackwards)
{
    const ArcCommand arc({5, 5, false}, {10, 5, false}, 7.5, 5.0, 2.5, true);
    EXPECT_EQ(arc.toGCode(true, true, "X", "Y", 0), "G2 X10 Y5 R2.5");
    EXPECT_EQ(arc.toGCode(false, false, "X", "Y", 2), "G3 X5 Y5 R2.5");
    const ArcCommand counterClockwise({5, 5, false}, {10, 5, false}, 7.5, 5.0, 2.5, false);
    EXPECT_EQ(counterClockwise.toGCode(true, false, "X", "Y", 0), "G3 X10 Y5 R2.5");
    const ArcCommand tiny({0, 0, false}, {0.004f, 0, false}, 0.002, 0.0, 0.002, false);
    EXPECT_EQ(tiny.toGCode(true, false, "X", "Y", 0), "G3 X0 Y0 R0");
}

// Although the arc is flagged clockwise, points are taken from the 90 degree side. A quarter of
// the way in from the end is 90 - 22.5 = 67.5 degrees, and from the start 22.5 degrees.
TEST(ArcCommand, WalksTheShorterWayFromEitherEnd)
{
    constexpr double kDegree = std::numbers::pi / 180.0;
    const auto arc = unitQuarterArc(true);
    expectPoint(arc->pointAlong(false, 0.25f), std::cos(67.5 * kDegree), std::sin(67.5 * kDegree));
    expectPoint(arc->pointAlong(true, 0.25f), std::cos(22.5 * kDegree), std::sin(22.5 * kDegree));
}

// The direction is the tangent at the chosen end, and unlike pointAlong it does follow the
// clockwise flag.
TEST(ArcCommand, DirectionFollowsTheTurn)
{
    const Direction counterClockwise = unitQuarterArc(false)->direction(false);
    EXPECT_FLOAT_EQ(counterClockwise.x, 0.0f);
    EXPECT_FLOAT_EQ(counterClockwise.y, 1.0f);
    const Direction clockwise = unitQuarterArc(true)->direction(false);
    EXPECT_FLOAT_EQ(clockwise.x, 0.0f);
    EXPECT_FLOAT_EQ(clockwise.y, -1.0f);
    const Direction atEnd = unitQuarterArc(false)->direction(true);
    EXPECT_FLOAT_EQ(atEnd.x, -1.0f);
    EXPECT_NEAR(atEnd.y, 0.0f, 1e-7f);
}

TEST(ArcCommand, LengthsAndSplit)
{
    // length() is zero until estimateLength is set, while travelLength gives the true arc length
    // of pi / 2 here, even for a point off the arc.
    const auto arc = unitQuarterArc(false);
    EXPECT_FALSE(arc->estimateLength);
    EXPECT_EQ(arc->length(), 0.0f);
    EXPECT_NEAR(arc->travelLength({5, 5, false}, false), std::numbers::pi / 2.0, 1e-6);
    arc->estimateLength = true;
    // c (1 + (c/r)^3 / 12) with c = sqrt(2): 1.41421356 * 1.23570226
    EXPECT_NEAR(arc->length(), 1.7475469f, 1e-6f);

    // Arcs are not cut up: any piece length, however short, yields one copy, which must be a
    // separate object.
    const CommandList copies = arc->split(0.01f);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].get(), arc.get());
    EXPECT_EQ(copies[0]->kind, MetaCommand::kArc);
    expectPoint(copies[0]->end(), 0, 1);
}
