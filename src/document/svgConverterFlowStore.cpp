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
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRender.h"

static_assert(FlowBackgroundRender::kFlowDocumentMode == svgConverter::FlowDocument);
static_assert(FlowBackgroundRender::kFlowMergeMode == svgConverter::FlowMerge);

class svgConverter::FlowStore final : public FlowPagination::Store
{
public:
    explicit FlowStore(svgConverter &converter)
        : c(converter)
    { }

    JSettings *settings() const override { return c.m_settings; }

    // ---- Seeds and the text's source ----
    std::int32_t rerollToken() const override { return c.m_textRender->rerollToken(); }
    std::int32_t rowSeedBase() const override { return c.m_merge->seedBase(); }
    void ensureRenderSeed() override { c.m_merge->ensureSeedBase(); }
    bool mergedForOutput() const override { return c.m_guard->state().mergedForOutput; }
    const MergePreflightFacts &mergePreflight() const override { return c.m_merge->facts(); }
    void ensureMergePreflight() override { c.m_dataMerge->ensurePreflight(); }
    void ensureSignatureTokensFact() override { c.m_dataMerge->ensureSignatureTokensFact(); }
    std::optional<CachedMergeFacts> cachedMergePreflight() override { return c.m_merge->cachedFacts(); }
    std::optional<std::int32_t> templateRevision() const override
    {
        return c.m_content->templates().revision(0);
    }
    const rv::TextContent *storedTemplate() const override { return c.m_content->templates().find(0); }
    rv::ResolvedTextKey effectiveRowSeed(int row, int flags) const override
    {
        return c.m_content->effectiveRowSeed(0, row, flags);
    }
    TextRenderSettings textRenderSettings() const override { return c.m_textRender->settings(); }
    bool resolvedContent(int row, int flags, rv::TextContent &content, QString &error) override
    {
        ResolvedContent resolved = c.m_content->resolve(0, row, flags);
        if (!resolved.ok) {
            error = resolved.error;
            return false;
        }
        content = std::move(resolved.content);
        return true;
    }
    rv::TextDocumentHandler *textDocument() const override { return c.m_textRender->document(); }
    QString inputFile() const override { return c.m_inputFile; }
    QString currentDocId() const override { return c.m_currentDocId; }
    bool reimportSource() override
    {
        const rv::TextDocumentLoadResult read = c.loadSourceFor(c.m_currentDocId, c.m_inputFile);
        return read.ok
            && c.m_textRender->document()->load(
                QByteArray::fromStdString(read.text), ContentResolution::documentKindFor(read.type), false);
    }
    QString sourcesRoot() const override { return c.m_inputSources.root(); }
    TextRenderResult renderThroughEngine(const std::string &svg, const TextRenderRequest &request) override
    {
        return c.m_textRender->render(svg, request);
    }

