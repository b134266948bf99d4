// The controller's side of the page matrix: the matrix reads the page list
// and shows pages through these ties, and the interface's properties and
// navigation forward to it.
#include "document/FlowMatrix.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"

static_assert(int(FlowCellState::NeverRendered) == int(svgConverter::CellRenderState::NeverRendered));
static_assert(int(FlowCellState::Rendering) == int(svgConverter::CellRenderState::Rendering));
static_assert(int(FlowCellState::Fresh) == int(svgConverter::CellRenderState::Fresh));
static_assert(int(FlowCellState::Stale) == int(svgConverter::CellRenderState::Stale));
static_assert(int(FlowCellState::RenderError) == int(svgConverter::CellRenderState::RenderError));

std::unique_ptr<FlowMatrix> svgConverter::makeFlowMatrix()
{
    return std::make_unique<FlowMatrix>(FlowMatrix::Ties {
        [this] { return inFlowMode(); },
        [this] { return m_activeFileIndex; },
        [this] { return fileCount(); },
        [this](int cell) -> const PageSnapshot * { return pageAt(cell); },
        [this](const QString &docId) { return contentDigestFor(docId); },
        [this] { return csvHashForSnapshot(); },
        [this] { return renderInProgress(); },
        [this](int cell) { setActiveFileIndex(cell); },
        [this](int doc, int before) {
            detachActivePage();
            const bool grew = renderFlowDocumentPages(doc, before, before)
                && m_matrix->documents()[std::size_t(doc)].pageCount > before;
            // The page on screen is still the active one; its geometry lies in its record.
            reattachActivePage();
            return grew;
        },
        [this] { emit matrixNavStateChanged(); },
    });
}

bool svgConverter::hasFlowDocumentTable() const
{
    return m_matrix->hasTable();
}

int svgConverter::docIndexForCell(int cell) const
{
    return m_matrix->docIndexForCell(cell);
}

int svgConverter::activeDocIndex() const
{
    return m_matrix->activeDocIndex();
}

bool svgConverter::insertPageIntoDocument(int doc, int page, std::unique_ptr<PageSnapshot> &snapshot)
{
    if (doc < 0 || std::size_t(doc) >= m_matrix->documents().size())
        return false;
    FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
    const int cell = entry.firstCell + std::clamp(page, 0, entry.pageCount);
    m_pages.insert(m_pages.begin() + cell, std::move(snapshot));
    ++entry.pageCount;
    m_matrix->shiftLaterDocuments(doc, 1);
    if (m_activeFileIndex >= cell)
        ++m_activeFileIndex;
    return true;
}

// ---- QML properties ----

const std::vector<FlowDocumentEntry> &svgConverter::flowDocuments() const
{
    return m_matrix->documents();
}

int svgConverter::documentCount() const
{
    return m_matrix->documentCount();
}

int svgConverter::currentDocNumber() const
{
    return m_matrix->currentDocNumber();
}

int svgConverter::currentDocPage() const
{
    return m_matrix->currentDocPage();
}

int svgConverter::currentDocPageCount() const
{
    return m_matrix->currentDocPageCount();
}

bool svgConverter::currentDocPageCountExact() const
{
    return m_matrix->currentDocPageCountExact();
}

int svgConverter::estimatedDocPageCount() const
{
    return m_matrix->estimatedDocPageCount();
}

int svgConverter::overallPagePosition() const
{
    return m_matrix->overallPagePosition();
}

int svgConverter::estimatedTotalPages() const
{
    return m_matrix->estimatedTotalPages();
}

bool svgConverter::totalPagesExact() const
{
    return m_matrix->totalPagesExact();
}

int svgConverter::renderedPageCount()
{
    return m_matrix->renderedPageCount();
}

bool svgConverter::backgroundWorkPending() const
{
    return m_matrix->backgroundWorkPending();
}

bool svgConverter::navFillPending() const
{
    return m_matrix->navFillPending();
}

int svgConverter::displayedFileCount()
{
    return m_matrix->displayedFileCount();
}

void svgConverter::refreshTotalPageEstimate()
{
    m_matrix->refreshTotalPageEstimate();
}

int svgConverter::cellRenderState(int flatIndex)
{
    return int(m_matrix->cellRenderState(flatIndex));
}

// ---- Navigation ----

void svgConverter::navGoTo(int doc, int page)
{
    m_matrix->navGoTo(doc, page);
}

void svgConverter::clearNavFillPending()
{
    m_matrix->clearNavFillPending();
}

void svgConverter::navGoToDocument(int docNumber)
{
    m_matrix->navGoToDocument(docNumber);
}

void svgConverter::navGoToDocPage(int pageNumber)
{
    m_matrix->navGoToDocPage(pageNumber);
}

void svgConverter::navDocFirst()
{
    m_matrix->navDocFirst();
}

void svgConverter::navDocPrev()
{
    m_matrix->navDocPrev();
}

void svgConverter::navDocNext()
{
    m_matrix->navDocNext();
}

void svgConverter::navDocLast()
{
    m_matrix->navDocLast();
}

void svgConverter::navPageFirst()
{
    m_matrix->navPageFirst();
}

void svgConverter::navPagePrev()
{
    m_matrix->navPagePrev();
}

void svgConverter::navPageNext()
{
    m_matrix->navPageNext();
}

void svgConverter::navPageLast()
{
    m_matrix->navPageLast();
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
