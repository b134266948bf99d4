/*
 * Writes refill, location visit and tool change blocks and compares their G-code with fixtures or
 * literal text. The small builders set up one configuration, action or tool that the tests then
 * vary. A GCodeState goes into each writer by reference and comes back changed, so the tests also
 * check what later output would build on: the work offset, the pen state, the last position and
 * the pending slow touchdown. The last tests cover the macro text helpers.
 */
#include <gtest/gtest.h>

#include "GCodeTestSupport.h"
#include "gcodecore/gcode/GCodeBlocks.h"

#include <cmath>

using namespace rvsvgcore;
using namespace rvsvgcore::test;

namespace {

// Adds a safe height and a park position to the paper setup. Parking writes only X unless
// parkUsesY is set.
ToolPassConfig refillConfig(int rapidMode = 0)
{
    ToolPassConfig c = paperConfig(rapidMode);
    c.machineSafeZ = 10.0f;
    c.parkPosition = {200.0f, 300.0f, true};
    return c;
}

// One dip at (10, 20) down to Z0.5. The count says how often the macro runs, and a count of 0
// makes the visit write nothing.
RefillAction dipAction(std::string macro, int count)
{
    RefillAction a;
    a.text = std::move(macro);
    a.count = count;
    a.z = 0.5f;
    a.locations = {{10.0f, 20.0f}};
    a.xyFeed = 1000.0;
    a.zFeed = 400.0;
    return a;
}

// Both flags are set here so that the action replaces the default park and pause.
RefillActions paletteRefill(RefillAction action)
{
    RefillActions actions;
    actions.enabled = true;
    actions.doRefill = true;
    actions.refill = std::move(action);
    return actions;
}

// The values differ from each other, so a number in the output can be traced to its field: 20 is
// the install height, 15 the resume height and 25 the park height.
ToolChangeInfo blackPen()
{
    ToolChangeInfo info;
    info.toolName = "Black";
    info.toolNumber = 2;
    info.installZ = 20.0f;
    info.resumeZ = 15.0f;
    info.parkHeight = 25.0f;
    info.xAccel = 2000;
    info.yAccel = 1500;
    info.zAccel = 800;
    info.parkX = 5.0f;
    info.parkY = 6.0f;
    info.xyFeed = 3000.0;
    info.zFeed = 500.0;
    return info;
}

}  // namespace

TEST(RefillBlock, DefaultRefillParksAndPauses)
{
    GCodeState state = stateAt(50, 50);
    // Empty actions select the default refill, which parks the pen and waits at an M0.
    const GCodeBlock block = writeRefillBlock({}, plainPen(), refillConfig(), state);
    EXPECT_EQ(block.text, readFixture("default-refill.gcode"));
    EXPECT_FALSE(block.outOfBounds);
    EXPECT_EQ(state.workOffset, 0);
    EXPECT_TRUE(state.slowTouchdownPending);
    // Parked: the drawing point is no longer where the pen is.
    EXPECT_TRUE(std::isnan(state.position.x));
}

TEST(RefillBlock, DefaultRefillWithoutSafeZ)
{
    ToolPassConfig config = refillConfig();
    config.machineSafeZ = 0.0f;
    GCodeState state = stateAt(50, 50);
    const GCodeBlock block = writeRefillBlock({}, plainPen(), config, state);
    // A safe height of 0 switches off the Z moves. The search covers the whole block, so a capital
    // Z in a comment would fail it too.
    EXPECT_EQ(block.text.find("Z"), std::string::npos);
    EXPECT_FALSE(state.slowTouchdownPending);
}

