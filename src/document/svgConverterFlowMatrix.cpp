// The controller's side of the page matrix: the matrix shows pages through
// these ties, and the interface's properties and navigation forward to it.
#include "document/ActivePageRender.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

// Connects the page matrix to the controller: the matrix works on the page list and the merge
// state and calls back to get content digests, switch the active page, discover a further page and
// announce navigation changes. The remaining methods hand interface calls straight to it and keep
// no state. The callbacks look up their targets when they run, so the background renderer can be
// created after the matrix but must exist before a page is discovered.
std::unique_ptr<FlowMatrix> svgConverter::makeFlowMatrix()
{
    return std::make_unique<FlowMatrix>(d->pages, *d->merge,
        FlowMatrix::Ties {
            [this](const QString &docId) { return contentDigestFor(docId); },
            [this](int cell) { setActiveFileIndex(cell); },
            [this](int doc, int before) { return d->background->discoverNextPage(doc, before); },
            [this] { emit matrixNavStateChanged(); },
        });
}

FlowMatrix &svgConverter::flowMatrix() const
{
    // The matrix must have been created before this or any forwarding method is called, as the
    // pointer is not tested.
    return *d->matrix;
}

// ---- QML properties ----

int svgConverter::documentCount() const
{
    return d->matrix->documentCount();
}

int svgConverter::currentDocNumber() const
{
    return d->matrix->currentDocNumber();
}

int svgConverter::currentDocPage() const
{
    return d->matrix->currentDocPage();
}

int svgConverter::currentDocPageCount() const
{
    return d->matrix->currentDocPageCount();
}

bool svgConverter::currentDocPageCountExact() const
{
    return d->matrix->currentDocPageCountExact();
}

int svgConverter::estimatedDocPageCount() const
{
    return d->matrix->estimatedDocPageCount();
}

int svgConverter::overallPagePosition() const
{
    return d->matrix->overallPagePosition();
}

int svgConverter::estimatedTotalPages() const
{
    return d->matrix->estimatedTotalPages();
}

bool svgConverter::totalPagesExact() const
{
    return d->matrix->totalPagesExact();
}

int svgConverter::renderedPageCount()
{
    return d->matrix->renderedPageCount();
}

bool svgConverter::backgroundWorkPending() const
{
    return d->matrix->backgroundWorkPending();
}

bool svgConverter::navFillPending() const
{
    return d->matrix->navFillPending();
}

int svgConverter::displayedFileCount()
{
    return d->matrix->displayedFileCount();
}

int svgConverter::cellRenderState(int flatIndex)
{
    // The state is handed on as a plain int, so the interface compares numbers and depends on the
    // order of the enum's values.
    return int(d->matrix->cellRenderState(flatIndex));
}

// ---- Navigation ----

void svgConverter::navGoToDocument(int docNumber)
{
    d->matrix->navGoToDocument(docNumber);
}

void svgConverter::navGoToDocPage(int pageNumber)
{
    d->matrix->navGoToDocPage(pageNumber);
}

void svgConverter::navDocFirst()
{
    d->matrix->navDocFirst();
}

void svgConverter::navDocPrev()
{
    d->matrix->navDocPrev();
}

void svgConverter::navDocNext()
{
    d->matrix->navDocNext();
}

void svgConverter::navDocLast()
{
    d->matrix->navDocLast();
}

void svgConverter::navPageFirst()
{
    d->matrix->navPageFirst();
}

void svgConverter::navPagePrev()
{
    d->matrix->navPagePrev();
}

void svgConverter::navPageNext()
{
    d->matrix->navPageNext();
}

void svgConverter::navPageLast()
{
    d->matrix->navPageLast();
}

void svgConverter::scheduleBackgroundRender()
{
    // Starts no rendering by itself: the call is passed on as a sign of user activity.
    noteUserInteraction();
}

}  // namespace rv::document
