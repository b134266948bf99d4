#include "app/LocalPath.h"

#include "settings/LocalPathFromUrl.h"

namespace rv {

LocalPath::LocalPath(QObject *parent)
    : QObject(parent)
{ }

QString LocalPath::fromUrl(const QString &url) const
{
    return localPathFromUrlString(url);
}

}  // namespace rv
