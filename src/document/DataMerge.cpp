/*
 * Runs the checks of a document's merge fields against its CSV and passes what they find to the
 * shared merge rows, signalling the interface when the facts change. Preflights are keyed by their
 * inputs, so repeated calls cost little until something changes. Render results feed the same
 * rows, and truncation is reported once per streak. When the CSV is replaced or cleared, the
 * parked pages and flowed texts made from it are dropped.
 */
#include "document/DataMerge.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "document/ContentResolution.h"
#include "document/CsvDataRows.h"
#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "settings/TextRenderSettings.h"
#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/WarningCodes.h"

namespace rv::document {

namespace {

bool hasTruncationWarning(const rv::text::TextRenderResult &result)
{
    return std::any_of(
        result.warnings.cbegin(), result.warnings.cend(), [](const rv::text::TextRenderWarning &warning) {
            // Both ends belong to the range: 200 and 299 count as truncation, 300 does not.
            return warning.code >= 200 && warning.code <= 299;
        });
}

}  // namespace

DataMerge::DataMerge(const DocumentPages &pages, const DocumentContext &context, MergeRows &rows,
    const ContentResolution &content, FlowTexts &texts, PageSwitch &pageSwitch, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_rows(rows)
    , m_content(content)
    , m_texts(texts)
    , m_pageSwitch(pageSwitch)
    , m_ties(std::move(ties))
{ }

void DataMerge::resetPreflight()
{
    m_rows.reset();
    emit preflightChanged();
}

// Without a merge, or with facts already current, just the signature fact is brought up to date.
// Otherwise the document is checked against the CSV and the facts are stored under the key of the
// inputs.
void DataMerge::ensurePreflight()
{
    rv::text::TextEngineExecutor::SuspendScope suspended;
    const rv::settings::TextRenderSettings settings = m_ties.renderSettings();
    if (!settings.dataMergeEnabled) {
        ensureSignatureTokensFact();
        return;
    }
    const MergePreflightKey key = m_ties.inputsKey();
    if (m_rows.isCurrent(key)) {
        ensureSignatureTokensFact();
        return;
    }
    const std::string svg = m_ties.currentSvg();
    // Without facts signature handling is never skipped.
    if (svg.empty()) {
        m_rows.setSignatureTokensFact(true);
        return;
    }
    const rv::text::MergePreflightFacts facts = rv::text::preflightMergeWithFonts(
        svg, settings.csvFilePath, rv::text::textRenderRequestFrom(settings));
    if (!facts.completed) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "ensureMergePreflight: preflight failed:" << QString::fromStdString(facts.error);
        // The key is not marked current on failure, so the next call tries again; until then the
        // document is treated as having signature fields.
        m_rows.setSignatureTokensFact(true);
        return;
    }
    m_rows.storePreflight(facts);
    // The key was taken before the preflight ran, so the facts are filed under the inputs as they
    // stood at the start.
    m_rows.markCurrent(key);
    emit preflightChanged();
}

void DataMerge::ensureSignatureTokensFact()
{
    rv::text::TextEngineExecutor::SuspendScope suspended;
    const int slot = m_pages.documentSlot();
    const std::optional<std::int32_t> revision = m_content.templates().revision(slot);
    // The fact belongs to one slot and one template revision; another slot or a changed template
    // has it worked out anew.
    if (m_rows.signatureFactCurrent(slot, revision))
        return;
    const std::string svg = m_ties.templateSvg(slot);
    // Without template text there is nothing to judge, so the fact stays as it was.
    if (svg.empty())
        return;
    // Merge fields open with two braces, so a plain search spares the preflight for text that has
    // none.
    if (svg.find("{{") == std::string::npos) {
        m_rows.setSignatureTokensFact(false);
        return;
    }
    const rv::text::MergePreflightFacts facts = rv::text::preflightMergeWithFonts(
        svg, std::string(), rv::text::textRenderRequestFrom(m_ties.renderSettings()));
    if (!facts.completed)
        qCWarning(rvsvgcore::logSvg).noquote()
            << "ensureSignatureTokensFact: preflight failed:" << QString::fromStdString(facts.error);
    // A failed preflight counts as having signature fields, so signature handling is not skipped
    // by mistake.
    m_rows.setSignatureTokensFact(!facts.completed || facts.hasSignatureFields);
}

// Runs a fresh preflight on each call and leaves the merge rows untouched: nothing is stored and
// no signal is sent. The first check that fails supplies the one error returned.
QVariantMap DataMerge::preflightAnswer()
{
    rv::text::TextEngineExecutor::SuspendScope suspended;
    const auto failed = [](const QString &error) { return QVariantMap {{QStringLiteral("error"), error}}; };
    if (!m_context.hasText())
        return failed(QStringLiteral("Current document has no text content to merge"));
    QString error;
    const std::optional<std::string> source = m_ties.sourceText(&error);
    if (!source)
        return failed(error);
    const rv::settings::TextRenderSettings settings = m_ties.renderSettings();
    if (settings.csvFilePath.empty())
        return failed(QStringLiteral("No CSV file selected"));
    const rv::text::MergePreflightFacts facts = rv::text::preflightMergeWithFonts(
        *source, settings.csvFilePath, rv::text::textRenderRequestFrom(settings));
    if (!facts.completed)
        return failed(QString::fromStdString(facts.error));
    return MergeRows::preflightAnswer(facts);
}

void DataMerge::takeRenderFacts(
    const rv::text::TextRenderResult &result, const QString &csvPath, bool keepFieldFacts)
{
    // The rows report whether anything changed, which spares the interface a signal after a render
    // that brought no news.
    if (m_rows.takeRenderFacts(result, csvPath, keepFieldFacts))
        emit preflightChanged();
}

void DataMerge::takeCsvPreview(const rv::text::TextRenderResult &result, bool wanted)
{
    if (!wanted)
        return;
    m_rows.takeCsvPreview(result);
    emit csvPreviewChanged();
}

void DataMerge::noteTruncation(const rv::text::TextRenderResult &result)
{
    const bool truncated = hasTruncationWarning(result);
    // For renders that are truncated, truncated, fitting, truncated, the toast appears at the
    // first and the fourth.
    if (truncated && !m_truncationNoticeShown)
        emit toast(QCoreApplication::translate("svgConverter",
            "Text is too long to fit the area even at the smallest size; some text was truncated."));
    m_truncationNoticeShown = truncated;
}

void DataMerge::logFatalWarnings(const QString &label, const rv::text::TextRenderResult &result)
{
    for (const rv::text::TextRenderWarning &warning : result.warnings) {
        if (rv::text::isErrorCode(warning.code))
            qCWarning(rvsvgcore::logSvg).noquote()
                << label + QStringLiteral(": text engine reported a fatal warning:")
                << QString::fromStdString(warning.message);
    }
}

// Callers read the previous hash before they change the rows; it is compared here with the hash
// the rows expect now. Equal hashes, or a document that merges no fields, leave the pages alone.
void DataMerge::csvHashReplaced(const QByteArray &previousCsvHash)
{
    const QByteArray current = m_rows.expectedCsvHash();
    if (previousCsvHash == current || m_rows.mergesNoFields())
        return;
    // Only merge batches and flow merges go on to drop their texts and parked pages.
    const DocumentKinds::DocumentMode mode = m_pages.mode();
    if (mode != DocumentKinds::MergeBatch && mode != DocumentKinds::FlowMerge)
        return;
    // Parked pages hold data of the old CSV: they are rendered again when needed.
    m_texts.cache().clear();
    m_pageSwitch.invalidateParked();
}

void DataMerge::clearCsv()
{
    if (!m_settings || m_settings->textCsvFilePath().isEmpty())
        return;
    // Read before it is forgotten, since csvHashReplaced() needs the old value to see a change.
    const QByteArray previous = m_rows.expectedCsvHash();
    m_rows.forgetCsvHash();
    csvHashReplaced(previous);
    // Comes after csvHashReplaced(), which still asks the rows whether the document merges any
    // fields; the reset forgets those facts.
    resetPreflight();
    m_settings->setTextCsvFilePath(QString());
}

void DataMerge::applyPayloadRowRange(const QString &csvPath)
{
    // Accepts both a file URL and a plain path; a plain path is used unchanged.
    const QString path = csvPath.startsWith(QLatin1String("file://")) ? QUrl(csvPath).toLocalFile() : csvPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(rvsvgcore::logSvg) << "applyPayloadRowRange: cannot read the payload CSV";
        // An unreadable file leaves the row range as it was.
        return;
    }
    // A header with 12 records sets the range 1 to 12, and a header alone sets 1 to 1.
    setMergeRowRangeToAllRows(m_settings, file.readAll());
}

}  // namespace rv::document
