// The controller's side of file batches: the page store, the single open and
// the placement a batch borrows, and the forwards of its members.
#include <QSignalBlocker>

#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DocumentLoader.h"
#include "document/DocumentTemplates.h"
#include "document/FileBatch.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/OpenableType.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRenderRequest.h"

namespace rv::document {

class svgConverter::Private::BatchStore final : public document::FileBatch::Store
{
public:
    explicit BatchStore(svgConverter &converter)
        : c(converter)
    { }

    bool refuseOpen(const QStringList &paths) override
    {
        const int refusal = documentOpenRefusal(paths);
        if (refusal == MayOpen)
            return false;
        c.reportOpenRefusal(refusal);
        return true;
    }
    bool openSingle(const QString &path, bool rescaleRequested, const QString &docId, const QString *composed,
        bool hasOriginal, std::int32_t seed) override
    {
        return c.loadDocumentSeeded(path, rescaleRequested, docId, composed, hasOriginal, seed);
    }

    std::int32_t beginBatch(const QHash<QString, QString> *seeds, const QSet<QString> &noOriginalIds) override
    {
        const std::int32_t previousDocumentText = c.d->context.textKind();
        c.d->context.setTextKind(NoText);
        c.endFlowModeSettingsApply();
        c.d->pages.setBatchLoadInProgress(true);
        c.clearDocumentStore();
        c.d->clearFlowDigestAndSeedBase();
        // Documents opened from their composed sources keep their applied templates.
        DocumentTemplates::Models retained;
        if (seeds) {
            QMap<QString, QString> composed;
            for (auto it = seeds->cbegin(); it != seeds->cend(); ++it)
                composed.insert(it.key(), it.value());
            retained = c.d->templates->retained(composed);
        }
        c.resetInputSources();
        if (!retained.empty())
            c.d->templates->replace(std::move(retained));
        for (const QString &id : noOriginalIds)
            c.d->pages.markNoOriginal(id);
        c.d->snapshotCache.initStore();
        c.setArtWasJustCentered(c.d->context.settings() && c.d->context.settings()->centerOnMaterial());
        return previousDocumentText;
    }
    void setLoadHeading(const QString &heading) override
    {
        if (c.d->loadProgress)
            c.d->loadProgress->setHeading(heading);
    }
    QString storeOriginal(const QString &docId, const QString &path, const QByteArray &source) override
    {
        c.d->storedOriginalPath = c.d->inputSources.storeOriginal(docId, path, source);
        return c.d->storedOriginalPath;
    }
    void abandonBatch(std::int32_t previousDocumentText, const QString &error) override
    {
        c.d->pages.setBatchLoadInProgress(false);
        if (c.d->loadProgress)
            c.d->loadProgress->finish();
        announceDocumentText(previousDocumentText);
        emit c.loadError(error);
        if (c.d->layoutHistory)
            c.d->layoutHistory->clearAll();
    }
    bool loadLive(const PageSnapshot &page) override
    {
        c.d->context.setDocId(page.docId);
        return c.loadDocumentInternal(
            page.inputFile, -1, page.randSeed, true, page.illustratorRescaleRequested, false);
    }
    std::unique_ptr<PageSnapshot> captureLive() override { return c.d->pageFromCurrentDocument(); }
    void endLoading() override
    {
        c.d->pages.setBatchLoadInProgress(false);
        if (c.d->loadProgress) {
            c.d->loadProgress->finish();
            waitWithEventLoop(16);
        }
    }
    void showBatch(std::int32_t previousDocumentText) override
    {
        c.d->pages.setActiveIndex(0);
        c.d->pageSwitch->restore(0);
        emit c.activeFileIndexChanged(0);
        c.setDocumentMode(FileBatch);
        announceDocumentText(previousDocumentText);
        emit c.newSvgOpened();
        if (c.d->layoutHistory)
            c.d->layoutHistory->clearAll();
        if (!c.d->pages.replacingDocuments())
            c.d->loader->noteDocumentOpened();
    }

    void fitToPaper(PageSnapshot &page) override;

    TextDocumentLoadResult loadSource(const QString &docId, const QString &path) override
    {
        return c.d->loadSourceFor(docId, path);
    }

private:
    void announceDocumentText(std::int32_t previous)
    {
        if (c.d->context.textKind() != previous)
            emit c.documentTextChanged(c.d->context.textKind());
    }

