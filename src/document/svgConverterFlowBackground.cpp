// Idle rendering of flowed pages, the flow-merge matrix of document mode 4
// with its cell budget, re-pagination of one document, and the completion of
// every page before a generation.
#include <QEventLoop>

#include <algorithm>

#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextEngineExecutor.h"
#include "text/TextSeeds.h"

namespace {

// Renders flowed pages one step per timer tick, builds and re-paginates the flow-merge matrix, and
// completes it before a generation. Pages lie in one flat list; the document table gives each
// document its first cell and page count, so adding or deleting pages means correcting later first
// cells, the active index and the error cells. Rendering uses the live document, so the active
// page is detached before a step and reattached or activated afterwards. Discovery appends pages
// to a document until it is complete or reaches the page cap.
constexpr int kRepaintPauseMs = 16;

// Puts a flag back however the scope ends.
struct FlagRestore
{
    bool &flag;
    bool saved;
    // saved is initialised from the flag before the body overwrites it.
    FlagRestore(bool &f, bool value)
        : flag(f)
        , saved(f)
    {
        flag = value;
    }
    ~FlagRestore() { flag = saved; }
    // A copy would put the flag back a second time, at the end of another scope.
    FlagRestore(const FlagRestore &) = delete;
    FlagRestore &operator=(const FlagRestore &) = delete;
};

}  // namespace

// ---- The idle schedule ----

void svgConverter::onBackgroundRenderTick()
{
    if (backgroundRenderStep()) {
        // Lets the event loop run between two steps, so that the window can repaint before the
        // next one is scheduled.
        waitWithEventLoop(kRepaintPauseMs);
        m_matrix->scheduleBackground(FlowMatrix::kBackgroundGapMs);
        return;
    }
    // A busy controller has merely postponed the work, so a pending navigation is kept; otherwise
    // there is nothing left that could fill it.
    if (!controllerBusy())
        clearNavFillPending();
}

bool svgConverter::rerenderFlowPageKeepingState(int doc, int page)
{
    // A copy, not a reference, because the render updates the table. Rendering one page again must
    // not move the document's discovery progress, so the three fields below are put back, even
    // after a failed render.
    const FlowDocumentEntry kept = m_matrix->documents()[std::size_t(doc)];
    const bool ok = m_pagination->renderDocumentPages(doc, page, page);
    FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
    entry.complete = kept.complete;
    entry.pinnedTotalWords = kept.pinnedTotalWords;
    entry.nextStartWord = kept.nextStartWord;
    return ok;
}

bool svgConverter::backgroundRenderStep()
{
    if (!inFlowMode())
        return false;
    if (controllerBusy()) {
        // Tries again later. The false return tells the tick not to schedule a second time.
        m_matrix->scheduleBackground(FlowMatrix::kBackgroundIdleMs);
        return false;
    }
    int doc = 0;
    int page = 0;
    bool discovery = false;
    if (!m_matrix->findBackgroundWork(doc, page, discovery))
        return false;
    // Only discovery is checked against the budget, since rendering a known page again adds no
    // cell.
    if (m_documentMode == FlowMerge && discovery && !m_matrix->fitsCellBudget(doc)) {
        enforceMatrixCellBudget(doc);
        return false;
    }
    detachActivePage();
    int cell = m_matrix->documents()[std::size_t(doc)].firstCell + page;
    // A page being discovered may have no cell yet, so its state is not looked up.
    const int state = discovery ? int(CellRenderState::NeverRendered) : cellRenderState(cell);
    m_matrix->setRenderingCell(cell);
    emit cellRenderStateChanged(cell);
    if (!discovery && state == int(CellRenderState::Stale)) {
        // One stale page re-paginates its whole document, because where a page starts depends on
        // the text placed on the pages before it.
        repaginateMatrixDocument(doc);
    } else if (discovery) {
        m_pagination->renderDocumentPages(doc, page, page);
    } else {
        rerenderFlowPageKeepingState(doc, page);
    }
    m_matrix->setRenderingCell(-1);
    // A missing live image shows that the active page is still detached; re-pagination may already
    // have brought it back.
    if (!m_image)
        reattachActivePage();
    if (std::size_t(doc) < m_matrix->documents().size()) {
        const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
        // The document may have shrunk during the step: if page 4 was rendered and 3 pages remain,
        // the signal names the cell of page 2.
        cell = entry.firstCell + std::min(page, std::max(entry.pageCount - 1, 0));
    }
    emit cellRenderStateChanged(cell);

    m_matrix->completePendingNav();
    refreshTotalPageEstimate();
    return true;
}

