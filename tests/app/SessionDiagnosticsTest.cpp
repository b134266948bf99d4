/*
 * Runs SessionDiagnostics through start-up, relaunch and destruction, then reads the session log,
 * trace and support bundle back from disk. The fixture clears the local data folder first, so a
 * test can seed the support root before constructing anything. Construction competes for the
 * folder lock: the winner rotates the old log and writes a log and trace, a loser leaves the
 * folder untouched, and an unusable folder leads to a log named after the process. A separate peer
 * executable supplies the second process where the tests need one. Inner blocks mark where an
 * object must be gone before the next check.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <iostream>

#include "app/AppIdentity.h"
#include "app/RvSupportStore.h"
#include "app/SessionDiagnostics.h"
#include "app/SessionLogHeader.h"
#include "app/SessionLogger.h"
#include "app/TraceRecorder.h"
#include "document/ZipArchiveReader.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::RvSupportStore;

// Empty parts are dropped, so the final newline adds no entry: "a\nb\n" gives two lines, not
// three. The size checks below count on this.
QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(rv::test::readFileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Searches anywhere in the text, so a caller that means the whole line has to put ^ and $ into the
// pattern.
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

class SessionDiagnosticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must run before a test builds a store or diagnostics object: a log left by an earlier
        // test would be rotated, and exact line and file counts would no longer hold.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
        root = RvSupportStore::defaultRoot();
    }
    // Brings back Qt's default handler, so one installed during a test does not stay in force for
    // the next.
    void TearDown() override { qInstallMessageHandler(nullptr); }

    QString root;
};

TEST_F(SessionDiagnosticsTest, StartUpWritesLogHeaderTraceAndBundle)
{
    // Written before construction, because the constructor is what moves this text to the
    // previous-log path checked below.
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), "the previous run\n");
    {
        rv::app::SessionDiagnostics diagnostics(rv::app::applicationVersionText());
        EXPECT_TRUE(diagnostics.store().holdsLock());
        EXPECT_EQ(rv::app::TraceRecorder::current(), &diagnostics.trace());
        EXPECT_TRUE(QFile::exists(root + QStringLiteral("/.instance.lock")));
        EXPECT_EQ(rv::test::readFileBytes(RvSupportStore::previousSessionLogPath(root)),
            QByteArray("the previous run\n"));

        // The two messages enter the log by different routes, Qt's message handler and the
        // std::cout buffer, and must keep their order in the one file.
        qWarning("a warning");
        std::cout << "a console line" << std::endl;

        const QString rule(47, QChar(0x2550));
        const QStringList log = linesOf(RvSupportStore::sessionLogPath(root));
        // Seven header lines at indexes 0 to 6, then the two messages. The assertion also keeps
        // the indexing below within range.
        ASSERT_EQ(log.size(), 9);
        EXPECT_EQ(log[0], rule);
        EXPECT_EQ(log[1], QStringLiteral("  Rivvel Vantor - Session Log"));
        EXPECT_EQ(log[2], QStringLiteral("  Version: Rivvel Vantor Software - 4.1.91"));
        EXPECT_EQ(log[3],
            QStringLiteral("  OS: %1 (%2)")
                .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture()));
        EXPECT_EQ(log[4], QStringLiteral("  Hardware: %1").arg(rv::app::hardwareModelName()));
        EXPECT_TRUE(matches(QStringLiteral(R"(^  Started: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)"), log[5]))
            << log[5].toStdString();
        EXPECT_EQ(log[6], rule);
        EXPECT_TRUE(log[7].endsWith(QLatin1String("] [WARNING] a warning")));
        EXPECT_TRUE(log[8].endsWith(QLatin1String("] [INFO] a console line")));

        const QStringList trace = linesOf(RvSupportStore::tracePath(root));
        // One anchor line that gives the absolute time, then the startup event. Both times differ
        // from run to run, so only their shape is matched.
        ASSERT_EQ(trace.size(), 2);
        EXPECT_TRUE(
            matches(QStringLiteral(
                        R"(^\{"anchor":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","supportInfoVersion":1\}$)"),
                trace[0]))
            << trace[0].toStdString();
        EXPECT_TRUE(matches(QStringLiteral(R"(^\{"t":\d+,"cat":"App","ev":"startup"\}$)"), trace[1]))
            << trace[1].toStdString();

        const QString bundle = QDir::temp().filePath(QStringLiteral("RivvelVantor-support.zip"));
        ASSERT_TRUE(diagnostics.logger().saveSupportBundleTo(
            QStringLiteral("file://") + bundle, QStringLiteral("M1")));
        // The short-lived store of the bundle left the lock with its owner.
        EXPECT_TRUE(diagnostics.store().holdsLock());
        QFile file(bundle);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        rv::document::ZipArchiveReader reader(&file);
        ASSERT_TRUE(reader.open());
        // The comparison includes the order of the entries. The last one is there because the log
        // seeded at the top was rotated.
        EXPECT_EQ(reader.fileNames(),
            QStringList({"support/", "support/manifest.json", "support/trace.jsonl", "support/session.log",
                "support/session.prev.log"}));
        EXPECT_TRUE(reader.extract(QStringLiteral("support/manifest.json")).contains("\"machine\": \"M1\""));
    }
    // Leaving the block destroyed the diagnostics, which must clear both current pointers and give
    // up the lock, or the new store below could not take it.
    EXPECT_EQ(rv::app::TraceRecorder::current(), nullptr);
    EXPECT_EQ(rv::app::SessionLogger::current(), nullptr);
    EXPECT_TRUE(RvSupportStore(QString()).holdsLock());
}

TEST_F(SessionDiagnosticsTest, SecondProcessWritesNoLogNoTraceAndDoesNotRotate)
{
    rv::test::writeFileBytes(RvSupportStore::sessionLogPath(root), "the previous run\n");
    rv::app::SessionDiagnostics diagnostics(rv::app::applicationVersionText());
    const QString logPath = RvSupportStore::sessionLogPath(root);
    const QString tracePath = RvSupportStore::tracePath(root);
    // Taken after this process has started up and before the peer runs, so a difference found
    // later comes from the peer.
    const QByteArray logBefore = rv::test::readFileBytes(logPath);
    const QByteArray traceBefore = rv::test::readFileBytes(tracePath);
    // Hidden is needed to list .instance.lock, whose leading dot would otherwise keep it out.
    const QStringList filesBefore = QDir(root).entryList(QDir::Files | QDir::Hidden);

    QProcess peer;
    peer.start(QStringLiteral(RV_SUPPORT_PEER_EXECUTABLE), {});
    ASSERT_TRUE(peer.waitForFinished(30'000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    // Losing the lock is not the same as an unusable folder: the peer reports usable=1 and still
    // has no log path.
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("holdsLock=0 usable=1 logFilePath="));

    EXPECT_EQ(rv::test::readFileBytes(logPath), logBefore);
    EXPECT_EQ(rv::test::readFileBytes(tracePath), traceBefore);
    // A second rotation would have put this run's log here in place of the seeded text.
    EXPECT_EQ(rv::test::readFileBytes(RvSupportStore::previousSessionLogPath(root)),
        QByteArray("the previous run\n"));
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), filesBefore);
    // This is the name pattern of the log used when the folder is unusable; a peer that merely
    // lost the lock must not fall back to it.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(QDir(dataFolder).entryList({QStringLiteral("session-log-*")}, QDir::Files).isEmpty());
}

TEST_F(SessionDiagnosticsTest, LockOfAProcessThatDiedCountsAsFree)
{
    QProcess holder;
    holder.start(QStringLiteral(RV_SUPPORT_PEER_EXECUTABLE), {QStringLiteral("--hold")});
    // The peer's first line tells that it owns the lock. Without waiting for it, the store below
    // could win the race and the test would check nothing.
    ASSERT_TRUE(holder.waitForReadyRead(30'000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("holdsLock=1"));
    {
        RvSupportStore store {QString()};
        EXPECT_FALSE(store.holdsLock());
        EXPECT_TRUE(store.isUsable());
    }
    // A kill gives the peer no chance to clean up, so the lock file stays behind. The store below
    // must therefore see that the owner is dead instead of relying on the file being absent.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30'000));
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/.instance.lock")));
    RvSupportStore store {QString()};
    EXPECT_TRUE(store.holdsLock());
}

TEST_F(SessionDiagnosticsTest, UnusableSupportFolderLogsPerProcessWithoutTraceFile)
{
    // A plain file at this path keeps a directory of the same name from being created.
    rv::test::writeFileBytes(root, "a file where the support folder belongs");
    rv::app::SessionDiagnostics diagnostics(rv::app::applicationVersionText());
    EXPECT_FALSE(diagnostics.store().isUsable());
    // The process id in the name keeps processes that all lack a support folder from writing into
    // one file.
    const QString expectedLog = QStringLiteral("%1/session-log-%2.txt")
                                    .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                    .arg(QCoreApplication::applicationPid());
    EXPECT_EQ(diagnostics.logger().logFilePath(), expectedLog);
    const QStringList log = linesOf(expectedLog);
    // Seven header lines and the warning about the folder.
    ASSERT_EQ(log.size(), 8);
    EXPECT_TRUE(log[7].endsWith(QLatin1String("] [WARNING] RvSupportStore is not usable (support root could "
                                              "not be created, or the lock failed for a "
                                              "reason other than a live peer instance).")));
    // Events are still recorded in memory although no trace file can be written.
    EXPECT_TRUE(diagnostics.trace().recentEventsText(1).endsWith(QLatin1String("App         startup")));
}

TEST_F(SessionDiagnosticsTest, ReleaseForRelaunchHandsTheFolderToTheNextProcess)
{
    rv::app::SessionDiagnostics diagnostics(rv::app::applicationVersionText());
    // The lock is given up while the object is still alive, as the next process may start before
    // this one has ended.
    diagnostics.releaseForRelaunch();
    EXPECT_EQ(rv::app::TraceRecorder::current(), nullptr);
    EXPECT_FALSE(diagnostics.store().holdsLock());
    // Recording after the release must be harmless and must not reach the file, which now belongs
    // to the next process. It keeps its two start-up lines.
    diagnostics.trace().record(rv::app::TraceCategory::App, "late");
    EXPECT_EQ(linesOf(RvSupportStore::tracePath(root)).size(), 2);
    EXPECT_TRUE(RvSupportStore(QString()).holdsLock());
}

}  // namespace
