// Idle rendering of flowed pages, the flow-merge matrix with its cell budget,
// re-pagination of one document, the paging decision and the completion of
// every page before a generation.
#include "document/FlowBackgroundRender.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentLoader.h"
#include "document/DocumentPages.h"
#include "document/FlowDocument.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/LiveDocument.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeBatch.h"
#include "document/MergeFacts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "document/SnapshotCache.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextEngineExecutor.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

constexpr int kRepaintPauseMs = 16;

// The texts shown keep the controller's translation context.
QString controllerTr(const char *text)
{
    return QCoreApplication::translate("svgConverter", text);
}

// Puts a flag back however the scope ends.
struct FlagRestore
{
    bool &flag;
    bool saved;
    FlagRestore(bool &f, bool value)
        : flag(f)
        , saved(f)
    {
        flag = value;
    }
    ~FlagRestore() { flag = saved; }
    // Copying is ruled out because a second object would write the saved value back a second time,
    // possibly after the flag had changed again.
    FlagRestore(const FlagRestore &) = delete;
    FlagRestore &operator=(const FlagRestore &) = delete;
};

// Marks every page being completed, and puts the mark back however the scope ends.
struct CompletionMark
{
    DocumentPages &pages;
    bool saved;
    explicit CompletionMark(DocumentPages &p)
        : pages(p)
        , saved(p.completingAllPages())
    {
        // The earlier value is saved rather than assumed false, so a nested mark does not end the
        // outer one.
        pages.setCompletingAllPages(true);
    }
    ~CompletionMark() { pages.setCompletingAllPages(saved); }
    CompletionMark(const CompletionMark &) = delete;
    CompletionMark &operator=(const CompletionMark &) = delete;
};

}  // namespace

FlowBackgroundRender::FlowBackgroundRender(DocumentPages &pages, const DocumentContext &context,
    LiveDocument &live, Concerns concerns, rv::renderer::BezierGrouping *grouping)
    : m_pages(pages)
    , m_context(context)
    , m_live(live)
    , m_cache(concerns.cache)
    , m_pageSwitch(concerns.pageSwitch)
    , m_matrix(concerns.matrix)
    , m_texts(concerns.texts)
    , m_pagination(concerns.pagination)
    , m_guard(concerns.guard)
    , m_merge(concerns.merge)
    , m_mergeBatch(concerns.mergeBatch)
    , m_loader(concerns.loader)
    , m_grouping(grouping)
{ }

FlowBackgroundRender::~FlowBackgroundRender() = default;

bool FlowBackgroundRender::busy() const
{
    // Any one of these three means the pages are being worked on elsewhere, and neither an idle
    // step nor a completion may start.
    return m_pages.renderInProgress() || m_pages.activationInProgress() || m_pages.batchLoadInProgress();
}

void FlowBackgroundRender::detachActivePage()
{
    // Only a page still shown has geometry in the preview: detaching twice moves nothing.
    PageSnapshot *page = m_pages.at(m_pages.activeIndex());
    // The live image must be the active page's own image; otherwise the shared grouping belongs to
    // something else and must not be put into this record.
    if (page && m_live.image() && m_live.image() == page->image) {
        // The swap needs a partner, so a page without a grouping first gets an empty one.
        // Afterwards the page owns the geometry and the shared grouping holds what the page had.
        if (!page->grouping)
            page->grouping = std::make_unique<rv::renderer::BezierGrouping>();
        page->grouping->swapContents(*m_grouping);
    }
    m_live.releaseImage();
}

void FlowBackgroundRender::reattachActivePage()
{
    PageSnapshot *page = m_pages.at(m_pages.activeIndex());
    // Does nothing while an image is live, since the swap would then push the shown geometry into
    // the record. A page that was never detached or has no image is left alone too.
    if (m_live.image() || !page || !page->grouping || !page->image)
        return;
    // The grouping is back in place before the signal goes out, so listeners find image and
    // geometry together.
    m_grouping->swapContents(*page->grouping);
    m_live.setImage(page->image);
    emit activePageReattached();
}

