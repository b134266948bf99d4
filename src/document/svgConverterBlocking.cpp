// What blocks generation and export, said in one sentence, and the warnings
// about a document that generates anyway. Computed on every read.
#include <QMetaEnum>

#include <algorithm>

#include "document/FontSelection.h"
#include "document/GenerationResults.h"
#include "document/MergeTexts.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"

namespace {

// Sentences shown in a narrow status line keep to these lengths.
constexpr int kBlockingTextChars = 63;
constexpr int kMergeDetailChars = 49;

}  // namespace

svgConverter::Blocking svgConverter::blockingError() const
{
    if (m_fonts->unavailable())
        return {Font, fontBlockingMessage()};
    const bool cutShort = std::any_of(m_flowDocuments.begin(), m_flowDocuments.end(),
        [](const FlowDocumentEntry &entry) { return entry.pageCount >= kFlowPageCap && !entry.complete; });
    if (cutShort)
        return {PageLimit, tr("Text layout error: each document is limited to %1 pages").arg(kFlowPageCap)};
    if (!m_guard.mergeErrorMessage.isEmpty())
        return {m_guard.mergeErrorIsSignature ? Signature : MergeData, m_guard.mergeErrorMessage};
    if (mergeRangeFatal())
        return {MergeData, mergeBlockingMessage()};
    const MergePreflightFacts &facts = mergePreflight();
    if (facts.hasRun && facts.signatureBlocked)
        return {Signature, rv::firstMessageClipped(facts.signatureMessage, kBlockingTextChars)};
    if (m_guard.mergeErrorStored)
        return {m_guard.mergeErrorIsSignature ? Signature : MergeData, QString()};
    return {};
}

QString svgConverter::fontBlockingMessage() const
{
    const std::optional<FontSelection::UnavailableFont> &font = m_fonts->unavailable();
    if (!font)
        return {};
    QString prefix;
    switch (font->origin) {
    case FontSelection::UnavailableFont::Selection:
        prefix = tr("Font not available: ");
        break;
    case FontSelection::UnavailableFont::Project:
        prefix = tr("Project font not available: ");
        break;
    case FontSelection::UnavailableFont::Request:
        prefix = tr("Requested font not installed: ");
        break;
    default:
        break;
    }
    return prefix + rv::firstMessageClipped(font->fontName, kBlockingTextChars - int(prefix.size()));
}

QString svgConverter::mergeBlockingMessage() const
{
    const QString noCsv = QStringLiteral("No usable CSV for a document with merge fields");
    const MergePreflightFacts &facts = mergePreflight();
    QString detail;
    if (!m_settings || m_settings->textCsvFilePath().isEmpty()) {
        detail = noCsv;
    } else if (facts.csvValid && !facts.missingFields.isEmpty()) {
        detail = rv::firstMessageClipped(
            QStringLiteral("CSV missing column for field: %1").arg(facts.missingFields.first()),
            kMergeDetailChars);
    } else if (facts.csvValid) {
        detail = QStringLiteral("CSV has %1 rows").arg(facts.csvRowCount);
    } else {
        detail
            = rv::firstMessageClipped(facts.csvError.isEmpty() ? noCsv : facts.csvError, kMergeDetailChars);
    }
    return QStringLiteral("merge failed: %1").arg(detail);
}

QString svgConverter::blockingErrorKind() const
{
    return QString::fromLatin1(QMetaEnum::fromType<BlockingKind>().valueToKey(blockingError().kind));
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
    return m_hasContent && !(m_settings && m_settings->textPreviewMerge() && mergeRangeFatal());
}