// ---- The cell budget ----

void svgConverter::deleteFlowPages(int first, int count)
{
    if (count <= 0)
        return;
    // The context ids must be collected before the erase, while the snapshots still exist. First
    // cells, error cells and the active index are left to the caller.
    QSet<int> contextIds;
    for (int cell = first; cell < first + count; ++cell)
        contextIds.insert(m_pages[std::size_t(cell)]->contextId);
    m_pages.erase(m_pages.begin() + first, m_pages.begin() + first + count);
    if (m_layoutHistory)
        m_layoutHistory->dropPageSteps(contextIds);
}

void svgConverter::enforceMatrixCellBudget(int doc)
{
    // Document 0 is never dropped, so the matrix keeps at least one document.
    if (doc < 1 || std::size_t(doc) >= m_matrix->documents().size())
        return;
    const int contextBefore = activeContextId();
    // Everything from this cell on goes. With first cells 0, 4 and 9, cutting at document 1
    // deletes cells 4 and up and leaves one document.
    const int firstDropped = m_matrix->documents()[std::size_t(doc)].firstCell;
    if (m_activeFileIndex >= firstDropped)
        detachActivePage();
    deleteFlowPages(firstDropped, fileCount() - firstDropped);
    m_matrix->documents().resize(std::size_t(doc));
    std::set<int> &errorCells = m_matrix->renderErrorCells();
    // The set is ordered, so this removes the marks of the deleted cells; lower cells keep their
    // numbers and their marks.
    errorCells.erase(errorCells.lower_bound(firstDropped), errorCells.end());
    if (m_matrix->pendingNavDocument() >= doc)
        clearNavFillPending();
    if (m_activeFileIndex >= fileCount()) {
        // The active page was among those dropped, so the last remaining page takes its place.
        m_activeFileIndex = fileCount() - 1;
        m_pagination->activateAndRestore(m_activeFileIndex);
    }
    qCWarning(logSvg) << "Flow-merge: matrix cell budget" << FlowMatrix::kCellBudget << "reached -- built"
                      << doc << "documents";
    emit requestToast(tr("This job is limited to %1 pages in total. Documents built: %2.")
                          .arg(FlowMatrix::kCellBudget)
                          .arg(doc));
    emit fileCountChanged(fileCount());
    emit matrixNavStateChanged();
    if (m_layoutHistory && activeContextId() != contextBefore)
        m_layoutHistory->activeContextChanged();
}

// ---- The flow-merge matrix ----

std::unique_ptr<PageSnapshot> svgConverter::emptyFlowPage(const FlowDocumentEntry &entry) const
{
    auto page = std::make_unique<PageSnapshot>();
    page->scale = 1.0f;
    page->docId = m_currentDocId;
    page->documentKind = m_currentDocumentKind;
    page->inputFile = m_inputFile;
    page->loadedFileString = m_inputFile;
    page->mergeRowNumber = entry.row;
    page->flowStartWord = 0;
    // Derived as for page 0 of the document, in line with the start word 0 above.
    page->randSeed = textbridge::rowSeed(entry.seed, 0);
    page->seedValidationToken = entry.rerollToken;
    // Empty without a cache file path is how completeMatrixForGenerate recognises a first page
    // that still has to be rendered.
    page->state = PageSnapshot::Empty;
    page->placeholder = false;
    page->illustratorRescaleRequested = m_requestIllustratorRescale;
    page->illustratorScaling = m_illustratorRescaleState;
    return page;
}

void svgConverter::clearRenderErrorCells()
{
    m_matrix->renderErrorCells().clear();
    m_pagination->resetPageCapNotice();
    emit blockingErrorChanged();
    // The change of the active index is not announced here; buildFlowMergeMatrix does that on both
    // of its ways out.
    m_activeFileIndex = -1;
}

