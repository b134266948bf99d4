// The page matrix of the flow modes: documents by pages over the flat page
// list, the positions and estimates QML shows, the render state of a cell and
// navigation, including jumps that wait for pages still to be discovered.
#include <cmath>

#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"

// ---- Index mapping ----

bool svgConverter::hasFlowDocumentTable() const
{
    return inFlowMode() && !m_flowDocuments.empty();
}

int svgConverter::docIndexForCell(int cell) const
{
    if (cell < 0)
        return -1;
    for (std::size_t i = 0; i < m_flowDocuments.size(); ++i) {
        const FlowDocumentEntry &entry = m_flowDocuments[i];
        if (cell >= entry.firstCell && cell < entry.firstCell + entry.pageCount)
            return int(i);
    }
    return -1;
}

int svgConverter::cellForDocPage(int doc, int page) const
{
    if (doc < 0 || std::size_t(doc) >= m_flowDocuments.size())
        return -1;
    const FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    return page >= 0 && page < entry.pageCount ? entry.firstCell + page : -1;
}

int svgConverter::docPageForCell(int cell) const
{
    const int doc = docIndexForCell(cell);
    return doc < 0 ? -1 : cell - m_flowDocuments[std::size_t(doc)].firstCell;
}

int svgConverter::activeDocIndex() const
{
    return std::max(docIndexForCell(m_activeFileIndex), 0);
}

bool svgConverter::insertPageIntoDocument(int doc, int page, std::unique_ptr<PageSnapshot> &snapshot)
{
    if (doc < 0 || std::size_t(doc) >= m_flowDocuments.size())
        return false;
    FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    const int cell = entry.firstCell + std::clamp(page, 0, entry.pageCount);
    m_pages.insert(m_pages.begin() + cell, std::move(snapshot));
    ++entry.pageCount;
    shiftLaterDocuments(doc, 1);
    if (m_activeFileIndex >= cell)
        ++m_activeFileIndex;
    return true;
}

// ---- QML properties ----

int svgConverter::currentDocNumber() const
{
    if (!hasFlowDocumentTable())
        return 0;
    return docIndexForCell(m_activeFileIndex) + 1 > 0 ? docIndexForCell(m_activeFileIndex) + 1 : 1;
}

int svgConverter::currentDocPage() const
{
    if (!hasFlowDocumentTable())
        return 0;
    const int page = docPageForCell(m_activeFileIndex);
    return page < 0 ? 0 : page + 1;
}

int svgConverter::currentDocPageCount() const
{
    return hasFlowDocumentTable() ? m_flowDocuments[std::size_t(activeDocIndex())].pageCount : 0;
}

bool svgConverter::currentDocPageCountExact() const
{
    return hasFlowDocumentTable() && m_flowDocuments[std::size_t(activeDocIndex())].complete;
}

int svgConverter::estimatedDocPageCount() const
{
    return hasFlowDocumentTable() ? estimatedPagesOfDocument(activeDocIndex()) : 0;
}

int svgConverter::overallPagePosition() const
{
    const int doc = docIndexForCell(m_activeFileIndex);
    if (!hasFlowDocumentTable() || doc < 0)
        return 0;
    int position = 0;
    for (int i = 0; i < doc; ++i)
        position += estimatedPagesOfDocument(i);
    return position + docPageForCell(m_activeFileIndex) + 1;
}

int svgConverter::estimatedTotalPages() const
{
    return hasFlowDocumentTable() ? int(std::lround(m_totalPageEstimate)) : 0;
}

bool svgConverter::totalPagesExact() const
{
    if (!hasFlowDocumentTable())
        return false;
    return std::all_of(m_flowDocuments.begin(), m_flowDocuments.end(),
        [](const FlowDocumentEntry &entry) { return entry.complete || entry.pageCount >= kFlowPageCap; });
}

int svgConverter::renderedPageCount()
{
    if (!hasFlowDocumentTable())
        return 0;
    int fresh = 0;
    for (int cell = 0; cell < fileCount(); ++cell)
        fresh += cellRenderState(cell) == int(CellRenderState::Fresh);
    return fresh;
}

bool svgConverter::backgroundWorkPending() const
{
    int doc = 0;
    int page = 0;
    bool discovery = false;
    return findBackgroundWork(doc, page, discovery);
}

