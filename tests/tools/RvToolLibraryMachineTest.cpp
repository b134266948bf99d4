// The machine context stamped on every tool, and the machine's built-in
// toolsets with their in-memory overrides.
#include <QAbstractItemModel>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

using rv::test::MessageCapture;
using rv::test::SignalLog;
using rv::test::ToolLibraryHarness;
using namespace rv::test::builtIn;
using rv::test::toolObject;
using rv::test::toolsetObject;

namespace {

// Gathers the main list, the templates and the tools inside both user and built-in toolsets. The
// pointers are borrowed, and those from built-in toolsets die when the defaults reload, so call
// this again after a machine switch instead of keeping the list.
QList<rv::tools::RvTool *> everyTool(const rv::tools::RvToolLibrary &library)
{
    QList<rv::tools::RvTool *> tools = library.model()->getTools() + library.templateModel()->getTools();
    for (rv::tools::RvToolGroupingModel *model : {library.groupingModel(), library.defaultGroupingModel()}) {
        for (int row = 0; row < model->numGroupings(); ++row)
            tools += model->getGroupingAt(row)->toolModel()->getTools();
    }
    return tools;
}

// Names come in row order, so comparing the result with a list checks the order of the toolsets as
// well as their names.
QStringList defaultNames(const rv::tools::RvToolLibrary &library)
{
    QStringList names;
    for (int row = 0; row < library.defaultGroupingModel()->numGroupings(); ++row)
        names << library.getDefaultGrouping(row)->name();
    return names;
}

// An entry must match in full, parentheses included, as in "machineIDChanged()". A signal logged
// with arguments has a different text and would not be counted under its bare name.
int count(const SignalLog &log, const QString &entry)
{
    return int(log.entries().count(entry));
}

// One tool in the tool folder and one user toolset with one tool.
void writeUserTools()
{
    // Call this before the library is constructed, since the user's folders are read at that point
    // and files written later would not be picked up.
    ToolLibraryHarness::writeJson(
        rv::tools::ToolPaths::toolFolder(), QStringLiteral("t.json"), toolObject(QStringLiteral("Pen")));
    const QString toolsetId = QUuid::createUuid().toString();
    ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolsetFolder(), toolsetId + QStringLiteral(".json"),
        toolsetObject(QStringLiteral("Mine"), toolsetId, {toolObject(QStringLiteral("Brush"))}));
}

