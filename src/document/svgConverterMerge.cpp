// The CSV data merge as the controller runs it: the preflights of the
// document's merge fields against the CSV and the reactions to every text
// render. What they find is kept by the merge rows.
#include <QFile>

#include "document/MergeRows.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/WarningCodes.h"

#include <cmath>

namespace {

bool hasTruncationWarning(const TextRenderResult &result)
{
    return std::any_of(result.warnings.cbegin(), result.warnings.cend(),
        [](const TextRenderWarning &warning) { return warning.code >= 200 && warning.code <= 299; });
}

}  // namespace

const svgConverter::MergePreflightFacts &svgConverter::mergePreflight() const
{
    return m_merge->facts();
}

QStringList svgConverter::preflightFieldNames() const
{
    return m_merge->facts().fieldNames;
}

QStringList svgConverter::preflightCsvColumns() const
{
    return m_merge->facts().csvColumns;
}

QStringList svgConverter::preflightMissingFields() const
{
    return m_merge->facts().missingFields;
}

int svgConverter::preflightCsvRowCount() const
{
    return m_merge->facts().csvRowCount;
}

int svgConverter::preflightMaxFutureOffset() const
{
    return m_merge->facts().maxFutureOffset;
}

bool svgConverter::preflightCsvValid() const
{
    return m_merge->facts().csvValid;
}

QString svgConverter::preflightCsvErrorMessage() const
{
    return m_merge->csvErrorMessage();
}

QString svgConverter::preflightCsvErrorSummary() const
{
    return m_merge->csvErrorSummary();
}

bool svgConverter::preflightHasRun() const
{
    return m_merge->facts().hasRun;
}

bool svgConverter::preflightSignatureBlocked() const
{
    return m_merge->facts().signatureBlocked;
}

QString svgConverter::preflightSignatureMessage() const
{
    return m_merge->facts().signatureMessage;
}

QString svgConverter::preflightMissingFieldsMessage() const
{
    return m_merge->missingFieldsMessage();
}

QStringList svgConverter::csvPreviewColumns() const
{
    return m_merge->previewColumns();
}

QVariantList svgConverter::csvPreviewRows() const
{
    return m_merge->previewRows();
}

int svgConverter::csvPreviewTotalRows() const
{
    return m_merge->previewTotalRows();
}

int svgConverter::csvPreviewFirstRowIndex() const
{
    return m_merge->previewFirstRowIndex();
}

QByteArray svgConverter::csvHash() const
{
    return m_merge->facts().csvHash;
}

void svgConverter::notifyPreflightChanged()
{
    emit preflightResultChanged();
    emit blockingErrorChanged();
}

void svgConverter::resetMergePreflight()
{
    m_merge->reset();
    notifyPreflightChanged();
}

QByteArray svgConverter::expectedCsvHash() const
{
    return m_merge->expectedCsvHash();
}

void svgConverter::ensureMergePreflight()
{
    TextEngineExecutor::SuspendScope suspended;
    const TextRenderSettings settings = textRenderSettings();
    if (!settings.dataMergeEnabled) {
        ensureSignatureTokensFact();
        return;
    }
    const MergePreflightKey key = mergePreflightKey();
    if (m_merge->isCurrent(key)) {
        ensureSignatureTokensFact();
        return;
    }
    const std::string svg = getCurrentSvgSource();
    // Without facts signature handling is never skipped.
    if (svg.empty()) {
        m_merge->setSignatureTokensFact(true);
        return;
    }
    const textbridge::MergePreflightFacts facts
        = textbridge::preflightMergeWithFonts(svg, settings.csvFilePath, textRenderRequestFrom(settings));
    if (!facts.completed) {
        qCWarning(logSvg).noquote() << "ensureMergePreflight: preflight failed:"
                                    << QString::fromStdString(facts.error);
        m_merge->setSignatureTokensFact(true);
        return;
    }
    m_merge->storePreflight(facts);
    m_merge->markCurrent(key);
    notifyPreflightChanged();
}

void svgConverter::ensureSignatureTokensFact()
{
    TextEngineExecutor::SuspendScope suspended;
    const int slot = mergeSlot();
    const std::optional<std::int32_t> revision = textTemplates().revision(slot);
    if (m_merge->signatureFactCurrent(slot, revision))
        return;
    const rv::TextContent *content = textTemplates().find(slot);
    if (!content || !m_textDocument)
        return;
    const std::string svg = m_textDocument->generateSvgFor(*content);
    if (svg.empty())
        return;
    if (svg.find("{{") == std::string::npos) {
        m_merge->setSignatureTokensFact(false);
        return;
    }
    const textbridge::MergePreflightFacts facts = textbridge::preflightMergeWithFonts(
        svg, std::string(), textRenderRequestFrom(textRenderSettings()));
    if (!facts.completed)
        qCWarning(logSvg).noquote() << "ensureSignatureTokensFact: preflight failed:"
                                    << QString::fromStdString(facts.error);
    m_merge->setSignatureTokensFact(!facts.completed || facts.hasSignatureFields);
}

