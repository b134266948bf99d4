// The user's signature as the interface and every text render reach it; the
// signature file keeps it.
#include "document/SignatureFile.h"
#include "document/svgConverter.h"

void svgConverter::refreshSignatureBytes()
{
    m_signature->refresh();
}

const QByteArray &svgConverter::signatureData() const
{
    return m_signature->data();
}

double svgConverter::signatureMeasure() const
{
    return m_signature->measure();
}

quint64 svgConverter::signatureRevision() const
{
    return m_signature->revision();
}

QString svgConverter::signaturePathCached() const
{
    return m_signature->cachedPath();
}

qint64 svgConverter::signatureFileTime() const
{
    return m_signature->fileTime();
}

void svgConverter::ingestSignatureFile(const QString &path)
{
    if (m_signature->ingest(path))
        onRenderOptionsChanged();
}

void svgConverter::clearSignature()
{
    m_signature->clear();
}
