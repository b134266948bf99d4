/*
 * Checks the exact G-code text of the line writers, down to number format, line order and the
 * newline after each line. The tests share a pen that draws at Z2 and travels at Z5.5 over a sheet
 * of 100 by 100, and change just the fields they are about. The state passed in supplies position,
 * work offset and whether the pen is down; together with the optional direction it decides between
 * vertical moves and ramps, with or without a machine prefix.
 */
#include <gtest/gtest.h>

#include "GCodeTestSupport.h"
#include "gcodecore/gcode/GCodeLineWriters.h"

#include <cmath>

using namespace rvsvgcore;
using namespace rvsvgcore::test;

namespace {

const Direction kRight {1.0f, 0.0f};

// A null direction means there is nothing to ramp along. The state has the pen up and work offset
// 0, so the lines written carry no G53.
std::string penDownAt(
    const ToolParams &pen, const ToolPassConfig &config, float x, float y, const Direction *direction)
{
    return writePenDown(pen, config, stateAt(x, y), direction);
}

}  // namespace

TEST(Preamble, WithoutPaletteOffsetIsFourLines)
{
    EXPECT_EQ(writePreamble({}), "G10 L2 P1 X0 Y0 Z0\nG90\nG21\nG54\n");
}

TEST(Preamble, PaletteOffsetInShortestFormAfterTheWorkOffset)
{
    PreambleSettings settings;
    settings.xAxisName = "A";
    settings.yAxisName = "B";
    settings.workOffsetX = 12.345678f;
    settings.workOffsetY = -0.004f;
    settings.paletteOffsetX = 250.5f;
    settings.paletteOffsetY = 10.0f;
    settings.writePaletteOffset = true;
    // Coordinates are rounded to five decimals, and -0.004 is small enough to be written as a
    // plain 0 without its sign. The P6 line comes after P1 and before the mode lines.
    EXPECT_EQ(writePreamble(settings), "G10 L2 P1 A12.34568 B0 Z0\nG10 L2 P6 A250.5 B10 Z0\nG90\nG21\nG54\n");
}

TEST(WorkOffsetLines, OneShotSelectorsAndPositionLines)
{
    // The selectors change this variable: G54 leaves 0, G55 leaves 1 and G59 leaves 3. A repeated
    // call finds its own number there and writes nothing, so the order of these calls matters.
    std::int32_t offset = 2;
    EXPECT_EQ(workOffsetOnce(offset), "G54\n");
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(workOffsetOnce(offset), "");
    EXPECT_EQ(workOffsetG55Once(offset), "G55\n");
    EXPECT_EQ(workOffsetG55Once(offset), "");
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(workOffsetG59Once(offset), "G59\n");
    EXPECT_EQ(workOffsetG59Once(offset), "");
    EXPECT_EQ(offset, 3);

    EXPECT_EQ(writeHomeAxes(100.0f, "Z"), "G28.3 Z100\n");
    EXPECT_EQ(writeHomeAxes(0.5f, "Z"), "G28.3 Z0.5\n");
    EXPECT_EQ(writeWorkOffsetP2(1.5f, 2.0f, 3.25f, "X", "Y"), "G10 L2 P2 X1.5 Y2 Z3.25\n");
    EXPECT_EQ(machineCoordinatePrefix(), "G53 ");
}

TEST(WriteCommandMove, FeedInShortestForm)
{
    // Only the first call has its second flag set, and only its line has an F word. The last call,
    // with rapid mode 2, gives a G1 where mode 0 gave a G0.
    const LineCommand line({0, 0, false}, {10, 5, false});
    EXPECT_EQ(writeCommandMove(line, true, true, "X", "Y", 1234.5, 0, false), "G1 X10 Y5 F1234.5\n");
    EXPECT_EQ(writeCommandMove(line, false, false, "X", "Y", 3000, 0, true), "G0 X0 Y0\n");
    EXPECT_EQ(writeCommandMove(line, true, false, "X", "Y", 3000, 2, true), "G1 X10 Y5\n");
}

TEST(TravelMove, RapidModesAndFeeds)
{
    const CommandPoint target {10.0f, 20.0f, false};
    const CommandPoint from {0.0f, 0.0f, false};
    // Modes 0 and 1 both travel in XY by G0. Mode 2 uses G1, which needs the pen's XY feed on the
    // line, and a false second argument does the same even in mode 0.
    ToolParams pen = plainPen();
    EXPECT_EQ(writeTravelMove(target, true, pen, paperConfig(0), from), "G0 X10 Y20\n");
    EXPECT_EQ(writeTravelMove(target, true, pen, paperConfig(1), from), "G0 X10 Y20\n");
    EXPECT_EQ(writeTravelMove(target, true, pen, paperConfig(2), from), "G1 X10 Y20 F3000\n");
    EXPECT_EQ(writeTravelMove(target, false, pen, paperConfig(0), from), "G1 X10 Y20 F3000\n");
    pen.xyFeed = 1234.5;
    EXPECT_EQ(writeTravelMove(target, true, pen, paperConfig(2), from), "G1 X10 Y20 F1234.5\n");
}

