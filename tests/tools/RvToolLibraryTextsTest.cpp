// Palette location roles, tool summaries and the contrast rule.
#include <QUuid>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/QtPrinters.h"
#include "settings/ZFieldLabels.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"

using rv::test::ToolLibraryHarness;

namespace {

// The same palette in two forms: the library's palette queries take the text, the tools' location
// setters take the id. Both must denote one palette, or the queries would find none of the
// locations set here.
const QString kPaletteText = QStringLiteral("{6f1c2a10-0000-4000-8000-000000000002}");
const QUuid kPalette = QUuid::fromString(kPaletteText);

// A started library with a selected, empty user toolset.
class ToolLibraryTexts : public ::testing::Test
{
protected:
    // Works with fatal assertions, because a fatal failure in SetUp makes the framework skip the
    // test body, so no test goes on with a null grouping.
    void SetUp() override
    {
        harness.start();
        library = harness.library.get();
        ASSERT_TRUE(library->createNewGrouping(QStringLiteral("Texts")));
        // The loop ends in two ways: at the grouping named Texts, or when getGrouping returns
        // null, which the assertion after the loop then reports.
        for (int i = 0; (grouping = library->getGrouping(i)); ++i) {
            if (grouping->name() == u"Texts")
                break;
        }
        ASSERT_NE(grouping, nullptr);
        // The role, tool and summary queries read the selected toolset, so without this selection
        // tools added by addTool would not show up in them.
        library->setSelectedGroupingID(grouping->uuid().toString());
        ASSERT_EQ(library->getSelectedGrouping(), grouping);
    }

    // Adds a coloured tool to the fixture's grouping and returns it, so a test can set its
    // locations afterwards. The insertion is checked with EXPECT because fatal assertions need a
    // function returning void.
    rv::tools::RvTool *addTool(const QString &name, int r, int g, int b, int a = 255)
    {
        auto *tool = new rv::tools::RvTool;
        tool->setName(name);
        // Red, green and blue go in through setA, setB and setC, while the opacity has its own
        // setter. Mixing up setA and setAlpha would change the colour rather than the
        // transparency.
        tool->color()->setA(r);
        tool->color()->setB(g);
        tool->color()->setC(b);
        tool->color()->setAlpha(a);
        EXPECT_TRUE(grouping->addToolInstance(tool));
        return tool;
    }

    // Takes a zero-based index, so role(1) is location number 2. It always asks for four
    // locations, so only 0 to 3 are valid.
    QVariantMap role(int index) const
    {
        return library->getPaletteLocationRoles(kPaletteText, 4).at(index).toMap();
    }

    // Keeps the order of the records, so a test can check which tool comes first as well as which
    // ones are present.
    static QStringList toolNames(const QVariantMap &role)
    {
        QStringList names;
        for (const QVariant &record : role.value("refillTools").toList())
            names.append(record.toMap().value("name").toString());
        return names;
    }