    // ---- Pages ----
    std::unique_ptr<PageSnapshot> showRendered(const std::string &svg) override
    {
        rv::svg::DocumentTextOptions options;
        options.illustratorDpiMode = c.m_settings ? c.m_settings->illustratorDpiMode() : 0;
        options.rescaleRequested = c.m_requestIllustratorRescale;
        rv::svg::ParsedDocumentText parsed;
        try {
            parsed = rv::svg::parseDocumentText(svg, options);
        } catch (const std::exception &) {
            qCWarning(logSvg) << "Flow: flattenNestedSvgs threw; using raw SVG";
            parsed.image.reset(rv::svg::parseDocument(svg));
        }
        if (!parsed.image) {
            qCWarning(logSvg) << "Flow: failed to parse rendered page";
            return nullptr;
        }
        c.m_image = std::shared_ptr<NSVGimage>(parsed.image.release(), rv::svg::NSVGimageDelete {});
        c.m_hasContent = c.m_image->shapes != nullptr;
        c.processShapes(c.m_image, true);
        c.m_placement->recomputePlacement();
        return c.pageFromCurrentDocument();
    }
    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    PageSnapshot *pageAt(int cell) const override { return c.pageAt(cell); }
    int activeCell() const override { return c.m_activeFileIndex; }
    void setActiveCell(int cell) override { c.m_activeFileIndex = cell; }
    SnapshotCache &snapshotCache() override { return c.m_snapshotCache; }
    QByteArray contentDigestFor(const QString &docId) override { return c.contentDigestFor(docId); }
    QByteArray expectedCsvHash() const override { return c.m_merge->expectedCsvHash(); }
    QByteArray csvHashForSnapshot() const override { return c.csvHashForSnapshot(); }
    void parkSnapshot(int cell, int pageInDoc) override { c.m_pageSwitch->park(cell, pageInDoc); }
    void activateSnapshot(int cell) override { c.m_pageSwitch->activate(cell); }
    void restoreFromSnapshot(int cell) override { c.m_pageSwitch->restore(cell); }
    void dropAllPages() override
    {
        c.m_image.reset();
        c.m_grouping->clearContents();
        c.m_pages.clear();
        if (c.m_layoutHistory)
            c.m_layoutHistory->dropAllPageSteps();
    }
    void parkLiveInFirstPage() override
    {
        PageSnapshot &first = *c.m_pages.front();
        if (!first.grouping)
            first.grouping = std::make_unique<BezierGrouping>();
        first.grouping->swapContents(*c.m_grouping);
        c.m_pageSwitch->park(0, 0);
        c.m_image.reset();
    }
    void showNoPages() override
    {
        c.m_activeFileIndex = -1;
        c.setDocumentMode(SingleFile);
        c.m_hasContent = false;
        emit c.contentStateChanged();
        emit c.fileCountChanged(0);
        emit c.activeFileIndexChanged(-1);
    }
    void setFlowDocumentMode() override { c.setDocumentMode(FlowDocument); }
    void adoptLivePage(int cell, std::unique_ptr<PageSnapshot> page) override
    {
        c.m_grouping->swapContents(*page->grouping);
        c.applySkipMasks();
        c.m_grouping->setRenderGroup(static_cast<unsigned>(c.m_group));
        c.m_image = page->image;
        c.m_generator.setDocument(page->image);
        c.m_generator.shapes = page->shapes;
        c.m_pages[std::size_t(cell)] = std::move(page);
        c.m_placement->recomputePlacement();
        c.m_hasContent = c.m_image && c.m_image->shapes;
    }
    bool liveGeometryEmpty() const override { return c.m_grouping->curves.empty(); }
    void finishLoadProgress() override
    {
        if (c.m_loadProgress)
            c.m_loadProgress->finish();
    }

    // ---- Announcements ----
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.m_activeFileIndex); }
    void pageStateChanged() override { emit c.pageStateChanged(); }
    void blockingErrorChanged() override { emit c.blockingErrorChanged(); }
    void toast(const QString &text) override { emit c.requestToast(text); }

private:
    svgConverter &c;
};

class svgConverter::BackgroundStore final : public FlowBackgroundRender::Store
{
public:
    explicit BackgroundStore(svgConverter &converter)
        : c(converter)
    { }

    JSettings *settings() const override { return c.m_settings; }
    rv::LoadProgressHelper *loadProgress() const override { return c.m_loadProgress; }

    // ---- Modes ----
    int documentMode() const override { return c.m_documentMode; }
    bool inFlowMode() const override { return c.inFlowMode(); }
    bool busy() const override
    {
        return c.m_render->inProgress() || c.m_activationInProgress || c.m_batchLoadInProgress;
    }
    void setBatchLoadInProgress(bool on) override { c.m_batchLoadInProgress = on; }
    bool &matrixCompletionActive() override { return c.m_matrixCompletionActive; }
    void setMergedForOutput(bool merged) override { c.m_guard->setMergedForOutput(merged); }
    void showSingleFileMode() override { c.setDocumentMode(SingleFile); }
    void showFlowMergeMode() override { c.setDocumentMode(FlowMerge); }
    void collapseToSinglePage() override { c.m_mergeBatch->collapse(); }

    // ---- The merge ----
    const MergePreflightFacts &mergePreflight() const override { return c.m_merge->facts(); }
    void clampMergeRowRange(int &start, int &end) const override { c.m_merge->clampRange(start, end); }
    int mergeDocumentCount() const override { return c.mergeDocumentCount(); }
    int stepSize() const override { return c.m_stepSize; }
    void setStepSize(int step) override
    {
        if (c.m_stepSize == step)
            return;
        c.m_stepSize = step;
        emit c.pageStateChanged();
    }
    void ensureRenderSeed() override { c.m_merge->ensureSeedBase(); }
    void inLoadTransaction(const std::function<void()> &build) override
    {
        LoadTransaction transaction(c, LoadTransaction::Load);
        transaction.commit();
        build();
    }

