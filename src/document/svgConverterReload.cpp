// Reading open documents again from their files: each page keeps its id,
// index, placement, seed and context; its keys are matched up afterwards.
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

#include <pugixml.hpp>

#include "document/LayoutHistory.h"
#include "document/SnapshotCache.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextSeeds.h"
#include "tools/RvToolAssignmentManager.h"

namespace {

constexpr qsizetype kSniffBytes = 4096;

QString unassignedToEmpty(const QString &path)
{
    return path == QLatin1String("Unassigned") ? QString() : path;
}

}  // namespace

std::optional<QString> svgConverter::missingOriginalFor(int fileIndex) const
{
    const PageSnapshot *page = pageAt(fileIndex);
    const QString candidate = sourcePathForDocument(fileIndex);
    if (page && page->placeholder)
        return candidate.isEmpty() ? page->inputFile : candidate;
    const QString docId = templateTargetDocId(fileIndex);
    if (!docId.isEmpty() && m_docIdsWithoutOriginal.contains(docId))
        return candidate;
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        return candidate;
    return std::nullopt;
}

QString svgConverter::firstMissingOriginal() const
{
    if (m_documentMode == MergeBatch)
        return {};
    if (m_documentMode == SingleFile) {
        const bool noOriginal = !m_currentDocId.isEmpty() && m_docIdsWithoutOriginal.contains(m_currentDocId);
        return noOriginal || !QFileInfo(m_loadedFileString).isFile() ? m_loadedFileString : QString();
    }
    for (const auto &page : m_pages) {
        if (!page || page->placeholder || page->inputFile.isEmpty())
            continue;
        if (m_docIdsWithoutOriginal.contains(page->docId) || !QFileInfo(page->inputFile).isFile())
            return page->inputFile;
    }
    return {};
}

bool svgConverter::canReloadAllFromDisk() const
{
    return !m_loadedFileString.isEmpty() && (m_documentMode == SingleFile || m_documentMode == FileBatch)
        && firstMissingOriginal().isEmpty();
}

QString svgConverter::sourcePathForDocument(int fileIndex) const
{
    const bool valid = fileIndex >= 0 && fileIndex < fileCount() && m_pages[std::size_t(fileIndex)];
    if (m_documentMode == FileBatch)
        return valid ? m_pages[std::size_t(fileIndex)]->inputFile : QString();
    if ((m_pages.empty() && fileIndex == 0) || (!m_pages.empty() && valid))
        return unassignedToEmpty(m_inputFile);
    return {};
}

void svgConverter::reportReloadRefusal(bool allFiles)
{
    if (m_loadedFileString.isEmpty())
        return;
    QString path;
    if (allFiles)
        path = firstMissingOriginal();
    else
        path = missingOriginalFor(m_activeFileIndex).value_or(sourcePathForDocument(m_activeFileIndex));
    emit loadError(originalMissingMessage(path.isEmpty() ? m_loadedFileString : path));
}

void svgConverter::reloadCurrentFile(bool requestIllustratorRescale)
{
    if (m_loadedFileString.isEmpty())
        return;
    if (const std::optional<QString> missing = missingOriginalFor(m_activeFileIndex)) {
        emit loadError(originalMissingMessage(missing->isEmpty() ? m_loadedFileString : *missing));
        return;
    }
    if (m_documentMode == SingleFile) {
        replaceDocuments({{0, m_loadedFileString, requestIllustratorRescale}});
        return;
    }
    if (m_activeFileIndex < 0 || m_activeFileIndex >= fileCount() || !m_pages[std::size_t(m_activeFileIndex)])
        return;
    replaceDocuments(
        {{m_activeFileIndex, m_pages[std::size_t(m_activeFileIndex)]->inputFile, requestIllustratorRescale}});
}

void svgConverter::reloadAllFiles()
{
    if (m_loadedFileString.isEmpty())
        return;
    if (const QString missing = firstMissingOriginal(); !missing.isEmpty()) {
        emit loadError(originalMissingMessage(missing));
        return;
    }
    if (m_documentMode == SingleFile) {
        replaceDocuments({{0, m_loadedFileString, false}});
        return;
    }
    if (m_documentMode != FileBatch)
        return;
    QList<ReloadEntry> entries;
    for (int i = 0; i < fileCount(); ++i) {
        const PageSnapshot *page = m_pages[std::size_t(i)].get();
        if (page && !page->placeholder)
            entries.append({i, page->inputFile, false});
    }
    replaceDocuments(entries);
}

