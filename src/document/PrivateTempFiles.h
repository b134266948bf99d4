#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFileDevice;

namespace rv::document {

// The per-user folder below the temporary location that holds files carrying
// outside data (merge payloads, clipboard contents). Created with mode 0700;
// a symbolic link or a folder of another user at its place is refused, and
// then the result is empty.
QString privateTempFolder();

// The current milliseconds since the epoch as decimal text: the stamp that
// temporary names carry for the start-up sweep.
QString tempFileStamp();

// Creates "<private folder>/<prefix>XXXXXX-<stamp>.<suffix>" exclusively
// (unpredictable part, mode 0600) and lets `write` fill it. Returns the path,
// or an empty string when the file could not be created or written; a failed
// write leaves no file behind.
QString writePrivateTempFile(const QString &prefix, const QString &stamp, const QString &suffix,
    const std::function<bool(QFileDevice &)> &write);
QString writePrivateTempFile(
    const QString &prefix, const QString &stamp, const QString &suffix, const QByteArray &bytes);

}  // namespace rv::document