TEST(RefillBlock, MachineLinesFollowTheRapidMode)
{
    struct Case
    {
        int rapidMode;
        const char *zLine;
        const char *parkLine;
    };
    // Mode 1 turns the Z move into G1 with a feed and leaves the park move as G0; mode 2 turns
    // both into G1. The F300 on the Z line comes from the zFeedLimit set below.
    const Case cases[] = {
        {1, "G53 G1 Z10 F300\n", "G53 G0 X200 Y300\n"}, {2, "G53 G1 Z10 F300\n", "G53 G1 X200 Y300 F3000\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rapidMode);
        ToolPassConfig config = refillConfig(c.rapidMode);
        config.parkUsesY = true;
        config.zFeedLimit = 300.0;
        GCodeState state = stateAt(50, 50);
        const std::string text = writeRefillBlock({}, plainPen(), config, state).text;
        // The three lines are searched as one string, so lifting, parking and pausing must follow
        // each other directly in that order.
        EXPECT_NE(text.find(std::string(c.zLine) + c.parkLine + "M0\n"), std::string::npos) << text;
    }
}

TEST(RefillBlock, PaletteVisitRunsTheMacroOnceBetweenRelativeAndAbsolute)
{
    GCodeState state = stateAt(50, 50);
    const GCodeBlock block
        = writeRefillBlock(paletteRefill(dipAction("G1 X1", 1)), plainPen(), refillConfig(), state);
    // G59 and G54 enclose the visit, and G91 and G90 enclose the macro, so its X1 is a step from
    // the dip location. The macro has no line end of its own and gets one, otherwise G90 would
    // land on its line.
    EXPECT_EQ(block.text,
        "; BEGINNING REFILL\nG59\n; -- Palette modified refill --\nG0 Z5.5\nG0 X10 Y20\nG1 Z0.5 F400\nG91\n"
        "G1 X1\nG90\nG0 Z5.5\nG54\n; END REFILL\n");
    EXPECT_EQ(state.workOffset, 0);
    EXPECT_TRUE(std::isnan(state.position.x));
}

TEST(RefillBlock, RepeatedMacroReturnsAndDipsAgain)
{
    // The carriage return must not reach the output, and the limit of 300 lies below the action's
    // own Z feed of 400.
    RefillAction action = dipAction("G1 X1\r\n", 3);
    action.zFeedLimit = 300.0;
    ToolPassConfig config = refillConfig(2);
    config.xAxisName = "A";
    config.yAxisName = "B";
    GCodeState state = stateAt(50, 50);
    // Starts with the pen down, so the check at the end shows that the visit really changed the
    // state.
    state.penDown = true;
    const GCodeBlock block = writeRefillBlock(paletteRefill(action), plainPen(), config, state);
    EXPECT_EQ(block.text, readFixture("palette-refill-count3-rapid2.gcode"));
    EXPECT_FALSE(state.penDown);
}

TEST(RefillBlock, ActionWithoutLocationsIsNoted)
{
    RefillAction action = dipAction("G1 X1\n", 1);
    action.locations.clear();
    GCodeState state = stateAt(50, 50);
    const std::string text = writeRefillBlock(paletteRefill(action), plainPen(), refillConfig(), state).text;
    // A note takes the place of the visit, and the change to G59 is still undone by G54.
    EXPECT_EQ(text,
        "; BEGINNING REFILL\nG59\n; -- Palette modified refill --\n"
        "; -- Macro conditions met, but no locations defined --\nG54\n; END REFILL\n");
}

TEST(RefillBlock, PreAndPostActionsSurroundTheDefaultRefill)
{
    RefillActions actions;
    actions.enabled = true;
    // doRefill stays off, so the default park and pause run between the two visits.
    actions.doPre = true;
    actions.doPost = true;
    actions.pre = dipAction("G1 Y1\n", 1);
    actions.post = dipAction("G1 Y2\n", 1);
    GCodeState state = stateAt(50, 50);
    const std::string text = writeRefillBlock(actions, plainPen(), refillConfig(), state).text;
    const auto pre = text.find("; -- Pre Refill Action --\n");
    const auto park = text.find("G53 G0 X200\nM0\n");
    const auto post = text.find("; -- Post Refill Action --\n");
    // These must be fatal: npos is the largest value, so a missing post action would still pass
    // the order check below.
    ASSERT_NE(pre, std::string::npos);
    ASSERT_NE(park, std::string::npos);
    ASSERT_NE(post, std::string::npos);
    EXPECT_LT(pre, park);
    EXPECT_LT(park, post);
    // After the park the post visit's pen-up is in machine coordinates.
    EXPECT_NE(text.find("; -- Post Refill Action --\nG53 G0 Z5.5\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("G54\n; END REFILL\n"));
}

TEST(LocationVisit, MacroReachingOutsideTheTravelIsWrittenAndFlagged)
{
    // The macro switches to relative moves itself. From X3 the step of -5 ends at -2, outside the
    // travel.
    RefillAction action = dipAction("G91\nG1 X-5\n", 1);
    action.locations = {{3.0f, 20.0f}};
    GCodeState state = stateAt(50, 50);
    const LocationVisitResult visit
        = writeLocationVisit(0.0f, 0.0f, action, plainPen(), refillConfig(), state);
    EXPECT_TRUE(visit.outOfBounds);
    EXPECT_NE(visit.text.find("G1 X-5\n"), std::string::npos);
    // The result gives the location that was visited, not the point at -2 where the macro ends.
    EXPECT_FLOAT_EQ(visit.lastLocation.x, 3.0f);

    // From X5 the same step ends at 0, and the border itself still counts as inside.
    action.locations = {{5.0f, 20.0f}};
    EXPECT_FALSE(writeLocationVisit(0.0f, 0.0f, action, plainPen(), refillConfig(), state).outOfBounds);
    // The palette offset counts: the palette sits 10 mm left of the travel area.
    EXPECT_TRUE(writeLocationVisit(-10.0f, 0.0f, action, plainPen(), refillConfig(), state).outOfBounds);
}

TEST(LocationVisit, TravelIsClampedToTheMachineNotThePaper)
{
    RefillAction action = dipAction("G1 X1\n", 1);
    action.locations = {{250.0f, 20.0f}};
    GCodeState state = stateAt(50, 50);
    const std::string text = writeLocationVisit(0.0f, 0.0f, action, plainPen(), refillConfig(), state).text;
    // X250 must come out unchanged.
    EXPECT_NE(text.find("G0 X250 Y20\n"), std::string::npos) << text;
    RefillAction off = action;
    off.count = 0;
    EXPECT_EQ(writeLocationVisit(0.0f, 0.0f, off, plainPen(), refillConfig(), state).text, "");
}

TEST(ToolChangeBlock, WithoutHoldOnlyCommentsAndTheResumeZ)
{
    GCodeState state = stateAt(50, 50);
    // The null pointer means that there is no prime visit.
    const GCodeBlock block = writeToolChangeBlock(blackPen(), nullptr, plainPen(), refillConfig(), state);
    // The Z acceleration is missing because writeZAccel is off, and the only move goes to the
    // resume height of 15.
    EXPECT_EQ(block.text,
        "\n;  Tool 2: Black\n\n(## Install Black)\n(Park Height: 25)\n(AccelX: 2000)\n(AccelY: 1500)\n"
        "G53 G0 Z15\n; END TOOL CHANGE\n");
    EXPECT_FALSE(state.slowTouchdownPending);
    // Without a hold there is no parking, so the known position stays valid.
    EXPECT_FLOAT_EQ(state.position.x, 50.0f);
}

TEST(ToolChangeBlock, HeldChangeWithAPreviousTool)
{
    ToolChangeInfo info = blackPen();
    info.holdForChange = true;
    info.removePrevious = true;
    info.writeZAccel = true;
    // The tool change has a rapid mode of its own, set here while the pass configuration keeps
    // mode 0.
    info.rapidMode = 1;
    info.zFeedLimit = 300.0;
    GCodeState state = stateAt(50, 50);
    const GCodeBlock block = writeToolChangeBlock(info, nullptr, plainPen(), refillConfig(), state);
    EXPECT_EQ(block.text, readFixture("tool-change-held.gcode"));
    EXPECT_TRUE(state.slowTouchdownPending);
    EXPECT_TRUE(std::isnan(state.position.x));

    // Forcing Y adds the tool's park Y of 6 to the move, and mode 2 writes it as G1 with the
    // tool's XY feed.
    info.forceParkY = true;
    info.rapidMode = 2;
    const std::string parkY = writeToolChangeBlock(info, nullptr, plainPen(), refillConfig(), state).text;
    EXPECT_NE(parkY.find("G53 G1 X5 Y6 F3000\n"), std::string::npos) << parkY;
}

TEST(ToolChangeBlock, PrimeVisitInPaletteCoordinates)
{
    RefillAction prime = dipAction("G1 X1\n", 1);
    ToolChangeInfo info = blackPen();
    // The text keeps the palette coordinate X10, but the bounds check adds the offset: 10 - 20 =
    // -10, outside the travel.
    info.primeOffset = {-20.0f, 0.0f};
    GCodeState state = stateAt(50, 50);
    const GCodeBlock block = writeToolChangeBlock(info, &prime, plainPen(), refillConfig(), state);
    // The resume height is reached in machine coordinates before G59 switches to the palette.
    EXPECT_NE(
        block.text.find("G53 G0 Z15\nG59\n; -- Prime/Wash --\nG0 Z5.5\nG0 X10 Y20\n"), std::string::npos)
        << block.text;
    EXPECT_TRUE(block.text.ends_with("G0 Z5.5\nG54\n; END TOOL CHANGE\n"));
    EXPECT_TRUE(block.outOfBounds);
    EXPECT_EQ(state.workOffset, 0);
}

TEST(ToolChangeBlock, ToolNamesCannotBreakOutOfTheirComments)
{
    ToolChangeInfo info = blackPen();
    // A line break would end the comment and turn the rest into a move, and a closing bracket
    // would do the same in a bracketed comment.
    info.toolName = "Fine (0.3)\r\nG0 X0\x7f";
    info.holdForChange = true;
    info.removePrevious = true;
    GCodeState state = stateAt(50, 50);
    const std::string text = writeToolChangeBlock(info, nullptr, plainPen(), refillConfig(), state).text;
    // The semicolon comment runs to the end of its line and may keep the brackets; the bracketed
    // one loses them. Searching backwards from position 0 tests that the text starts this way.
    EXPECT_EQ(text.rfind("\n;  Tool 2: Fine (0.3)G0 X0\n\n(## Install Fine 0.3G0 X0)\n", 0), 0u) << text;
    EXPECT_NE(
        text.find("(## Remove this pen)\nM0\n(CLEAR)\n(## Install Fine 0.3G0 X0)\n"), std::string::npos);
}

TEST(MacroText, RewritesRapidMovesForTheRapidMode)
{
    struct Case
    {
        const char *text;
        int rapidMode;
        const char *expected;
    };
    // Mode 1 rewrites the rapid Z move and leaves X and Y moves alone; mode 2 rewrites both. The
    // added feed is 500 for Z and 3000 otherwise, also for a bare G0, and a line with its own F
    // keeps it. A lower-case g stays lower-case. G00 is not taken for G0, and mode 0 changes
    // nothing but the line ends.
    const Case cases[] = {
        {"G0 X10\r\nG0 Z5", 1, "G0 X10\nG1 Z5 F500\n"},
        {"g0 x1", 2, "g1 x1 F3000\n"},
        {"G0 X1 F200", 2, "G1 X1 F200\n"},
        {"G0 X1 ; go", 2, "G1 X1 ; go F3000\n"},
        {"G0", 2, "G1 F3000\n"},
        {"G00 X1\nG01 X2\nG04 P1\nM3\n", 2, "G00 X1\nG01 X2\nG04 P1\nM3\n"},
        {"G0 X10\rG0 Z5\r\n", 0, "G0 X10\nG0 Z5\n"},
        {"", 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rewriteMacroText(c.text, c.rapidMode, 3000.0, 500.0), c.expected);
    }
    // Feeds are rounded to one decimal: 1234.56 becomes 1234.6.
    EXPECT_EQ(rewriteMacroLine("G0 Z1", 1, 3000.0, 1234.56), "G1 Z1 F1234.6\n");
}

TEST(MacroText, NormalizedLineEndings)
{
    // A lone carriage return counts as a line end, and a last line without one gets it. Blank
    // lines survive, and empty text stays empty instead of becoming a blank line.
    EXPECT_EQ(normalizeLineEndings("a\r\nb\rc"), "a\nb\nc\n");
    EXPECT_EQ(normalizeLineEndings("a\n\r\n"), "a\n\n");
    EXPECT_EQ(normalizeLineEndings(""), "");
}

TEST(MacroExtentTable, KeepsOneEntryPerNormalizedText)
{
    const MacroExtent &first = cachedMacroExtent("G1 X7\n");
    EXPECT_FLOAT_EQ(first.maxX, 7.0f);
    // Equal addresses show that the second call returned the stored entry instead of measuring the
    // macro again.
    EXPECT_EQ(&cachedMacroExtent("G1 X7\n"), &first);
}
