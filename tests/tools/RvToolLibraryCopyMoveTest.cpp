// Edit copies, committing them, and copying and moving tools, with the
// files each operation writes and deletes at once.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"

using rv::test::MessageCapture;
using rv::test::ToolLibraryHarness;

namespace {

// A Canvero library with a saved main-list tool "Main" and two user
// toolsets "A" (holding "Member", saved) and "B" (saved, empty).
class ToolLibraryCopyMove : public ::testing::Test
{
protected:
    // The order of steps matters. The harness has to start before its library is taken, and the
    // main tool is saved here so that the move test has a file whose deletion it can check. B is
    // saved while still empty, so its file exists before a test copies or moves anything into it.
    void SetUp() override
    {
        harness.start();
        library = harness.library.get();
        ASSERT_TRUE(library->createNewTool(QStringLiteral("Main")));
        // New tools are appended, so the last row is the tool just created. With five tools in the
        // list it is row 4. This must be read before anything else joins the main list.
        mainTool = library->model()->getTool(library->numTools() - 1);
        ASSERT_TRUE(library->saveToFile(mainTool));
        ASSERT_TRUE(library->createNewGrouping(QStringLiteral("A")));
        ASSERT_TRUE(library->createNewGrouping(QStringLiteral("B")));
        a = library->getGroupingByName(QStringLiteral("A"));
        b = library->getGroupingByName(QStringLiteral("B"));
        ASSERT_TRUE(a && b);
        // Index 0 picks no built-in toolset, so the new tool starts from default settings. Because
        // a target toolset is named, the tool goes into A and not into the main list, which is why
        // it is read back from row 0 of A.
        ASSERT_FALSE(library->createToolFromDefaultGrouping(0, QStringLiteral("Member"), a->uuid().toString())
                         .isEmpty());
        member = a->toolModel()->getTool(0);
        ASSERT_TRUE(b->saveToFile());
    }

    static qint64 stamp(const QString &path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }
    // Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
    // contains check and not as a crash.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Assigns a document key to the tool's ID.
    void assign(const QString &toolID)
    {
        // The key is fixed and assigned() asks for the same one, so a test can hold one assignment
        // at a time.
        library->toolAssignmentManager()->createToolAssignment(
            QStringLiteral("#ff0000"), QUuid::fromString(toolID));
    }
    // Tells whether the key still leads to some tool, not which one.
    bool assigned()
    {
        return !library->toolAssignmentManager()->getToolAssignment(QStringLiteral("#ff0000")).isNull();
    }

