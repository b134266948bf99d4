#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class FlowMatrix;
class FlowPagination;
class FlowTexts;
class PageSwitch;
class SnapshotCache;
struct FlowDocumentEntry;
struct MergePreflightFacts;
class DocumentContext;
class DocumentPages;
struct PageSnapshot;
class LoadProgressHelper;

// The flowed pages laid out while the program is idle, nearest the reader
// first; the flow-merge matrix of one document per CSV row group with its cell
// budget; the re-pagination of one of its documents; the paging decision when
// a flowed text is rendered; and the completion of every page before a
// generation. Pages are laid out by flow pagination; the live document stays
// with the document controller, reached through Store.
// GUI thread only.
class FlowBackgroundRender
{
public:
    // What background rendering asks of the document controller that holds the pages.
    class Store
    {
    public:
        virtual ~Store() = default;
        virtual LoadProgressHelper *loadProgress() const = 0;

        // ---- Modes ----
        // A render, an activation or a batch load is under way.
        virtual bool busy() const = 0;
        virtual void setMergedForOutput(bool merged) = 0;
        virtual void showSingleFileMode() = 0;
        virtual void showFlowMergeMode() = 0;
        virtual void collapseToSinglePage() = 0;

        // ---- The merge ----
        virtual const MergePreflightFacts &mergePreflight() const = 0;
        virtual void clampMergeRowRange(int &start, int &end) const = 0;
        virtual int mergeDocumentCount() const = 0;
        virtual int stepSize() const = 0;
        // Announces a changed step.
        virtual void setStepSize(int step) = 0;
        virtual void ensureRenderSeed() = 0;
        // Runs the build inside a committed load transaction.
        virtual void inLoadTransaction(const std::function<void()> &build) = 0;

        // ---- Pages ----
        // A new empty page of the current document.
        virtual std::unique_ptr<PageSnapshot> newDocumentPage() const = 0;
        // The live geometry into the active page's record and back.
        virtual void detachActivePage() = 0;
        virtual void reattachActivePage() = 0;
        virtual bool liveImageShown() const = 0;
        virtual void dropLiveImage() = 0;
        virtual void clearLiveGeometry() = 0;
        virtual void clearHasContent() = 0;

        // ---- Layout steps ----
        virtual int activeContextId() const = 0;
        virtual void dropPageSteps(const QSet<int> &contextIds) = 0;
        virtual void dropAllPageSteps() = 0;
        virtual void activeContextChanged() = 0;

        // ---- Announcements ----
        virtual void waitWithEventLoop(int ms) = 0;
        virtual void cellRenderStateChanged(int cell) = 0;
        virtual void fileCountChanged() = 0;
        virtual void activeFileIndexChanged() = 0;
        virtual void pageStateChanged() = 0;
        virtual void contentStateChanged() = 0;
        virtual void matrixNavStateChanged() = 0;
        virtual void blockingErrorChanged() = 0;
        virtual void newSvgOpened() = 0;
        virtual void toast(const QString &text) = 0;
    };

    FlowBackgroundRender(std::unique_ptr<Store> store, DocumentPages &pages, const DocumentContext &context,
        SnapshotCache &cache, PageSwitch &pageSwitch, FlowMatrix &matrix, FlowTexts &texts,
        FlowPagination &pagination);
    ~FlowBackgroundRender();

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

private:
    // Re-renders one discovered page; the document's discovery state stays as it was.
    bool rerenderKeepingState(int doc, int page);
    // Deletes the pages [first, first + count) and drops their layout steps.
    void deletePages(int first, int count);
    void clearRenderErrorCells();
    // A new empty page standing for page 0 of a flow-merge document not yet rendered.
    std::unique_ptr<PageSnapshot> emptyPage(const FlowDocumentEntry &entry) const;

    const std::unique_ptr<Store> m_store;
    DocumentPages &m_pages;
    const DocumentContext &m_context;
    SnapshotCache &m_cache;
    PageSwitch &m_pageSwitch;
    FlowMatrix &m_matrix;
    FlowTexts &m_texts;
    FlowPagination &m_pagination;
};

}  // namespace rv::document
