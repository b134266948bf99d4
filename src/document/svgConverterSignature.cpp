// The user's signature as the interface and every text render reach it; the
// signature file keeps it.
#include "document/SignatureFile.h"
#include "document/svgConverter.h"

SignatureFile &svgConverter::signatureFile() const
{
    return *m_signature;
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
