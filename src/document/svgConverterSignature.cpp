// The user's signature as the interface and every text render reach it; the
// signature file keeps it.
#include "document/SignatureFile.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

void svgConverter::ingestSignatureFile(const QString &path)
{
    if (d->signature->ingest(path))
        onRenderOptionsChanged();
}

void svgConverter::clearSignature()
{
    d->signature->clear();
}

}  // namespace rv::document
