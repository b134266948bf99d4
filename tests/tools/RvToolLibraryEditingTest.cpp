// The operation guard, creating tools and toolsets, updating and removing
// tools.
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"

using rv::test::MessageCapture;
using rv::test::ToolLibraryHarness;

namespace {

// Runs the library's editing calls against a freshly started harness and checks their results in
// the models, signals, log messages and files. Each test begins with an empty user toolset named
// Mine, held in custom, next to the built-in toolsets and the main list. Tests that add to the
// main list find their tool in its last row, while those that need to show a refusal compare
// counts from before and after the call. The library owns all tools and toolsets, so the pointers
// are valid only while their object stays in it.
class ToolLibraryEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.start();
        library = harness.library.get();
        ASSERT_TRUE(library->createNewGrouping(QStringLiteral("Mine")));
        // createNewGrouping() reports just success or failure, so the new toolset has to be looked
        // up by its name.
        custom = library->getGroupingByName(QStringLiteral("Mine"));
        ASSERT_TRUE(custom);
    }

    // Relies on new tools being appended, so call it right after the one that added the tool.
    rv::tools::RvTool *lastMainTool() const { return library->model()->getTool(library->numTools() - 1); }
    static bool exists(const QString &path) { return QFile::exists(path); }

    ToolLibraryHarness harness {rv::settings::Machine::Canvero1824};
    rv::tools::RvToolLibrary *library = nullptr;
    rv::tools::RvToolGrouping *custom = nullptr;
};

TEST_F(ToolLibraryEditing, TheGuardIsTakenOnceAndReleasedOnce)
{
    QSignalSpy changed(library, &rv::tools::RvToolLibrary::operationInProgressChanged);
    EXPECT_TRUE(library->beginOperation());
    // The guard does not nest: a second take is refused and emits no signal, so the count stays at
    // 1.
    EXPECT_FALSE(library->beginOperation());
    EXPECT_TRUE(library->operationInProgress());
    EXPECT_EQ(changed.count(), 1);

    library->endOperation();
    // A surplus release does nothing. The two signals counted are one for the take and one for the
    // first release.
    library->endOperation();
    EXPECT_FALSE(library->operationInProgress());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ToolLibraryEditing, DuplicatingWhileTheGuardIsHeldIsRefused)
{
    ASSERT_TRUE(library->beginOperation());
    const int toolsets = library->groupingModel()->numGroupings();
    MessageCapture messages;
    EXPECT_FALSE(library->duplicateGrouping(library->getDefaultGrouping(0), QStringLiteral("X")));
    EXPECT_TRUE(messages.contains(
        QtWarningMsg, QStringLiteral("Cannot duplicate grouping: another operation is in progress")));
    // The refused call must not release a guard it did not take, or it would end the other
    // operation's protection early.
    EXPECT_TRUE(library->operationInProgress());
    EXPECT_EQ(library->groupingModel()->numGroupings(), toolsets);
}

TEST_F(ToolLibraryEditing, DuplicatingABuiltInToolsetMakesCustomCopiesWithoutWriting)
{
    rv::tools::RvToolGrouping *source = library->getDefaultGrouping(0);
    // Kept as strings, so that the source can be compared with its own earlier state after the
    // copy. The three rows read here are also those the loop below goes through.
    const QStringList sourceIds
        = {source->getToolIDByIndex(0), source->getToolIDByIndex(1), source->getToolIDByIndex(2)};
    QSignalSpy guard(library, &rv::tools::RvToolLibrary::operationInProgressChanged);

    ASSERT_TRUE(library->duplicateGrouping(source, QStringLiteral("Pens Copy")));
    // Two signals mean that the guard was taken once and released once for the whole toolset, not
    // once for each tool.
    EXPECT_EQ(guard.count(), 2);
    EXPECT_FALSE(library->operationInProgress());
    rv::tools::RvToolGrouping *copy = library->getGroupingByName(QStringLiteral("Pens Copy"));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isCustom());
    ASSERT_EQ(copy->toolCount(), source->toolCount());
    for (int row = 0; row < 3; ++row) {
        rv::tools::RvTool *tool = copy->toolModel()->getTool(row);
        EXPECT_FALSE(sourceIds.contains(tool->uniqueID()));
        EXPECT_EQ(tool->name(), source->toolModel()->getTool(row)->name());
        EXPECT_TRUE(tool->isCustom());
        EXPECT_TRUE(tool->isEdited());
        // The QObject parent decides who deletes the tool. Each copy must belong to the new
        // toolset, not to the source or the library, so that it lives as long as its toolset does.
        EXPECT_EQ(tool->parent(), copy);
    }
    EXPECT_EQ(source->getToolIDByIndex(0), sourceIds[0]);
    EXPECT_FALSE(source->isCustom());
    // Duplicating works in memory only. The edited flag is set on the copies, and no file exists
    // until the toolset is saved.
    EXPECT_FALSE(exists(copy->fileName()));
}

