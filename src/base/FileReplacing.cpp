#include "base/FileReplacing.h"

#include "base/NativePath.h"
#include "base/StrayTemporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace rv::base {

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A link is followed, so the file it leads to is replaced and the link stays.
// Nothing for a name the file system can't be given exactly: its encoded
// bytes (cut at a NUL, or with a stand-in for an unencodable character)
// would name another file.
std::optional<std::string> replacedFile(const QString &path)
{
    const QFileInfo info(path);
    return nativePath(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
}

}  // namespace

FileReplacer::FileReplacer(const QString &path, Kind kind)
    : m_path(path)
    , m_kind(kind)
{
    const std::optional<std::string> target = replacedFile(path);
    if (!target) {
        m_failure = QCoreApplication::translate(
            "FileReplacer", "the name can't be represented in the file system's encoding");
        return;
    }
    if (kind == Kind::UserFile)
        removeStrayTemporariesBeside(*target);
    m_temporary.emplace(*target);
    if (!m_temporary->isOpen())
        m_failure = reasonOf(m_temporary->error());
    else if (!m_file.open(m_temporary->fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        m_failure = m_file.errorString();
}

QString FileReplacer::temporaryPath() const
{
    if (!m_temporary || !m_temporary->isOpen())
        return {};
    return QFile::decodeName(QByteArray::fromStdString(m_temporary->path()));
}

bool FileReplacer::write(const QByteArray &bytes)
{
    if (hasFailed())
        return false;
    if (m_file.write(bytes) == bytes.size())
        return true;
    m_failure = m_file.errorString();
    return false;
}

void FileReplacer::setFailed(const QString &reason)
{
    if (!hasFailed())
        m_failure = reason;
}

bool FileReplacer::finalize(QString *errorString)
{
    if (hasFailed())
        return fail(m_failure, errorString);
    if (!m_file.flush())
        return fail(m_file.errorString(), errorString);
    m_file.close();
    const auto sync = m_kind == Kind::UserFile ? LockedTemporary::Sync::Data : LockedTemporary::Sync::None;
    if (!m_temporary->commit(sync))
        return fail(reasonOf(m_temporary->error()), errorString);
    return true;
}

bool FileReplacer::fail(const QString &reason, QString *errorString)
{
    m_file.close();
    if (m_temporary)
        m_temporary->discard();
    if (errorString) {
        *errorString = QCoreApplication::translate("FileReplacer", "Couldn't save \"%1\": %2")
                           .arg(QDir::toNativeSeparators(m_path), reason);
    }
    return false;
}

bool writeFileReplacing(const QString &path, const std::function<QByteArray()> &makeBytes,
    QString *errorString, FileReplacer::Kind kind)
{
    FileReplacer file(path, kind);
    if (!file.hasFailed())
        file.write(makeBytes());
    return file.finalize(errorString);
}

}  // namespace rv::base