    // Owns the library. The raw pointers below are borrowed from it and its models, and a pointer
    // to a tool must not be used once that tool has been moved away or deleted.
    ToolLibraryHarness harness {rv::settings::Machine::Canvero1824};
    rv::tools::RvToolLibrary *library = nullptr;
    rv::tools::RvTool *mainTool = nullptr;
    rv::tools::RvTool *member = nullptr;
    rv::tools::RvToolGrouping *a = nullptr;
    rv::tools::RvToolGrouping *b = nullptr;
};

TEST_F(ToolLibraryCopyMove, EditCopiesAreReplacedAndReleased)
{
    rv::tools::RvTool *first = library->duplicateTool(mainTool);
    ASSERT_TRUE(first);
    EXPECT_NE(first->uniqueID(), mainTool->uniqueID());
    EXPECT_EQ(first->name(), QStringLiteral("Main"));
    // QPointer turns null when the object is destroyed, so it can be asked about the copy after
    // its deletion, where the raw pointer could not.
    QPointer<rv::tools::RvTool> watched(first);

    rv::tools::RvTool *second = library->replaceEditCopy(first, mainTool);
    EXPECT_NE(second->uniqueID(), mainTool->uniqueID());
    // The replaced copy is still alive here because its deletion is deferred, so code that still
    // holds the pointer during the same event does not lose it.
    EXPECT_TRUE(watched);
    // No event loop runs in this test, so the pending deferred deletions have to be delivered by
    // hand. A null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);

    const int tools = library->numTools();
    // The main tool is not an edit copy, so releasing it must neither delete it nor take it out of
    // the list.
    library->releaseEditCopy(mainTool);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(library->numTools(), tools);
    EXPECT_EQ(library->model()->getTool(tools - 1), mainTool);

    QPointer<rv::tools::RvTool> last(second);
    library->releaseEditCopy(second);
    // The second release comes while the object still exists, since its deletion is only pending.
    // It must do no harm. After the events are sent, the raw pointer is dead and only the QPointer
    // may be read.
    library->releaseEditCopy(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(last);
    EXPECT_EQ(library->replaceEditCopy(nullptr, nullptr), nullptr);
}

TEST_F(ToolLibraryCopyMove, CommittingWritesWhereTheToolLives)
{
    MessageCapture messages;
    // Without a source tool the commit is refused with a logged message, and the target is left
    // alone.
    library->updateToolFromTool(mainTool, nullptr);
    EXPECT_TRUE(messages.contains(QStringLiteral("updateToolFromTool: Invalid parameters - target=")));

    rv::tools::RvTool edit;
    edit.setToolWidth(2.5f);
    // Created after the refused call, so the single reset counted below belongs to the real
    // commit.
    QSignalSpy reset(library->model(), &rv::tools::RvToolModel::modelReset);
    library->updateToolFromTool(mainTool, &edit);
    EXPECT_EQ(reset.count(), 1);
    // Committing to a main-list tool writes its own file at once. 2.5 has an exact binary form, so
    // it appears in the JSON text as those same digits.
    EXPECT_TRUE(contents(mainTool->fileName()).contains("2.5"));

    // A user toolset member goes with its toolset, never into the tool folder.
    library->updateToolFromTool(member, &edit);
    EXPECT_FALSE(QFile::exists(member->fileName()));
    EXPECT_TRUE(contents(a->fileName()).contains("2.5"));

    rv::tools::RvTool *builtIn = library->getDefaultGrouping(0)->toolModel()->getTool(0);
    // A built-in tool takes the new settings in memory, but neither the tool nor its toolset gets
    // a file.
    library->updateToolFromTool(builtIn, &edit);
    EXPECT_FLOAT_EQ(builtIn->toolWidth(), 2.5f);
    EXPECT_FALSE(QFile::exists(builtIn->fileName()));
    EXPECT_FALSE(QFile::exists(library->getDefaultGrouping(0)->fileName()));
}

TEST_F(ToolLibraryCopyMove, NewToolsFromATool)
{
    // The count before the call doubles as the row of the next tool: with 5 tools, rows 0 to 4 are
    // taken and the new one lands on row 5.
    const int tools = library->numTools();
    // A name of spaces counts as empty. Both this call and the one without a source tool must
    // leave the list as it was.
    EXPECT_FALSE(library->createToolFromTool(mainTool, QStringLiteral("  ")));
    EXPECT_FALSE(library->createToolFromTool(nullptr, QStringLiteral("X")));
    EXPECT_EQ(library->numTools(), tools);

    mainTool->setToolWidth(3.f);
    ASSERT_TRUE(library->createToolFromTool(mainTool, QStringLiteral("From Main")));
    rv::tools::RvTool *made = library->model()->getTool(tools);
    EXPECT_EQ(made->name(), QStringLiteral("From Main"));
    EXPECT_FLOAT_EQ(made->toolWidth(), 3.f);
    EXPECT_NE(made->uniqueID(), mainTool->uniqueID());
    // The new tool exists in memory only until something saves it.
    EXPECT_FALSE(QFile::exists(made->fileName()));
}

TEST_F(ToolLibraryCopyMove, CopyingIntoAToolsetWritesItAndRespectsTheGuard)
{
    // Taking the guard by hand stands for another operation in progress. The copy is refused until
    // endOperation() releases it.
    ASSERT_TRUE(library->beginOperation());
    EXPECT_FALSE(library->copyToolToGrouping(mainTool, b));
    EXPECT_EQ(b->toolCount(), 0);
    library->endOperation();

    ASSERT_TRUE(library->copyToolToGrouping(mainTool, b));
    // The copy takes the guard itself and has to give it back, or each later guarded operation
    // would be refused.
    EXPECT_FALSE(library->operationInProgress());
    ASSERT_EQ(b->toolCount(), 1);
    const rv::tools::RvTool *copy = b->toolModel()->getTool(0);
    EXPECT_EQ(copy->name(), QStringLiteral("Main"));
    EXPECT_NE(copy->uniqueID(), mainTool->uniqueID());
    // Finding the copy's ID in B's file shows that the file was written after the copy joined the
    // toolset and got its new ID.
    EXPECT_TRUE(contents(b->fileName()).contains(copy->uniqueID().toUtf8()));

    MessageCapture messages;
    const QString missing = QUuid::createUuid().toString();
    EXPECT_FALSE(library->copyToolToGroupingByID(missing, b->uuid().toString()));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("copyToolToGroupingByID: tool not found for ID \"%1\" (no-op)").arg(missing)));
    EXPECT_FALSE(library->copyToolToGroupingByID(mainTool->uniqueID(), QStringLiteral("nonsense")));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("copyToolToGroupingByID: target grouping not found for ID \"nonsense\" (no-op)")));
    EXPECT_EQ(b->toolCount(), 1);

    const int tools = library->numTools();
    // With no target ID the copy goes to the main list, so a toolset member can be brought out
    // while the original stays in A.
    ASSERT_TRUE(library->copyToolToGroupingByID(member->uniqueID()));
    EXPECT_EQ(library->numTools(), tools + 1);
    EXPECT_EQ(library->model()->getTool(tools)->name(), QStringLiteral("Member"));
}