    ToolLibraryHarness harness;
    rv::tools::RvToolLibrary *library = nullptr;
    rv::tools::RvToolGrouping *grouping = nullptr;
};

// Grey 128 is just above half of 255 and grey 127 just below, so the text colour flips between
// them.
TEST(ToolLibraryContrast, LuminanceAboveHalfGivesDarkText)
{
    EXPECT_EQ(rv::tools::RvToolLibrary::contrastingTextColor(128, 128, 128), "#000000");
    EXPECT_EQ(rv::tools::RvToolLibrary::contrastingTextColor(127, 127, 127), "#FFFFFF");
    // Raising only green by one crosses the threshold, while raising only red by one does not. The
    // channels are therefore weighted, with green counting for more than red, and a plain average
    // would fail one of these two lines.
    EXPECT_EQ(rv::tools::RvToolLibrary::contrastingTextColor(127, 128, 127), "#000000");
    EXPECT_EQ(rv::tools::RvToolLibrary::contrastingTextColor(128, 127, 127), "#FFFFFF");
    // Negative channels are accepted and get light text, as a dark colour would.
    EXPECT_EQ(rv::tools::RvToolLibrary::contrastingTextColor(-1, -1, -1), "#FFFFFF");
}

// The three tools overlap on purpose. Location 1 is paint plus water, 2 has two refill tools, 3
// has water only and 4 has nothing, which gives one example of each state.
TEST_F(ToolLibraryTexts, RolesCollectRefillToolsAndWaterRoles)
{
    // Opacity 0 lets the checks on the record below separate the hex text from the numeric alpha.
    rv::tools::RvTool *white = addTool("White", 255, 255, 255, 0);
    white->setPaletteRefillLocations(kPalette, {2, 2});
    white->setPalettePostRefillLocations(kPalette, {3});
    rv::tools::RvTool *navy = addTool("Navy", 0, 0, 128);
    // Locations 5 and 9 lie beyond the four requested ones. They must neither add records nor
    // disturb the others.
    navy->setPaletteRefillLocations(kPalette, {1, 5});
    navy->setPalettePrimeLocations(kPalette, {1, 3, 9});
    rv::tools::RvTool *red = addTool("Red", 255, 0, 0);
    red->setPaletteRefillLocations(kPalette, {2});

    const QVariantList roles = library->getPaletteLocationRoles(kPaletteText, 4);
    ASSERT_EQ(roles.size(), 4);
    const QVariantMap first = roles[0].toMap();
    // Records carry both countings: index 0 is location number 1, the number used in the tools'
    // lists.
    EXPECT_EQ(first.value("locationIndex").toInt(), 0);
    EXPECT_EQ(first.value("locationNumber").toInt(), 1);
    // Navy both refills and primes here. The refill decides the state, and the priming remains
    // visible only in waterRoles.
    EXPECT_EQ(first.value("state").toString(), "paint");
    EXPECT_EQ(first.value("waterRoles").toStringList(), QStringList({"prime"}));
    EXPECT_EQ(first.value("labelColorHex").toString(), "#FFFFFF");

    const QVariantMap second = roles[1].toMap();
    // Two different tools refill here, which makes the location shared. They are listed in the
    // order in which they were added to the toolset.
    EXPECT_EQ(second.value("state").toString(), "shared");
    EXPECT_EQ(toolNames(second), QStringList({"White", "Red"}));
    EXPECT_EQ(second.value("labelColorHex").toString(), "#000000");
    const QVariantMap whiteRecord = second.value("refillTools").toList().first().toMap();
    // The hex text puts alpha first and shows it opaque although the tool's alpha is 0. The real
    // value is reported separately in colorA.
    EXPECT_EQ(whiteRecord.value("colorHex").toString(), "#ffffffff");
    EXPECT_EQ(whiteRecord.value("colorA").toInt(), 0);
    EXPECT_EQ(whiteRecord.value("colorR").toInt(), 255);
    EXPECT_EQ(whiteRecord.value("toolId").toString(), white->uniqueID());
    const QVariantMap redRecord = second.value("refillTools").toList().last().toMap();
    // Red confirms the channel order of the hex text: alpha ff, then red ff, then two zero
    // channels.
    EXPECT_EQ(redRecord.value("colorHex").toString(), "#ffff0000");

    const QVariantMap third = roles[2].toMap();
    EXPECT_EQ(third.value("state").toString(), "water");
    // The roles come from different tools, postRefill from White and prime from Navy, and are
    // merged into one list for the location.
    EXPECT_EQ(third.value("waterRoles").toStringList(), QStringList({"postRefill", "prime"}));
    // No paint means no label colour. The comparison holds whether the key is missing or its text
    // is empty.
    EXPECT_EQ(third.value("labelColorHex").toString(), QString());
    EXPECT_EQ(roles[3].toMap().value("state").toString(), "unassigned");

    // These lookups count from zero, so 1 means location number 2. White and Red both refill
    // there, and the first one in the toolset is returned.
    EXPECT_EQ(library->getToolForPaletteLocation(kPaletteText, 1), white);
    EXPECT_EQ(library->getToolColorForPaletteLocation(kPaletteText, 1), white->color());
    // Index 2 is location number 3, where the tools only wash, so no tool is returned. A negative
    // index also gives null.
    EXPECT_EQ(library->getToolForPaletteLocation(kPaletteText, 2), nullptr);
    EXPECT_EQ(library->getToolForPaletteLocation(kPaletteText, -1), nullptr);
}

// The state depends on how many tools refill at a location, not on how many entries there are. The
// list {2, 2} of a single tool must stay paint and must not become shared.
TEST_F(ToolLibraryTexts, OneToolListingALocationTwiceIsRecordedOnce)
{
    rv::tools::RvTool *tool = addTool("Green", 0, 200, 0);
    tool->setPaletteRefillLocations(kPalette, {2, 2});
    const QVariantMap second = role(1);
    EXPECT_EQ(second.value("state").toString(), "paint");
    EXPECT_EQ(toolNames(second), QStringList({"Green"}));
}

TEST_F(ToolLibraryTexts, WithoutPaletteOrToolsetEverythingIsUnassigned)
{
    // Green refills at location 1 in the selected toolset, so every empty or unassigned result
    // below comes from the arguments or the selection and not from a lack of data.
    addTool("Green", 0, 200, 0)->setPaletteRefillLocations(kPalette, {1});
    EXPECT_TRUE(library->getPaletteLocationRoles(kPaletteText, 0).isEmpty());
    EXPECT_TRUE(library->getPaletteToolSummaries(kPaletteText, -1).isEmpty());
    const QString nullPalette = QUuid().toString();
    // Without a usable palette the two lists behave differently: the roles still hold one
    // unassigned record per requested location, while the summaries are empty because they hold
    // records for tools only.
    for (const QString &palette : {nullPalette, QString()}) {
        const QVariantList roles = library->getPaletteLocationRoles(palette, 3);
        ASSERT_EQ(roles.size(), 3);
        for (const QVariant &record : roles)
            EXPECT_EQ(record.toMap().value("state").toString(), "unassigned");
        EXPECT_TRUE(library->getPaletteToolSummaries(palette, 3).isEmpty());
        EXPECT_EQ(library->getToolForPaletteLocation(palette, 0), nullptr);
    }
    // No toolset has this id, so the queries find no tools even though Green still has its
    // location. This comes last because the selection stays changed for the rest of the test.
    library->setSelectedGroupingID(QStringLiteral("{00000000-0000-4000-8000-00000000dead}"));
    EXPECT_EQ(role(0).value("state").toString(), "unassigned");
    EXPECT_EQ(library->getToolForPaletteLocation(kPaletteText, 0), nullptr);
}

// The limit of 6 cuts numbers per tool. Blue's refills {3, 1, 3} become 1, 3. Its primes {5, 2}
// and post-refills {2, 7} merge into 2, 5, because the repeated 2 is dropped and 7 is out of
// range.
TEST_F(ToolLibraryTexts, SummariesSortAndMergeInRangeNumbers)
{
    rv::tools::RvTool *tool = addTool("Blue", 0, 0, 255);
    tool->setPaletteRefillLocations(kPalette, {3, 1, 3});
    tool->setPalettePrimeLocations(kPalette, {5, 2});
    tool->setPalettePostRefillLocations(kPalette, {2, 7});
    // Its single location 8 is beyond the limit, which leaves nothing to say about it, so the tool
    // gets no summary at all. That is why only two are expected.
    addTool("Idle", 0, 0, 0)->setPalettePrimeLocations(kPalette, {8});
    rv::tools::RvTool *washer = addTool("Washer", 0, 0, 0);
    // Pre-refill locations count as washing too, and a tool without refills gets no refill part in
    // its text.
    washer->setPalettePreRefillLocations(kPalette, {4});

    const QVariantList summaries = library->getPaletteToolSummaries(kPaletteText, 6);
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0].toMap().value("summary").toString(), "refills at 1, 3, washes at 2, 5");
    EXPECT_EQ(summaries[0].toMap().value("name").toString(), "Blue");
    EXPECT_EQ(summaries[0].toMap().value("toolId").toString(), tool->uniqueID());
    EXPECT_EQ(summaries[1].toMap().value("summary").toString(), "washes at 4");
}

