/*
 * Checks the text the generator writes when it switches pens, along with the operation headers,
 * press depths and Z moves that go with a tool. Many tests go through change(), which sets the
 * shape's colour and the current tool, runs writeToolChange() and hands back the lines written by
 * that call. The generator keeps its state between calls within a test: toolInstalled separates
 * the first change from later ones, and the tool number carries over. Derived fixtures set up a
 * machine that loads paper and a pen with a prime macro.
 */
#include "GeneratorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using rv::test::GeneratorFixture;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

// The eight lines that follow the opening lift. Other tests cut the output by position, so one
// more comment line here would also shift their offsets.
const std::vector<std::string> kCommentsOfPen1 = {"", ";  Tool 1: Red Pen", "", "(## Install Red Pen)",
    "(Park Height: 6)", "(AccelX: 1000)", "(AccelY: 1000)", "(AccelZ: 1000)"};

// Takes the left operand by value, so it can be extended and returned while the shared constant
// stays unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ToolChange : public GeneratorFixture
{
protected:
    // The colour has to be set before the change is written, because the pen number can be looked
    // up from it. Successive calls return only their own change, not the earlier ones.
    std::vector<std::string> change(rv::tools::RvTool &tool, std::uint32_t colour)
    {
        shape.stroke.color = colour;
        generator.currentTool = &tool;
        generator.writeToolChange();
        return writtenLines();
    }
};

TEST_F(ToolChange, TheFirstChangeOfARunHoldsForTheInstall)
{
    rv::tools::RvTool &pen = makeTool("Red Pen");
    ASSERT_FALSE(pen.holdOnToolchange());
    // The pen asks for no hold, yet the first change parks at X0 Y0, lowers to Z4 and stops on M0
    // so the pen can be fitted, then rises back to Z6.
    const std::vector<std::string> expected = std::vector<std::string> {"G0 Z6"} + kCommentsOfPen1
        + std::vector<std::string> {
            "G53 G0 X0 Y0", "G53 G0 Z4", "M0", "(CLEAR)", "G53 G0 Z6", "; END TOOL CHANGE"};
    EXPECT_EQ(change(pen, 0xFF0000), expected);
    EXPECT_TRUE(generator.toolInstalled);
    EXPECT_EQ(generator.toolNumber, 1);
}

TEST_F(ToolChange, ALaterChangeWithoutHoldOnlyMovesToThePenUpHeight)
{
    // The lines are dropped, but the call is needed: it leaves a tool installed, so the next
    // change counts as a later one and writes no parking move and no M0.
    change(makeTool("Red Pen"), 0xFF0000);
    EXPECT_THAT(change(makeTool("Blue Pen"), 0x0000FF),
        ElementsAre("G0 Z6", "", ";  Tool 2: Blue Pen", "", "(## Install Blue Pen)", "(Park Height: 6)",
            "(AccelX: 1000)", "(AccelY: 1000)", "(AccelZ: 1000)", "G53 G0 Z6", "; END TOOL CHANGE"));
}

TEST_F(ToolChange, PauseBeforeInstallAsksForTheRemovalOnlyOnLaterHeldChanges)
{
    generator.settings.toolChangePauseBeforeInstall = true;
    rv::tools::RvTool &red = makeTool("Red Pen");
    red.setHoldOnToolchange(true);
    // There is no earlier pen to take out on the first change, so the request is absent although
    // both the setting and the hold are on.
    EXPECT_THAT(change(red, 0xFF0000), Not(Contains("(## Remove this pen)")));
    rv::tools::RvTool &blue = makeTool("Blue Pen");
    blue.setHoldOnToolchange(true);
    const std::vector<std::string> second = change(blue, 0x0000FF);
    // Skips the first nine lines so that the comparison starts at the parking move. Two stops
    // follow, one to remove the old pen and one to fit the new one.
    EXPECT_EQ(std::vector(second.begin() + 9, second.end()),
        (std::vector<std::string> {"G53 G0 X0 Y0", "(## Remove this pen)", "M0", "(CLEAR)",
            "(## Install Blue Pen)", "G53 G0 Z4", "M0", "(CLEAR)", "G53 G0 Z6", "; END TOOL CHANGE"}));
}

