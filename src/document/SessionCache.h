#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class QLockFile;

namespace rv::document {

// The per-process folder of disposable working files (page snapshots,
// document sources, the flow digest) below the cache location:
// <cache>/sessions/<uuid>/ with ".session.lock", "snapshots" and "sources".
// A lock file proves that a running process owns a folder; folders whose
// owner is gone are removed by the next start, and the own folder at exit.
// One process-wide instance, reached through the static operations.
class SessionCache
{
public:
    // Once at start-up, after the session log is open; removeLegacy is true
    // only for the process that holds the support store's instance lock.
    static void initialize(bool removeLegacy);
    // The folder this process uses; makes the instance when there is none.
    // Empty only when not even a private temporary folder could be made.
    static QString currentPath();
    // Removes the own session folder; a later currentPath starts a new one.
    static void shutdown();

    explicit SessionCache(const QString &base);
    ~SessionCache();
    SessionCache(const SessionCache &) = delete;
    SessionCache &operator=(const SessionCache &) = delete;

    QString path() const { return m_path; }
    QString sessionId() const { return m_sessionId; }
    bool ownsSession() const { return m_ownsSession; }

    static QString sessionsRoot(const QString &base);
    // Removes the session folders below base whose owner has ended.
    static void removeStaleSessions(
        const QString &base, const QString &ownSessionId, const QDateTime &nowUtc);
    // Removes the stores kept directly in base once nothing in them changed
    // for more than 30 days; true when something was removed.
    static bool removeLegacyFolders(const QString &base, bool enabled, const QDateTime &nowUtc);

private:
    bool takeSession(const QString &folder, const QString &id);
    void takePrivateTemporarySession();

    QString m_path;
    QString m_sessionId;
    bool m_ownsSession = false;
    std::unique_ptr<QLockFile> m_lock;
};

// Removes a file, a folder with everything below it, or a link (never what
// it points to). True when nothing is left or nothing was there.
bool removeTree(const QString &path);
// Raises newest to the latest modification time (UTC) of a file below
// folder; links are not followed.
void newestFileTime(const QString &folder, QDateTime &newest);

}  // namespace rv::document
