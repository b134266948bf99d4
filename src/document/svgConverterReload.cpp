// The controller's side of the reload and the key reconciliation: what they
// are made with, and the slots QML calls, forwarded.
#include "document/CollectionModelManager.h"
#include "document/DocumentLoader.h"
#include "document/DocumentReload.h"
#include "document/KeyReconciliation.h"
#include "document/PageSnapshot.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

// Builds the key reconciliation and the reload, wires the reload to the controller and forwards
// the reload slots to it. The reload asks for documents to be opened through signals; the handlers
// here run the controller's own loaders and hand the outcome back as a return value or through a
// list the reload supplied. The concerns dereferenced in buildReload have to exist before it runs,
// and the forwarding slots need it to have run.
void svgConverter::buildReload()
{
    d->keys = std::make_unique<KeyReconciliation>(d->pages, d->context, *d->loader,
        std::array {d->camodel.get(), d->lamodel.get(), d->gamodel.get()},
        KeyReconciliation::Ties {
            [this](int index, int kind) { return collectionKeysForPage(index, kind); },
            [this](const bool changed[3]) { d->emitModelChanges(changed); },
        });
    d->reload = std::make_unique<DocumentReload>(d->live, d->pages, d->context, d->snapshotCache,
        *d->pageSwitch, d->inputSources, *d->templates, *d->loader, *d->render, *d->mergeBatch, *d->merge,
        *d->matrix, *d->texts, *d->background, *d->dataMerge);
    DocumentReload *reload = d->reload.get();
    connect(reload, &DocumentReload::loadError, this, &svgConverter::loadError);
    // Together with the connection above this closes a loop: an error the reload raises goes out
    // as the controller's loadError and comes back to countLoadError, as does a loadError from
    // elsewhere in the controller.
    connect(this, &svgConverter::loadError, reload, &DocumentReload::countLoadError);
    connect(reload, &DocumentReload::toast, this, &svgConverter::requestToast);
    connect(reload, &DocumentReload::illustratorRescaleOfferedChanged, this,
        &svgConverter::illustratorRescaleOfferedChanged);
    connect(reload, &DocumentReload::artWasJustCenteredRequested, this, &svgConverter::setArtWasJustCentered);
    // The opens, delivered at once: the reload goes on with their results.
    connect(reload, &DocumentReload::documentOpenRequested, this,
        [this](const QString &path, bool requestIllustratorRescale, const QString &docId, std::int32_t seed) {
            // The value returned here becomes the result of the reload's emit, which a queued
            // delivery could not give.
            return loadDocumentSeeded(path, requestIllustratorRescale, docId, nullptr, true, seed);
        },
        Qt::DirectConnection);
    connect(reload, &DocumentReload::batchOpenRequested, this,
        [this](const QStringList &paths, const QList<bool> &requestIllustratorRescale,
            const QStringList &docIds, const QList<int> *seeds, QList<int> *dropped) {
            // seeds and dropped are the emitter's own pointers, so the load has to finish inside
            // the emit, while the lists behind them still exist.
            loadDocuments(paths, requestIllustratorRescale, docIds, nullptr, nullptr, seeds, dropped);
        },
        Qt::DirectConnection);
    connect(reload, &DocumentReload::activePageRereadRequested, this,
        [this](const QString &path, std::int32_t row, std::int32_t seed, bool requestIllustratorRescale) {
            const bool read = loadDocumentInternal(path, row, seed, true, requestIllustratorRescale, true);
            // Taken whether or not the read succeeded; the caller still gets the read's result,
            // not the snapshot's.
            snapshotCurrentDocument();
            return read;
        },
        Qt::DirectConnection);
}

DocumentReload &svgConverter::documentReload() const
{
    return *d->reload;
}

bool svgConverter::canReloadFromDisk(int fileIndex) const
{
    // An empty optional means no original is missing, so the answer is the reverse of has_value().
    return !d->reload->missingOriginalFor(fileIndex).has_value();
}

void svgConverter::reloadCurrentFile(bool requestIllustratorRescale)
{
    d->reload->reloadCurrent(requestIllustratorRescale);
}

void svgConverter::reloadAllFiles()
{
    d->reload->reloadAll();
}

bool svgConverter::canReloadAllFromDisk() const
{
    return d->reload->canReloadAll();
}

void svgConverter::reportReloadRefusal(bool allFiles)
{
    d->reload->reportRefusal(allFiles);
}

void svgConverter::applyIllustratorRescale()
{
    d->reload->applyIllustratorRescale(illustratorRescaleAvailable());
}

}  // namespace rv::document
