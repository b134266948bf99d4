/*
 * Maps document and page pairs onto cells of the single page list and back, and derives page
 * numbers, estimates, cell freshness, navigation targets and the next idle job from that table.
 * Documents own contiguous runs of cells, so a change in one page count must be matched by moving
 * the first cells after it. Activation and page discovery go out through the m_ties callbacks. A
 * request for a page not laid out yet is parked as a pending pair, which findBackgroundWork puts
 * first and completePendingNav resolves.
 */
#include "document/FlowMatrix.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/DocumentPages.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/SnapshotCache.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

FlowMatrix::FlowMatrix(const DocumentPages &pages, const MergeRows &merge, Ties ties)
    : m_pages(pages)
    , m_merge(merge)
    , m_ties(std::move(ties))
{
    // One start gives one timeout, so further idle work needs the timer started again.
    m_backgroundTimer.setSingleShot(true);
}

// ---- Index mapping ----

bool FlowMatrix::hasTable() const
{
    return m_pages.inFlowMode() && !m_documents.empty();
}

int FlowMatrix::docIndexForCell(int cell) const
{
    if (cell < 0)
        return -1;
    for (std::size_t i = 0; i < m_documents.size(); ++i) {
        const FlowDocumentEntry &entry = m_documents[i];
        // The range is half open: first cell 3 with 2 pages owns cells 3 and 4. A document with no
        // pages owns no cell and is never found here.
        if (cell >= entry.firstCell && cell < entry.firstCell + entry.pageCount)
            return int(i);
    }
    return -1;
}

int FlowMatrix::cellForDocPage(int doc, int page) const
{
    if (doc < 0 || std::size_t(doc) >= m_documents.size())
        return -1;
    const FlowDocumentEntry &entry = m_documents[std::size_t(doc)];
    // A page that is merely estimated has no cell yet and gives -1, which navGoTo refuses.
    return page >= 0 && page < entry.pageCount ? entry.firstCell + page : -1;
}

int FlowMatrix::docPageForCell(int cell) const
{
    const int doc = docIndexForCell(cell);
    return doc < 0 ? -1 : cell - m_documents[std::size_t(doc)].firstCell;
}

int FlowMatrix::activeDocIndex() const
{
    // Falls back to document 0 when the active cell belongs to none. Callers index m_documents
    // with the result, so they must check hasTable first.
    return std::max(docIndexForCell(m_pages.activeIndex()), 0);
}

void FlowMatrix::shiftLaterDocuments(int doc, int delta)
{
    // The document itself keeps its first cell. With spans 0-2 and 3-4, a page added to the first
    // document needs delta 1, which moves the second to start at 4; removed pages need a negative
    // delta.
    for (std::size_t i = std::size_t(doc) + 1; i < m_documents.size(); ++i)
        m_documents[i].firstCell += delta;
}

int FlowMatrix::nearestPageToWord(int doc, int word) const
{
    if (doc < 0 || std::size_t(doc) >= m_documents.size())
        return -1;
    const FlowDocumentEntry &entry = m_documents[std::size_t(doc)];
    int best = -1;
    int bestDistance = 0;
    for (int p = 0; p < entry.pageCount; ++p) {
        const PageSnapshot *page = m_pages.at(entry.firstCell + p);
        if (!page)
            continue;
        const int distance = std::abs(page->flowStartWord - word);
        // The strict comparison lets the earlier page win a tie: with start words 0, 100 and 200,
        // word 150 gives the page starting at 100. Word 180 gives the one at 200, although that
        // page starts after the word.
        if (best < 0 || distance < bestDistance) {
            best = entry.firstCell + p;
            bestDistance = distance;
        }
    }
    return best;
}

bool FlowMatrix::allDocumentsEnded() const
{
    // A document at the page cap counts as ended even if its text goes on. An empty table also
    // yields true, so totalPagesExact tests hasTable first.
    return std::all_of(m_documents.begin(), m_documents.end(),
        [](const FlowDocumentEntry &entry) { return entry.complete || entry.pageCount >= kPageCap; });
}

bool FlowMatrix::anyDocumentCutShort() const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
        [](const FlowDocumentEntry &entry) { return entry.pageCount >= kPageCap && !entry.complete; });
}

