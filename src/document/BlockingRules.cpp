/*
 * Picks the one reason that currently blocks output and words it for a narrow status line.
 * current() asks the fonts, the flow matrix, the guard and the merge rows in a fixed order and
 * returns at the first hit, so a later problem stays hidden until the earlier one is gone. The
 * collaborators are held by reference and must outlive the object, while the settings arrive later
 * through setSettings and are read just for the merge sentence.
 */
#include "document/BlockingRules.h"

#include "document/FlowMatrix.h"
#include "document/FontSelection.h"
#include "document/GenerationGuard.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "settings/JSettings.h"

namespace rv::document {

namespace {

// Sentences shown in a narrow status line keep to these lengths.
constexpr int kBlockingTextChars = 63;
// The 63 characters of the line less the 14 of "merge failed: ", which mergeMessage puts in front.
constexpr int kMergeDetailChars = 49;

}  // namespace

BlockingRules::BlockingRules(const FontSelection &fonts, const MergeRows &merge, const GenerationGuard &guard,
    const FlowMatrix &matrix, int flowPageCap)
    : m_fonts(fonts)
    , m_merge(merge)
    , m_guard(guard)
    , m_matrix(matrix)
    , m_flowPageCap(flowPageCap)
{ }

BlockingRules::Block BlockingRules::current() const
{
    if (m_fonts.unavailable())
        return {DocumentKinds::Font, fontMessage()};
    if (m_matrix.anyDocumentCutShort())
        return {DocumentKinds::PageLimit,
            tr("Text layout error: each document is limited to %1 pages").arg(m_flowPageCap)};
    // A latched message outranks the live merge checks below, so the failure already recorded
    // keeps its wording.
    const GenerationGuard::State &latched = m_guard.state();
    if (!latched.mergeErrorMessage.isEmpty())
        return {latched.mergeErrorIsSignature ? DocumentKinds::Signature : DocumentKinds::MergeData, latched.mergeErrorMessage};
    if (m_merge.rangeFatal())
        return {DocumentKinds::MergeData, mergeMessage()};
    const MergePreflightFacts &facts = m_merge.facts();
    // The signature facts count once a preflight has run.
    if (facts.hasRun && facts.signatureBlocked)
        return {DocumentKinds::Signature, firstMessageClipped(facts.signatureMessage, kBlockingTextChars)};
    // A stored failure without a message still blocks. Callers must therefore test the kind, since
    // the message can be empty.
    if (latched.mergeErrorStored)
        return {latched.mergeErrorIsSignature ? DocumentKinds::Signature : DocumentKinds::MergeData, QString()};
    return {};
}

QString BlockingRules::fontMessage() const
{
    const std::optional<FontSelection::UnavailableFont> &font = m_fonts.unavailable();
    if (!font)
        return {};
    QString prefix;
    switch (font->origin) {
    case DocumentKinds::Selection:
        prefix = tr("Font not available: ");
        break;
    case DocumentKinds::Project:
        prefix = tr("Project font not available: ");
        break;
    case DocumentKinds::Request:
        prefix = tr("Requested font not installed: ");
        break;
    default:
        break;
    }
    // The name gets what the translated prefix leaves over: the untranslated "Font not available:
    // " takes 20 characters, leaving 43.
    return prefix + firstMessageClipped(font->fontName, kBlockingTextChars - int(prefix.size()));
}

QString BlockingRules::mergeMessage() const
{
    const QString noCsv = QStringLiteral("No usable CSV for a document with merge fields");
    const MergePreflightFacts &facts = m_merge.facts();
    QString detail;
    // Checked before the facts, so an empty path decides even if they describe a CSV. The sentence
    // has 46 characters and needs no clipping.
    if (!m_settings || m_settings->textCsvFilePath().isEmpty()) {
        detail = noCsv;
    } else if (facts.csvValid && !facts.missingFields.isEmpty()) {
        // Names just the first missing field, to fit the line.
        detail = firstMessageClipped(
            QStringLiteral("CSV missing column for field: %1").arg(facts.missingFields.first()),
            kMergeDetailChars);
    } else if (facts.csvValid) {
        // With a valid CSV and no missing column, the row count is given as the detail, as in
        // "merge failed: CSV has 12 rows".
        detail = QStringLiteral("CSV has %1 rows").arg(facts.csvRowCount);
    } else {
        detail = firstMessageClipped(facts.csvError.isEmpty() ? noCsv : facts.csvError, kMergeDetailChars);
    }
    return QStringLiteral("merge failed: %1").arg(detail);
}

}  // namespace rv::document
