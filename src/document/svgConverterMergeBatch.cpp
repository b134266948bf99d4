// Merge batches: one page per group of CSV rows, built from the open
// document; the row range rebuilding them, the reactions to the merge
// settings and the re-drawn seeds.
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextPreflight.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

std::unique_ptr<PageSnapshot> svgConverter::emptyMergePage(std::int32_t row) const
{
    auto page = std::make_unique<PageSnapshot>();
    page->scale = 1.0f;
    page->docId = m_currentDocId;
    page->documentKind = m_currentDocumentKind;
    page->inputFile = m_inputFile;
    page->mergeRowNumber = row;
    page->state = PageSnapshot::Empty;
    page->illustratorRescaleRequested = m_requestIllustratorRescale;
    page->illustratorScaling = m_illustratorRescaleState;
    return page;
}

void svgConverter::adoptPageAsLive(int index)
{
    PageSnapshot &page = *m_pages[std::size_t(index)];
    m_image = page.image;
    m_grouping->swapContents(*page.grouping);
    applySkipMasks();
    m_activeFileIndex = index;
}

void svgConverter::expandToMergeBatch()
{
    if (m_documentMode != SingleFile || m_documentText == NoText || !mergePreflight().hasRun
        || !(mergePreflight().csvValid || rowRangeSetsPageCount()) || !m_settings
        || !m_settings->textDataMergeEnabled())
        return;
    const int step = mergePreflight().maxFutureOffset + 1;
    int first = m_settings->textDataRowStart();
    int last = m_settings->textDataRowEnd();
    clampMergeRowRange(first, last);
    const int count = std::max((last - first + 1) / step, 1);

    const PageSnapshot *active = pageAt(m_activeFileIndex);
    const int currentRow = active && active->mergeRowNumber >= 0 ? active->mergeRowNumber : 1;
    int newIndex = 0;
    std::vector<std::unique_ptr<PageSnapshot>> pages;
    for (int k = 0; k < count; ++k) {
        pages.push_back(emptyMergePage(first + k * step));
        if (first + k * step == currentRow && newIndex == 0)
            newIndex = k;
    }

    // The live document becomes the page of its row; when its row is not
    // among the new ones it takes the row of the slot it fills, so every
    // page keeps the row its place says.
    std::unique_ptr<PageSnapshot> live = pageFromCurrentDocument();
    live->mergeRowNumber = pages[std::size_t(newIndex)]->mergeRowNumber;
    m_image.reset();
    m_pages = std::move(pages);
    m_pages[std::size_t(newIndex)] = std::move(live);
    adoptPageAsLive(newIndex);
    setDocumentMode(MergeBatch);
    m_snapshotCache.initStore();
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
}

void svgConverter::collapseToSinglePage()
{
    // The count shown must not drop while a flow rebuild makes the pages again.
    m_matrix->displayedFileCountLatch() = std::max(m_matrix->displayedFileCountLatch(), fileCount());
    m_pages.clear();
    m_matrix->documents().clear();
    m_matrix->renderErrorCells().clear();
    clearNavFillPending();
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();

    if (!m_loadedFileString.isEmpty()) {
        m_pages.push_back(pageFromCurrentDocument());
        adoptPageAsLive(0);
    } else {
        m_activeFileIndex = -1;
    }
    setDocumentMode(SingleFile);
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
}