TEST_F(ToolLibraryCopyMove, MovingFromTheMainListIntoAToolset)
{
    // The ID and path are read before the move, because afterwards the old ID is gone from the
    // main list and the file is deleted. mainTool is not touched again.
    const QString oldId = mainTool->uniqueID();
    const QString oldFile = mainTool->fileName();
    assign(oldId);
    QSignalSpy moved(library, &rv::tools::RvToolLibrary::toolMoved);
    // An empty source ID means the main list.
    ASSERT_TRUE(library->moveToolToGroupingByID(oldId, QString(), b->uuid().toString()));
    EXPECT_FALSE(library->model()->getToolByID(oldId));
    EXPECT_FALSE(QFile::exists(oldFile));
    ASSERT_EQ(b->toolCount(), 1);
    EXPECT_NE(b->getToolIDByIndex(0), oldId);
    EXPECT_TRUE(contents(b->fileName()).contains(b->getToolIDByIndex(0).toUtf8()));
    // The moved tool has a new ID, and the assignment to the old one is dropped, not carried over.
    EXPECT_FALSE(assigned());
    ASSERT_EQ(moved.count(), 1);
    // The signal reports the old ID, then the source and the target toolset. An empty string
    // stands for the main list.
    EXPECT_EQ(moved.at(0), (QVariantList {oldId, QString(), b->uuid().toString()}));
}

TEST_F(ToolLibraryCopyMove, MovingBetweenToolsetsRewritesBoth)
{
    const QString oldId = member->uniqueID();
    assign(oldId);
    QSignalSpy moved(library, &rv::tools::RvToolLibrary::toolMoved);
    // Both files change with the move: A's no longer holds the old ID and B's holds the new one.
    ASSERT_TRUE(library->moveToolToGrouping(member, a, b));
    EXPECT_EQ(a->toolCount(), 0);
    EXPECT_FALSE(contents(a->fileName()).contains(oldId.toUtf8()));
    EXPECT_TRUE(contents(b->fileName()).contains(b->getToolIDByIndex(0).toUtf8()));
    EXPECT_FALSE(assigned());
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), (QVariantList {oldId, a->uuid().toString(), b->uuid().toString()}));
}

