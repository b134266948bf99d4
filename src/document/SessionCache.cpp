/*
 * Gives the process a folder of its own for working files and removes those that ended processes
 * left behind. Static calls reach one instance under a mutex; building it makes the folder, takes
 * a lock file inside it, and only then sweeps the other session folders by trying their locks.
 * When the folder below the cache location or its lock can't be had, the shared cache folder is
 * used instead, and the destructor leaves that one alone. Destroying an instance that owns its
 * folder releases the lock and deletes the folder.
 */
#include "document/SessionCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

constexpr const char *kLockFileName = ".session.lock";
// A folder without a lock may belong to a process between making it and
// locking it.
constexpr qint64 kUnlockedFolderGraceSeconds = 600;
constexpr qint64 kLegacyKeepSeconds = 30 * 86400;

QMutex &instanceMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<SessionCache> &instance()
{
    static std::unique_ptr<SessionCache> cache;
    return cache;
}

// Callers hold the mutex.
void makeInstance(bool removeLegacy)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    instance() = std::make_unique<SessionCache>(base);
    // The older stores lie directly in base, which is the very folder a process without its own
    // session works in, so they are left alone in that case.
    if (instance()->ownsSession() && !base.isEmpty())
        SessionCache::removeLegacyFolders(base, removeLegacy, QDateTime::currentDateTimeUtc());
}

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Stale-lock time 0: only a lock whose process is gone counts as free.
std::unique_ptr<QLockFile> tryLockAt(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QLatin1String(kLockFileName));
    lock->setStaleLockTime(0);
    lock->tryLock(0);
    return lock;
}

QDir::Filters allEntries()
{
    // Hidden entries include the lock file with its leading dot, and system entries include broken
    // links on Unix; missing either would leave a folder that can't be removed.
    return QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
}

}  // namespace

void SessionCache::initialize(bool removeLegacy)
{
    const QMutexLocker locker(&instanceMutex());
    // An instance already made by currentPath stays, and the flag then has no effect.
    if (!instance())
        makeInstance(removeLegacy);
}

QString SessionCache::currentPath()
{
    const QMutexLocker locker(&instanceMutex());
    if (!instance())
        makeInstance(false);
    return instance()->path();
}

void SessionCache::shutdown()
{
    const QMutexLocker locker(&instanceMutex());
    instance().reset();
}

SessionCache::SessionCache(const QString &base)
    : m_path(base)
{
    if (base.isEmpty()) {
        // No cache location: a private folder instead of stores at the root.
        takePrivateTemporarySession();
        return;
    }
    const QString id = newUuidText();
    const QString folder = sessionsRoot(base) + QLatin1Char('/') + id;
    if (!QDir().mkpath(folder)) {
        qCWarning(rvsvgcore::logSvg) << "SessionCache: cannot create" << folder
                                     << "- using the shared cache folder";
        removeTree(folder);
        return;
    }
    // The sweep runs only once the own folder is locked, and it skips that folder by its id.
    if (takeSession(folder, id))
        removeStaleSessions(base, id, QDateTime::currentDateTimeUtc());
}

bool SessionCache::takeSession(const QString &folder, const QString &id)
{
    std::unique_ptr<QLockFile> lock = tryLockAt(folder);
    if (!lock->isLocked()) {
        qCWarning(rvsvgcore::logSvg).nospace()
            << "SessionCache: cannot lock " << folder << " (error " << static_cast<int>(lock->error())
            << ") - using the shared cache folder";
        // The lock object goes first because its file would lie in the folder being removed.
        lock.reset();
        removeTree(folder);
        return false;
    }
    m_lock = std::move(lock);
    m_sessionId = id;
    m_path = folder;
    m_ownsSession = true;
    return true;
}

void SessionCache::takePrivateTemporarySession()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/rivvel-session-XXXXXX"));
    // The folder has to outlive this local object; once the session is taken, the destructor of
    // the cache removes it.
    folder.setAutoRemove(false);
    if (!folder.isValid()) {
        qCWarning(rvsvgcore::logSvg)
            << "SessionCache: no cache location and no private folder - working files are off";
        return;
    }
    const QString path = folder.path();
    if (!takeSession(path, QFileInfo(path).fileName()))
        m_path.clear();
}