TEST(ToolLibraryMachine, ScrivenoStampsPressureDepthAndACanveroTakesItBack)
{
    ToolLibraryHarness harness(rv::settings::Machine::Scriveno85);
    writeUserTools();
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    // The stamp has to reach every place that holds tools, not just the main list. The trace adds
    // the tool's name to a failure, as the loop alone would not tell which one was missed.
    for (rv::tools::RvTool *tool : everyTool(library)) {
        SCOPED_TRACE(tool->name().toStdString());
        EXPECT_EQ(tool->machineID(), 8);
        EXPECT_FLOAT_EQ(tool->machineZMax(), 6.0f);
        EXPECT_TRUE(tool->pressureDepthModel());
        EXPECT_FLOAT_EQ(tool->installBaseZ(), 2.0f);
        EXPECT_FLOAT_EQ(tool->escapeMargin(), 0.75f);
        EXPECT_FLOAT_EQ(tool->escapeLimit(), 5.0f);
        EXPECT_FALSE(tool->zGeometryOverridden());
    }

    // The tools that outlive the switch: the main list, a template, a user toolset's.
    const QList<rv::tools::RvTool *> kept {library.getTool(0), library.templateModel()->getTool(0),
        library.getGrouping(0)->toolModel()->getTool(0)};
    // The logs are attached after the start, so they hold only what the switch causes and not the
    // first stamping.
    std::vector<std::unique_ptr<SignalLog>> logs;
    for (rv::tools::RvTool *tool : kept)
        logs.push_back(std::make_unique<SignalLog>(tool));
    QSignalSpy stamped(&library, &rv::tools::RvToolLibrary::machineContextApplied);

    // This single call drives everything below: the tools are stamped again and the built-in
    // toolsets are replaced by those of the new machine.
    harness.versionManager.setSelectedMachine(rv::settings::Machine::Canvero1824);

    EXPECT_EQ(stamped.count(), 2);  // at the switch, and after the new defaults
    // The list is gathered afresh because the Scriveno toolsets and their tools were replaced. It
    // now includes tools created during the switch, which must carry the new context too.
    for (rv::tools::RvTool *tool : everyTool(library)) {
        SCOPED_TRACE(tool->name().toStdString());
        EXPECT_EQ(tool->machineID(), 1);
        EXPECT_FLOAT_EQ(tool->machineZMax(), 60.0f);
        EXPECT_FALSE(tool->pressureDepthModel());
        // The three depth values must return to 0, 0 and the largest float. If the Scriveno
        // numbers 2, 0.75 and 5 stayed behind, a Canvero tool would still carry another machine's
        // geometry.
        EXPECT_EQ(tool->installBaseZ(), 0.0f);
        EXPECT_EQ(tool->escapeMargin(), 0.0f);
        EXPECT_EQ(tool->escapeLimit(), std::numeric_limits<float>::max());
    }
    // Two stamps were announced, yet each surviving tool reports each change once. Its maximum Z
    // goes from 6 to 60 one time, and stamping the same value again must stay silent.
    for (const auto &log : logs) {
        EXPECT_EQ(count(*log, QStringLiteral("machineIDChanged()")), 1);
        EXPECT_EQ(count(*log, QStringLiteral("machineZMaxChanged()")), 1);
        EXPECT_EQ(count(*log, QStringLiteral("pressureDepthGeometryChanged()")), 1);
    }
}

TEST(ToolLibraryMachine, ABenchOverrideRestampsWithoutChangingAnyTool)
{
    ToolLibraryHarness harness(rv::settings::Machine::Scriveno85);
    harness.start();
    // The first tool of the first built-in toolset serves as the sample. Its log is attached after
    // the start, so the initial stamping is not in it.
    SignalLog toolLog(harness.library->getDefaultGrouping(0)->toolModel()->getTool(0));
    QSignalSpy stamped(harness.library.get(), &rv::tools::RvToolLibrary::machineContextApplied);
    harness.settings.setSv85InstallBaseZOverride(1.5f);
    harness.settings.setSv85EscapeMarginOverride(0.5f);
    // Each setter causes one stamp of its own, hence 2. The tool emits nothing meanwhile: an
    // override on the bench must not look like a change to the tool.
    EXPECT_EQ(stamped.count(), 2);
    EXPECT_TRUE(toolLog.entries().isEmpty()) << toolLog.entries().join(' ').toStdString();
}

TEST(ToolLibraryMachine, ToolsWaitForTheMachineUntilTheVersionManagerComes)
{
    ToolLibraryHarness harness(rv::settings::Machine::Aquellon);
    writeUserTools();
    // Only constructed, not wired, so that the test can hand over the two dependencies one at a
    // time.
    harness.construct();
    rv::tools::RvToolLibrary &library = *harness.library;
    QSignalSpy stamped(&library, &rv::tools::RvToolLibrary::machineContextApplied);
    library.setSettings(&harness.settings);
    // Settings alone already trigger a stamp, but without a version manager there is no machine to
    // read, so the ID stays 0. A listener must not take machineContextApplied as proof that the
    // machine is known.
    EXPECT_EQ(stamped.count(), 1);
    EXPECT_EQ(library.getTool(0)->machineID(), 0);
    // The arrival of the version manager completes the context for tools loaded long before. No
    // reload of the user's folders is asked for.
    library.setVersionManager(&harness.versionManager);
    EXPECT_EQ(library.getTool(0)->machineID(), 11);
    EXPECT_FLOAT_EQ(library.getTool(0)->machineZMax(), 15.0f);
}

