/*
 * Feeds content through a QFile into the temporary of a ReplacingFile, then commits or discards
 * it. The first failure is kept in m_failure, and a non-empty text there is the failed state that
 * write() and finalize() check. A caller writes, then calls finalize() once; the target is
 * replaced only there, and every failure in it goes through fail().
 */
#include "base/FileReplacing.h"

#include "base/NativePath.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace rv::base {

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

FileReplacer::FileReplacer(const QString &path, Kind kind)
    : m_path(path)
{
    // The encoded bytes of a name they can't carry exactly (cut at a NUL, or
    // with a stand-in for an unencodable character) would name another file.
    const std::optional<std::string> native = nativePath(path);
    if (!native) {
        m_failure = QCoreApplication::translate(
            "FileReplacer", "the name can't be represented in the file system's encoding");
        return;
    }
    // m_file borrows the descriptor: with DontCloseHandle, closing it leaves the descriptor open
    // for m_replacing to commit or discard.
    m_replacing.emplace(*native, kind);
    if (!m_replacing->isOpen())
        m_failure = reasonOf(m_replacing->error());
    else if (!m_file.open(m_replacing->fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        m_failure = m_file.errorString();
}

QString FileReplacer::temporaryPath() const
{
    if (!m_replacing || !m_replacing->isOpen())
        return {};
    return QFile::decodeName(QByteArray::fromStdString(m_replacing->temporaryPath()));
}

bool FileReplacer::write(const QByteArray &bytes)
{
    if (hasFailed())
        return false;
    // A short write counts as a failure too, not just the -1 of an error.
    if (m_file.write(bytes) == bytes.size())
        return true;
    m_failure = m_file.errorString();
    return false;
}

void FileReplacer::setFailed(const QString &reason)
{
    // The first reason wins, as later ones are often its consequences. The reason must not be
    // empty, since hasFailed() reads an empty text as success.
    if (!hasFailed())
        m_failure = reason;
}

bool FileReplacer::finalize(QString *errorString)
{
    if (hasFailed())
        return fail(m_failure, errorString);
    // QFile buffers, so an error such as a full disk may first show here; the flush has to succeed
    // before the commit.
    if (!m_file.flush())
        return fail(m_file.errorString(), errorString);
    m_file.close();
    if (!m_replacing->commit())
        return fail(reasonOf(m_replacing->error()), errorString);
    return true;
}

bool FileReplacer::fail(const QString &reason, QString *errorString)
{
    m_file.close();
    // There is nothing to discard when the name couldn't be encoded, as no ReplacingFile was made.
    if (m_replacing)
        m_replacing->discard();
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
    // Called after a failure as well, because finalize() is what discards the temporary and fills
    // in errorString.
    return file.finalize(errorString);
}

}  // namespace rv::base
