// Lookups, the selected tool, toolset and palette, the palette-role watch
// and the library's life cycle.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

using rv::test::SignalLog;
using rv::test::ToolLibraryHarness;
using namespace rv::test::builtIn;
using rv::test::toolObject;

namespace {

// The ID of the first tool of the Canvero "Pilot G2" file.
QString firstPilotG2ToolId()
{
    // Read from the compiled-in resources. A file that cannot be opened gives an empty ID, and so
    // does a missing key or array entry, because QJsonValue turns an undefined value into an empty
    // string. SetUp() checks for that.
    QFile file(QStringLiteral(":/default_groupings/canvero/groupings/Canvero_Default_Pen.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())["tools"][0]["uniqueID"].toString();
}

QString braceless(const QString &id)
{
    // Drops the first and last character without looking at them, so the ID must come with its
    // braces: "{ab}" gives "ab".
    return id.mid(1, id.size() - 2);
}

// A Canvero library whose main tool list holds a tool "Mine" under the ID
// of the first Pilot G2 tool.
class ToolLibrarySelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedId = firstPilotG2ToolId();
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use the ID
        // and the toolset pointers without checking them again.
        ASSERT_FALSE(sharedId.isEmpty());
        // Must be on disk before start(), as the library reads its tools from there. The shared ID
        // is what makes the lookup order visible: the name found tells which list answered.
        ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolFolder(), QStringLiteral("mine.json"),
            toolObject(QStringLiteral("Mine"), sharedId));
        harness.start();
        library = harness.library.get();
        pilot = library->getDefaultGrouping(0);
        micron = library->getDefaultGrouping(1);
        ASSERT_TRUE(pilot && micron);
    }

    ToolLibraryHarness harness {rv::settings::Machine::Canvero1824};
    // This pointer and the two toolsets below are borrowed from the library and dangle once the
    // harness lets go of it.
    rv::tools::RvToolLibrary *library = nullptr;
    rv::tools::RvToolGrouping *pilot = nullptr;
    rv::tools::RvToolGrouping *micron = nullptr;
    QString sharedId;
};

int count(const SignalLog &log, const char *entry)
{
    // Counts entries equal to the whole text, so the parentheses and any logged arguments must be
    // part of it.
    return int(log.entries().count(QString::fromLatin1(entry)));
}

TEST_F(ToolLibrarySelection, RowLookupsOutsideTheListsGiveNull)
{
    EXPECT_FALSE(library->getTool(-1));
    // The count is one past the last valid row.
    EXPECT_FALSE(library->getTool(library->numTools()));
    EXPECT_FALSE(library->getGrouping(library->groupingModel()->numGroupings()));
    // The six built-in toolsets have the indexes 0 to 5.
    EXPECT_FALSE(library->getDefaultGrouping(6));
    EXPECT_EQ(library->getDefaultGrouping(5)->name(), QStringLiteral("Balance Pigment (Wet)"));
}

TEST_F(ToolLibrarySelection, ToolsAreFoundByTheirExactIdWithTheSelectedToolsetFirst)
{
    EXPECT_FALSE(library->getToolByID(QString()));
    EXPECT_FALSE(library->getToolByID(QStringLiteral("not a uuid")));
    // Tool IDs are compared as text. The same UUID in upper case or without braces is not found.
    EXPECT_FALSE(library->getToolByID(sharedId.toUpper()));
    EXPECT_FALSE(library->getToolByID(braceless(sharedId)));

    // With no toolset selected the main list answers, giving "Mine". Once Pilot G2 is selected,
    // its tool with the same ID comes first.
    ASSERT_TRUE(library->getToolByID(sharedId));
    EXPECT_EQ(library->getToolByID(sharedId)->name(), QStringLiteral("Mine"));
    library->setSelectedGroupingID(kPilotG2);
    EXPECT_EQ(library->getToolByID(sharedId)->name(), QStringLiteral("White Pastel G2-0.7"));

    // Naming a model limits the search to it: the template model gives null although the ID exists
    // elsewhere, and the main model gives "Mine" although Pilot G2 is selected.
    EXPECT_FALSE(library->getToolByID(sharedId, library->templateModel()));
    EXPECT_EQ(library->getToolByID(sharedId, library->model())->name(), QStringLiteral("Mine"));

    rv::tools::IRvToolLibrary *generator = qobject_cast<rv::tools::IRvToolLibrary *>(library);
    ASSERT_TRUE(generator);
    // The lookup through the interface follows the same rule, so it returns the selected toolset's
    // tool rather than "Mine".
    EXPECT_EQ(generator->getToolByID(sharedId), pilot->getToolByID(sharedId));
    EXPECT_EQ(generator->toolAssignmentManager(), library->toolAssignmentManager());

    // A tool of a built-in toolset that is not selected.
    const QString micronTool = micron->getToolIDByIndex(0);
    // Still found, as the search without a model goes on to toolsets that are not selected.
    EXPECT_EQ(library->getToolByID(micronTool), micron->toolModel()->getTool(0));
}

