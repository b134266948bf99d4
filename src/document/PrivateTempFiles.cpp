/*
 * Creates uniquely named files for outside data in a folder that only the current user can enter.
 * Each write asks for the folder first, so its owner and mode are checked again every time, and an
 * empty path carries a failure up to the caller. The byte-array overload goes through the callback
 * overload, which does the creation and the cleanup.
 */
#include "document/PrivateTempFiles.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rv::document {

QString privateTempFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::TempLocation)
        + QStringLiteral("/rivvel-vantor-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a symbolic link at this path fails the folder test below
    // instead of being followed.
    if (::lstat(native.constData(), &info) != 0)
        return {};
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        qWarning() << "Refusing temporary folder that is not a private folder of this user:" << path;
        return {};
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
}

QString tempFileStamp()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString writePrivateTempFile(const QString &prefix, const QString &stamp, const QString &suffix,
    const std::function<bool(QFileDevice &)> &write)
{
    const QString folder = privateTempFolder();
    if (folder.isEmpty())
        return {};
    QTemporaryFile file(QStringLiteral("%1/%2XXXXXX-%3.%4").arg(folder, prefix, stamp, suffix));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QString path = file.fileName();
    // Writes are buffered, so a full disk may show only at the flush; without it a short file
    // could be returned as complete.
    const bool written = write(file) && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return {};
    }
    return path;
}

QString writePrivateTempFile(
    const QString &prefix, const QString &stamp, const QString &suffix, const QByteArray &bytes)
{
    return writePrivateTempFile(
        prefix, stamp, suffix, [&bytes](QFileDevice &file) { return file.write(bytes) == bytes.size(); });
}

}  // namespace rv::document
