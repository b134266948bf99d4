#pragma once

#include "base/ReplacingFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace rv::base {

// Writes a file through a temporary file beside it that replaces the target
// only once every byte has reached the disk: a failed write, flush or rename
// leaves an existing file as it was and no temporary file behind. Writers
// that stream (an archive, a copied log) write to device(); finalize() then
// says whether it all worked. The write itself is a ReplacingFile: a
// temporary that a killed process left behind is found and removed by the
// stray-temporary sweep, at start-up in the application's folders and in any
// folder when the next replacing write goes there.
class FileReplacer
{
public:
    using Kind = ReplacingFile::Kind;

    explicit FileReplacer(const QString &path, Kind kind = Kind::UserFile);
    FileReplacer(const FileReplacer &) = delete;
    FileReplacer &operator=(const FileReplacer &) = delete;

    QIODevice *device() { return &m_file; }
    // The temporary by its name, for a writer that can only open a file by
    // name itself (a printer); empty when none could be made.
    QString temporaryPath() const;
    // False once any write has failed; later writes are skipped.
    bool write(const QByteArray &bytes);
    // Records that the content couldn't be produced; finalize() then fails
    // with this reason and the target stays as it was.
    void setFailed(const QString &reason);
    bool hasFailed() const { return !m_failure.isEmpty(); }

    // Replaces the target. On failure errorString (when given) names the
    // file and the cause.
    [[nodiscard]] bool finalize(QString *errorString = nullptr);

private:
    bool fail(const QString &reason, QString *errorString);

    QString m_path;
    // None when the path can't name a file.
    std::optional<ReplacingFile> m_replacing;
    QFile m_file;
    QString m_failure;
};

// The bytes makeBytes gives, written with a FileReplacer; makeBytes runs only
// once the target is open.
[[nodiscard]] bool writeFileReplacing(const QString &path, const std::function<QByteArray()> &makeBytes,
    QString *errorString = nullptr, FileReplacer::Kind kind = FileReplacer::Kind::UserFile);

}  // namespace rv::base
