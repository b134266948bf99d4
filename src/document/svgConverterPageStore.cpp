// The controller's side of the page switch: the page list and the live
// document the switch works through, the page a record shows, and the
// slots the interface reaches the switch by.
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/DataMerge.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/LayoutHistory.h"
#include "document/LoadTransaction.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"

namespace rv::document {

// Lets the page switch work on the controller without knowing it: each override passes the call to
// the live document, a renderer or a signal. It keeps only a reference, so the converter must
// outlive the page switch that owns this store.
class svgConverter::Private::PageStore final : public PageSwitch::Store
{
public:
    explicit PageStore(svgConverter &converter)
        : c(converter)
    { }

    rv::tools::RvToolAssignmentManager *assignmentManager() const override
    {
        return c.d->assignmentManager();
    }

    // ---- Modes and seeds ----
    std::int32_t rerollToken() const override { return c.d->context.rerollToken(); }

    // ---- Pages ----
    QByteArray contentDigestFor(const QString &docId) override { return c.contentDigestFor(docId); }
    QByteArray csvHash() const override { return c.csvHashForSnapshot(); }
    void ensureMergePreflight() override { c.d->dataMerge->ensurePreflight(); }
    // The commit is reached only when body returns normally. Everything that belongs to the render
    // has to happen inside body, because the transaction ends with this call.
    void inRenderTransaction(const std::function<void()> &body) override
    {
        LoadTransaction transaction(c, LoadTransaction::Render);
        body();
        transaction.commit();
    }

    // ---- The live document ----
    rv::renderer::BezierGrouping &liveGrouping() override { return *c.d->grouping; }
    // Gives up the live document's reference only. A page that holds the same image keeps it.
    void dropLiveImage() override { c.d->image.reset(); }
    // The page's id goes into the context before the load, so the load runs under this page's
    // identity and not that of the page shown before. The row, seed and rescale request come from
    // the record too, to give the same page again.
    void loadPageSource(const PageSnapshot &page) override
    {
        c.d->context.setDocId(page.docId);
        c.loadDocumentInternal(page.inputFile, page.mergeRowNumber, page.randSeed, false,
            page.illustratorRescaleRequested, false);
    }
    std::unique_ptr<PageSnapshot> pageFromCurrentDocument() override
    {
        return c.d->pageFromCurrentDocument();
    }
    void showPage(PageSnapshot &page) override;
    QStringList colorKeys() const override { return c.d->camodel->keys(); }
    QStringList layerKeys() const override { return c.d->lamodel->keys(); }
    QStringList groupKeys() const override { return c.d->gamodel->keys(); }
    void recomputePlacement() override { c.d->placement->recomputePlacement(); }
    // The target centre is computed before the offsets are announced. The scale goes out as a
    // rounded percentage, so 0.756 is reported as 76.
    void placementRestored() override
    {
        c.d->placement->calculateTargetCenter();
        emit c.scaleUpdated(std::round(c.d->context.settings()->svgScale() * 100.0f));
        c.d->placement->emitOffsets();
    }
    void dropAllLayoutSteps() override
    {
        if (c.d->layoutHistory)
            c.d->layoutHistory->clearAll();
    }

    // ---- Drawing pages again ----
    bool activateFlowPage(int index) override { return c.d->pagination->activatePage(index); }
    void rebuildEmptyFlowCell(int index) override { c.d->pagination->rebuildEmptyCell(index); }
    void repaginateFlowDocument() override { c.d->pagination->repaginateDocument(); }
    void repaginateMatrixDocument(int doc) override { c.d->background->repaginateDocument(doc); }
    void rerenderPageInPlace(int index) override { c.d->rerenderPageInPlace(index); }
    void renderActivePage(std::int32_t seed) override { c.d->render->render(false, seed); }

    // ---- Announcements ----
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.d->pages.activeIndex()); }
    void pageStateChanged() override { emit c.pageStateChanged(); }

private:
    svgConverter &c;
};

