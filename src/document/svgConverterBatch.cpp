// The controller's side of file batches: the single open, the live document
// and the placement a batch borrows, and the forwards of its members.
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

namespace {

// The batch (or single) open inside its load transaction, with the engine's jobs held.
FileBatch::Outcome openFiles(DocumentLoader &loader, FileBatch &batch, const FileBatch::Request &request)
{
    // A call from the first loadDocuments() overload nests this transaction inside the one opened
    // there. Locals go in reverse order, so the engine's jobs are released before the transaction
    // ends, and an outcome without the commit flag lets it end uncommitted.
    LoadTransaction transaction(loader, LoadTransaction::Load);
    rv::text::TextEngineExecutor::SuspendScope suspendEngineJobs;
    FileBatch::Outcome outcome = batch.open(request);
    if (outcome.commit)
        transaction.commit();
    return outcome;
}

}  // namespace

// Empties the store for a new batch and returns the text kind it replaced, so that the closing
// ties can compare it with the kind the batch ends on and announce only a real change.
std::int32_t svgConverter::Private::beginFileBatch(
    const QHash<QString, QString> *seeds, const QSet<QString> &noOriginalIds)
{
    const std::int32_t previousDocumentText = context.textKind();
    context.setTextKind(NoText);
    q.endFlowModeSettingsApply();
    // Stays set until the failure tie or the finishing tie in makeFileBatch() clears it, so a
    // batch that has begun must end through one of them.
    pages.setBatchLoadInProgress(true);
    dropWaitingRun();
    q.clearDocumentStore();
    clearFlowDigestAndSeedBase();
    // Documents opened from their composed sources keep their applied templates.
    DocumentTemplates::Models retained;
    if (seeds) {
        QMap<QString, QString> composed;
        for (auto it = seeds->cbegin(); it != seeds->cend(); ++it)
            composed.insert(it.key(), it.value());
        // The models are picked out before resetInputSources() and put back after it, so the reset
        // cannot cost the seeded documents their templates. Without seeds the collection stays
        // empty and nothing is put back.
        retained = templates->retained(composed);
    }
    q.resetInputSources();
    if (!retained.empty())
        templates->replace(std::move(retained));
    for (const QString &id : noOriginalIds)
        pages.markNoOriginal(id);
    snapshotCache.initStore();
    q.setArtWasJustCentered(context.settings() && context.settings()->centerOnMaterial());
    return previousDocumentText;
}

