// What blocks generation and export, as the blocking rules say it, and the
// warnings about a document that generates anyway. Computed on every read.
#include <QMetaEnum>

#include "document/BlockingRules.h"
#include "document/GenerationResults.h"
#include "document/MergeRows.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"

static_assert(int(svgConverter::None) == BlockingRules::None
    && int(svgConverter::PageLimit) == BlockingRules::PageLimit
    && int(svgConverter::MergeData) == BlockingRules::MergeData
    && int(svgConverter::Signature) == BlockingRules::Signature
    && int(svgConverter::Font) == BlockingRules::Font);

BlockingRules &svgConverter::blockingRules() const
{
    return *m_blocking;
}

QString svgConverter::blockingErrorMessage() const
{
    return m_blocking->current().message;
}

QString svgConverter::blockingErrorKind() const
{
    return QString::fromLatin1(QMetaEnum::fromType<BlockingKind>().valueToKey(m_blocking->current().kind));
}

bool svgConverter::blockingErrorIsSignature() const
{
    return m_blocking->current().kind == BlockingRules::Signature;
}

bool svgConverter::canGenerate() const
{
    return m_blocking->current().kind == BlockingRules::None;
}

QStringList svgConverter::warningMessages() const
{
    QStringList messages;
    // What the last program of this page lost to the margins comes first: it is missing from the paper.
    if ((m_generator.resultFlags & DrawingClipped) && m_image && m_generator.document == m_image)
        messages << GenerationResults::drawingClippedText(m_generator.clippedLength);
    const bool text = m_documentWarnings.contains(0);
    const bool bitmap = m_documentWarnings.contains(1);
    if (text && bitmap)
        messages << tr("Document contains un-rendered text and bitmap elements");
    else if (text)
        messages << tr("This SVG contains un-rendered text elements");
    else if (bitmap)
        messages << tr("This SVG contains un-rendered bitmap elements");
    return messages;
}

bool svgConverter::hasPlottableContent() const
{
    return m_hasContent && !(m_settings && m_settings->textPreviewMerge() && m_merge->rangeFatal());
}