bool FlowMatrix::fitsCellBudget(int doc) const
{
    if (doc < 0 || std::size_t(doc) >= m_documents.size())
        return false;
    // Reserves the worst case: all pages this document could still gain up to the cap, on top of
    // every cell already in the list.
    return std::max(kPageCap - m_documents[std::size_t(doc)].pageCount, 0) + m_pages.count()
        <= kCellBudget;
}

// ---- What the interface shows ----

int FlowMatrix::currentDocNumber() const
{
    if (!hasTable())
        return 0;
    const int doc = docIndexForCell(m_pages.activeIndex());
    // An active cell outside all documents is shown as document 1, while 0 is kept for having no
    // table.
    return doc + 1 > 0 ? doc + 1 : 1;
}

int FlowMatrix::currentDocPage() const
{
    if (!hasTable())
        return 0;
    const int page = docPageForCell(m_pages.activeIndex());
    return page < 0 ? 0 : page + 1;
}

int FlowMatrix::currentDocPageCount() const
{
    return hasTable() ? m_documents[std::size_t(activeDocIndex())].pageCount : 0;
}

bool FlowMatrix::currentDocPageCountExact() const
{
    // Unlike totalPagesExact, a document stopped by the page cap is not exact here, because its
    // text did not end.
    return hasTable() && m_documents[std::size_t(activeDocIndex())].complete;
}

int FlowMatrix::estimatedDocPageCount() const
{
    return hasTable() ? estimatedPagesOfDocument(activeDocIndex()) : 0;
}

int FlowMatrix::overallPagePosition() const
{
    const int active = m_pages.activeIndex();
    const int doc = docIndexForCell(active);
    if (!hasTable() || doc < 0)
        return 0;
    int position = 0;
    for (int i = 0; i < doc; ++i)
        position += estimatedPagesOfDocument(i);
    // Earlier documents count with their estimates, so the position can shift as they are laid
    // out. With 4 and 5 pages estimated before it, the third page of the third document is 4 + 5 +
    // 2 + 1 = 12.
    return position + docPageForCell(active) + 1;
}

int FlowMatrix::estimatedTotalPages() const
{
    return hasTable() ? int(std::lround(m_totalPageEstimate)) : 0;
}

bool FlowMatrix::totalPagesExact() const
{
    return hasTable() && allDocumentsEnded();
}

int FlowMatrix::renderedPageCount() const
{
    if (!hasTable())
        return 0;
    int fresh = 0;
    for (int cell = 0; cell < m_pages.count(); ++cell)
        fresh += cellRenderState(cell) == DocumentKinds::CellRenderState::Fresh;
    return fresh;
}

bool FlowMatrix::backgroundWorkPending() const
{
    int doc = 0;
    int page = 0;
    bool discovery = false;
    return findBackgroundWork(doc, page, discovery);
}

int FlowMatrix::displayedFileCount()
{
    const int pages = m_pages.count();
    bool discovering = false;
    if (hasTable()) {
        discovering = std::any_of(m_documents.begin(), m_documents.end(),
            [](const FlowDocumentEntry &entry) { return !entry.complete && entry.pageCount < kPageCap; });
    } else {
        discovering = m_pages.renderInProgress();
    }
    // Keeps the shown count from dropping while pages are being found again: with 12 latched and 3
    // pages present, 12 is reported until the list reaches 12 or discovery ends. After that the
    // real count is latched, even when it is lower.
    if (pages < m_displayedFileCountLatch && discovering)
        return m_displayedFileCountLatch;
    m_displayedFileCountLatch = pages;
    return pages;
}

void FlowMatrix::holdDisplayedFileCount(int pages)
{
    // Only ever raises the latch; displayedFileCount is what lowers it.
    m_displayedFileCountLatch = std::max(m_displayedFileCountLatch, pages);
}

// ---- Estimates ----

namespace {

// A document's own page estimate, when it has one.
std::optional<double> ownEstimate(const FlowDocumentEntry &entry)
{
    if (entry.complete)
        return entry.pageCount;
    // Scales the pages found by the share of words they used up: 1000 words in total, 2 pages and
    // next start word 400 give 1000 * 2 / 400 = 5 pages. A zero next start word is excluded, as it
    // would divide by zero.
    if (entry.pageCount > 0 && entry.pinnedTotalWords > 0 && entry.nextStartWord > 0)
        return double(entry.pinnedTotalWords) * entry.pageCount / entry.nextStartWord;
    return std::nullopt;
}

double averageEstimate(const std::vector<FlowDocumentEntry> &documents)
{
    double sum = 0.0;
    int counted = 0;
    for (const FlowDocumentEntry &entry : documents) {
        if (const std::optional<double> own = ownEstimate(entry)) {
            sum += *own;
            ++counted;
        }
    }
    // With no document to judge by, one page is assumed for each.
    return counted ? sum / counted : 1.0;
}

}  // namespace

