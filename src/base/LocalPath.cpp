/*
 * Converts between file URLs and local paths for QML and answers a file or folder picker's
 * questions about them. Calls that take a URL first pass it through localPathFromUrlString, which
 * also lets plain paths through, and the rest work on paths. The object holds no state, so calls
 * may come in any order, and each check reads the file system afresh.
 */
#include "base/LocalPath.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "base/LocalPathFromUrl.h"

namespace rv::base {

LocalPath::LocalPath(QObject *parent)
    : QObject(parent)
{ }

QString LocalPath::fromUrl(const QString &url) const
{
    return localPathFromUrlString(url);
}

QString LocalPath::fileName(const QString &pathOrUrl) const
{
    return QFileInfo(localPathFromUrlString(pathOrUrl)).fileName();
}

QString LocalPath::toUrl(const QString &path) const
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString LocalPath::savePath(const QString &selectedFileUrl, const QString &currentFolderUrl) const
{
    const QString selected = localPathFromUrlString(selectedFileUrl);
    QString folder = localPathFromUrlString(currentFolderUrl);
    // The closing slash makes the prefix test stop at a folder boundary: "/home/me" must not match
    // "/home/meg/a.gcode".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (selected.isEmpty() || !selected.startsWith(folder))
        return QDir::cleanPath(selected);
    // What remains is the text as typed: in folder "/data", "/data/~/a.gcode" leaves "~/a.gcode",
    // and "/data//tmp/a.gcode" leaves "/tmp/a.gcode".
    const QString typed = selected.mid(folder.size());
    if (typed.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(typed);
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + typed.mid(1));
    return QDir::cleanPath(selected);
}

QString LocalPath::saveProblem(const QString &path) const
{
    const QFileInfo file(path);
    if (file.isDir())
        return tr("%1 is a folder. Type a file name to save under.").arg(QDir::toNativeSeparators(path));
    return folderProblem(file.absolutePath());
}

QString LocalPath::folderProblem(const QString &path) const
{
    const QFileInfo folder(path);
    if (!folder.exists())
        return tr("The folder %1 does not exist. Choose an existing folder, or create it first.")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return tr("%1 is not a folder.").arg(QDir::toNativeSeparators(folder.filePath()));
    return {};
}

bool LocalPath::fileExists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

QString LocalPath::typedFolder(const QString &typed) const
{
    const QString path = typed.trimmed();
    // mid(1) drops only the "~", so "~/x" keeps the slash that joins it to the home folder.
    // "~name" is not expanded.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + path.mid(1));
    // A relative entry is resolved against the home folder, not the process's working directory.
    // Blank input stays empty.
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(path));
}

bool LocalPath::folderExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString LocalPath::nearestExistingFolder(const QString &path) const
{
    QString folder = typedFolder(path);
    while (!folder.isEmpty() && !folderExists(folder)) {
        const QString above = parentFolder(folder);
        // A parent equal to its child would loop forever, so it counts as having no parent and the
        // home folder is returned.
        folder = above == folder ? QString() : above;
    }
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString LocalPath::parentFolder(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || QDir(clean).isRoot())
        return {};
    return QFileInfo(clean).absolutePath();
}

}  // namespace rv::base
