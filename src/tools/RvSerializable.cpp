/*
 * Passes the virtual toJson and fromJson through files, so a subclass gets saving and loading by
 * supplying those two.
 */
#include "tools/RvSerializable.h"

#include <QFile>
#include <QJsonDocument>

#include "base/FileReplacing.h"

namespace rv::tools {

bool RvSerializable::saveJsonToFile(const QString &path, QString *errorString)
{
    return writeJsonFile(
        path, [this] { return toJson(); }, errorString);
}

bool RvSerializable::writeJsonFile(
    const QString &path, const std::function<QJsonObject()> &makeJson, QString *errorString)
{
    return rv::base::writeFileReplacing(
        path, [&makeJson] { return QJsonDocument(makeJson()).toJson(QJsonDocument::Indented); }, errorString);
}

bool RvSerializable::loadJsonFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // A top-level array parses without error but arrives here as an empty object, so fromJson
    // decides whether that is acceptable. An empty file has already failed as a parse error.
    return fromJson(document.object());
}

}  // namespace rv::tools
