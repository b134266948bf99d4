/*
 * Reads and writes the queue's files as a whole and adds up the size of a folder. Both writers
 * hand their content as a callback to the same replacing writer, and failures come back through
 * the return value or the ok flag.
 */
#include "queue/QueueFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "base/FileReplacing.h"

namespace rv::queue {

bool writeJsonAtomically(const QString &path, const QJsonObject &object)
{
    return rv::base::writeFileReplacing(
        path, [&object] { return QJsonDocument(object).toJson(QJsonDocument::Indented); });
}

bool writeBytesAtomically(const QString &path, const QByteArray &bytes)
{
    return rv::base::writeFileReplacing(path, [&bytes] { return bytes; });
}

// An empty file gives an empty array, which callers can tell from the nullopt of a file that
// didn't open.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// ok is written at once and must not be null.
QJsonObject readJsonObject(const QString &path, bool *ok)
{
    *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON isn't enough: "[]" parses without error but is refused, as it holds no object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    *ok = true;
    return document.object();
}

qint64 folderBytesUsed(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    qint64 total = 0;
    // Links are left out, so a linked file's bytes don't count as the folder's own.
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

}  // namespace rv::queue