TEST_F(ToolLibraryEditing, AnOverrideSpreadsItsSettingsButEachCopyKeepsColourAndName)
{
    rv::tools::RvToolGrouping *source = library->getDefaultGrouping(0);
    // The word override has a special meaning only in member function and class declarations, so
    // it is allowed as a variable name. The name and colour set below differ from those of the
    // source tools, so either one leaking into a copy would show.
    rv::tools::RvTool override;
    override.setToolWidth(0.5f);
    override.setName(QStringLiteral("Override"));
    const rv::tools::RvColor odd(QStringLiteral("#123456"));
    override.setColor(&odd);
    ASSERT_TRUE(library->duplicateGrouping(source, QStringLiteral("Wide"), &override));
    rv::tools::RvToolGrouping *copy = library->getGroupingByName(QStringLiteral("Wide"));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->toolCount(), source->toolCount());
    for (int row = 0; row < copy->toolCount(); ++row) {
        const rv::tools::RvTool *tool = copy->toolModel()->getTool(row);
        const rv::tools::RvTool *original = source->toolModel()->getTool(row);
        EXPECT_FLOAT_EQ(tool->toolWidth(), 0.5f);
        EXPECT_EQ(tool->name(), original->name());
        // Compared by JSON, so the check is on the colour's value and not on the address of the
        // object.
        EXPECT_EQ(tool->color()->toJson(), original->color()->toJson());
        EXPECT_NE(tool->uniqueID(), override.uniqueID());
    }
}

TEST_F(ToolLibraryEditing, NewToolsetsTakeTheNameUnchanged)
{
    const QStringList before = library->getGroupingNames();
    EXPECT_EQ(before.last(), QStringLiteral("Mine"));
    // An empty name and a name already in use are both accepted as they stand, with no number or
    // suffix added. Names are therefore not unique, and the UUID is what tells toolsets apart.
    ASSERT_TRUE(library->createNewGrouping(QString()));
    ASSERT_TRUE(library->createNewGrouping(QStringLiteral("Mine")));
    // Also fixes the order: new toolsets go to the end of the list.
    EXPECT_EQ(library->getGroupingNames(), (before + QStringList {QString(), QStringLiteral("Mine")}));
}

TEST_F(ToolLibraryEditing, ANewToolInAToolsetIsAnObjectOfItsOwn)
{
    // One call makes two objects: a main-list tool, whose ID is returned, and a separate member of
    // the toolset.
    const QString id = library->createNewToolInGrouping(QStringLiteral("Pen"), custom->uuid().toString());
    ASSERT_FALSE(id.isEmpty());
    rv::tools::RvTool *mainTool = library->model()->getToolByID(id);
    ASSERT_TRUE(mainTool);
    ASSERT_EQ(custom->toolCount(), 1);
    rv::tools::RvTool *member = custom->toolModel()->getTool(0);
    EXPECT_NE(member, mainTool);
    EXPECT_EQ(member->name(), QStringLiteral("Pen"));

    // If the toolset shared the main-list object, this deletion would leave it with a dangling
    // pointer or without its tool.
    ASSERT_TRUE(library->deleteToolPermanently(mainTool));
    EXPECT_EQ(custom->toolModel()->getTool(0)->name(), QStringLiteral("Pen"));
}

TEST_F(ToolLibraryEditing, ANewToolForAMissingToolsetStaysInTheMainList)
{
    MessageCapture messages;
    const QString missing = QUuid::createUuid().toString();
    // The main-list tool is made even though the toolset does not exist. The caller gets a valid
    // ID, and the log message is the sign that the second half did not happen.
    const QString id = library->createNewToolInGrouping(QStringLiteral("Pen"), missing);
    EXPECT_TRUE(library->model()->getToolByID(id));
    EXPECT_TRUE(messages.contains(QStringLiteral("Target grouping not found: \"%1\"").arg(missing)));
}

