// The controller's side of merge batches: the page store the merge batch
// builds its pages in, the slots QML calls, the re-drawn seeds and the
// reactions to the merge settings.
#include <QFileInfo>

#include <algorithm>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/DocumentTemplates.h"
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
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextSeeds.h"

namespace rv::document {

class svgConverter::Private::MergeBatchStore final : public document::MergeBatch::Store
{
public:
    explicit MergeBatchStore(svgConverter &converter)
        : c(converter)
    { }

    bool hasLoadedFile() const override { return !c.d->loadedFileString.isEmpty(); }
    rv::settings::TextRenderSettings renderSettings() const override { return c.d->textRender->settings(); }
    std::optional<std::string> sourceText(QString *error) override { return c.d->mergeSourceText(error); }
    std::int32_t rerollToken() const override { return c.d->context.rerollToken(); }
    int stepSize() const override { return c.d->stepSize; }
    void setStepSize(int step, bool announce) override
    {
        c.d->stepSize = step;
        if (announce)
            emit c.pageStateChanged();
    }
    LoadProgressHelper *loadProgress() const override { return c.d->loadProgress; }
    LayoutHistory *layoutHistory() const override { return c.d->layoutHistory.get(); }

    std::unique_ptr<PageSnapshot> emptyPage(std::int32_t row) const override
    {
        auto page = std::make_unique<PageSnapshot>();
        // A row's page is placed where the user placed the document.
        if (const rv::settings::JSettings *settings = c.d->context.settings()) {
            page->scale = settings->svgScale();
            page->xOffset = settings->svgXoffset();
            page->yOffset = settings->svgYoffset();
            page->rotation = settings->svgRotation();
        }
        page->docId = c.d->context.docId();
        page->documentKind = c.d->context.sourceKind();
        page->inputFile = c.d->context.inputFile();
        page->mergeRowNumber = row;
        page->state = PageSnapshot::Empty;
        page->illustratorRescaleRequested = c.d->requestIllustratorRescale;
        page->illustratorScaling = c.d->illustratorRescaleState;
        return page;
    }
    std::unique_ptr<PageSnapshot> pageFromCurrentDocument() override
    {
        return c.d->pageFromCurrentDocument();
    }
    void adoptPageAsLive(int index) override
    {
        PageSnapshot &page = *c.d->pages[std::size_t(index)];
        c.d->image = page.image;
        c.d->grouping->swapContents(*page.grouping);
        c.applySkipMasks();
        c.d->pages.setActiveIndex(index);
    }
    void releaseImage() override { c.d->image.reset(); }
    void becomeSingleFile() override { c.setDocumentMode(SingleFile); }
    void becomeMergeBatch() override { c.setDocumentMode(MergeBatch); }
    void clearNavFillPending() override { c.d->matrix->clearNavFillPending(); }
    void rebuildFlowMergeRows(int start, int count, int step) override
    {
        c.d->background->rebuildMergeRows(start, count, step);
    }
    void keepOnlyCurrentDocument() override
    {
        if (c.d->context.docId().isEmpty())
            c.d->context.setDocId(DocumentPages::newDocumentId());
        const QString docId = c.d->context.docId();
        const std::int32_t docKind = c.d->context.sourceKind();
        c.clearDocumentStore();
        c.d->context.setDocId(docId);
        c.d->context.setSourceKind(docKind);
        c.d->clearFlowDigestAndSeedBase();
        c.d->inputSources.clearAllExcept(docId);
        c.d->templates->keepOnly(docId);
        c.d->templates->refreshActiveHasTemplate();
        const bool keptWithoutOriginal = c.d->pages.hasNoOriginal(docId);
        c.d->pages.forgetNoOriginals();
        if (keptWithoutOriginal)
            c.d->pages.markNoOriginal(docId);
        c.d->storedOriginalPath.clear();
        c.d->snapshotCache.initStore();
    }
    bool loadPage(const QString &path, std::int32_t row, std::int32_t seed, bool rescale) override
    {
        return c.loadDocumentInternal(path, row, seed, false, rescale, false);
    }