// The rows as "setting: old -> new", sorted: the list's order is undefined.
QStringList rows(const QVariantList &changes)
{
    QStringList texts;
    for (const QVariant &change : changes) {
        const QVariantMap entry = change.toMap();
        texts.append(entry.value("settingName").toString() + ": " + entry.value("originalValue").toString()
            + " -> " + entry.value("newValue").toString());
    }
    texts.sort();
    return texts;
}

TEST_F(ToolLibraryTexts, UnchangedToolGivesNoRowsAndEachEditItsRow)
{
    rv::tools::RvTool tool;
    tool.setEnableMacros(true);
    tool.setPenUpHeight(1.5f);
    tool.setPaletteRefillLocations(kPalette, {1, 3});
    // The baseline holds formatted texts rather than raw values. The first flag chooses the units:
    // false gives inches, so 1.5 / 25.4 is shown as 0.059 in.
    const QVariantMap baseline = library->captureDisplayBaseline(&tool, false, false, false);
    EXPECT_EQ(baseline.value("penUpHeight").toString(), "0.059 in");
    EXPECT_TRUE(library->getToolChanges(baseline, &tool, false, false, false).isEmpty());

    // The raw height has changed, but 1.5004 / 25.4 still reads 0.059 in, and the same locations
    // in another order read 1, 3 as before. Rows compare what the user sees, so neither edit gives
    // one.
    tool.setPenUpHeight(1.5004f);
    tool.setPaletteRefillLocations(kPalette, {3, 1});
    EXPECT_TRUE(library->getToolChanges(baseline, &tool, false, false, false).isEmpty());

    tool.setPenUpHeight(2.0f);
    tool.setLeadAngle(45.5f);
    tool.setPaletteRefillLocations(kPalette, {});
    // The label depends on the machine, so it is looked up with the tool's machine id instead of
    // being written out.
    const QString penUpLabel = rv::settings::zFieldLabelsFor(tool.machineID(), false, false, 0).penUp.label;
    // 2.0 / 25.4 is shown as 0.079 in, and an emptied location list is shown as None rather than
    // as blank text.
    QStringList expected = {penUpLabel + ": 0.059 in -> 0.079 in",
        "Lead Angle: " + baseline.value("leadAngle").toString() + " -> 45.50",
        "Refill Location (Palette 1): 1, 3 -> None"};
    expected.sort();
    EXPECT_EQ(rows(library->getToolChanges(baseline, &tool, false, false, false)), expected);
}

