// The CSV data merge: the preflight of the document's merge fields against
// the CSV, its cache, the facts every text render reports and the texts the
// interface shows for merge problems.
#include <QFile>

#include "document/MergeTexts.h"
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

QStringList toStringList(const std::vector<std::string> &texts)
{
    QStringList list;
    list.reserve(qsizetype(texts.size()));
    for (const std::string &text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

bool hasTruncationWarning(const TextRenderResult &result)
{
    return std::any_of(result.warnings.cbegin(), result.warnings.cend(),
        [](const TextRenderWarning &warning) { return warning.code >= 200 && warning.code <= 299; });
}

}  // namespace

QString svgConverter::preflightCsvErrorMessage() const
{
    return rv::csvLoadErrorMessage(m_preflight.csvError);
}

QString svgConverter::preflightCsvErrorSummary() const
{
    return rv::csvErrorSummary(m_preflight.csvError);
}

QString svgConverter::preflightMissingFieldsMessage() const
{
    return rv::missingFieldsMessage(m_preflight.missingFields);
}

void svgConverter::notifyPreflightChanged()
{
    emit preflightResultChanged();
    emit blockingErrorChanged();
}

void svgConverter::resetMergePreflight()
{
    m_preflight = MergePreflightFacts {};
    m_preflightKey.reset();
    notifyPreflightChanged();
}

QByteArray svgConverter::expectedCsvHash() const
{
    return rowRangeSetsPageCount() ? QByteArray() : m_preflight.csvHash;
}

void svgConverter::recordSignatureFact()
{
    m_preflight.signatureFactSlot = mergeSlot();
    m_preflight.signatureFactRevision = m_textTemplates.revision(mergeSlot());
}

void svgConverter::storePreflightFacts(const textbridge::MergePreflightFacts &facts)
{
    const bool hadRun = m_preflight.hasRun;
    m_preflight.fieldNames = toStringList(facts.fieldNames);
    m_preflight.missingFields = toStringList(facts.missingFields);
    m_preflight.csvColumns = toStringList(facts.csvColumns);
    m_preflight.csvRowCount = facts.csvRowCount;
    m_preflight.maxFutureOffset = facts.maxRowOffset;
    m_preflight.csvValid = facts.csvValid;
    m_preflight.csvError = QString::fromStdString(facts.csvProblem);

    // While the row range alone sets the page count no page carries a CSV hash.
    const bool rangeOnly
        = m_settings && m_settings->textDataMergeEnabled() && hadRun && m_preflight.fieldNames.isEmpty();
    const QByteArray previous = rangeOnly ? QByteArray() : m_preflight.csvHash;
    m_preflight.csvHash = QByteArray::fromStdString(facts.csvContentHash);
    invalidateMergeCachesOnCsvChange(previous);

    m_preflight.signatureBlocked = facts.hasSoftWarnings;
    m_preflight.signatureMessage = QString::fromStdString(facts.softWarnings);
    m_preflight.usesSignatureTokens = facts.hasSignatureFields;
    recordSignatureFact();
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
    if (m_preflight.cacheValid && m_preflight.slot == mergeSlot() && m_preflightKey == key) {
        ensureSignatureTokensFact();
        return;
    }
    const std::string svg = getCurrentSvgSource();
    // Without facts signature handling is never skipped.
    if (svg.empty()) {
        m_preflight.usesSignatureTokens = true;
        recordSignatureFact();
        return;
    }
    const textbridge::MergePreflightFacts facts
        = textbridge::preflightMergeWithFonts(svg, settings.csvFilePath, textRenderRequestFrom(settings));
    if (!facts.completed) {
        qCWarning(logSvg).noquote() << "ensureMergePreflight: preflight failed:"
                                    << QString::fromStdString(facts.error);
        m_preflight.usesSignatureTokens = true;
        recordSignatureFact();
        return;
    }
    storePreflightFacts(facts);
    m_preflight.hasRun = true;
    m_preflight.cacheValid = true;
    m_preflight.slot = mergeSlot();
    m_preflightKey = key;
    notifyPreflightChanged();
}

void svgConverter::ensureSignatureTokensFact()
{
    TextEngineExecutor::SuspendScope suspended;
    const int slot = mergeSlot();
    const std::optional<std::int32_t> revision = m_textTemplates.revision(slot);
    if (revision && m_preflight.signatureFactRevision == revision && m_preflight.signatureFactSlot == slot)
        return;
    const rv::TextContent *content = m_textTemplates.find(slot);
    if (!content || !m_textDocument)
        return;
    const std::string svg = m_textDocument->generateSvgFor(*content);
    if (svg.empty())
        return;
    if (svg.find("{{") == std::string::npos) {
        m_preflight.usesSignatureTokens = false;
    } else {
        const textbridge::MergePreflightFacts facts = textbridge::preflightMergeWithFonts(
            svg, std::string(), textRenderRequestFrom(textRenderSettings()));
        if (facts.completed) {
            m_preflight.usesSignatureTokens = facts.hasSignatureFields;
        } else {
            qCWarning(logSvg).noquote()
                << "ensureSignatureTokensFact: preflight failed:" << QString::fromStdString(facts.error);
            m_preflight.usesSignatureTokens = true;
        }
    }
    recordSignatureFact();
}

std::optional<svgConverter::CachedMergeFacts> svgConverter::cachedMergePreflight()
{
    if (!m_preflight.cacheValid || m_preflight.slot != mergeSlot() || m_preflightKey != mergePreflightKey())
        return std::nullopt;
    return CachedMergeFacts {!m_preflight.fieldNames.isEmpty() || m_preflight.usesSignatureTokens,
        m_preflight.maxFutureOffset + 1};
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
    QVariantMap answer;
    answer.insert(QStringLiteral("hasFields"), facts.hasFields);
    answer.insert(QStringLiteral("rowCount"), facts.csvRowCount);
    answer.insert(QStringLiteral("csvValid"), facts.csvValid);
    answer.insert(QStringLiteral("fieldNames"), toStringList(facts.fieldNames));
    answer.insert(QStringLiteral("missingFields"), toStringList(facts.missingFields));
    return answer;
}

void svgConverter::applyMergeFactsFromRender(
    const TextRenderResult &result, const QString &csvPath, bool keepFieldFacts)
{
    if (!result.mergePreflightRan)
        return;
    if (!keepFieldFacts) {
        m_preflight.fieldNames = toStringList(result.fieldNames);
        m_preflight.missingFields = toStringList(result.missingFields);
        m_preflight.maxFutureOffset = result.maxRowOffset;
        m_preflight.cacheValid = true;
        m_preflight.slot = mergeSlot();
        m_preflightKey = mergePreflightKey();
        m_preflight.usesSignatureTokens = result.hasSignatureFields;
    }
    m_preflight.csvColumns = toStringList(result.csvColumns);
    m_preflight.csvRowCount = result.csvRowCount;
    m_preflight.csvValid = result.csvValid;
    m_preflight.csvError = QString::fromStdString(result.csvProblem);
    m_preflight.hasRun = true;
    m_preflight.signatureBlocked = result.hasSoftWarnings;
    m_preflight.signatureMessage = QString::fromStdString(result.softWarnings);

    const bool rangeOnly
        = m_settings && m_settings->textDataMergeEnabled() && m_preflight.fieldNames.isEmpty();
    const QByteArray previous = rangeOnly ? QByteArray() : m_preflight.csvHash;
    m_preflight.csvHash = QByteArray::fromStdString(result.csvContentHash);
    invalidateMergeCachesOnCsvChange(previous);

    if (!m_preflight.csvValid && !csvPath.isEmpty())
        qCWarning(logSvg).noquote() << "CSV preflight failed for file:" << csvPath;
    notifyPreflightChanged();
}

void svgConverter::setStepSizeFromRender(const TextRenderResult &result, bool fromTextContent)
{
    m_stepSize = fromTextContent ? m_preflight.maxFutureOffset + 1 : result.rowsPerPage;
    emit pageStateChanged();
}

void svgConverter::applyCsvPreviewFromRender(const TextRenderResult &result, bool wanted)
{
    if (!wanted)
        return;
    m_csvPreviewColumns = toStringList(result.csvPreviewHeader);
    m_csvPreviewRows.clear();
    for (const std::vector<std::string> &row : result.csvPreviewRows)
        m_csvPreviewRows.append(toStringList(row));
    m_csvPreviewTotalRows = result.csvPreviewRowCount;
    m_csvPreviewFirstRowIndex = result.csvPreviewFirstRow;
    if (!result.csvPreviewValid && !result.csvPreviewProblem.empty())
        qCWarning(logSvg).noquote() << "CSV readCsvRange error:"
                                    << QString::fromStdString(result.csvPreviewProblem);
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
    m_preflight.csvHash.clear();
    invalidateMergeCachesOnCsvChange(previous);
    resetMergePreflight();
    m_settings->setTextCsvFilePath(QString());
}
