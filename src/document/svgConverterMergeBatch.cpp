// The controller's side of merge batches: the live document the merge batch
// takes apart and puts back, the slots QML calls, the re-drawn seeds and the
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

// Dereferences merge, pageSwitch, textRender, matrix and loader, so those must exist before this
// runs. The class is written with its namespace because plain MergeBatch is a document mode in
// this scope, as onMergeEnabledChanged uses it.
void svgConverter::Private::makeMergeBatch()
{
    mergeBatch = std::make_unique<document::MergeBatch>(
        document::MergeBatch::Ties {
            [this](QString *error) { return mergeSourceText(error); },
            [this] { return pageFromCurrentDocument(); },
            [this] { keepOnlyCurrentDocument(); },
        },
        live, *merge, pages, context, snapshotCache, *pageSwitch, *textRender, *matrix, *loader, grouping);
    const document::MergeBatch *batch = mergeBatch.get();
    QObject::connect(batch, &document::MergeBatch::loadError, &q, &svgConverter::loadError);
    QObject::connect(batch, &document::MergeBatch::fileCountChanged, &q, &svgConverter::fileCountChanged);
    QObject::connect(
        batch, &document::MergeBatch::activeFileIndexChanged, &q, &svgConverter::activeFileIndexChanged);
    QObject::connect(batch, &document::MergeBatch::newDocumentOpened, &q, &svgConverter::newSvgOpened);
    QObject::connect(batch, &document::MergeBatch::pageStateChanged, &q, &svgConverter::pageStateChanged);
    QObject::connect(
        batch, &document::MergeBatch::documentModeChanged, &q, &svgConverter::documentModeChanged);
    // This signal carries a return value: the batch learns from it whether the row's document
    // loaded. The direct connection runs the load inside the emit, so the result is there when the
    // emit returns. A queued connection couldn't deliver it.
    QObject::connect(batch, &document::MergeBatch::rowOpenRequested, &q,
        [this](const QString &path, std::int32_t row, std::int32_t seed, bool requestIllustratorRescale) {
            return q.loadDocumentInternal(path, row, seed, false, requestIllustratorRescale, false);
        },
        Qt::DirectConnection);
}

// Empties the document store but carries the identity of the live document over. What must survive
// is copied into locals first and put back after clearDocumentStore, then the stores kept per
// document are cut down to that one id.
void svgConverter::Private::keepOnlyCurrentDocument()
{
    // The steps below keep entries by document id, so an unnamed document gets a fresh id before
    // anything is cleared.
    if (context.docId().isEmpty())
        context.setDocId(DocumentPages::newDocumentId());
    const QString docId = context.docId();
    const std::int32_t docKind = context.sourceKind();
    q.clearDocumentStore();
    context.setDocId(docId);
    context.setSourceKind(docKind);
    clearFlowDigestAndSeedBase();
    inputSources.clearAllExcept(docId);
    templates->keepOnly(docId);
    templates->refreshActiveHasTemplate();
    // Read before forgetNoOriginals wipes the marks of all documents, then set again for the kept
    // one. The other order would lose the mark.
    const bool keptWithoutOriginal = pages.hasNoOriginal(docId);
    pages.forgetNoOriginals();
    if (keptWithoutOriginal)
        pages.markNoOriginal(docId);
    storedOriginalPath.clear();
    snapshotCache.initStore();
}

void svgConverter::loadDocumentsFromMerge()
{
    d->mergeBatch->load();
}

void svgConverter::updatePageStateFromRowRange(int startRow, int endRow)
{
    d->mergeBatch->rebuildFromRowRange(startRow, endRow);
}