TEST_F(ToolLibraryEditing, ToolsFromTemplatesAreCheckedAgainstTheTemplateCount)
{
    const int tools = library->numTools();
    MessageCapture messages;
    // Valid indexes run from 0 to the count less one. With four templates, 4 and -1 are both
    // refused, and the two calls leave two messages in the log.
    EXPECT_FALSE(library->createNewToolFromTemplate(library->templateModel()->numTools()));
    EXPECT_FALSE(library->createNewToolFromTemplate(-1));
    EXPECT_EQ(library->numTools(), tools);
    EXPECT_EQ(messages.messages().size(), 2);

    ASSERT_GT(library->templateModel()->numTools(), 0);
    ASSERT_TRUE(library->createNewToolFromTemplate(0));
    EXPECT_EQ(lastMainTool()->name(), library->templateModel()->getTool(0)->name());
    EXPECT_TRUE(lastMainTool()->isEdited());
    // The tool is a copy with its own ID, so editing it leaves the template as it is.
    EXPECT_NE(lastMainTool()->uniqueID(), library->templateModel()->getTool(0)->uniqueID());
}

TEST_F(ToolLibraryEditing, ToolsFromBuiltInToolsets)
{
    MessageCapture messages;
    // A blank name is refused without a message, unlike the missing toolset at the end of this
    // test.
    EXPECT_EQ(library->createToolFromDefaultGrouping(1, QStringLiteral("   ")), QString());
    EXPECT_TRUE(messages.messages().isEmpty());

    const rv::tools::RvTool defaults;
    // Built-in toolsets are counted from 1 here. 0 means none, and the count plus one lies past
    // the end: with three toolsets that is 4. Both fall back to default settings instead of
    // failing.
    for (int index : {0, library->defaultGroupingModel()->numGroupings() + 1}) {
        const QString id = library->createToolFromDefaultGrouping(index, QStringLiteral(" Fresh "));
        rv::tools::RvTool *tool = library->model()->getToolByID(id);
        ASSERT_TRUE(tool);
        // The name is trimmed before use.
        EXPECT_EQ(tool->name(), QStringLiteral("Fresh"));
        EXPECT_FLOAT_EQ(tool->toolWidth(), defaults.toolWidth());
        EXPECT_TRUE(tool->isCustom() && tool->isEdited());
    }

    // Index 1 in the call below is the toolset that getDefaultGrouping() knows as 0, and the new
    // tool takes its settings from the first tool in it.
    const rv::tools::RvTool *first = library->getDefaultGrouping(0)->toolModel()->getTool(0);
    const int mainTools = library->numTools();
    const QString id
        = library->createToolFromDefaultGrouping(1, QStringLiteral("Copy"), custom->uuid().toString());
    // With a target toolset the tool goes there alone. The main list keeps its length, and the
    // toolset's file is written at once.
    EXPECT_EQ(library->numTools(), mainTools);
    rv::tools::RvTool *member = custom->getToolByID(id);
    ASSERT_TRUE(member);
    EXPECT_FLOAT_EQ(member->toolWidth(), first->toolWidth());
    EXPECT_NE(id, first->uniqueID());
    EXPECT_TRUE(exists(custom->fileName()));

    const QString missing = QUuid::createUuid().toString();
    // A missing target makes this call fail as a whole with an empty ID, whereas
    // createNewToolInGrouping() still leaves a tool in the main list.
    EXPECT_EQ(library->createToolFromDefaultGrouping(1, QStringLiteral("X"), missing), QString());
    EXPECT_TRUE(messages.contains(
        QStringLiteral("createToolFromDefaultGrouping: Target grouping not found: \"%1\"").arg(missing)));
}

TEST_F(ToolLibraryEditing, UpdatingSearchesTheMainListOnly)
{
    // An empty ID as the last argument asks for a new tool. The six numbers are width, refill
    // distance, X and Y offset, then X and Y clearance. All differ, so two swapped arguments would
    // fail the checks.
    ASSERT_TRUE(library->updateTool(QStringLiteral("Made"), 1.5f, 20.f, 1.f, 2.f, 3.f, 4.f,
        QStringLiteral("Acme"), QStringLiteral("ignored"), QString()));
    rv::tools::RvTool *made = lastMainTool();
    EXPECT_EQ(made->name(), QStringLiteral("Made"));
    EXPECT_FLOAT_EQ(made->toolWidth(), 1.5f);
    EXPECT_FLOAT_EQ(made->refillDist(), 20.f);
    EXPECT_FLOAT_EQ(made->toolXOffset(), 1.f);
    EXPECT_FLOAT_EQ(made->toolYOffset(), 2.f);
    EXPECT_FLOAT_EQ(made->xClearance(), 3.f);
    EXPECT_FLOAT_EQ(made->yClearance(), 4.f);
    EXPECT_EQ(made->manufacturer(), QStringLiteral("Acme"));

    // With an ID the same object is changed in place, so made stays valid and shows the new name.
    EXPECT_TRUE(library->updateTool(
        QStringLiteral("Renamed"), 2.f, 0, 0, 0, 0, 0, QString(), QString(), made->uniqueID()));
    EXPECT_EQ(made->name(), QStringLiteral("Renamed"));
    // An empty name is refused even when the ID is found.
    EXPECT_FALSE(library->updateTool(QString(), 2.f, 0, 0, 0, 0, 0, QString(), QString(), made->uniqueID()));

    // This ID does exist in the library, but in a built-in toolset, and the search does not go
    // there.
    const QString builtInId = library->getDefaultGrouping(0)->getToolIDByIndex(0);
    MessageCapture messages;
    EXPECT_FALSE(library->updateTool(QStringLiteral("X"), 1, 0, 0, 0, 0, 0, QString(), QString(), builtInId));
    EXPECT_TRUE(messages.contains(QStringLiteral("Tool with ID \"%1\" not found").arg(builtInId)));
}