TEST(TravelMove, ClampsIntoTheDrawBounds)
{
    // Each axis is clamped by itself: 150 comes down to 100 and -5 goes up to 0.
    EXPECT_EQ(writeTravelMove({150.0f, -5.0f, false}, true, plainPen(), paperConfig(), {}), "G0 X100 Y0\n");
}

TEST(TravelMove, WrapsOnlyTheYAxisAndDeclaresTheUnclampedTarget)
{
    // When the way round is shorter, the move runs on past the edge, here to 90 + 15 = 105, and
    // G92 then renames the spot reached so that later coordinates count from the target. Without
    // that line the machine would stay one period off.
    ToolPassConfig config = paperConfig();
    config.wrapEnabled = true;
    const CommandPoint from {10.0f, 90.0f, false};
    // 85 mm down or 15 mm up round the period of 100.
    EXPECT_EQ(writeTravelMove({10.0f, 5.0f, false}, true, plainPen(), config, from), "G0 X10 Y105\nG92 Y5\n");
    // Clamped to 0 for the move, declared as -3.
    EXPECT_EQ(
        writeTravelMove({10.0f, -3.0f, false}, true, plainPen(), config, from), "G0 X10 Y100\nG92 Y-3\n");
    // A short move stays put.
    EXPECT_EQ(writeTravelMove({10.0f, 60.0f, false}, true, plainPen(), config, from), "G0 X10 Y60\n");

    // With X as the wrapped axis, Y goes the long way from 90 to 5 and needs no G92.
    config.wrapAxisIsX = true;
    EXPECT_EQ(writeTravelMove({10.0f, 5.0f, false}, true, plainPen(), config, from), "G0 X10 Y5\n");
}

TEST(PenDown, VerticalWithMachinePrefixAndDwell)
{
    ToolPassConfig config = paperConfig();
    EXPECT_EQ(penDownAt(plainPen(), config, 50, 50, nullptr), "G1 Z2 F500\n");
    GCodeState machine = stateAt(50, 50);
    // Work offset 2 brings the G53 prefix, which offset 0 above did without.
    machine.workOffset = 2;
    EXPECT_EQ(writePenDown(plainPen(), config, machine, nullptr), "G53 G1 Z2 F500\n");
    config.dwellAfterPenMove = true;
    EXPECT_EQ(penDownAt(plainPen(), config, 50, 50, nullptr), "G1 Z2 F500\nG4 P0.1\n");
}

TEST(PenDown, SlowTouchdownCapsTheFirstStepOnlyWhilePending)
{
    ToolPassConfig config = paperConfig();
    // The limit alone changes nothing; the pending flag has to be set too, and then the lower of
    // 500 and 100 is written.
    config.zFeedLimit = 100.0;
    GCodeState state = stateAt(50, 50);
    EXPECT_EQ(writePenDown(plainPen(), config, state, nullptr), "G1 Z2 F500\n");
    state.slowTouchdownPending = true;
    EXPECT_EQ(writePenDown(plainPen(), config, state, nullptr), "G1 Z2 F100\n");
    // A limit of 0 means no cap, not a feed of 0.
    config.zFeedLimit = 0.0;
    EXPECT_EQ(writePenDown(plainPen(), config, state, nullptr), "G1 Z2 F500\n");
}

TEST(PenDown, RampAt45DegreesIsAsLongAsItIsHigh)
{
    // The drop from 5.5 to 2 is 3.5 high, and at 45 degrees 3.5 long. The pen first backs off
    // against the stroke to 50 - 3.5 = 46.5, then comes down so that it touches exactly at the
    // stroke's start.
    ToolPassConfig config = paperConfig();
    EXPECT_EQ(penDownAt(rampPen(), config, 50, 50, &kRight), "G0 X46.5 Y50\nG1 X50 Y50 Z2 F500\n");
    // The ramp feed is the lower of the Z and XY feeds.
    ToolParams slowXY = rampPen();
    slowXY.xyFeed = 300.0;
    EXPECT_EQ(penDownAt(slowXY, config, 50, 50, &kRight), "G0 X46.5 Y50\nG1 X50 Y50 Z2 F300\n");
    // The ramp start is rapid whatever the rapid mode.
    EXPECT_EQ(penDownAt(rampPen(), paperConfig(2), 50, 50, &kRight), "G0 X46.5 Y50\nG1 X50 Y50 Z2 F500\n");
}