std::optional<svgConverter::ReloadOutcome> svgConverter::refuseReload(const QList<ReloadEntry> &entries)
{
    const auto refuse = [this](const QString &message, QList<std::int32_t> failed = {}) {
        emit loadError(message);
        return ReloadOutcome {false, message, failed};
    };
    if (m_loadedFileString.isEmpty() || m_pages.empty())
        return refuse(tr("There is no document to reload."));

    const QString mismatch = tr("The documents to reload do not match the pages that are open.");
    const int placeholders = static_cast<int>(std::count_if(
        m_pages.begin(), m_pages.end(), [](const auto &page) { return page && page->placeholder; }));
    const int n = static_cast<int>(entries.size());
    QSet<std::int32_t> seen;
    bool bad = entries.isEmpty();
    for (const ReloadEntry &entry : entries) {
        bad = bad || entry.fileIndex < 0 || entry.fileIndex >= fileCount() || seen.contains(entry.fileIndex);
        seen.insert(entry.fileIndex);
    }
    if (n != 1 && (n != fileCount() - placeholders || m_documentMode >= MergeBatch))
        bad = true;
    if (bad)
        return refuse(mismatch);

    QStringList paths;
    for (const ReloadEntry &entry : entries) {
        if (!QFileInfo(entry.path).isFile())
            return refuse(originalMissingMessage(entry.path));
        if (const std::optional<QString> missing = missingOriginalFor(entry.fileIndex))
            return refuse(originalMissingMessage(missing->isEmpty() ? entry.path : *missing));
        paths << entry.path;
    }
    if (const int refusal = documentOpenRefusal(paths); refusal != MayOpen) {
        reportOpenRefusal(refusal);
        return ReloadOutcome {false, tr("The documents cannot be opened."), {}};
    }

    // A file that broke since it was opened must not replace a working page.
    QList<std::int32_t> broken;
    QString firstPath, firstError;
    for (int i = 0; i < n; ++i) {
        QFile file(entries[i].path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const std::string head = bytes.left(kSniffBytes).toStdString();
        if (rv::sniffTextDocumentType(entries[i].path, head) != rv::OpenableType::Svg)
            continue;
        pugi::xml_document document;
        const pugi::xml_parse_result parsed
            = document.load_buffer(bytes.constData(), std::size_t(bytes.size()));
        if (parsed)
            continue;
        if (broken.isEmpty()) {
            firstPath = entries[i].path;
            firstError = QString::fromUtf8(parsed.description());
        }
        broken << i;
    }
    if (broken.isEmpty())
        return std::nullopt;
    qCWarning(logSvg) << "replaceDocuments: not well-formed:" << firstPath << firstError;
    return refuse(tr("\"%1\" could not be reloaded from disk because it is not a valid SVG file.")
                      .arg(QFileInfo(firstPath).fileName()),
        broken);
}

svgConverter::KeptPageState svgConverter::capturePageState(int fileIndex) const
{
    const PageSnapshot &page = *m_pages[std::size_t(fileIndex)];
    KeptPageState state;
    state.fileIndex = fileIndex;
    state.scale = page.scale;
    state.xOffset = page.xOffset;
    state.yOffset = page.yOffset;
    state.rotation = page.rotation;
    if (fileIndex == m_activeFileIndex && m_settings) {
        state.scale = m_settings->svgScale();
        state.xOffset = m_settings->svgXoffset();
        state.yOffset = m_settings->svgYoffset();
        state.rotation = m_settings->svgRotation();
    }
    state.randSeed = page.randSeed;
    state.seedValidationToken = page.seedValidationToken;
    state.mergeRowNumber = page.mergeRowNumber;
    state.flowStartWord = page.flowStartWord;
    state.contextId = page.contextId;
    state.illustratorRescaleRequested
        = m_documentMode == SingleFile ? m_requestIllustratorRescale : page.illustratorRescaleRequested;
    state.keysKnown = pageKeysKnown(fileIndex);
    state.colorOrder = page.colorOrder;
    state.layerOrder = page.layerOrder;
    state.groupOrder = page.groupOrder;
    state.groupNames = currentNameTable(fileIndex);
    return state;
}

svgConverter::ReloadOutcome svgConverter::replaceDocuments(const QList<ReloadEntry> &entries)
{
    if (std::optional<ReloadOutcome> refused = refuseReload(entries))
        return *refused;

    LoadTransaction transaction(*this, LoadTransaction::Load);
    const bool wasReplacing = std::exchange(m_replacingDocuments, true);
    syncActiveGroupingOrderToSnapshot();
    RvToolAssignmentManager *manager = assignmentManager();
    std::optional<std::array<QStringList, 3>> orders;
    if (manager)
        orders = std::array {
            manager->getGroupingOrder(0), manager->getGroupingOrder(1), manager->getGroupingOrder(2)};

    QList<ReloadEntry> sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
        [](const ReloadEntry &a, const ReloadEntry &b) { return a.fileIndex < b.fileIndex; });
    QList<KeptPageState> kept;
    for (const ReloadEntry &entry : sorted)
        kept << capturePageState(entry.fileIndex);
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i].requestIllustratorRescale
            = sorted[i].requestIllustratorRescale || kept[i].illustratorRescaleRequested;

    const bool wasCentered = m_artWasJustCentered;
    const int wasActive = m_activeFileIndex;
    int reported = 0;
    const QMetaObject::Connection counter
        = connect(this, &svgConverter::loadError, this, [&reported] { ++reported; });
    QList<std::int32_t> failed = rereadDocuments(sorted, kept);
    disconnect(counter);

    ReloadOutcome outcome;
    if (!failed.isEmpty() || reported > 0) {
        if (failed.isEmpty()) {
            failed.resize(sorted.size());
            std::iota(failed.begin(), failed.end(), 0);
        }
        std::sort(failed.begin(), failed.end());
        outcome.message = tr("\"%1\" could not be reloaded from disk.")
                              .arg(QFileInfo(sorted[failed.front()].path).fileName());
        if (reported == 0)
            emit loadError(outcome.message);
        if (manager && orders)
            for (int s = 0; s < 3; ++s)
                manager->setGroupingOrder(s, (*orders)[std::size_t(s)]);
        outcome.failedEntries = failed;
        m_replacingDocuments = wasReplacing;
        return outcome;
    }

    if (m_documentMode == SingleFile || m_documentMode == FileBatch) {
        const QSet<std::int32_t> contexts = restoreKeptPages(sorted, kept);
        if (wasActive >= 0 && wasActive < fileCount() && wasActive != m_activeFileIndex)
            setActiveFileIndex(wasActive);
        setArtWasJustCentered(wasCentered);
        if (m_layoutHistory) {
            m_layoutHistory->dropPageSteps(contexts);
            m_layoutHistory->activeContextChanged();
        }
        m_loadTransaction.keyRenames = kept;
    } else {
        // The merged pages were rebuilt; their keys are those of the active page.
        setArtWasJustCentered(wasCentered);
        if (m_layoutHistory)
            m_layoutHistory->activeContextChanged();
        if (m_activeFileIndex >= 0) {
            KeptPageState first = kept.front();
            first.fileIndex = m_activeFileIndex;
            m_loadTransaction.keyRenames = {first};
        }
    }
    transaction.commit();
    m_replacingDocuments = wasReplacing;
    outcome.ok = true;
    return outcome;
}