int FlowBackgroundRender::activeContextId() const
{
    // The context id identifies the page itself, so comparing it before and after a change shows
    // whether another page became active even when the indexes have shifted. It is -1 without an
    // active page.
    const PageSnapshot *page = m_pages.active();
    return page ? page->contextId : -1;
}

// ---- The idle schedule ----

void FlowBackgroundRender::tick()
{
    // After a step the event loop runs briefly so that the window can repaint, then the next step
    // is scheduled. This makes a chain of single steps instead of one long loop.
    if (step()) {
        svgConverter::waitWithEventLoop(kRepaintPauseMs);
        m_matrix.scheduleBackground(FlowMatrix::kBackgroundGapMs);
        return;
    }
    // When busy, step has already scheduled another try, so a pending navigation is kept;
    // otherwise there is nothing left that could fulfil it.
    if (!busy())
        m_matrix.clearNavFillPending();
}

bool FlowBackgroundRender::rerenderKeepingState(int doc, int page)
{
    // A copy, not a reference, because the render works on this very entry. Rendering one known
    // page again must not change how far the discovery of the document has come, so those three
    // fields are put back, on failure as well.
    const FlowDocumentEntry kept = m_matrix.documents()[std::size_t(doc)];
    const bool ok = m_pagination.renderDocumentPages(doc, page, page);
    // The entry is looked up again after the render, so no reference is held across a call that
    // works on the table.
    FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    entry.complete = kept.complete;
    entry.pinnedTotalWords = kept.pinnedTotalWords;
    entry.nextStartWord = kept.nextStartWord;
    return ok;
}

bool FlowBackgroundRender::step()
{
    if (!m_pages.inFlowMode())
        return false;
    // Tries again later instead of rendering into work that is under way.
    if (busy()) {
        m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
        return false;
    }
    int doc = 0;
    int page = 0;
    bool discovery = false;
    if (!m_matrix.findBackgroundWork(doc, page, discovery))
        return false;
    // The budget is tested only when a merge document is about to grow; rendering a cell that
    // already exists adds none.
    if (m_pages.mode() == DocumentKinds::FlowMerge && discovery && !m_matrix.fitsCellBudget(doc)) {
        enforceCellBudget(doc);
        return false;
    }
    // The shown geometry moves into its page record first, because the render uses the live
    // document and would otherwise replace it.
    detachActivePage();
    // Cells number the pages of all documents in a row: page 2 of a document whose first cell is 6
    // is cell 8.
    int cell = m_matrix.documents()[std::size_t(doc)].firstCell + page;
    const DocumentKinds::CellRenderState state
        = discovery ? DocumentKinds::CellRenderState::NeverRendered : m_matrix.cellRenderState(cell);
    m_matrix.setRenderingCell(cell);
    emit cellRenderStateChanged(cell);
    // A stale cell causes its whole document to be paged anew, since its pages follow one another
    // by start word. Discovery may move the document's progress forward, while an ordinary render
    // of a known page must not.
    if (!discovery && state == DocumentKinds::CellRenderState::Stale) {
        repaginateDocument(doc);
    } else if (discovery) {
        m_pagination.renderDocumentPages(doc, page, page);
    } else {
        rerenderKeepingState(doc, page);
    }
    m_matrix.setRenderingCell(-1);
    // Paging a document anew may already have made a page live again, hence the test.
    if (!m_live.image())
        reattachActivePage();
    // The document may have changed its length, so the cell is worked out again: for page 4 of a
    // document now 3 pages long, the last page, index 2, is reported. An empty document yields its
    // first cell.
    if (std::size_t(doc) < m_matrix.documents().size()) {
        const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
        cell = entry.firstCell + std::min(page, std::max(entry.pageCount - 1, 0));
    }
    emit cellRenderStateChanged(cell);

    // Comes after the render, because the page that a navigation waits for may be the one just
    // made.
    m_matrix.completePendingNav();
    m_matrix.refreshTotalPageEstimate();
    return true;
}