// What one machine should load. The three lists run in parallel, with row n describing the same
// toolset in each, so they must have equal lengths: the check loops over uuids and uses the same
// index for toolCounts.
struct FamilyCase
{
    int machine;
    QStringList names;
    QStringList uuids;
    QList<int> toolCounts;
};

// All twenty built-in files, each loaded on a machine that lists it.
TEST(ToolLibraryMachine, EveryMachineLoadsItsBuiltInToolsetsInListOrder)
{
    const QString dash = QStringLiteral(" \u2014 ");
    // Ovoline and Umbrine share names, UUIDs and counts. That sharing is also why an override made
    // on one of them applies on the other.
    const QStringList ovolineNames {
        QStringLiteral("Sharpie - UltraFine"), QStringLiteral("Micron - 0.5/0.8")};
    const QStringList ovolineUuids {kSharpie, QStringLiteral("{00000003-0000-0000-0000-000000002000}")};
    // A name does not identify a toolset across machines. "Micron - 0.5/0.8" appears for the
    // Canvero and the Ovoline with different UUIDs, and the two Balance Pigment sets come in
    // opposite order on the Canvero and the Aquellon. So UUIDs and order are both checked.
    const FamilyCase cases[] = {
        {rv::settings::Machine::Canvero2436,
            {QStringLiteral("Pilot G2"), QStringLiteral("Micron - 0.5/0.8"),
                QStringLiteral("Loaded Brush (Wet)"), QStringLiteral("Loaded Brush (Scrape at Paint)"),
                QStringLiteral("Balance Pigment (Scrape at Basin)"), QStringLiteral("Balance Pigment (Wet)")},
            {kPilotG2, QStringLiteral("{00000004-0000-0000-0000-000000003000}"),
                QStringLiteral("{00000010-0000-0000-0000-000000001000}"),
                QStringLiteral("{00000011-0000-0000-0000-000000001002}"),
                QStringLiteral("{00000012-0000-0000-0000-000000001003}"),
                QStringLiteral("{00000013-0000-0000-0000-000000001004}")},
            {41, 17, 9, 9, 9, 9}},
        {rv::settings::Machine::Ovoline, ovolineNames, ovolineUuids, {12, 17}},
        {rv::settings::Machine::Umbrine, ovolineNames, ovolineUuids, {12, 17}},
        {rv::settings::Machine::Scriveno85,
            {QStringLiteral("Pilot G2") + dash + QStringLiteral("Normal"),
                QStringLiteral("Pilot G2") + dash + QStringLiteral("High Speed"),
                QStringLiteral("Pilot G2") + dash + QStringLiteral("Graphics"),
                QStringLiteral("1.6mm Ballpoint Bold") + dash + QStringLiteral("Normal"),
                QStringLiteral("1.6mm Ballpoint Bold") + dash + QStringLiteral("High Speed"),
                QStringLiteral("1.6mm Ballpoint Bold") + dash + QStringLiteral("Graphics")},
            {kScrivenoG2Normal, QStringLiteral("{00000008-0000-0000-0000-000000001002}"),
                QStringLiteral("{00000008-0000-0000-0000-000000001003}"),
                QStringLiteral("{00000008-0000-0000-0000-000000001004}"),
                QStringLiteral("{00000008-0000-0000-0000-000000001005}"),
                QStringLiteral("{00000008-0000-0000-0000-000000001006}")},
            {11, 11, 11, 10, 10, 10}},
        {rv::settings::Machine::Aquellon,
            {QStringLiteral("Loaded Brush (Wet)"), QStringLiteral("Loaded Brush (Scrape at Paint)"),
                QStringLiteral("Balance Pigment (Wet)"), QStringLiteral("Balance Pigment (Scrape at Basin)"),
                QStringLiteral("Brush Pen (No palette)"),
                QStringLiteral("12 Pan Custom (Loaded Brush - Wet)")},
            {kAquellonWet, QStringLiteral("{00000004-0000-0000-0000-000000001002}"),
                QStringLiteral("{00000007-0000-0000-0000-000000001004}"),
                QStringLiteral("{00000005-0000-0000-0000-000000001003}"),
                QStringLiteral("{00000003-0000-0000-0000-000000001001}"),
                QStringLiteral("{00000002-0000-0000-0000-000000001005}")},
            {9, 9, 9, 9, 10, 12}},
    };
    for (const FamilyCase &c : cases) {
        SCOPED_TRACE(c.machine);
        // Each machine gets a fresh harness, so nothing loaded for the previous one can carry
        // over.
        ToolLibraryHarness harness(c.machine);
        harness.construct();
        // The spy needs an existing library but must be there before wire(), which triggers the
        // load it counts. That is why start() is not used here.
        QSignalSpy reloaded(harness.library.get(), &rv::tools::RvToolLibrary::defaultGroupingsReloaded);
        harness.wire();
        ASSERT_EQ(reloaded.count(), 1);
        // Both arguments equal the number of listed toolsets when all of them load, for example 6
        // and 6 for the Canvero and 2 and 2 for the Ovoline.
        EXPECT_EQ(reloaded[0], (QVariantList {int(c.names.size()), int(c.names.size())}));
        EXPECT_EQ(defaultNames(*harness.library), c.names);
        for (int row = 0; row < c.uuids.size(); ++row) {
            const rv::tools::RvToolGrouping *toolset = harness.library->getDefaultGrouping(row);
            ASSERT_TRUE(toolset);
            EXPECT_EQ(toolset->uuid().toString(), c.uuids[row]);
            EXPECT_EQ(toolset->toolCount(), c.toolCounts[row]);
            // Built-in toolsets are not custom, in contrast to the user's own, which become custom
            // when saved.
            EXPECT_FALSE(toolset->isCustom());
        }
    }
}