void svgConverter::buildFlowMergeMatrix()
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    transaction.commit();
    if (!mergePreflight().hasRun || !m_settings)
        return;

    // A document that looks ahead 2 rows uses up 3, so the step is 3. Rows 1 to 10 then give 10 /
    // 3 = 3 documents, starting at rows 1, 4 and 7, and row 10 is left over. A range shorter than
    // one step still gives one document.
    const int step = mergePreflight().maxFutureOffset + 1;
    int start = m_settings->textDataRowStart();
    int end = m_settings->textDataRowEnd();
    clampMergeRowRange(start, end);
    start = std::max(start, 1);
    end = std::max(end, start);
    const int count = std::max((end - start + 1) / step, 1);

    ensureRenderSeed();
    const int previousMode = m_documentMode;
    m_batchLoadInProgress = true;
    m_image.reset();
    m_grouping->clearContents();
    m_pages.clear();
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
    m_matrix->documents().clear();
    clearRenderErrorCells();
    if (m_stepSize != step) {
        m_stepSize = step;
        emit pageStateChanged();
    }
    clearNavFillPending();
    m_matrix->invalidateTotalPageEstimate();
    // Coming from another flow mode, the snapshot store is kept.
    if (previousMode != FlowDocument && previousMode != FlowMerge)
        resetSnapshotStore();

    for (int m = 0; m < count; ++m) {
        FlowDocumentEntry entry = seedForRow(start + m * step);
        // Provisional: the real first cells follow once the pages of document 0 exist.
        entry.firstCell = 0;
        m_matrix->documents().push_back(entry);
    }
    m_pagination->setKeptLiveCell(0);
    // The first page serves as the trial for the whole matrix. A render that succeeds without
    // producing a page also counts as a failure.
    bool built = m_pagination->renderDocumentPages(0, 0, 0) && m_matrix->documents().front().pageCount >= 1;
    if (built) {
        for (int m = 1; m < count; ++m) {
            FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(m)];
            // Each further document gets one empty page at the end of the list. If document 0 has
            // one page, documents 1 and 2 start at cells 1 and 2.
            entry.firstCell = fileCount();
            m_pages.push_back(emptyFlowPage(entry));
            entry.pageCount = 1;
        }
    }
    m_pagination->setKeptLiveCell(-1);
    m_batchLoadInProgress = false;
    if (m_loadProgress) {
        m_loadProgress->finish();
        waitWithEventLoop(kRepaintPauseMs);
    }

    if (!built) {
        // The trial page failed, so everything set up so far is cleared and the controller returns
        // to an empty single file.
        m_image.reset();
        m_pages.clear();
        if (m_layoutHistory)
            m_layoutHistory->dropAllPageSteps();
        m_matrix->documents().clear();
        clearRenderErrorCells();
        setDocumentMode(SingleFile);
        m_hasContent = false;
        emit contentStateChanged();
        emit fileCountChanged(0);
        emit activeFileIndexChanged(-1);
        return;
    }
    setDocumentMode(FlowMerge);
    const FlowDocumentEntry &first = m_matrix->documents().front();
    m_pagination->activateAndRestore(first.pageCount > 0 ? first.firstCell : -1);
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    emit newSvgOpened();
    refreshTotalPageEstimate();
    // The empty pages are filled by the idle ticks from here on.
    m_matrix->scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

// ---- Re-paginating one document ----