TEST_F(ToolLibraryEditing, RemovingProtectsBuiltInToolsAndDeletesCustomFiles)
{
    // clone() returns an owning pointer. release() gives up that ownership, and setParent() on the
    // next line hands the object to the library.
    rv::tools::RvTool *builtIn = library->getDefaultGrouping(0)->toolModel()->getTool(0)->clone().release();
    builtIn->setParent(library);
    // Cleared before the tool joins the list, since the custom flag is what removeTool() goes by
    // when it refuses.
    builtIn->setIsCustom(false);
    ASSERT_TRUE(library->model()->addTool(builtIn));
    MessageCapture messages;
    EXPECT_FALSE(library->removeTool(library->numTools() - 1));
    EXPECT_TRUE(messages.contains(
        QtWarningMsg, QStringLiteral("Attempting to remove non-custom tool, operation not permitted")));
    EXPECT_EQ(lastMainTool(), builtIn);
    // A row equal to the count lies one past the end and is refused.
    EXPECT_FALSE(library->removeTool(library->numTools()));

    ASSERT_TRUE(library->createNewTool(QStringLiteral("Gone")));
    rv::tools::RvTool *tool = lastMainTool();
    // The ID and path are copied now because the tool may not be read after its removal.
    const QString id = tool->uniqueID();
    const QString path = tool->fileName();
    ASSERT_TRUE(library->saveToFile(tool));
    // Selected on purpose: removing the selected tool must also clear the selection, or the
    // library would go on naming an ID that no longer exists.
    library->setSelectedToolID(id);
    ASSERT_EQ(library->selectedToolID(), id);
    ASSERT_TRUE(library->removeTool(library->numTools() - 1));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(library->selectedToolID(), QString());
    EXPECT_FALSE(library->model()->getToolByID(id));

    ASSERT_TRUE(library->duplicateGrouping(library->getDefaultGrouping(0), QStringLiteral("D")));
    rv::tools::RvTool *member = library->getGroupingByName(QStringLiteral("D"))->toolModel()->getTool(0);
    // A toolset member is custom as well, but it is not in the main list, and that is where this
    // call looks.
    EXPECT_FALSE(library->deleteToolPermanently(member));
    EXPECT_TRUE(messages.contains(QStringLiteral("deleteToolPermanently: Tool not found in main model")));
}

}  // namespace

namespace {

// Every tool that joins the library follows its settings at once.
TEST_F(ToolLibraryEditing, CopiesAndClonesFollowTheLibrarySettings)
{
    // Switched on before any tool is made, so each tool below has to pick the setting up when it
    // joins. No later change of the setting does it for them.
    harness.settings.setEnableAbsoluteZPositions(true);
    ASSERT_TRUE(library->duplicateGrouping(library->getDefaultGrouping(0), QStringLiteral("D")));
    ASSERT_TRUE(library->createNewToolFromTemplate(0));
    const QString inToolset
        = library->createToolFromDefaultGrouping(1, QStringLiteral("T"), custom->uuid().toString());
    const QString mainId = library->createNewToolInGrouping(QStringLiteral("N"), custom->uuid().toString());
    // The last main-list tool is N at this point, so custom receives a second N next to the one
    // made with it.
    ASSERT_TRUE(library->copyToolToGrouping(lastMainTool(), custom));

    QList<const rv::tools::RvTool *> joined {
        library->getGroupingByName(QStringLiteral("D"))->toolModel()->getTool(0),
        library->model()->getToolByID(mainId)};
    for (const rv::tools::RvTool *tool : custom->toolModel()->getTools())
        joined.append(tool);
    // The five are the first tool of D, N in the main list, and the three members of custom: T, N
    // and the copy of N.
    ASSERT_EQ(joined.size(), 5);
    for (const rv::tools::RvTool *tool : joined)
        EXPECT_TRUE(tool->effectiveAbsoluteZ()) << tool->name().toStdString();
    EXPECT_TRUE(custom->getToolByID(inToolset));
}

}  // namespace