TEST(ToolLibraryMachine, BuiltInToolsetsComeBeforeTheUserToolsetsInTheCombinedList)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    const QString mine = QUuid::createUuid().toString();
    ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolsetFolder(), mine + QStringLiteral(".json"),
        toolsetObject(QStringLiteral("Mine"), mine));
    harness.start();
    const QAbstractItemModel *combined = harness.library->combinedGroupingModel();
    // Six built-in toolsets for this machine plus the one written above make 7 rows.
    ASSERT_EQ(combined->rowCount(), 7);
    QStringList names;
    for (int row = 0; row < combined->rowCount(); ++row)
        names << combined->index(row, 0).data().toString();
    // The first six rows must follow the order of the default list exactly, which leaves the last
    // row, index 6, for the user's toolset.
    EXPECT_EQ(names.mid(0, 6), defaultNames(*harness.library));
    EXPECT_EQ(names[0], QStringLiteral("Pilot G2"));
    EXPECT_EQ(names[6], QStringLiteral("Mine"));
}

// Assignments to tools that are still there after a reload stay; those to
// tools that went go; skipped keys stay skipped.
TEST(ToolLibraryMachine, AMachineWithoutDefaultsEmptiesThemAndDropsTheAssignmentsToTheirTools)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    rv::tools::RvToolAssignmentManager &manager = *library.toolAssignmentManager();
    // The ID is kept as text, not the tool pointer, because the reload below replaces the tool
    // object while its ID stays the same.
    const QString toolId = library.getDefaultGrouping(0)->toolModel()->getToolIDByIndex(0);
    manager.createToolAssignment(QStringLiteral("#ff0000"), QUuid::fromString(toolId));
    // A freshly made UUID belongs to no tool, so this assignment points nowhere from the start.
    manager.createToolAssignment(QStringLiteral("#00ff00"), QUuid::createUuid());
    manager.skipKey(QStringLiteral("#0000ff"));
    ASSERT_EQ(library.findToolAssignmentByGrouping(QStringLiteral("#ff0000")), toolId);
    // Reloading for the same machine removes the tools and brings them back under the same IDs.
    // Assignments must be judged after the new tools are in, or this one would be lost in between.
    ASSERT_TRUE(library.reloadDefaultGroupings());
    EXPECT_EQ(library.findToolAssignmentByGrouping(QStringLiteral("#ff0000")), toolId)
        << "the same machine's tools come back";
    // "--" is the answer for a key without a usable tool, so callers have to compare with that
    // text and not with an empty string.
    EXPECT_EQ(library.findToolAssignmentByGrouping(QStringLiteral("#00ff00")), QStringLiteral("--"))
        << "a tool that is nowhere";
    // Attached after the reload above, so the counts below belong to the machine switch alone.
    SignalLog log(&library);

    MessageCapture messages;
    // The Generic machine, ID 6 in the warning below, has no built-in toolsets to load, so the
    // switch empties the list and counts as a failed load.
    harness.versionManager.setSelectedMachine(rv::settings::Machine::Generic);

    EXPECT_EQ(library.defaultGroupingModel()->numGroupings(), 0);
    EXPECT_EQ(library.findToolAssignmentByGrouping(QStringLiteral("#ff0000")), QStringLiteral("--"));
    // Skipping a key does not depend on a tool, so it survives the purge that removes the
    // assignment for "#ff0000".
    EXPECT_TRUE(manager.isSkipped(QStringLiteral("#0000ff")));
    // The change is announced beforehand, but the model object stays and is merely emptied, so no
    // change of model follows. A listener must not wait for a matching second signal here.
    EXPECT_EQ(count(log, QStringLiteral("defaultGroupingModelAboutToChange()")), 1);
    EXPECT_EQ(count(log, QStringLiteral("defaultGroupingModelChanged()")), 0);
    // This searches the joined text because the signal carries arguments. Counting its bare name
    // would give 0 even if it had been emitted.
    EXPECT_FALSE(log.entries().join(' ').contains(QStringLiteral("defaultGroupingsReloaded")));
    EXPECT_TRUE(messages.contains(
        QtWarningMsg, QStringLiteral("Failed to load some machine defaults for machine ID 6")));
    // The assignment manager has to be ready again even though the load failed, or it would remain
    // in its waiting state after a switch to such a machine.
    EXPECT_TRUE(library.toolAssignmentManager()->getModelsAreReady());
}

