// A merged document's rows as pages: one page per group of CSV rows, built
// from the open document, and made again when the row range changes.
#include "document/MergeBatch.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "document/DocumentContext.h"
#include "document/DocumentLoader.h"
#include "document/DocumentPages.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/LiveDocument.h"
#include "document/LoadProgressHelper.h"
#include "document/LoadTransaction.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "document/SnapshotCache.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/TextRenderSettings.h"
#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

MergeBatch::MergeBatch(Ties ties, LiveDocument &live, const MergeRows &rows, DocumentPages &pages,
    DocumentContext &context, SnapshotCache &cache, PageSwitch &pageSwitch,
    const TextDocumentRender &textRender, FlowMatrix &matrix, DocumentLoader &loader,
    rv::renderer::BezierGrouping *grouping)
    : m_ties(std::move(ties))
    , m_live(live)
    , m_rows(rows)
    , m_pages(pages)
    , m_context(context)
    , m_cache(cache)
    , m_pageSwitch(pageSwitch)
    , m_textRender(textRender)
    , m_matrix(matrix)
    , m_loader(loader)
    , m_grouping(grouping)
{ }

MergeBatch::~MergeBatch() = default;

// Makes a page already in the list the live one. The index must be valid: it is cast to an
// unsigned type, so -1 would become a huge subscript.
void MergeBatch::adopt(int index)
{
    PageSnapshot &page = *m_pages[std::size_t(index)];
    m_live.setImage(page.image);
    m_grouping->swapContents(*page.grouping);
    m_loader.applySkipMasks();
    m_pages.setActiveIndex(index);
}

void MergeBatch::setMode(DocumentKinds::DocumentMode mode)
{
    if (m_pages.setMode(mode))
        emit documentModeChanged();
}

// Builds a record that carries a row's source, placement and rescale choice but no geometry.
// Without settings the placement keeps the record's defaults.
std::unique_ptr<PageSnapshot> MergeBatch::emptyPage(std::int32_t row) const
{
    auto page = std::make_unique<PageSnapshot>();
    // A row's page is placed where the user placed the document.
    if (const rv::settings::JSettings *settings = m_context.settings()) {
        page->scale = settings->svgScale();
        page->xOffset = settings->svgXoffset();
        page->yOffset = settings->svgYoffset();
        page->rotation = settings->svgRotation();
    }
    page->docId = m_context.docId();
    page->documentKind = m_context.sourceKind();
    page->inputFile = m_context.inputFile();
    page->mergeRowNumber = row;
    page->state = PageSnapshot::Empty;
    page->illustratorRescaleRequested = m_live.illustratorRescaleRequested();
    page->illustratorScaling = m_live.illustratorRescaleState();
    return page;
}