void svgConverter::loadDocumentsFromMerge()
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    TextEngineExecutor::SuspendScope suspended;
    if (m_documentText == NoText) {
        emit loadError(QStringLiteral("Current document has no text content to merge"));
        return;
    }

    if (m_documentMode == MergeBatch && !m_pages.empty()) {
        const QByteArray expected = expectedCsvHash();
        const bool stale = std::any_of(m_pages.cbegin(), m_pages.cend(),
            [&](const auto &page) { return !page->csvHash.isEmpty() && page->csvHash != expected; });
        if (stale)
            invalidateParkedSnapshots();
        transaction.commit();
        return;
    }

    QString error;
    const std::optional<std::string> source = mergeSourceText(&error);
    if (!source) {
        emit loadError(error);
        return;
    }
    const TextRenderSettings settings = textRenderSettings();
    const textbridge::MergePreflightFacts facts
        = textbridge::preflightMergeWithFonts(*source, settings.csvFilePath, textRenderRequestFrom(settings));
    if (!facts.completed) {
        emit loadError(QString::fromStdString(facts.error));
        return;
    }
    if (facts.hasFields) {
        if (settings.csvFilePath.empty()) {
            emit loadError(QStringLiteral("No CSV file selected for data merge"));
            return;
        }
        if (!facts.csvValid) {
            emit loadError(rv::csvLoadErrorMessage(QString::fromStdString(facts.csvProblem)));
            return;
        }
        if (facts.csvRowCount == 0) {
            emit loadError(QStringLiteral("CSV file has no data rows"));
            return;
        }
    }

    const int step = facts.maxRowOffset + 1;
    const int start = std::max(m_settings ? m_settings->textDataRowStart() : 1, 1);
    int end = m_settings ? m_settings->textDataRowEnd() : 1;
    end = std::max(std::min(end, start + MergeRows::kMaxDocuments * step - 1), start);
    int first = start;
    if (facts.hasFields) {
        first = std::min(start, facts.csvRowCount);
        end = std::min(end, facts.csvRowCount);
    }
    const int span = m_documentMode == FileBatch ? 1 : end - first + 1;
    const int count = std::max(span / step, 1);

    const bool previewWas = m_settings && m_settings->textPreviewMerge();
    m_previewMergeGuard = true;
    if (m_settings)
        m_settings->setTextPreviewMerge(true);
    const QString inputPath = m_inputFile;
    if (m_currentDocId.isEmpty())
        m_currentDocId = newDocumentId();
    const QString docId = m_currentDocId;
    const std::int32_t docKind = m_currentDocumentKind;
    m_batchLoadInProgress = true;
    clearDocumentStore();
    m_currentDocId = docId;
    m_currentDocumentKind = docKind;
    clearFlowDigestAndSeedBase();
    m_inputSources.clearAllExcept(docId);
    keepOnlyAppliedTemplate(docId);
    refreshActiveDocumentHasTemplate();
    const bool keptWithoutOriginal = m_docIdsWithoutOriginal.contains(docId);
    m_docIdsWithoutOriginal.clear();
    if (keptWithoutOriginal)
        m_docIdsWithoutOriginal.insert(docId);
    m_storedOriginalPath.clear();
    m_snapshotCache.initStore();

    for (int i = 0; i < count; ++i) {
        const std::int32_t row = first + i * step;
        std::unique_ptr<PageSnapshot> page = emptyMergePage(row);
        page->inputFile = inputPath;
        page->loadedFileString = inputPath;
        page->randSeed = m_reloadRowSeeds && m_reloadRowSeeds->contains(row) ? m_reloadRowSeeds->value(row)
                                                                             : textbridge::newRandomSeed();
        page->seedValidationToken = m_rerollToken;
        m_pages.push_back(std::move(page));
    }
    emit fileCountChanged(fileCount());

    PageSnapshot &firstPage = *m_pages.front();
    if (m_loadProgress)
        m_loadProgress->setHeading(tr("Rendering row %1...").arg(firstPage.mergeRowNumber));
    m_currentDocId = docId;
    const bool loaded = loadDocumentInternal(inputPath, firstPage.mergeRowNumber, firstPage.randSeed, false,
        firstPage.illustratorRescaleRequested, false);
    std::unique_ptr<PageSnapshot> live = pageFromCurrentDocument();
    live->mergeRowNumber = firstPage.mergeRowNumber;
    live->contextId = firstPage.contextId;
    live->randSeed = firstPage.randSeed;
    m_pages.front() = std::move(live);

    m_batchLoadInProgress = false;
    if (m_loadProgress) {
        m_loadProgress->finish();
        waitWithEventLoop(16);
    }
    if (m_settings)
        m_settings->setTextPreviewMerge(previewWas);
    setDocumentMode(MergeBatch);
    m_activeFileIndex = 0;
    restoreFromSnapshot(0);
    emit activeFileIndexChanged(0);
    emit newSvgOpened();
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
    if (loaded)
        transaction.commit();
    m_previewMergeGuard = false;
}