TEST_F(ToolLibrarySelection, AToolsetLookupNeverFallsBackToAnotherToolset)
{
    const QString micronTool = micron->getToolIDByIndex(0);
    // The toolset ID, unlike the tool ID, is compared as a UUID, so upper case without braces
    // matches.
    EXPECT_EQ(library->getToolByIDInGrouping(micronTool, braceless(kMicron).toUpper()),
        micron->toolModel()->getTool(0));
    // An empty or different toolset gives null, even though getToolByID() would find this tool.
    EXPECT_FALSE(library->getToolByIDInGrouping(micronTool, QString()));
    EXPECT_FALSE(library->getToolByIDInGrouping(micronTool, kPilotG2));

    // A user toolset under the built-in UUID hides the built-in one.
    auto *shadow = new rv::tools::RvToolGrouping(library);
    // Only a UUID and no tools, so the new toolset matches the ID but cannot supply the tool. Null
    // then proves that the search ended there instead of going on to the built-in toolset.
    QJsonObject object {{QStringLiteral("uuid"), kMicron}};
    shadow->fromJson(object);
    ASSERT_TRUE(library->groupingModel()->addGrouping(shadow));
    EXPECT_FALSE(library->getToolByIDInGrouping(micronTool, kMicron));
}

TEST_F(ToolLibrarySelection, SelectingATool)
{
    SignalLog log(library);
    const QString micronTool = micron->getToolIDByIndex(0);
    library->setSelectedToolID(micronTool);
    EXPECT_EQ(library->selectedToolID(), micronTool);
    EXPECT_EQ(library->getSelectedTool(), micron->toolModel()->getTool(0));
    EXPECT_EQ(count(log, "selectedToolIDChanged()"), 1);

    log.clear();
    // An unknown ID, the right ID in upper case and the ID already selected: none of them changes
    // the selection or emits a signal.
    library->setSelectedToolID(QUuid::createUuid().toString());
    library->setSelectedToolID(micronTool.toUpper());
    library->setSelectedToolID(micronTool);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(library->selectedToolID(), micronTool);

    // An empty ID is accepted, unlike an unknown one, and clears the selection.
    library->setSelectedToolID(QString());
    EXPECT_FALSE(library->getSelectedTool());
    EXPECT_EQ(count(log, "selectedToolIDChanged()"), 1);
}

TEST_F(ToolLibrarySelection, SelectingAToolInAToolset)
{
    SignalLog log(library);
    // A tool of the main list: the toolset selection is left alone.
    EXPECT_TRUE(library->setSelectedToolInGrouping(sharedId, kMicron));
    EXPECT_EQ(library->selectedToolID(), sharedId);
    EXPECT_TRUE(library->selectedGroupingID().isEmpty());

    const QString micronTool = micron->getToolIDByIndex(0);
    // The tool exists but not in the toolset named, so the call fails and the earlier selection
    // stays.
    EXPECT_FALSE(library->setSelectedToolInGrouping(micronTool, kPilotG2));
    EXPECT_EQ(library->selectedToolID(), sharedId);

    log.clear();
    EXPECT_TRUE(library->setSelectedToolInGrouping(micronTool, kMicron));
    EXPECT_EQ(library->selectedToolID(), micronTool);
    EXPECT_EQ(library->selectedGroupingID(), kMicron);
    // The order is part of the check: the tool changes first, then the toolset, then the palette
    // roles are declared out of date.
    EXPECT_EQ(log.entries(),
        (QStringList {QStringLiteral("selectedToolIDChanged()"),
            QStringLiteral("selectedGroupingIDChanged()"), QStringLiteral("paletteRolesInvalidated()")}));

    // An empty tool ID clears the tool only; the toolset stays selected.
    EXPECT_TRUE(library->setSelectedToolInGrouping(QString(), kMicron));
    EXPECT_TRUE(library->selectedToolID().isEmpty());
    EXPECT_EQ(library->selectedGroupingID(), kMicron);
}

TEST_F(ToolLibrarySelection, SelectingAToolset)
{
    library->setSelectedGroupingID(kPilotG2);
    SignalLog log(library);
    // Selecting the same toolset again emits no change of selection, but listeners are still told
    // to work out the palette roles anew.
    library->setSelectedGroupingID(kPilotG2);
    EXPECT_EQ(log.entries(), QStringList {QStringLiteral("paletteRolesInvalidated()")});

    log.clear();
    // The request selects first and signals afterwards. As this toolset is already selected, only
    // the invalidation precedes the request.
    library->requestUseToolset(kPilotG2);
    EXPECT_EQ(log.entries(),
        (QStringList {QStringLiteral("paletteRolesInvalidated()"),
            QStringLiteral("useToolsetRequested(") + kPilotG2 + QLatin1Char(')')}));

    // A toolset ID is stored without being looked up, unlike a tool or palette ID. Callers must
    // therefore expect getSelectedGrouping() to be null while the ID is not empty.
    library->setSelectedGroupingID(QStringLiteral("no toolset"));
    EXPECT_EQ(library->selectedGroupingID(), QStringLiteral("no toolset"));
    EXPECT_FALSE(library->getSelectedGrouping());
}

