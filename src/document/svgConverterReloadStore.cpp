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
#include "document/svgConverterPrivate.h"

#include "document/CollectionModelManager.h"
#include "document/LayoutHistory.h"
#include "document/PageSnapshot.h"
#include "renderer/BezierGrouping.h"

namespace rv::document {

// Gives the reload its view of the controller: the store answers from the controller's private
// record, changes it, and passes opens, errors and navigation on to the controller or the concern
// in charge. buildReload makes the key reconciliation first, then the reload, which takes
// ownership of the store. The slots after it forward to d->reload and so need buildReload to have
// run. The store keeps a plain reference to the controller, which has to outlive the reload.
class svgConverter::Private::ReloadStore final : public DocumentReload::Store
{
public:
    explicit ReloadStore(svgConverter &converter)
        : c(converter)
    { }

    QString loadedFile() const override { return c.d->loadedFileString; }
    QString templateTargetDocId(int fileIndex) const override
    {
        return c.d->templates->targetDocId(fileIndex);
    }
    bool pageKeysKnown(int index) const override { return c.pageKeysKnown(index); }
    rv::tools::RvToolAssignmentManager *assignments() const override { return c.d->assignmentManager(); }
    LayoutHistory *layoutHistory() const override { return c.d->layoutHistory.get(); }

    bool illustratorRescaleRequested() const override { return c.d->requestIllustratorRescale; }
    void setIllustratorRescaleRequested(bool requested) override
    {
        // Writes the flag and announces nothing; a caller that needs the interface to follow has
        // to call illustratorRescaleOfferedChanged() as well.
        c.d->requestIllustratorRescale = requested;
    }
    bool artWasJustCentered() const override { return c.d->artWasJustCentered; }
    void setArtWasJustCentered(bool centered) override { c.setArtWasJustCentered(centered); }
    // The two ends differ: this one writes the flag directly, with either value, while
    // endFlowModeSettingsApply() runs the controller's own method.
    void setFlowModeSettingsApply(bool applying) override { c.d->flowModeSettingsApply = applying; }
    void endFlowModeSettingsApply() override { c.endFlowModeSettingsApply(); }
    const QHash<std::int32_t, std::int32_t> *reloadRowSeeds() const override
    {
        return c.d->mergeBatch->reloadRowSeeds();
    }
    void setReloadRowSeeds(const QHash<std::int32_t, std::int32_t> *seeds) override
    {
        // Only the pointer is handed on; the store makes no copy of the hash.
        c.d->mergeBatch->setReloadRowSeeds(seeds);
    }
    void setKeyRenames(const QList<KeptPageState> &kept) override { c.d->loader->setKeyRenames(kept); }

    std::unique_ptr<LoadTransaction> openLoadTransaction() override
    {
        // The caller owns the transaction and so decides how long it stays open. It is of the Load
        // kind, where the active page's render opens one of the Render kind.
        return std::make_unique<LoadTransaction>(c, LoadTransaction::Load);
    }
    QMetaObject::Connection onLoadError(std::function<void()> counter) override
    {
        // The controller is the context object, so the connection ends with it at the latest.
        // Until the caller disconnects the returned handle, the counter runs on each loadError,
        // and whatever it captured by reference has to stay alive.
        return connect(&c, &svgConverter::loadError, &c, std::move(counter));
    }
    // Goes out as the controller's signal, so a counter connected through onLoadError() hears the
    // reload's own errors too.
    void loadError(const QString &message) override { emit c.loadError(message); }
    void requestToast(const QString &message) override { emit c.requestToast(message); }
    void illustratorRescaleOfferedChanged() override { emit c.illustratorRescaleOfferedChanged(); }
    int documentOpenRefusal(const QStringList &paths) const override { return c.documentOpenRefusal(paths); }
    void reportOpenRefusal(int code) override { c.reportOpenRefusal(code); }
    bool loadDocumentSeeded(
        const QString &path, bool rescale, const QString &docId, std::int32_t seed) override
    {
        // The store fixes the arguments a reload does not vary, nullptr and true, and returns the
        // controller's result unchanged.
        return c.loadDocumentSeeded(path, rescale, docId, nullptr, true, seed);
    }
    bool loadDocumentInternal(const QString &path, std::int32_t row, std::int32_t seed, bool rescale) override
    {
        return c.loadDocumentInternal(path, row, seed, true, rescale, true);
    }
    void loadDocuments(const QStringList &paths, const QList<bool> &rescale, const QStringList &docIds,
        const QList<int> &seeds, QList<int> *dropped) override
    {
        // seeds arrives as a reference and goes on as an address, so the controller gets a list
        // here even when it is empty, never null. dropped is passed on as it came.
        c.loadDocuments(paths, rescale, docIds, nullptr, nullptr, &seeds, dropped);
    }
    void loadDocumentsFromMerge() override { c.loadDocumentsFromMerge(); }
    // Gives up the record's share of the image and leaves the pointer null; code that reads the
    // live image afterwards has to expect that until a load sets a new one.
    void releaseImage() override { c.d->image.reset(); }
    void snapshotCurrentDocument() override { c.snapshotCurrentDocument(); }
    void eraseAppliedTemplate(const QString &docId) override { c.d->templates->erase(docId); }
    void dropAppliedTemplate(const QString &docId) override { c.d->templates->drop(docId); }
    void refreshActiveDocumentHasTemplate() override { c.d->templates->refreshActiveHasTemplate(); }
    void onRenderOptionsChanged() override { c.onRenderOptionsChanged(); }