bool FlowBackgroundRender::discoverNextPage(int doc, int before)
{
    detachActivePage();
    // The count before also serves as the index of the next page, as pages count from 0: with 3
    // pages, page 3 is rendered. A render that succeeds without adding a page reports false.
    const bool grew = m_pagination.renderDocumentPages(doc, before, before)
        && m_matrix.documents()[std::size_t(doc)].pageCount > before;
    // The page on screen is still the active one; its geometry lies in its record.
    reattachActivePage();
    return grew;
}

// ---- The cell budget ----

void FlowBackgroundRender::deletePages(int first, int count)
{
    // Removes page records only. The callers adjust the document table, the error cells and the
    // active index themselves.
    if (count <= 0)
        return;
    // The ids are gathered before the erase, as the records are gone afterwards; listeners need
    // them to drop the steps of those pages.
    QSet<int> contextIds;
    for (int cell = first; cell < first + count; ++cell)
        contextIds.insert(m_pages[std::size_t(cell)]->contextId);
    m_pages.erase(m_pages.begin() + first, m_pages.begin() + first + count);
    emit pageStepsDropped(contextIds);
}

void FlowBackgroundRender::enforceCellBudget(int doc)
{
    // Document 0 is never dropped, so at least one document stays in the matrix.
    if (doc < 1 || std::size_t(doc) >= m_matrix.documents().size())
        return;
    const int contextBefore = activeContextId();
    // Documents from doc onwards go, along with their cells. With doc at 5, documents 0 to 4 stay
    // and the message reports 5 built.
    const int firstDropped = m_matrix.documents()[std::size_t(doc)].firstCell;
    // A page about to be deleted must let go of the live image first.
    if (m_pages.activeIndex() >= firstDropped)
        detachActivePage();
    deletePages(firstDropped, int(m_pages.size()) - firstDropped);
    m_matrix.documents().resize(std::size_t(doc));
    std::set<int> &errorCells = m_matrix.renderErrorCells();
    // Errors of dropped cells must not stick to cells created later under the same numbers: with
    // 12 as the first dropped cell, errors 3, 12 and 15 leave only 3.
    errorCells.erase(errorCells.lower_bound(firstDropped), errorCells.end());
    if (m_matrix.pendingNavDocument() >= doc)
        m_matrix.clearNavFillPending();
    const int pageCount = int(m_pages.size());
    // If the active page was among those dropped, the last page kept is shown in its place.
    if (m_pages.activeIndex() >= pageCount) {
        m_pages.setActiveIndex(pageCount - 1);
        m_pagination.activateAndRestore(m_pages.activeIndex());
    }
    qCWarning(rvsvgcore::logSvg) << "Flow-merge: matrix cell budget" << FlowMatrix::kCellBudget
                                 << "reached -- built" << doc << "documents";
    emit toast(controllerTr("This job is limited to %1 pages in total. Documents built: %2.")
                   .arg(FlowMatrix::kCellBudget)
                   .arg(doc));
    emit fileCountChanged();
    emit matrixNavStateChanged();
    if (activeContextId() != contextBefore)
        emit activeContextChanged();
}

// ---- The flow-merge matrix ----

std::unique_ptr<PageSnapshot> FlowBackgroundRender::emptyPage(const FlowDocumentEntry &entry) const
{
    // The source fields come from the open document and are alike for the whole matrix; row, seed
    // and reroll token come from the entry. The page starts at word 0 and is Empty, so it counts
    // as a cell before anything is rendered for it.
    auto page = std::make_unique<PageSnapshot>();
    page->scale = 1.0f;
    page->docId = m_context.docId();
    page->documentKind = m_context.sourceKind();
    page->inputFile = m_context.inputFile();
    page->loadedFileString = m_context.inputFile();
    page->illustratorRescaleRequested = m_live.illustratorRescaleRequested();
    page->illustratorScaling = m_live.illustratorRescaleState();
    page->mergeRowNumber = entry.row;
    page->flowStartWord = 0;
    page->randSeed = rv::text::rowSeed(entry.seed, 0);
    page->seedValidationToken = entry.rerollToken;
    page->state = PageSnapshot::Empty;
    page->placeholder = false;
    return page;
}