// Loads the page at index again from its own input file, row and seed, then replaces its record
// with one made from the live document and shows it. The list keeps its length and the page its
// position. An index without a page does nothing.
void svgConverter::Private::rerenderPageInPlace(int index)
{
    PageSnapshot *old = pages.at(index);
    if (!old)
        return;
    // Loading can change the output file name. A page drawn again isn't a newly opened document,
    // so the name is remembered here and put back after the load, whether that succeeded or not.
    const QString keptOutput = outputFile;
    if (old->docId.isEmpty())
        old->docId = DocumentPages::newDocumentId();
    context.setDocId(old->docId);
    // The old image is released before the load, by the page as well as by the live document. If
    // either kept its reference, the old and the new image would be in memory together.
    if (old->image) {
        // The page's shapes point into the image about to go.
        old->shapes.clear();
        old->image.reset();
        live.releaseImage();
    }
    // Noted before the load, because afterwards a progress display that was already running looks
    // the same as one the load started. One found running outside a batch load is left for its
    // owner to finish.
    const bool progressWasActive
        = context.loadProgress() && !pages.batchLoadInProgress() && context.loadProgress()->active();

    // Set around the load alone and cleared straight after it, before the result is looked at, so
    // the failure branch doesn't leave it set.
    pages.setPageRerenderInProgress(true);
    const bool loaded = q.loadDocumentInternal(
        old->inputFile, old->mergeRowNumber, old->randSeed, false, old->illustratorRescaleRequested, false);
    pages.setPageRerenderInProgress(false);
    if (outputFile != keptOutput) {
        outputFile = keptOutput;
        emit q.outputFileChanged(outputFile);
    }

    if (loaded) {
        // pageReplacing needs the old record as its model, so the slot is overwritten only once
        // the new page is complete. The assignment destroys the old record, and the pointer taken
        // at the top must not be used after it. Restoring then shows the new record.
        pages[std::size_t(index)] = pageSwitch->pageReplacing(*pages.at(index));
        pageSwitch->restore(index);
    } else {
        // A source that no longer loads leaves the page as it was, without
        // content, rather than a record of whatever the controller holds.
        old->state = PageSnapshot::Empty;
    }
    if (!progressWasActive && context.loadProgress() && context.loadProgress()->active())
        context.loadProgress()->finish();
}

// Gives the current document a new random seed and draws it again. Where the seed lives depends on
// the mode: the merge's seed base for a flowed document, the active matrix entry for a flowed
// merge, and otherwise the active page, or the context when there is no page. Without text there
// is nothing to vary, so it returns at once.
void svgConverter::rerollCurrentSeed()
{
    if (d->context.textKind() == NoText)
        return;
    // The resolved text was made under the old seed. Left in place, it could be found again under
    // the active key and hide the new seed.
    d->content->resolvedTexts().remove(d->activeResolvedTextKey());
    // Flowed documents draw their seeds from their own tables.
    if (d->pages.mode() == FlowDocument) {
        d->context.drawRerollToken();
        d->merge->setSeedBase(rv::text::newRandomSeed());
        d->pagination->repaginateDocument();
        return;
    }
    if (d->pages.mode() == FlowMerge) {
        // The active index is used to address the list right below, so an empty matrix has to
        // leave here.
        if (d->matrix->documents().empty())
            return;
        const int doc = d->matrix->activeDocIndex();
        FlowDocumentEntry &entry = d->matrix->documents()[std::size_t(doc)];
        entry.seed = rv::text::newRandomSeed();
        // Marks the seed as chosen for this document alone. rerollAllSeeds leaves marked seeds as
        // they are, and the copy in seedOverrides, keyed by the row, holds the choice apart from
        // the entry itself.
        entry.seedOverridden = true;
        entry.rerollToken = rv::text::newRandomSeed();
        d->texts->seedOverrides()[entry.row] = entry.seed;
        d->background->repaginateDocument(doc);
        return;
    }
    std::int32_t seed = rv::text::newRandomSeed();
    if (PageSnapshot *active = d->pages.at(d->pages.activeIndex())) {
        active->randSeed = seed;
        // The page is stamped with the current token and no new one is drawn. Drawing one here
        // would change the token that the other pages' stamps relate to, although only this page
        // was re-rolled.
        active->seedValidationToken = d->context.rerollToken();
    } else {
        d->context.setRenderSeed(seed);
    }
    d->render->render(false, seed);
    // Comes after the render, so the page is marked as changed once its new drawing exists.
    d->pageSwitch->markActiveChanged();
}

