#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "document/MergeFacts.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::text {
struct TextRenderResult;
struct MergePreflightFacts;
}  // namespace rv::text

// Test probes outside the namespace that reach the private state.
struct MergeProbe;
struct SvgConverterGenerationProbe;

namespace rv::document {

// The data merge of the open document: the facts its preflight and every
// text render report about the fields and the CSV, the CSV preview, the
// user's row range counted into documents, and the seed base the rows draw
// their seeds from. The document controller runs the preflights and builds
// the pages; this class keeps what they found. GUI thread only.
class DocumentPages;

class MergeRows
{
public:
    static constexpr int kMaxDocuments = 250;

    // What the rows ask of the document controller that holds them.
    struct Ties
    {
        // The key of the merge inputs now.
        std::function<MergePreflightKey()> inputsKey;
        std::function<std::optional<std::int32_t>(int slot)> templateRevision;
        // The CSV hash was replaced: pages made from another CSV are stale.
        std::function<void(const QByteArray &previousExpectedHash)> csvHashReplaced;
    };
    // A file batch takes one row per document; the merge facts belong to
    // the page list's document slot.
    MergeRows(const DocumentPages &pages, Ties ties);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }

    const MergePreflightFacts &facts() const { return m_facts; }
    // Forgets every fact.
    void reset();
    int rowsPerDocument() const { return m_facts.maxFutureOffset + 1; }
    QString csvErrorMessage() const;
    QString csvErrorSummary() const;
    QString missingFieldsMessage() const;

    // ---- Taking facts ----
    // Stores what a bridge preflight found about the fields and the CSV.
    void storePreflight(const rv::text::MergePreflightFacts &facts);
    // The stored facts are those of the slot's inputs as key describes them.
    void markCurrent(const MergePreflightKey &key);
    bool isCurrent(const MergePreflightKey &key) const;
    // What a render's own preflight found; false when it ran none.
    bool takeRenderFacts(
        const rv::text::TextRenderResult &result, const QString &csvPath, bool keepFieldFacts);
    // Whether the fields include signature fields, as the slot's template reads now.
    void setSignatureTokensFact(bool uses);
    bool signatureFactCurrent(int slot, const std::optional<std::int32_t> &revision) const;
    // A signature block a render no longer sees.
    void clearSignatureBlock();
    void forgetCsvHash() { m_facts.csvHash.clear(); }
    // The facts when they are current for the slot's inputs.
    std::optional<CachedMergeFacts> cachedFacts() const;
    // The CSV hash pages are compared with: empty while the document merges
    // no fields, since it then takes nothing from the CSV.
    QByteArray expectedCsvHash() const;

    // What the interface is told about one preflight run of its own.
    static QVariantMap preflightAnswer(const rv::text::MergePreflightFacts &facts);

    // ---- The row range counted into documents ----
    int maxRangeRows() const { return kMaxDocuments * rowsPerDocument(); }
    bool hasFatalError() const;
    // Merge on, preflight run and no merge fields: the document takes
    // nothing from the CSV and stays one page whatever the row range.
    bool mergesNoFields() const;
    bool rangeFatal() const;
    void clampRange(int &start, int &end) const;
    int documentCount() const;
    bool documentCountCapped() const;
    bool documentCountLimitedByCsv() const;
    // First and last row no document consumes; (0, 0) when none.
    std::pair<int, int> unusedRows() const;

    // ---- The CSV preview ----
    void takeCsvPreview(const rv::text::TextRenderResult &result);
    QStringList previewColumns() const { return m_previewColumns; }
    QVariantList previewRows() const { return m_previewRows; }
    int previewTotalRows() const { return m_previewTotalRows; }
    int previewFirstRowIndex() const { return m_previewFirstRowIndex; }

    // ---- Seeds ----
    std::int32_t seedBase() const { return m_seedBase; }
    void setSeedBase(std::int32_t seed) { m_seedBase = seed; }
    // Draws a seed base when none is set.
    void ensureSeedBase();

private:
    friend struct ::MergeProbe;
    friend struct ::SvgConverterGenerationProbe;
    bool mergeEnabled() const;
    void recordSignatureFact();
    // Start at least 1, the span at most maxRangeRows, the end not before the start.
    std::pair<int, int> boundedRows(int start, int end) const;
    // The last row the documents of start..end reach, as the counts see it.
    int countedLastRow(int start, int end) const;
    void takeCsvHash(const QByteArray &hash, bool noFields);

    const DocumentPages &m_pages;
    const Ties m_ties;
    const rv::settings::JSettings *m_settings = nullptr;
    MergePreflightFacts m_facts;
    std::optional<MergePreflightKey> m_key;
    QStringList m_previewColumns;
    QVariantList m_previewRows;
    std::int32_t m_previewTotalRows = 0;
    std::int32_t m_previewFirstRowIndex = 1;
    std::int32_t m_seedBase = 0;
};

}  // namespace rv::document