    std::unique_ptr<Load> openLoad() override { return std::make_unique<PendingLoad>(c); }
    void loadError(const QString &message) override { emit c.loadError(message); }
    void fileCountChanged() override { emit c.fileCountChanged(c.fileCount()); }
    void activeIndexChanged(int index) override { emit c.activeFileIndexChanged(index); }
    void newDocumentOpened() override { emit c.newSvgOpened(); }
    void waitWithEventLoop(int ms) override { svgConverter::waitWithEventLoop(ms); }

private:
    class PendingLoad final : public Load
    {
    public:
        explicit PendingLoad(svgConverter &converter)
            : m_transaction(converter, LoadTransaction::Load)
        { }
        void commit() override { m_transaction.commit(); }

    private:
        LoadTransaction m_transaction;
    };

    svgConverter &c;
};

void svgConverter::Private::makeMergeBatch()
{
    mergeBatch = std::make_unique<document::MergeBatch>(*merge, pages, context, snapshotCache, *pageSwitch,
        *matrix, std::make_unique<Private::MergeBatchStore>(q));
}

document::MergeBatch &svgConverter::mergeBatch() const
{
    return *d->mergeBatch;
}

void svgConverter::loadDocumentsFromMerge()
{
    d->mergeBatch->load();
}

void svgConverter::updatePageStateFromRowRange(int startRow, int endRow)
{
    d->mergeBatch->rebuildFromRowRange(startRow, endRow);
}

void svgConverter::Private::rerenderPageInPlace(int index)
{
    PageSnapshot *old = pages.at(index);
    if (!old)
        return;
    const QString keptOutput = outputFile;
    if (old->docId.isEmpty())
        old->docId = DocumentPages::newDocumentId();
    context.setDocId(old->docId);
    if (old->image) {
        // The page's shapes point into the image about to go.
        old->shapes.clear();
        old->image.reset();
        image.reset();
    }
    const bool progressWasActive = loadProgress && !pages.batchLoadInProgress() && loadProgress->active();

    pages.setPageRerenderInProgress(true);
    const bool loaded = q.loadDocumentInternal(
        old->inputFile, old->mergeRowNumber, old->randSeed, false, old->illustratorRescaleRequested, false);
    pages.setPageRerenderInProgress(false);
    if (outputFile != keptOutput) {
        outputFile = keptOutput;
        emit q.outputFileChanged(outputFile);
    }

    if (loaded) {
        pages[std::size_t(index)] = pageSwitch->pageReplacing(*pages.at(index));
        pageSwitch->restore(index);
    } else {
        // A source that no longer loads leaves the page as it was, without
        // content, rather than a record of whatever the controller holds.
        old->state = PageSnapshot::Empty;
    }
    if (!progressWasActive && loadProgress && loadProgress->active())
        loadProgress->finish();
}

void svgConverter::rerollCurrentSeed()
{
    if (d->context.textKind() == NoText)
        return;
    d->content->resolvedTexts().remove(d->activeResolvedTextKey());
    // Flowed documents draw their seeds from their own tables.
    if (d->pages.mode() == FlowDocument) {
        d->context.drawRerollToken();
        d->merge->setSeedBase(rv::text::newRandomSeed());
        d->pagination->repaginateDocument();
        return;
    }
    if (d->pages.mode() == FlowMerge) {
        if (d->matrix->documents().empty())
            return;
        const int doc = d->matrix->activeDocIndex();
        FlowDocumentEntry &entry = d->matrix->documents()[std::size_t(doc)];
        entry.seed = rv::text::newRandomSeed();
        entry.seedOverridden = true;
        entry.rerollToken = rv::text::newRandomSeed();
        d->texts->seedOverrides()[entry.row] = entry.seed;
        d->background->repaginateDocument(doc);
        return;
    }
    std::int32_t seed = rv::text::newRandomSeed();
    if (PageSnapshot *active = d->pages.at(d->pages.activeIndex())) {
        active->randSeed = seed;
        active->seedValidationToken = d->context.rerollToken();
    } else {
        d->context.setRenderSeed(seed);
    }
    d->render->render(false, seed);
    d->pageSwitch->markActiveChanged();
}

void svgConverter::rerollAllSeeds()
{
    d->content->resolvedTexts().clear();
    d->texts->cache().clear();
    d->context.drawRerollToken();
    if (d->pages.mode() == FlowDocument) {
        d->merge->setSeedBase(rv::text::newRandomSeed());
        d->pagination->repaginateDocument();
        return;
    }
    if (d->pages.mode() == FlowMerge) {
        d->merge->setSeedBase(rv::text::newRandomSeed());
        for (FlowDocumentEntry &entry : d->matrix->documents()) {
            if (!entry.seedOverridden)
                entry.seed = rv::text::rowSeed(d->merge->seedBase(), entry.row);
            entry.rerollToken = rv::text::newRandomSeed();
        }
        if (!d->matrix->documents().empty())
            d->background->repaginateDocument(d->matrix->activeDocIndex());
        return;
    }
    rerollCurrentSeed();
}

void svgConverter::onMarginsOrPaperChanged()
{
    if (d->context.textKind() == TextDocument) {
        const PageSnapshot *active = d->pages.at(d->pages.activeIndex());
        d->render->render(false, active ? active->randSeed : d->context.renderSeed());
        d->pageSwitch->markActiveChanged();
    } else if (d->context.settings()) {
        const bool turned = d->context.settings()->svgRotation() % 2 != 0;
        const float width = turned ? d->loadedFileHeight : d->loadedFileWidth;
        const float height = turned ? d->loadedFileWidth : d->loadedFileHeight;
        d->placement->setPlacementCentre(QPointF(width / 2.0 * d->context.settings()->svgScale(),
                                             height / 2.0 * d->context.settings()->svgScale()),
            false);
    }
    // Laid out again without a user step: the next step starts from here.
    if (d->layoutHistory)
        d->layoutHistory->resyncBaseline();
}

void svgConverter::onMergeEnabledChanged(bool enabled)
{
    d->matrix->backgroundTimer().stop();
    emit matrixNavStateChanged();
    if (!enabled) {
        d->guard->clearMergeError();
        if (d->pages.mode() == MergeBatch) {
            const QString docId = d->context.docId();
            const std::int32_t kind = d->context.sourceKind();
            clearDocumentStore();
            d->context.setDocId(docId);
            d->context.setSourceKind(kind);
        }
    }
    d->notifyPreflightChanged();
    onRenderOptionsChanged();
    emit templateMergeEnabledChanged();
}

void svgConverter::onTextPreviewMergeChanged(bool)
{
    if (d->mergeBatch->previewMergeGuarded())
        return;
    d->pageSwitch->invalidateParked();
    if (d->pages.mode() == FlowMerge)
        d->guard->requestMatrixRebuild();
    onRenderOptionsChanged();
}

void svgConverter::onTextCsvFilePathChanged(const QString &)
{
    d->dataMerge->resetPreflight();
    emit templateCsvPathChanged();
}

void svgConverter::onTextRenderingChanged(bool enabled)
{
    if (!enabled && d->guard->state().mergeErrorStored)
        d->guard->clearMergeError();
    onRenderOptionsChanged();
}

void svgConverter::connectMergeSettings()
{
    connect(d->context.settings(), &rv::settings::JSettings::textRenderingEnabledChanged, this,
        [this] { onTextRenderingChanged(d->context.settings()->textRenderingEnabled()); });
    connect(d->context.settings(), &rv::settings::JSettings::textDataMergeEnabledChanged, this,
        [this] { onMergeEnabledChanged(d->context.settings()->textDataMergeEnabled()); });
    connect(d->context.settings(), &rv::settings::JSettings::textPreviewMergeChanged, this,
        [this] { onTextPreviewMergeChanged(d->context.settings()->textPreviewMerge()); });
    connect(d->context.settings(), &rv::settings::JSettings::textCsvFilePathChanged, this,
        [this] { onTextCsvFilePathChanged(d->context.settings()->textCsvFilePath()); });
}

}  // namespace rv::document
