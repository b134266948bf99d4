// The toolset editor's edit copy: what it marks as Various, and that saving
// it spreads the change while every member keeps what stayed Various.
#include <QUuid>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "ToolLibraryHarness.h"
#include "rvtest/QtPrinters.h"
#include "settings/MachineID.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolsetEditCopy.h"

using rv::test::ToolLibraryHarness;
using namespace rv::test::builtIn;

namespace {

// A fixed id, so that the wells written by fill(), those read by expectKept() and the key in the
// expected map all name the same palette.
const QUuid kToolsetEditCopyPalette
    = QUuid::fromString(QStringLiteral("{6a4c1f38-0d52-4d8e-9d3b-2f1c0a7e5b91}"));

// What a member is expected to keep of its own through a toolset save.
struct Member
{
    QString name;
    // Only component A of the colour is set and compared; it is enough to tell the three pens
    // apart.
    float red;
    float width;
    int position;
    // Not compared by expectKept(), because one test spreads this switch over all members on
    // purpose.
    bool hasOffset;
    bool twoStageLift;
    int primeSource;
    QString startAction;
    QList<size_t> refillWells;
    QList<size_t> primeWells;
};

// Three pens that share their heights, feeds and one switch but differ in
// width, slot, switches, the prime action's height source, a macro text and
// their wells ({zTravel} checks that texts stay as written).
const Member kMembers[] = {
    {"Red", 200, 0.5f, 1, false, false, rv::tools::MacroZSource::Water, "G4 P1", {1, 2}, {}},
    {"Green", 20, 0.7f, 2, true, false, rv::tools::MacroZSource::Water, "G4 P1", {2, 1}, {3}},
    {"Blue", 40, 0.5f, 3, false, true, rv::tools::MacroZSource::Own, "G0 Z{zTravel}", {1, 2}, {}},
};

// Writes one row of kMembers into a tool. Fields not named here keep the tool's defaults, which
// makes them equal across the members and so never Various.
void fill(rv::tools::RvTool &tool, const Member &member)
{
    tool.setName(member.name);
    tool.color()->setA(member.red);
    tool.setToolWidth(member.width);
    tool.setPosition(member.position);
    tool.setHasOffset(member.hasOffset);
    // The same for every member, so the copy must show it as set and not mark it.
    tool.setReInkPerStroke(true);
    tool.setEnableTwoStageLift(member.twoStageLift);
    tool.setPrimeActionSource(member.primeSource);
    tool.setStartAction(member.startAction);
    tool.setPaletteRefillLocations(kToolsetEditCopyPalette, member.refillWells);
    tool.setPalettePrimeLocations(kToolsetEditCopyPalette, member.primeWells);
}

// Checks every field that fill() took from the row except hasOffset, which the tests compare
// themselves when it matters.
void expectKept(const rv::tools::RvTool &tool, const Member &member)
{
    SCOPED_TRACE(member.name.toStdString());
    EXPECT_EQ(tool.name(), member.name);
    EXPECT_FLOAT_EQ(tool.color()->a(), member.red);
    EXPECT_FLOAT_EQ(tool.toolWidth(), member.width);
    EXPECT_EQ(tool.position(), member.position);
    EXPECT_EQ(tool.enableTwoStageLift(), member.twoStageLift);
    EXPECT_EQ(tool.primeActionSource(), member.primeSource);
    // The stored text is read, so {zTravel} must still be there as written and not replaced by a
    // height.
    EXPECT_EQ(tool.storedStartAction(), member.startAction);
    EXPECT_EQ(tool.getPaletteRefillLocations(kToolsetEditCopyPalette), member.refillWells);
    EXPECT_EQ(tool.getPalettePrimeLocations(kToolsetEditCopyPalette), member.primeWells);
}

// Each test gets a new toolset with the three members of kMembers, and a default tool to serve as
// the edit copy. The tests follow the editor's order: prepare() fills the copy and returns the map
// of Various fields, the copy is changed, and apply() writes it back with that map.
class ToolsetEditCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const Member &member : kMembers) {
            auto *tool = new rv::tools::RvTool;
            fill(*tool, member);
            // A fatal failure here keeps the test body from running, so member(row) is not used on
            // a toolset that is short of tools.
            ASSERT_TRUE(toolset.addToolInstance(tool));
        }
    }

    // Rows follow the order of adding in SetUp(), so member(row) belongs to kMembers[row].
    rv::tools::RvTool *member(int row) const { return toolset.toolModel()->getTool(row); }

    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool copy;
};

