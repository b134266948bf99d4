/*
 * Judges a lock file by its recorded owner when that can be read, otherwise by its age.
 */
#include "settings/AbandonedLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace rv {

namespace {

// Longer than the gap between creating a lock file and writing its owner.
constexpr qint64 kUnfilledGraceMs = 200;

// Signal 0 only probes. A process that exists but may not be signalled fails with EPERM, so it
// does not count as gone.
bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

void removeAbandonedLock(const QString &lockPath)
{
    const QFileInfo info(lockPath);
    if (!info.exists())
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &application)) {
        // A pid can only be checked on its own machine, so another host's lock stays.
        if (host == QSysInfo::machineHostName() && processIsGone(pid))
            QFile::remove(lockPath);
        return;
    }
    // A modification time in the future gives a negative age, which keeps the file.
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age >= kUnfilledGraceMs)
        QFile::remove(lockPath);
}

}  // namespace rv
