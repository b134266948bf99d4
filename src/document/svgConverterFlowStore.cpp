// The controller's side of flowed text: the page list, the live document and
// the text resolution that pagination and background rendering work through,
// the accessors of the flow classes, the seed overrides and background
// rendering as QML reaches them, and the generation guard of a flowed page.
#include <exception>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/LoadTransaction.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRender.h"

namespace rv::document {

// Gives pagination and background rendering their access to the controller through two store
// classes, so that neither has to know its members. Both stores hold a reference to the controller
// and look its parts up on each call, which means that they own nothing and must not outlive it.
// The factories below fix an order: page switch, matrix and texts come first, then pagination, and
// the background renderer last because it uses pagination. Pagination renders a page here, gets it
// back as a snapshot and decides where it goes.
class svgConverter::Private::FlowStore final : public FlowPagination::Store
{
public:
    explicit FlowStore(svgConverter &converter)
        : c(converter)
    { }

    // ---- Seeds and the text's source ----
    std::int32_t rerollToken() const override { return c.d->context.rerollToken(); }
    std::int32_t rowSeedBase() const override { return c.d->merge->seedBase(); }
    void ensureRenderSeed() override { c.d->merge->ensureSeedBase(); }
    bool mergedForOutput() const override { return c.d->guard->state().mergedForOutput; }
    const MergePreflightFacts &mergePreflight() const override { return c.d->merge->facts(); }
    void ensureMergePreflight() override { c.d->dataMerge->ensurePreflight(); }
    void ensureSignatureTokensFact() override { c.d->dataMerge->ensureSignatureTokensFact(); }
    std::optional<CachedMergeFacts> cachedMergePreflight() override { return c.d->merge->cachedFacts(); }
    std::optional<std::int32_t> templateRevision() const override
    {
        // Flowed text is built on template 0 throughout this store; the row, not the document
        // index, selects the data.
        return c.d->content->templates().revision(0);
    }
    const rv::text::TextContent *storedTemplate() const override { return c.d->content->templates().find(0); }
    rv::text::ResolvedTextKey effectiveRowSeed(int row, int flags) const override
    {
        return c.d->content->effectiveRowSeed(0, row, flags);
    }
    rv::settings::TextRenderSettings textRenderSettings() const override
    {
        return c.d->textRender->settings();
    }
    // Writes the content on success and the error text on failure, and leaves the other argument
    // as it was.
    bool resolvedContent(int row, int flags, rv::text::TextContent &content, QString &error) override
    {
        ResolvedContent resolved = c.d->content->resolve(0, row, flags);
        if (!resolved.ok) {
            error = resolved.error;
            return false;
        }
        content = std::move(resolved.content);
        return true;
    }
    rv::text::TextDocumentHandler *textDocument() const override { return c.d->textRender->document(); }
    // True says that the source was read and loaded, not that it contains words. The text document
    // must exist, since it is used here without a test.
    bool reimportSource() override
    {
        const TextDocumentLoadResult read
            = c.d->loadSourceFor(c.d->context.docId(), c.d->context.inputFile());
        return read.ok
            && c.d->textRender->document()->load(
                QByteArray::fromStdString(read.text), ContentResolution::documentKindFor(read.type), false);
    }
    QString sourcesRoot() const override { return c.d->inputSources.root(); }
    rv::text::TextRenderResult renderThroughEngine(
        const std::string &svg, const rv::text::TextRenderRequest &request) override
    {
        return c.d->textRender->render(svg, request);
    }

