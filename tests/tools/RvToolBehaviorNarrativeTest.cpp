/*
 * Compares the text that a tool writes about its own behaviour with expected sentences. Each test
 * sets up a tool, asks for the narrative of one palette and checks the whole text, its lines or a
 * phrase in it. Macro locations are stored per palette id, so the setters and the call must use
 * the same id. The second argument chooses between millimetres and inches; with false as the
 * third, the sentences that depend on a palette are left out.
 */
#include <QUuid>

#include <gtest/gtest.h>

#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"
#include "tools/RvTool.h"

namespace {

const QUuid kPalette = QUuid::fromString(QStringLiteral("{6f1c2a10-0000-4000-8000-000000000001}"));
// Opens each continuation line where a long sentence is broken.
const QString kIndent(6, QLatin1Char(' '));

TEST(RvToolBehaviorNarrative, PalettesDisabledWritesHoldAndRefillOnly)
{
    rv::tools::RvTool tool;
    tool.setRefillMode(0);
    tool.setPrimeActionCount(3);
    // The prime count of 3 leaves no trace, as palettes are off.
    EXPECT_EQ(tool.generateBehaviorNarrative(kPalette, true, false),
        QStringLiteral("Do not hold position during tool changes.\n\nRefill actions disabled."));

    tool.setHoldOnToolchange(true);
    tool.setRefillMode(1);
    tool.setRefillDist(300.0f);
    // 300 mm / 25.4 = 11.81 inches, shown with two decimals. Without palettes a refill means going
    // to the loading position and pausing, not dipping.
    EXPECT_EQ(tool.generateBehaviorNarrative(kPalette, false, false),
        QStringLiteral("Hold position during all tool changes.\n\n"
                       "Refill action: Every 11.81 inches of travel,\n")
            + kIndent + QStringLiteral("return to loading position and pause for refill."));
}

TEST(RvToolBehaviorNarrative, NullPalette)
{
    rv::tools::RvTool tool;
    tool.setRefillMode(0);
    // With refills off, one sentence stands for the pre-refill, main and post-refill actions; the
    // prime action still has its own. Mode 2 below brings the three back.
    EXPECT_EQ(tool.generateBehaviorNarrative(QUuid(), true),
        QStringLiteral("Do not hold position during tool changes.\n\n"
                       "Prime/Wash action: Disabled (no palette selected).\n\nRefill actions disabled."));

    tool.setRefillMode(2);
    tool.setRefillInterval(1);
    // The replace puts in the expected line break: in one piece the refill sentence would have 79
    // characters.
    EXPECT_EQ(tool.generateBehaviorNarrative(QUuid(), true),
        QStringLiteral("Do not hold position during tool changes.\n\n"
                       "Prime/Wash action: Disabled (no palette selected).\n\n"
                       "Pre-Refill action: Disabled (no palette selected).\n\n"
                       "Refill action: Every 1 stroke, return to loading position and pause for refill.\n\n"
                       "Post-Refill action: Disabled (no palette selected).")
            .replace(QStringLiteral("stroke, return"),
                QStringLiteral("stroke,\n") + kIndent + QStringLiteral("return")));
}

TEST(RvToolBehaviorNarrative, PrimeSentenceBreaksAfterEarlierComma)
{
    rv::tools::RvTool tool;
    tool.setRefillMode(0);
    tool.setPrimeActionSource(rv::tools::MacroZSource::Water);
    tool.setPrimeActionCount(2);
    // Locations are listed as given, 3 before 1, and not sorted. The refill count and location set
    // below have no effect, since mode 0 turns refills off.
    tool.setPalettePrimeLocations(kPalette, {3, 1});
    tool.setRefillActionCount(2);
    tool.setPaletteRefillLocations(kPalette, {1});
    const QStringList lines = tool.generateBehaviorNarrative(kPalette, true).split(QLatin1Char('\n'));
    EXPECT_EQ(lines,
        QStringList({QStringLiteral("Do not hold position during tool changes."), QString(),
            QStringLiteral("Prime/Wash action: Dip 2 times in locations 3, 1, at Water depth,"),
            kIndent + QStringLiteral("after tool change, and before other actions."), QString(),
            QStringLiteral("Refill actions disabled.")}));
}

TEST(RvToolBehaviorNarrative, RefillSentencesWithPalette)
{
    rv::tools::RvTool tool;
    tool.setRefillMode(1);
    tool.setRefillDist(150.0f);
    // A count of 0 disables the action even though a location is set. The post-refill action below
    // is the opposite case, a count without locations, and gets a reason in brackets.
    tool.setPrimeActionCount(0);
    tool.setPalettePrimeLocations(kPalette, {2});
    tool.setPreRefillActionCount(1);
    tool.setPreRefillInterval(3);
    tool.setPreRefillActionSource(rv::tools::MacroZSource::Water);
    tool.setPalettePreRefillLocations(kPalette, {4});
    tool.setRefillActionCount(2);
    tool.setRefillActionSource(rv::tools::MacroZSource::Paint);
    tool.setPaletteRefillLocations(kPalette, {1, 2});
    tool.setPostRefillActionCount(1);
    const QStringList lines = tool.generateBehaviorNarrative(kPalette, true).split(QLatin1Char('\n'));
    // A break falls after a comma, even inside a list of locations: the refill line stops at 69
    // characters, as taking in "2," would make it 72. Counts of one give "time" and "location" in
    // the singular.
    EXPECT_EQ(lines,
        QStringList({QStringLiteral("Do not hold position during tool changes."), QString(),
            QStringLiteral("Prime/Wash action: Disabled."), QString(),
            QStringLiteral("Pre-Refill action: Dip 1 time in location 4, at Water depth,"),
            kIndent + QStringLiteral("every 3 refill cycles, before main refill action."), QString(),
            QStringLiteral("Refill action: Every 150.00 mm of travel, dip 2 times in locations 1,"),
            kIndent + QStringLiteral("2, at Paint depth."), QString(),
            QStringLiteral("Post-Refill action: Disabled (no locations defined).")}));
}

TEST(RvToolBehaviorNarrative, CyclePhrase)
{
    struct Case
    {
        int interval;
        QString phrase;
    };
    // Intervals of 1 and below, negative ones included, read as each cycle; a number appears from
    // larger values such as 3.
    const Case cases[] = {{0, "each refill cycle"}, {1, "each refill cycle"}, {-2, "each refill cycle"},
        {3, "every 3 refill cycles"}};
    for (const Case &c : cases) {
        rv::tools::RvTool tool;
        tool.setRefillMode(2);
        tool.setRefillInterval(4);
        tool.setPostRefillActionCount(1);
        tool.setPostRefillInterval(c.interval);
        tool.setPalettePostRefillLocations(kPalette, {1});
        const QString narrative = tool.generateBehaviorNarrative(kPalette, true);
        // Simplifying turns line breaks and indents into single spaces, so the phrase is found
        // wherever the sentence was broken.
        EXPECT_TRUE(narrative.simplified().contains(
            QStringLiteral("at Water depth, ") + c.phrase + QStringLiteral(", after main refill action.")))
            << narrative.toStdString() << " " << c.interval;
    }
}

TEST(RvToolBehaviorNarrative, AbsoluteDipHeightsAddTheCanvas)
{
    // Declared before the tool, so the settings outlive the tool that points to them.
    rv::settings::JSettings settings;
    settings.setEnableAbsoluteZPositions(true);
    rv::tools::RvTool tool;
    tool.setSettings(&settings);
    tool.setDrawDepth(2.0f);
    tool.setPaintPanZOffset(3.0f);
    tool.setRefillMode(2);
    tool.setRefillInterval(1);
    tool.setRefillActionCount(1);
    tool.setRefillActionSource(rv::tools::MacroZSource::Paint);
    tool.setPaletteRefillLocations(kPalette, {2});
    // Without absolute heights the text would say "depth" and give no number, so the test stops
    // here if the mode isn't on.
    ASSERT_TRUE(tool.effectiveAbsoluteZ());
    ASSERT_EQ(tool.userCanvasZ(), 2.0f);
    // The canvas at 2.0 plus the paint offset of 3.0 gives 5.0 mm, and 5.0 / 25.4 = 0.197 is
    // rounded to 0.20 inches below.
    EXPECT_TRUE(
        tool.generateBehaviorNarrative(kPalette, true)
            .simplified()
            .contains("Refill action: Every 1 stroke, dip 1 time in location 2, at Paint Z (5.0 mm)."));
    EXPECT_TRUE(
        tool.generateBehaviorNarrative(kPalette, false).simplified().contains("at Paint Z (0.20 in.)."));
}

}  // namespace