QList<std::int32_t> svgConverter::rereadDocuments(
    const QList<ReloadEntry> &sorted, const QList<KeptPageState> &kept)
{
    QList<std::int32_t> failed;
    if (m_documentMode == SingleFile) {
        // A copy: the open clears the controller's id before it takes this one.
        const QString docId = m_currentDocId;
        m_inputSources.clearEffective(docId);
        if (!loadDocumentSeeded(sorted.front().path, sorted.front().requestIllustratorRescale, docId, nullptr,
                true, kept.front().randSeed))
            failed << 0;
        return failed;
    }
    if (m_documentMode == MergeBatch) {
        if (!reloadMergeBatch(sorted.front().path, sorted.front().requestIllustratorRescale, kept.front()))
            failed << 0;
        return failed;
    }
    if (m_documentMode == FlowDocument || m_documentMode == FlowMerge) {
        if (!reloadFlowDocument(sorted.front().path, sorted.front().requestIllustratorRescale, kept.front()))
            failed << 0;
        return failed;
    }
    const bool placeholders = std::any_of(
        m_pages.begin(), m_pages.end(), [](const auto &page) { return page && page->placeholder; });
    if (sorted.size() >= 2 && !placeholders)
        return rereadWholeBatch(sorted, kept);
    for (int i = 0; i < sorted.size(); ++i) {
        if (sorted[i].fileIndex != m_activeFileIndex)
            setActiveFileIndex(sorted[i].fileIndex);
        if (sorted[i].fileIndex != m_activeFileIndex
            || !reloadActiveBatchPage(sorted[i].path, sorted[i].requestIllustratorRescale))
            failed << i;
    }
    return failed;
}

