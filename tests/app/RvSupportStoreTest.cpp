/*
 * Checks the support folder's rules on real files in temporary folders: where its files lie, which
 * store holds the lock, and what a rotation leaves behind. The pruning tests first write files
 * with a chosen size and age, then create a store on the folder and call rotateSessionLog, which
 * moves the session log aside and prunes in one go. Rotation works only for the store that holds
 * the lock, so another live store on the same folder would change the outcome.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "app/RvSupportStore.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::RvSupportStore;

constexpr qint64 kMiB = 1024 * 1024;

// The time is set last because writing the bytes sets it to now. ReadWrite gives setFileTime the
// open file it needs and keeps the contents, which WriteOnly would truncate.
void writeFileAged(const QString &path, qint64 size, qint64 ageSeconds)
{
    rv::test::writeFileBytes(path, QByteArray(size, 'x'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(
        QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Names that start with a dot are left out, so the lock file never shows up in the expected lists.
QStringList filesIn(const QString &root)
{
    return QDir(root).entryList(QDir::Files, QDir::Name);
}

TEST(RvSupportStore, DefaultRootIsSupportInTheLocalDataFolder)
{
    EXPECT_EQ(RvSupportStore::defaultRoot(),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/support"));
    // An empty root stands for the default one, and the constructor creates that folder and its
    // lock file.
    RvSupportStore store {QString()};
    EXPECT_EQ(store.root(), RvSupportStore::defaultRoot());
    EXPECT_TRUE(QFileInfo(store.root()).isDir());
    EXPECT_TRUE(QFile::exists(store.root() + QStringLiteral("/.instance.lock")));
    EXPECT_EQ(RvSupportStore::sessionLogPath(QStringLiteral("/r")), QStringLiteral("/r/session-log.txt"));
    EXPECT_EQ(RvSupportStore::previousSessionLogPath(QStringLiteral("/r")),
        QStringLiteral("/r/session-log.prev.txt"));
    EXPECT_EQ(RvSupportStore::tracePath(QStringLiteral("/r")), QStringLiteral("/r/trace.jsonl"));
}

TEST(RvSupportStore, OneStoreHoldsTheLockAtATime)
{
    QTemporaryDir dir;
    // The folder "a" does not exist either, so the store has to create the whole path.
    const QString root = dir.filePath(QStringLiteral("a/support"));
    auto owner = std::make_unique<RvSupportStore>(root);
    EXPECT_TRUE(owner->holdsLock());
    EXPECT_TRUE(owner->isUsable());

    RvSupportStore peer(root);
    EXPECT_FALSE(peer.holdsLock());
    // A store without the lock can still use the folder; the two states are separate.
    EXPECT_TRUE(peer.isUsable());

    owner->releaseLock();
    EXPECT_FALSE(owner->holdsLock());
    RvSupportStore next(root);
    EXPECT_TRUE(next.holdsLock());
    // The first store gave up its lock earlier, so its end must not take away the one that now
    // belongs to the next store.
    owner.reset();
    EXPECT_TRUE(next.holdsLock());
}

TEST(RvSupportStore, FolderThatCannotBeCreatedMakesTheStoreUnusable)
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user has.
    rv::test::writeFileBytes(dir.filePath(QStringLiteral("file")), "not a folder");
    RvSupportStore store(dir.filePath(QStringLiteral("file/support")));
    EXPECT_FALSE(store.isUsable());
    EXPECT_FALSE(store.holdsLock());
}

TEST(RvSupportStore, AnomalyReportNameCarriesUtcTimeAndCleanedTag)
{
    // A second of margin on either side keeps the comparison clear of the clock's rounding.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QString path = RvSupportStore::anomalyReportPath(QStringLiteral("/r"), QStringLiteral("RV-202"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral(R"(^/r/anomaly-(\d{8}-\d{6})-RV-202\.txt$)")).match(path);
    ASSERT_TRUE(match.hasMatch()) << path.toStdString();
    QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-hhmmss"));
    // Reads the parsed digits as UTC without shifting them; the parsed value is in local time by
    // default.
    stamp.setTimeZone(QTimeZone::utc());
    // The name holds whole seconds, so the lower bound is cut to its second too: 10:00:00.400
    // becomes 10:00:00.000.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);

    // The space, the slash and the non-ASCII letter each become an underscore, while the dot and
    // the existing underscore stay. Without this the slash would point into another folder.
    EXPECT_TRUE(RvSupportStore::anomalyReportPath(QStringLiteral("/r"), QStringLiteral("RV 203/b\u00e4.x_y"))
                    .endsWith(QLatin1String("-RV_203_b_.x_y.txt")));
    // The function only makes up the path; it writes no file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(RvSupportStore, RotationMovesThePreviousLogAsideOnlyForTheOwner)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("support"));
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), "last run\n");
    rv::test::writeFileBytes(RvSupportStore::previousSessionLogPath(root), "run before\n");
    {
        // Created first, so this store gets the lock and the second one does not. The block ends
        // both before the final checks.
        RvSupportStore owner(root);
        RvSupportStore peer(root);
        peer.rotateSessionLog();
        EXPECT_TRUE(QFile::exists(RvSupportStore::sessionLogPath(root)));
        // Replaces the older previous log, so one earlier run is kept and not two.
        owner.rotateSessionLog();
    }
    EXPECT_FALSE(QFile::exists(RvSupportStore::sessionLogPath(root)));
    EXPECT_EQ(
        rv::test::readFileBytes(RvSupportStore::previousSessionLogPath(root)), QByteArray("last run\n"));
}

TEST(RvSupportStore, PruningFillsTheBudgetNewestFirst)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("support"));
    const QString report = QStringLiteral("anomaly-20261201-101010-RV-202.txt");
    // The ages set the order in which the budget is filled: the trace, the report and last the
    // previous log, which is the one to go.
    writeFileAged(RvSupportStore::tracePath(root), 3 * kMiB, 10);
    writeFileAged(root + QLatin1Char('/') + report, 2 * kMiB, 20);
    writeFileAged(RvSupportStore::previousSessionLogPath(root), 1 * kMiB, 30);
    RvSupportStore(root).rotateSessionLog();
    // 3 + 2 MiB is not above the budget; the previous log brings it to 6 MiB.
    EXPECT_EQ(filesIn(root), QStringList({report, QStringLiteral("trace.jsonl")}));
}

TEST(RvSupportStore, PruningDropsWeekOldFilesButNeverTheTrace)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("support"));
    // One day past the week: 691200 seconds.
    constexpr qint64 eightDays = 8 * 24 * 3600;
    // The age is set through the file time; the dates in these names do not match it.
    writeFileAged(root + QStringLiteral("/anomaly-20261201-101010-RV-203.txt"), 10, eightDays);
    writeFileAged(root + QStringLiteral("/anomaly-20261215-101010-RV-204.txt"), 10, 3600);
    // Together the files stay below the size budget, so whatever goes here goes for its age.
    writeFileAged(RvSupportStore::tracePath(root), 4 * kMiB, eightDays);
    // Rotated to the previous log, which keeps its age and goes.
    writeFileAged(RvSupportStore::sessionLogPath(root), 10, eightDays + 10);
    writeFileAged(root + QStringLiteral("/.hidden"), 10, eightDays);
    RvSupportStore(root).rotateSessionLog();
    EXPECT_EQ(filesIn(root),
        QStringList({QStringLiteral("anomaly-20261215-101010-RV-204.txt"), QStringLiteral("trace.jsonl")}));
    // Hidden files are left alone at any age. The list above cannot show that, as it leaves them
    // out.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/.hidden")));
}

}  // namespace