// Makes a page record the live document. The order matters: the grouping and image come first,
// then the plain members, the models and the generator, and the bulk of the signals last. New
// state should be set before that block, so that a listener reading back through the converter
// doesn't meet a mix of two pages.
void svgConverter::Private::PageStore::showPage(PageSnapshot &page)
{
    QElapsedTimer clock;
    clock.start();

    if (page.grouping) {
        // The contents are exchanged, not copied, so the record now holds what the live grouping
        // had until here. Afterwards the live grouping is the one to read for this page. The skip
        // masks are applied anew to the contents that came in.
        c.d->grouping->swapContents(*page.grouping);
        c.applySkipMasks();
    } else {
        c.d->grouping->clearContents();
    }
    // The image is shared with the record, which uses it again further down for the generator and
    // the shapes.
    c.d->image = page.image;

    c.d->context.setInputFile(page.inputFile);
    c.d->loadedFileString = page.loadedFileString;
    c.d->outputFile = page.outputFile;
    c.d->loadedFileWidth = page.loadedFileWidth;
    c.d->loadedFileHeight = page.loadedFileHeight;
    const auto &b = page.artworkBounds;
    c.d->placement->setArtworkBounds({b[0], b[1], b[2], b[3]});
    c.d->hasLayers = page.hasLayers;
    // Grouping by layers has no meaning on a page without them, so the choice falls back to
    // colours. It must happen before setRenderGroup and groupingIntChanged below, which pass on
    // the value decided here. Going back to a page with layers doesn't restore the earlier choice.
    if (c.d->group == rv::tools::RvToolAssignmentManager::Layers && !c.d->hasLayers) {
        c.d->group = rv::tools::RvToolAssignmentManager::Colors;
        emit c.groupChanged(c.d->group);
    }
    c.d->context.setTextKind(page.documentText);
    c.d->storedOriginalPath = page.originalPath;
    c.d->context.setDocId(page.docId);
    c.d->context.setSourceKind(page.documentKind);
    // Compared before the two members are overwritten, as afterwards they would always match. The
    // signal itself waits until the rest of the page is in place.
    const bool rescaleChanged = c.d->illustratorRescaleState != page.illustratorScaling
        || c.d->requestIllustratorRescale != page.illustratorRescaleRequested;
    c.d->illustratorRescaleState = page.illustratorScaling;
    c.d->requestIllustratorRescale = page.illustratorRescaleRequested;

    if (c.d->textRender->document()) {
        // The handler gets its text back only for a text document with a stored body. In every
        // other case it is cleared, or it would go on offering the previous page's text, which
        // mergeSourceText could then take as the source.
        if (page.documentText == TextDocument && !page.textBodyString.isEmpty())
            c.d->textRender->document()->restoreSvg(
                page.textBodyString.toStdString(), page.textDocumentFontSize);
        else
            c.d->textRender->document()->clear();
        emit c.documentFontSizeChanged(static_cast<float>(c.d->textRender->document()->fontSize()));
    }
    // The scale is kept in the grouping, whose contents were exchanged or cleared above, so it is
    // announced without a comparison.
    emit c.textOverflowScaleChanged();

    c.d->documentWarnings.clear();
    c.d->textRender->setMissingGlyphs(page.missingGlyphs);
    // The warnings are rebuilt from the image's flags: 0 stands for text in the artwork and 1 for
    // embedded images. Without an image the set stays empty.
    if (c.d->image && (c.d->image->flags & rvsvgcore::NSVG_FLAG_HAS_TEXT))
        c.d->documentWarnings.insert(0);
    if (c.d->image && (c.d->image->flags & rvsvgcore::NSVG_FLAG_HAS_IMAGE))
        c.d->documentWarnings.insert(1);
    emit c.warningsChanged();
    const qint64 membersMs = clock.elapsed();

    // The models are left alone when the order is the same, which spares their views a rebuild on
    // a switch between similar pages.
    c.d->camodel->replaceIfDifferent(page.colorOrder);
    c.d->lamodel->replaceIfDifferent(page.layerOrder);
    c.d->gamodel->replaceIfDifferent(page.groupOrder);
    // The assignment manager may be absent. When present, it gets the orders for all three
    // groupings, not just the active one, so a later change of grouping finds this page's order.
    if (rv::tools::RvToolAssignmentManager *manager = c.d->assignmentManager()) {
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Colors, page.colorOrder);
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Layers, page.layerOrder);
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Groups, page.groupOrder);
    }

    c.d->generator.setDocument(page.image);
    // The list is filled from the image's linked shapes the first time the page is shown and kept
    // in the record, so a list already there, with its own order, is used as it is. The pointers
    // don't own the shapes and are valid only as long as the image. Whoever replaces the image has
    // to clear the list, as rerenderPageInPlace does.
    if (page.shapes.empty() && page.image) {
        for (rvsvgcore::NSVGshape *shape = page.image->shapes; shape; shape = shape->next)
            page.shapes.push_back(shape);
    }
    c.d->generator.shapes = page.shapes;
    c.d->outputDir = QDir(withoutExtension(page.inputFile));

    // Set only now, because the group may have fallen back to colours and the grouping has
    // received new contents since.
    c.d->grouping->setRenderGroup(static_cast<unsigned>(c.d->group));
    emit c.loadedFileStringChanged(c.d->loadedFileString);
    emit c.outputFileChanged(c.d->outputFile);
    emit c.loadedFileWidthChanged(c.d->loadedFileWidth);
    emit c.loadedFileHeightChanged(c.d->loadedFileHeight);
    emit c.hasLayersChanged(c.d->hasLayers);
    emit c.documentTextChanged(c.d->context.textKind());
    emit c.groupingIntChanged(c.d->group);
    emit c.camodelChanged();
    emit c.lamodelChanged();
    emit c.gamodelChanged();
    emit c.activeCollectionModelChanged();
    if (rescaleChanged)
        emit c.illustratorRescaleOfferedChanged();
    qCInfo(rvsvgcore::logSvg) << "restore detail: members" << membersMs << "ms, models+signals"
                              << clock.elapsed() - membersMs << "ms";

    // Content means an image with at least one shape. The signal goes out only when the answer
    // flips, so moving between two filled pages stays silent.
    const bool hadContent = c.d->hasContent;
    c.d->hasContent = c.d->image && c.d->image->shapes;
    if (c.d->hasContent != hadContent)
        emit c.contentStateChanged();
}

