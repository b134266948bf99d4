#include "tools/RvSerializable.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

bool RvSerializable::saveJsonToFile(const QString &path)
{
    return writeJsonFile(path, [this] { return toJson(); });
}

bool writeFileReplacing(const QString &path, const std::function<QByteArray()> &makeBytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = makeBytes();
    // Flushed here because Qt 6.4's commit ignores a failure of its own final
    // flush (a full disk) and renames the short file over the target.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RvSerializable::writeJsonFile(const QString &path, const std::function<QJsonObject()> &makeJson)
{
    return writeFileReplacing(
        path, [&makeJson] { return QJsonDocument(makeJson()).toJson(QJsonDocument::Indented); });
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
    return fromJson(document.object());
}