QList<std::int32_t> svgConverter::rereadWholeBatch(
    const QList<ReloadEntry> &sorted, const QList<KeptPageState> &kept)
{
    QStringList paths, ids;
    QList<bool> rescale;
    QList<int> seeds;
    for (int i = 0; i < sorted.size(); ++i) {
        const QString docId = m_pages[std::size_t(sorted[i].fileIndex)]->docId;
        paths << sorted[i].path;
        ids << docId;
        rescale << sorted[i].requestIllustratorRescale;
        seeds << kept[i].randSeed;
        m_inputSources.clearEffective(docId);
        m_appliedTemplates.erase(docId);
    }
    refreshActiveDocumentHasTemplate();
    const int pagesBefore = fileCount();
    const bool wasProjectLoad = std::exchange(m_projectFileLoadInProgress, true);
    QList<int> dropped;
    loadDocuments(paths, rescale, ids, nullptr, nullptr, &seeds, &dropped);
    m_projectFileLoadInProgress = wasProjectLoad;
    QList<std::int32_t> failed(dropped.begin(), dropped.end());
    if (failed.isEmpty() && fileCount() != pagesBefore) {
        failed.resize(sorted.size());
        std::iota(failed.begin(), failed.end(), 0);
    }
    return failed;
}

QSet<std::int32_t> svgConverter::restoreKeptPages(
    const QList<ReloadEntry> &sorted, const QList<KeptPageState> &kept)
{
    QSet<std::int32_t> contexts;
    for (int i = 0; i < kept.size(); ++i) {
        const KeptPageState &state = kept[i];
        if (state.fileIndex < 0 || state.fileIndex >= fileCount() || !m_pages[std::size_t(state.fileIndex)])
            continue;
        PageSnapshot &page = *m_pages[std::size_t(state.fileIndex)];
        page.randSeed = state.randSeed;
        page.seedValidationToken = state.seedValidationToken;
        page.mergeRowNumber = state.mergeRowNumber;
        page.flowStartWord = state.flowStartWord;
        page.contextId = state.contextId;
        page.illustratorRescaleRequested = sorted[i].requestIllustratorRescale;
        setSnapshotDimensions(state.fileIndex, state.scale, state.xOffset, state.yOffset, state.rotation);
        contexts.insert(state.contextId);
    }
    return contexts;
}

bool svgConverter::reloadActiveBatchPage(const QString &path, bool rescale)
{
    if (m_activeFileIndex < 0 || m_activeFileIndex >= fileCount() || !m_pages[std::size_t(m_activeFileIndex)])
        return false;
    const std::size_t active = std::size_t(m_activeFileIndex);
    PageSnapshot *page = m_pages[active].get();
    const bool keptRescale = rescale || page->illustratorRescaleRequested;
    const std::int32_t seed = page->randSeed;
    const std::int32_t row = page->mergeRowNumber;
    const float scale = page->scale, x = page->xOffset, y = page->yOffset;
    const std::int32_t rotation = page->rotation, contextId = page->contextId;
    if (page->image) {
        m_image.reset();
        page->image.reset();
    }
    if (page->docId.isEmpty())
        page->docId = newDocumentId();
    m_currentDocId = page->docId;
    const bool hadEffective = m_inputSources.hasEffective(m_currentDocId);
    m_inputSources.clearEffective(m_currentDocId);
    dropAppliedTemplate(m_currentDocId);

    const bool ok = loadDocumentInternal(path, row, seed, true, keptRescale, true);

    snapshotCurrentDocument();
    m_pages[active] = std::move(m_pages.back());
    m_pages.pop_back();
    PageSnapshot &fresh = *m_pages[active];
    fresh.scale = scale;
    fresh.xOffset = x;
    fresh.yOffset = y;
    fresh.rotation = rotation;
    fresh.contextId = contextId;
    fresh.illustratorRescaleRequested = keptRescale;
    fresh.mergeRowNumber = row;
    if (hadEffective) {
        invalidateDocumentPages(m_currentDocId, m_activeFileIndex, m_currentDocumentKind);
        invalidateParkedSnapshots();
        clearFlowDocumentCache();
    }
    restoreFromSnapshot(m_activeFileIndex);
    return ok;
}

