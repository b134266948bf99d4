#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace rv::app {

// The per-user support folder: session logs, the trace and anomaly reports.
// One running process owns it through ".instance.lock"; only the owner
// rotates the log and prunes the folder.
class RvSupportStore
{
public:
    static constexpr qint64 kPruneBudgetBytes = 5 * 1024 * 1024;
    static constexpr int kPruneMaxAgeDays = 7;

    // An empty root means defaultRoot(). Creates the folder and tries the lock once.
    explicit RvSupportStore(const QString &root);
    ~RvSupportStore();

    RvSupportStore(const RvSupportStore &) = delete;
    RvSupportStore &operator=(const RvSupportStore &) = delete;

    static QString defaultRoot();
    static QString sessionLogPath(const QString &root);
    static QString previousSessionLogPath(const QString &root);
    static QString tracePath(const QString &root);
    // Path of a new "anomaly-<UTC time>-<tag>.txt"; creates nothing.
    static QString anomalyReportPath(const QString &root, const QString &tag);

    QString root() const { return m_root; }
    bool holdsLock() const { return m_holdsLock; }
    // The folder exists and the lock is held here or by another live process.
    bool isUsable() const { return m_usable; }

    // Moves the previous log aside and prunes; only while holding the lock.
    void rotateSessionLog();
    void releaseLock();

private:
    void prune();

    QString m_root;
    std::unique_ptr<QLockFile> m_lock;
    bool m_holdsLock = false;
    bool m_usable = false;
};

}  // namespace rv::app