    svgConverter &c;
};

void svgConverter::Private::BatchStore::fitToPaper(PageSnapshot &page)
{
    if (!(page.loadedFileWidth > 0.0f && page.loadedFileHeight > 0.0f) || !c.d->context.settings())
        return;
    rv::settings::JSettings &k = *c.d->context.settings();
    const float keptWidth = c.d->loadedFileWidth;
    const float keptHeight = c.d->loadedFileHeight;
    ArtworkPlacement &placement = *c.d->placement;
    const QPointF keptCentre = placement.placementCentre();
    const bool keptCentreFlag = placement.placementCentreFlag();
    const ArtworkPlacement::Box keptBounds = placement.artworkBounds();
    const ArtworkPlacement::Box keptFitBox = placement.fitBox();
    const float keptScale = k.svgScale();
    const float keptX = k.svgXoffset();
    const float keptY = k.svgYoffset();
    const int keptRotation = k.svgRotation();
    const bool keptAlsoCenters = k.autoScaleAlsoCenters();
    // Fitting a text page resets the overflow mode: that too is put back.
    const int keptOverflow = k.textOverflow();

    c.d->loadedFileWidth = page.loadedFileWidth;
    c.d->loadedFileHeight = page.loadedFileHeight;
    const auto &b = page.artworkBounds;
    placement.setArtworkBounds({b[0], b[1], b[2], b[3]});
    {
        // Nobody may see the passing values: they describe a page that isn't shown.
        const QSignalBlocker settingsQuiet(&k);
        const QSignalBlocker controllerQuiet(&c);
        k.setAutoScaleAlsoCenters(true);
        k.setSvgRotation(0);
        placement.calculateTargetCenter();
        placement.setPlacementCentre(placement.placementCentre(), false);
        placement.autoRotateToFit();
        placement.autoScale();
        placement.calculateTargetCenter();
        placement.centerArtwork(true, k.centerToPage());
    }
    page.scale = k.svgScale();
    page.xOffset = k.svgXoffset();
    page.yOffset = k.svgYoffset();
    page.rotation = k.svgRotation();

    c.d->loadedFileWidth = keptWidth;
    c.d->loadedFileHeight = keptHeight;
    placement.setPlacementCentre(keptCentre, keptCentreFlag);
    placement.setArtworkBounds(keptBounds);
    placement.setFitBox(keptFitBox);
    const QSignalBlocker settingsQuiet(&k);
    k.setSvgScale(keptScale);
    k.setSvgXoffset(keptX);
    k.setSvgYoffset(keptY);
    k.setSvgRotation(keptRotation);
    k.setAutoScaleAlsoCenters(keptAlsoCenters);
    k.setTextOverflow(keptOverflow);
}

void svgConverter::Private::makeFileBatch()
{
    document::FileBatch::Announcements announce {
        [this] { emit q.fileCountChanged(q.fileCount()); },
        [this](int pageIndex, const QString &path) { emit q.originalSourceMissing(pageIndex, path); },
        [this](const QString &text) { emit q.requestToast(text); },
        [this] { emit q.mixedFileSizesDetected(); },
    };
    fileBatch = std::make_unique<document::FileBatch>(pages, context, inputSources, *textRender, *content,
        std::make_unique<Private::BatchStore>(q), std::move(announce), kSoftKeyCap);
}

document::FileBatch &svgConverter::fileBatch()
{
    return *d->fileBatch;
}

void svgConverter::loadDocuments(const QStringList &filePaths)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    if (transaction.isOutermost())
        d->loader->beginFreshOpen();
    loadDocuments(filePaths, {}, {});
    // The inner call commits or fails the load itself.
    transaction.commit();
}

bool svgConverter::loadDocuments(const QStringList &filePaths, const QList<bool> &illustratorRescaleRequests,
    const QStringList &docIds, const QHash<QString, QString> *seeds, const QSet<QString> *withoutOriginal,
    const QList<int> *randSeeds, QList<int> *droppedEntries)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    rv::text::TextEngineExecutor::SuspendScope suspendEngineJobs;
    const auto outcome = d->fileBatch->open(
        {filePaths, illustratorRescaleRequests, docIds, seeds, withoutOriginal, randSeeds, droppedEntries});
    if (outcome.commit)
        transaction.commit();
    return outcome.opened;
}

void svgConverter::leaveMultiplePagesForTextBatch()
{
    d->fileBatch->leaveMultiplePagesForText();
}

}  // namespace rv::document