QSet<std::int32_t> svgConverter::invalidateDocumentPages(
    const QString &docId, int keepIndex, int documentKind)
{
    QSet<std::int32_t> contexts;
    for (int i = 0; i < fileCount(); ++i) {
        PageSnapshot *page = m_pages[std::size_t(i)].get();
        if (!page || page->docId != docId)
            continue;
        contexts.insert(page->contextId);
        page->documentKind = documentKind;
        if (i == keepIndex)
            continue;
        if (!page->cacheFilePath.isEmpty() && QFile::exists(page->cacheFilePath))
            QFile::remove(page->cacheFilePath);
        page->cacheFilePath.clear();
        if (page->state != PageSnapshot::Empty) {
            page->releaseLoadedContent();
            page->state = PageSnapshot::Empty;
        }
        page->changed = false;
    }
    return contexts;
}

void svgConverter::applyIllustratorRescale()
{
    if (!illustratorRescaleAvailable())
        return;
    if (m_documentMode == SingleFile || m_documentMode == FileBatch)
        reloadCurrentFile(true);
    else
        applyIllustratorRescaleToPages();
    emit illustratorRescaleOfferedChanged();
    emit requestToast(tr("Document rescaled from 72 DPI."));
}

void svgConverter::applyIllustratorRescaleToPages()
{
    m_requestIllustratorRescale = true;
    m_snapshotCache.removeMergeCaches();
    const auto empty = [](PageSnapshot &page) {
        page.releaseLoadedContent();
        page.state = PageSnapshot::Empty;
        page.cacheFilePath.clear();
    };
    for (const auto &page : m_pages)
        if (page && page->state == PageSnapshot::Parked)
            empty(*page);
    for (int i = 0; i < fileCount(); ++i) {
        PageSnapshot *page = m_pages[std::size_t(i)].get();
        if (!page)
            continue;
        page->illustratorRescaleRequested = true;
        if (i != m_activeFileIndex && page->state != PageSnapshot::Empty)
            empty(*page);
    }
    onRenderOptionsChanged();
}

bool svgConverter::reloadMergeBatch(const QString &path, bool rescale, const KeptPageState &kept)
{
    struct RowEntry
    {
        std::int32_t seed = 0, token = 0;
        float scale = 1.0f, x = 0.0f, y = 0.0f;
        std::int32_t rotation = 0, contextId = -1;
    };
    QHash<std::int32_t, RowEntry> rows;
    QHash<std::int32_t, std::int32_t> rowSeeds;
    std::optional<std::int32_t> firstRow;
    for (int i = 0; i < fileCount(); ++i) {
        const PageSnapshot *page = m_pages[std::size_t(i)].get();
        if (!page || page->mergeRowNumber < 0)
            continue;
        const KeptPageState state = capturePageState(i);
        rows.insert(page->mergeRowNumber,
            {state.randSeed, state.seedValidationToken, state.scale, state.xOffset, state.yOffset,
                state.rotation, state.contextId});
        rowSeeds.insert(page->mergeRowNumber, state.randSeed);
        if (!firstRow)
            firstRow = page->mergeRowNumber;
    }
    const QString docId = m_pages[std::size_t(kept.fileIndex)]->docId;
    invalidateParkedSnapshots();
    clearFlowDocumentCache();
    m_inputSources.clearEffective(docId);
    dropAppliedTemplate(docId);

    const std::int32_t seed = firstRow ? rows.value(*firstRow).seed : kept.randSeed;
    // The open must not render the text on its own: the merge below does.
    m_flowModeSettingsApply = true;
    const bool opened = loadDocumentSeeded(path, rescale, docId, nullptr, true, seed);
    m_flowModeSettingsApply = false;
    if (!opened)
        return false;
    if (firstRow) {
        const RowEntry first = rows.value(*firstRow);
        setSnapshotDimensions(0, first.scale, first.x, first.y, first.rotation);
    }
    const QHash<std::int32_t, std::int32_t> *previousSeeds = m_reloadRowSeeds;
    m_reloadRowSeeds = &rowSeeds;
    loadDocumentsFromMerge();
    m_reloadRowSeeds = previousSeeds;
    if (m_documentMode != MergeBatch)
        return false;

    int target = -1;
    QSet<std::int32_t> contexts;
    for (int i = 0; i < fileCount(); ++i) {
        PageSnapshot *page = m_pages[std::size_t(i)].get();
        if (!page)
            continue;
        if (target < 0 && page->mergeRowNumber == kept.mergeRowNumber)
            target = i;
        const auto entry = rows.constFind(page->mergeRowNumber);
        if (entry == rows.cend())
            continue;
        setSnapshotExtendedState(i, page->mergeRowNumber, entry->seed, entry->token,
            QString::fromUtf8(page->textBodyString), page->textDocumentFontSize, -1);
        page->contextId = entry->contextId;
        contexts.insert(entry->contextId);
        setSnapshotDimensions(i, entry->scale, entry->x, entry->y, entry->rotation);
    }
    if (target < 0)
        target = std::clamp(kept.fileIndex, 0, std::max(fileCount() - 1, 0));
    if (target != m_activeFileIndex)
        setActiveFileIndex(target);
    if (m_layoutHistory)
        m_layoutHistory->dropPageSteps(contexts);
    return true;
}

