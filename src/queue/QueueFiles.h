#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace rv::queue {

// The one writer of the queue's JSON files: an indented document written to
// a temporary file beside the target and renamed over it once it is all on
// disk. False when any step failed; the target is then left as it was.
[[nodiscard]] bool writeJsonAtomically(const QString &path, const QJsonObject &object);

// The same write for raw bytes (payloads, staged files).
[[nodiscard]] bool writeBytesAtomically(const QString &path, const QByteArray &bytes);

// A file's whole content, or nothing when it can't be opened.
std::optional<QByteArray> readWholeFile(const QString &path);

// "<folder>/<name>".
inline QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// The JSON object in a file, or an empty object with ok false when the file
// can't be opened or doesn't hold a JSON object.
QJsonObject readJsonObject(const QString &path, bool *ok);

// Bytes of every regular file below a folder, hidden ones included; 0 when
// the folder doesn't exist.
qint64 folderBytesUsed(const QString &folder);

}  // namespace rv::queue
