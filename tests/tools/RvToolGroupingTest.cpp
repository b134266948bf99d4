/*
 * Checks a toolset in memory: its members, its signals, and the questions and edits that concern
 * all members at once. Tools enter either as copies or as the instance itself, and from then on
 * they are children of the toolset, which deletes them on removal or with itself. Group edits take
 * one tool as a template, in which special "various" values leave each member's own setting in
 * place. The warning and landing queries apply the same template to previews of the members, so
 * asking never changes the toolset.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ToolGeometries.h"
#include "ToolsetFolder.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/ToolPaths.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A fixed key, so that the edit and the members speak of the same palette when their prime
// locations are compared.
const QUuid kPalette = QUuid::fromString(u"{00000404-0000-0000-0000-000000000001}");

// The tool is made without a parent, and adding it makes the toolset its owner. The returned
// pointer stays valid until the member is removed or the toolset is destroyed.
rv::tools::RvTool *addMember(rv::tools::RvToolGrouping &toolset, const QString &name)
{
    auto *tool = new rv::tools::RvTool;
    tool->setName(name);
    EXPECT_TRUE(toolset.addToolInstance(tool));
    return tool;
}

// The 3.00 and 1.50 are the draw depth and pen-up height set in the edit of the ceiling test.
// Change them there and here together.
const QString kCeilingText = QStringLiteral(
    "Pressure Depth 3.00 mm does not fit with Pen Up 1.50 mm on this machine, so pressure is reduced to "
    "2.50 mm. Lower Pressure Depth to 2.50 mm or lower Pen Up.");

// The Scriveno 85 loses steps above 10000 mm/min and 15000 mm/s²; a default
// tool moves 6 mm and reaches sqrt(20000 * 6) * 60 ≈ 20800 mm/min.
const QString kLongMoveText = QString::fromUtf8(
    "Tool moves of 6.0 mm reach about 20800 mm/min with a Z acceleration of 20000 mm/s². On this machine, "
    "long Z moves above 10000 mm/min with Z acceleration above 15000 mm/s² can lose steps, and the tool "
    "then stops lifting fully. Lower the Z feed rate to 10000 or the Z acceleration to 15000.");

}  // namespace

TEST(RvToolGrouping, NewToolsetDefaults)
{
    rv::tools::RvToolGrouping toolset;
    EXPECT_EQ(toolset.name(), QString());
    EXPECT_EQ(toolset.description(), QString());
    EXPECT_FALSE(toolset.uuid().isNull());
    // Every new toolset gets its own UUID before anything is read or saved.
    EXPECT_NE(toolset.uuid(), rv::tools::RvToolGrouping().uuid());
    EXPECT_EQ(toolset.toolCount(), 0);
    EXPECT_FALSE(toolset.isCustom());
    EXPECT_FALSE(toolset.hasBrushTools());
    EXPECT_EQ(toolset.toolsetVersion(), rv::tools::RvVersionNumber());
    EXPECT_FALSE(toolset.signalsBlocked());
    EXPECT_EQ(toolset.toolModel()->parent(), &toolset);
    EXPECT_EQ(toolset.qt_metacast("rv::tools::RvToolGrouping"), static_cast<void *>(&toolset));
    // The toolset has more than one base class, so its RvSerializable part may lie at another
    // address than the object. The inner cast yields the address that qt_metacast() must return.
    EXPECT_EQ(toolset.qt_metacast("RvSerializable"),
        static_cast<void *>(static_cast<rv::tools::RvSerializable *>(&toolset)));
}

TEST(RvToolGrouping, NameAndDescriptionSignals)
{
    rv::tools::RvToolGrouping toolset;
    toolset.setName("Fineliners");
    toolset.setDescription("Black");
    rv::test::SignalLog log(&toolset);
    toolset.setName("Fineliners");
    toolset.setDescription("Black");
    toolset.setIsCustom(false);
    // Setting the same value again is silent for the name and the custom flag, but
    // setDescription() announces even an unchanged text.
    EXPECT_THAT(log.entries(), ElementsAre("descriptionChanged()"));
    log.clear();
    toolset.setName("Markers");
    toolset.setIsCustom(true);
    EXPECT_THAT(log.entries(), ElementsAre("nameChanged()", "isCustomChanged()"));
}

TEST(RvToolGrouping, AddToolAddsACopy)
{
    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool *member = addMember(toolset, "Black");
    rv::test::SignalLog log(&toolset);

    // A member added again is a second tool under a new identity.
    ASSERT_TRUE(toolset.addTool(member));
    ASSERT_EQ(toolset.toolCount(), 2);
    rv::tools::RvTool *copy = toolset.toolModel()->getTool(1);
    EXPECT_NE(copy, member);
    EXPECT_NE(copy->uniqueID(), member->uniqueID());
    EXPECT_EQ(copy->name(), "Black");
    EXPECT_EQ(copy->parent(), &toolset);
    // hasBrushToolsChanged() comes with the new member itself, so it doesn't mean that the answer
    // differs from before.
    EXPECT_THAT(log.entries(), ElementsAre("toolCountChanged()", "hasBrushToolsChanged()"));

    rv::tools::RvTool outside;
    outside.setName("Red");
    // The second argument names the copy alone; the tool passed in keeps "Red".
    ASSERT_TRUE(toolset.addTool(&outside, "Crimson"));
    EXPECT_EQ(toolset.toolModel()->getTool(2)->name(), "Crimson");
    EXPECT_EQ(outside.name(), "Red");
    // The tool lives on the stack, so the toolset must not become its parent, or it would be
    // deleted twice.
    EXPECT_EQ(outside.parent(), nullptr);
    EXPECT_FALSE(toolset.addTool(nullptr));
}

TEST(RvToolGrouping, AddToolInstanceAddsTheToolItself)
{
    rv::tools::RvToolGrouping toolset;
    QObject formerParent;
    auto *tool = new rv::tools::RvTool(&formerParent);
    ASSERT_TRUE(toolset.addToolInstance(tool, "Named"));
    // The tool is taken away from its former parent, which therefore no longer deletes it.
    EXPECT_EQ(tool->parent(), &toolset);
    EXPECT_EQ(tool->name(), "Named");
    EXPECT_EQ(toolset.getToolByID(tool->uniqueID()), tool);

    rv::test::SignalLog log(&toolset);
    // The same instance can't join twice. Neither this nor a null tool causes a signal.
    EXPECT_FALSE(toolset.addToolInstance(tool));
    EXPECT_FALSE(toolset.addToolInstance(nullptr));
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_EQ(toolset.toolCount(), 1);

    // A refused instance stays the toolset's child without being a member.
    rv::tools::RvToolGrouping other;
    auto *shared = new rv::tools::RvTool;
    other.addToolInstance(shared);
    auto *sameIdentity = new rv::tools::RvTool;
    // Reading the JSON of a tool takes over its identity, so there are now two objects with one
    // ID. addTool() avoids this by giving its copy a new ID.
    sameIdentity->fromJson(shared->toJson());
    ASSERT_EQ(sameIdentity->uniqueID(), shared->uniqueID());
    ASSERT_TRUE(toolset.addToolInstance(shared));
    QPointer<rv::tools::RvTool> refused(sameIdentity);
    // The refusal goes by identity and not by address: this object was never added before.
    EXPECT_FALSE(toolset.addToolInstance(sameIdentity, "Renamed"));
    EXPECT_EQ(sameIdentity->parent(), &toolset);
    EXPECT_EQ(toolset.toolCount(), 2);
    EXPECT_FALSE(refused.isNull());
}

TEST(RvToolGrouping, Lookups)
{
    rv::tools::RvToolGrouping toolset;
    addMember(toolset, "A");
    rv::tools::RvTool *b = addMember(toolset, "B");
    EXPECT_EQ(toolset.getToolByID(b->uniqueID()), b);
    EXPECT_EQ(toolset.getToolIndexByID(b->uniqueID()), 1);
    EXPECT_EQ(toolset.getToolIDByIndex(1), b->uniqueID());
    EXPECT_TRUE(toolset.containsToolID(b->uniqueID()));
    EXPECT_FALSE(toolset.containsToolID("{x}"));
    // An unknown ID gives index -1 and an index past the end gives an empty ID, so callers have to
    // check both.
    EXPECT_EQ(toolset.getToolIndexByID("{x}"), -1);
    EXPECT_EQ(toolset.getToolIDByIndex(2), QString());
}

TEST(RvToolGrouping, RemovingMembers)
{
    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool *a = addMember(toolset, "A");
    rv::tools::RvTool *b = addMember(toolset, "B");
    rv::tools::RvTool *c = addMember(toolset, "C");
    QPointer<rv::tools::RvTool> watchA(a), watchB(b), watchC(c);
    rv::test::SignalLog log(&toolset);

    rv::tools::RvTool stranger;
    EXPECT_FALSE(toolset.removeTool(-1));
    EXPECT_FALSE(toolset.removeTool(3));
    EXPECT_FALSE(toolset.removeTool(static_cast<rv::tools::RvTool *>(nullptr)));
    // A tool that isn't a member is refused and left alone, which matters here because it lives on
    // the stack.
    EXPECT_FALSE(toolset.removeTool(&stranger));
    EXPECT_FALSE(toolset.removeToolByID("{x}"));
    EXPECT_THAT(log.entries(), IsEmpty());

    // Copied now, since asking the tool after its removal would read a deleted object.
    const QString idC = c->uniqueID();
    // Row 1 is B, so A and C remain. The three removals use the three ways in turn: by row, by
    // pointer and by ID.
    EXPECT_TRUE(toolset.removeTool(1));
    EXPECT_TRUE(toolset.removeTool(a));
    EXPECT_TRUE(toolset.removeToolByID(idC));
    EXPECT_TRUE(watchA.isNull() && watchB.isNull() && watchC.isNull());
    EXPECT_EQ(toolset.toolCount(), 0);
    // Each removal announces both signals once, though none of the tools changed its type.
    EXPECT_EQ(log.entries().count("toolCountChanged()"), 3);
    EXPECT_EQ(log.entries().count("hasBrushToolsChanged()"), 3);
}

TEST(RvToolGrouping, BrushToolsAreWatched)
{
    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool *pen = addMember(toolset, "Pen");
    // The type is set before the log starts, so the change to a brush below is the only one
    // recorded.
    pen->setType(rv::tools::RvTool::Felt);
    EXPECT_FALSE(toolset.hasBrushTools());
    rv::test::SignalLog log(&toolset);
    pen->setType(rv::tools::RvTool::Paintbrush);
    EXPECT_TRUE(toolset.hasBrushTools());
    EXPECT_THAT(log.entries(), ElementsAre("hasBrushToolsChanged()"));
}

TEST(RvToolGrouping, DeletingTheToolsetDeletesMembersNotItsFile)
{
    freshToolsetFolder();
    auto toolset = std::make_unique<rv::tools::RvToolGrouping>();
    QPointer<rv::tools::RvTool> member(addMember(*toolset, "A"));
    ASSERT_TRUE(toolset->saveToFile());
    // The path is copied because the toolset that knows it is destroyed in the next line.
    const QString file = toolset->fileName();
    toolset.reset();
    EXPECT_TRUE(member.isNull());
    EXPECT_TRUE(QFile::exists(file));
}

TEST(RvToolGrouping, ApplyingSettingsKeepsEachMembersIdentityAndWells)
{
    rv::tools::RvToolGrouping empty;
    rv::tools::RvTool edit;
    rv::test::SignalLog emptyLog(&empty);
    EXPECT_TRUE(empty.applyToolSettingsToGrouping(&edit));
    // With no members there is nothing to change, yet the edit counts as applied and is announced.
    // Only a null edit is refused.
    EXPECT_THAT(emptyLog.entries(), ElementsAre("groupingModified()"));
    EXPECT_FALSE(empty.applyToolSettingsToGrouping(nullptr));

    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool *a = addMember(toolset, "A");
    rv::tools::RvTool *b = addMember(toolset, "B");
    // A starts as not custom, so the check below shows that applying an edit makes a member
    // custom.
    a->setIsCustom(false);
    a->setXyFeedrate(1000.0);
    b->setXyFeedrate(2000.0);
    // Only A gets a location of its own. The edit brings {1, 2}, which must neither replace A's
    // {3} nor appear in B.
    a->setPalettePrimeLocations(kPalette, {3});
    const QString idA = a->uniqueID();
    const QString idB = b->uniqueID();

    edit.setName(QString());  // Various: each keeps its name
    // The special value leaves this field out of the edit, so A keeps 1000 and B keeps 2000, while
    // the width of 0.8 goes to both.
    edit.setXyFeedrate(rv::tools::kVariousValue);
    edit.setToolWidth(0.8f);
    edit.setManufacturer("Acme");
    edit.setPalettePrimeLocations(kPalette, {1, 2});
    rv::test::SignalLog log(&toolset);
    ASSERT_TRUE(toolset.applyToolSettingsToGrouping(&edit));
    // One signal for the whole edit, not one for each member or changed field.
    EXPECT_THAT(log.entries(), ElementsAre("groupingModified()"));

    EXPECT_EQ(a->uniqueID(), idA);
    EXPECT_EQ(b->uniqueID(), idB);
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(b->name(), "B");
    EXPECT_EQ(a->xyFeedrate(), 1000.0);
    EXPECT_EQ(b->xyFeedrate(), 2000.0);
    for (rv::tools::RvTool *member : {a, b}) {
        EXPECT_EQ(member->toolWidth(), 0.8f);
        EXPECT_EQ(member->manufacturer(), "Acme");
        EXPECT_TRUE(member->isCustom());
        EXPECT_TRUE(member->isEdited());
    }
    EXPECT_EQ(a->getPalettePrimeLocations(kPalette), QList<size_t>({3}));
    EXPECT_TRUE(b->getAllPaletteMacroLocations().isEmpty());
}

TEST(RvToolGrouping, CeilingWarningsOfAnEdit)
{
    rv::tools::RvToolGrouping toolset;
    for (int i = 1; i <= 5; ++i) {
        // The odd numbers get the special head, so M1, M3 and M5 are affected and M2 and M4 are
        // not.
        rv::tools::RvTool *member = addMember(toolset, QStringLiteral("M%1").arg(i));
        if (i % 2 == 1)
            stampPressureDepthHead(*member);
    }
    rv::tools::RvTool edit;
    edit.setPenUpHeight(1.5f);
    edit.setDrawDepth(3.0f);

    EXPECT_EQ(toolset.zCeilingWarningCountFor(&edit), 3);
    // The text names the first affected member in list order and counts the rest: three affected
    // give "M1" and "2 more tools".
    EXPECT_EQ(toolset.zCeilingWarningTextFor(&edit).toStdString(),
        ("M1: " + kCeilingText + " (and 2 more tools)").toStdString());
    EXPECT_EQ(toolset.toolCount(), 5);  // previews never join the toolset
    EXPECT_EQ(toolset.children().size(), 6);  // the tool model and the five members

    // Row 4 is M5. M1 and M3 are left, so the ending turns to the singular "1 more tool"; once M1
    // is removed too, it disappears.
    toolset.removeTool(4);
    EXPECT_EQ(toolset.zCeilingWarningTextFor(&edit), "M1: " + kCeilingText + " (and 1 more tool)");
    toolset.removeTool(0);
    EXPECT_EQ(toolset.zCeilingWarningTextFor(&edit), "M3: " + kCeilingText);
    EXPECT_EQ(toolset.zCeilingWarningCountFor(&edit), 1);

    // 2.0 mm is below the 2.50 mm that the warning allows with this pen-up height, so nothing is
    // reported.
    edit.setDrawDepth(2.0f);
    EXPECT_EQ(toolset.zCeilingWarningTextFor(&edit), QString());
    EXPECT_EQ(toolset.zCeilingWarningCountFor(&edit), 0);
    EXPECT_EQ(toolset.zCeilingWarningTextFor(nullptr), QString());
    EXPECT_EQ(toolset.zCeilingWarningCountFor(nullptr), 0);
}

TEST(RvToolGrouping, LongMoveWarningsJudgeEachMembersMachine)
{
    rv::tools::RvToolGrouping toolset;
    addMember(toolset, "Canvero")->setMachineID(1);
    addMember(toolset, "Scriveno A")->setMachineID(8);
    addMember(toolset, "Scriveno B")->setMachineID(8);
    rv::tools::RvTool edit;
    edit.setZFeedrate(60000.0);
    edit.setZAccel(20000);

    // The machine is taken from each member and not from the edit: the tool on machine 1 gets no
    // warning, the two on machine 8 do.
    EXPECT_EQ(toolset.longZMoveWarningCountFor(&edit), 2);
    EXPECT_EQ(toolset.longZMoveWarningTextFor(&edit).toStdString(),
        ("Scriveno A: " + kLongMoveText + " (and 1 more tool)").toStdString());
    // The acceleration is a whole number and has its own marker for "various". With their own 1000
    // mm/s² the members stay far below the limit of 15000.
    edit.setZAccel(-999999);  // Various: members keep their own 1000 mm/s²
    EXPECT_EQ(toolset.longZMoveWarningCountFor(&edit), 0);
    EXPECT_EQ(toolset.longZMoveWarningTextFor(nullptr), QString());
}

TEST(RvToolGrouping, LandingStateOfAnEdit)
{
    // The answer when there is nothing to judge, either because the toolset is empty or because no
    // edit is given: no common readout and no flag set.
    const QVariantMap quiet {{"readout", rv::tools::RvTool::indeterminateZProfileReadout()},
        {"noEffect", false}, {"pastContactClamped", false}, {"paperZoneInactive", false}};
    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool edit;
    edit.setZOffset(3.0f);
    edit.setZFeedrate(6000.0);
    edit.setApproachAbovePaper(0.5f);
    edit.setSlowPastContact(0.3f);
    edit.setTouchdownSpeed(2400.0f);
    EXPECT_EQ(toolset.softTouchdownStateFor(&edit), quiet);

    rv::tools::RvTool *a = addMember(toolset, "A");
    rv::tools::RvTool *b = addMember(toolset, "B");
    EXPECT_EQ(toolset.softTouchdownStateFor(nullptr), quiet);
    // Members that land alike report their common readout, which is the
    // edit's own on the same machine context.
    const QVariantMap alike = toolset.softTouchdownStateFor(&edit);
    EXPECT_FALSE(alike["readout"].toMap()["indeterminate"].toBool());
    // The edit and both members share the same defaults apart from the edited fields, so applying
    // the edit gives both members the same landing as the edit itself.
    EXPECT_EQ(alike["readout"].toMap(), edit.zProfileReadout());
    EXPECT_FALSE(alike["noEffect"].toBool());

    // Left Various in the edit, draw depth and approach stay each member's:
    // A has no paper zone to lift through, B's slow band reaches past its
    // draw depth, and their readouts differ.
    edit.setDrawDepth(rv::tools::kVariousValue);
    edit.setApproachAbovePaper(rv::tools::kVariousValue);
    edit.setEnableTwoStageLift(true);
    // A's approach of 0 leaves it no paper zone. B slows down for 0.3 mm past contact but draws
    // only 0.2 mm deep, so its band is cut short.
    a->setApproachAbovePaper(0.0f);
    b->setApproachAbovePaper(0.5f);
    b->setDrawDepth(0.2f);
    const QVariantMap mixed = toolset.softTouchdownStateFor(&edit);
    EXPECT_EQ(mixed["readout"].toMap(), rv::tools::RvTool::indeterminateZProfileReadout());
    EXPECT_FALSE(mixed["noEffect"].toBool());
    // One affected member is enough for a flag: only B is clamped and only A lacks the zone. The
    // readout, in contrast, needs all members to agree.
    EXPECT_TRUE(mixed["pastContactClamped"].toBool());
    EXPECT_TRUE(mixed["paperZoneInactive"].toBool());

    // A soft touchdown as fast as the Z feed has no effect.
    edit.setTouchdownSpeed(6000.0f);
    // The touchdown speed now equals the Z feed of 6000. With 2400 before, the landing was slower
    // than the feed and the flag stayed off.
    EXPECT_TRUE(toolset.softTouchdownStateFor(&edit)["noEffect"].toBool());
}

TEST(RvToolGrouping, CopyToolFromGroupingAddsACustomCopyAndSaves)
{
    freshToolsetFolder();
    rv::tools::RvToolGrouping source;
    rv::tools::RvTool *tool = addMember(source, "Brush");
    tool->setIsCustom(false);
    rv::tools::RvToolGrouping target;

    EXPECT_FALSE(target.copyToolFromGrouping(nullptr, tool));
    EXPECT_FALSE(target.copyToolFromGrouping(&source, nullptr));
    EXPECT_EQ(target.toolCount(), 0);
    // A refused copy must not save either, so no file exists yet.
    EXPECT_FALSE(QFile::exists(target.fileName()));

    ASSERT_TRUE(target.copyToolFromGrouping(&source, tool));
    ASSERT_EQ(target.toolCount(), 1);
    rv::tools::RvTool *copy = target.toolModel()->getTool(0);
    EXPECT_NE(copy->uniqueID(), tool->uniqueID());
    EXPECT_EQ(copy->name(), "Brush");
    // The source tool was set to not custom, so the flag comes from the copying and isn't taken
    // over from the source.
    EXPECT_TRUE(copy->isCustom());
    EXPECT_TRUE(copy->isEdited());
    EXPECT_EQ(source.toolCount(), 1);
    // A successful copy also writes the target to disk, with no separate call of saveToFile().
    EXPECT_TRUE(QFile::exists(target.fileName()));
}

TEST(RvToolGrouping, CompatibilityWithMachines)
{
    // An empty machine list means no restriction, so a new toolset fits every machine tried.
    rv::tools::RvToolGrouping everyMachine;
    for (int machine = 1; machine <= 12; ++machine)
        EXPECT_TRUE(everyMachine.isCompatibleWithMachine(machine));

    rv::tools::RvToolGrouping ovolineOnly;
    // As soon as the list has an entry, only the machines named in it fit.
    ovolineOnly.fromJson({{"compatibleMachines", QJsonArray {4}}});
    for (int machine = 1; machine <= 12; ++machine)
        EXPECT_EQ(ovolineOnly.isCompatibleWithMachine(machine), machine == 4) << machine;
}

TEST(RvToolGrouping, AddToolInstancesAnnouncesAReset)
{
    rv::tools::RvToolGrouping toolset;
    rv::tools::RvTool *a = new rv::tools::RvTool, *b = new rv::tools::RvTool;
    rv::test::SignalLog log(&toolset);
    rv::test::SignalLog modelLog(toolset.toolModel());
    // The null entry is skipped, and the tools around it are still added.
    toolset.addToolInstances({a, nullptr, b});
    EXPECT_EQ(toolset.toolCount(), 2);
    EXPECT_EQ(a->parent(), &toolset);
    EXPECT_THAT(log.entries(),
        ElementsAre("toolCountChanged()", "hasBrushToolsChanged()", "toolCountChanged()",
            "hasBrushToolsChanged()", "toolCountChanged()", "hasBrushToolsChanged()"));
    // Without at least three entries, the start position computed below would be negative.
    ASSERT_GE(modelLog.entries().size(), 3);
    // Only the end of the log is fixed: after the additions the tool model announces a full reset
    // and then modelChanged(). What comes before is left open.
    EXPECT_THAT(modelLog.entries().mid(modelLog.entries().size() - 3),
        ElementsAre("modelAboutToBeReset()", "modelReset()", "modelChanged()"));
}