TEST_F(ToolsetEditCopyTest, PrepareMarksWhatTheMembersDifferIn)
{
    const QVariantMap various = rv::tools::ToolsetEditCopy::prepare(&toolset, &copy);

    // The whole map is compared, so a shared field marked by mistake fails as surely as a
    // differing one left out. Prime wells are marked because Green has {3} and the others have
    // none; that entry is a nested map keyed by palette.
    const QVariantMap expected {
        {"_toolsetMode", true},
        {"name", true},
        {"color", true},
        {"toolWidth", true},
        {"position", true},
        {"hasOffset", true},
        {"enableTwoStageLift", true},
        {"primeActionSource", true},
        {"startAction", true},
        // Refill wells 1, 2 and 2, 1 are the same wells.
        {"palettePrimeLocations", QVariantMap {{kToolsetEditCopyPalette.toString(), true}}},
    };
    EXPECT_EQ(various, expected);

    // Each kind of field has its own way to say Various in the copy: an empty name, no colour
    // object, and the number kVariousValue for a width.
    EXPECT_TRUE(copy.name().isEmpty());
    EXPECT_EQ(copy.color(), nullptr);
    EXPECT_FLOAT_EQ(copy.toolWidth(), rv::tools::kVariousValue);
    EXPECT_TRUE(copy.isFieldVarious(QStringLiteral("toolWidth")));
    EXPECT_TRUE(copy.enableTwoStageLiftVarious());
    // Shared values are the members' own.
    EXPECT_FLOAT_EQ(copy.penUpHeight(), 5.0f);
    EXPECT_TRUE(copy.reInkPerStroke());
}

TEST_F(ToolsetEditCopyTest, ADifferingCustomHeightIsMarkedInTheCopy)
{
    // All three sources become Own, so the source is shared and drops out of the map, while the
    // custom heights 0, 1 and 2 now differ and take its place.
    for (int row = 0; row < 3; ++row) {
        member(row)->setPrimeActionSource(rv::tools::MacroZSource::Own);
        member(row)->setDisplayPrimeZ(float(row));
    }
    const QVariantMap various = rv::tools::ToolsetEditCopy::prepare(&toolset, &copy);
    EXPECT_TRUE(various.value(QStringLiteral("primeCustomZ")).toBool());
    EXPECT_FALSE(various.contains(QStringLiteral("primeActionSource")));
    EXPECT_TRUE(rv::tools::isVariousValue(copy.primeCustomZ()));

    // The copy holds the Various number as its height here. Applying it with the untouched map
    // must not write that number into the members, which keep 0, 1 and 2.
    rv::tools::ToolsetEditCopy::apply(&toolset, &copy, various);
    for (int row = 0; row < 3; ++row)
        EXPECT_FLOAT_EQ(member(row)->displayPrimeZ(), float(row)) << row;
}

TEST_F(ToolsetEditCopyTest, ApplySpreadsTheChangeAndKeepsWhatStaysVarious)
{
    QVariantMap various = rv::tools::ToolsetEditCopy::prepare(&toolset, &copy);
    // The height was shared at 5.0 and so is not in the map, which is why changing the copy alone
    // is enough to reach every member.
    copy.setPenUpHeight(8.0f);
    ASSERT_TRUE(rv::tools::ToolsetEditCopy::apply(&toolset, &copy, various));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(member(row)->penUpHeight(), 8.0f);
        EXPECT_EQ(member(row)->hasOffset(), kMembers[row].hasOffset);
        expectKept(*member(row), kMembers[row]);
    }

    // A switch the user sets leaves the map and reaches every member.
    various.remove(QStringLiteral("hasOffset"));
    // Both steps are needed: while the key is in the map apply() leaves the members' own switches
    // alone, whatever the copy holds.
    copy.setHasOffset(true);
    ASSERT_TRUE(rv::tools::ToolsetEditCopy::apply(&toolset, &copy, various));
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(member(row)->hasOffset());
        expectKept(*member(row), kMembers[row]);
    }
}

