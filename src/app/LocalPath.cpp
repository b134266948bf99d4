/*
 * Stateless conversion between URL text and local paths.
 */
#include "app/LocalPath.h"

#include <QUrl>

#include "settings/LocalPathFromUrl.h"

namespace rv {

LocalPath::LocalPath(QObject *parent)
    : QObject(parent)
{ }

QString LocalPath::fromUrl(const QString &url) const
{
    return localPathFromUrlString(url);
}

QString LocalPath::toUrl(const QString &path) const
{
    // Full encoding writes "#" as "%23", so it cannot start a fragment.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

}  // namespace rv