    // ---- Pages ----
    std::unique_ptr<PageSnapshot> showRendered(const std::string &svg) override
    {
        rvsvgcore::DocumentTextOptions options;
        options.illustratorDpiMode
            = c.d->context.settings() ? c.d->context.settings()->illustratorDpiMode() : 0;
        options.rescaleRequested = c.d->requestIllustratorRescale;
        rvsvgcore::ParsedDocumentText parsed;
        // An exception while flattening leads to a second attempt on the raw SVG, and the null
        // test below covers both outcomes.
        try {
            parsed = rvsvgcore::parseDocumentText(svg, options);
        } catch (const std::exception &) {
            qCWarning(rvsvgcore::logSvg) << "Flow: flattenNestedSvgs threw; using raw SVG";
            parsed.image.reset(rvsvgcore::parseDocument(svg));
        }
        if (!parsed.image) {
            qCWarning(rvsvgcore::logSvg) << "Flow: failed to parse rendered page";
            return nullptr;
        }
        // Taking the image out of the parser's pointer leaves one owner group with the matching
        // deleter, shared by the live state and the pages that refer to it.
        c.d->image
            = std::shared_ptr<rvsvgcore::NSVGimage>(parsed.image.release(), rvsvgcore::NSVGimageDelete {});
        c.d->hasContent = c.d->image->shapes != nullptr;
        // Shapes, then placement, then the snapshot: the page is made from the live state, so the
        // two steps before it must be done.
        c.processShapes(c.d->image, true);
        c.d->placement->recomputePlacement();
        return c.d->pageFromCurrentDocument();
    }
    QByteArray contentDigestFor(const QString &docId) override { return c.contentDigestFor(docId); }
    QByteArray expectedCsvHash() const override { return c.d->merge->expectedCsvHash(); }
    QByteArray csvHashForSnapshot() const override { return c.csvHashForSnapshot(); }
    // Drops the live image and geometry together with the list, so that nothing on show refers to
    // a page that is gone. Layout steps go too, as they belong to those pages. Signals are left to
    // the caller.
    void dropAllPages() override
    {
        c.d->image.reset();
        c.d->grouping->clearContents();
        c.d->pages.clear();
        if (c.d->layoutHistory)
            c.d->layoutHistory->dropAllPageSteps();
    }
    // Needs at least one page. The live geometry is moved into page 0 before parking, and the
    // image is released last, so the next render starts without either.
    void parkLiveInFirstPage() override
    {
        PageSnapshot &first = *c.d->pages.front();
        if (!first.grouping)
            first.grouping = std::make_unique<rv::renderer::BezierGrouping>();
        first.grouping->swapContents(*c.d->grouping);
        c.d->pageSwitch->park(0, 0);
        c.d->image.reset();
    }
    void showNoPages() override
    {
        // Index, mode and content flag are set before the signals for content, count and index go
        // out, so listeners that read back see the empty state.
        c.d->pages.setActiveIndex(-1);
        c.setDocumentMode(SingleFile);
        c.d->hasContent = false;
        emit c.contentStateChanged();
        emit c.fileCountChanged(0);
        emit c.activeFileIndexChanged(-1);
    }
    void setFlowDocumentMode() override { c.setDocumentMode(FlowDocument); }
    // Takes over the page and puts it on show. The page must bring its own grouping, whose
    // contents are exchanged with the live geometry.
    void adoptLivePage(int cell, std::unique_ptr<PageSnapshot> page) override
    {
        c.d->grouping->swapContents(*page->grouping);
        c.applySkipMasks();
        c.d->grouping->setRenderGroup(static_cast<unsigned>(c.d->group));
        c.d->image = page->image;
        c.d->generator.setDocument(page->image);
        c.d->generator.shapes = page->shapes;
        // Comes after the image and shapes have been read, because the move leaves the local
        // pointer empty. The page that was in this cell is destroyed here.
        c.d->pages[std::size_t(cell)] = std::move(page);
        c.d->placement->recomputePlacement();
        // An image without shapes counts as no content.
        c.d->hasContent = c.d->image && c.d->image->shapes;
    }
    bool liveGeometryEmpty() const override { return c.d->grouping->curves.empty(); }
    void finishLoadProgress() override
    {
        if (c.d->loadProgress)
            c.d->loadProgress->finish();
    }