bool FlowBackgroundRender::insertPageIntoDocument(int doc, int page, std::unique_ptr<PageSnapshot> &snapshot)
{
    // On a bad index the snapshot is not moved from and still belongs to the caller.
    if (doc < 0 || std::size_t(doc) >= m_matrix.documents().size())
        return false;
    FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    // The page number is clamped to the document: with a first cell of 4 and 2 pages, page 5 is
    // inserted as cell 6, right behind the last one.
    const int cell = entry.firstCell + std::clamp(page, 0, entry.pageCount);
    m_pages.insert(m_pages.begin() + cell, std::move(snapshot));
    ++entry.pageCount;
    // Later documents begin one cell further on now, and an active page at or behind the new cell
    // moves with them, so the same page stays active.
    m_matrix.shiftLaterDocuments(doc, 1);
    if (m_pages.activeIndex() >= cell)
        m_pages.setActiveIndex(m_pages.activeIndex() + 1);
    return true;
}

void FlowBackgroundRender::clearRenderErrorCells()
{
    // Besides the errors this resets the page cap notice and leaves no page active; callers
    // activate one themselves afterwards.
    m_matrix.renderErrorCells().clear();
    m_pagination.resetPageCapNotice();
    emit blockingErrorChanged();
    m_pages.setActiveIndex(-1);
}

void FlowBackgroundRender::buildMergeMatrix()
{
    // The matrix is built inside a committed load transaction.
    LoadTransaction transaction(m_loader, LoadTransaction::Load);
    transaction.commit();
    rv::settings::JSettings *settings = m_context.settings();
    const MergePreflightFacts &facts = m_merge.facts();
    if (!facts.hasRun || !settings)
        return;

    // A document uses as many rows as its furthest look-ahead plus one. With an offset of 2 the
    // step is 3: rows 1 to 10 give 10 / 3 = 3 documents, starting at rows 1, 4 and 7, and row 10
    // is left over. A range shorter than one step still gives one document.
    const int step = facts.maxFutureOffset + 1;
    int start = settings->textDataRowStart();
    int end = settings->textDataRowEnd();
    m_merge.clampRange(start, end);
    start = std::max(start, 1);
    end = std::max(end, start);
    const int count = std::max((end - start + 1) / step, 1);

    m_merge.ensureSeedBase();
    const int previousMode = m_pages.mode();
    // While this flag is set busy() is true, so an idle step that comes due during the build backs
    // off.
    m_pages.setBatchLoadInProgress(true);
    // The live image and its geometry are discarded here, not parked, because the pages they
    // belong to are deleted next.
    m_live.releaseImage();
    m_grouping->clearContents();
    m_pages.clear();
    emit allPageStepsDropped();
    m_matrix.documents().clear();
    clearRenderErrorCells();
    if (m_live.setStepSize(step))
        emit pageStateChanged();
    m_matrix.clearNavFillPending();
    m_matrix.invalidateTotalPageEstimate();
    // The store is set up only when coming from a mode without flowed pages.
    if (previousMode != DocumentKinds::FlowDocument && previousMode != DocumentKinds::FlowMerge)
        m_cache.initStore();

    // The table is filled for the whole range before the first render. The first cells are
    // provisional at this point and get their true values below.
    for (int m = 0; m < count; ++m) {
        FlowDocumentEntry entry = m_pagination.seedForRow(start + m * step);
        entry.firstCell = 0;
        m_matrix.documents().push_back(entry);
    }
    // Holds for this one render; it is set back to -1 below whether or not the render succeeds.
    m_pagination.setKeptLiveCell(0);
    const bool built
        = m_pagination.renderDocumentPages(0, 0, 0) && m_matrix.documents().front().pageCount >= 1;
    if (built) {
        // Only document 0 is really rendered. The others get one empty page, so that they can be
        // navigated to at once, and are filled in by the idle steps scheduled at the end.
        for (int m = 1; m < count; ++m) {
            FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(m)];
            entry.firstCell = int(m_pages.size());
            m_pages.push_back(emptyPage(entry));
            entry.pageCount = 1;
        }
    }
    m_pagination.setKeptLiveCell(-1);
    m_pages.setBatchLoadInProgress(false);
    if (LoadProgressHelper *progress = m_context.loadProgress()) {
        progress->finish();
        svgConverter::waitWithEventLoop(kRepaintPauseMs);
    }

    // Without a first page there is nothing to show, so the matrix is taken down completely and
    // the mode goes back to a single file with no content.
    if (!built) {
        m_live.releaseImage();
        m_pages.clear();
        emit allPageStepsDropped();
        m_matrix.documents().clear();
        clearRenderErrorCells();
        if (m_pages.setMode(DocumentKinds::SingleFile))
            emit documentModeChanged();
        m_live.setHasContent(false);
        emit contentStateChanged();
        emit fileCountChanged();
        emit activeFileIndexChanged();
        return;
    }
    if (m_pages.setMode(DocumentKinds::FlowMerge))
        emit documentModeChanged();
    const FlowDocumentEntry &first = m_matrix.documents().front();
    m_pagination.activateAndRestore(first.pageCount > 0 ? first.firstCell : -1);
    emit fileCountChanged();
    emit activeFileIndexChanged();
    emit newSvgOpened();
    m_matrix.refreshTotalPageEstimate();
    m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

