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
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"

static_assert(PageSwitch::kFlowDocumentMode == svgConverter::FlowDocument);
static_assert(PageSwitch::kFlowMergeMode == svgConverter::FlowMerge);
static_assert(PageSwitch::kNoText == svgConverter::NoText);
static_assert(PageSwitch::kTextDocument == svgConverter::TextDocument);

class svgConverter::PageStore final : public PageSwitch::Store
{
public:
    explicit PageStore(svgConverter &converter)
        : c(converter)
    { }

    JSettings *settings() const override { return c.m_settings; }
    RvToolAssignmentManager *assignmentManager() const override { return c.assignmentManager(); }

    // ---- Modes and seeds ----
    int documentMode() const override { return c.m_documentMode; }
    bool inFlowMode() const override { return c.inFlowMode(); }
    bool hasText() const override { return c.m_documentText != NoText; }
    std::int32_t rerollToken() const override { return c.m_textRender->rerollToken(); }
    int flowDocForCell(int cell) const override { return c.m_matrix->docIndexForCell(cell); }
    int activeFlowDoc() const override { return c.m_matrix->activeDocIndex(); }
    std::int32_t flowRerollToken(int doc) const override
    {
        return c.m_matrix->documents()[std::size_t(doc)].rerollToken;
    }
    void holdBackgroundRender() override { c.m_matrix->backgroundTimer().start(600); }

    // ---- Pages ----
    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    int activeIndex() const override { return c.m_activeFileIndex; }
    void setActiveIndex(int index) override { c.m_activeFileIndex = index; }
    bool &activationInProgress() override { return c.m_activationInProgress; }
    SnapshotCache &snapshotCache() override { return c.m_snapshotCache; }
    QString newDocumentId() const override { return svgConverter::newDocumentId(); }
    QString currentDocId() const override { return c.m_currentDocId; }
    QByteArray contentDigestFor(const QString &docId) override { return c.contentDigestFor(docId); }
    QByteArray csvHash() const override { return c.csvHashForSnapshot(); }
    void ensureMergePreflight() override { c.m_dataMerge->ensurePreflight(); }
    void inRenderTransaction(const std::function<void()> &body) override
    {
        LoadTransaction transaction(c, LoadTransaction::Render);
        body();
        transaction.commit();
    }

    // ---- The live document ----
    BezierGrouping &liveGrouping() override { return *c.m_grouping; }
    void dropLiveImage() override { c.m_image.reset(); }
    void loadPageSource(const PageSnapshot &page) override
    {
        c.m_currentDocId = page.docId;
        c.loadDocumentInternal(page.inputFile, page.mergeRowNumber, page.randSeed, false,
            page.illustratorRescaleRequested, false);
    }
    std::unique_ptr<PageSnapshot> pageFromCurrentDocument() override { return c.pageFromCurrentDocument(); }
    void showPage(PageSnapshot &page) override;
    QStringList colorKeys() const override { return c.m_camodel->keys(); }
    QStringList layerKeys() const override { return c.m_lamodel->keys(); }
    QStringList groupKeys() const override { return c.m_gamodel->keys(); }
    void recomputePlacement() override { c.m_placement->recomputePlacement(); }
    void placementRestored() override
    {
        c.m_placement->calculateTargetCenter();
        emit c.scaleUpdated(std::round(c.m_settings->svgScale() * 100.0f));
        c.m_placement->emitOffsets();
    }
    void dropAllLayoutSteps() override
    {
        if (c.m_layoutHistory)
            c.m_layoutHistory->clearAll();
    }

    // ---- Drawing pages again ----
    bool activateFlowPage(int index) override { return c.m_pagination->activatePage(index); }
    void rebuildEmptyFlowCell(int index) override { c.m_pagination->rebuildEmptyCell(index); }
    void repaginateFlowDocument() override { c.m_pagination->repaginateDocument(); }
    void repaginateMatrixDocument(int doc) override { c.m_background->repaginateDocument(doc); }
    void rerenderPageInPlace(int index) override { c.rerenderPageInPlace(index); }
    void renderActivePage(std::int32_t seed) override { c.m_render->render(false, seed); }

    // ---- Announcements ----
    void activeFileIndexChanged() override { emit c.activeFileIndexChanged(c.m_activeFileIndex); }
    void pageStateChanged() override { emit c.pageStateChanged(); }

private:
    svgConverter &c;
};