bool svgConverter::reloadFlowDocument(const QString &path, bool rescale, const KeptPageState &kept)
{
    const int mode = m_documentMode;
    const std::int32_t renderSeed = m_renderSeed;
    // The open starts the seed base afresh; the flowed pages are drawn from it.
    const std::int32_t seedBase = rowSeedBase();
    const std::map<std::int32_t, std::int32_t> overrides = m_seedOverrides;
    std::vector<std::pair<std::int32_t, std::int32_t>> customSeeds;
    for (const FlowDocumentEntry &entry : m_flowDocuments)
        if (entry.seedOverridden || entry.seed != textbridge::rowSeed(seedBase, entry.row))
            customSeeds.emplace_back(entry.row, entry.seed);
    const int docNumber = std::max(docIndexForCell(kept.fileIndex), 0) + 1;
    const int startWord = kept.flowStartWord;

    const QString docId = m_pages[std::size_t(kept.fileIndex)]->docId;
    m_inputSources.clearEffective(docId);
    dropAppliedTemplate(docId);

    // The open must not lay out the text on its own: the table is rebuilt below.
    m_flowModeSettingsApply = true;
    if (!loadDocumentSeeded(path, rescale, docId, nullptr, true, kept.randSeed)) {
        m_flowModeSettingsApply = false;
        return false;
    }
    clearDocumentSeedOverrides();
    m_renderSeed = renderSeed;
    setRowSeedBase(seedBase);
    for (const auto &[row, seed] : overrides)
        setDocumentSeedOverride(row, seed);
    for (const auto &[row, seed] : customSeeds)
        setDocumentSeedOverride(row, seed);
    m_flowModeSettingsApply = false;
    endFlowModeSettingsApply();
    onRenderOptionsChanged();

    if (!hasFlowDocumentTable())
        return true;
    int doc = 0;
    if (mode == FlowMerge) {
        navGoToDocument(docNumber);
        doc = docIndexForCell(m_activeFileIndex);
        if (doc < 0)
            return true;
    }
    if (doc >= documentCount())
        return true;
    const int word = std::max(startWord, 0);
    renderDocumentUpToStartWord(doc, word);
    const FlowDocumentEntry &entry = m_flowDocuments[std::size_t(doc)];
    int page = 0;
    for (int p = 0; p < entry.pageCount; ++p) {
        const PageSnapshot *snapshot = pageAt(entry.firstCell + p);
        if (snapshot && snapshot->flowStartWord >= 0 && snapshot->flowStartWord <= word)
            page = p;
    }
    navGoTo(doc, page);
    refreshTotalPageEstimate();
    return true;
}

void svgConverter::resetLayoutHistoryAfterLoad(bool rereadCentering)
{
    if (rereadCentering && m_settings)
        setArtWasJustCentered(m_settings->centerOnMaterial());
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
}