void svgConverter::updatePageStateFromRowRange(int startRow, int endRow)
{
    if (m_activationInProgress || !mergePreflight().hasRun)
        return;
    int start = startRow;
    int end = endRow;
    clampMergeRowRange(start, end);
    const int step = mergePreflight().maxFutureOffset + 1;
    const int count = std::max(1, (end - start + 1) / step);

    if (m_documentMode == FlowMerge) {
        rebuildFlowMergeRows(start, count, step);
        return;
    }
    if (m_documentMode != MergeBatch) {
        if (m_stepSize != step) {
            m_stepSize = step;
            emit pageStateChanged();
        }
        return;
    }
    const PageSnapshot *front = m_pages.empty() ? nullptr : m_pages.front().get();
    if (fileCount() == count && m_stepSize == step
        && (!front || front->mergeRowNumber < 0 || front->mergeRowNumber == start))
        return;

    const bool rebuildWas = m_rowRangeRebuildActive;
    m_rowRangeRebuildActive = true;
    const PageSnapshot *active = pageAt(m_activeFileIndex);
    const int anchor = active && active->mergeRowNumber >= 0 ? active->mergeRowNumber : 1;
    releasePagesKeepingCacheFiles();

    int nearest = 0;
    for (int i = 0; i < count; ++i) {
        const int row = start + i * step;
        std::unique_ptr<PageSnapshot> page = emptyMergePage(row);
        page->randSeed = 0;
        m_pages.push_back(std::move(page));
        if (std::abs(row - anchor) < std::abs(m_pages[std::size_t(nearest)]->mergeRowNumber - anchor))
            nearest = i;
    }
    m_stepSize = step;
    m_activeFileIndex = nearest;
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(nearest);
    activateSnapshot(nearest);
    restoreFromSnapshot(nearest);
    m_rowRangeRebuildActive = rebuildWas;
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
}

void svgConverter::rerenderPageInPlace(int index)
{
    PageSnapshot *old = pageAt(index);
    if (!old)
        return;
    const QString keptOutput = m_outputFile;
    if (old->docId.isEmpty())
        old->docId = newDocumentId();
    m_currentDocId = old->docId;
    if (old->image) {
        // The page's shapes point into the image about to go.
        old->shapes.clear();
        old->image.reset();
        m_image.reset();
    }
    const bool progressWasActive = m_loadProgress && !m_batchLoadInProgress && m_loadProgress->active();

    m_pageRerenderInProgress = true;
    const bool loaded = loadDocumentInternal(
        old->inputFile, old->mergeRowNumber, old->randSeed, false, old->illustratorRescaleRequested, false);
    m_pageRerenderInProgress = false;
    if (m_outputFile != keptOutput) {
        m_outputFile = keptOutput;
        emit outputFileChanged(m_outputFile);
    }

    if (loaded) {
        m_pages[std::size_t(index)] = pageReplacing(*pageAt(index));
        restoreFromSnapshot(index);
    } else {
        // A source that no longer loads leaves the page as it was, without
        // content, rather than a record of whatever the controller holds.
        old->state = PageSnapshot::Empty;
    }
    if (!progressWasActive && m_loadProgress && m_loadProgress->active())
        m_loadProgress->finish();
}

void svgConverter::rerollCurrentSeed()
{
    if (m_documentText == NoText)
        return;
    resolvedTexts().remove(activeResolvedTextKey());
    // Flowed documents draw their seeds from their own tables.
    if (m_documentMode == FlowDocument) {
        m_rerollToken = textbridge::newRandomSeed();
        setRowSeedBase(textbridge::newRandomSeed());
        repaginateFlowDocument();
        return;
    }
    if (m_documentMode == FlowMerge) {
        if (m_matrix->documents().empty())
            return;
        const int doc = activeDocIndex();
        FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
        entry.seed = textbridge::newRandomSeed();
        entry.seedOverridden = true;
        entry.rerollToken = textbridge::newRandomSeed();
        m_texts->seedOverrides()[entry.row] = entry.seed;
        repaginateMatrixDocument(doc);
        return;
    }
    std::int32_t seed = textbridge::newRandomSeed();
    if (PageSnapshot *active = pageAt(m_activeFileIndex)) {
        active->randSeed = seed;
        active->seedValidationToken = m_rerollToken;
    } else {
        m_renderSeed = seed;
    }
    renderFromSvg(false, seed);
    markActiveSnapshotChanged();
}