int svgConverter::displayedFileCount()
{
    const int pages = fileCount();
    bool discovering = false;
    if (hasFlowDocumentTable()) {
        discovering = std::any_of(m_flowDocuments.begin(), m_flowDocuments.end(),
            [](const FlowDocumentEntry &entry) { return !entry.complete && entry.pageCount < kFlowPageCap; });
    } else {
        discovering = m_renderInProgress;
    }
    if (pages < m_displayedFileCountLatch && discovering)
        return m_displayedFileCountLatch;
    m_displayedFileCountLatch = pages;
    return pages;
}

// ---- Estimates ----

namespace {

// A document's own page estimate, when it has one.
std::optional<double> ownEstimate(const FlowDocumentEntry &entry)
{
    if (entry.complete)
        return entry.pageCount;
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
    return counted ? sum / counted : 1.0;
}

}  // namespace

int svgConverter::estimatedPagesOfDocument(int doc) const
{
    if (doc < 0 || std::size_t(doc) >= m_flowDocuments.size())
        return 0;
    const FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    if (entry.complete)
        return entry.pageCount;
    const double estimate = ownEstimate(entry).value_or(averageEstimate(m_flowDocuments));
    return std::min(std::max(int(std::ceil(estimate)), entry.pageCount), kFlowPageCap);
}

double svgConverter::rawTotalPageEstimate() const
{
    if (m_flowDocuments.empty())
        return 0.0;
    double completeSum = 0.0;
    int completeCount = 0;
    for (const FlowDocumentEntry &entry : m_flowDocuments) {
        if (entry.complete) {
            completeSum += entry.pageCount;
            ++completeCount;
        }
    }
    const double perDocument = completeCount ? completeSum / completeCount : averageEstimate(m_flowDocuments);
    return documentCount() * perDocument;
}

void svgConverter::refreshTotalPageEstimate()
{
    if (!hasFlowDocumentTable())
        return;
    if (totalPagesExact()) {
        m_totalPageEstimate = fileCount();
        m_totalPageEstimateValid = true;
    } else if (!m_totalPageEstimateValid) {
        m_totalPageEstimate = rawTotalPageEstimate();
        m_totalPageEstimateValid = true;
    } else {
        m_totalPageEstimate += 0.25 * (rawTotalPageEstimate() - m_totalPageEstimate);
    }
    emit matrixNavStateChanged();
}

// ---- Render state of a cell ----

int svgConverter::cellRenderState(int flatIndex)
{
    if (!inFlowMode() || flatIndex < 0 || flatIndex >= fileCount() || m_flowDocuments.empty())
        return int(CellRenderState::NeverRendered);
    if (flatIndex == m_renderingCell)
        return int(CellRenderState::Rendering);
    if (m_renderErrorCells.contains(flatIndex))
        return int(CellRenderState::RenderError);
    const PageSnapshot *page = pageAt(flatIndex);
    if (!page || (page->state == PageSnapshot::Empty && page->cacheFilePath.isEmpty()))
        return int(CellRenderState::NeverRendered);

    QByteArray digest = page->contentDigest;
    QByteArray csv = page->csvHash;
    if (!page->cacheFilePath.isEmpty()) {
        const MergeCacheName name = SnapshotCache::parseMergeCacheName(fileNameOf(page->cacheFilePath));
        if (name.valid) {
            digest = name.digest;
            csv = name.csvHash;
        }
    } else if (page->state != PageSnapshot::Active || page->contentDigest.isEmpty()) {
        return int(CellRenderState::Stale);
    }
    const int doc = docIndexForCell(flatIndex);
    const bool seedCurrent
        = doc < 0 || page->seedValidationToken == m_flowDocuments[std::size_t(doc)].rerollToken;
    const bool fresh = digest == contentDigestFor(page->docId) && csv == csvHashForSnapshot() && seedCurrent;
    return int(fresh ? CellRenderState::Fresh : CellRenderState::Stale);
}

// ---- Navigation ----

void svgConverter::navGoTo(int doc, int page)
{
    const int cell = cellForDocPage(doc, page);
    qCInfo(logSvg) << "nav: doc" << doc << "page" << page << "-> cell" << cell << "(from cell"
                   << m_activeFileIndex << "of" << fileCount() << ")";
    bool contiguous = true;
    for (std::size_t i = 0; i + 1 < m_flowDocuments.size(); ++i)
        contiguous = contiguous
            && m_flowDocuments[i].firstCell + m_flowDocuments[i].pageCount
                == m_flowDocuments[i + 1].firstCell;
    if (!contiguous) {
        qCWarning(logSvg)
            << "nav: document table spans are not contiguous; page numbers and navigation cannot be "
               "trusted";
        for (std::size_t i = 0; i < m_flowDocuments.size(); ++i)
            qCWarning(logSvg) << "nav:   doc" << i << "firstCell" << m_flowDocuments[i].firstCell
                              << "discoveredPages" << m_flowDocuments[i].pageCount;
    }
    if (cell < 0) {
        qCWarning(logSvg) << "nav: no cell for doc" << doc << "page" << page << "-- activation refused";
        return;
    }
    setActiveFileIndex(cell);
}