// The switch takes ownership of the store and refers to the matrix, which must exist by now. It
// has to be made before makeDataMerge and makeMergeBatch run, as both dereference pageSwitch.
std::unique_ptr<PageSwitch> svgConverter::Private::makePageSwitch()
{
    return std::make_unique<PageSwitch>(
        pages, context, snapshotCache, *matrix, std::make_unique<Private::PageStore>(q));
}

// ---- The page list ----

QByteArray svgConverter::csvHashForSnapshot() const
{
    // A merge without fields only sets the page count: the CSV doesn't shape the page.
    return d->merge->expectedCsvHash();
}

// Dereferences the pointer, so it may be called only once the page switch has been made.
PageSwitch &svgConverter::pageSwitch() const
{
    return *d->pageSwitch;
}

// ---- The slots of the page switch ----

void svgConverter::noteUserInteraction()
{
    d->pageSwitch->noteUserInteraction();
}

// The change is reported back through PageStore::activeFileIndexChanged, which sends the index
// that the page list then holds and not the one passed in here.
void svgConverter::setActiveFileIndex(int index)
{
    d->pageSwitch->setActiveIndex(index);
}

void svgConverter::syncActivePositioningToSnapshot()
{
    d->pageSwitch->syncActivePositioning();
}

void svgConverter::syncActiveGroupingOrderToSnapshot()
{
    d->pageSwitch->syncActiveGroupingOrder();
}

void svgConverter::applyCurrentPageAssignmentsToAllPages()
{
    d->pageSwitch->applyAssignmentsToAllPages();
}

void svgConverter::applyCurrentPageDimensionsToAllPages()
{
    d->pageSwitch->applyDimensionsToAllPages();
}

void svgConverter::setSnapshotDimensions(int index, float scale, float xOffset, float yOffset, int rotation)
{
    d->pageSwitch->setDimensions(index, scale, xOffset, yOffset, rotation);
}

bool svgConverter::snapshotIsPlaceholder(int index) const
{
    return d->pageSwitch->isPlaceholder(index);
}

void svgConverter::setSnapshotPlaceholder(int index, bool isPlaceholder)
{
    d->pageSwitch->setPlaceholder(index, isPlaceholder);
}

void svgConverter::insertPlaceholderSnapshot(int index, const QString &docId)
{
    d->pageSwitch->insertPlaceholder(index, docId);
}

// Writes the values that a page needs to be drawn or shown again later. The text body and font
// size are what showPage hands to the text document handler. An empty body makes it clear the
// handler instead.
void svgConverter::setSnapshotExtendedState(int snapshotIndex, int mergeRowNumber, int randSeed,
    int seedValidationToken, const QString &textBodyString, double textDocumentFontSize, int flowStartWord)
{
    d->pageSwitch->setExtendedState(snapshotIndex, mergeRowNumber, randSeed, seedValidationToken,
        textBodyString, textDocumentFontSize, flowStartWord);
}

}  // namespace rv::document
