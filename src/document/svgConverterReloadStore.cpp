// The controller's side of the reload and the key reconciliation: the page
// store they change, and the slots QML calls, forwarded.
#include "document/DocumentLoader.h"
#include "document/DocumentReload.h"
#include "document/DocumentTemplates.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/KeyReconciliation.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/svgConverter.h"

#include "document/CollectionModelManager.h"
#include "document/LayoutHistory.h"
#include "document/PageSnapshot.h"
#include "renderer/BezierGrouping.h"

class svgConverter::ReloadStore final : public DocumentReload::Store
{
public:
    explicit ReloadStore(svgConverter &converter)
        : c(converter)
    { }

    int documentMode() const override { return c.m_documentMode; }
    QString loadedFile() const override { return c.m_loadedFileString; }
    QString inputFile() const override { return c.m_inputFile; }
    QString currentDocId() const override { return c.m_currentDocId; }
    void setCurrentDocId(const QString &docId) override { c.m_currentDocId = docId; }
    int currentDocumentKind() const override { return c.m_currentDocumentKind; }
    const QSet<QString> &docIdsWithoutOriginal() const override { return c.m_docIdsWithoutOriginal; }
    QString templateTargetDocId(int fileIndex) const override
    {
        return c.m_templates->targetDocId(fileIndex);
    }
    std::vector<std::unique_ptr<PageSnapshot>> &pages() override { return c.m_pages; }
    PageSnapshot *pageAt(int index) const override { return c.pageAt(index); }
    bool pageKeysKnown(int index) const override { return c.pageKeysKnown(index); }
    int activeIndex() const override { return c.m_activeFileIndex; }
    void setActiveIndex(int index) override { c.setActiveFileIndex(index); }
    const JSettings *settings() const override { return c.m_settings; }
    RvToolAssignmentManager *assignments() const override { return c.assignmentManager(); }
    LayoutHistory *layoutHistory() const override { return c.m_layoutHistory.get(); }
    InputSourceStore &inputSources() override { return c.m_inputSources; }
    SnapshotCache &snapshotCache() override { return c.m_snapshotCache; }

    bool illustratorRescaleRequested() const override { return c.m_requestIllustratorRescale; }
    void setIllustratorRescaleRequested(bool requested) override
    {
        c.m_requestIllustratorRescale = requested;
    }
    bool artWasJustCentered() const override { return c.m_artWasJustCentered; }
    void setArtWasJustCentered(bool centered) override { c.setArtWasJustCentered(centered); }
    bool replacingDocuments() const override { return c.m_replacingDocuments; }
    void setReplacingDocuments(bool replacing) override { c.m_replacingDocuments = replacing; }
    bool projectFileLoadInProgress() const override { return c.m_projectFileLoadInProgress; }
    void setProjectFileLoadInProgress(bool inProgress) override
    {
        c.m_projectFileLoadInProgress = inProgress;
    }
    void setFlowModeSettingsApply(bool applying) override { c.m_flowModeSettingsApply = applying; }
    void endFlowModeSettingsApply() override { c.endFlowModeSettingsApply(); }
    const QHash<std::int32_t, std::int32_t> *reloadRowSeeds() const override
    {
        return c.m_mergeBatch->reloadRowSeeds();
    }
    void setReloadRowSeeds(const QHash<std::int32_t, std::int32_t> *seeds) override
    {
        c.m_mergeBatch->setReloadRowSeeds(seeds);
    }
    void setKeyRenames(const QList<KeptPageState> &kept) override { c.m_loader->setKeyRenames(kept); }