SessionCache::~SessionCache()
{
    if (m_ownsSession) {
        // Unlocking closes and removes the lock file inside the folder before the tree is deleted.
        // The lock pointer is set whenever the flag is, as takeSession sets both.
        m_lock->unlock();
        removeTree(m_path);
    }
}

QString SessionCache::sessionsRoot(const QString &base)
{
    return base + QStringLiteral("/sessions");
}

void SessionCache::removeStaleSessions(
    const QString &base, const QString &ownSessionId, const QDateTime &nowUtc)
{
    const QFileInfoList entries
        = QDir(sessionsRoot(base))
              .entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == ownSessionId || entry.isSymLink() || entry.isJunction())
            continue;
        const QString folder = entry.absoluteFilePath();
        const QString lockPath = folder + QLatin1Char('/') + QLatin1String(kLockFileName);
        if (QFileInfo::exists(lockPath)) {
            std::unique_ptr<QLockFile> lock = tryLockAt(folder);
            // Getting the lock shows that the owner is gone. A plain failure to lock means a
            // running owner, so the folder stays without a message; other errors are logged and
            // the folder stays too.
            if (lock->isLocked()) {
                lock->unlock();
                removeTree(folder);
            } else if (lock->error() != QLockFile::LockFailedError) {
                qCWarning(rvsvgcore::logSvg).nospace()
                    << "SessionCache: cannot check lock of " << folder << " (error "
                    << static_cast<int>(lock->error()) << ")";
            }
            continue;
        }
        const QDateTime modified = entry.lastModified().toUTC();
        // A folder last changed 600 seconds ago stays, and one at 601 goes.
        if (modified.secsTo(nowUtc) > kUnlockedFolderGraceSeconds)
            removeTree(folder);
    }
}

bool SessionCache::removeLegacyFolders(const QString &base, bool enabled, const QDateTime &nowUtc)
{
    if (!enabled || base.isEmpty())
        return false;
    QStringList counted;
    QDateTime newestFolder;
    QDateTime newestFile;
    for (const char *name : {"snapshots", "sources"}) {
        const QFileInfo candidate(base + QLatin1Char('/') + QLatin1String(name));
        if (!candidate.isDir() || candidate.isSymLink() || candidate.isJunction())
            continue;
        counted.append(candidate.absoluteFilePath());
        const QDateTime modified = candidate.lastModified().toUTC();
        if (!newestFolder.isValid() || modified > newestFolder)
            newestFolder = modified;
        newestFileTime(candidate.absoluteFilePath(), newestFile);
    }
    if (counted.isEmpty())
        return false;
    // The newest file in both stores together decides, so one recent file keeps both; folder times
    // count only when no file was found. An age of exactly 30 days still keeps them.
    const QDateTime reference = newestFile.isValid() ? newestFile : newestFolder;
    if (reference.secsTo(nowUtc) <= kLegacyKeepSeconds)
        return false;
    bool removed = false;
    // The removal is the left operand so that it runs for the second store even after the first
    // one succeeded.
    for (const QString &folder : counted)
        removed = removeTree(folder) || removed;
    return removed;
}

void newestFileTime(const QString &folder, QDateTime &newest)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(allEntries());
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.isJunction())
            continue;
        if (entry.isDir()) {
            newestFileTime(entry.absoluteFilePath(), newest);
            continue;
        }
        const QDateTime modified = entry.lastModified().toUTC();
        if (!newest.isValid() || modified > newest)
            newest = modified;
    }
}

bool removeTree(const QString &path)
{
    const QFileInfo info(path);
    // Links are tested first because isDir follows them, and recursing would empty the target. The
    // rmdir covers directory links that can't be removed as files.
    if (info.isSymLink() || info.isJunction())
        return QFile::remove(path) || QDir().rmdir(path);
    if (info.isDir()) {
        bool all = true;
        const QFileInfoList entries = QDir(path).entryInfoList(allEntries());
        // The call stands before the flag so that one failure doesn't stop the removal of the
        // remaining entries.
        for (const QFileInfo &entry : entries)
            all = removeTree(entry.absoluteFilePath()) && all;
        return QDir().rmdir(path) && all;
    }
    if (info.exists())
        return QFile::remove(path);
    return true;
}

}  // namespace rv::document
