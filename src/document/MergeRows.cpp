/*
 * Keeps what the last preflight or render found out about the merge fields and the CSV, and turns
 * the row range in the settings into a number of documents. Facts arrive through storePreflight
 * followed by markCurrent, or through takeRenderFacts, and both replace the CSV hash by way of
 * takeCsvHash, which tells the owner. Reuse depends on the document slot and a key of the merge
 * inputs, so a change in either makes cached facts stale without a reset. The counting methods
 * share boundedRows, countedLastRow and rangeFatal, which keeps their answers in step.
 */
#include "document/MergeRows.h"

#include <algorithm>
#include <tuple>

#include "document/DocumentPages.h"
#include "document/MergeTexts.h"
#include "document/PageSnapshot.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

QStringList toStringList(const std::vector<std::string> &texts)
{
    QStringList list;
    list.reserve(qsizetype(texts.size()));
    for (const std::string &text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

}  // namespace

MergeRows::MergeRows(const DocumentPages &pages, Ties ties)
    : m_pages(pages)
    , m_ties(std::move(ties))
{ }

// The CSV preview, the seed base and the settings pointer survive this.
void MergeRows::reset()
{
    m_facts = MergePreflightFacts {};
    m_key.reset();
}

QString MergeRows::csvErrorMessage() const
{
    return document::csvLoadErrorMessage(m_facts.csvError);
}

QString MergeRows::csvErrorSummary() const
{
    return document::csvErrorSummary(m_facts.csvError);
}

QString MergeRows::missingFieldsMessage() const
{
    return document::missingFieldsMessage(m_facts.missingFields);
}

// Also false while no settings are set, so the counting methods test it before they dereference
// m_settings.
bool MergeRows::mergeEnabled() const
{
    return m_settings && m_settings->textDataMergeEnabled();
}

QByteArray MergeRows::expectedCsvHash() const
{
    return mergesNoFields() ? QByteArray() : m_facts.csvHash;
}

void MergeRows::takeCsvHash(const QByteArray &hash, bool noFields)
{
    // While the document merges no fields no page carries a CSV hash.
    const QByteArray previous = noFields ? QByteArray() : m_facts.csvHash;
    // The old hash has to be read before this assignment, and the callback runs after it, so facts
    // read from there already hold the new hash.
    m_facts.csvHash = hash;
    m_ties.csvHashReplaced(previous);
}

void MergeRows::recordSignatureFact()
{
    m_facts.signatureFactSlot = m_pages.documentSlot();
    // The revision is asked for the slot just stored, so the two always describe the same page.
    m_facts.signatureFactRevision = m_ties.templateRevision(m_facts.signatureFactSlot);
}

void MergeRows::setSignatureTokensFact(bool uses)
{
    m_facts.usesSignatureTokens = uses;
    recordSignatureFact();
}

// An empty revision is never current, even when the recorded one is empty too.
bool MergeRows::signatureFactCurrent(int slot, const std::optional<std::int32_t> &revision) const
{
    return revision && m_facts.signatureFactRevision == revision && m_facts.signatureFactSlot == slot;
}

void MergeRows::clearSignatureBlock()
{
    m_facts.signatureBlocked = false;
    m_facts.signatureMessage.clear();
}

// Leaves hasRun, cacheValid and the key alone; until markCurrent follows, cachedFacts still judges
// by the earlier key.
void MergeRows::storePreflight(const rv::text::MergePreflightFacts &facts)
{
    const bool hadRun = m_facts.hasRun;
    m_facts.fieldNames = toStringList(facts.fieldNames);
    m_facts.missingFields = toStringList(facts.missingFields);
    m_facts.csvColumns = toStringList(facts.csvColumns);
    m_facts.csvRowCount = facts.csvRowCount;
    m_facts.maxFutureOffset = facts.maxRowOffset;
    m_facts.csvValid = facts.csvValid;
    m_facts.csvError = QString::fromStdString(facts.csvProblem);
    m_facts.csvNote = QString::fromStdString(facts.csvNote);
    // The field names must be stored by now: whether the old hash counts is decided with the new
    // list. Before a first run an empty list proves nothing, hence hadRun.
    takeCsvHash(QByteArray::fromStdString(facts.csvContentHash),
        mergeEnabled() && hadRun && m_facts.fieldNames.isEmpty());

    m_facts.signatureBlocked = facts.hasSoftWarnings;
    m_facts.signatureMessage = QString::fromStdString(facts.softWarnings);
    m_facts.usesSignatureTokens = facts.hasSignatureFields;
    recordSignatureFact();
}

void MergeRows::markCurrent(const MergePreflightKey &key)
{
    m_facts.hasRun = true;
    m_facts.cacheValid = true;
    m_facts.slot = m_pages.documentSlot();
    m_key = key;
}

bool MergeRows::isCurrent(const MergePreflightKey &key) const
{
    return m_facts.cacheValid && m_facts.slot == m_pages.documentSlot() && m_key == key;
}

bool MergeRows::takeRenderFacts(
    const rv::text::TextRenderResult &result, const QString &csvPath, bool keepFieldFacts)
{
    if (!result.mergePreflightRan)
        return false;
    // With keepFieldFacts the field list, row offset, slot and key stay as they were, while the
    // CSV facts and the signature block below are still taken from the render.
    if (!keepFieldFacts) {
        m_facts.fieldNames = toStringList(result.fieldNames);
        m_facts.missingFields = toStringList(result.missingFields);
        m_facts.maxFutureOffset = result.maxRowOffset;
        m_facts.cacheValid = true;
        m_facts.slot = m_pages.documentSlot();
        m_key = m_ties.inputsKey();
        m_facts.usesSignatureTokens = result.hasSignatureFields;
    }
    m_facts.csvColumns = toStringList(result.csvColumns);
    m_facts.csvRowCount = result.csvRowCount;
    m_facts.csvValid = result.csvValid;
    m_facts.csvError = QString::fromStdString(result.csvProblem);
    m_facts.csvNote = QString::fromStdString(result.csvNote);
    m_facts.hasRun = true;
    m_facts.signatureBlocked = result.hasSoftWarnings;
    m_facts.signatureMessage = QString::fromStdString(result.softWarnings);
    takeCsvHash(
        QByteArray::fromStdString(result.csvContentHash), mergeEnabled() && m_facts.fieldNames.isEmpty());

    if (!m_facts.csvValid && !csvPath.isEmpty())
        qCWarning(rvsvgcore::logSvg).noquote() << "CSV preflight failed for file:" << csvPath;
    return true;
}

std::optional<CachedMergeFacts> MergeRows::cachedFacts() const
{
    // The key is worked out anew on each call that gets this far; an empty m_key differs from any
    // key, so nothing is handed out after a reset.
    if (!m_facts.cacheValid || m_facts.slot != m_pages.documentSlot() || m_key != m_ties.inputsKey())
        return std::nullopt;
    // Signature fields need the merge step even when no merge field exists.
    return CachedMergeFacts {!m_facts.fieldNames.isEmpty() || m_facts.usesSignatureTokens, rowsPerDocument()};
}

QVariantMap MergeRows::preflightAnswer(const rv::text::MergePreflightFacts &facts)
{
    QVariantMap answer;
    answer.insert(QStringLiteral("hasFields"), facts.hasFields);
    answer.insert(QStringLiteral("rowCount"), facts.csvRowCount);
    answer.insert(QStringLiteral("csvValid"), facts.csvValid);
    answer.insert(QStringLiteral("fieldNames"), toStringList(facts.fieldNames));
    answer.insert(QStringLiteral("missingFields"), toStringList(facts.missingFields));
    return answer;
}

bool MergeRows::mergesNoFields() const
{
    return mergeEnabled() && m_facts.hasRun && m_facts.fieldNames.isEmpty();
}

// A signature block counts even with merge off, where rangeFatal answers false.
bool MergeRows::hasFatalError() const
{
    return m_facts.hasRun && (m_facts.signatureBlocked || rangeFatal());
}

// With one row per document, 5..400 becomes 5..254, which is 250 rows; 5..3 becomes 5..5.
std::pair<int, int> MergeRows::boundedRows(int start, int end) const
{
    start = std::max(start, 1);
    if (end >= start + maxRangeRows())
        end = start + maxRangeRows() - 1;
    return {start, std::max(end, start)};
}

// Judges the range in the settings. Without a run, with merge off or with no fields there is
// nothing that could fail.
bool MergeRows::rangeFatal() const
{
    if (!m_facts.hasRun || !mergeEnabled() || m_facts.fieldNames.isEmpty())
        return false;
    const int rows = m_facts.csvRowCount;
    if (m_settings->textCsvFilePath().isEmpty() || !m_facts.csvValid || !m_facts.missingFields.isEmpty()
        || rows == 0)
        return true;
    const int start = m_settings->textDataRowStart();
    const int end = m_settings->textDataRowEnd();
    if (start > rows)
        return true;
    const int first = start <= 0 ? 1 : std::min(start, rows);
    // An end past the CSV only shortens the span; an end before the start still asks for one
    // document.
    int span = end < first ? 1 : std::min(end, rows) - first + 1;
    if (m_pages.inFileBatch())
        span = 1;
    const int step = rowsPerDocument();
    const int documents = std::max(1, span / step);
    // With 3 rows per document and 6 CSV rows, 2..7 gives a span of 5, one document and last row
    // 4, which fits. A start of 5 needs row 7 and is fatal.
    const int lastNeeded = first + m_facts.maxFutureOffset + (documents - 1) * step;
    return lastNeeded > rows;
}

// The fatal test looks at the settings' range, not at the arguments, and then collapses the result
// to its start row.
void MergeRows::clampRange(int &start, int &end) const
{
    std::tie(start, end) = boundedRows(start, end);
    if (rangeFatal()) {
        end = start;
        return;
    }
    const int rows = m_facts.csvRowCount;
    if (rows > 0 && start <= rows)
        end = std::min(end, rows);
}

int MergeRows::countedLastRow(int start, int end) const
{
    if (rangeFatal())
        return start;
    const int rows = m_facts.csvRowCount;
    // A start past the known rows, as when the count is still 0, leaves the end as asked.
    return start <= rows ? std::min(end, rows) : end;
}

int MergeRows::documentCount() const
{
    if (!mergeEnabled())
        return 0;
    if (m_pages.inFileBatch() || mergesNoFields())
        return 1;
    const auto [start, end] = boundedRows(m_settings->textDataRowStart(), m_settings->textDataRowEnd());
    const int last = countedLastRow(start, end);
    // Only full groups count: rows 1..8 at 3 per document make 2. A range too short for one group
    // still makes one document.
    return std::max(1, (last - start + 1) / rowsPerDocument());
}

bool MergeRows::documentCountCapped() const
{
    if (!mergeEnabled() || m_pages.inFileBatch() || mergesNoFields())
        return false;
    const int start = m_settings->textDataRowStart();
    int end = m_settings->textDataRowEnd();
    const int rows = m_facts.csvRowCount;
    // The CSV's length is taken out first, so that only the document limit can make the count
    // smaller: 1..400 with 1000 rows and one row each gives 400 against 250, with 100 rows 100
    // against 100.
    if (rows > 0 && rows >= start)
        end = end < start ? start : std::min(end, rows);
    const int uncapped = std::max(1, (end - std::max(start, 1) + 1) / rowsPerDocument());
    return documentCount() < uncapped;
}

bool MergeRows::documentCountLimitedByCsv() const
{
    if (!mergeEnabled() || m_pages.inFileBatch() || mergesNoFields())
        return false;
    const int start = m_settings->textDataRowStart();
    const int end = m_settings->textDataRowEnd();
    const int asked = std::max(1, (end - std::max(start, 1) + 1) / rowsPerDocument());
    if (documentCount() >= asked)
        return false;
    // A shortfall counts as the CSV's only when the document limit does not explain it, so the two
    // answers are never both true.
    return !documentCountCapped();
}

std::pair<int, int> MergeRows::unusedRows() const
{
    if (!mergeEnabled() || m_pages.inFileBatch() || mergesNoFields() || rangeFatal())
        return {0, 0};
    const auto [start, end] = boundedRows(m_settings->textDataRowStart(), m_settings->textDataRowEnd());
    const int last = countedLastRow(start, end);
    const int offset = m_facts.maxFutureOffset;
    // The one document of so short a range reads on past its end, so no row is left over.
    if (last - start < offset)
        return {0, 0};
    // Rows 1..8 at 3 per document leave a rest of 2, reported as 7..8.
    const int rest = (last - start + 1) % (offset + 1);
    if (rest == 0)
        return {0, 0};
    return {last - rest + 1, last};
}

void MergeRows::takeCsvPreview(const rv::text::TextRenderResult &result)
{
    m_previewColumns = toStringList(result.csvPreviewHeader);
    m_previewRows.clear();
    // Each row becomes one list entry that is itself a string list.
    for (const std::vector<std::string> &row : result.csvPreviewRows)
        m_previewRows.append(toStringList(row));
    m_previewTotalRows = result.csvPreviewRowCount;
    m_previewFirstRowIndex = result.csvPreviewFirstRow;
    if (!result.csvPreviewValid && !result.csvPreviewProblem.empty())
        qCWarning(rvsvgcore::logSvg).noquote()
            << "CSV readCsvRange error:" << QString::fromStdString(result.csvPreviewProblem);
}

void MergeRows::ensureSeedBase()
{
    // Zero stands for unset; a base already there is kept, so repeated calls do not change the
    // rows' seeds.
    if (m_seedBase == 0)
        m_seedBase = rv::text::newRandomSeed();
}

}  // namespace rv::document
