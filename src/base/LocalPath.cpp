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
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (selected.isEmpty() || !selected.startsWith(folder))
        return QDir::cleanPath(selected);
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
    const QFileInfo folder(file.absolutePath());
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

}  // namespace rv::base