int FlowMatrix::estimatedPagesOfDocument(int doc) const
{
    if (doc < 0 || std::size_t(doc) >= m_documents.size())
        return 0;
    const FlowDocumentEntry &entry = m_documents[std::size_t(doc)];
    if (entry.complete)
        return entry.pageCount;
    const double estimate = ownEstimate(entry).value_or(averageEstimate(m_documents));
    // Rounded up, never below the pages already found and never above the cap.
    return std::min(std::max(int(std::ceil(estimate)), entry.pageCount), kPageCap);
}

double FlowMatrix::rawTotalPageEstimate() const
{
    if (m_documents.empty())
        return 0.0;
    double completeSum = 0.0;
    int completeCount = 0;
    for (const FlowDocumentEntry &entry : m_documents) {
        if (entry.complete) {
            completeSum += entry.pageCount;
            ++completeCount;
        }
    }
    // Once a document is complete, the finished ones alone set the average: 10 documents, two of
    // them complete with 3 and 4 pages, give 10 * 3.5 = 35.
    const double perDocument = completeCount ? completeSum / completeCount : averageEstimate(m_documents);
    return documentCount() * perDocument;
}

void FlowMatrix::refreshTotalPageEstimate()
{
    if (!hasTable())
        return;
    if (totalPagesExact()) {
        m_totalPageEstimate = m_pages.count();
        m_totalPageEstimateValid = true;
    } else if (!m_totalPageEstimateValid) {
        m_totalPageEstimate = rawTotalPageEstimate();
        m_totalPageEstimateValid = true;
    } else {
        // Moves a quarter of the way on each call, so the shown total does not jump: from 20
        // towards 40 it goes to 25, then 28.75. Calling this more often therefore changes the
        // result.
        m_totalPageEstimate += 0.25 * (rawTotalPageEstimate() - m_totalPageEstimate);
    }
    m_ties.navStateChanged();
}

// ---- Render state of a cell ----

DocumentKinds::CellRenderState FlowMatrix::cellRenderState(int cell) const
{
    if (!m_pages.inFlowMode() || cell < 0 || cell >= m_pages.count() || m_documents.empty())
        return DocumentKinds::CellRenderState::NeverRendered;
    // Tested before the error set, so a cell being rendered again shows as rendering even while an
    // old error is still recorded.
    if (cell == m_renderingCell)
        return DocumentKinds::CellRenderState::Rendering;
    if (m_renderErrorCells.contains(cell))
        return DocumentKinds::CellRenderState::RenderError;
    const PageSnapshot *page = m_pages.at(cell);
    if (!page || (page->state == PageSnapshot::Empty && page->cacheFilePath.isEmpty()))
        return DocumentKinds::CellRenderState::NeverRendered;

    QByteArray digest = page->contentDigest;
    QByteArray csv = page->csvHash;
    // For a cached page the file name tells which content and CSV it was rendered from, and
    // replaces the values in the record. If the name does not parse, the record's own values are
    // compared.
    if (!page->cacheFilePath.isEmpty()) {
        const QString &path = page->cacheFilePath;
        const MergeCacheName name = SnapshotCache::parseMergeCacheName(path.mid(path.lastIndexOf(u'/') + 1));
        if (name.valid) {
            digest = name.digest;
            csv = name.csvHash;
        }
    } else if (page->state != PageSnapshot::Active || page->contentDigest.isEmpty()) {
        // Without a cache file, only the active page with a recorded digest can be fresh.
        return DocumentKinds::CellRenderState::Stale;
    }
    const int doc = docIndexForCell(cell);
    // A changed reroll token makes the document's pages stale even when content and CSV still
    // match. A cell outside every document has no token to compare and passes.
    const bool seedCurrent
        = doc < 0 || page->seedValidationToken == m_documents[std::size_t(doc)].rerollToken;
    const bool fresh
        = digest == m_ties.contentDigest(page->docId) && csv == m_merge.expectedCsvHash() && seedCurrent;
    return fresh ? DocumentKinds::CellRenderState::Fresh : DocumentKinds::CellRenderState::Stale;
}