TEST(PenDown, RampFollowsTheZProfileAndEndsWithTheDwell)
{
    ToolParams pen = rampPen();
    pen.canvasZ = 3.0f;
    pen.approachAbovePaper = 0.5f;
    pen.touchdownSpeed = 200.0;
    ToolPassConfig config = paperConfig();
    config.dwellAfterPenMove = true;
    // The fixture is read in binary and compared byte for byte, so its line ends count. A file
    // that can't be opened reads as an empty string and shows up as a mismatch.
    EXPECT_EQ(penDownAt(pen, config, 50, 50, &kRight), readFixture("pen-down-soft-ramp.gcode"));
}

TEST(PenDown, RampsOnlyBelow89DegreesAndWithADirection)
{
    const ToolPassConfig config = paperConfig();
    EXPECT_EQ(penDownAt(rampPen(89.0f), config, 50, 50, &kRight), "G1 Z2 F500\n");
    // At 88.9 degrees the ramp is only about 0.07 long, so it starts near 49.93. Comparing rfind
    // from 0 with 0 tests just the beginning of the text, which leaves the later digits open.
    EXPECT_EQ(penDownAt(rampPen(88.9f), config, 50, 50, &kRight).rfind("G0 X49.9", 0), 0u);
    EXPECT_EQ(penDownAt(rampPen(), config, 50, 50, nullptr), "G1 Z2 F500\n");
    ToolParams off = rampPen();
    off.enableLeadInOut = false;
    EXPECT_EQ(penDownAt(off, config, 50, 50, &kRight), "G1 Z2 F500\n");
}

TEST(PenDown, RampStartMayLieUpTo01OutsideTheBounds)
{
    // The ramp is 3.5 long, so a touchdown at 3.4 starts at -0.1 and one at 3.39 starts at -0.11.
    const ToolPassConfig config = paperConfig();
    // Starts about 0.1 left of x = 0.
    EXPECT_EQ(penDownAt(rampPen(), config, 3.4f, 50, &kRight).rfind("G0 X-0.1 Y50\n", 0), 0u);
    // 0.11 outside: vertical.
    EXPECT_EQ(penDownAt(rampPen(), config, 3.39f, 50, &kRight), "G1 Z2 F500\n");

    // The same margin of 0.1 asked of the check itself, on both axes and also past the far edge at
    // 100.
    EXPECT_TRUE(insideDrawBounds({-0.1f, 50.0f, false}, config));
    EXPECT_FALSE(insideDrawBounds({-0.11f, 50.0f, false}, config));
    EXPECT_TRUE(insideDrawBounds({50.0f, -0.1f, false}, config));
    EXPECT_FALSE(insideDrawBounds({50.0f, -0.11f, false}, config));
    EXPECT_FALSE(insideDrawBounds({50.0f, 100.11f, false}, config));

    // The wrapped axis has no bounds, since any value on it lies somewhere round the period; the
    // other axis is still held to its own.
    ToolPassConfig wrapY = config;
    wrapY.wrapEnabled = true;
    EXPECT_TRUE(insideDrawBounds({50.0f, -40.0f, false}, wrapY));
    EXPECT_FALSE(insideDrawBounds({-1.0f, 50.0f, false}, wrapY));
    ToolPassConfig wrapX = wrapY;
    wrapX.wrapAxisIsX = true;
    EXPECT_TRUE(insideDrawBounds({-40.0f, 50.0f, false}, wrapX));
    EXPECT_FALSE(insideDrawBounds({50.0f, -1.0f, false}, wrapX));
}

TEST(PenDown, RampUsesTheMachinesAxisNames)
{
    ToolPassConfig config = paperConfig();
    config.xAxisName = "A";
    config.yAxisName = "B";
    EXPECT_EQ(penDownAt(rampPen(), config, 50, 50, &kRight), "G0 A46.5 B50\nG1 A50 B50 Z2 F500\n");
    GCodeState state = stateAt(50, 50);
    state.penDown = true;
    // The lead-out runs on along the direction, to 50 + 3.5, where the ramp down started as far
    // behind.
    EXPECT_EQ(writePenUp(rampPen(), config, state, &kRight).text, "G1 A53.5 B50 Z5.5 F500\n");
}