TEST_F(ToolLibraryTexts, LocationRowsNameTheirPalette)
{
    const QUuid pans = QUuid::fromString(rv::test::builtIn::k8Pan);
    rv::tools::RvCombinedPaletteProxyModel *palettes = library->combinedPaletteModel();
    // The cast yields null for a null pointer as well as for a palette of another class, so the
    // single assertion that follows covers both.
    const auto *wrapper = qobject_cast<rv::tools::RvPaletteWrapper *>(
        palettes->paletteAt(palettes->findPaletteIndexByUuid(pans)));
    ASSERT_NE(wrapper, nullptr);
    rv::tools::RvTool tool;
    tool.setEnableMacros(true);
    tool.setPaletteRefillLocations(pans, {4});
    tool.setPalettePrimeLocations(kPalette, {2});
    const QVariantMap baseline = library->captureDisplayBaseline(&tool, true, false, false);
    tool.setPaletteRefillLocations(pans, {5});
    tool.setPalettePrimeLocations(kPalette, {1, 2});
    // A palette found in the combined model is shown by its name, the other by a number. The
    // number is not tied to the id: the same palette is Palette 1 in the previous test, where it
    // is the tool's only one.
    QStringList expected
        = {"Refill Location (" + wrapper->name() + "): 4 -> 5", "Prime/Wash Location (Palette 2): 2 -> 1, 2"};
    expected.sort();
    EXPECT_EQ(rows(library->getToolChanges(baseline, &tool, true, false, false)), expected);
}

TEST_F(ToolLibraryTexts, AbsoluteDepthRowsAddTheDishOffsetToTheCanvas)
{
    harness.settings.setEnableAbsoluteZPositions(true);
    rv::tools::RvTool tool;
    // The tool takes the absolute mode from these settings, so they must be attached to it before
    // its depth is shown.
    tool.setSettings(&harness.settings);
    tool.setEnableMacros(true);
    tool.setDrawDepth(2.0f);
    tool.setWaterDishZOffset(1.0f);
    tool.setPrimeActionSource(rv::tools::MacroZSource::Water);
    tool.setPrimeActionCount(1);
    // Fixes the first summand: canvas 2.0 plus dish offset 1.0 gives the expected 3.0 mm. If this
    // failed, the text below would prove nothing about the sum.
    ASSERT_EQ(tool.userCanvasZ(), 2.0f);
    EXPECT_EQ(library->captureDisplayBaseline(&tool, true, false, false).value("_depth_prime").toString(),
        "Water Z (3.0 mm)");
}