// ---- Navigation ----

void FlowMatrix::navGoTo(int doc, int page)
{
    const int cell = cellForDocPage(doc, page);
    qCInfo(rvsvgcore::logSvg) << "nav: doc" << doc << "page" << page << "-> cell" << cell << "(from cell"
                              << m_pages.activeIndex() << "of" << m_pages.count() << ")";
    bool contiguous = true;
    // The span check only logs; activation goes ahead if a cell was found. Writing i + 1 < size
    // avoids unsigned wraparound on an empty table.
    for (std::size_t i = 0; i + 1 < m_documents.size(); ++i)
        contiguous = contiguous
            && m_documents[i].firstCell + m_documents[i].pageCount == m_documents[i + 1].firstCell;
    if (!contiguous) {
        qCWarning(rvsvgcore::logSvg)
            << "nav: document table spans are not contiguous; page numbers and navigation cannot be "
               "trusted";
        for (std::size_t i = 0; i < m_documents.size(); ++i)
            qCWarning(rvsvgcore::logSvg) << "nav:   doc" << i << "firstCell" << m_documents[i].firstCell
                                         << "discoveredPages" << m_documents[i].pageCount;
    }
    if (cell < 0) {
        qCWarning(rvsvgcore::logSvg) << "nav: no cell for doc" << doc << "page" << page
                                     << "-- activation refused";
        return;
    }
    m_ties.activate(cell);
}

void FlowMatrix::clearNavFillPending()
{
    const bool wasSet = m_pendingNavDocument >= 0;
    m_pendingNavDocument = -1;
    m_pendingNavPage = -1;
    // Signals only when a request was really dropped, so the navigation methods can call this
    // unconditionally.
    if (wasSet)
        m_ties.navStateChanged();
}

void FlowMatrix::navGoToDocument(int docNumber)
{
    if (!hasTable())
        return;
    clearNavFillPending();
    const int target = docNumber <= 0 ? 0 : std::min(docNumber, documentCount()) - 1;
    const int page = docPageForCell(m_pages.activeIndex());
    // Keeps the reader on the same page number where possible, limited to pages already found:
    // from page 5 into a document with 3 pages, min(3, 5) - 1 = 2 selects its third page.
    const int targetPage
        = page >= 0 ? std::min(std::max(m_documents[std::size_t(target)].pageCount, 1), page + 1) - 1 : 0;
    navGoTo(target, targetPage);
    refreshTotalPageEstimate();
}

void FlowMatrix::navDocFirst()
{
    navGoToDocument(1);
}

void FlowMatrix::navDocLast()
{
    navGoToDocument(documentCount());
}

void FlowMatrix::navDocPrev()
{
    // The zero-based index of the active document equals the one-based number of the one before
    // it; on the first document it is 0, which is clamped to document 1.
    navGoToDocument(activeDocIndex());
}

void FlowMatrix::navDocNext()
{
    const int doc = docIndexForCell(m_pages.activeIndex());
    // Adds one for the next document and one for the one-based number. Past the end,
    // navGoToDocument clamps to the last.
    navGoToDocument(doc < 0 ? 2 : doc + 2);
}