// Works out one page's placement by lending its size and bounds to the live document and running
// the ordinary fit on the shared settings. The result is copied to the page, then every borrowed
// value is put back.
void svgConverter::Private::fitBatchPageToPaper(PageSnapshot &page)
{
    // The negated test also turns away a NaN size, which a plain "<= 0" would let through. Such a
    // page keeps the placement it has.
    if (!(page.loadedFileWidth > 0.0f && page.loadedFileHeight > 0.0f) || !context.settings())
        return;
    rv::settings::JSettings &k = *context.settings();
    // Whatever the fit writes has to be copied here and restored at the end. If a step of the fit
    // starts to change another setting, add it in both places, or the page on screen takes over a
    // value meant for this one.
    const float keptWidth = live.loadedWidth();
    const float keptHeight = live.loadedHeight();
    ArtworkPlacement &fit = *placement;
    const QPointF keptCentre = fit.placementCentre();
    const bool keptCentreFlag = fit.placementCentreFlag();
    const ArtworkPlacement::Box keptBounds = fit.artworkBounds();
    const ArtworkPlacement::Box keptFitBox = fit.fitBox();
    const float keptScale = k.svgScale();
    const float keptX = k.svgXoffset();
    const float keptY = k.svgYoffset();
    const int keptRotation = k.svgRotation();
    const bool keptAlsoCenters = k.autoScaleAlsoCenters();
    // Fitting a text page resets the overflow mode: that too is put back.
    const int keptOverflow = k.textOverflow();

    // From here until the restoring the live document describes the borrowed page, so an early
    // return in between would leave it with the wrong size and bounds.
    live.setLoadedSize(page.loadedFileWidth, page.loadedFileHeight);
    const auto &b = page.artworkBounds;
    fit.setArtworkBounds({b[0], b[1], b[2], b[3]});
    {
        // Nobody may see the passing values: they describe a page that isn't shown.
        const QSignalBlocker settingsQuiet(&k);
        const QSignalBlocker controllerQuiet(&q);
        k.setAutoScaleAlsoCenters(true);
        // The fit starts unrotated, so the turn chosen for the shown page does not carry over to
        // this one.
        k.setSvgRotation(0);
        fit.calculateTargetCenter();
        // Keeps the centre point just calculated and changes only its flag.
        fit.setPlacementCentre(fit.placementCentre(), false);
        fit.autoRotateToFit();
        fit.autoScale();
        // The centre is calculated again because the rotation and the scale may have changed since
        // the first time, and the centring that follows should not use the old one.
        fit.calculateTargetCenter();
        fit.centerArtwork(true, k.centerToPage());
    }
    // Read before the restoring below, while the settings still hold this page's values.
    page.scale = k.svgScale();
    page.xOffset = k.svgXoffset();
    page.yOffset = k.svgYoffset();
    page.rotation = k.svgRotation();

    live.setLoadedSize(keptWidth, keptHeight);
    fit.setPlacementCentre(keptCentre, keptCentreFlag);
    fit.setArtworkBounds(keptBounds);
    fit.setFitBox(keptFitBox);
    // The passing values were never announced, so putting the old ones back stays silent too.
    const QSignalBlocker settingsQuiet(&k);
    k.setSvgScale(keptScale);
    k.setSvgXoffset(keptX);
    k.setSvgYoffset(keptY);
    k.setSvgRotation(keptRotation);
    k.setAutoScaleAlsoCenters(keptAlsoCenters);
    k.setTextOverflow(keptOverflow);
}

// Builds the batch and gives it its ties to the controller. They are matched by position, so their
// order must follow the declaration of Ties. They capture this object and must not be called after
// it is gone.
void svgConverter::Private::makeFileBatch()
{
    const auto announceDocumentText = [this](std::int32_t previous) {
        if (context.textKind() != previous)
            emit q.documentTextChanged(context.textKind());
    };
    document::FileBatch::Ties ties {
        [this](const QStringList &paths) {
            // True means the open was refused, and the user has been told by then.
            const int refusal = documentOpenRefusal(paths);
            if (refusal == MayOpen)
                return false;
            q.reportOpenRefusal(refusal);
            return true;
        },
        [this](const QString &path, bool rescaleRequested, const QString &docId, const QString *composed,
            bool hasOriginal, std::int32_t seed) {
            return q.loadDocumentSeeded(path, rescaleRequested, docId, composed, hasOriginal, seed);
        },
        [this](const QHash<QString, QString> *seeds, const QSet<QString> &noOriginalIds) {
            return beginFileBatch(seeds, noOriginalIds);
        },
        [this](const QString &docId, const QString &path, const QByteArray &source) {
            storedOriginalPath = inputSources.storeOriginal(docId, path, source);
            return storedOriginalPath;
        },
        [this, announceDocumentText](std::int32_t previousDocumentText, const QString &error) {
            // The flag and the progress are settled before any signal goes out, so a listener of
            // loadError finds the load over. The text kind is announced here as well, because
            // beginFileBatch() has already set it to NoText.
            pages.setBatchLoadInProgress(false);
            if (context.loadProgress())
                context.loadProgress()->finish();
            announceDocumentText(previousDocumentText);
            emit q.loadError(error);
            if (layoutHistory)
                layoutHistory->clearAll();
        },
        [this](const PageSnapshot &page, QString *error) {
            context.setDocId(page.docId);
            // The load tells its own failure; the batch names the file with it.
            const QMetaObject::Connection told = QObject::connect(
                &q, &svgConverter::loadError, &q, [error](const QString &message) { *error = message; });
            const bool loaded = q.loadDocumentInternal(
                page.inputFile, -1, page.randSeed, true, page.illustratorRescaleRequested, false);
            // Cut at once: a later loadError would write through a pointer that may no longer be
            // valid.
            QObject::disconnect(told);
            return loaded;
        },
        [this] { return pageFromCurrentDocument(); },
        [this] {
            pages.setBatchLoadInProgress(false);
            if (context.loadProgress()) {
                context.loadProgress()->finish();
                // Other events are handled during this wait, so the loading flag is cleared before
                // it.
                waitWithEventLoop(16);
            }
        },
        [this, announceDocumentText](std::int32_t previousDocumentText) {
            // The first page is made active and restored before the signals, so their listeners
            // read that page. Clearing the history afterwards also drops steps the restoring may
            // have added.
            pages.setActiveIndex(0);
            pageSwitch->restore(0);
            emit q.activeFileIndexChanged(0);
            q.setDocumentMode(FileBatch);
            announceDocumentText(previousDocumentText);
            emit q.newSvgOpened();
            if (layoutHistory)
                layoutHistory->clearAll();
            if (!pages.replacingDocuments())
                loader->noteDocumentOpened();
        },
        [this](PageSnapshot &page) { fitBatchPageToPaper(page); },
        [this](const QString &docId, const QString &path) { return loadSourceFor(docId, path); },
    };
    // The text render and the content are dereferenced here, so both must exist before this method
    // runs.
    fileBatch = std::make_unique<document::FileBatch>(
        pages, context, inputSources, *textRender, *content, std::move(ties), kSoftKeyCap);
    const document::FileBatch *batch = fileBatch.get();
    QObject::connect(batch, &document::FileBatch::fileCountChanged, &q,
        [this] { emit q.fileCountChanged(q.fileCount()); });
    QObject::connect(
        batch, &document::FileBatch::originalSourceMissing, &q, &svgConverter::originalSourceMissing);
    QObject::connect(batch, &document::FileBatch::toast, &q, &svgConverter::requestToast);
    QObject::connect(
        batch, &document::FileBatch::mixedFileSizesDetected, &q, &svgConverter::mixedFileSizesDetected);
}

