// The user's signature: read once from its SVG or ZIP file, kept with the
// file's path and time, handed to every text render and dropped when the
// file is gone.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "document/ZipArchiveReader.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "text/SignatureIntake.h"

namespace {

QString tooLargeText()
{
    return svgConverter::tr("Signature file is too large.");
}

qint64 modifiedMs(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

svgConverter::SignatureReadResult convert(const QByteArray &bytes)
{
    svgConverter::SignatureReadResult result;
    const textbridge::SignatureParseResult parsed = textbridge::parseSignatureSvg(bytes);
    if (!parsed.ok) {
        result.error = QString::fromStdString(parsed.error);
        return result;
    }
    result.ok = true;
    result.data = QByteArray::fromStdString(parsed.pathData);
    result.measure = parsed.aspect;
    return result;
}

svgConverter::SignatureReadResult failure(const QString &error)
{
    svgConverter::SignatureReadResult result;
    result.error = error;
    return result;
}

svgConverter::SignatureReadResult readZip(QFile &file, const QString &path)
{
    rv::ZipArchiveReader zip(&file);
    if (!zip.open())
        return failure(svgConverter::tr("Could not read ZIP archive: %1").arg(path));
    QString error;
    const QString entry = textbridge::singleSvgEntryName(zip.fileNames(), error);
    if (entry.isEmpty())
        return failure(error);
    if (zip.fileSize(entry) > svgConverter::kMaxSignatureBytes)
        return failure(tooLargeText());
    // The reader also stops an entry that turns out larger than it declared.
    const QByteArray bytes = zip.extract(entry, svgConverter::kMaxSignatureBytes);
    if (bytes.isEmpty() && !zip.lastError().isEmpty())
        return failure(svgConverter::tr("Could not read ZIP archive: %1").arg(path));
    return convert(bytes);
}

}  // namespace

svgConverter::SignatureReadResult svgConverter::readSignatureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(tr("Could not open signature file: %1").arg(path));
    if (file.size() > kMaxSignatureBytes)
        return failure(tooLargeText());
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return readZip(file, path);
    const QByteArray bytes = file.read(kMaxSignatureBytes + 1);
    if (bytes.size() > kMaxSignatureBytes)
        return failure(tooLargeText());
    return convert(bytes);
}

void svgConverter::setSignatureData(const QByteArray &data)
{
    if (data == m_signatureData)
        return;
    m_signatureData = data;
    ++m_signatureRevision;
    emit templateEditContextChanged();
}

void svgConverter::forgetSignature()
{
    setSignatureData({});
    m_signatureMeasure = 0.0;
    m_signaturePathCached.clear();
    m_signatureFileTime = -1;
}

void svgConverter::ingestSignatureFile(const QString &path)
{
    // Decoded here only: the stored path is plain, so a literal "%xx" in a
    // file name survives later reads. A dialog's "file:" URL is decoded by
    // its own rules, once.
    const QString plain = path.startsWith(QLatin1String("file:"))
        ? rv::localPathFromUrlString(path)
        : QUrl::fromPercentEncoding(path.toUtf8());
    const SignatureReadResult read = readSignatureFile(plain);
    if (read.ok) {
        setSignatureData(read.data);
        m_signatureMeasure = read.measure;
        m_signaturePathCached = plain;
        m_signatureFileTime = modifiedMs(plain);
        if (m_settings)
            m_settings->setSignaturePath(plain);
        return;
    }
    const bool hadData = !m_signatureData.isEmpty();
    forgetSignature();
    if (m_settings)
        m_settings->setSignaturePath(QString());
    emit signatureRejected(read.error);
    if (hadData)
        onRenderOptionsChanged();
}

void svgConverter::clearSignature()
{
    forgetSignature();
    if (m_settings)
        m_settings->setSignaturePath(QString());
}

void svgConverter::refreshSignatureBytes()
{
    const QString path = m_settings ? m_settings->signaturePath() : QString();
    if (path.isEmpty()) {
        forgetSignature();
        return;
    }
    const qint64 time = modifiedMs(path);
    if (textbridge::isSameSignatureFile(
            path, time, m_signaturePathCached, m_signatureFileTime, !m_signatureData.isEmpty()))
        return;
    const SignatureReadResult read = readSignatureFile(path);
    if (read.ok) {
        setSignatureData(read.data);
        m_signatureMeasure = read.measure;
        m_signaturePathCached = path;
        m_signatureFileTime = time;
        return;
    }
    forgetSignature();
    m_settings->setSignaturePath(QString());
    // The setting is empty now, so later renders stay quiet.
    emit signatureRejected(read.error == tooLargeText()
            ? read.error
            : tr("Signature file is missing or unreadable — please re-select."));
}
