/*
 * Pins the exact G-code text that the paper-load, eject, tool-change and park macros write, down
 * to rounding and left-out feed words. The fixture holds one machine, one set of settings and one
 * context; a test changes some of these and then calls run(), which passes them with the macro
 * table and an id and returns the program text. lines() cuts that text up so whole blocks can be
 * compared in order. The work offset behind context.workOffsetFlag outlives a single run: a load
 * both reads and writes it.
 */
#include "gcode/MachineMacros.h"
#include "gcode/GenerationSettings.h"
#include "settings/PlotterConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using testing::ElementsAre;

namespace {

std::vector<std::string> lines(const std::string &text)
{
    // std::getline gives the same last line with or without a closing newline, so the ending is
    // checked on the text before the split. Empty text is allowed and gives an empty vector.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The sheet of the macros' worked examples: 216 x 280 mm, 12.5 mm margins at
// top and bottom, 5 mm minimum margins all round.
struct MacroFixture : testing::Test
{
    MacroFixture()
    {
        machine.leftMarginMin = machine.rightMarginMin = 5.0f;
        machine.topMarginMin = machine.bottomMarginMin = 5.0f;
        machine.zEscapeHeight = 0.0f;
        machine.motionAxis2SpeedMax = 5000;
        settings.paperWidth = 216.0f;
        settings.paperHeight = 280.0f;
        settings.topMargin = settings.bottomMargin = 12.5f;
        settings.rapidMode = 0;
        settings.paperIndexingEnabled = true;
        context.penUpZ = 3.0;
    }

    std::string run(int id)
    {
        return rv::gcode::runMachineMacro(rv::gcode::machineMacros(), id, machine, settings, context);
    }

    rv::settings::PlotterConfig machine;
    rv::gcode::GenerationSettings settings {8};
    rv::gcode::MacroContext context;
    // Starts away from 0 so that a test can see the load store 0 here.
    std::int32_t workOffset = 2;
};

TEST(MachineMacroTable, OnlyIdsOneToFiveHaveRowsAndOnlyTheLoadsRunAtJobStart)
{
    const rv::gcode::MachineMacroTable table = rv::gcode::machineMacros();
    EXPECT_EQ(table.data(), rv::gcode::machineMacros().data());  // built once
    for (int id : {-1, 0, 6})
        EXPECT_EQ(rv::gcode::machineMacroById(table, id), nullptr) << id;
    for (int id = 1; id <= 5; ++id) {
        const rv::gcode::MachineMacro *row = rv::gcode::machineMacroById(table, id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->id, id);
        EXPECT_EQ(row->runsAtJobStart, id == 2 || id == 4) << id;
    }
}

TEST_F(MacroFixture, UnknownIdsAndTheAutoLoadWriteNothing)
{
    // Id 4 has a row, marked to run at job start, yet running it writes no text.
    for (int id : {-3, 0, 4, 6})
        EXPECT_EQ(run(id), "") << id;
    EXPECT_EQ(rv::gcode::runMachineMacro({}, 1, machine, settings, context), "");
}

TEST_F(MacroFixture, ManualLoadSetsUpThePaperAndSelectsTheWorkOffsetOnce)
{
    context.workOffsetFlag = &workOffset;
    // Y-194 gives the media limits -194 + 5 = -189 and -194 + 280 - 5 = 81; X ends at 216 - 5 =
    // 211. The sheet is fed to 280 - 12.5 = 267.5, back to the bottom margin and out again.
    EXPECT_THAT(lines(run(2)),
        ElementsAre("; -- Paper-load coordinate setup --", "G4 P0.1", "G28.3 Y0", "G10 L2 P1 X0 Y-194 Z0",
            "G54", "; -- Soft Limits Setup in G53 WCS --", "(MediaXMin: 5)", "(MediaXMax: 211)",
            "(MediaYMin: -189)", "(MediaYMax: 81)", "G0 Z3", "; -- Paper feed indexing --", "G1 Y267.5 F2500",
            "G0 Y12.5", "G0 Y267.5"));
    EXPECT_EQ(workOffset, 0);

    const std::vector<std::string> again = lines(run(2));
    EXPECT_EQ(std::count(again.begin(), again.end(), "G54"), 0);
}

TEST_F(MacroFixture, ManualLoadWithoutTheRunningFlagStillSelectsTheNewOffset)
{
    settings.paperIndexingEnabled = false;
    EXPECT_THAT(lines(run(2)), testing::Contains("G54"));
}

TEST_F(MacroFixture, ManualLoadFeedsOutBelowTheMinimumMarginWhenTheMarginsLeaveNoRoom)
{
    context.workOffsetFlag = &workOffset;
    // With the bottom margin at 280 - 12.5 = 267.5, the usual feed-out position would coincide
    // with it. The macro goes to 280 - 5 = 275 instead, before and after the stop at 267.5.
    settings.bottomMargin = 267.5f;  // not below H - top margin
    context.xyFeed = 1234.56;
    settings.rapidMode = 2;
    machine.zEscapeHeight = 5.5f;
    const std::vector<std::string> text = lines(run(2));
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[text.size() - 5], "G1 Z5.5");  // safe Z; no feed word without a Z feed
    EXPECT_THAT(std::vector(text.end() - 3, text.end()),
        ElementsAre("G1 Y275 F1234.6", "G1 Y267.5 F1234.6", "G1 Y275 F1234.6"));
}

TEST_F(MacroFixture, EjectFeedsThePageOutBehindTheReference)
{
    struct Case
    {
        float paperHeight;
        const char *move;
        const char *runOut;
    };
    // Both sheets run 20 mm past their first position: -194 - 20 = -214, and 0 - 20 = -20 for the
    // short one.
    for (const Case &c : {Case {280.0f, "G53 G0 Y-194", "G53 G1 Y-214 F5000"},
             Case {80.0f, "G53 G0 Y0", "G53 G1 Y-20 F5000"}}) {
        settings.paperHeight = c.paperHeight;
        EXPECT_THAT(lines(run(5)),
            ElementsAre("; -- Eject: feed finished page out the back (#2180) --", "G0 Z3", c.move, c.runOut));
    }
}

TEST_F(MacroFixture, ReturnToToolChangeTravelsInMachineCoordinates)
{
    settings.toolChangePosition = {10.0f, 300.0f, false};
    context.xyFeed = 3000.0;
    EXPECT_EQ(run(1), "G53 G0 X10 Y300\n");
    // Modes 0 and 1 keep XY travel rapid and write no feed. Mode 2 makes it G1 with the feed, and
    // a feed of 0 drops the F word.
    settings.rapidMode = 1;
    EXPECT_EQ(run(1), "G53 G0 X10 Y300\n");
    settings.rapidMode = 2;
    EXPECT_EQ(run(1), "G53 G1 X10 Y300 F3000\n");
    context.xyFeed = 0.0;
    EXPECT_EQ(run(1), "G53 G1 X10 Y300\n");
}

TEST_F(MacroFixture, ParkAndPresentCombinesLengthsInSinglePrecision)
{
    settings.paperHeight = 279.4f;
    settings.topMargin = 12.7f;
    settings.rapidMode = 1;
    context.zFeed = 900.0;
    context.zFeedLimit = 500.0;
    context.xyFeed = 3000.0;
    // 279.4 - 12.7 in float prints as 266.69998; computing it in double would change the program
    // text.
    EXPECT_THAT(lines(run(3)), ElementsAre("; -- Park and present --", "G1 Z3 F500", "G0 X0 Y266.69998"));
}

TEST_F(MacroFixture, ZMovesFollowTheRapidModeAndTheFeedLimit)
{
    struct Case
    {
        std::uint8_t rapidMode;
        double zFeed;
        double zFeedLimit;
        const char *line;
    };
    // A limit of 0 means no limit, so 800 stays; a limit of 500 lowers it. Without a feed of its
    // own the move gets no F word, even when a limit is set.
    for (const Case &c : {Case {0, 800.0, 500.0, "G0 Z2.5\n"}, Case {1, 800.0, 0.0, "G1 Z2.5 F800\n"},
             Case {2, 800.0, 500.0, "G1 Z2.5 F500\n"}, Case {1, 0.0, 500.0, "G1 Z2.5\n"}}) {
        context.zFeed = c.zFeed;
        context.zFeedLimit = c.zFeedLimit;
        EXPECT_EQ(rv::gcode::macroZMove(c.rapidMode, context, 2.5), c.line) << int(c.rapidMode);
    }
}

TEST_F(MacroFixture, OtherAxisNamesLeaveTheLiteralYAndZWordsAlone)
{
    machine.axis1 = "A";
    machine.axis2 = "B";
    context.workOffsetFlag = &workOffset;
    const std::vector<std::string> load = lines(run(2));
    EXPECT_THAT(load,
        testing::IsSupersetOf({"G28.3 B0", "G10 L2 P1 A0 B-194 Z0", "G0 Z3", "G1 Y267.5 F2500", "G0 Y12.5"}));
    EXPECT_THAT(lines(run(5)), testing::IsSupersetOf({"G53 G0 B-194", "G53 G1 B-214 F5000"}));
}

}  // namespace