TEST_F(ToolChange, RapidModesTurnMachineMovesIntoLimitedFeedMoves)
{
    // The cap lies below the pen's own Z feed of 1000, so the limited Z moves show F800. Mode 1
    // turns just the Z moves into G1; mode 2 also turns the XY parking move into one, at F3000.
    machine().zFeedrateCap = 800;
    struct Case
    {
        std::uint8_t rapidMode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1, {"G1 Z6 F800", "G53 G0 X0 Y0", "G53 G1 Z4 F800", "M0", "(CLEAR)", "G53 G1 Z6 F800"}},
        {2, {"G1 Z6 F800", "G53 G1 X0 Y0 F3000", "G53 G1 Z4 F800", "M0", "(CLEAR)", "G53 G1 Z6 F800"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.rapidMode));
        // Makes each case a first change again. Otherwise the second pass would skip the parking
        // and the stop, as the pen has no hold.
        generator.toolInstalled = false;
        generator.settings.rapidMode = c.rapidMode;
        std::vector<std::string> lines = change(makeTool("Red Pen"), 0xFF0000);
        // Of the 15 lines, indices 1 to 8 go here and the end marker goes next, which leaves the
        // six moves and stops listed in the case.
        lines.erase(lines.begin() + 1, lines.begin() + 9);  // the comments
        lines.pop_back();
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(ToolChange, ThePenNumberComesFromTheToolGroupsOrStaysAsItWas)
{
    // Green belongs to no pen, so the number keeps its starting value of -1. After red has set it
    // to 1, the same green pen reports 1.
    EXPECT_THAT(change(makeTool("Green Pen"), 0x00FF00), Contains(";  Tool -1: Green Pen"));
    EXPECT_THAT(change(makeTool("Red Pen"), 0xFF0000), Contains(";  Tool 1: Red Pen"));
    EXPECT_THAT(change(makeTool("Green Pen"), 0x00FF00), Contains(";  Tool 1: Green Pen"));

    // With this grouping the layer id picks the number: layer 7 is listed in the group for pen 3.
    // The stroke is still green, so the 3 can't come from the colour.
    generator.settings.groupingMode = 1;
    generator.settings.toolGroups = {{{7}, 3}};
    shape.layerId = 7;
    generator.currentTool = &makeTool("Layer Pen");
    generator.writeToolChange();
    EXPECT_EQ(generator.toolNumber, 3);
}

TEST_F(ToolChange, WithoutAToolOrAShapeOnlyTheCountersAndThePlainLiftRemain)
{
    // Nonzero values, so that the reset to zero can be seen even though there is no tool.
    generator.state.strokeCount = 4;
    generator.state.refillCount = 2;
    generator.state.postRefillCount = 2;
    generator.state.distanceSinceRefill = 12.0;
    generator.writeToolChange();
    EXPECT_EQ(written(), "G0 Z5.5\n");  // the machine's travel height without a tool
    EXPECT_EQ(generator.state.strokeCount, 0u);
    EXPECT_EQ(generator.state.refillCount, 0u);
    EXPECT_EQ(generator.state.postRefillCount, 0u);
    EXPECT_EQ(generator.state.distanceSinceRefill, 0.0);

    install("Red Pen");
    // With a tool but no shape nothing is written, not even the lift, and no tool counts as
    // installed.
    generator.representativeShape = nullptr;
    machine().zEscapeHeight = 14.5f;
    generator.writeToolChange();
    EXPECT_EQ(written(), "");
    EXPECT_FALSE(generator.toolInstalled);
}

// Uses machine 8 with a sheet and margins, where the first change is followed by a paper-load
// block.
class ScrivenoToolChange : public ToolChange
{
protected:
    ScrivenoToolChange()
    {
        useMachine(8);
        generator.settings.paperWidth = 216.0f;
        generator.settings.paperHeight = 280.0f;
        generator.settings.topMargin = 12.5f;
        generator.settings.bottomMargin = 12.5f;
    }

    rv::tools::RvTool &scrivenoPen(const QString &name)
    {
        rv::tools::RvTool &tool = makeTool(name);
        tool.setMachineID(8);
        tool.setMachineZMax(6.0f);
        return tool;
    }
};

TEST_F(ScrivenoToolChange, TheFirstChangeLoadsThePaperAndLaterOnesParkOnBothAxes)
{
    const std::vector<std::string> first = change(scrivenoPen("Red Pen"), 0xFF0000);
    // Only X is parked on the first change. The slice ends with the end marker at index 14, so the
    // paper-load heading must come straight after it, at index 15.
    EXPECT_EQ(std::vector(first.begin() + 8, first.begin() + 15),
        (std::vector<std::string> {
            "G53 G0 Z5.5", "G53 G0 X0", "G53 G0 Z1", "M0", "(CLEAR)", "G53 G0 Z5.5", "; END TOOL CHANGE"}));
    ASSERT_GT(first.size(), 16u);
    EXPECT_EQ(first[15], "; -- Paper-load coordinate setup --");
    EXPECT_THAT(first, Contains("G0 Z5.5"));  // the load lifts to the safe height
    EXPECT_TRUE(generator.state.slowTouchdownPending);

    rv::tools::RvTool &blue = scrivenoPen("Blue Pen");
    // Without the hold a later change would not park at all, and the X0 Y0 move could not be
    // checked.
    blue.setHoldOnToolchange(true);
    const std::vector<std::string> second = change(blue, 0x0000FF);
    EXPECT_THAT(second, Contains("G53 G0 X0 Y0"));
    EXPECT_EQ(second.back(), "; END TOOL CHANGE");
}

class PrimeWash : public ToolChange
{
protected:
    PrimeWash() { meetAllConditions(); }

    // Sets everything the prime needs. It can be called again to restore a condition that a test
    // has taken away.
    void meetAllConditions()
    {
        selectPalette();
        pen.setEnableMacros(true);
        pen.setPrimeAction(QStringLiteral("G0 Z2\nG1 X1"));
        pen.setPrimeActionCount(1);
        pen.setPalettePrimeLocations(palette.uuid(), {2, 5});
    }

    // Members are initialised before the constructor body runs, so meetAllConditions() can already
    // use the pen although it is declared last.
    rv::tools::RvTool &pen = makeTool("Red Pen");
};

TEST_F(PrimeWash, ThePrimeVisitsTheWellsInThePaletteOffset)
{
    machine().zFeedrateCap = 800;
    generator.settings.rapidMode = 1;
    const std::vector<std::string> lines = change(pen, 0xFF0000);
    const auto start = std::find(lines.begin(), lines.end(), "; -- Prime/Wash --");
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(*(start - 1), "G59");
    // The matcher ignores order and extra lines. The macro's G0 Z2 comes out as G1 Z2 F800 under
    // rapid mode 1 and the cap, while its G1 X1 is unchanged.
    EXPECT_THAT(std::vector(start, lines.end()),
        testing::IsSupersetOf({"G0 X30 Y40", "G0 X0 Y0", "G1 Z2 F800", "G1 X1", "G54"}));
    EXPECT_EQ(lines.back(), "; END TOOL CHANGE");
    EXPECT_EQ(generator.state.workOffset, 0);
    EXPECT_EQ(generator.resultFlags, 0);
}

TEST_F(PrimeWash, AnyMissingConditionLeavesThePrimeOut)
{
    const std::function<void()> breaks[] = {
        [&] { library.selected = nullptr; },
        [&] { pen.setEnableMacros(false); },
        [&] { pen.setPrimeAction(QString()); },
        [&] { pen.setPalettePrimeLocations(palette.uuid(), {}); },
        [&] { pen.setPrimeActionCount(0); },
    };
    for (std::size_t i = 0; i < std::size(breaks); ++i) {
        SCOPED_TRACE(i);
        // Restores the conditions before each break, so that exactly one is missing per pass and
        // no failure is hidden by an earlier one.
        meetAllConditions();
        breaks[i]();
        const std::vector<std::string> lines = change(pen, 0xFF0000);
        EXPECT_THAT(lines, Not(Contains("; -- Prime/Wash --")));
        EXPECT_THAT(lines, Not(Contains("G59")));
    }
}

TEST_F(PrimeWash, AWellBeyondTheMachinesTravelRaisesTheMacroFlag)
{
    // Shifts the wells out of reach. The prime is still written; the problem is reported only
    // through the result flag.
    generator.settings.paletteXoffset = 1000.0f;
    const std::vector<std::string> lines = change(pen, 0xFF0000);
    EXPECT_THAT(lines, Contains("; -- Prime/Wash --"));
    EXPECT_EQ(generator.resultFlags, rv::gcode::MacroOutOfBounds);
}

TEST_F(ToolChange, ARefillFollowsTheInstallUnlessTheToolRefillsByStroke)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        rv::tools::RvTool &brush = makeTool("Brush");
        brush.setRefillAfterInstall(true);
        brush.setRefillMode(mode);
        const std::vector<std::string> lines = change(brush, 0xFF0000);
        const auto end = std::find(lines.begin(), lines.end(), "; END TOOL CHANGE");
        ASSERT_NE(end, lines.end());
        // The bounds check comes first, since the end marker may be the last line. Mode 1 must be
        // followed by a refill and mode 2 must not.
        EXPECT_EQ(end + 1 != lines.end() && *(end + 1) == "; BEGINNING REFILL", mode == 1);
    }
}