    // ---- Announcements ----
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.d->pages.activeIndex()); }
    void pageStateChanged() override { emit c.pageStateChanged(); }
    void blockingErrorChanged() override { emit c.blockingErrorChanged(); }
    void toast(const QString &text) override { emit c.requestToast(text); }

private:
    svgConverter &c;
};

// The counterpart for background rendering: it covers mode changes, building pages for a merge and
// taking the active page off show and back.
class svgConverter::Private::BackgroundStore final : public FlowBackgroundRender::Store
{
public:
    explicit BackgroundStore(svgConverter &converter)
        : c(converter)
    { }

    LoadProgressHelper *loadProgress() const override { return c.d->loadProgress; }

    // ---- Modes ----
    bool busy() const override
    {
        // One of these activities is enough to report busy.
        return c.d->pages.renderInProgress() || c.d->pages.activationInProgress()
            || c.d->pages.batchLoadInProgress();
    }
    void setMergedForOutput(bool merged) override { c.d->guard->setMergedForOutput(merged); }
    void showSingleFileMode() override { c.setDocumentMode(SingleFile); }
    void showFlowMergeMode() override { c.setDocumentMode(FlowMerge); }
    void collapseToSinglePage() override { c.d->mergeBatch->collapse(); }

    // ---- The merge ----
    const MergePreflightFacts &mergePreflight() const override { return c.d->merge->facts(); }
    void clampMergeRowRange(int &start, int &end) const override { c.d->merge->clampRange(start, end); }
    int mergeDocumentCount() const override { return c.mergeDocumentCount(); }
    int stepSize() const override { return c.d->stepSize; }
    void setStepSize(int step) override
    {
        // An unchanged step size sends no signal: setting 5 twice announces it once.
        if (c.d->stepSize == step)
            return;
        c.d->stepSize = step;
        emit c.pageStateChanged();
    }
    void ensureRenderSeed() override { c.d->merge->ensureSeedBase(); }
    void inLoadTransaction(const std::function<void()> &build) override
    {
        // The transaction is committed before the build runs and lives until the build has
        // returned. An exception from the build therefore meets a transaction that is already
        // committed.
        LoadTransaction transaction(c, LoadTransaction::Load);
        transaction.commit();
        build();
    }

    // ---- Pages ----
    std::unique_ptr<PageSnapshot> newDocumentPage() const override
    {
        // Fills in the source's identity and scaling state but sets no image or geometry. The page
        // is not added to the list; it belongs to the caller.
        auto page = std::make_unique<PageSnapshot>();
        page->scale = 1.0f;
        page->docId = c.d->context.docId();
        page->documentKind = c.d->context.sourceKind();
        page->inputFile = c.d->context.inputFile();
        page->loadedFileString = c.d->context.inputFile();
        page->illustratorRescaleRequested = c.d->requestIllustratorRescale;
        page->illustratorScaling = c.d->illustratorRescaleState;
        return page;
    }
    void detachActivePage() override
    {
        // Only a page still shown has geometry in the preview: detaching twice moves nothing.
        PageSnapshot *page = c.d->pages.at(c.d->pages.activeIndex());
        // The images are compared by pointer, so geometry is not stored in a page that is active
        // by index while another image is on show.
        if (page && c.d->image && c.d->image == page->image) {
            if (!page->grouping)
                page->grouping = std::make_unique<rv::renderer::BezierGrouping>();
            page->grouping->swapContents(*c.d->grouping);
        }
        // Happens even when no geometry was moved, so liveImageShown() is false after this call in
        // either case.
        c.d->image.reset();
    }
    // Reverses detachActivePage. If an image is already live, or the page has no geometry or image
    // to give back, nothing changes, so a newer picture is not overwritten.
    void reattachActivePage() override
    {
        PageSnapshot *page = c.d->pages.at(c.d->pages.activeIndex());
        if (c.d->image || !page || !page->grouping || !page->image)
            return;
        c.d->grouping->swapContents(*page->grouping);
        c.d->image = page->image;
        // The skip masks are applied to the live geometry, so this has to follow the swap.
        c.applySkipMasks();
    }
    bool liveImageShown() const override { return c.d->image != nullptr; }
    void dropLiveImage() override { c.d->image.reset(); }
    void clearLiveGeometry() override { c.d->grouping->clearContents(); }
    void clearHasContent() override { c.d->hasContent = false; }