// Drops the resolved and cached texts and draws a new reroll token before anything is laid out, so
// no layout picks up text from the old seeds. Modes without flow end in rerollCurrentSeed, which
// gives the active page a new seed and stamps it with the token just drawn. Other pages aren't
// drawn here and keep their earlier stamp.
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
        // Must precede the loop, which derives the row seeds from this base. In the old order of
        // values the rows would get their former seeds' base again.
        d->merge->setSeedBase(rv::text::newRandomSeed());
        for (FlowDocumentEntry &entry : d->matrix->documents()) {
            // A seed re-rolled for one document stays. Its entry still gets a new reroll token
            // below, like the others.
            if (!entry.seedOverridden)
                entry.seed = rv::text::rowSeed(d->merge->seedBase(), entry.row);
            entry.rerollToken = rv::text::newRandomSeed();
        }
        // Only the active document is laid out again at this point. The other entries just carry
        // their new seeds and tokens.
        if (!d->matrix->documents().empty())
            d->background->repaginateDocument(d->matrix->activeDocIndex());
        return;
    }
    rerollCurrentSeed();
}

// A text document is laid out again, while other artwork keeps its drawing and is only centred
// anew. The render reuses the page's seed, or the context's when there is no page, so a new margin
// doesn't also change the random variation of the text.
void svgConverter::onMarginsOrPaperChanged()
{
    if (d->context.textKind() == TextDocument) {
        const PageSnapshot *active = d->pages.at(d->pages.activeIndex());
        d->render->render(false, active ? active->randSeed : d->context.renderSeed());
        d->pageSwitch->markActiveChanged();
    } else if (d->context.settings()) {
        // An odd rotation swaps the sides. Artwork loaded as 200 by 100 with rotation 1 and scale
        // 0.5 counts as 100 wide and 200 high, which puts the centre at (25, 50). Comparing with
        // zero rather than one also covers negative odd values, whose remainder in C++ is -1.
        const bool turned = d->context.settings()->svgRotation() % 2 != 0;
        const float width = turned ? d->live.loadedHeight() : d->live.loadedWidth();
        const float height = turned ? d->live.loadedWidth() : d->live.loadedHeight();
        d->placement->setPlacementCentre(QPointF(width / 2.0 * d->context.settings()->svgScale(),
                                             height / 2.0 * d->context.settings()->svgScale()),
            false);
    }
    // Laid out again without a user step: the next step starts from here.
    if (d->layoutHistory)
        d->layoutHistory->resyncBaseline();
}

// Stops the background timer first, so no matrix work from the previous setting starts while the
// state changes. Rendering comes after the clean-up, so it works on the state that fits the new
// setting.
void svgConverter::onMergeEnabledChanged(bool enabled)
{
    d->matrix->backgroundTimer().stop();
    emit matrixNavStateChanged();
    if (!enabled) {
        d->guard->clearMergeError();
        // The pages of a batch stand for merged rows and have no meaning once merging is off. The
        // store is emptied, while the document's id and kind are saved around the call, so the
        // live document stays the same one.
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
    // While the batch holds its guard, a change of this setting is ignored completely. Reacting
    // would invalidate pages and render in the middle of the batch's own work.
    if (d->mergeBatch->previewMergeGuarded())
        return;
    // Parked pages were drawn with the former preview setting, so they are invalidated before the
    // active one is rendered. A flowed merge also needs its matrix rebuilt, and that request has
    // to be in before the render options are handled.
    d->pageSwitch->invalidateParked();
    if (d->pages.mode() == FlowMerge)
        d->guard->requestMatrixRebuild();
    onRenderOptionsChanged();
}

// The old preflight describes the previous CSV, so it is reset before the signal tells listeners
// about the new path.
void svgConverter::onTextCsvFilePathChanged(const QString &)
{
    d->dataMerge->resetPreflight();
    emit templateCsvPathChanged();
}

void svgConverter::onTextRenderingChanged(bool enabled)
{
    // A stored merge error is about rendered text and would go on being reported after text
    // rendering is switched off. Switching it on clears nothing.
    if (!enabled && d->guard->state().mergeErrorStored)
        d->guard->clearMergeError();
    onRenderOptionsChanged();
}

// Needs the settings to be present in the context. The slots read the value from the settings when
// the signal arrives instead of taking it from the signal. Call it once for each settings object:
// connections to lambdas aren't recognised as duplicates, so a second call would make each handler
// run twice.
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