TEST_F(ToolChange, OperationsAreNumberedAndHeadedWithTheCleanedToolName)
{
    generator.currentKeys = {"Red"};
    // A closing bracket would end the G-code comment early and a line break would split it, so the
    // header drops them. The operation record keeps the raw name.
    rv::tools::RvTool &pen = makeTool("Fine (0.3)\r\nPen");
    generator.beginOperation("FF0000", "Red", "{id}", 4, &pen, "Red label", "#FF0000");
    EXPECT_THAT(writtenLines(), ElementsAre("", ";  Begin Operation 1", ";    (Tool: Fine 0.3Pen)", ""));
    generator.beginOperation("0000FF", "Blue", "", 5, nullptr, "Blue", "#0000FF");
    EXPECT_THAT(writtenLines(), ElementsAre("", ";  Begin Operation 2", ";    (Tool: Unknown Tool)", ""));

    ASSERT_EQ(generator.operations.size(), 2u);
    // This is an index from zero, while the number in the record and the header starts at one: the
    // second operation has index 1 and number 2.
    EXPECT_EQ(generator.currentOperation, 1);
    EXPECT_EQ(generator.currentOperationKey, "0000FF");
    const rv::gcode::OperationRecord &first = generator.operations[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.groupKey, "FF0000");
    EXPECT_EQ(first.toolId, "{id}");
    EXPECT_EQ(first.toolNumber, 4);
    EXPECT_EQ(first.toolName, "Fine (0.3)\r\nPen");
    EXPECT_TRUE(first.hasTool);
    EXPECT_EQ(first.xyFeedrate, 3000.0);
    EXPECT_TRUE(first.setupBlockApplies);
    EXPECT_TRUE(first.zAccelConfigurable);
    const rv::gcode::OperationRecord &second = generator.operations[1];
    EXPECT_EQ(second.toolName, "Unknown Tool");
    EXPECT_FALSE(second.hasTool);
    EXPECT_EQ(second.xyFeedrate, 0.0);
}

