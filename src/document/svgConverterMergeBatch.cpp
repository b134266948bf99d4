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
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextSeeds.h"

class svgConverter::MergeBatchStore final : public ::MergeBatch::Store
{
public:
    explicit MergeBatchStore(svgConverter &converter)
        : c(converter)
    { }

    bool singleFile() const override { return c.m_documentMode == SingleFile; }
    bool mergeBatch() const override { return c.m_documentMode == MergeBatch; }
    bool flowMerge() const override { return c.m_documentMode == FlowMerge; }
    bool fileBatch() const override { return c.m_documentMode == FileBatch; }
    bool hasText() const override { return c.m_documentText != NoText; }
    bool hasLoadedFile() const override { return !c.m_loadedFileString.isEmpty(); }
    QString inputFile() const override { return c.m_inputFile; }
    QString currentDocId() const override { return c.m_currentDocId; }
    void setCurrentDocId(const QString &docId) override { c.m_currentDocId = docId; }
    JSettings *settings() const override { return c.m_settings; }
    TextRenderSettings renderSettings() const override { return c.m_textRender->settings(); }
    std::optional<std::string> sourceText(QString *error) override { return c.mergeSourceText(error); }
    std::int32_t rerollToken() const override { return c.m_textRender->rerollToken(); }
    bool activationInProgress() const override { return c.m_activationInProgress; }
    int stepSize() const override { return c.m_stepSize; }
    void setStepSize(int step, bool announce) override
    {
        c.m_stepSize = step;
        if (announce)
            emit c.pageStateChanged();
    }
    rv::LoadProgressHelper *loadProgress() const override { return c.m_loadProgress; }
    LayoutHistory *layoutHistory() const override { return c.m_layoutHistory.get(); }
    FlowMatrix &matrix() override { return *c.m_matrix; }

    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    PageSnapshot *pageAt(int index) const override { return c.pageAt(index); }
    int activeIndex() const override { return c.m_activeFileIndex; }
    void setActiveIndexOnly(int index) override { c.m_activeFileIndex = index; }
    std::unique_ptr<PageSnapshot> emptyPage(std::int32_t row) const override
    {
        auto page = std::make_unique<PageSnapshot>();
        page->scale = 1.0f;
        page->docId = c.m_currentDocId;
        page->documentKind = c.m_currentDocumentKind;
        page->inputFile = c.m_inputFile;
        page->mergeRowNumber = row;
        page->state = PageSnapshot::Empty;
        page->illustratorRescaleRequested = c.m_requestIllustratorRescale;
        page->illustratorScaling = c.m_illustratorRescaleState;
        return page;
    }
    std::unique_ptr<PageSnapshot> pageFromCurrentDocument() override { return c.pageFromCurrentDocument(); }
    void adoptPageAsLive(int index) override
    {
        PageSnapshot &page = *c.m_pages[std::size_t(index)];
        c.m_image = page.image;
        c.m_grouping->swapContents(*page.grouping);
        c.applySkipMasks();
        c.m_activeFileIndex = index;
    }
    void releaseImage() override { c.m_image.reset(); }
    void becomeSingleFile() override { c.setDocumentMode(SingleFile); }
    void becomeMergeBatch() override { c.setDocumentMode(MergeBatch); }
    void initSnapshotStore() override { c.m_snapshotCache.initStore(); }
    void invalidateParkedSnapshots() override { c.m_pageSwitch->invalidateParked(); }
    void releasePagesKeepingCacheFiles() override { c.m_pageSwitch->releasePagesKeepingCacheFiles(); }
    void activateSnapshot(int index) override { c.m_pageSwitch->activate(index); }
    void restoreFromSnapshot(int index) override { c.m_pageSwitch->restore(index); }
    void clearNavFillPending() override { c.m_matrix->clearNavFillPending(); }
    void rebuildFlowMergeRows(int start, int count, int step) override
    {
        c.m_background->rebuildMergeRows(start, count, step);
    }
    void keepOnlyCurrentDocument() override
    {
        if (c.m_currentDocId.isEmpty())
            c.m_currentDocId = newDocumentId();
        const QString docId = c.m_currentDocId;
        const std::int32_t docKind = c.m_currentDocumentKind;
        c.clearDocumentStore();
        c.m_currentDocId = docId;
        c.m_currentDocumentKind = docKind;
        c.clearFlowDigestAndSeedBase();
        c.m_inputSources.clearAllExcept(docId);
        c.m_templates->keepOnly(docId);
        c.m_templates->refreshActiveHasTemplate();
        const bool keptWithoutOriginal = c.m_docIdsWithoutOriginal.contains(docId);
        c.m_docIdsWithoutOriginal.clear();
        if (keptWithoutOriginal)
            c.m_docIdsWithoutOriginal.insert(docId);
        c.m_storedOriginalPath.clear();
        c.m_snapshotCache.initStore();
    }
    void setBatchLoadInProgress(bool inProgress) override { c.m_batchLoadInProgress = inProgress; }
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

void svgConverter::makeMergeBatch()
{
    m_mergeBatch = std::make_unique<::MergeBatch>(*m_merge, std::make_unique<MergeBatchStore>(*this));
}

::MergeBatch &svgConverter::mergeBatch() const
{
    return *m_mergeBatch;
}

void svgConverter::loadDocumentsFromMerge()
{
    m_mergeBatch->load();
}

void svgConverter::updatePageStateFromRowRange(int startRow, int endRow)
{
    m_mergeBatch->rebuildFromRowRange(startRow, endRow);
}

void svgConverter::rerenderPageInPlace(int index)
{
    PageSnapshot *old = pageAt(index);
    if (!old)
        return;
    const QString keptOutput = m_outputFile;
    if (old->docId.isEmpty())
        old->docId = newDocumentId();
    m_currentDocId = old->docId;
    if (old->image) {
        // The page's shapes point into the image about to go.
        old->shapes.clear();
        old->image.reset();
        m_image.reset();
    }
    const bool progressWasActive = m_loadProgress && !m_batchLoadInProgress && m_loadProgress->active();

    m_pageRerenderInProgress = true;
    const bool loaded = loadDocumentInternal(
        old->inputFile, old->mergeRowNumber, old->randSeed, false, old->illustratorRescaleRequested, false);
    m_pageRerenderInProgress = false;
    if (m_outputFile != keptOutput) {
        m_outputFile = keptOutput;
        emit outputFileChanged(m_outputFile);
    }

    if (loaded) {
        m_pages[std::size_t(index)] = m_pageSwitch->pageReplacing(*pageAt(index));
        m_pageSwitch->restore(index);
    } else {
        // A source that no longer loads leaves the page as it was, without
        // content, rather than a record of whatever the controller holds.
        old->state = PageSnapshot::Empty;
    }
    if (!progressWasActive && m_loadProgress && m_loadProgress->active())
        m_loadProgress->finish();
}

void svgConverter::rerollCurrentSeed()
{
    if (m_documentText == NoText)
        return;
    m_content->resolvedTexts().remove(activeResolvedTextKey());
    // Flowed documents draw their seeds from their own tables.
    if (m_documentMode == FlowDocument) {
        m_textRender->drawRerollToken();
        m_merge->setSeedBase(textbridge::newRandomSeed());
        m_pagination->repaginateDocument();
        return;
    }
    if (m_documentMode == FlowMerge) {
        if (m_matrix->documents().empty())
            return;
        const int doc = m_matrix->activeDocIndex();
        FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
        entry.seed = textbridge::newRandomSeed();
        entry.seedOverridden = true;
        entry.rerollToken = textbridge::newRandomSeed();
        m_texts->seedOverrides()[entry.row] = entry.seed;
        m_background->repaginateDocument(doc);
        return;
    }
    std::int32_t seed = textbridge::newRandomSeed();
    if (PageSnapshot *active = pageAt(m_activeFileIndex)) {
        active->randSeed = seed;
        active->seedValidationToken = m_textRender->rerollToken();
    } else {
        m_renderSeed = seed;
    }
    m_render->render(false, seed);
    m_pageSwitch->markActiveChanged();
}

void svgConverter::rerollAllSeeds()
{
    m_content->resolvedTexts().clear();
    m_texts->cache().clear();
    m_textRender->drawRerollToken();
    if (m_documentMode == FlowDocument) {
        m_merge->setSeedBase(textbridge::newRandomSeed());
        m_pagination->repaginateDocument();
        return;
    }
    if (m_documentMode == FlowMerge) {
        m_merge->setSeedBase(textbridge::newRandomSeed());
        for (FlowDocumentEntry &entry : m_matrix->documents()) {
            if (!entry.seedOverridden)
                entry.seed = textbridge::rowSeed(m_merge->seedBase(), entry.row);
            entry.rerollToken = textbridge::newRandomSeed();
        }
        if (!m_matrix->documents().empty())
            m_background->repaginateDocument(m_matrix->activeDocIndex());
        return;
    }
    rerollCurrentSeed();
}

void svgConverter::onMarginsOrPaperChanged()
{
    if (m_documentText == TextDocument) {
        const PageSnapshot *active = pageAt(m_activeFileIndex);
        m_render->render(false, active ? active->randSeed : m_renderSeed);
        m_pageSwitch->markActiveChanged();
    } else if (m_settings) {
        const bool turned = m_settings->svgRotation() % 2 != 0;
        const float width = turned ? m_loadedFileHeight : m_loadedFileWidth;
        const float height = turned ? m_loadedFileWidth : m_loadedFileHeight;
        m_placement->setPlacementCentre(
            QPointF(width / 2.0 * m_settings->svgScale(), height / 2.0 * m_settings->svgScale()), false);
    }
    // Laid out again without a user step: the next step starts from here.
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
}

void svgConverter::onMergeEnabledChanged(bool enabled)
{
    m_matrix->backgroundTimer().stop();
    emit matrixNavStateChanged();
    if (!enabled) {
        m_guard->clearMergeError();
        if (m_documentMode == MergeBatch) {
            const QString docId = m_currentDocId;
            const std::int32_t kind = m_currentDocumentKind;
            clearDocumentStore();
            m_currentDocId = docId;
            m_currentDocumentKind = kind;
        }
    }
    notifyPreflightChanged();
    onRenderOptionsChanged();
    emit templateMergeEnabledChanged();
}

void svgConverter::onTextPreviewMergeChanged(bool)
{
    if (m_mergeBatch->previewMergeGuarded())
        return;
    m_pageSwitch->invalidateParked();
    if (m_documentMode == FlowMerge)
        m_guard->requestMatrixRebuild();
    onRenderOptionsChanged();
}

void svgConverter::onTextCsvFilePathChanged(const QString &)
{
    m_dataMerge->resetPreflight();
    emit templateCsvPathChanged();
}

void svgConverter::onTextRenderingChanged(bool enabled)
{
    if (!enabled && m_guard->state().mergeErrorStored)
        m_guard->clearMergeError();
    onRenderOptionsChanged();
}

void svgConverter::connectMergeSettings()
{
    connect(m_settings, &JSettings::textRenderingEnabledChanged, this,
        [this] { onTextRenderingChanged(m_settings->textRenderingEnabled()); });
    connect(m_settings, &JSettings::textDataMergeEnabledChanged, this,
        [this] { onMergeEnabledChanged(m_settings->textDataMergeEnabled()); });
    connect(m_settings, &JSettings::textPreviewMergeChanged, this,
        [this] { onTextPreviewMergeChanged(m_settings->textPreviewMerge()); });
    connect(m_settings, &JSettings::textCsvFilePathChanged, this,
        [this] { onTextCsvFilePathChanged(m_settings->textCsvFilePath()); });
}