void svgConverter::rerollAllSeeds()
{
    resolvedTexts().clear();
    clearFlowDocumentCache();
    m_rerollToken = textbridge::newRandomSeed();
    if (m_documentMode == FlowDocument) {
        setRowSeedBase(textbridge::newRandomSeed());
        repaginateFlowDocument();
        return;
    }
    if (m_documentMode == FlowMerge) {
        setRowSeedBase(textbridge::newRandomSeed());
        for (FlowDocumentEntry &entry : m_matrix->documents()) {
            if (!entry.seedOverridden)
                entry.seed = textbridge::rowSeed(rowSeedBase(), entry.row);
            entry.rerollToken = textbridge::newRandomSeed();
        }
        if (!m_matrix->documents().empty())
            repaginateMatrixDocument(activeDocIndex());
        return;
    }
    rerollCurrentSeed();
}

void svgConverter::onMarginsOrPaperChanged()
{
    if (m_documentText == TextDocument) {
        const PageSnapshot *active = pageAt(m_activeFileIndex);
        renderFromSvg(false, active ? active->randSeed : m_renderSeed);
        markActiveSnapshotChanged();
    } else if (m_settings) {
        const bool turned = m_settings->svgRotation() % 2 != 0;
        const float width = turned ? m_loadedFileHeight : m_loadedFileWidth;
        const float height = turned ? m_loadedFileWidth : m_loadedFileHeight;
        m_placementCentre
            = QPointF(width / 2.0 * m_settings->svgScale(), height / 2.0 * m_settings->svgScale());
        m_placementCentreFlag = false;
    }
    // Laid out again without a user step: the next step starts from here.
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
}

void svgConverter::clearStoredMergeError()
{
    m_guard.mergeErrorStored = false;
    m_guard.mergeErrorMessage.clear();
    m_guard.mergeErrorIsSignature = false;
    emit blockingErrorChanged();
}

void svgConverter::onMergeEnabledChanged(bool enabled)
{
    m_matrix->backgroundTimer().stop();
    emit matrixNavStateChanged();
    if (!enabled) {
        clearStoredMergeError();
        if (m_documentMode == MergeBatch) {
            const QString docId = m_currentDocId;
            const std::int32_t kind = m_currentDocumentKind;
            clearDocumentStore();
            m_currentDocId = docId;
            m_currentDocumentKind = kind;
        }
    }
    notifyPreflightChanged();
    onRenderOptionsChanged();
    emit templateMergeEnabledChanged();
}

void svgConverter::onTextPreviewMergeChanged(bool)
{
    if (m_previewMergeGuard)
        return;
    invalidateParkedSnapshots();
    if (m_documentMode == FlowMerge)
        m_guard.matrixRebuildRequested = true;
    onRenderOptionsChanged();
}

void svgConverter::onTextCsvFilePathChanged(const QString &)
{
    resetMergePreflight();
    emit templateCsvPathChanged();
}

void svgConverter::onTextRenderingChanged(bool enabled)
{
    if (!enabled && m_guard.mergeErrorStored)
        clearStoredMergeError();
    onRenderOptionsChanged();
}

void svgConverter::connectMergeSettings()
{
    connect(m_settings, &JSettings::textRenderingEnabledChanged, this,
        [this] { onTextRenderingChanged(m_settings->textRenderingEnabled()); });
    connect(m_settings, &JSettings::textDataMergeEnabledChanged, this,
        [this] { onMergeEnabledChanged(m_settings->textDataMergeEnabled()); });
    connect(m_settings, &JSettings::textPreviewMergeChanged, this,
        [this] { onTextPreviewMergeChanged(m_settings->textPreviewMerge()); });
    connect(m_settings, &JSettings::textCsvFilePathChanged, this,
        [this] { onTextCsvFilePathChanged(m_settings->textCsvFilePath()); });
}
