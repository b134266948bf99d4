#include "base/LocalPathFromUrl.h"

#include <QUrl>

namespace rv::base {

namespace {

// "//c/dir/x.svg" is how a Windows drive path comes out of a "file:////c/..." URL.
bool isSlashedDrivePath(const QString &path)
{
    return path.size() >= 4 && path.startsWith(QLatin1String("//")) && path.at(2).isLetter()
        && path.at(3) == QLatin1Char('/');
}

}  // namespace

QString localPathFromUrlString(const QString &text)
{
    if (text.startsWith(QLatin1String("qrc:/")))
        return text.mid(3);
    if (!text.startsWith(QLatin1String("file://")))
        return text;
    const QString path = QUrl(text).toLocalFile();
    if (!isSlashedDrivePath(path))
        return path;
    return path.at(2).toUpper() + QLatin1Char(':') + path.mid(3);
}

}  // namespace rv::base