// ---- Re-paginating one document ----

void FlowBackgroundRender::repaginateDocument(int doc)
{
    if (doc < 0 || std::size_t(doc) >= m_matrix.documents().size())
        return;
    // A navigation waiting for a page number has no meaning once the pages are cut anew.
    m_matrix.clearNavFillPending();
    detachActivePage();

    const bool activeHere = m_matrix.docIndexForCell(m_pages.activeIndex()) == doc;
    const PageSnapshot *active = m_pages.at(m_pages.activeIndex());
    // The place is remembered as a word, because page numbers may shift: a reader on the page
    // starting at word 240 is brought to the page nearest that word. For a document not on screen
    // it is 0.
    const int readingWord = activeHere && active ? std::max(active->flowStartWord, 0) : 0;

    FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    // Cached results of the row and the text of the document must go first, or discovery could
    // work from the old ones.
    m_cache.pruneMergeCaches(std::max(entry.row, 0));
    m_texts.cache().erase(doc);
    const int contextBefore = activeContextId();

    const int removed = entry.pageCount;
    if (removed > 0) {
        // Decided before the pages are deleted, while the cell numbers still hold. With a first
        // cell of 3 and 4 pages removed, active cell 9 becomes 5, while active cell 4 is gone and
        // becomes -1.
        const bool activeAfter = m_pages.activeIndex() >= entry.firstCell + removed;
        deletePages(entry.firstCell, removed);
        m_matrix.shiftLaterDocuments(doc, -removed);
        if (activeAfter)
            m_pages.setActiveIndex(m_pages.activeIndex() - removed);
        else if (activeHere)
            m_pages.setActiveIndex(-1);
        // Cell numbers from this document onwards have changed, so their errors are forgotten;
        // those of earlier documents stay.
        std::set<int> &errorCells = m_matrix.renderErrorCells();
        for (auto cell = errorCells.lower_bound(entry.firstCell); cell != errorCells.end();)
            cell = errorCells.erase(cell);
    }
    // Progress is reset entirely so that discovery begins again at the first word.
    entry.pageCount = 0;
    entry.complete = false;
    entry.pinnedTotalWords = 0;
    entry.nextStartWord = 0;

    // Goes only as far as the reading position; the rest is left to the idle schedule started at
    // the end. The entry reference is not used past this call, which works on the same table.
    m_pagination.discoverUpToStartWord(doc, readingWord);

    // The nearest page is shown if the reader was in this document. Otherwise the page parked at
    // the start is brought back, unless something is live already.
    if (activeHere)
        m_pagination.activateAndRestore(m_matrix.nearestPageToWord(doc, readingWord));
    else if (!m_live.image())
        reattachActivePage();
    emit fileCountChanged();
    emit activeFileIndexChanged();
    emit pageStateChanged();
    if (activeContextId() != contextBefore)
        emit activeContextChanged();
    m_matrix.refreshTotalPageEstimate();
    m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

void FlowBackgroundRender::renderUpToStartWord(int doc, int startWord)
{
    if (doc < 0 || std::size_t(doc) >= m_matrix.documents().size())
        return;
    m_pagination.discoverUpToStartWord(doc, startWord);
}

// ---- Completion before a generation ----

bool FlowBackgroundRender::completeForGenerate()
{
    // Held until the function returns, over the early exits as well.
    const rv::text::TextEngineExecutor::SuspendScope suspend;
    const rv::settings::JSettings *settings = m_context.settings();
    const bool mergeOn = settings && settings->textDataMergeEnabled();
    const bool previewMerge = settings && settings->textPreviewMerge();
    // Merging is on but the preview shows the text unmerged, so pages made for the preview can't
    // be used for output. A single flow document needs completing only in this case, a merge
    // matrix in both.
    const bool unmergedPreview = mergeOn && !previewMerge;
    const int mode = m_pages.mode();
    const bool needed
        = mode == DocumentKinds::FlowMerge || (mode == DocumentKinds::FlowDocument && unmergedPreview);
    if (!needed)
        return true;
    // The event loop runs during the completion below, so a second request can arrive in the
    // middle of it and is declined here.
    if (busy() || m_pages.completingAllPages()) {
        qCWarning(rvsvgcore::logSvg) << "completeMatrixForGenerate: declined (busy)";
        return false;
    }
    // An empty table is no obstacle for a single flow document, but a merge without documents has
    // nothing to generate.
    if (m_matrix.documents().empty())
        return mode == DocumentKinds::FlowDocument;

    LoadProgressHelper *progress = m_context.loadProgress();
    // The total is fixed at the start, because the cell budget may shorten the table on the way.
    const int startCount = m_matrix.documentCount();
    if (progress)
        progress->configureBatch(startCount);
    // An idle step must not get in between while the event loop runs below.
    m_matrix.backgroundTimer().stop();
    // The position is kept as document and page, since cell numbers shift as pages are found.
    const int rememberedDoc = m_matrix.docIndexForCell(m_pages.activeIndex());
    const int rememberedPage = std::max(m_matrix.docPageForCell(m_pages.activeIndex()), 0);
    detachActivePage();
    bool result = true;
    {
        // Both marks end with this block, so the page shown again afterwards is activated without
        // them.
        const CompletionMark completing(m_pages);
        const FlagRestore finalRender(m_pagination.finalRenderActive(), true);

        // Paging a document anew schedules the idle timer and may bring a page back to life. Both
        // are undone so that the next render starts from a detached state.
        const auto settle = [this] {
            m_matrix.backgroundTimer().stop();
            detachActivePage();
        };
        // The texts are cleared and each document is paged again while the final render flag is
        // set, as merged text can break at other places than the preview did.
        if (unmergedPreview) {
            m_texts.cache().clear();
            for (int g = 0; g < m_matrix.documentCount(); ++g) {
                repaginateDocument(g);
                settle();
            }
            m_guard.setMergedForOutput(true);
        } else {
            m_guard.setMergedForOutput(false);
        }

        const auto discoverRest = [this](int g) {
            const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(g)];
            // A document that is complete or at the page cap counts as done, not as a failure.
            if (entry.complete || entry.pageCount >= FlowMatrix::kPageCap)
                return true;
            const PageSnapshot *first = m_pages.at(entry.firstCell);
            // A document holding just its empty first page starts from 0, because that page was
            // counted but never rendered. One with 3 rendered pages continues at 3. An error noted
            // for the starting cell is erased so that it gets another try.
            const bool emptyFirst
                = first && first->state == PageSnapshot::Empty && first->cacheFilePath.isEmpty();
            const int from = emptyFirst ? 0 : entry.pageCount;
            m_matrix.renderErrorCells().erase(entry.firstCell + from);
            return m_pagination.renderDocumentPages(g, from, FlowMatrix::kPageCap - 1);
        };
        for (int g = 0; g < m_matrix.documentCount(); ++g) {
            if (progress) {
                progress->setHeading(controllerTr("Preparing document %1 of %2").arg(g + 1).arg(startCount));
                progress->setBatchIndex(g);
            }
            // Gives the window time to show the new heading before the render blocks it.
            svgConverter::waitWithEventLoop(kRepaintPauseMs);
            // Reaching the budget is not a failure: the result stays true and generation goes on
            // with the documents that were kept.
            if (m_pages.mode() == DocumentKinds::FlowMerge && !m_matrix.fitsCellBudget(g)) {
                enforceCellBudget(g);
                break;
            }
            if (!discoverRest(g)) {
                result = false;
                break;
            }
            const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(g)];
            bool stale = false;
            // Looked at after discovery, so the newly found pages are covered too; the first stale
            // page ends the search.
            for (int p = 0; p < entry.pageCount && !stale; ++p)
                stale
                    = m_matrix.cellRenderState(entry.firstCell + p) == DocumentKinds::CellRenderState::Stale;
            if (stale) {
                repaginateDocument(g);
                settle();
                // Paging anew reaches only the reading position, so the rest must be discovered
                // again.
                if (!discoverRest(g)) {
                    result = false;
                    break;
                }
            }
            // The table is read afresh in each round, as a render works on the entry. Pages still
            // missing or in error get one more render here, and a failure cancels the generation.
            for (int p = 0; p < m_matrix.documents()[std::size_t(g)].pageCount && result; ++p) {
                const DocumentKinds::CellRenderState state
                    = m_matrix.cellRenderState(m_matrix.documents()[std::size_t(g)].firstCell + p);
                if (state == DocumentKinds::CellRenderState::NeverRendered
                    || state == DocumentKinds::CellRenderState::RenderError)
                    result = rerenderKeepingState(g, p);
            }
            if (!result)
                break;
        }
    }

    if (rememberedDoc >= 0 && std::size_t(rememberedDoc) < m_matrix.documents().size()) {
        // The document may have become shorter: a remembered page 7 in a document of 5 pages
        // becomes page 4, the last one.
        const int page = std::min(
            rememberedPage, std::max(m_matrix.documents()[std::size_t(rememberedDoc)].pageCount - 1, 0));
        const int cell = m_matrix.cellForDocPage(rememberedDoc, page);
        // If the cell is still the active one it is activated directly. Otherwise the parked page
        // is restored first, so that navigation starts from a proper live page.
        if (cell == m_pages.activeIndex())
            m_pagination.activateAndRestore(cell);
        else {
            reattachActivePage();
            m_matrix.navGoTo(rememberedDoc, page);
        }
    } else {
        reattachActivePage();
    }
    // Every page found: the total is a count now, and the navigator hears of it.
    m_matrix.refreshTotalPageEstimate();
    if (progress)
        progress->finish();
    if (!result)
        emit toast(controllerTr("Generation cancelled: a page failed to render."));
    return result;
}

