/*
 * Checks the list model that holds toolsets and the proxy that joins several such lists into one.
 * Toolsets are made as children of an owner object and added to a model, which refuses duplicates,
 * finds them by row or UUID, and deletes them on removal or clearing. The proxy shows the rows of
 * its sources in the order the sources were added, so a proxy row has to be mapped back to a
 * source and a row there. Signal spies, logs and a model checker watch that each change is
 * announced as Qt views expect.
 */
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStringListModel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModelChecker.h"
#include "ToolsetFolder.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/RvCombinedProxyModel.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/ToolPaths.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Toolsets are children of the owner, as the library's are.
rv::tools::RvToolGrouping *newToolset(QObject *owner, const QString &name)
{
    // The owner deletes whatever toolsets are left at the end of a test. The tests declare it
    // before the models, so it is destroyed after them and no model outlives its toolsets.
    auto *toolset = new rv::tools::RvToolGrouping(owner);
    toolset->setName(name);
    return toolset;
}

// Added to the model and saved to its file.
rv::tools::RvToolGrouping *addSavedToolset(
    rv::tools::RvToolGroupingModel &model, QObject *owner, const QString &name)
{
    rv::tools::RvToolGrouping *toolset = newToolset(owner, name);
    // A failed expectation is reported, but the toolset is returned all the same, so callers
    // always get a usable pointer.
    EXPECT_TRUE(model.addGrouping(toolset));
    EXPECT_TRUE(toolset->saveToFile());
    return toolset;
}

// Reads through data() alone, so it works for the source models and the proxy alike, with
// whichever role is asked for.
QStringList names(const QAbstractItemModel &model, int role = Qt::DisplayRole)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row, 0), role).toString();
    return list;
}

// Two built-in and three user toolsets, joined built-in first.
struct JoinedLists
{
    JoinedLists()
    {
        for (const char *name : {"Built-in 1", "Built-in 2"})
            builtIn.addGrouping(newToolset(&owner, name));
        for (const char *name : {"User 1", "User 2", "User 3"})
            user.addGrouping(newToolset(&owner, name));
        // The order of these two calls sets the row order, and defaultCount() counts the rows of
        // the source added first. Swapping them would put the user toolsets on top and count
        // those.
        proxy.addGroupingSourceModel(&builtIn);
        proxy.addGroupingSourceModel(&user);
    }

    // Declared first and so destroyed last: the proxy goes first, then the two models, then the
    // toolsets they point to.
    QObject owner;
    rv::tools::RvToolGroupingModel builtIn;
    rv::tools::RvToolGroupingModel user;
    rv::tools::RvCombinedProxyModel proxy;
};

}  // namespace

TEST(RvToolGroupingModel, RowsRolesAndLookups)
{
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    rv::tools::RvToolGrouping *a = newToolset(&owner, "A");
    rv::tools::RvToolGrouping *b = newToolset(&owner, "B");
    ASSERT_TRUE(model.addGrouping(a));
    ASSERT_TRUE(model.insertGrouping(b));  // appends as well

    EXPECT_THAT(names(model), ElementsAre("A", "B"));
    EXPECT_THAT(names(model, Qt::UserRole + 1), ElementsAre("A", "B"));
    // 257 is Qt::UserRole + 1. In this model the name is offered both as the display text and
    // under its own role.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray> {{0, "display"}, {257, "name"}}));
    // Role 258 exists in the joined proxy only; a single list answers it with an invalid value.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole + 2).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole).isValid());
    // The list is flat, so a row used as parent has no rows below it.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.numGroupings(), 2);
    EXPECT_EQ(model.getGroupingAt(1), b);
    EXPECT_EQ(model.getGroupingAt(-1), nullptr);
    EXPECT_EQ(model.getGroupingAt(2), nullptr);
    EXPECT_EQ(model.getGroupingByID(a->uuid()), a);
    EXPECT_EQ(model.getGroupingByID(QUuid()), nullptr);
    EXPECT_THAT(model.getGroupings(), ElementsAre(a, b));
}