TEST(ToolLibraryMachine, TheAquellonSelectsItsFirstToolset)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    // A Canvero toolset is selected first, so that the switch takes away the selected toolset and
    // the new selection is a real change.
    library.setSelectedGroupingID(kPilotG2);
    SignalLog log(&library);

    harness.versionManager.setSelectedMachine(rv::settings::Machine::Aquellon);
    ASSERT_TRUE(library.getSelectedGrouping());
    EXPECT_EQ(library.getSelectedGrouping()->name(), QStringLiteral("Loaded Brush (Wet)"));
    EXPECT_EQ(library.selectedGroupingID(), kAquellonWet);
    // Losing the old toolset and choosing the new one must reach the views as one change, not as
    // two.
    EXPECT_EQ(count(log, QStringLiteral("selectedGroupingIDChanged()")), 1);

    // Already selected: the reload itself announces the new toolset object once.
    log.clear();
    EXPECT_TRUE(library.reloadDefaultGroupings());
    EXPECT_EQ(count(log, QStringLiteral("selectedGroupingIDChanged()")), 1);
    EXPECT_EQ(library.selectedGroupingID(), kAquellonWet);
}

// Scriveno toolsets keep their UUIDs, so a selection survives a reload and
// views are told to pick up the new toolset object.
TEST(ToolLibraryMachine, ASelectedBuiltInToolsetResolvesAgainAfterAReload)
{
    ToolLibraryHarness harness(rv::settings::Machine::Scriveno85);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    library.setSelectedGroupingID(kScrivenoG2Normal);
    // A QPointer turns null when its object is destroyed. That makes it possible to show below
    // that the old toolset is really gone, where a raw pointer would dangle.
    const QPointer<rv::tools::RvToolGrouping> before = library.getSelectedGrouping();
    ASSERT_TRUE(before);
    SignalLog log(&library);

    EXPECT_TRUE(library.reloadDefaultGroupings());
    // The selection is held as an ID and looked up again, so it now leads to a new object.
    // Anything that kept the old pointer would be left with a deleted toolset, which is why the
    // signal is sent although the ID is unchanged.
    EXPECT_FALSE(before);
    ASSERT_TRUE(library.getSelectedGrouping());
    EXPECT_EQ(library.getSelectedGrouping()->name(), QStringLiteral("Pilot G2 \u2014 Normal"));
    EXPECT_EQ(count(log, QStringLiteral("selectedGroupingIDChanged()")), 1);

    // A user toolset selection is not announced by a reload.
    library.setSelectedGroupingID(QString());
    // Clearing the selection may log a change of its own. Emptying the log first leaves only what
    // the reload emits, and with no built-in toolset selected that must be nothing.
    log.clear();
    library.reloadDefaultGroupings();
    EXPECT_EQ(count(log, QStringLiteral("selectedGroupingIDChanged()")), 0);
}

