/*
 * Checks the life of a session folder on a real file system. A SessionCache makes its own locked
 * folder under the sessions root and removes it with its content when destroyed, and starting one
 * also sweeps away folders whose holder is gone. The static sweeps take the current time as an
 * argument, so age limits are tested to the second without waiting. initialize and shutdown manage
 * one session for the whole process, which is why the fixture shuts it down after each test. Most
 * tests work below a temporary base; the one for initialize uses the real cache location.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "SessionFolderHelpers.h"
#include "document/SessionCache.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::document::removeTree;
using rv::document::SessionCache;

namespace {

using rv::test::setModified;
using rv::test::touchFile;

class SessionCacheTest : public testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so the process-wide session does not leak into the next
    // test. It also runs where initialize was not called, so shutdown has to accept that there is
    // no session.
    void TearDown() override { SessionCache::shutdown(); }

    QString base() const { return m_base.path(); }
    QString sessions() const { return SessionCache::sessionsRoot(base()); }

    QTemporaryDir m_base;
};

TEST_F(SessionCacheTest, SessionFolderIsLockedAndRemovedWithItsContent)
{
    // Outlives the cache, so the path can still be checked once the destructor has removed the
    // folder.
    QString folder;
    {
        SessionCache cache(base());
        ASSERT_TRUE(cache.ownsSession());
        folder = cache.path();
        EXPECT_EQ(folder, sessions() + QLatin1Char('/') + cache.sessionId());
        EXPECT_EQ(cache.sessionId().size(), 36);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.session.lock")));
        ASSERT_TRUE(touchFile(folder + QStringLiteral("/snapshots/snapshot_0.bin")));
        ASSERT_TRUE(touchFile(folder + QStringLiteral("/sources/doc/effective.svg")));

        // A second instance beside it: its own folder, and the first stays.
        SessionCache other(base());
        // The second cache starts while the first still holds its lock, so its sweep has to leave
        // the first folder alone.
        EXPECT_NE(other.path(), folder);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/snapshots/snapshot_0.bin")));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QDir(sessions()).isEmpty()) << "both folders went";
}

// A process that took a session and was killed leaves its lock behind,
// unheld: the next start removes the folder; a live holder's stays.
TEST_F(SessionCacheTest, FolderOfAKilledProcessGoesAtTheNextStart)
{
    QTemporaryDir cacheHome;
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child process alone. The test's own environment keeps its cache location, so the
    // holder's base has to be put together by hand below.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.path());
    holder.setProcessEnvironment(env);
    holder.start(QStringLiteral(RV_SESSION_HOLDER), {});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // Waits for the line naming the session folder, so the checks below start with the session
    // taken.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    const QString held = QString::fromLocal8Bit(holder.readLine()).trimmed();
    const QString holderBase = cacheHome.path() + QStringLiteral("/Rivvel/Rivvel Vantor");
    ASSERT_TRUE(held.startsWith(SessionCache::sessionsRoot(holderBase))) << held.toStdString();

    {
        // Starting a cache on the same base runs the sweep while the holder is alive. The scope
        // ends before the kill, so this cache is gone again by then.
        SessionCache alongside(holderBase);
        EXPECT_TRUE(QFileInfo::exists(held)) << "a live holder's folder stays";
    }

    ASSERT_GT(holder.processId(), 0) << "ended early; kill(0) would hit the whole process group";
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    // SIGKILL leaves the holder no chance to clean up, so its lock file stays on disk. The wait
    // makes sure that the process has ended, and its hold on the lock with it, before the next
    // start looks.
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(held + QStringLiteral("/.session.lock")));

    SessionCache next(holderBase);
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(next.path()));
}

TEST_F(SessionCacheTest, FolderWithoutALockGoesOnlyAfterTenMinutes)
{
    const QString orphan = sessions() + QStringLiteral("/half-made");
    ASSERT_TRUE(touchFile(orphan + QStringLiteral("/snapshots/a.bin")));
    // The folder's own time is the reference, and the current time is passed in relative to it. At
    // 600 seconds the folder stays, at 601 it goes.
    const QDateTime modified = QFileInfo(orphan).lastModified().toUTC();

    SessionCache::removeStaleSessions(base(), QString(), modified.addSecs(600));
    EXPECT_TRUE(QFileInfo::exists(orphan));
    // Old enough to be removed, but its name is passed as the caller's own session. The removing
    // call has to come last, since the checks before it need the folder.
    SessionCache::removeStaleSessions(base(), QStringLiteral("half-made"), modified.addSecs(601));
    EXPECT_TRUE(QFileInfo::exists(orphan)) << "the own session is never swept";
    SessionCache::removeStaleSessions(base(), QString(), modified.addSecs(601));
    EXPECT_FALSE(QFileInfo::exists(orphan));
}

TEST_F(SessionCacheTest, SweepNeverFollowsLinksAndRemoveTreeRemovesLinksOnly)
{
    QTemporaryDir outside;
    const QString precious = outside.path() + QStringLiteral("/keep.txt");
    ASSERT_TRUE(touchFile(precious));
    ASSERT_TRUE(QDir().mkpath(sessions()));
    const QString link = sessions() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(outside.path(), link));
    // The target is made a day old and the sweep's time lies a day ahead, so the link is spared
    // for being a link and not for being too young.
    ASSERT_TRUE(setModified(outside.path(), QDateTime::currentDateTimeUtc().addDays(-1)));

    SessionCache::removeStaleSessions(base(), QString(), QDateTime::currentDateTimeUtc().addDays(1));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious));

    // Inside a tree a link goes as a link; its target stays.
    const QString tree = base() + QStringLiteral("/tree");
    ASSERT_TRUE(touchFile(tree + QStringLiteral("/a/b/file.bin")));
    ASSERT_TRUE(QFile::link(outside.path(), tree + QStringLiteral("/a/to-outside")));
    // A link whose target is missing. QFileInfo::exists follows links and reports false for it, so
    // a removal relying on exists would skip it and could not empty the folder.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/gone"), tree + QStringLiteral("/dangling")));
    EXPECT_TRUE(removeTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(precious));
    // Here the link itself is the path given. It goes, and the folder it points to stays.
    EXPECT_TRUE(removeTree(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious));
    // A path that is not there counts as removed.
    EXPECT_TRUE(removeTree(base() + QStringLiteral("/never-there")));
}

// The newest file decides; 30 days exactly is still kept.
TEST_F(SessionCacheTest, LegacyStoresGoAfterThirtyDaysUnused)
{
    const QString snapshots = base() + QStringLiteral("/snapshots");
    const QString sources = base() + QStringLiteral("/sources");
    ASSERT_TRUE(touchFile(snapshots + QStringLiteral("/old.bin")));
    ASSERT_TRUE(touchFile(sources + QStringLiteral("/doc/original/a.svg")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 2592000 seconds are 30 days of 86400. The other file is made 50 seconds older, so the one
    // under sources decides for both folders.
    const QDateTime newest = now.addSecs(-2592000);
    ASSERT_TRUE(setModified(snapshots + QStringLiteral("/old.bin"), newest.addSecs(-50)));
    ASSERT_TRUE(setModified(sources + QStringLiteral("/doc/original/a.svg"), newest));
    // Read back from the disk, because a file system may store a coarser time than the one set,
    // and the limit is tested to the second.
    const QDateTime stamped
        = QFileInfo(sources + QStringLiteral("/doc/original/a.svg")).lastModified().toUTC();

    EXPECT_FALSE(SessionCache::removeLegacyFolders(base(), true, stamped.addSecs(2592000)));
    // Past the limit, but the caller does not allow removal, so both folders stay.
    EXPECT_FALSE(SessionCache::removeLegacyFolders(base(), false, stamped.addSecs(2592001)));
    EXPECT_TRUE(QFileInfo::exists(snapshots));
    EXPECT_TRUE(SessionCache::removeLegacyFolders(base(), true, stamped.addSecs(2592001)));
    EXPECT_FALSE(QFileInfo::exists(snapshots));
    EXPECT_FALSE(QFileInfo::exists(sources));
    // The result tells whether something was removed: the same call now finds nothing and returns
    // false.
    EXPECT_FALSE(SessionCache::removeLegacyFolders(base(), true, stamped.addSecs(2592001)));
}

TEST_F(SessionCacheTest, OnlyTheInstanceToldToRemovesLegacyStores)
{
    // initialize takes no base folder, so this test has to work in the cache location that Qt
    // reports for the process.
    const QString cacheBase = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString old = cacheBase + QStringLiteral("/snapshots/old.bin");
    for (const bool removeLegacy : {false, true}) {
        ASSERT_TRUE(touchFile(old));
        // Forty days is past the 30-day limit, so the flag alone decides whether the file goes.
        ASSERT_TRUE(setModified(old, QDateTime::currentDateTimeUtc().addDays(-40)));
        SessionCache::initialize(removeLegacy);
        EXPECT_EQ(QFileInfo::exists(old), !removeLegacy) << removeLegacy;
        const QString own = SessionCache::currentPath();
        EXPECT_TRUE(own.startsWith(SessionCache::sessionsRoot(cacheBase)));
        // A second call keeps the existing session, even when it passes a different flag.
        SessionCache::initialize(true);
        EXPECT_EQ(SessionCache::currentPath(), own) << "made once";
        // Ends the session inside the loop, as otherwise the next pass would keep it and its flag
        // would have no effect.
        SessionCache::shutdown();
        EXPECT_FALSE(QFileInfo::exists(own));
    }
}

// Without a cache location the stores must not land at the file-system
// root: the session is a private temporary folder instead.
TEST_F(SessionCacheTest, WithoutACacheLocationAPrivateTemporaryFolderIsUsed)
{
    QString folder;
    {
        // Braces are needed: with parentheses, SessionCache cache(QString()) would declare a
        // function and create no cache.
        SessionCache cache {QString()};
        ASSERT_TRUE(cache.ownsSession());
        folder = cache.path();
        EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/rivvel-session-")))
            << folder.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.session.lock")));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SessionCacheTest, FolderThatCannotBeMadeFallsBackToTheSharedCacheFolder)
{
    // A file where the sessions folder belongs.
    ASSERT_TRUE(touchFile(sessions()));
    // Capturing starts before the cache is built, because the constructor itself logs the failure
    // and the fallback.
    rv::test::MessageCapture messages;
    SessionCache cache(base());
    EXPECT_FALSE(cache.ownsSession());
    EXPECT_EQ(cache.path(), base());
    EXPECT_TRUE(messages.contains(QStringLiteral("SessionCache: cannot create")));
    EXPECT_TRUE(messages.contains(QStringLiteral("- using the shared cache folder")));
}

}  // namespace
