#pragma once

#include <QJsonObject>
#include <QString>

namespace rv {

// The one writer of the queue's JSON files: an indented document written to
// a temporary file beside the target and renamed over it once it is all on
// disk. False when any step failed; the target is then left as it was.
[[nodiscard]] bool writeJsonAtomically(const QString &path, const QJsonObject &object);

// The JSON object in a file, or an empty object with ok false when the file
// can't be opened or doesn't hold a JSON object.
QJsonObject readJsonObject(const QString &path, bool *ok);

// Bytes of every regular file below a folder, hidden ones included; 0 when
// the folder doesn't exist.
qint64 folderBytesUsed(const QString &folder);

}  // namespace rv