TEST(ToolLibraryMachine, AUserToolsetCarryingABuiltInUuidIsDeleted)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    const QString path = ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolsetFolder(),
        kPilotG2 + QStringLiteral(".json"), toolsetObject(QStringLiteral("Saved G2"), kPilotG2));
    harness.construct();
    // Before the machine is known there are no built-in UUIDs to compare with, so the toolset
    // loads like any other.
    ASSERT_EQ(harness.library->groupingModel()->numGroupings(), 1);
    // Wiring loads the built-in toolsets and reveals the clash. The user's copy then leaves both
    // the model and the disk, so it cannot come back at the next start.
    harness.wire();
    EXPECT_EQ(harness.library->groupingModel()->numGroupings(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(harness.library->getDefaultGrouping(0)->name(), QStringLiteral("Pilot G2"));
}

// The tool has no parent, so the caller owns it; the tests put it straight into a unique_ptr.
rv::tools::RvTool *settingsWithWidth(float width)
{
    auto *tool = new rv::tools::RvTool;
    tool->setToolWidth(width);
    return tool;
}

// Looks the toolset up by UUID because its row depends on the machine. A result of -1 means it is
// not loaded, a value that none of the expected widths share. The toolset found must hold at least
// one tool.
float firstToolWidth(const rv::tools::RvToolLibrary &library, const QString &uuid)
{
    for (int row = 0; row < library.defaultGroupingModel()->numGroupings(); ++row) {
        const rv::tools::RvToolGrouping *toolset = library.getDefaultGrouping(row);
        if (toolset->uuid() == QUuid::fromString(uuid))
            return toolset->toolModel()->getTool(0)->toolWidth();
    }
    return -1.0f;
}

TEST(ToolLibraryMachine, OverridesAreLaidOverEveryReload)
{
    ToolLibraryHarness harness(rv::settings::Machine::Canvero1824);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    // Two different widths, 0.9 and 1.1, show which of the records a reload applied.
    std::unique_ptr<rv::tools::RvTool> first(settingsWithWidth(0.9f));
    std::unique_ptr<rv::tools::RvTool> second(settingsWithWidth(1.1f));

    library.recordDefaultGroupingOverride(kPilotG2, first.get(), QStringLiteral("My G2"));
    // Stored overrides are observed as RvTool children directly under the library. Tools deeper in
    // the object tree are left out by the search option.
    const int stored = int(library.findChildren<rv::tools::RvTool *>(Qt::FindDirectChildrenOnly).size());
    library.recordDefaultGroupingOverride(kPilotG2, second.get());
    // A second record for the same toolset replaces the first, so the number of children must not
    // grow.
    EXPECT_EQ(library.findChildren<rv::tools::RvTool *>(Qt::FindDirectChildrenOnly).size(), stored);

    ASSERT_TRUE(library.reloadDefaultGroupings());
    // The record made last wins: 1.1 and not 0.9. Reloading creates the tools anew, so the width
    // can only come from the stored override.
    EXPECT_FLOAT_EQ(firstToolWidth(library, kPilotG2), 1.1f);
    // The second record's empty name replaced the first's.
    EXPECT_EQ(library.getDefaultGrouping(0)->name(), QStringLiteral("Pilot G2"));

    // Recording again with a name shows the other case: a name that is given replaces the built-in
    // one at the next reload.
    library.recordDefaultGroupingOverride(kPilotG2, second.get(), QStringLiteral("My G2"));
    library.reloadDefaultGroupings();
    EXPECT_EQ(library.getDefaultGrouping(0)->name(), QStringLiteral("My G2"));

    // Scriveno toolsets keep their identity, so their overrides come back too.
    library.recordDefaultGroupingOverride(kScrivenoG2Normal, first.get());
    // The override was recorded while the Canvero was selected, so it had no loaded toolset to act
    // on. It is kept under its UUID and takes effect when the switch loads that toolset.
    harness.versionManager.setSelectedMachine(rv::settings::Machine::Scriveno85);
    EXPECT_FLOAT_EQ(firstToolWidth(library, kScrivenoG2Normal), 0.9f);
}

TEST(ToolLibraryMachine, AnOvolineOverrideAppliesOnTheUmbrine)
{
    ToolLibraryHarness harness(rv::settings::Machine::Ovoline);
    harness.start();
    std::unique_ptr<rv::tools::RvTool> settings(settingsWithWidth(0.7f));
    harness.library->recordDefaultGroupingOverride(kSharpie, settings.get());
    // Overrides are found by UUID and not by machine. Both machines list the Sharpie toolset under
    // the same UUID, so the 0.7 follows it across the switch.
    harness.versionManager.setSelectedMachine(rv::settings::Machine::Umbrine);
    EXPECT_FLOAT_EQ(firstToolWidth(*harness.library, kSharpie), 0.7f);
}

TEST(ToolLibraryMachine, OverrideAndReloadRefusals)
{
    ToolLibraryHarness harness;
    // Without the wiring there is no version manager, which is what makes the reload below refuse.
    harness.construct();
    rv::tools::RvToolLibrary &library = *harness.library;
    MessageCapture messages;
    EXPECT_FALSE(library.reloadDefaultGroupings());
    std::unique_ptr<rv::tools::RvTool> settings(settingsWithWidth(0.7f));
    // The baseline is taken before the two refused calls, so a stored override would show up as an
    // extra child.
    const int children = int(library.findChildren<rv::tools::RvTool *>(Qt::FindDirectChildrenOnly).size());
    library.recordDefaultGroupingOverride(kPilotG2, nullptr);
    // "pilot" does not parse as a UUID, so no toolset could ever match it. The settings themselves
    // are valid, which leaves the ID as the only reason for the refusal.
    library.recordDefaultGroupingOverride(QStringLiteral("pilot"), settings.get());
    EXPECT_EQ(library.findChildren<rv::tools::RvTool *>(Qt::FindDirectChildrenOnly).size(), children);
    // Comparing the full list demands one message per refusal, in the order of the calls, and
    // nothing besides.
    EXPECT_EQ(messages.messages(),
        (QStringList {QStringLiteral("Version manager is null, cannot reload default groupings"),
            QStringLiteral("recordDefaultGroupingOverride: null settings (ignored)"),
            QStringLiteral("recordDefaultGroupingOverride: invalid grouping ID \"pilot\" (ignored)")}));
}

}  // namespace