std::optional<svgConverter::CachedMergeFacts> svgConverter::cachedMergePreflight()
{
    return m_merge->cachedFacts();
}

std::optional<std::string> svgConverter::mergeSourceText(QString *error)
{
    if (m_documentText == TextDocument && !m_inputSources.hasEffective(m_currentDocId)) {
        if (m_textDocument && !m_textDocument->svgBody().empty())
            return m_textDocument->generateSvg();
        *error = QStringLiteral("No text document content available");
        return std::nullopt;
    }
    const rv::TextDocumentLoadResult read = loadSourceFor(m_currentDocId, m_inputFile);
    if (!read.ok) {
        *error = QString::fromStdString(read.error);
        return std::nullopt;
    }
    return read.text;
}

QVariantMap svgConverter::preflightMerge()
{
    TextEngineExecutor::SuspendScope suspended;
    const auto failed = [](const QString &error) { return QVariantMap {{QStringLiteral("error"), error}}; };
    if (m_documentText == NoText)
        return failed(QStringLiteral("Current document has no text content to merge"));
    QString error;
    const std::optional<std::string> source = mergeSourceText(&error);
    if (!source)
        return failed(error);
    const TextRenderSettings settings = textRenderSettings();
    if (settings.csvFilePath.empty())
        return failed(QStringLiteral("No CSV file selected"));
    const textbridge::MergePreflightFacts facts
        = textbridge::preflightMergeWithFonts(*source, settings.csvFilePath, textRenderRequestFrom(settings));
    if (!facts.completed)
        return failed(QString::fromStdString(facts.error));
    return MergeRows::preflightAnswer(facts);
}

void svgConverter::applyMergeFactsFromRender(
    const TextRenderResult &result, const QString &csvPath, bool keepFieldFacts)
{
    if (m_merge->takeRenderFacts(result, csvPath, keepFieldFacts))
        notifyPreflightChanged();
}

void svgConverter::setStepSizeFromRender(const TextRenderResult &result, bool fromTextContent)
{
    m_stepSize = fromTextContent ? m_merge->rowsPerDocument() : result.rowsPerPage;
    emit pageStateChanged();
}

void svgConverter::applyCsvPreviewFromRender(const TextRenderResult &result, bool wanted)
{
    if (!wanted)
        return;
    m_merge->takeCsvPreview(result);
    emit csvPreviewDataChanged();
}

void svgConverter::updateTextOverflowScale(const TextRenderResult &result)
{
    if (!m_grouping)
        return;
    const double current = m_grouping->textOverflowScale;
    if (current == result.scale && !std::isnan(current) && !std::isnan(result.scale))
        return;
    m_grouping->textOverflowScale = result.scale;
    emit textOverflowScaleChanged();
}

void svgConverter::noteTextTruncation(const TextRenderResult &result)
{
    const bool truncated = hasTruncationWarning(result);
    if (truncated && !m_truncationNoticeShown)
        emit requestToast(
            tr("Text is too long to fit the area even at the smallest size; some text was truncated."));
    m_truncationNoticeShown = truncated;
}

void svgConverter::logFatalRenderWarnings(const QString &label, const TextRenderResult &result)
{
    for (const TextRenderWarning &warning : result.warnings) {
        if (textbridge::isErrorCode(warning.code))
            qCWarning(logSvg).noquote() << label + QStringLiteral(": text engine reported a fatal warning:")
                                        << QString::fromStdString(warning.message);
    }
}

void svgConverter::invalidateMergeCachesOnCsvChange(const QByteArray &previousCsvHash)
{
    const QByteArray current = expectedCsvHash();
    if (previousCsvHash == current || rowRangeSetsPageCount())
        return;
    if (m_documentMode != MergeBatch && m_documentMode != FlowMerge)
        return;
    // Parked pages hold data of the old CSV: they are rendered again when needed.
    clearFlowDocumentCache();
    invalidateParkedSnapshots();
}

void svgConverter::clearCsv()
{
    if (!m_settings || m_settings->textCsvFilePath().isEmpty())
        return;
    const QByteArray previous = expectedCsvHash();
    m_merge->forgetCsvHash();
    invalidateMergeCachesOnCsvChange(previous);
    resetMergePreflight();
    m_settings->setTextCsvFilePath(QString());
}