void svgConverter::repaginateMatrixDocument(int doc)
{
    if (doc < 0 || std::size_t(doc) >= m_matrix->documents().size())
        return;
    clearNavFillPending();
    detachActivePage();

    const bool activeHere = docIndexForCell(m_activeFileIndex) == doc;
    const PageSnapshot *active = pageAt(m_activeFileIndex);
    // The reading position is kept as a word, since page numbers may mean something else after
    // re-pagination.
    const int readingWord = activeHere && active ? std::max(active->flowStartWord, 0) : 0;

    FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
    m_snapshotCache.pruneMergeCaches(std::max(entry.row, 0));
    // Without dropping the cached text, the document would be paginated from its old content.
    m_texts->cache().erase(doc);
    const int contextBefore = activeContextId();

    const int removed = entry.pageCount;
    if (removed > 0) {
        // Decided before the shift below. With first cell 4 and 3 pages removed, active cell 8
        // becomes 5, while an active cell from 4 to 6 becomes -1.
        const bool activeAfter = m_activeFileIndex >= entry.firstCell + removed;
        deleteFlowPages(entry.firstCell, removed);
        m_matrix->shiftLaterDocuments(doc, -removed);
        if (activeAfter)
            m_activeFileIndex -= removed;
        else if (activeHere)
            m_activeFileIndex = -1;
        // Marks of later documents go as well, because their cell numbers have just shifted.
        std::set<int> &errorCells = m_matrix->renderErrorCells();
        for (auto cell = errorCells.lower_bound(entry.firstCell); cell != errorCells.end();)
            cell = errorCells.erase(cell);
    }
    entry.pageCount = 0;
    entry.complete = false;
    entry.pinnedTotalWords = 0;
    entry.nextStartWord = 0;

    // Pages are discovered up to the reading position; the background schedule set below takes
    // care of the rest.
    m_pagination->discoverUpToStartWord(doc, readingWord);

    if (activeHere)
        m_pagination->activateAndRestore(m_matrix->nearestPageToWord(doc, readingWord));
    else if (!m_image)
        reattachActivePage();
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    emit pageStateChanged();
    if (m_layoutHistory && activeContextId() != contextBefore)
        m_layoutHistory->activeContextChanged();
    refreshTotalPageEstimate();
    m_matrix->scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

void svgConverter::renderDocumentUpToStartWord(int doc, int startWord)
{
    if (doc < 0 || std::size_t(doc) >= m_matrix->documents().size())
        return;
    m_pagination->discoverUpToStartWord(doc, startWord);
}

// ---- Completion before a generation ----

bool svgConverter::completeMatrixForGenerate()
{
    const TextEngineExecutor::SuspendScope suspend;
    const bool mergeOn = m_settings && m_settings->textDataMergeEnabled();
    const bool previewMerge = m_settings && m_settings->textPreviewMerge();
    const bool unmergedPreview = mergeOn && !previewMerge;
    // A single flowed document needs this when merging is on but the preview shows unmerged text;
    // its pages must then be rendered again with merged data.
    const bool needed = m_documentMode == FlowMerge || (m_documentMode == FlowDocument && unmergedPreview);
    if (!needed)
        return true;
    // The waits below run the event loop, so a second call can arrive while the first is still
    // working.
    if (controllerBusy() || m_matrixCompletionActive) {
        qCWarning(logSvg) << "completeMatrixForGenerate: declined (busy)";
        return false;
    }
    if (m_matrix->documents().empty())
        return m_documentMode == FlowDocument;

    // Kept for the progress heading, because the budget may reduce the number of documents on the
    // way.
    const int startCount = documentCount();
    if (m_loadProgress)
        m_loadProgress->configureBatch(startCount);
    m_matrix->backgroundTimer().stop();
    // Remembered as document and page, not as a cell, since cells shift while pages are added.
    const int rememberedDoc = docIndexForCell(m_activeFileIndex);
    const int rememberedPage = std::max(m_matrix->docPageForCell(m_activeFileIndex), 0);
    detachActivePage();
    bool result = true;
    {
        // Both flags are put back at the end of this block, before the remembered page is shown
        // again.
        const FlagRestore completing(m_matrixCompletionActive, true);
        const FlagRestore finalRender(m_pagination->finalRenderActive(), true);

        // Re-pagination restarts the timer and brings the active page back; both must be undone
        // before the loop goes on.
        const auto settle = [this] {
            m_matrix->backgroundTimer().stop();
            detachActivePage();
        };
        if (unmergedPreview) {
            clearFlowDocumentCache();
            for (int g = 0; g < documentCount(); ++g) {
                repaginateMatrixDocument(g);
                settle();
            }
            // Records that the pages now hold merged text although the preview setting is off.
            m_guard.mergedForOutput = true;
        } else {
            m_guard.mergedForOutput = false;
        }

        const auto discoverRest = [this](int g) {
            const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(g)];
            if (entry.complete || entry.pageCount >= FlowMatrix::kPageCap)
                return true;
            const PageSnapshot *first = pageAt(entry.firstCell);
            const bool emptyFirst
                = first && first->state == PageSnapshot::Empty && first->cacheFilePath.isEmpty();
            // An empty first page is counted in pageCount but was not rendered, so discovery
            // starts at 0 instead of 1. With 3 rendered pages it starts at 3. The end index is
            // inclusive, hence the cap minus 1.
            const int from = emptyFirst ? 0 : entry.pageCount;
            m_matrix->renderErrorCells().erase(entry.firstCell + from);
            return m_pagination->renderDocumentPages(g, from, FlowMatrix::kPageCap - 1);
        };
        for (int g = 0; g < documentCount(); ++g) {
            if (m_loadProgress) {
                m_loadProgress->setHeading(tr("Preparing document %1 of %2").arg(g + 1).arg(startCount));
                m_loadProgress->setBatchIndex(g);
            }
            waitWithEventLoop(kRepaintPauseMs);
            if (m_documentMode == FlowMerge && !m_matrix->fitsCellBudget(g)) {
                // Reaching the budget is not a failure: the later documents are dropped and result
                // stays true.
                enforceMatrixCellBudget(g);
                break;
            }
            if (!discoverRest(g)) {
                result = false;
                break;
            }
            const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(g)];
            bool stale = false;
            for (int p = 0; p < entry.pageCount && !stale; ++p)
                stale = cellRenderState(entry.firstCell + p) == int(CellRenderState::Stale);
            if (stale) {
                repaginateMatrixDocument(g);
                settle();
                // Re-pagination stops at the reading position, so the remaining pages have to be
                // discovered again.
                if (!discoverRest(g)) {
                    result = false;
                    break;
                }
            }
            // The page count is read from the table on each pass, because a render may change it.
            // Stale pages were dealt with above, so unrendered and failed ones remain.
            for (int p = 0; p < m_matrix->documents()[std::size_t(g)].pageCount && result; ++p) {
                const int state = cellRenderState(m_matrix->documents()[std::size_t(g)].firstCell + p);
                if (state == int(CellRenderState::NeverRendered)
                    || state == int(CellRenderState::RenderError))
                    result = rerenderFlowPageKeepingState(g, p);
            }
            if (!result)
                break;
        }
    }

    // The remembered document may have been dropped by the budget.
    if (rememberedDoc >= 0 && std::size_t(rememberedDoc) < m_matrix->documents().size()) {
        const int page = std::min(
            rememberedPage, std::max(m_matrix->documents()[std::size_t(rememberedDoc)].pageCount - 1, 0));
        const int cell = m_matrix->cellForDocPage(rememberedDoc, page);
        if (cell == m_activeFileIndex)
            m_pagination->activateAndRestore(cell);
        else {
            reattachActivePage();
            navGoTo(rememberedDoc, page);
        }
    } else {
        reattachActivePage();
    }
    if (m_loadProgress)
        m_loadProgress->finish();
    if (!result)
        emit requestToast(tr("Generation cancelled: a page failed to render."));
    return result;
}

