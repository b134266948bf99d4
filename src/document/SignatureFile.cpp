/*
 * Reads a signature from an SVG file, or from a ZIP archive holding one, and caches the converted
 * path data. read() touches no state and reports failure in its result, while ingest() and
 * refresh() turn that result into the cache, the stored path and the signals. ingest() handles a
 * newly chosen file; refresh() follows the stored path and reads again only when the file seems to
 * have changed. A failed read empties the cache and the stored path together.
 */
#include "document/SignatureFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "base/LocalPathFromUrl.h"
#include "document/ZipArchiveReader.h"
#include "settings/JSettings.h"
#include "text/SignatureIntake.h"

namespace rv::document {

namespace {

// The single source of this message, because refresh() recognises the failure by comparing the
// error with it. A second wording elsewhere would break that match.
QString tooLargeText()
{
    return SignatureFile::tr("Signature file is too large.");
}

// A missing file gives -1, the same value forget() stores for having no file.
qint64 modifiedMs(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

SignatureFile::ReadResult convert(const QByteArray &bytes)
{
    SignatureFile::ReadResult result;
    const rv::text::SignatureParseResult parsed = rv::text::parseSignatureSvg(bytes);
    if (!parsed.ok) {
        result.error = QString::fromStdString(parsed.error);
        return result;
    }
    result.ok = true;
    result.data = QByteArray::fromStdString(parsed.pathData);
    result.measure = parsed.aspect;
    return result;
}

SignatureFile::ReadResult failure(const QString &error)
{
    SignatureFile::ReadResult result;
    result.error = error;
    return result;
}

SignatureFile::ReadResult readZip(QFile &file, const QString &path)
{
    ZipArchiveReader zip(&file);
    if (!zip.open())
        return failure(SignatureFile::tr("Could not read ZIP archive: %1").arg(path));
    QString error;
    const QString entry = rv::text::singleSvgEntryName(zip.fileNames(), error);
    if (entry.isEmpty())
        return failure(error);
    // The declared size is checked first, so an oversized entry is refused before anything is
    // unpacked.
    if (zip.fileSize(entry) > SignatureFile::kMaxBytes)
        return failure(tooLargeText());
    // The reader also stops an entry that turns out larger than it declared.
    const QByteArray bytes = zip.extract(entry, SignatureFile::kMaxBytes);
    // Empty bytes alone are no reader error: an entry that really is empty goes on to the parser,
    // which decides about it.
    if (bytes.isEmpty() && !zip.lastError().isEmpty())
        return failure(SignatureFile::tr("Could not read ZIP archive: %1").arg(path));
    return convert(bytes);
}

}  // namespace

SignatureFile::ReadResult SignatureFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(tr("Could not open signature file: %1").arg(path));
    if (file.size() > kMaxBytes)
        return failure(tooLargeText());
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return readZip(file, path);
    // Asks for one byte above the limit, so a file that grew after the size check shows itself by
    // filling that byte, without being read whole.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return failure(tooLargeText());
    return convert(bytes);
}

SignatureFile::SignatureFile(QObject *parent)
    : QObject(parent)
{ }

void SignatureFile::setData(const QByteArray &data)
{
    // Equal data leaves the revision alone and sends no signal, so reading an unchanged signature
    // again causes no work for listeners.
    if (data == m_data)
        return;
    m_data = data;
    ++m_revision;
    emit dataChanged();
}

void SignatureFile::take(const ReadResult &read, const QString &path, qint64 fileTime)
{
    setData(read.data);
    m_measure = read.measure;
    m_cachedPath = path;
    m_fileTime = fileTime;
}

void SignatureFile::forget()
{
    setData({});
    m_measure = 0.0;
    m_cachedPath.clear();
    m_fileTime = -1;
}

// The result does not mean success: it is true only when a failed read discarded a signature that
// was loaded before. Success returns false, and the reason for a failure travels through
// rejected().
bool SignatureFile::ingest(const QString &path)
{
    // Decoded here only: the stored path is plain, so a literal "%xx" in a
    // file name survives later reads. A dialog's "file:" URL is decoded by
    // its own rules, once.
    const QString plain = path.startsWith(QLatin1String("file:")) ? rv::base::localPathFromUrlString(path)
                                                                  : QUrl::fromPercentEncoding(path.toUtf8());
    const ReadResult read = SignatureFile::read(plain);
    if (read.ok) {
        take(read, plain, modifiedMs(plain));
        if (m_settings)
            m_settings->setSignaturePath(plain);
        return false;
    }
    // Has to be noted before forget() empties the data.
    const bool hadData = !m_data.isEmpty();
    forget();
    if (m_settings)
        m_settings->setSignaturePath(QString());
    emit rejected(read.error);
    return hadData;
}

void SignatureFile::clear()
{
    forget();
    if (m_settings)
        m_settings->setSignaturePath(QString());
}

void SignatureFile::refresh()
{
    const QString path = m_settings ? m_settings->signaturePath() : QString();
    if (path.isEmpty()) {
        forget();
        return;
    }
    // Taken before the read, so if the file is written in between, the older time is cached and
    // the next refresh() sees a difference.
    const qint64 time = modifiedMs(path);
    if (rv::text::isSameSignatureFile(path, time, m_cachedPath, m_fileTime, !m_data.isEmpty()))
        return;
    const ReadResult read = SignatureFile::read(path);
    if (read.ok) {
        take(read, path, time);
        return;
    }
    forget();
    // The settings pointer needs no test here: without settings the path is empty and the function
    // has already returned.
    m_settings->setSignaturePath(QString());
    // The setting is empty now, so later renders stay quiet.
    emit rejected(read.error == tooLargeText()
            ? read.error
            : tr("Signature file is missing or unreadable — please re-select."));
}

}  // namespace rv::document
