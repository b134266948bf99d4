/*
 * Checks how the generator refills a tool, both as G-code written at once by writeRefill() and as
 * the RefillPlan that buildRefillPlan() hands on. What happens depends on the selected palette,
 * the tool's macro switch, its action texts, counts and wells, and the number of refills so far.
 * When no refill action can run, the tool goes to the machine's manual position and the program
 * pauses. Most tests start from paletteBrush() and then change one or two of its settings before
 * calling the generator.
 */
#include "GeneratorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using rv::test::GeneratorFixture;
using testing::ElementsAre;

namespace {

// Written once for each refill whose pre action is due, so counting it tells at which events the
// action ran.
const char *const kPreHeading = "; -- Pre Refill Action --";

class Refill : public GeneratorFixture
{
protected:
    Refill()
    {
        // The manual position, seen in the expected output as "G53 G0 X12.5 Y300" wherever the
        // default pause is taken.
        machine().refillPositionX = 12.5f;
        machine().refillPositionY = 300.0f;
    }

    // A brush that dips in well 1 before refilling at wells 2 and 3 (3 lies outside the palette).
    rv::tools::RvTool &paletteBrush()
    {
        selectPalette();
        rv::tools::RvTool &brush = install("Brush");
        brush.setEnableMacros(true);
        brush.setPreRefillAction(QStringLiteral("G1 X1"));
        brush.setPreRefillActionCount(1);
        // Wells are stored under the palette's id, so the brush's locations belong to this palette
        // alone.
        brush.setPalettePreRefillLocations(palette.uuid(), {1});
        // The two commands are parted by a carriage return and a line feed; the plan test below
        // expects them with plain line feeds.
        brush.setRefillAction(QStringLiteral("G0 X2\r\nG0 Z3"));
        brush.setRefillActionCount(2);
        brush.setPaletteRefillLocations(palette.uuid(), {2, 3});
        return brush;
    }
};

// With no palette there is no change to G59, and the macro switch alone does not prevent the
// pause. The refill still counts as done: the distance returns to 0, and both the refill and the
// post-refill counter advance by one.
TEST_F(Refill, WithoutAPaletteTheRefillPausesAtTheManualPosition)
{
    rv::tools::RvTool &pen = install("Pen");
    pen.setEnableMacros(true);
    generator.state.penDown = true;
    generator.state.distanceSinceRefill = 40.0;
    generator.writeRefill();
    EXPECT_THAT(writtenLines(),
        ElementsAre("; BEGINNING REFILL", "; -- Default refill behavior --",
            "; -- Paused at refill distance. Click to resume --", "G53 G0 X12.5 Y300", "M0", "G54",
            "; END REFILL"));
    EXPECT_FALSE(generator.state.penDown);
    EXPECT_EQ(generator.state.distanceSinceRefill, 0.0);
    EXPECT_EQ(generator.state.refillCount, 1u);
    EXPECT_EQ(generator.state.postRefillCount, 1u);
    EXPECT_EQ(generator.state.workOffset, 0);
}

TEST_F(Refill, ThePreActionRunsAtEveryIntervalthEventFromTheFirst)
{
    rv::tools::RvTool &brush = paletteBrush();
    struct Case
    {
        int interval;
        std::vector<int> preAt;  // events with the pre action
    };
    // With interval 2 the pre action is due when the count of earlier refills is 0, 2 or 4, which
    // gives 1, 0, 1, 0, 1. Interval 0 acts like 1, every time, and must not lead to a division by
    // zero.
    for (const Case &c : {Case {2, {1, 0, 1, 0, 1}}, Case {0, {1, 1, 1, 1, 1}}, Case {1, {1, 1, 1, 1, 1}}}) {
        SCOPED_TRACE(c.interval);
        brush.setPreRefillInterval(c.interval);
        // The schedule hangs on this counter, so each case has to begin at its first event again.
        generator.state.refillCount = 0;
        std::vector<int> preAt;
        for (int event = 0; event < 5; ++event) {
            generator.writeRefill();
            // This must return only the lines of the latest event: a heading left over from event
            // 0 would turn the 0 expected at event 1 into a 1.
            const std::vector<std::string> lines = writtenLines();
            preAt.push_back(int(std::count(lines.begin(), lines.end(), kPreHeading)));
        }
        EXPECT_EQ(preAt, c.preAt);
    }
}

TEST_F(Refill, AfterTheInstallADuePreActionWithoutTextLeavesANoteAndTheRefillTextDecides)
{
    rv::tools::RvTool &brush = paletteBrush();
    brush.setPreRefillAction(QString());
    brush.setRefillActionCount(0);  // refill text set, nothing to run: the default pause
    generator.writeRefill();
    // The note appears although well 1 is set, because it is the action's text that is missing.
    // The refill then falls back to the pause by its own rule: it has text and wells, but a count
    // of 0. G59 is chosen before the pre action, G54 restored at the end.
    EXPECT_THAT(writtenLines(),
        ElementsAre("; BEGINNING REFILL", "G59", kPreHeading,
            "; -- Macro conditions met, but no locations defined --", "; -- Default refill behavior --",
            "; -- Paused at refill distance. Click to resume --", "G53 G0 X12.5 Y300", "M0", "G54",
            "; END REFILL"));
}

TEST_F(Refill, ThePaletteRefillVisitsEveryWellOfTheAction)
{
    paletteBrush();
    generator.writeRefill();
    const std::vector<std::string> lines = writtenLines();
    // The search starts at the main refill's heading, so the earlier visit to well 1 cannot be
    // counted as part of it.
    const auto main = std::find(lines.begin(), lines.end(), "; -- Palette modified refill --");
    ASSERT_NE(main, lines.end());
    // Well 2 lies at X30 Y40, and well 3, outside the palette, is visited at X0 Y0. The matcher
    // ignores order and further lines.
    EXPECT_THAT(std::vector(main, lines.end()), testing::IsSupersetOf({"G0 X30 Y40", "G0 X0 Y0", "G0 X2"}));
    EXPECT_EQ(std::count(main, lines.end(), "G0 Z3"), 4);  // twice at each of the two wells
    EXPECT_EQ(lines.back(), "; END REFILL");
    // A well outside the palette raises no flag in the result.
    EXPECT_EQ(generator.resultFlags, 0);
}

TEST_F(Refill, ThePlanCarriesTheScheduleAndTheActionsThatHaveText)
{
    EXPECT_EQ(generator.buildRefillPlan().mode, 0);  // no tool: all zeros
    EXPECT_EQ(generator.buildRefillPlan().preRefillInterval, 0);

    rv::tools::RvTool &brush = paletteBrush();
    brush.setRefillMode(2);
    brush.setRefillInterval(3);
    brush.setRefillDist(80.0f);
    // An interval of 0 reaches the plan as 1, so that whoever uses the plan may divide by it.
    brush.setPreRefillInterval(0);
    brush.setPostRefillInterval(4);
    brush.setPostRefillActionCount(1);  // no post text: stays empty
    generator.settings.paletteXoffset = 4.0f;
    generator.settings.paletteYoffset = 30.0f;
    // In this mode the rapid moves of the action are written as G1 with a feed, F3000 for the X
    // move and F1000 for the Z move, as the expected text shows.
    generator.settings.rapidMode = 2;

    const rvsvgcore::RefillPlan plan = generator.buildRefillPlan();
    EXPECT_EQ(plan.mode, 2);
    EXPECT_EQ(plan.strokeInterval, 3);
    EXPECT_EQ(plan.refillDistance, 80.0f);
    EXPECT_EQ(plan.preRefillInterval, 1);
    EXPECT_EQ(plan.postRefillInterval, 4);
    EXPECT_TRUE(plan.hasPalette);
    EXPECT_TRUE(plan.enableMacros);
    EXPECT_EQ(plan.paletteOffset.x, 4.0f);
    EXPECT_EQ(plan.paletteOffset.y, 30.0f);
    EXPECT_EQ(plan.refill.text, "G1 X2 F3000\nG1 Z3 F1000\n");
    EXPECT_EQ(plan.refill.count, 2);
    EXPECT_EQ(plan.refill.z, brush.refillZ());
    // The wells keep the order of the tool's list: first well 2 at X30, then well 3, which lies
    // outside the palette and becomes 0, 0.
    ASSERT_EQ(plan.refill.locations.size(), 2u);
    EXPECT_EQ(plan.refill.locations[0].x, 30.0f);
    EXPECT_EQ(plan.refill.locations[1].x, 0.0f);
    EXPECT_EQ(plan.refill.locations[1].y, 0.0f);
    EXPECT_EQ(plan.preRefill.count, 1);
    // The count of 1 set above is not carried over, since an action without text has nothing to
    // repeat.
    EXPECT_EQ(plan.postRefill.count, 0);
    EXPECT_TRUE(plan.postRefill.locations.empty());
}

TEST_F(Refill, WithoutPaletteOrMacrosThePlanHasNoActions)
{
    rv::tools::RvTool &brush = paletteBrush();
    // The two conditions are taken away one at a time: first the macros with the palette still
    // there, then the palette with the macros back on. Either one missing empties the refill
    // action.
    brush.setEnableMacros(false);
    rvsvgcore::RefillPlan plan = generator.buildRefillPlan();
    EXPECT_TRUE(plan.hasPalette);
    EXPECT_EQ(plan.refill.count, 0);

    brush.setEnableMacros(true);
    library.selected = nullptr;
    plan = generator.buildRefillPlan();
    EXPECT_FALSE(plan.hasPalette);
    EXPECT_EQ(plan.refill.count, 0);
    EXPECT_EQ(plan.paletteOffset.x, 0.0f);
}

}  // namespace