// ---- The paging decision and row ranges ----

void FlowBackgroundRender::decidePaging(bool mergeMany, bool rebuildRequested)
{
    if (!mergeMany) {
        // The mode is tested again after the collapse, which may have changed it.
        if (m_pages.mode() == DocumentKinds::FlowMerge)
            m_mergeBatch.collapse();
        if (m_pages.mode() == DocumentKinds::FlowDocument)
            m_pagination.repaginateDocument();
        else
            m_pagination.rebuildDocumentTable(0, 0);
        return;
    }
    if (m_pages.mode() != DocumentKinds::FlowMerge) {
        // A single flow document is collapsed before the matrix replaces it.
        if (m_pages.mode() == DocumentKinds::FlowDocument)
            m_mergeBatch.collapse();
        buildMergeMatrix();
        return;
    }
    if (!rebuildRequested) {
        m_texts.cache().clear();
        // With an unchanged number of documents only the active one is paged now. A different
        // number means the rows no longer fit the table, and the matrix is built from scratch.
        if (m_matrix.documentCount() == m_merge.documentCount()) {
            repaginateDocument(m_matrix.activeDocIndex());
        } else {
            m_mergeBatch.collapse();
            buildMergeMatrix();
        }
        return;
    }
    // Document and page are noted before the loop, which changes the cell numbers.
    const int doc = m_matrix.activeDocIndex();
    const int page = std::max(m_matrix.docPageForCell(m_pages.activeIndex()), 0);
    m_texts.cache().clear();
    for (int g = 0; g < m_matrix.documentCount(); ++g)
        repaginateDocument(g);
    if (doc < 0 || doc >= m_matrix.documentCount())
        return;
    const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    // The loop pages a document only up to its reading position, so the page shown before may not
    // exist yet. With 2 pages found and page 4 wanted, pages 2 to 4 are rendered, within the page
    // cap.
    if (!entry.complete && page >= entry.pageCount && entry.pageCount < FlowMatrix::kPageCap) {
        detachActivePage();
        m_pagination.renderDocumentPages(doc, entry.pageCount, std::min(page, FlowMatrix::kPageCap - 1));
        reattachActivePage();
    }
    // The count is read again after that render; if the document ended earlier, its last page is
    // shown.
    const int targetPage = std::min(std::max(m_matrix.documents()[std::size_t(doc)].pageCount - 1, 0), page);
    const int cell = m_matrix.cellForDocPage(doc, targetPage);
    if (cell >= 0 && cell == m_pages.activeIndex())
        m_pagination.activateAndRestore(cell);
    else
        m_matrix.navGoTo(doc, targetPage);
}