TEST_F(ToolLibraryTexts, ColorRowCarriesBothColors)
{
    rv::tools::RvTool original;
    original.color()->setA(255);
    original.color()->setB(0);
    original.color()->setC(0);
    original.color()->setAlpha(255);
    rv::tools::RvTool modified;
    modified.color()->setA(0);
    modified.color()->setB(0);
    modified.color()->setC(255);
    modified.color()->setAlpha(255);
    // This overload compares two tools directly, without a captured baseline. The tools differ
    // only in colour, so exactly one row is expected.
    const QVariantList changes = library->getToolChanges(&original, &modified, true, false, false);
    ASSERT_EQ(changes.size(), 1);
    const QVariantMap entry = changes.first().toMap();
    EXPECT_EQ(entry.value("settingName").toString(), "Color");
    // Here alpha comes last, so opaque red is #ff0000ff. The palette records put alpha first and
    // give #ffff0000 for the same red.
    EXPECT_EQ(entry.value("originalValue").toString(), "#ff0000ff");
    EXPECT_EQ(entry.value("newValue").toString(), "#0000ffff");
    const QList<int> numbers = {entry.value("origColorR").toInt(), entry.value("origColorG").toInt(),
        entry.value("origColorB").toInt(), entry.value("origColorA").toInt(),
        entry.value("newColorR").toInt(), entry.value("newColorG").toInt(), entry.value("newColorB").toInt(),
        entry.value("newColorA").toInt()};
    EXPECT_EQ(numbers, QList<int>({255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST_F(ToolLibraryTexts, ToolsetModeShowsVariousAndIgnoresLocations)
{
    rv::tools::RvTool *first = addTool("First", 0, 0, 0);
    first->setEnableMacros(true);
    first->setPalettePrimeLocations(kPalette, {1});
    rv::tools::RvTool edit;
    edit.copyFrom(first);
    edit.setEnableMacros(true);
    edit.setPalettePrimeLocations(kPalette, {2});
    // Marks the settings whose values differ between the toolset's tools. A marked setting gives
    // no row, so the out-of-range width set next is not reported as an edit.
    QVariantMap various = {{"toolWidth", true}, {"zFeedrate", true}};
    edit.setToolWidth(-999999.0f);
    // The edit also moved the prime location from 1 to 2. Locations are left out of toolset
    // changes, so the list stays empty.
    EXPECT_TRUE(library->getToolsetChanges(grouping, &edit, various, true, false, false).isEmpty());

    // The editor unmarks a setting once a value is typed over it.
    various.insert("_toolsetMode", true);
    // Captured while both marks are set, so width and feed rate are stored as Various. The mark on
    // the feed rate has to be removed after this step, or the row would have no Various to start
    // from.
    const QVariantMap baseline = library->captureDisplayBaseline(first, true, false, false, various);
    various.remove("zFeedrate");
    edit.setZFeedrate(1200.0f);
    EXPECT_EQ(rows(library->getToolsetChanges(baseline, &edit, true, false, false, various)),
        QStringList({"Z Feedrate: Various -> 1200 mm/min"}));
    // Even with the mode key present but false, the baseline holds no name entry.
    EXPECT_EQ(library->captureDisplayBaseline(&edit, true, false, false, {{"_toolsetMode", false}})
                  .contains("name"),
        false);
}

TEST_F(ToolLibraryTexts, BrushBaselineHasNoDrawDepth)
{
    rv::tools::RvTool brush;
    brush.setType(rv::tools::RvTool::Paintbrush);
    ASSERT_TRUE(brush.isBrushTool());
    // Checks that the key is absent, not merely that its text is empty. The pen below shows that
    // the key exists for other tools.
    EXPECT_FALSE(library->captureDisplayBaseline(&brush, true, false, false).contains("drawDepth"));
    rv::tools::RvTool pen;
    EXPECT_TRUE(library->captureDisplayBaseline(&pen, true, false, false).contains("drawDepth"));
}

TEST_F(ToolLibraryTexts, GroupingNames)
{
    // Names are compared after trimming and with case respected. A blank name never counts as
    // existing, and neither does the name of a built-in toolset.
    EXPECT_TRUE(library->groupingNameExists("  Texts  "));
    EXPECT_FALSE(library->groupingNameExists("texts"));
    EXPECT_FALSE(library->groupingNameExists("   "));
    rv::tools::RvToolGrouping *builtIn = library->getDefaultGrouping(0);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_FALSE(library->groupingNameExists(builtIn->name()));

    EXPECT_EQ(library->generateUniqueGroupingName("   "), "Toolset");
    EXPECT_EQ(library->generateUniqueGroupingName(" Pens "), "Pens");
    // These names test how numbers are read from existing toolsets: with a space, without a space,
    // and with something in the brackets that is no number.
    for (const char *name : {"Pens", "Pens (2)", "Pens(5)", "Pens (x)"})
        ASSERT_TRUE(library->createNewGrouping(name));
    // The result is one more than the highest number found, 5 + 1, rather than the first gap,
    // which would be 3. The (x) entry is ignored.
    EXPECT_EQ(library->generateUniqueGroupingName("Pens"), "Pens (6)");
}

}  // namespace
