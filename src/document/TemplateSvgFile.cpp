/*
 * Resolves the given text to a local file name, then hands the SVG bytes to the shared
 * file-replacing writer. Each refusal or write error leaves through one small helper, which
 * returns false and fills in the message only if the caller asked for one.
 */
#include "document/TemplateSvgFile.h"

#include "base/FileReplacing.h"
#include "base/LocalPathFromUrl.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace rv::document {

namespace {

bool fail(const QString &why, QString *error)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool writeTemplateSvgFile(const QString &pathOrUrl, const std::string &svg, QString *error)
{
    // Two letters at least, so that a Windows drive ("C:/x.svg") stays a path.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    QString path = pathOrUrl;
    const QRegularExpressionMatch match = scheme.match(pathOrUrl);
    if (match.hasMatch()) {
        if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return fail(
                QCoreApplication::translate("TemplateSvgFile", "Only local files can be saved."), error);
        // A URL such as "file:/tmp/a.svg" has no double slash, so it goes through QUrl and comes
        // out as "/tmp/a.svg".
        path = pathOrUrl.startsWith(QLatin1String("file://"))
            ? rv::base::localPathFromUrlString(pathOrUrl)
            : QUrl(pathOrUrl, QUrl::TolerantMode).toLocalFile();
    }
    // This also catches a file URL that yields no local path.
    if (path.isEmpty())
        return fail(QCoreApplication::translate("TemplateSvgFile", "No file name was given."), error);
    const QByteArray bytes = QByteArray::fromStdString(svg);
    QString why;
    if (!rv::base::writeFileReplacing(
            path, [&bytes] { return bytes; }, &why))
        return fail(why, error);
    return true;
}

}  // namespace rv::document