TEST_F(ToolChange, PressReachStaysUnderTheEscapeLimitAndThePenUpRoom)
{
    rv::tools::RvTool &pen = makeTool("Pressed Pen");
    pen.setMachineZMax(6.0f);
    pen.setPressureDepthGeometry({true, 2.0f, 0.75f, 3.5f, false});
    pen.setDrawDepth(1.0f);
    pen.setPenUpHeight(4.0f);
    generator.beginOperation("k", "n", "id", 1, &pen, "n", "#000000");
    // min(escape limit 3.5, 6 - 4, 2 + 1) = 2; pressed 0 below the install base.
    EXPECT_DOUBLE_EQ(generator.operations.back().pressReach, 2.0);
    EXPECT_DOUBLE_EQ(generator.operations.back().pressDepth, 0.0);
    // Now the room is 6 - 1 = 5, so 2 + 1 = 3 is the smallest limit. The press depth is what
    // exceeds the base of 2, hence 1.
    pen.setPenUpHeight(1.0f);
    generator.beginOperation("k", "n", "id", 1, &pen, "n", "#000000");
    EXPECT_DOUBLE_EQ(generator.operations.back().pressReach, 3.0);
    EXPECT_DOUBLE_EQ(generator.operations.back().pressDepth, 1.0);
}

TEST_F(ToolChange, ZMoveGoesToThePenUpHeightAtTheLimitedFeed)
{
    // The feed is the smaller of the Z feed and the cap, and a cap of 0 means no limit: 1000 with
    // cap 0 stays F1000, with cap 800 it becomes F800. Mode 0 writes G0 without a feed.
    struct Case
    {
        bool withTool;
        std::uint8_t rapidMode;
        int zFeedCap;
        const char *line;
    };
    // The pen is up at 6 with a Z feed of 1000; the machine travels at 5.5 with 4000.
    for (const Case &c : {Case {true, 0, 800, "G0 Z6\n"}, Case {true, 1, 0, "G1 Z6 F1000\n"},
             Case {true, 2, 800, "G1 Z6 F800\n"}, Case {false, 1, 0, "G1 Z5.5 F4000\n"},
             Case {false, 1, 3000, "G1 Z5.5 F3000\n"}}) {
        generator.currentTool = c.withTool ? &makeTool("Pen") : nullptr;
        generator.settings.rapidMode = c.rapidMode;
        machine().zFeedrateCap = c.zFeedCap;
        EXPECT_EQ(generator.zMove(), c.line) << c.withTool << int(c.rapidMode) << c.zFeedCap;
        EXPECT_EQ(generator.machineZFeedLimit(), double(c.zFeedCap));
    }
}

}  // namespace