// ---- The paging decision and row ranges ----

void svgConverter::decideFlowPaging(bool mergeMany, bool rebuildRequested)
{
    if (!mergeMany) {
        if (m_documentMode == FlowMerge)
            collapseToSinglePage();
        // The mode is read again here, since the collapse above may have changed it.
        if (m_documentMode == FlowDocument)
            m_pagination->repaginateDocument();
        else
            m_pagination->rebuildDocumentTable(0, 0);
        return;
    }
    if (m_documentMode != FlowMerge) {
        if (m_documentMode == FlowDocument)
            collapseToSinglePage();
        buildFlowMergeMatrix();
        return;
    }
    if (!rebuildRequested) {
        clearFlowDocumentCache();
        if (documentCount() == mergeDocumentCount()) {
            // With an unchanged document count the matrix stays, and just the active document is
            // paginated again here.
            repaginateMatrixDocument(activeDocIndex());
        } else {
            collapseToSinglePage();
            buildFlowMergeMatrix();
        }
        return;
    }
    const int doc = activeDocIndex();
    const int page = std::max(m_matrix->docPageForCell(m_activeFileIndex), 0);
    clearFlowDocumentCache();
    for (int g = 0; g < documentCount(); ++g)
        repaginateMatrixDocument(g);
    if (doc < 0 || doc >= documentCount())
        return;
    const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
    if (!entry.complete && page >= entry.pageCount && entry.pageCount < FlowMatrix::kPageCap) {
        detachActivePage();
        // Re-pagination may have stopped short of the page that was open. With 2 pages present and
        // page 4 open, pages 2 to 4 are rendered now, within the cap.
        m_pagination->renderDocumentPages(doc, entry.pageCount, std::min(page, FlowMatrix::kPageCap - 1));
        reattachActivePage();
    }
    const int targetPage = std::min(std::max(m_matrix->documents()[std::size_t(doc)].pageCount - 1, 0), page);
    const int cell = m_matrix->cellForDocPage(doc, targetPage);
    if (cell >= 0 && cell == m_activeFileIndex)
        m_pagination->activateAndRestore(cell);
    else
        navGoTo(doc, targetPage);
}