void svgConverter::loadDocuments(const QStringList &filePaths)
{
    LoadTransaction transaction(*d->loader, LoadTransaction::Load);
    // Only the outermost load starts a fresh open; one nested in another transaction carries on
    // with what that has begun. With 5 files chosen and 2 left out, the message below starts "2 of
    // the 5". The file list is filled in last, so a "%1" in a file name is not taken for a
    // placeholder.
    if (transaction.isOutermost())
        d->loader->beginFreshOpen();
    const document::FileBatch::Outcome outcome = openFiles(*d->loader, *d->fileBatch, {filePaths});
    // The files the user chose that are not in the batch are named, each with why.
    if (outcome.opened && !outcome.notOpened.isEmpty())
        emit loadError(tr("%1 of the %2 selected files could not be opened:\n\n%3")
                           .arg(outcome.notOpened.size())
                           .arg(filePaths.size())
                           .arg(outcome.notOpened.join(QLatin1Char('\n'))));
    // The inner call commits or fails the load itself.
    transaction.commit();
}

// Unlike the overload above, this one neither begins a fresh open nor names the files left out. It
// returns whether the batch opened, which is a separate flag from the one that commits the
// transaction.
bool svgConverter::loadDocuments(const QStringList &filePaths, const QList<bool> &illustratorRescaleRequests,
    const QStringList &docIds, const QHash<QString, QString> *seeds, const QSet<QString> *withoutOriginal,
    const QList<int> *randSeeds, QList<int> *droppedEntries, QList<int> *pageEntries)
{
    return openFiles(*d->loader, *d->fileBatch,
        {filePaths, illustratorRescaleRequests, docIds, seeds, withoutOriginal, randSeeds, droppedEntries,
            pageEntries})
        .opened;
}

void svgConverter::leaveMultiplePagesForTextBatch()
{
    d->fileBatch->leaveMultiplePagesForText();
}

}  // namespace rv::document