    std::unique_ptr<LoadTransaction> openLoadTransaction() override
    {
        return std::make_unique<LoadTransaction>(c, LoadTransaction::Load);
    }
    QMetaObject::Connection onLoadError(std::function<void()> counter) override
    {
        return connect(&c, &svgConverter::loadError, &c, std::move(counter));
    }
    void loadError(const QString &message) override { emit c.loadError(message); }
    void requestToast(const QString &message) override { emit c.requestToast(message); }
    void illustratorRescaleOfferedChanged() override { emit c.illustratorRescaleOfferedChanged(); }
    int documentOpenRefusal(const QStringList &paths) const override { return c.documentOpenRefusal(paths); }
    void reportOpenRefusal(int code) override { c.reportOpenRefusal(code); }
    bool loadDocumentSeeded(
        const QString &path, bool rescale, const QString &docId, std::int32_t seed) override
    {
        return c.loadDocumentSeeded(path, rescale, docId, nullptr, true, seed);
    }
    bool loadDocumentInternal(const QString &path, std::int32_t row, std::int32_t seed, bool rescale) override
    {
        return c.loadDocumentInternal(path, row, seed, true, rescale, true);
    }
    void loadDocuments(const QStringList &paths, const QList<bool> &rescale, const QStringList &docIds,
        const QList<int> &seeds, QList<int> *dropped) override
    {
        c.loadDocuments(paths, rescale, docIds, nullptr, nullptr, &seeds, dropped);
    }
    void loadDocumentsFromMerge() override { c.loadDocumentsFromMerge(); }
    void syncActiveGroupingOrderToSnapshot() override { c.syncActiveGroupingOrderToSnapshot(); }
    void releaseImage() override { c.m_image.reset(); }
    void snapshotCurrentDocument() override { c.snapshotCurrentDocument(); }
    void restoreFromSnapshot(int index) override { c.m_pageSwitch->restore(index); }
    void invalidateParkedSnapshots() override { c.m_pageSwitch->invalidateParked(); }
    void clearFlowDocumentCache() override { c.m_texts->cache().clear(); }
    void setSnapshotDimensions(int index, float scale, float x, float y, int rotation) override
    {
        c.setSnapshotDimensions(index, scale, x, y, rotation);
    }
    void setSnapshotExtendedState(int index, int row, int seed, int token, const QString &textBody,
        double fontSize, int flowStartWord) override
    {
        c.setSnapshotExtendedState(index, row, seed, token, textBody, fontSize, flowStartWord);
    }
    void eraseAppliedTemplate(const QString &docId) override { c.m_templates->erase(docId); }
    void dropAppliedTemplate(const QString &docId) override { c.m_templates->drop(docId); }
    void refreshActiveDocumentHasTemplate() override { c.m_templates->refreshActiveHasTemplate(); }
    void onRenderOptionsChanged() override { c.onRenderOptionsChanged(); }

    std::int32_t renderSeed() const override { return c.m_renderSeed; }
    void setRenderSeed(std::int32_t seed) override { c.m_renderSeed = seed; }
    std::int32_t rowSeedBase() const override { return c.m_merge->seedBase(); }
    void setRowSeedBase(std::int32_t seed) override { c.m_merge->setSeedBase(seed); }
    const std::map<std::int32_t, std::int32_t> &seedOverrides() const override { return c.m_texts->seedOverrides(); }
    void clearDocumentSeedOverrides() override { c.clearDocumentSeedOverrides(); }
    void setDocumentSeedOverride(int row, int seed) override { c.setDocumentSeedOverride(row, seed); }
    const std::vector<FlowDocumentEntry> &flowDocuments() const override { return c.m_matrix->documents(); }
    bool hasFlowDocumentTable() const override { return c.m_matrix->hasTable(); }
    int documentCount() const override { return c.documentCount(); }
    int docIndexForCell(int cell) const override { return c.m_matrix->docIndexForCell(cell); }
    void navGoToDocument(int docNumber) override { c.navGoToDocument(docNumber); }
    void navGoTo(int doc, int page) override { c.m_matrix->navGoTo(doc, page); }
    void renderDocumentUpToStartWord(int doc, int startWord) override
    {
        c.m_background->renderUpToStartWord(doc, startWord);
    }
    void refreshTotalPageEstimate() override { c.m_matrix->refreshTotalPageEstimate(); }

private:
    svgConverter &c;
};

void svgConverter::buildReload()
{
    m_keys = std::make_unique<KeyReconciliation>(KeyReconciliation::Ties {
        [this] { return assignmentManager(); },
        [this] { return fileCount(); },
        [this](int index) { return m_pages[std::size_t(index)].get(); },
        [this] { return m_activeFileIndex; },
        [this](int index) { return pageKeysKnown(index); },
        [this](int index, int kind) { return collectionKeysForPage(index, kind); },
        [this](int kind) {
            CollectionModelManager *models[3] = {m_camodel.get(), m_lamodel.get(), m_gamodel.get()};
            return models[kind];
        },
        [this](const std::array<QStringList, 3> &skippedBefore) {
            m_loader->restoreSkippedRenderState(skippedBefore);
        },
        [this](const bool changed[3]) { emitModelChanges(changed); },
    });
    m_reload = std::make_unique<DocumentReload>(std::make_unique<ReloadStore>(*this));
}

DocumentReload &svgConverter::documentReload() const
{
    return *m_reload;
}

KeyReconciliation &svgConverter::keyReconciliation() const
{
    return *m_keys;
}

bool svgConverter::canReloadFromDisk(int fileIndex) const
{
    return !m_reload->missingOriginalFor(fileIndex).has_value();
}

void svgConverter::reloadCurrentFile(bool requestIllustratorRescale)
{
    m_reload->reloadCurrent(requestIllustratorRescale);
}

void svgConverter::reloadAllFiles()
{
    m_reload->reloadAll();
}

bool svgConverter::canReloadAllFromDisk() const
{
    return m_reload->canReloadAll();
}

void svgConverter::reportReloadRefusal(bool allFiles)
{
    m_reload->reportRefusal(allFiles);
}

void svgConverter::applyIllustratorRescale()
{
    m_reload->applyIllustratorRescale(illustratorRescaleAvailable());
}