void FlowBackgroundRender::rebuildMergeRows(int start, int count, int step)
{
    const FlowDocumentEntry *first = m_matrix.documents().empty() ? nullptr : &m_matrix.documents().front();
    // The same count, step and first row describe the same matrix, so the pages already rendered
    // are kept.
    if (m_matrix.documentCount() == count && m_live.stepSize() == step && (!first || first->row == start))
        return;
    const int activeDoc = m_matrix.docIndexForCell(m_pages.activeIndex());
    // The place is remembered as a data row, because a new step gives the same document index a
    // different row.
    const int anchor = activeDoc >= 0 ? m_matrix.documents()[std::size_t(activeDoc)].row : start;
    m_pageSwitch.releasePagesKeepingCacheFiles();
    emit allPageStepsDropped();
    m_matrix.documents().clear();
    m_matrix.renderErrorCells().clear();
    m_texts.cache().clear();
    // No page is active while the table is filled, so the insertions below have no index to move.
    m_pages.setActiveIndex(-1);
    if (m_live.setStepSize(step))
        emit pageStateChanged();
    int nearest = 0;
    for (int i = 0; i < count; ++i) {
        FlowDocumentEntry entry = m_pagination.seedForRow(start + i * step);
        entry.firstCell = int(m_pages.size());
        m_matrix.documents().push_back(entry);
        std::unique_ptr<PageSnapshot> page = emptyPage(entry);
        insertPageIntoDocument(i, 0, page);
        // Ties keep the earlier document: for anchor row 4 and new rows 1, 3, 5 and 7, rows 3 and
        // 5 are equally near and row 3 is chosen.
        if (std::abs(entry.row - anchor) < std::abs(m_matrix.documents()[std::size_t(nearest)].row - anchor))
            nearest = i;
    }
    m_pages.setActiveIndex(m_matrix.cellForDocPage(nearest, 0));
    emit fileCountChanged();
    emit activeFileIndexChanged();
    // Nothing has been rendered up to here; with no documents the index is not valid and no page
    // is activated.
    if (m_pages.activeIndex() >= 0) {
        m_pageSwitch.activate(m_pages.activeIndex());
        m_pageSwitch.restore(m_pages.activeIndex());
    }
}

}  // namespace rv::document
