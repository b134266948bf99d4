/*
 * Creates the support folder, finds out whether this process owns it, and keeps its size down. The
 * constructor settles both flags: lock held, and usable, which is also true when the lock is held
 * elsewhere. rotateSessionLog() must run before a logger opens the current log, because
 * SessionLogger truncates that file. The static helpers only build paths.
 */
#include "app/RvSupportStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace rv::app {

namespace {

const QString kLockFileName = QStringLiteral(".instance.lock");

bool isAllowedTagCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
        || c == QLatin1Char('-');
}

bool isNeverPruned(const QString &name)
{
    return name == QLatin1String("session-log.txt") || name == QLatin1String("trace.jsonl");
}

}  // namespace

RvSupportStore::RvSupportStore(const QString &root)
    : m_root(root.isEmpty() ? defaultRoot() : root)
{
    const bool folderReady = QDir().mkpath(m_root);
    if (!folderReady)
        qWarning("RvSupportStore: mkpath failed for support root '%s'; the store will be marked unusable",
            m_root.toUtf8().constData());
    m_lock = std::make_unique<QLockFile>(m_root + QLatin1Char('/') + kLockFileName);
    // No age-based staleness: only a lock whose process is gone counts as free.
    m_lock->setStaleLockTime(0);
    m_holdsLock = m_lock->tryLock(0);
    // Another store in this same process also counts as a peer, as when
    // SessionLogger::saveSupportBundleTo builds one. Other lock errors, such as missing
    // permission, leave the store unusable.
    const bool livePeer = !m_holdsLock && m_lock->error() == QLockFile::LockFailedError;
    m_usable = folderReady && (m_holdsLock || livePeer);
}

RvSupportStore::~RvSupportStore()
{
    releaseLock();
}

QString RvSupportStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/support");
}

QString RvSupportStore::sessionLogPath(const QString &root)
{
    return root + QStringLiteral("/session-log.txt");
}

QString RvSupportStore::previousSessionLogPath(const QString &root)
{
    return root + QStringLiteral("/session-log.prev.txt");
}

QString RvSupportStore::tracePath(const QString &root)
{
    return root + QStringLiteral("/trace.jsonl");
}

QString RvSupportStore::anomalyReportPath(const QString &root, const QString &tag)
{
    QString cleanTag = tag;
    // Replacing separators keeps the report inside the root: the tag "a/b c" becomes "a_b_c".
    for (QChar &c : cleanTag) {
        if (!isAllowedTagCharacter(c))
            c = QLatin1Char('_');
    }
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return root + QStringLiteral("/anomaly-") + time + QLatin1Char('-') + cleanTag + QStringLiteral(".txt");
}

void RvSupportStore::rotateSessionLog()
{
    if (!m_holdsLock)
        return;
    const QString current = sessionLogPath(m_root);
    const QString previous = previousSessionLogPath(m_root);
    if (QFileInfo::exists(current)) {
        // QFile::rename does not overwrite an existing file, so the older log has to go first.
        QFile::remove(previous);
        if (!QFile::rename(current, previous))
            qWarning("RvSupportStore: failed to rotate '%s' to '%s'", current.toUtf8().constData(),
                previous.toUtf8().constData());
    }
    prune();
}

void RvSupportStore::releaseLock()
{
    if (m_holdsLock)
        m_lock->unlock();
    // Clearing the flag makes a second call harmless, as when the destructor follows an explicit
    // release, and stops later rotation.
    m_holdsLock = false;
}

// Newest files fill the budget first; older ones beyond it, and anything
// older than a week, go. The current log and the trace count against the
// budget but are never deleted.
void RvSupportStore::prune()
{
    // QDir::Time sorts newest first, which the running total below depends on.
    const QFileInfoList files = QDir(m_root).entryInfoList(QDir::Files, QDir::Time);
    const QDateTime cutoff = QDateTime::currentDateTime().addDays(-kPruneMaxAgeDays);
    qint64 total = 0;
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        // Skips the lock file, so it is neither counted nor deleted.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        total += file.size();
        if (isNeverPruned(name))
            continue;
        // With sizes 3, 1, 2 and 0.5 MiB, newest first, the third brings the total to 6 and is
        // deleted; the total drops back to 4, so the fourth still fits. A file that can't be
        // removed stays counted.
        if (file.lastModified() < cutoff || total > kPruneBudgetBytes) {
            if (QFile::remove(file.filePath()))
                total -= file.size();
        }
    }
}

}  // namespace rv::app