// Splits an open single document into row pages from the stored preflight facts, without opening
// the source again. The live document is captured into one slot; the other slots stay empty
// records.
void MergeBatch::expand()
{
    const MergePreflightFacts &facts = m_rows.facts();
    rv::settings::JSettings *settings = m_context.settings();
    // Only merge fields make pages: a document without them stays one page.
    if (m_pages.mode() != DocumentKinds::SingleFile || !m_context.hasText() || !facts.hasRun
        || facts.fieldNames.isEmpty() || !facts.csvValid || !settings || !settings->textDataMergeEnabled())
        return;
    const int step = facts.maxFutureOffset + 1;
    int first = settings->textDataRowStart();
    int last = settings->textDataRowEnd();
    m_rows.clampRange(first, last);
    // A page uses its own row and the following ones up to the largest offset. With offset 2 the
    // step is 3, so rows 1 to 10 give 10 / 3 = 3 pages starting at rows 1, 4 and 7; row 10 starts
    // no page. A range shorter than one step still gives one page.
    const int count = std::max((last - first + 1) / step, 1);

    const PageSnapshot *active = m_pages.at(m_pages.activeIndex());
    const int currentRow = active && active->mergeRowNumber >= 0 ? active->mergeRowNumber : 1;
    int newIndex = 0;
    std::vector<std::unique_ptr<PageSnapshot>> pages;
    for (int k = 0; k < count; ++k) {
        pages.push_back(emptyPage(first + k * step));
        // With rows 1, 4 and 7, current row 4 selects slot 1. Current row 5 starts no page, so the
        // index stays 0.
        if (first + k * step == currentRow && newIndex == 0)
            newIndex = k;
    }

    // The live document becomes the page of its row; when its row is not
    // among the new ones it takes the row of the slot it fills, so every
    // page keeps the row its place says.
    std::unique_ptr<PageSnapshot> live = m_ties.capture();
    live->mergeRowNumber = pages[std::size_t(newIndex)]->mergeRowNumber;
    // The capture has to come before this, while the live document still holds its geometry; adopt
    // then sets the live image again from the filled slot.
    m_live.releaseImage();
    m_pages.replaceAll(std::move(pages));
    m_pages[std::size_t(newIndex)] = std::move(live);
    adopt(newIndex);
    setMode(DocumentKinds::MergeBatch);
    m_cache.initStore();
    // Emitted only after list, active index and mode agree, so that listeners never read a
    // half-built batch.
    emit fileCountChanged(m_pages.count());
    emit activeFileIndexChanged(m_pages.activeIndex());
    emit allPageStepsDropped();
}

// Leaves merge mode with one page captured from the live document, or with no page and active
// index -1 when no file is loaded.
void MergeBatch::collapse()
{
    FlowMatrix &matrix = m_matrix;
    // The count shown must not drop while a flow rebuild makes the pages again.
    matrix.displayedFileCountLatch()
        = std::max(matrix.displayedFileCountLatch(), static_cast<std::int32_t>(m_pages.size()));
    m_pages.clear();
    matrix.documents().clear();
    matrix.renderErrorCells().clear();
    matrix.clearNavFillPending();
    emit allPageStepsDropped();

    if (!m_live.loadedFileString().isEmpty()) {
        m_pages.push_back(m_ties.capture());
        adopt(0);
    } else {
        m_pages.setActiveIndex(-1);
    }
    setMode(DocumentKinds::SingleFile);
    emit fileCountChanged(m_pages.count());
    emit activeFileIndexChanged(m_pages.activeIndex());
    emit allPageStepsDropped();
}