    // ---- Layout steps ----
    int activeContextId() const override { return c.activeContextId(); }
    void dropPageSteps(const QSet<int> &contextIds) override
    {
        // There may be no layout history, in which case there are no steps to drop.
        if (c.d->layoutHistory)
            c.d->layoutHistory->dropPageSteps(contextIds);
    }
    void dropAllPageSteps() override
    {
        if (c.d->layoutHistory)
            c.d->layoutHistory->dropAllPageSteps();
    }
    void activeContextChanged() override
    {
        if (c.d->layoutHistory)
            c.d->layoutHistory->activeContextChanged();
    }

    // ---- Announcements ----
    void waitWithEventLoop(int ms) override { svgConverter::waitWithEventLoop(ms); }
    void cellRenderStateChanged(int cell) override { emit c.cellRenderStateChanged(cell); }
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.d->pages.activeIndex()); }
    void pageStateChanged() override { emit c.pageStateChanged(); }
    void contentStateChanged() override { emit c.contentStateChanged(); }
    void matrixNavStateChanged() override { emit c.matrixNavStateChanged(); }
    void blockingErrorChanged() override { emit c.blockingErrorChanged(); }
    void newSvgOpened() override { emit c.newSvgOpened(); }
    void toast(const QString &text) override { emit c.requestToast(text); }

private:
    svgConverter &c;
};

std::unique_ptr<FlowPagination> svgConverter::Private::makeFlowPagination()
{
    // Pagination takes ownership of its store and works on references to the other parts, so those
    // must already exist and outlive it.
    return std::make_unique<FlowPagination>(
        std::make_unique<Private::FlowStore>(q), pages, context, snapshotCache, *pageSwitch, *matrix, *texts);
}

FlowPagination &svgConverter::flowPagination() const
{
    return *d->pagination;
}

FlowTexts &svgConverter::flowTexts() const
{
    return *d->texts;
}

std::unique_ptr<FlowBackgroundRender> svgConverter::Private::makeFlowBackground()
{
    // Pagination is dereferenced here, so makeFlowPagination must have run and its result must
    // have been stored first.
    return std::make_unique<FlowBackgroundRender>(std::make_unique<Private::BackgroundStore>(q), pages,
        context, snapshotCache, *pageSwitch, *matrix, *texts, *pagination);
}

FlowBackgroundRender &svgConverter::flowBackground() const
{
    return *d->background;
}

// ---- The QML surface ----

void svgConverter::setDocumentSeedOverride(int row, int seed)
{
    // Setting a row again replaces its seed. No page is rendered from here, and entries already in
    // the table are not updated.
    d->texts->seedOverrides()[row] = seed;
}

void svgConverter::clearDocumentSeedOverrides()
{
    d->texts->seedOverrides().clear();
}

QVariantList svgConverter::seedOverridesAsVariant() const
{
    // Taken from the documents in the table, so a seed in the override map appears here once an
    // entry carries it.
    return FlowTexts::overridesOf(d->matrix->documents());
}

void svgConverter::onBackgroundRenderTick()
{
    d->background->tick();
}

bool svgConverter::completeMatrixForGenerate()
{
    // The result is the background renderer's own verdict and is passed on unchanged, so a caller
    // has to test it before it relies on a complete matrix.
    return d->background->completeForGenerate();
}

}  // namespace rv::document
