#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/FlowDocument.h"

namespace rv::settings {
struct TextRenderSettings;
}  // namespace rv::settings
namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::text {
struct TextRenderResult;
}  // namespace rv::text

namespace rv::document {

class ContentResolution;
class DataMerge;
class FlowMatrix;
class LiveDocument;
class FlowTexts;
class GenerationGuard;
class InputSourceStore;
class MergeRows;
class PageSwitch;
class SnapshotCache;
class TextDocumentRender;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;

// Flowed documents laid out page by page: the text each document is flowed
// from (resolved, cached and kept alive through the flow digest), one page
// rendered from a start word, the discovery of further pages, the single flow
// document with its re-pagination, and the reports when a document is cut
// short. The live image is the controller's, shared by reference; what else
// the controller holds is reached through Ties. Which cells belong to which
// document is kept by the flow matrix. GUI thread only.
class FlowPagination : public QObject
{
    Q_OBJECT

public:
    // What pagination asks of the document controller that holds the live document.
    struct Ties
    {
        // The input file loaded into the text document handler again; false when it did not load.
        std::function<bool()> reimportSource;
        // The rendered SVG parsed and shown as the live document, captured as
        // a page; nullptr when it did not parse.
        std::function<std::unique_ptr<PageSnapshot>(const std::string &svg)> showRendered;
        // Nothing could be flowed: a single empty file, announced.
        std::function<void()> showNoPages;
        // A page made again for the active cell becomes the live document.
        std::function<void(int cell, std::unique_ptr<PageSnapshot> page)> adoptLivePage;
    };

    // The concerns pagination works through.
    struct Concerns
    {
        SnapshotCache &cache;
        PageSwitch &pageSwitch;
        FlowMatrix &matrix;
        FlowTexts &texts;
        TextDocumentRender &textRender;
        ContentResolution &content;
        const GenerationGuard &guard;
        MergeRows &merge;
        DataMerge &dataMerge;
        const InputSourceStore &sources;
    };

    // grouping is the preview's; it and the live document outlive this.
    FlowPagination(DocumentPages &pages, const DocumentContext &context, LiveDocument &live,
        Concerns concerns, rv::renderer::BezierGrouping *grouping, Ties ties);
    ~FlowPagination() override;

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

signals:
    void fileCountChanged();
    void activeFileIndexChanged();
    void pageStateChanged();
    void blockingErrorChanged();
    void toast(const QString &text);
    // Every page is gone, and with them their layout steps.
    void allPageStepsDropped();
    void documentModeChanged();

private:
    // The live document, every page and their layout steps are gone.
    void dropAllPages();
    // The live geometry goes back into page 0's record.
    void parkLiveInFirstPage();
    void finishLoadProgress();
    bool unmergedPreview() const;
    // The merge intent of a document's text and the row it is resolved for.
    std::pair<int, bool> rowAndIntent(int doc) const;
    FlowTextKey textKey(int row, bool explicitIntent, bool merge);
    bool resolveText(int row, bool merge, std::string &svg, bool &resolved);
    void placePage(int page, std::unique_ptr<PageSnapshot> snapshot);

    DocumentPages &m_pages;
    const DocumentContext &m_context;
    LiveDocument &m_live;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
    TextDocumentRender &m_textRender;
    ContentResolution &m_content;
    const GenerationGuard &m_guard;
    MergeRows &m_merge;
    DataMerge &m_dataMerge;
    const InputSourceStore &m_sources;
    rv::renderer::BezierGrouping *const m_grouping;
    const Ties m_ties;
    std::int32_t m_keptLiveCell = -1;
    bool m_pageCapNoticeShown = false;
    bool m_finalRenderActive = false;
};

}  // namespace rv::document
