// The controller's side of the page matrix: the matrix reads the page list
// and shows pages through these ties, and the interface's properties and
// navigation forward to it.
#include "document/ActivePageRender.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/svgConverter.h"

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
        [this] { return m_render->inProgress(); },
        [this](int cell) { setActiveFileIndex(cell); },
        [this](int doc, int before) { return m_background->discoverNextPage(doc, before); },
        [this] { emit matrixNavStateChanged(); },
    });
}

FlowMatrix &svgConverter::flowMatrix() const
{
    return *m_matrix;
}

// ---- QML properties ----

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

int svgConverter::cellRenderState(int flatIndex)
{
    return int(m_matrix->cellRenderState(flatIndex));
}

// ---- Navigation ----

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
