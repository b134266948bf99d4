#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/FlowDocument.h"

namespace rv::settings {
class JSettings;
struct TextRenderSettings;
}  // namespace rv::settings

namespace rv::text {
struct TextRenderRequest;
struct TextRenderResult;
}  // namespace rv::text
namespace rv::text {
class TextDocumentHandler;
struct ResolvedTextKey;
struct TextContent;
}  // namespace rv::text

namespace rv::document {

class FlowMatrix;
class FlowTexts;
class PageSwitch;
class SnapshotCache;
struct CachedMergeFacts;
struct MergePreflightFacts;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;

// Flowed documents laid out page by page: the text each document is flowed
// from (resolved, cached and kept alive through the flow digest), one page
// rendered from a start word, the discovery of further pages, the single flow
// document with its re-pagination, and the reports when a document is cut
// short. The live document and the text resolution stay with the document
// controller, reached through Store; which cells belong to which
// document is kept by the flow matrix. GUI thread only.
class FlowPagination
{
public:
    // What pagination asks of the document controller that holds the pages.
    class Store
    {
    public:
        virtual ~Store() = default;

        // ---- Seeds and the text's source ----
        virtual std::int32_t rerollToken() const = 0;
        virtual std::int32_t rowSeedBase() const = 0;
        virtual void ensureRenderSeed() = 0;
        // A generation already resolved the merge for its output.
        virtual bool mergedForOutput() const = 0;
        virtual const MergePreflightFacts &mergePreflight() const = 0;
        virtual void ensureMergePreflight() = 0;
        virtual void ensureSignatureTokensFact() = 0;
        virtual std::optional<CachedMergeFacts> cachedMergePreflight() = 0;
        // The template store's entry of the text document.
        virtual std::optional<std::int32_t> templateRevision() const = 0;
        virtual const rv::text::TextContent *storedTemplate() const = 0;
        virtual rv::text::ResolvedTextKey effectiveRowSeed(int row, int flags) const = 0;
        virtual rv::settings::TextRenderSettings textRenderSettings() const = 0;
        // The content of the text document for a row; false with the error when it failed.
        virtual bool resolvedContent(int row, int flags, rv::text::TextContent &content, QString &error) = 0;
        virtual rv::text::TextDocumentHandler *textDocument() const = 0;
        // The input file loaded into the text document handler again; false when it did not load.
        virtual bool reimportSource() = 0;
        virtual QString sourcesRoot() const = 0;
        virtual rv::text::TextRenderResult renderThroughEngine(
            const std::string &svg, const rv::text::TextRenderRequest &request)
            = 0;

        // ---- Pages ----
        // The rendered SVG parsed and shown as the live document, captured as
        // a page; nullptr when it did not parse.
        virtual std::unique_ptr<PageSnapshot> showRendered(const std::string &svg) = 0;
        virtual QByteArray contentDigestFor(const QString &docId) = 0;
        virtual QByteArray expectedCsvHash() const = 0;
        virtual QByteArray csvHashForSnapshot() const = 0;
        // The live document, every page and their layout steps are gone.
        virtual void dropAllPages() = 0;
        // The live geometry goes back into page 0's record.
        virtual void parkLiveInFirstPage() = 0;
        // Nothing could be flowed: a single empty file, announced.
        virtual void showNoPages() = 0;
        virtual void setFlowDocumentMode() = 0;
        // A page made again for the active cell becomes the live document.
        virtual void adoptLivePage(int cell, std::unique_ptr<PageSnapshot> page) = 0;
        virtual bool liveGeometryEmpty() const = 0;
        virtual void finishLoadProgress() = 0;

        // ---- Announcements ----
        virtual void fileCountChanged() = 0;
        virtual void activeFileIndexChanged() = 0;
        virtual void pageStateChanged() = 0;
        virtual void blockingErrorChanged() = 0;
        virtual void toast(const QString &text) = 0;
    };

    FlowPagination(std::unique_ptr<Store> store, DocumentPages &pages, const DocumentContext &context,
        SnapshotCache &cache, PageSwitch &pageSwitch, FlowMatrix &matrix, FlowTexts &texts);
    ~FlowPagination();

    // ---- Texts ----
    // A new table entry for a CSV row (-1 for the single flow document).
    FlowDocumentEntry seedForRow(int row) const;
    // The SVG to flow a document from; valid until the cache changes.
    const std::string *documentText(int doc);
    // The text document handler holds text with at least one word, reloaded when needed.
    bool ensureContentLive();
    void writeDigest();

    // ---- Pages ----
    rv::settings::TextRenderSettings renderSettings(int startWord, int seed);
    bool renderPage(const std::string &text, int startWord, int seed, std::unique_ptr<PageSnapshot> &page,
        int &nextStartWord, int &totalWords, bool resolved, bool unmergedPreview);
    void checkPinnedTotal(FlowDocumentEntry &entry, int engineTotal, int startWord) const;
    // Lays out pages [from, last] of a document, discovering those past its end.
    bool renderDocumentPages(int doc, int from, int last);
    // Discovers pages one at a time until the last one starts at or after startWord.
    void discoverUpToStartWord(int doc, int startWord);
    void activateAndRestore(int cell);

    // ---- The single flow document ----
    void rebuildDocumentTable(int startWord, int keepCell);
    void repaginateDocument();

    // ---- Activation of an empty flowed page ----
    // Its cache file or a new layout.
    bool activatePage(int index);
    // The restore backstop: the active flowed page showing no geometry is laid
    // out again from its start word.
    void rebuildEmptyCell(int index);

    // ---- Reports ----
    void reportPageCap(int cap);
    void reportNoAdvance();
    void reportRenderFailure(const rv::text::TextRenderResult &result);

    // ---- State ----
    // The cell left live while a table is built; it is not parked.
    void setKeptLiveCell(int cell) { m_keptLiveCell = cell; }
    // A new matrix may report the page cap again.
    void resetPageCapNotice() { m_pageCapNoticeShown = false; }
    // The texts are resolved for output, never as an unmerged preview.
    bool &finalRenderActive() { return m_finalRenderActive; }
    bool finalRenderActive() const { return m_finalRenderActive; }

private:
    bool unmergedPreview() const;
    // The merge intent of a document's text and the row it is resolved for.
    std::pair<int, bool> rowAndIntent(int doc) const;
    FlowTextKey textKey(int row, bool explicitIntent, bool merge);
    bool resolveText(int row, bool merge, std::string &svg, bool &resolved);
    void placePage(int page, std::unique_ptr<PageSnapshot> snapshot);

    const std::unique_ptr<Store> m_store;
    DocumentPages &m_pages;
    const DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
    std::int32_t m_keptLiveCell = -1;
    bool m_pageCapNoticeShown = false;
    bool m_finalRenderActive = false;
};

}  // namespace rv::document