// Opens the first row's page and adds the other rows as empty records. Each return without commit
// marks the load as failed, so the paths that end well without building anything commit
// explicitly.
void MergeBatch::load()
{
    LoadTransaction transaction(m_loader, LoadTransaction::Load);
    // Declared after the transaction and therefore destroyed before it: the suspension has ended
    // by the time the transaction closes.
    rv::text::TextEngineExecutor::SuspendScope suspended;
    if (!m_context.hasText()) {
        emit loadError(QStringLiteral("Current document has no text content to merge"));
        return;
    }

    if (m_pages.mode() == DocumentKinds::MergeBatch && !m_pages.empty()) {
        const QByteArray expected = m_rows.expectedCsvHash();
        // A page without a hash has recorded no CSV to compare, so it is never stale. One
        // differing page is enough to invalidate.
        const bool stale = std::any_of(m_pages.cbegin(), m_pages.cend(),
            [&](const auto &page) { return !page->csvHash.isEmpty() && page->csvHash != expected; });
        if (stale)
            m_pageSwitch.invalidateParked();
        transaction.commit();
        return;
    }

    QString error;
    const std::optional<std::string> source = m_ties.sourceText(&error);
    if (!source) {
        emit loadError(error);
        return;
    }
    const rv::settings::TextRenderSettings renderSettings = m_textRender.settings();
    const rv::text::MergePreflightFacts facts = rv::text::preflightMergeWithFonts(
        *source, renderSettings.csvFilePath, rv::text::textRenderRequestFrom(renderSettings));
    if (!facts.completed) {
        emit loadError(QString::fromStdString(facts.error));
        return;
    }
    // Tested before the CSV checks, so a document without merge fields succeeds even when no CSV
    // file is selected or the file is invalid.
    if (!facts.hasFields) {
        // Nothing of the CSV would reach the pages: the document stays as it is.
        transaction.commit();
        return;
    }
    if (renderSettings.csvFilePath.empty()) {
        emit loadError(QStringLiteral("No CSV file selected for data merge"));
        return;
    }
    if (!facts.csvValid) {
        emit loadError(csvLoadErrorMessage(QString::fromStdString(facts.csvProblem)));
        return;
    }
    // The range below is capped at this count, so zero rows would turn the first row into 0,
    // although rows count from 1.
    if (facts.csvRowCount == 0) {
        emit loadError(QStringLiteral("CSV file has no data rows"));
        return;
    }

    rv::settings::JSettings *settings = m_context.settings();
    const int step = facts.maxRowOffset + 1;
    const int start = std::max(settings ? settings->textDataRowStart() : 1, 1);
    int end = settings ? settings->textDataRowEnd() : 1;
    // The cap leaves room for at most kMaxDocuments pages of step rows each; the outer max keeps a
    // reversed range from ending before its start.
    end = std::max(std::min(end, start + MergeRows::kMaxDocuments * step - 1), start);
    // With 10 data rows, range 4 to 20 and step 3, and the page limit not reached, first is 4, end
    // 10 and span 7, giving pages for rows 4 and 7. A start of 15 falls back to row 10 and one
    // page.
    const int first = std::min(start, facts.csvRowCount);
    end = std::min(end, facts.csvRowCount);
    const int span = m_pages.mode() == DocumentKinds::FileBatch ? 1 : end - first + 1;
    const int count = std::max(span / step, 1);

    const bool previewWas = settings && settings->textPreviewMerge();
    // Raised before the setting is switched on and lowered only after the old value is back, so
    // the guard covers both changes.
    m_previewMergeGuard = true;
    if (settings)
        settings->setTextPreviewMerge(true);
    const QString inputPath = m_context.inputFile();
    m_pages.setBatchLoadInProgress(true);
    m_ties.keepOnlyCurrent();
    const QString docId = m_context.docId();

    for (int i = 0; i < count; ++i) {
        const std::int32_t row = first + i * step;
        std::unique_ptr<PageSnapshot> page = emptyPage(row);
        page->inputFile = inputPath;
        page->loadedFileString = inputPath;
        // Seeds are looked up by row number, not by page index, so a row keeps its seed even if
        // its place in the list moves.
        page->randSeed = m_reloadRowSeeds && m_reloadRowSeeds->contains(row) ? m_reloadRowSeeds->value(row)
                                                                             : rv::text::newRandomSeed();
        page->seedValidationToken = m_context.rerollToken();
        m_pages.push_back(std::move(page));
    }
    emit fileCountChanged(m_pages.count());

    PageSnapshot &firstPage = *m_pages.front();
    LoadProgressHelper *progress = m_context.loadProgress();
    if (progress)
        progress->setHeading(
            QCoreApplication::translate("svgConverter", "Rendering row %1...").arg(firstPage.mergeRowNumber));
    m_context.setDocId(docId);
    // The result comes from the connected slot, which must run directly for the capture below to
    // see the opened row. Without a slot it is false.
    const bool loaded = emit rowOpenRequested(
        inputPath, firstPage.mergeRowNumber, firstPage.randSeed, firstPage.illustratorRescaleRequested);
    std::unique_ptr<PageSnapshot> live = m_ties.capture();
    // The captured page replaces the first placeholder, so it takes over that record's row,
    // context id and seed.
    live->mergeRowNumber = firstPage.mergeRowNumber;
    live->contextId = firstPage.contextId;
    live->randSeed = firstPage.randSeed;
    // The other rows are placed as the first row's page was on loading.
    for (const std::unique_ptr<PageSnapshot> &page : m_pages) {
        page->scale = live->scale;
        page->xOffset = live->xOffset;
        page->yOffset = live->yOffset;
        page->rotation = live->rotation;
    }
    // This destroys the record firstPage refers to; the reference must not be used from here on.
    m_pages.front() = std::move(live);

    m_pages.setBatchLoadInProgress(false);
    if (progress) {
        progress->finish();
        svgConverter::waitWithEventLoop(16);
    }
    if (settings)
        settings->setTextPreviewMerge(previewWas);
    setMode(DocumentKinds::MergeBatch);
    m_pages.setActiveIndex(0);
    m_pageSwitch.restore(0);
    emit activeFileIndexChanged(0);
    emit newDocumentOpened();
    emit layoutHistoryObsolete();
    // A first row that did not open still leaves the batch in place; only the missing commit marks
    // the load as failed.
    if (loaded)
        transaction.commit();
    m_previewMergeGuard = false;
}