void svgConverter::rebuildFlowMergeRows(int start, int count, int step)
{
    const FlowDocumentEntry *first = m_matrix->documents().empty() ? nullptr : &m_matrix->documents().front();
    // Same count, step and first row mean the same rows, so the existing pages are kept.
    if (documentCount() == count && m_stepSize == step && (!first || first->row == start))
        return;
    const int activeDoc = docIndexForCell(m_activeFileIndex);
    // The merge row of the active document, so that the new matrix opens as near to it as
    // possible.
    const int anchor = activeDoc >= 0 ? m_matrix->documents()[std::size_t(activeDoc)].row : start;
    releasePagesKeepingCacheFiles();
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
    m_matrix->documents().clear();
    m_matrix->renderErrorCells().clear();
    clearFlowDocumentCache();
    m_activeFileIndex = -1;
    if (m_stepSize != step) {
        m_stepSize = step;
        emit pageStateChanged();
    }
    int nearest = 0;
    for (int i = 0; i < count; ++i) {
        FlowDocumentEntry entry = seedForRow(start + i * step);
        entry.firstCell = fileCount();
        // The entry must be in the table before its page is inserted, as insertPageIntoDocument
        // addresses the document by index.
        m_matrix->documents().push_back(entry);
        std::unique_ptr<PageSnapshot> page = emptyFlowPage(entry);
        insertPageIntoDocument(i, 0, page);
        // For anchor 7 and new rows 2, 5 and 8 the distances are 5, 2 and 1, so the third document
        // is chosen. On a tie the earlier one stays.
        if (std::abs(entry.row - anchor) < std::abs(m_matrix->documents()[std::size_t(nearest)].row - anchor))
            nearest = i;
    }
    m_activeFileIndex = m_matrix->cellForDocPage(nearest, 0);
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    if (m_activeFileIndex >= 0) {
        activateSnapshot(m_activeFileIndex);
        restoreFromSnapshot(m_activeFileIndex);
    }
}

// ---- The generation guard of a flowed page ----

bool svgConverter::flowCellGuard(int index)
{
    const int doc = docIndexForCell(index);
    // A row of 0 or more marks a document that stands for a merge row.
    const bool mergeDocument = doc >= 0 && m_matrix->documents()[std::size_t(doc)].row >= 0;
    const PageSnapshot *page = pageAt(index);
    if (m_guard.mergeErrorStored || (mergeDocument && page && page->unmergedPreview)) {
        qCWarning(logSvg) << "Generation: flow cell not resolved;"
                          << "refusing to generate wrong data";
        // Once stored, the error refuses the following cells too, until it is cleared elsewhere. A
        // message already present is kept, as it names the first cause.
        m_guard.mergeErrorStored = true;
        if (m_guard.mergeErrorMessage.isEmpty())
            m_guard.mergeErrorMessage = tr("merge failed: this page was not merged");
        emit blockingErrorChanged();
        return false;
    }
    qCWarning(logSvg) << "Generation: flow cell ephemeral; proceeding"
                      << "with the current render (typed text possible)";
    return true;
}
