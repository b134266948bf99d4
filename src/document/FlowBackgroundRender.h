#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::document {

class DocumentLoader;
class FlowMatrix;
class LiveDocument;
class FlowPagination;
class FlowTexts;
class GenerationGuard;
class MergeBatch;
class MergeRows;
class PageSwitch;
class SnapshotCache;
struct FlowDocumentEntry;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;

// The flowed pages laid out while the program is idle, nearest the reader
// first; the flow-merge matrix of one document per CSV row group with its cell
// budget; the re-pagination of one of its documents; the paging decision when
// a flowed text is rendered; and the completion of every page before a
// generation. Pages are laid out by flow pagination; the live image is the
// controller's, shared by reference, and what it announces the controller
// passes on. GUI thread only.
class FlowBackgroundRender : public QObject
{
    Q_OBJECT

public:
    // The concerns background rendering works through.
    struct Concerns
    {
        SnapshotCache &cache;
        PageSwitch &pageSwitch;
        FlowMatrix &matrix;
        FlowTexts &texts;
        FlowPagination &pagination;
        GenerationGuard &guard;
        MergeRows &merge;
        MergeBatch &mergeBatch;
        // A merge matrix is built inside one of its load transactions.
        DocumentLoader &loader;
    };

    // grouping is the preview's; it and the live document outlive this.
    FlowBackgroundRender(DocumentPages &pages, const DocumentContext &context, LiveDocument &live,
        Concerns concerns, rv::renderer::BezierGrouping *grouping);
    ~FlowBackgroundRender() override;

    // ---- The idle schedule ----
    void tick();
    // One page laid out in the background; false when there was nothing to do.
    bool step();

    // Lays out the page after the last discovered one of a document, the live
    // geometry kept in the active page's record meanwhile; true when the
    // document grew.
    bool discoverNextPage(int doc, int before);

    // ---- The flow-merge matrix ----
    void buildMergeMatrix();
    // False, with the snapshot left to the caller, for an invalid document.
    bool insertPageIntoDocument(int doc, int page, std::unique_ptr<PageSnapshot> &snapshot);
    // Drops the documents from doc on when they no longer fit the cell budget.
    void enforceCellBudget(int doc);
    // One document laid out afresh, the reader kept on the word read.
    void repaginateDocument(int doc);
    void renderUpToStartWord(int doc, int startWord);
    // The matrix made again for a new row range: one empty page per document.
    void rebuildMergeRows(int start, int count, int step);

    // ---- Decisions ----
    // One flow document, or the flow-merge matrix built or re-paginated.
    void decidePaging(bool mergeMany, bool rebuildRequested);
    // Every page laid out, merged, before a generation; false when one failed.
    bool completeForGenerate();

signals:
    void cellRenderStateChanged(int cell);
    void fileCountChanged();
    void activeFileIndexChanged();
    void pageStateChanged();
    void matrixNavStateChanged();
    void blockingErrorChanged();
    void newSvgOpened();
    void toast(const QString &text);
    // The live document holds nothing any more.
    void contentStateChanged();
    // The active page's geometry is back in the preview.
    void activePageReattached();
    // The layout steps of pages that are gone.
    void pageStepsDropped(const QSet<int> &contextIds);
    void allPageStepsDropped();
    void activeContextChanged();
    void documentModeChanged();

private:
    // A render, an activation or a batch load is under way.
    bool busy() const;
    // The live geometry into the active page's record and back.
    void detachActivePage();
    void reattachActivePage();
    int activeContextId() const;
    // Re-renders one discovered page; the document's discovery state stays as it was.
    bool rerenderKeepingState(int doc, int page);
    // Deletes the pages [first, first + count) and drops their layout steps.
    void deletePages(int first, int count);
    void clearRenderErrorCells();
    // A new empty page standing for page 0 of a flow-merge document not yet rendered.
    std::unique_ptr<PageSnapshot> emptyPage(const FlowDocumentEntry &entry) const;

    DocumentPages &m_pages;
    const DocumentContext &m_context;
    LiveDocument &m_live;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
    FlowPagination &m_pagination;
    GenerationGuard &m_guard;
    MergeRows &m_merge;
    MergeBatch &m_mergeBatch;
    DocumentLoader &m_loader;
    rv::renderer::BezierGrouping *const m_grouping;
};

}  // namespace rv::document