TEST(RvToolGroupingModel, QmlGetsTheToolsetList)
{
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    model.addGrouping(newToolset(&owner, "A"));
    model.addGrouping(newToolset(&owner, "B"));
    QQmlEngine engine;
    // The property has to be set before the component is created, because the binding that uses it
    // is evaluated at creation.
    engine.rootContext()->setContextProperty("toolsets", &model);
    QQmlComponent component(&engine);
    // The script calls map() on the result and reads t.name, so getGroupings() must be callable
    // from QML and arrive as a list of objects whose properties can be read.
    component.setData("import QtQml 2.15\nQtObject { property string names: "
                      "toolsets.getGroupings().map(t => t.name).join(',') }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("names").toString(), "A,B");
}

TEST(RvToolGroupingModel, RefusedToolsetsLiveOn)
{
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    rv::tools::RvToolGrouping *first = newToolset(&owner, "First");
    model.addGrouping(first);
    auto *twin = new rv::tools::RvToolGrouping(&owner);
    // Reading just the UUID turns the new toolset into a different object with the same identity,
    // which is what the model refuses.
    twin->fromJson({{"uuid", first->uuid().toString()}});
    QPointer<rv::tools::RvToolGrouping> watch(twin);
    rv::test::SignalLog log(&model);

    EXPECT_FALSE(model.addGrouping(twin));
    EXPECT_FALSE(model.insertGrouping(twin));
    EXPECT_FALSE(model.addGrouping(nullptr));
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_EQ(model.numGroupings(), 1);
    // Refusing doesn't delete the toolset. It stays with its owner, and the caller must deal with
    // it when addGrouping() returns false.
    EXPECT_FALSE(watch.isNull());
}

TEST(RvToolGroupingModel, RenamesRefreshTheRow)
{
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    model.addGrouping(newToolset(&owner, "A"));
    rv::tools::RvToolGrouping *b = newToolset(&owner, "B");
    model.addGrouping(b);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    b->setName("Renamed directly");
    ASSERT_EQ(changed.size(), 1);
    // Only the renamed row is refreshed: the first and last index are both row 1.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), (QList<int> {0, 257}));

    EXPECT_TRUE(model.renameGrouping(0, "Renamed"));
    EXPECT_TRUE(model.renameGrouping(0, "Renamed"));  // same name: true, no refresh
    EXPECT_TRUE(model.renameGrouping(1, QString()));
    EXPECT_FALSE(model.renameGrouping(2, "Nowhere"));
    EXPECT_FALSE(model.renameGrouping(-1, "Nowhere"));
    // One refresh comes from setName(), one from the first rename of row 0 and one from emptying
    // the name of row 1. The repeated name and the two rows out of range add none.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_THAT(names(model), ElementsAre("Renamed", ""));
}

TEST(RvToolGroupingModel, RemovingClearsTheSelectionDeletesTheFileAndTheToolset)
{
    freshToolsetFolder();
    QObject library;
    // The model is a child of the library object, whose "selectedGroupingID" property it clears on
    // removal. The property is found on the parent, so the parent matters here.
    auto *model = new rv::tools::RvToolGroupingModel(&library);
    rv::tools::RvToolGrouping *kept = newToolset(&library, "Kept");
    model->addGrouping(kept);
    rv::tools::RvToolGrouping *removed = addSavedToolset(*model, &library, "Removed");
    const QString file = removed->fileName();
    QPointer<rv::tools::RvToolGrouping> watch(removed);

    // The selection names another toolset: it stays.
    library.setProperty("selectedGroupingID", kept->uuid().toString());
    EXPECT_FALSE(model->removeGrouping(-1));
    EXPECT_FALSE(model->removeGrouping(2));
    ASSERT_TRUE(model->removeGrouping(1));
    // The toolset is deleted at once and not in a later event loop pass, so its file name had to
    // be copied before the removal.
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(model->numGroupings(), 1);
    EXPECT_EQ(library.property("selectedGroupingID").toString(), kept->uuid().toString());

    // Removing the selected toolset empties the selection first.
    QString selectionSeenAtRemoval;
    // Records the selection at the moment the removal is announced. If it were cleared later,
    // listeners could still look up a selected toolset that is about to vanish.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model,
        [&] { selectionSeenAtRemoval = library.property("selectedGroupingID").toString(); });
    // Copied now, because the toolset is gone after the next line. It was never saved either, and
    // a missing file doesn't make the removal fail.
    const QUuid keptId = kept->uuid();
    ASSERT_TRUE(model->removeGrouping(0));
    EXPECT_EQ(selectionSeenAtRemoval, "");
    EXPECT_EQ(library.property("selectedGroupingID").toString(), "");
    EXPECT_EQ(model->getGroupingByID(keptId), nullptr);
}