// Applies a changed row range according to the mode: a flow merge passes it on, a merge batch
// makes its pages again, and other modes only record the step. Nothing happens during a page
// activation or before the preflight facts exist, since the step depends on them.
void MergeBatch::rebuildFromRowRange(int startRow, int endRow)
{
    if (m_pages.activationInProgress() || !m_rows.facts().hasRun)
        return;
    int start = startRow;
    int end = endRow;
    m_rows.clampRange(start, end);
    const int step = m_rows.facts().maxFutureOffset + 1;
    const int count = std::max(1, (end - start + 1) / step);

    if (m_pages.mode() == DocumentKinds::FlowMerge) {
        m_background->rebuildMergeRows(start, count, step);
        return;
    }
    if (m_pages.mode() != DocumentKinds::MergeBatch) {
        if (m_live.stepSize() != step) {
            m_live.setStepSize(step);
            emit pageStateChanged();
        }
        return;
    }
    const PageSnapshot *front = m_pages.empty() ? nullptr : m_pages.front().get();
    // Nothing to do if the same pages would result: with step 3, moving the end from 12 to 13 with
    // start 1 still gives four pages. A front page without a row number counts as matching.
    if (int(m_pages.size()) == count && m_live.stepSize() == step
        && (!front || front->mergeRowNumber < 0 || front->mergeRowNumber == start))
        return;

    // The old value is restored at the end, so a nested rebuild does not clear the flag of the
    // outer one.
    const bool rebuildWas = m_rowRangeRebuildActive;
    m_rowRangeRebuildActive = true;
    const PageSnapshot *active = m_pages.at(m_pages.activeIndex());
    // Read before the pages are released, because active points into the list.
    const int anchor = active && active->mergeRowNumber >= 0 ? active->mergeRowNumber : 1;
    m_pageSwitch.releasePagesKeepingCacheFiles();

    int nearest = 0;
    for (int i = 0; i < count; ++i) {
        const int row = start + i * step;
        std::unique_ptr<PageSnapshot> page = emptyPage(row);
        page->randSeed = 0;
        m_pages.push_back(std::move(page));
        // The page is appended first, so slot 0 exists on the first pass. Anchor 5 with rows 1, 4
        // and 7 picks row 4; on a tie the strict comparison keeps the earlier page.
        if (std::abs(row - anchor) < std::abs(m_pages[std::size_t(nearest)]->mergeRowNumber - anchor))
            nearest = i;
    }
    m_live.setStepSize(step);
    m_pages.setActiveIndex(nearest);
    emit fileCountChanged(m_pages.count());
    emit activeFileIndexChanged(nearest);
    m_pageSwitch.activate(nearest);
    m_pageSwitch.restore(nearest);
    m_rowRangeRebuildActive = rebuildWas;
    // The old page records are gone, so layout steps made on them have no page to return to.
    emit allPageStepsDropped();
}

}  // namespace rv::document
