#include "settings/FileReplacing.h"

#include <QCoreApplication>
#include <QDir>

FileReplacer::FileReplacer(const QString &path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        m_failure = m_file.errorString();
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
    // Flushed here because Qt 6.4's commit ignores a failure of its own final
    // flush (a full disk) and would rename the short file over the target.
    if (!m_file.flush())
        return fail(m_file.errorString(), errorString);
    if (!m_file.commit())
        return fail(m_file.errorString(), errorString);
    return true;
}

bool FileReplacer::fail(const QString &reason, QString *errorString)
{
    // A commit after cancelling removes the temporary file at once.
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        (void)m_file.commit();
    }
    if (errorString) {
        *errorString = QCoreApplication::translate("FileReplacer", "Couldn't save \"%1\": %2")
                           .arg(QDir::toNativeSeparators(m_file.fileName()), reason);
    }
    return false;
}

bool writeFileReplacing(
    const QString &path, const std::function<QByteArray()> &makeBytes, QString *errorString)
{
    FileReplacer file(path);
    if (!file.hasFailed())
        file.write(makeBytes());
    return file.finalize(errorString);
}