    // ---- Pages ----
    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    PageSnapshot *pageAt(int cell) const override { return c.pageAt(cell); }
    int activeCell() const override { return c.m_activeFileIndex; }
    void setActiveCell(int cell) override { c.m_activeFileIndex = cell; }
    std::unique_ptr<PageSnapshot> newDocumentPage() const override
    {
        auto page = std::make_unique<PageSnapshot>();
        page->scale = 1.0f;
        page->docId = c.m_currentDocId;
        page->documentKind = c.m_currentDocumentKind;
        page->inputFile = c.m_inputFile;
        page->loadedFileString = c.m_inputFile;
        page->illustratorRescaleRequested = c.m_requestIllustratorRescale;
        page->illustratorScaling = c.m_illustratorRescaleState;
        return page;
    }
    SnapshotCache &snapshotCache() override { return c.m_snapshotCache; }
    void resetSnapshotStore() override { c.m_snapshotCache.initStore(); }
    void releasePagesKeepingCacheFiles() override { c.m_pageSwitch->releasePagesKeepingCacheFiles(); }
    void activateSnapshot(int cell) override { c.m_pageSwitch->activate(cell); }
    void restoreFromSnapshot(int cell) override { c.m_pageSwitch->restore(cell); }
    void detachActivePage() override
    {
        // Only a page still shown has geometry in the preview: detaching twice moves nothing.
        PageSnapshot *page = c.pageAt(c.m_activeFileIndex);
        if (page && c.m_image && c.m_image == page->image) {
            if (!page->grouping)
                page->grouping = std::make_unique<BezierGrouping>();
            page->grouping->swapContents(*c.m_grouping);
        }
        c.m_image.reset();
    }
    void reattachActivePage() override
    {
        PageSnapshot *page = c.pageAt(c.m_activeFileIndex);
        if (c.m_image || !page || !page->grouping || !page->image)
            return;
        c.m_grouping->swapContents(*page->grouping);
        c.m_image = page->image;
        c.applySkipMasks();
    }
    bool liveImageShown() const override { return c.m_image != nullptr; }
    void dropLiveImage() override { c.m_image.reset(); }
    void clearLiveGeometry() override { c.m_grouping->clearContents(); }
    void clearHasContent() override { c.m_hasContent = false; }

    // ---- Layout steps ----
    int activeContextId() const override { return c.activeContextId(); }
    void dropPageSteps(const QSet<int> &contextIds) override
    {
        if (c.m_layoutHistory)
            c.m_layoutHistory->dropPageSteps(contextIds);
    }
    void dropAllPageSteps() override
    {
        if (c.m_layoutHistory)
            c.m_layoutHistory->dropAllPageSteps();
    }
    void activeContextChanged() override
    {
        if (c.m_layoutHistory)
            c.m_layoutHistory->activeContextChanged();
    }

    // ---- Announcements ----
    void waitWithEventLoop(int ms) override { svgConverter::waitWithEventLoop(ms); }
    void cellRenderStateChanged(int cell) override { emit c.cellRenderStateChanged(cell); }
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.m_activeFileIndex); }
    void pageStateChanged() override { emit c.pageStateChanged(); }
    void contentStateChanged() override { emit c.contentStateChanged(); }
    void matrixNavStateChanged() override { emit c.matrixNavStateChanged(); }
    void blockingErrorChanged() override { emit c.blockingErrorChanged(); }
    void newSvgOpened() override { emit c.newSvgOpened(); }
    void toast(const QString &text) override { emit c.requestToast(text); }

private:
    svgConverter &c;
};

std::unique_ptr<FlowPagination> svgConverter::makeFlowPagination()
{
    return std::make_unique<FlowPagination>(std::make_unique<FlowStore>(*this), *m_matrix, *m_texts);
}

FlowPagination &svgConverter::flowPagination() const
{
    return *m_pagination;
}

FlowTexts &svgConverter::flowTexts() const
{
    return *m_texts;
}

std::unique_ptr<FlowBackgroundRender> svgConverter::makeFlowBackground()
{
    return std::make_unique<FlowBackgroundRender>(
        std::make_unique<BackgroundStore>(*this), *m_matrix, *m_texts, *m_pagination);
}

FlowBackgroundRender &svgConverter::flowBackground() const
{
    return *m_background;
}

// ---- The QML surface ----

void svgConverter::setDocumentSeedOverride(int row, int seed)
{
    m_texts->seedOverrides()[row] = seed;
}

void svgConverter::clearDocumentSeedOverrides()
{
    m_texts->seedOverrides().clear();
}

QVariantList svgConverter::seedOverridesAsVariant() const
{
    return FlowTexts::overridesOf(m_matrix->documents());
}

void svgConverter::onBackgroundRenderTick()
{
    m_background->tick();
}

bool svgConverter::completeMatrixForGenerate()
{
    return m_background->completeForGenerate();
}