TEST_F(ToolLibrarySelection, ToolsetCompatibility)
{
    for (int machine : {1, 4, 8, 11})
        EXPECT_TRUE(library->isGroupingCompatibleWith(kPilotG2, machine));
    // An empty or unknown toolset is compatible with nothing.
    EXPECT_FALSE(library->isGroupingCompatibleWith(QString(), 1));
    EXPECT_FALSE(library->isGroupingCompatibleWith(QUuid::createUuid().toString(), 1));
    EXPECT_TRUE(library->canUseGroupingInPrepare(kPilotG2, QString(), 1));
    EXPECT_TRUE(library->canUseGroupingInPrepare(kPilotG2, kMicron, 1));
    // The same toolset on both sides is refused. The second ID is written without braces, so a
    // plain text comparison would miss the match.
    EXPECT_FALSE(library->canUseGroupingInPrepare(kPilotG2, braceless(kPilotG2), 1));
    EXPECT_FALSE(
        library->canUseGroupingInPrepare(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), {}, 1));
}

TEST_F(ToolLibrarySelection, SelectingAPalette)
{
    SignalLog log(library);
    // The null UUID and an unknown one are both ignored without a signal.
    library->setSelectedPaletteID(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    library->setSelectedPaletteID(QUuid::createUuid().toString());
    EXPECT_TRUE(library->selectedPaletteID().isEmpty());
    EXPECT_TRUE(log.entries().isEmpty());

    library->setSelectedPaletteID(k8Pan);
    ASSERT_TRUE(library->getSelectedPalette());
    EXPECT_EQ(library->getSelectedPalette()->name(), QStringLiteral("8 Pan"));
    // The wells' spread: x from 9.5 to 48.5, y from 14 to 180.
    EXPECT_FLOAT_EQ(library->selectedPaletteWidth(), 39.0f);
    // 180 - 14 = 166, and for the width 48.5 - 9.5 = 39. Both come from the outermost well
    // positions, and without a selected palette they are 0.
    EXPECT_FLOAT_EQ(library->selectedPaletteHeight(), 166.0f);

    library->setSelectedPaletteID(QString());
    EXPECT_FALSE(library->getSelectedPalette());
    EXPECT_EQ(library->selectedPaletteWidth(), 0.0f);
    // One for selecting "8 Pan" and one for clearing it; the two ignored IDs add nothing.
    EXPECT_EQ(count(log, "selectedPaletteIDChanged()"), 2);
}

TEST_F(ToolLibrarySelection, RemovingTheSelectedPaletteClearsItAndItsMachineChoices)
{
    auto *palette = new rv::tools::RvPaletteWrapper;
    const QString id = palette->uuid().toString();
    library->userPalettesModel()->addPalette(palette);
    library->setSelectedPaletteID(id);
    // Two machines remember the palette about to go and one remembers another, so the test can
    // tell selective clearing from clearing everything.
    harness.settings.setLastSelectedPaletteForID(1, id);
    harness.settings.setLastSelectedPaletteForID(11, id);
    harness.settings.setLastSelectedPaletteForID(4, k8Pan);
    SignalLog log(library);

    // The palette was added last, so it sits in the last row.
    library->userPalettesModel()->removePalette(library->userPalettesModel()->rowCount() - 1);

    EXPECT_TRUE(library->selectedPaletteID().isEmpty());
    // The whole log is compared, so removal must announce the change exactly once and emit nothing
    // else from the library.
    EXPECT_EQ(log.entries(), QStringList {QStringLiteral("selectedPaletteIDChanged()")});
    EXPECT_TRUE(harness.settings.lastSelectedPaletteIDForID(1).isEmpty());
    EXPECT_TRUE(harness.settings.lastSelectedPaletteIDForID(11).isEmpty());
    EXPECT_EQ(harness.settings.lastSelectedPaletteIDForID(4), k8Pan);
}

TEST_F(ToolLibrarySelection, ChangesToTheSelectedToolsetsToolsInvalidatePaletteRoles)
{
    library->setSelectedGroupingID(kPilotG2);
    // Created after the selection, so that the signals of selecting are not in the log.
    SignalLog log(library);
    // The library relays one to the other inside the emission, so a listener
    // connected later hears them in either order: once each.
    const auto relayedOnce = [&log] {
        QStringList entries = log.entries();
        // Sorting makes the order irrelevant, and the expected list is therefore in alphabetical
        // order. Comparing whole lists also catches a signal sent twice. The log is cleared so
        // that the next change starts from nothing.
        entries.sort();
        log.clear();
        return entries
            == QStringList {
                QStringLiteral("paletteAssignmentsChanged()"), QStringLiteral("paletteRolesInvalidated()")};
    };
    rv::tools::RvTool *tool = pilot->toolModel()->getTool(3);

    tool->setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(relayedOnce());
    // The change is made on the colour object, so it has to travel through the tool and its
    // toolset to reach the library.
    tool->color()->setA(12);
    EXPECT_TRUE(relayedOnce());
    tool->addPalettePrimeLocation(QUuid::fromString(k8Pan), 2);
    EXPECT_TRUE(relayedOnce());

    // Micron is not selected, so its tools must not disturb the palette roles.
    micron->toolModel()->getTool(0)->setName(QStringLiteral("Elsewhere"));
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(ToolLibrarySelection, WritingTheWritethroughFlag)
{
    SignalLog log(library);
    // The flag is already true at the start, so writing true changes nothing and emits nothing.
    library->setWritethroughMode(true);
    EXPECT_TRUE(log.entries().isEmpty());
    library->setWritethroughMode(false);
    EXPECT_EQ(log.entries(), QStringList {QStringLiteral("writethroughModeChanged()")});
}

TEST_F(ToolLibrarySelection, QmlReachesTheLibraryThroughTheAppSingleton)
{
    rv::app::AppContext::registerQmlTypes();
    QQmlEngine engine;
    // Set before the component is created, because its bindings read App.toolLibrary during
    // creation.
    rv::app::AppServices::of(engine).setToolLibrary(library);
    library->setSelectedGroupingID(kMicron);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport RivvelVantor\nQtObject {\n"
                      "  property string selected: App.toolLibrary.selectedGrouping.name\n"
                      "  property int builtIn: App.toolLibrary.combinedGroupingModel.defaultCount\n"
                      "  property int tools: App.toolLibrary.model.numTools()\n}",
        QUrl());
    // create() hands the object to the caller. Declared after the engine, it is destroyed before
    // it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("selected").toString(), QStringLiteral("Micron - 0.5/0.8"));
    EXPECT_EQ(object->property("builtIn").toInt(), 6);
    // The main list holds just the one tool from mine.json; tools inside toolsets are not counted.
    EXPECT_EQ(object->property("tools").toInt(), 1);

    QQmlComponent creating(&engine);
    // QML may use the library it is given but not make one, so create() must return null.
    creating.setData("import RivvelVantor\nRvToolLibrary {}", QUrl());
    EXPECT_FALSE(std::unique_ptr<QObject>(creating.create()));
}

TEST_F(ToolLibrarySelection, DestructionLetsQmlReleaseTheModels)
{
    using Signal = void (rv::tools::RvToolLibrary::*)();
    const std::pair<Signal, const char *> modelSignals[]
        = {{&rv::tools::RvToolLibrary::modelChanged, "modelChanged"},
            {&rv::tools::RvToolLibrary::groupingModelChanged, "groupingModelChanged"},
            {&rv::tools::RvToolLibrary::defaultGroupingModelChanged, "defaultGroupingModelChanged"},
            {&rv::tools::RvToolLibrary::templateModelChanged, "templateModelChanged"},
            {&rv::tools::RvToolLibrary::combinedGroupingModelChanged, "combinedGroupingModelChanged"}};
    QStringList seen;
    for (const auto &[signal, name] : modelSignals) {
        // The init-captures are needed: C++17 does not allow capturing a structured binding by
        // name, and the pointer is copied so that the lambda does not hold the fixture.
        QObject::connect(library, signal, [&seen, name = name, library = library] {
            seen << QString::fromLatin1(name);
            // The model must already be null when each signal arrives. A QML binding that reads it
            // again then gets null instead of a model about to be deleted.
            EXPECT_FALSE(library->model());
        });
    }
    // QPointer turns null when its object is deleted, which allows the check after the library is
    // gone.
    const QPointer<rv::tools::RvTool> tool = library->getTool(0);
    // The signals arrive during this call, from the destructor. Afterwards library, pilot and
    // micron must not be used.
    harness.library.reset();
    EXPECT_EQ(seen,
        (QStringList {QStringLiteral("modelChanged"), QStringLiteral("groupingModelChanged"),
            QStringLiteral("defaultGroupingModelChanged"), QStringLiteral("templateModelChanged"),
            QStringLiteral("combinedGroupingModelChanged")}));
    EXPECT_FALSE(tool);
}

}  // namespace