void svgConverter::PageStore::showPage(PageSnapshot &page)
{
    QElapsedTimer clock;
    clock.start();

    if (page.grouping) {
        c.m_grouping->swapContents(*page.grouping);
        c.applySkipMasks();
    } else {
        c.m_grouping->clearContents();
    }
    c.m_image = page.image;

    c.m_inputFile = page.inputFile;
    c.m_loadedFileString = page.loadedFileString;
    c.m_outputFile = page.outputFile;
    c.m_loadedFileWidth = page.loadedFileWidth;
    c.m_loadedFileHeight = page.loadedFileHeight;
    const auto &b = page.artworkBounds;
    c.m_placement->setArtworkBounds({b[0], b[1], b[2], b[3]});
    c.m_hasLayers = page.hasLayers;
    if (c.m_group == RvToolAssignmentManager::Layers && !c.m_hasLayers) {
        c.m_group = RvToolAssignmentManager::Colors;
        emit c.groupChanged(c.m_group);
    }
    c.m_documentText = page.documentText;
    c.m_storedOriginalPath = page.originalPath;
    c.m_currentDocId = page.docId;
    c.m_currentDocumentKind = page.documentKind;
    const bool rescaleChanged = c.m_illustratorRescaleState != page.illustratorScaling
        || c.m_requestIllustratorRescale != page.illustratorRescaleRequested;
    c.m_illustratorRescaleState = page.illustratorScaling;
    c.m_requestIllustratorRescale = page.illustratorRescaleRequested;

    if (c.m_textRender->document()) {
        if (page.documentText == TextDocument && !page.textBodyString.isEmpty())
            c.m_textRender->document()->restoreSvg(
                page.textBodyString.toStdString(), page.textDocumentFontSize);
        else
            c.m_textRender->document()->clear();
        emit c.documentFontSizeChanged(static_cast<float>(c.m_textRender->document()->fontSize()));
    }
    emit c.textOverflowScaleChanged();

    c.m_documentWarnings.clear();
    if (c.m_image && (c.m_image->flags & NSVG_FLAG_HAS_TEXT))
        c.m_documentWarnings.insert(0);
    if (c.m_image && (c.m_image->flags & NSVG_FLAG_HAS_IMAGE))
        c.m_documentWarnings.insert(1);
    emit c.warningsChanged();
    const qint64 membersMs = clock.elapsed();

    c.m_camodel->replaceIfDifferent(page.colorOrder);
    c.m_lamodel->replaceIfDifferent(page.layerOrder);
    c.m_gamodel->replaceIfDifferent(page.groupOrder);
    if (RvToolAssignmentManager *manager = c.assignmentManager()) {
        manager->setGroupingOrder(RvToolAssignmentManager::Colors, page.colorOrder);
        manager->setGroupingOrder(RvToolAssignmentManager::Layers, page.layerOrder);
        manager->setGroupingOrder(RvToolAssignmentManager::Groups, page.groupOrder);
    }

    c.m_generator.setDocument(page.image);
    if (page.shapes.empty() && page.image) {
        for (NSVGshape *shape = page.image->shapes; shape; shape = shape->next)
            page.shapes.push_back(shape);
    }
    c.m_generator.shapes = page.shapes;
    c.m_outputDir = QDir(withoutExtension(page.inputFile));

    c.m_grouping->setRenderGroup(static_cast<unsigned>(c.m_group));
    emit c.loadedFileStringChanged(c.m_loadedFileString);
    emit c.outputFileChanged(c.m_outputFile);
    emit c.loadedFileWidthChanged(c.m_loadedFileWidth);
    emit c.loadedFileHeightChanged(c.m_loadedFileHeight);
    emit c.hasLayersChanged(c.m_hasLayers);
    emit c.documentTextChanged(c.m_documentText);
    emit c.groupingIntChanged(c.m_group);
    emit c.camodelChanged();
    emit c.lamodelChanged();
    emit c.gamodelChanged();
    emit c.activeCollectionModelChanged();
    if (rescaleChanged)
        emit c.illustratorRescaleOfferedChanged();
    qCInfo(logSvg) << "restore detail: members" << membersMs << "ms, models+signals"
                   << clock.elapsed() - membersMs << "ms";

    const bool hadContent = c.m_hasContent;
    c.m_hasContent = c.m_image && c.m_image->shapes;
    if (c.m_hasContent != hadContent)
        emit c.contentStateChanged();
}

std::unique_ptr<PageSwitch> svgConverter::makePageSwitch()
{
    return std::make_unique<PageSwitch>(std::make_unique<PageStore>(*this));
}

// ---- The page list ----

PageSnapshot *svgConverter::pageAt(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pages.size())
        return nullptr;
    return m_pages[std::size_t(index)].get();
}

PageSnapshot *svgConverter::pageWithContextId(std::int32_t contextId) const
{
    const auto found = std::find_if(m_pages.begin(), m_pages.end(),
        [contextId](const auto &page) { return page && page->contextId == contextId; });
    return found != m_pages.end() ? found->get() : nullptr;
}

QByteArray svgConverter::csvHashForSnapshot() const
{
    // A merge without fields only sets the page count: the CSV doesn't shape the page.
    return m_merge->expectedCsvHash();
}

PageSwitch &svgConverter::pageSwitch() const
{
    return *m_pageSwitch;
}

// ---- The slots of the page switch ----

void svgConverter::noteUserInteraction()
{
    m_pageSwitch->noteUserInteraction();
}

void svgConverter::setActiveFileIndex(int index)
{
    m_pageSwitch->setActiveIndex(index);
}

void svgConverter::syncActivePositioningToSnapshot()
{
    m_pageSwitch->syncActivePositioning();
}

void svgConverter::syncActiveGroupingOrderToSnapshot()
{
    m_pageSwitch->syncActiveGroupingOrder();
}

void svgConverter::applyCurrentPageAssignmentsToAllPages()
{
    m_pageSwitch->applyAssignmentsToAllPages();
}

void svgConverter::applyCurrentPageDimensionsToAllPages()
{
    m_pageSwitch->applyDimensionsToAllPages();
}

void svgConverter::setSnapshotDimensions(int index, float scale, float xOffset, float yOffset, int rotation)
{
    m_pageSwitch->setDimensions(index, scale, xOffset, yOffset, rotation);
}

bool svgConverter::snapshotIsPlaceholder(int index) const
{
    return m_pageSwitch->isPlaceholder(index);
}

void svgConverter::setSnapshotPlaceholder(int index, bool isPlaceholder)
{
    m_pageSwitch->setPlaceholder(index, isPlaceholder);
}

void svgConverter::insertPlaceholderSnapshot(int index, const QString &docId)
{
    m_pageSwitch->insertPlaceholder(index, docId);
}

void svgConverter::setSnapshotExtendedState(int snapshotIndex, int mergeRowNumber, int randSeed,
    int seedValidationToken, const QString &textBodyString, double textDocumentFontSize, int flowStartWord)
{
    m_pageSwitch->setExtendedState(snapshotIndex, mergeRowNumber, randSeed, seedValidationToken,
        textBodyString, textDocumentFontSize, flowStartWord);
}