void FlowMatrix::navGoToDocPage(int pageNumber)
{
    if (!hasTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const FlowDocumentEntry &entry = m_documents[std::size_t(doc)];
    // The estimate is included so that a page not laid out yet can be asked for.
    const int highest = std::max({entry.pageCount, estimatedPagesOfDocument(doc), 1});
    const int number = std::clamp(pageNumber, 1, highest);
    if (number <= entry.pageCount) {
        navGoTo(doc, number - 1);
    } else {
        // The reader stays on the current page while the request waits; starting the timer brings
        // on the idle work that can fulfil it.
        m_pendingNavDocument = doc;
        m_pendingNavPage = std::min(number - 1, kPageCap - 1);
        m_backgroundTimer.start(kBackgroundIdleMs);
    }
    refreshTotalPageEstimate();
}

void FlowMatrix::navPageFirst()
{
    if (!hasTable())
        return;
    clearNavFillPending();
    navGoTo(activeDocIndex(), 0);
    refreshTotalPageEstimate();
}

void FlowMatrix::navPageLast()
{
    if (!hasTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    // Goes to the last page found so far, which is not the end of the text while the document is
    // incomplete.
    navGoTo(doc, std::max(m_documents[std::size_t(doc)].pageCount - 1, 0));
    refreshTotalPageEstimate();
}

void FlowMatrix::navPagePrev()
{
    if (!hasTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const int page = std::max(docPageForCell(m_pages.activeIndex()), 0);
    if (page > 0)
        navGoTo(doc, page - 1);
    else if (doc > 0)
        navGoTo(doc - 1, std::max(m_documents[std::size_t(doc - 1)].pageCount, 1) - 1);
    refreshTotalPageEstimate();
}

void FlowMatrix::navPageNext()
{
    if (!hasTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const int page = std::max(docPageForCell(m_pages.activeIndex()), 0);
    const FlowDocumentEntry &entry = m_documents[std::size_t(doc)];
    if (page + 1 < entry.pageCount) {
        navGoTo(doc, page + 1);
    } else if (entry.complete || entry.pageCount >= kPageCap) {
        if (doc + 1 < documentCount())
            navGoTo(doc + 1, 0);
    } else {
        // The count is copied before the call because entry refers into the table that discovery
        // grows. The old count is also the zero-based index of the new page.
        const int before = entry.pageCount;
        if (m_ties.discoverNextPage(doc, before))
            navGoTo(doc, before);
    }
    refreshTotalPageEstimate();
}

void FlowMatrix::completePendingNav()
{
    if (m_pendingNavDocument < 0 || std::size_t(m_pendingNavDocument) >= m_documents.size())
        return;
    const int target = m_pendingNavDocument;
    const FlowDocumentEntry &entry = m_documents[std::size_t(target)];
    // Resolved once the page exists, or once the document can grow no further and the nearest page
    // must do.
    if (m_pendingNavPage < entry.pageCount || entry.pageCount >= kPageCap || entry.complete) {
        // Worked out before clearNavFillPending resets the pending page to -1. If index 9 was
        // asked for and the document ended with 6 pages, index 5 is opened.
        const int targetPage = std::min(entry.pageCount - 1, m_pendingNavPage);
        clearNavFillPending();
        if (targetPage >= 0)
            navGoTo(target, targetPage);
    }
}

// ---- Idle rendering ----

bool FlowMatrix::findBackgroundWork(int &doc, int &page, bool &discovery) const
{
    if (m_documents.empty())
        return false;
    const int count = documentCount();
    const int activeCell = m_pages.activeIndex();
    const int active = std::max(docIndexForCell(activeCell), 0);
    // The pending request comes first, then the active document and its neighbours, then the rest
    // in order. The loop skips repeats and out-of-range candidates, such as -1 when nothing is
    // pending.
    std::vector<int> order {m_pendingNavDocument, active, active + 1, active - 1};
    for (int i = 0; i < count; ++i)
        order.push_back(i);
    std::vector<bool> seen(std::size_t(count), false);
    for (const int candidate : order) {
        if (candidate < 0 || candidate >= count || seen[std::size_t(candidate)])
            continue;
        seen[std::size_t(candidate)] = true;
        const FlowDocumentEntry &entry = m_documents[std::size_t(candidate)];
        if (!entry.complete && entry.pageCount < kPageCap) {
            const PageSnapshot *first = m_pages.at(entry.firstCell);
            const bool emptyFirst = entry.pageCount > 0 && first && first->state == PageSnapshot::Empty;
            // A document can count a first page that is still empty; that page is laid out before
            // any later one.
            const int next = emptyFirst ? 0 : entry.pageCount;
            // A recorded error passes over the whole document, so a failed layout is not picked
            // again and again while the error stands.
            if (m_renderErrorCells.contains(entry.firstCell + next))
                continue;
            doc = candidate;
            page = next;
            discovery = true;
            return true;
        }
        if (entry.pageCount == 0)
            continue;
        // Reached only by documents that are complete or at the cap; their stale or never rendered
        // pages are done again. Pages in error are not picked.
        for (int p = 0; p < entry.pageCount; ++p) {
            const int cell = entry.firstCell + p;
            if (cell >= m_pages.count())
                break;
            // The active page is never offered for idle re-rendering, even when it is stale.
            if (cell == activeCell)
                continue;
            const DocumentKinds::CellRenderState state = cellRenderState(cell);
            if (state == DocumentKinds::CellRenderState::NeverRendered
                || state == DocumentKinds::CellRenderState::Stale) {
                doc = candidate;
                page = p;
                discovery = false;
                return true;
            }
        }
    }
    return false;
}

}  // namespace rv::document