void svgConverter::clearNavFillPending()
{
    const bool wasSet = m_pendingNavDocument >= 0;
    m_pendingNavDocument = -1;
    m_pendingNavPage = -1;
    if (wasSet)
        emit matrixNavStateChanged();
}

void svgConverter::navGoToDocument(int docNumber)
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    const int target = docNumber <= 0 ? 0 : std::min(docNumber, documentCount()) - 1;
    const int page = docPageForCell(m_activeFileIndex);
    const int targetPage
        = page >= 0 ? std::min(std::max(m_flowDocuments[std::size_t(target)].pageCount, 1), page + 1) - 1 : 0;
    navGoTo(target, targetPage);
    refreshTotalPageEstimate();
}

void svgConverter::navDocFirst()
{
    navGoToDocument(1);
}

void svgConverter::navDocLast()
{
    navGoToDocument(documentCount());
}

void svgConverter::navDocPrev()
{
    navGoToDocument(activeDocIndex());
}

void svgConverter::navDocNext()
{
    const int doc = docIndexForCell(m_activeFileIndex);
    navGoToDocument(doc < 0 ? 2 : doc + 2);
}

void svgConverter::navGoToDocPage(int pageNumber)
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    const int highest = std::max({entry.pageCount, estimatedPagesOfDocument(doc), 1});
    const int number = std::clamp(pageNumber, 1, highest);
    if (number <= entry.pageCount) {
        navGoTo(doc, number - 1);
    } else {
        m_pendingNavDocument = doc;
        m_pendingNavPage = std::min(number - 1, kFlowPageCap - 1);
        m_backgroundRenderTimer.start(kBackgroundIdleMs);
    }
    refreshTotalPageEstimate();
}

void svgConverter::navPageFirst()
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    navGoTo(activeDocIndex(), 0);
    refreshTotalPageEstimate();
}

void svgConverter::navPageLast()
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    navGoTo(doc, std::max(m_flowDocuments[std::size_t(doc)].pageCount - 1, 0));
    refreshTotalPageEstimate();
}

void svgConverter::navPagePrev()
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const int page = std::max(docPageForCell(m_activeFileIndex), 0);
    if (page > 0)
        navGoTo(doc, page - 1);
    else if (doc > 0)
        navGoTo(doc - 1, std::max(m_flowDocuments[std::size_t(doc - 1)].pageCount, 1) - 1);
    refreshTotalPageEstimate();
}

void svgConverter::navPageNext()
{
    if (!hasFlowDocumentTable())
        return;
    clearNavFillPending();
    const int doc = activeDocIndex();
    const int page = std::max(docPageForCell(m_activeFileIndex), 0);
    const FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    if (page + 1 < entry.pageCount) {
        navGoTo(doc, page + 1);
    } else if (entry.complete || entry.pageCount >= kFlowPageCap) {
        if (doc + 1 < documentCount())
            navGoTo(doc + 1, 0);
    } else {
        detachActivePage();
        const int before = entry.pageCount;
        if (renderFlowDocumentPages(doc, before, before)
            && m_flowDocuments[std::size_t(doc)].pageCount > before) {
            // The page on screen is still the active one; its geometry lies in its record.
            reattachActivePage();
            navGoTo(doc, before);
        } else {
            reattachActivePage();
        }
    }
    refreshTotalPageEstimate();
}

void svgConverter::scheduleBackgroundRender()
{
    noteUserInteraction();
}

// ---- Handing the preview to and from the active page ----

void svgConverter::detachActivePage()
{
    // Only a page still shown has geometry in the preview: detaching twice moves nothing.
    PageSnapshot *page = pageAt(m_activeFileIndex);
    if (page && m_image && m_image == page->image) {
        if (!page->grouping)
            page->grouping = std::make_unique<BezierGrouping>();
        page->grouping->swapContents(*m_grouping);
    }
    m_image.reset();
}

void svgConverter::reattachActivePage()
{
    PageSnapshot *page = pageAt(m_activeFileIndex);
    if (m_image || !page || !page->grouping || !page->image)
        return;
    m_grouping->swapContents(*page->grouping);
    m_image = page->image;
    applySkipMasks();
}