TEST(PenUp, PlainZMoveByRapidMode)
{
    GCodeState state = stateAt(50, 50);
    state.penDown = true;
    // For Z only mode 0 is rapid. Mode 1, which still travels in XY by G0, already lifts at the Z
    // feed.
    EXPECT_EQ(writePenUp(plainPen(), paperConfig(0), state, nullptr).text, "G0 Z5.5\n");
    EXPECT_EQ(writePenUp(plainPen(), paperConfig(1), state, nullptr).text, "G1 Z5.5 F500\n");
    EXPECT_EQ(writePenUp(plainPen(), paperConfig(2), state, nullptr).text, "G1 Z5.5 F500\n");
    state.workOffset = 2;
    EXPECT_EQ(writePenUp(plainPen(), paperConfig(0), state, nullptr).text, "G53 G0 Z5.5\n");
}

TEST(PenUp, LeadOutEndsWhereTheRampEnds)
{
    GCodeState state = stateAt(50, 50);
    state.penDown = true;
    ToolPassConfig config = paperConfig();
    config.dwellAfterPenMove = true;
    const PenUpResult up = writePenUp(rampPen(), config, state, &kRight);
    EXPECT_EQ(up.text, "G1 X53.5 Y50 Z5.5 F500\nG4 P0.1\n");
    // The lead-out moves the pen sideways, so the result reports where it ended; a caller that
    // kept 50 would plan the next move from the wrong place.
    EXPECT_FLOAT_EQ(up.position.x, 53.5f);
    EXPECT_FLOAT_EQ(up.position.y, 50.0f);
}

TEST(PenUp, LeadOutIsClippedToTheBoundsAndDroppedWhenTooShort)
{
    // Only 2 of the 3.5 fit before the edge at 100. The lift still reaches 5.5, so the clipped
    // ramp is steeper than 45 degrees.
    GCodeState state = stateAt(98.0f, 50.0f);
    state.penDown = true;
    EXPECT_EQ(writePenUp(rampPen(), paperConfig(), state, &kRight).text, "G1 X100 Y50 Z5.5 F500\n");

    // Just 0.0005 is left here, too little for a ramp: the lift is vertical and the reported
    // position stays as it was.
    state.position = {99.9995f, 50.0f, false};
    const PenUpResult up = writePenUp(rampPen(), paperConfig(), state, &kRight);
    EXPECT_EQ(up.text, "G0 Z5.5\n");
    EXPECT_FLOAT_EQ(up.position.x, 99.9995f);
}

TEST(PenUp, TwoStageLiftOnlyWhileThePenIsDown)
{
    // The fast first stage stops 0.5 short of the travel height, at 5.5 - 0.5 = 5, and the second
    // covers the rest at 200. Each stage gets its own prefix when the work offset calls for one.
    ToolParams pen = plainPen();
    pen.enableTwoStageLift = true;
    pen.liftApproachHeight = 0.5f;
    pen.liftTouchdownSpeed = 200.0;
    GCodeState state = stateAt(50, 50);
    state.penDown = true;
    EXPECT_EQ(writePenUp(pen, paperConfig(), state, nullptr).text, "G1 Z5 F500\nG1 Z5.5 F200\n");
    state.workOffset = 2;
    EXPECT_EQ(writePenUp(pen, paperConfig(), state, nullptr).text, "G53 G1 Z5 F500\nG53 G1 Z5.5 F200\n");
    // With the pen already up there is no paper to leave gently, so one rapid move is enough.
    state.penDown = false;
    EXPECT_EQ(writePenUp(pen, paperConfig(), state, nullptr).text, "G53 G0 Z5.5\n");
}

TEST(PenUp, NoLeadOutFromAnUnknownPosition)
{
    GCodeState state = stateAt(50, 50);
    state.penDown = true;
    // A lead-out needs a known start to count from, so the lift is vertical although a direction
    // is given.
    state.position = unknownPosition();
    const PenUpResult up = writePenUp(rampPen(), paperConfig(), state, &kRight);
    EXPECT_EQ(up.text, "G0 Z5.5\n");
    // NaN never compares equal to itself, so isnan is the way to see that the position is still
    // unknown.
    EXPECT_TRUE(std::isnan(up.position.x));
}

TEST(ZSteps, LastStepAtTheFinalZAndPrefixFromTheSecondLine)
{
    GCodeState state;
    // The last step says 2.0001 but is written as Z2: the final height passed in takes its place,
    // so a small error in the steps does not reach the machine. The first line has no G53, which
    // leaves its prefix to the caller.
    const std::vector<ZMoveSegment> steps {{3.5f, 500.0}, {2.7f, 200.0}, {2.0001f, 500.0}};
    EXPECT_EQ(writeZSteps(steps, state, 2.0f), "G1 Z3.5 F500\nG53 G1 Z2.7 F200\nG53 G1 Z2 F500\n");
    EXPECT_EQ(writeZSteps({}, state, 2.0f), "");
}
