#include "base/AbandonedLock.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace rv::base {

namespace {

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A lock's owner holds an advisory lock on the file from the moment it
// creates it, before it writes its name; a file nobody holds is abandoned.
bool nobodyHolds(const QString &lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace

void removeAbandonedLock(const QString &lockPath)
{
    if (!QFile::exists(lockPath))
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &application)) {
        if (host == QSysInfo::machineHostName() && processIsGone(pid))
            QFile::remove(lockPath);
        return;
    }
    if (nobodyHolds(lockPath))
        QFile::remove(lockPath);
}

}  // namespace rv::base
