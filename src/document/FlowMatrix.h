#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "document/DocumentKinds.h"
#include "document/FlowDocument.h"

namespace rv::document {

class DocumentPages;
class MergeRows;
struct PageSnapshot;

// The page matrix of the flow modes: documents by pages over the flat page
// list of the controller, the positions and estimates the interface shows,
// the render state of a cell, navigation with its jumps that wait for pages
// still to be discovered, and the schedule of idle rendering. The controller
// owns the page list and lays the pages out; this class keeps which cells
// belong to which document. GUI thread only.
class FlowMatrix
{
public:
    // Pages one flowed document may hold (indices 0-99).
    static constexpr int kPageCap = 100;
    // Cells a flow-merge matrix may hold.
    static constexpr int kCellBudget = 2500;
    static constexpr int kBackgroundIdleMs = 600;
    static constexpr int kBackgroundGapMs = 50;

    // What the matrix asks of the controller whose pages it maps.
    struct Ties
    {
        // The digest of a document's content as it is now.
        std::function<QByteArray(const QString &docId)> contentDigest;
        // Shows the cell as the active page.
        std::function<void(int cell)> activate;
        // Lays out the page after the last discovered one of a document; true
        // when the document grew.
        std::function<bool(int doc, int before)> discoverNextPage;
        std::function<void()> navStateChanged;
    };
    // A cell is fresh while it was drawn from the CSV the merge rows expect now.
    FlowMatrix(const DocumentPages &pages, const MergeRows &merge, Ties ties);

    // ---- The table ----
    std::vector<FlowDocumentEntry> &documents() { return m_documents; }
    const std::vector<FlowDocumentEntry> &documents() const { return m_documents; }
    int documentCount() const { return static_cast<int>(m_documents.size()); }
    bool hasTable() const;
    int docIndexForCell(int cell) const;
    int cellForDocPage(int doc, int page) const;
    int docPageForCell(int cell) const;
    int activeDocIndex() const;
    void shiftLaterDocuments(int doc, int delta);
    // The page of a document whose start word lies nearest to word; the earlier on a tie.
    int nearestPageToWord(int doc, int word) const;
    // Every document ended its text or reached the page cap.
    bool allDocumentsEnded() const;
    // Some document ran into the page cap with text left over.
    bool anyDocumentCutShort() const;
    bool fitsCellBudget(int doc) const;

    // ---- Cells ----
    std::set<int> &renderErrorCells() { return m_renderErrorCells; }
    const std::set<int> &renderErrorCells() const { return m_renderErrorCells; }
    int renderingCell() const { return m_renderingCell; }
    void setRenderingCell(int cell) { m_renderingCell = cell; }
    DocumentKinds::CellRenderState cellRenderState(int cell) const;

    // ---- What the interface shows ----
    int currentDocNumber() const;
    int currentDocPage() const;
    int currentDocPageCount() const;
    bool currentDocPageCountExact() const;
    int estimatedDocPageCount() const;
    int overallPagePosition() const;
    int estimatedTotalPages() const;
    bool totalPagesExact() const;
    int renderedPageCount() const;
    bool backgroundWorkPending() const;
    // The page count shown does not shrink while pages are still being discovered.
    int displayedFileCount();
    // A count shown before the pages were dropped stays up while they come back.
    void holdDisplayedFileCount(int pages);
    // The batch code of the controller still sets the count shown itself.
    std::int32_t &displayedFileCountLatch() { return m_displayedFileCountLatch; }

    int estimatedPagesOfDocument(int doc) const;
    double rawTotalPageEstimate() const;
    double totalPageEstimate() const { return m_totalPageEstimate; }
    void refreshTotalPageEstimate();
    // The next refresh starts the estimate afresh.
    void invalidateTotalPageEstimate() { m_totalPageEstimateValid = false; }

    // ---- Navigation ----
    bool navFillPending() const { return m_pendingNavDocument >= 0; }
    int pendingNavDocument() const { return m_pendingNavDocument; }
    int pendingNavPage() const { return m_pendingNavPage; }
    void clearNavFillPending();
    void navGoTo(int doc, int page);
    void navGoToDocument(int docNumber);
    void navGoToDocPage(int pageNumber);
    void navDocFirst();
    void navDocPrev();
    void navDocNext();
    void navDocLast();
    void navPageFirst();
    void navPagePrev();
    void navPageNext();
    void navPageLast();
    // A waiting jump goes to its page once discovery reached it or ended.
    void completePendingNav();

    // ---- Idle rendering ----
    QTimer &backgroundTimer() { return m_backgroundTimer; }
    void scheduleBackground(int ms) { m_backgroundTimer.start(ms); }
    // The next page to lay out in the background, nearest the reader first:
    // a page still to discover, else a page never rendered or stale.
    bool findBackgroundWork(int &doc, int &page, bool &discovery) const;

private:
    const DocumentPages &m_pages;
    const MergeRows &m_merge;
    const Ties m_ties;
    std::vector<FlowDocumentEntry> m_documents;
    std::set<int> m_renderErrorCells;
    std::int32_t m_renderingCell = -1;
    std::int32_t m_pendingNavDocument = -1;
    std::int32_t m_pendingNavPage = -1;
    std::int32_t m_displayedFileCountLatch = 0;
    double m_totalPageEstimate = 0.0;
    bool m_totalPageEstimateValid = false;
    QTimer m_backgroundTimer;
};

}  // namespace rv::document