    std::int32_t rowSeedBase() const override { return c.d->merge->seedBase(); }
    void setRowSeedBase(std::int32_t seed) override { c.d->merge->setSeedBase(seed); }
    const std::map<std::int32_t, std::int32_t> &seedOverrides() const override
    {
        return c.d->texts->seedOverrides();
    }
    void clearDocumentSeedOverrides() override { c.clearDocumentSeedOverrides(); }
    void setDocumentSeedOverride(int row, int seed) override { c.setDocumentSeedOverride(row, seed); }
    void navGoToDocument(int docNumber) override { c.navGoToDocument(docNumber); }
    void navGoTo(int doc, int page) override { c.d->matrix->navGoTo(doc, page); }
    void renderDocumentUpToStartWord(int doc, int startWord) override
    {
        c.d->background->renderUpToStartWord(doc, startWord);
    }
    void refreshTotalPageEstimate() override { c.d->matrix->refreshTotalPageEstimate(); }

private:
    svgConverter &c;
};

void svgConverter::buildReload()
{
    // The ties are run when the reconciliation asks, so each answer is the state at that moment
    // and not the state at start-up. The page lookup does not check its index: the cast would turn
    // -1 into the largest size_t, so only the index of an existing page may be passed.
    d->keys = std::make_unique<KeyReconciliation>(KeyReconciliation::Ties {
        [this] { return d->assignmentManager(); },
        [this] { return fileCount(); },
        [this](int index) { return d->pages[std::size_t(index)].get(); },
        [this] { return d->pages.activeIndex(); },
        [this](int index) { return pageKeysKnown(index); },
        [this](int index, int kind) { return collectionKeysForPage(index, kind); },
        [this](int kind) {
            // kind is the position in this array: 0 gives camodel, 1 lamodel and 2 gamodel, and
            // another value would read outside it. The array is filled again on each call, so a
            // model replaced in the record is found; the record stays the owner.
            CollectionModelManager *models[3] = {d->camodel.get(), d->lamodel.get(), d->gamodel.get()};
            return models[kind];
        },
        [this](const std::array<QStringList, 3> &skippedBefore) {
            d->loader->restoreSkippedRenderState(skippedBefore);
        },
        [this](const bool changed[3]) { d->emitModelChanges(changed); },
    });
    // The page switch, matrix and texts are dereferenced here and have to exist by now. What the
    // store alone reaches, such as the templates, the merge batch and the background render, is
    // looked up at each call and is needed only by then.
    d->reload = std::make_unique<DocumentReload>(std::make_unique<Private::ReloadStore>(*this), d->pages,
        d->context, d->snapshotCache, *d->pageSwitch, d->inputSources, *d->matrix, *d->texts);
}

// Usable only once buildReload() has filled d->reload; the pointer is not checked.
DocumentReload &svgConverter::documentReload() const
{
    return *d->reload;
}

KeyReconciliation &svgConverter::keyReconciliation() const
{
    return *d->keys;
}

bool svgConverter::canReloadFromDisk(int fileIndex) const
{
    // missingOriginalFor() gives a value when something stands in the way, so an empty optional is
    // the answer that allows the reload.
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
    // Whether the rescale is available is asked of the controller at the moment of the call and
    // passed along, so the reload does not have to work it out.
    d->reload->applyIllustratorRescale(illustratorRescaleAvailable());
}

}  // namespace rv::document
