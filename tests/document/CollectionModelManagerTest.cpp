/*
 * Drives a list model of text keys both through Qt's model interface and through its own calls for
 * appending, moving, replacing and clearing. Where rows are appended or moved, a
 * QAbstractItemModelTester watches the model's signals, while signal spies count the moves and
 * resets that reach a view. Refused or needless changes must leave the keys as they are and emit
 * nothing.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "document/CollectionModelManager.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::document::CollectionModelManager;

namespace {

QStringList abc()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
}

TEST(CollectionModelManager, RolesGiveTheKeyText)
{
    CollectionModelManager model;
    // In Fatal mode an inconsistent signal or index aborts the run at once, so no EXPECT is needed
    // for it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.appendKey(QStringLiteral("FF0000"));
    model.appendKey(QStringLiteral("00FF00"));

    // 256 is Qt::UserRole, the first role free for a model's own use; both roles yield the same
    // text.
    EXPECT_EQ(model.roleNames(),
        (QHash<int, QByteArray> {{0, QByteArray("display")}, {256, QByteArray("collectionString")}}));
    const QModelIndex second = model.index(1, 0);
    EXPECT_EQ(model.data(second, 0).toString(), QStringLiteral("00FF00"));
    EXPECT_EQ(model.data(second, 256).toString(), QStringLiteral("00FF00"));
    EXPECT_FALSE(model.data(second, 1).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), 0).isValid());
    EXPECT_EQ(model.getCollectionString(0), QStringLiteral("FF0000"));
    EXPECT_EQ(model.keys(), (QStringList {QStringLiteral("FF0000"), QStringLiteral("00FF00")}));
}

TEST(CollectionModelManager, MoveRowMovesOneKeyOrRefusesWithTheCounts)
{
    // dest is the row where the key ends up, not the row to insert before as in
    // QAbstractItemModel::beginMoveRows: 0 to 2 turns A, B, C into B, C, A.
    const struct
    {
        int source;
        int dest;
        bool moved;
        QStringList after;
    } cases[] = {
        {0, 2, true, {"B", "C", "A"}},
        {2, 0, true, {"C", "A", "B"}},
        {0, 1, true, {"B", "A", "C"}},
        {1, 1, false, abc()},
        {0, 3, false, abc()},
        {-1, 0, false, abc()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << "->" << c.dest);
        CollectionModelManager model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Filled before the spy exists; this emits a reset, not a move.
        model.replaceIfDifferent(abc());
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        rv::test::MessageCapture messages;

        EXPECT_EQ(model.moveRow(c.source, c.dest), c.moved);
        EXPECT_EQ(model.keys(), c.after);
        EXPECT_EQ(moved.size(), c.moved ? 1 : 0);
        // A move onto itself, 1 to 1, is refused with the same message as a row out of range.
        const QString expected = c.moved
            ? QStringLiteral("moveRow: moved item from %1 to %2").arg(c.source).arg(c.dest)
            : QStringLiteral("moveRow invalid indices: source= %1 dest= %2 count= 3")
                  .arg(c.source)
                  .arg(c.dest);
        EXPECT_TRUE(messages.contains(QtDebugMsg, expected)) << messages.messages().join('\n').toStdString();
    }
}

TEST(CollectionModelManager, ReplaceResetsOnlyForDifferentKeys)
{
    CollectionModelManager model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // An empty model already equals an empty list, so there is no reset.
    EXPECT_FALSE(model.replaceIfDifferent({}));
    EXPECT_TRUE(model.replaceIfDifferent(abc()));
    EXPECT_FALSE(model.replaceIfDifferent(abc()));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(model.replaceIfDifferent({"C", "B", "A"}));
    EXPECT_TRUE(model.replaceIfDifferent({"c", "B", "A"})) << "case counts";
    // One reset from before plus the two replacements above; the reversed order counts as
    // different although the keys are the same.
    EXPECT_EQ(resets.size(), 3);
    model.clearKeys();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.size(), 4);
}

}  // namespace