TEST(RvToolGroupingModel, RemovingABuiltInToolsetDeletesItsFileToo)
{
    freshToolsetFolder();
    QObject owner;
    rv::tools::RvToolGroupingModel builtIn;
    rv::tools::RvToolGrouping *toolset = addSavedToolset(builtIn, &owner, "Built-in");
    // Saving made the toolset custom, so the flag is taken back to have a built-in one. Removal
    // deletes the file whatever the flag says.
    toolset->setIsCustom(false);
    const QString file = toolset->fileName();
    ASSERT_TRUE(builtIn.removeGrouping(0));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(RvToolGroupingModel, NewEmptyToolsetsAreNumberedByRowCount)
{
    freshToolsetFolder();
    rv::tools::RvToolGroupingModel model;
    ASSERT_TRUE(model.newEmptyGrouping());
    rv::tools::RvToolGrouping *first = model.getGroupingAt(0);
    EXPECT_EQ(first->name(), "New Grouping 1");
    // A toolset made by the model itself belongs to the model, unlike those the tests create under
    // an owner.
    EXPECT_EQ(first->parent(), &model);
    model.newEmptyGrouping();
    model.newEmptyGrouping();
    model.removeGrouping(0);
    ASSERT_TRUE(model.newEmptyGrouping());
    // The number is the row count plus one. After three toolsets and one removal two rows are
    // left, so the next is again number 3 and the name occurs twice. Names can't serve as keys.
    EXPECT_THAT(names(model), ElementsAre("New Grouping 2", "New Grouping 3", "New Grouping 3"));
    // New toolsets exist in memory only, until something saves them.
    EXPECT_TRUE(QDir(rv::tools::ToolPaths::toolsetFolder()).isEmpty());
}

TEST(RvToolGroupingModel, ClearAllDeletesToolsetsButNoFile)
{
    freshToolsetFolder();
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    rv::tools::RvToolGrouping *toolset = addSavedToolset(model, &owner, "Saved");
    const QString file = toolset->fileName();
    QPointer<rv::tools::RvToolGrouping> watch(toolset);
    rv::test::SignalLog log(&model);
    model.clearAll();
    EXPECT_TRUE(watch.isNull());
    // Clearing only empties the list, in contrast to removeGrouping(), which also deletes the
    // file.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(model.numGroupings(), 0);
    EXPECT_THAT(log.entries(), ElementsAre("modelAboutToBeReset()", "modelReset()"));
}

TEST(RvToolGroupingModel, IndexKeepsTheUuidAToolsetWasAddedUnder)
{
    QObject owner;
    rv::tools::RvToolGroupingModel model;
    rv::tools::RvToolGrouping *toolset = newToolset(&owner, "Moving");
    model.addGrouping(toolset);
    const QUuid added = toolset->uuid();
    // Reading JSON changes the UUID of a toolset that is already listed. The model's index isn't
    // updated, so the toolset is still found under the old UUID and not under its new one.
    toolset->fromJson({{"uuid", "{00000003-0000-0000-0000-000000001000}"}});
    EXPECT_EQ(model.getGroupingByID(added), toolset);
    EXPECT_EQ(model.getGroupingByID(toolset->uuid()), nullptr);

    // Removed, it is found under neither, and its old UUID can join again.
    ASSERT_TRUE(model.removeGrouping(0));
    // Removal has to drop the entry under which the toolset was added, not the one for its present
    // UUID. Otherwise a dangling pointer would stay in the index and the old UUID would be refused
    // below.
    EXPECT_EQ(model.getGroupingByID(added), nullptr);
    auto *again = new rv::tools::RvToolGrouping(&owner);
    again->fromJson({{"uuid", added.toString()}});
    EXPECT_TRUE(model.addGrouping(again));
}

TEST(RvToolGroupingModel, ModelsPassTheCheckerThroughTheirChanges)
{
    JoinedLists lists;
    // The checkers are attached once the lists are filled, so they judge only the changes that
    // follow.
    ModelChecker builtInChecker(&lists.builtIn);
    ModelChecker userChecker(&lists.user);
    ModelChecker proxyChecker(&lists.proxy);

    lists.user.newEmptyGrouping();
    lists.builtIn.addGrouping(newToolset(&lists.owner, "Built-in 3"));
    lists.user.renameGrouping(0, "Renamed");
    lists.builtIn.getGroupingAt(0)->setName("Renamed built-in");
    lists.user.removeGrouping(1);
    lists.builtIn.removeGrouping(0);
    lists.user.layoutChanged();
    // Two built-in rows are left at this point (two, plus one, minus one). The proxy must follow
    // the reset down to none and then the refill to one, with the user rows moving accordingly.
    lists.builtIn.clearAll();
    lists.builtIn.addGrouping(newToolset(&lists.owner, "Refilled"));
    // The source still has three rows when it is taken out, so the proxy has to announce their
    // removal itself.
    lists.proxy.removeGroupingSourceModel(&lists.user);

    EXPECT_THAT(builtInChecker.complaints(), IsEmpty());
    EXPECT_THAT(userChecker.complaints(), IsEmpty());
    EXPECT_THAT(proxyChecker.complaints(), IsEmpty());
}

TEST(RvCombinedProxyModel, BuiltInRowsComeFirst)
{
    JoinedLists lists;
    rv::tools::RvCombinedProxyModel &proxy = lists.proxy;
    EXPECT_EQ(proxy.defaultCount(), 2);
    EXPECT_EQ(proxy.property("defaultCount").toInt(), 2);
    EXPECT_THAT(names(proxy), ElementsAre("Built-in 1", "Built-in 2", "User 1", "User 2", "User 3"));
    EXPECT_THAT(names(proxy, Qt::UserRole + 1),
        ElementsAre("Built-in 1", "Built-in 2", "User 1", "User 2", "User 3"));
    // Unlike its sources, the proxy lists no display role but adds "grouping" for the toolset
    // object.
    EXPECT_EQ(proxy.roleNames(), (QHash<int, QByteArray> {{257, "name"}, {258, "grouping"}}));

    EXPECT_EQ(proxy.groupingAt(1), lists.builtIn.getGroupingAt(1));
    // With two built-in rows, proxy row 2 is user row 0 and proxy row 4 is user row 2. Row 5 is
    // one past the end.
    EXPECT_EQ(proxy.groupingAt(2), lists.user.getGroupingAt(0));
    EXPECT_EQ(proxy.groupingAt(4), lists.user.getGroupingAt(2));
    EXPECT_EQ(proxy.groupingAt(5), nullptr);
    EXPECT_EQ(proxy.groupingAt(-1), nullptr);
    for (int row = 0; row < proxy.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // The role hands out the toolset as a plain QObject pointer, and it must be the very
        // object that groupingAt() finds for the row.
        EXPECT_EQ(
            proxy.data(proxy.index(row, 0), Qt::UserRole + 2).value<QObject *>(), proxy.groupingAt(row));
    }
}

TEST(RvCombinedProxyModel, UserRowsAloneStartAtZero)
{
    QObject owner;
    rv::tools::RvToolGroupingModel builtIn, user;
    user.addGrouping(newToolset(&owner, "User 1"));
    user.addGrouping(newToolset(&owner, "User 2"));
    rv::tools::RvCombinedProxyModel proxy;
    // An empty built-in list still has to be added first: it counts as the first source with 0
    // rows, so the user rows are not shifted.
    proxy.addGroupingSourceModel(&builtIn);
    proxy.addGroupingSourceModel(&user);
    EXPECT_EQ(proxy.defaultCount(), 0);
    EXPECT_EQ(proxy.groupingAt(0), user.getGroupingAt(0));
    EXPECT_EQ(proxy.groupingAt(1), user.getGroupingAt(1));
}

TEST(RvCombinedProxyModel, WithoutToolsetSources)
{
    rv::tools::RvCombinedProxyModel proxy;
    // Null sources are ignored when added and when removed.
    proxy.addGroupingSourceModel(nullptr);
    proxy.removeGroupingSourceModel(nullptr);
    EXPECT_EQ(proxy.defaultCount(), 0);
    EXPECT_EQ(proxy.groupingAt(0), nullptr);

    // A source of another kind joins rows but gives no toolset.
    QStringListModel strings({"plain"});
    proxy.addGroupingSourceModel(&strings);
    EXPECT_EQ(proxy.defaultCount(), 1);
    // A string list has no role 257, so the proxy has to fetch the name from a role that the
    // source does answer.
    EXPECT_EQ(proxy.data(proxy.index(0, 0), 257).toString(), "plain");
    EXPECT_EQ(proxy.groupingAt(0), nullptr);
    EXPECT_FALSE(proxy.data(proxy.index(0, 0), 258).isValid());
}

TEST(RvCombinedProxyModel, DefaultCountChangedOnEveryRowChange)
{
    JoinedLists lists;
    QSignalSpy changed(&lists.proxy, &rv::tools::RvCombinedProxyModel::defaultCountChanged);
    lists.user.newEmptyGrouping();  // the built-in part keeps its size
    // The signal follows every row change of a source, even when the count stays at 2. Receivers
    // must not take it as proof of a new value.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(lists.proxy.defaultCount(), 2);
    lists.builtIn.removeGrouping(0);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(lists.proxy.defaultCount(), 1);
    lists.builtIn.clearAll();
    // Clearing may lead to more than one signal on its way through the proxy, so only a lower
    // limit is checked.
    EXPECT_GE(changed.size(), 3);
    EXPECT_EQ(lists.proxy.defaultCount(), 0);
}