TEST_F(ToolLibraryCopyMove, MovingOutOfAToolsetLeavesItsFileUntilTheNextSave)
{
    const QByteArray before = contents(a->fileName());
    const QString oldId = member->uniqueID();
    QSignalSpy moved(library, &rv::tools::RvToolLibrary::toolMoved);
    // A null target means the main list. Nothing is written on this path: A's file still lists the
    // tool, and the new main-list tool has no file yet.
    ASSERT_TRUE(library->moveToolToGrouping(member, a, nullptr));
    EXPECT_EQ(a->toolCount(), 0);
    EXPECT_EQ(contents(a->fileName()), before);
    rv::tools::RvTool *last = library->model()->getTool(library->numTools() - 1);
    EXPECT_EQ(last->name(), QStringLiteral("Member"));
    EXPECT_NE(last->uniqueID(), oldId);
    EXPECT_FALSE(QFile::exists(last->fileName()));
    EXPECT_EQ(moved.at(0), (QVariantList {oldId, a->uuid().toString(), QString()}));

    // Null on both sides would be a move from the main list to itself. It is refused, and the
    // guard must be free afterwards.
    EXPECT_FALSE(library->moveToolToGrouping(mainTool, nullptr, nullptr));
    EXPECT_FALSE(library->operationInProgress());
}

TEST_F(ToolLibraryCopyMove, MovingByIdWithAMissingToolsetChangesNothing)
{
    MessageCapture messages;
    const QString missing = QUuid::createUuid().toString();
    // The tool and the target are valid, so the refusal comes from the unknown source toolset
    // alone.
    EXPECT_FALSE(library->moveToolToGroupingByID(member->uniqueID(), missing, b->uuid().toString()));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("moveToolToGroupingByID: source grouping not found for ID \"%1\" (no-op)")
            .arg(missing)));
    EXPECT_EQ(a->toolCount(), 1);
    EXPECT_EQ(b->toolCount(), 0);
}

TEST_F(ToolLibraryCopyMove, MovingIntoAUserToolsetByContextMenu)
{
    const QString oldId = member->uniqueID();
    assign(oldId);
    ASSERT_TRUE(library->beginOperation());
    // This call gets no source toolset and has to find the tool's present place from its ID.
    EXPECT_FALSE(library->moveToolToGroup(oldId, b->uuid().toString()));
    // A refused move loses nothing.
    EXPECT_EQ(a->toolCount(), 1);
    EXPECT_TRUE(assigned());
    library->endOperation();

    // Changed in memory and not saved, so the width found in B shows that the move carries the
    // live settings and not those last written to A's file.
    member->setToolWidth(4.f);
    ASSERT_TRUE(library->moveToolToGroup(oldId, b->uuid().toString()));
    EXPECT_EQ(a->toolCount(), 0);
    ASSERT_EQ(b->toolCount(), 1);
    EXPECT_FLOAT_EQ(b->toolModel()->getTool(0)->toolWidth(), 4.f);
    EXPECT_EQ(b->toolModel()->getTool(0)->name(), QStringLiteral("Member"));
    EXPECT_FALSE(assigned());

    MessageCapture messages;
    // An ID is 38 characters long with its braces. mid(1, 36) drops the first and the last, and
    // the bare form is not accepted as an ID.
    const QString braceless = mainTool->uniqueID().mid(1, 36);
    EXPECT_FALSE(library->moveToolToGroup(braceless, b->uuid().toString()));
    EXPECT_TRUE(messages.contains(QStringLiteral("Cannot find tool with ID: \"%1\"").arg(braceless)));
}

}  // namespace