TEST_F(ToolsetEditCopyTest, NullArgumentsAndEmptyToolsets)
{
    // With nothing to prepare the map is wholly empty, without even the _toolsetMode entry that a
    // prepared copy has. apply() reports a missing toolset or copy by returning false.
    rv::tools::RvToolGrouping empty;
    EXPECT_TRUE(rv::tools::ToolsetEditCopy::prepare(&empty, &copy).isEmpty());
    EXPECT_TRUE(rv::tools::ToolsetEditCopy::prepare(nullptr, &copy).isEmpty());
    EXPECT_TRUE(rv::tools::ToolsetEditCopy::prepare(&toolset, nullptr).isEmpty());
    EXPECT_FALSE(rv::tools::ToolsetEditCopy::apply(nullptr, &copy, {}));
    EXPECT_FALSE(rv::tools::ToolsetEditCopy::apply(&toolset, nullptr, {}));
}

// The pointer belongs to the library's current default groupings, so look the toolset up again
// after a reload instead of keeping it.
rv::tools::RvToolGrouping *builtInToolset(const rv::tools::RvToolLibrary &library, const QString &id)
{
    return library.defaultGroupingModel()->getGroupingByID(QUuid::fromString(id));
}

// A built-in toolset's edit is laid over it again after every reload; its
// members must come back with their own names, colours and slots.
TEST(ToolsetEditCopyLibrary, ABuiltInToolsetEditKeepsEachMembersOwnValuesAfterAReload)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    rv::tools::RvToolGrouping *toolset = builtInToolset(library, kPilotG2);
    ASSERT_TRUE(toolset);
    struct Own
    {
        QString name;
        float red;
        int position;
    };
    // The values are copied out before the edit, since the members are looked up afresh after the
    // reload and have to be compared with what they held at the start.
    QList<Own> own;
    for (const rv::tools::RvTool *tool : toolset->toolModel()->getTools())
        own.append({tool->name(), tool->color()->a(), tool->position()});
    ASSERT_GE(own.size(), 3);

    // The copy starts as a duplicate of the first member, so its name, colour and slot would land
    // on all the others if the Various map were not respected.
    rv::tools::RvTool *copy = library.duplicateTool(toolset->toolModel()->getTool(0));
    const QVariantMap various = library.prepareToolsetEditCopy(toolset, copy);
    copy->setPenUpHeight(7.0f);
    ASSERT_TRUE(library.applyToolsetEditCopy(toolset, copy, various));
    // The override is recorded from the copy and the same map that apply() used, so this has to
    // come before the copy is released. The reload then rebuilds the toolset and lays the override
    // over it.
    library.recordDefaultGroupingOverride(kPilotG2, copy, QStringLiteral("My G2"), various);
    library.releaseEditCopy(copy);
    ASSERT_TRUE(library.reloadDefaultGroupings());

    toolset = builtInToolset(library, kPilotG2);
    ASSERT_TRUE(toolset);
    EXPECT_EQ(toolset->name(), QStringLiteral("My G2"));
    const QList<rv::tools::RvTool *> members = toolset->toolModel()->getTools();
    ASSERT_EQ(members.size(), own.size());
    for (int row = 0; row < members.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(members[row]->penUpHeight(), 7.0f);
        EXPECT_EQ(members[row]->name(), own[row].name);
        EXPECT_FLOAT_EQ(members[row]->color()->a(), own[row].red);
        EXPECT_EQ(members[row]->position(), own[row].position);
    }
}

}  // namespace
