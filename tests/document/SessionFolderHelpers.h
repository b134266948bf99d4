/*
 * Disk helpers for tests that create a file with its parent folders or set a path's modification
 * time, reporting failure as false.
 */
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/time.h>

namespace rv::test {

inline bool touchFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets a file's or folder's modification time (not following links).
inline bool setModified(const QString &path, const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // timeval holds seconds and microseconds, so 1500 ms becomes 1 s and 500000 us. The access
    // time gets the same value.
    const timeval times[2] = {{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)},
        {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

}  // namespace rv::test
