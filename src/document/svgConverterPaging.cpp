// The page switch: the outgoing page is parked in its cache file, the
// incoming one is read back (or rendered again from its source) and the
// controller shows it. Exactly one page holds geometry at a time.
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "document/CollectionModelManager.h"
#include "document/FlowMatrix.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextSeeds.h"

namespace {

// Clears the flag however the switch ends.
struct FlagScope
{
    // Held by reference, so the flag has to outlive the scope object.
    bool &flag;
    explicit FlagScope(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~FlagScope() { flag = false; }
    // Copying is ruled out because a copy's destructor would clear the flag while the switch is
    // still running.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;
};

// An empty earlier list leaves nothing to merge, so the current keys are taken as they are.
QStringList mergedOrder(const QStringList &earlier, const QStringList &current)
{
    return earlier.isEmpty() ? current : RvToolAssignmentManager::mergeGroupingOrder(earlier, current);
}

}  // namespace

// Gives null for a negative index or one past the end, so callers can pass m_activeFileIndex even
// when no page is active. m_pages keeps ownership: the pointer is dead once its slot is replaced
// or erased.
PageSnapshot *svgConverter::pageAt(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pages.size())
        return nullptr;
    return m_pages[std::size_t(index)].get();
}

// Finds a page by an id that pageReplacing carries over, so the id still leads to the page after a
// new render has put another object into the slot. Empty slots are passed over, and an unknown id
// gives null.
PageSnapshot *svgConverter::pageWithContextId(std::int32_t contextId) const
{
    const auto found = std::find_if(m_pages.begin(), m_pages.end(),
        [contextId](const auto &page) { return page && page->contextId == contextId; });
    return found != m_pages.end() ? found->get() : nullptr;
}

void svgConverter::noteUserInteraction()
{
    // User activity keeps the idle background renderer of flowed pages waiting.
    if (m_documentMode == FlowDocument || m_documentMode == FlowMerge)
        m_matrix->backgroundTimer().start(600);
}

// Switches in a fixed order: the outgoing record takes back placement, key orders and geometry and
// is parked, and only then is the new page loaded and shown. An index without a page, or the one
// already shown, ends the call early. A call that comes in during a switch is dropped with a
// warning, not queued.
void svgConverter::setActiveFileIndex(int index)
{
    // Noted before the checks, so choosing the page already on show counts as activity too.
    noteUserInteraction();
    if (!pageAt(index) || index == m_activeFileIndex)
        return;
    if (m_activationInProgress) {
        qCWarning(logSvg) << "setActiveFileIndex(" << index
                          << ") dropped: activation in progress (current:" << m_activeFileIndex << ")";
        return;
    }

    LoadTransaction transaction(*this, LoadTransaction::Render);
    {
        FlagScope activating(m_activationInProgress);
        QElapsedTimer clock;
        clock.start();

        const int oldIndex = m_activeFileIndex;
        if (PageSnapshot *outgoing = pageAt(oldIndex)) {
            // Both syncs read the live settings and models, which the restore below fills with the
            // incoming page's values. They also have to come before parking, because the cache
            // file is written from the record.
            syncActivePositioningToSnapshot();
            syncActiveGroupingOrderToSnapshot();
            // The geometry lives in m_grouping while the page is shown, so it must return to the
            // record before that is written out.
            if (outgoing->grouping)
                outgoing->grouping->swapContents(*m_grouping);
            else
                m_grouping->clearContents();
            parkSnapshot(oldIndex, -1);
            // Dropped after parking, so the live side no longer refers to the old page's image
            // while the next page loads.
            m_image.reset();
        }
        const qint64 outgoingMs = clock.elapsed();
        m_activeFileIndex = index;
        activateSnapshot(index);
        const qint64 activatedMs = clock.elapsed();
        restoreFromSnapshot(index);
        const qint64 totalMs = clock.elapsed();

        qCInfo(logSvg) << "pageSwitch" << oldIndex << "->" << index << ": outgoing" << outgoingMs
                       << "ms, activate" << activatedMs - outgoingMs << "ms, restore" << totalMs - activatedMs
                       << "ms, total" << totalMs << "ms";
    }
    // Emitted after the inner block has cleared m_activationInProgress, so a directly connected
    // slot that asks for another page isn't turned away by the check above.
    emit activeFileIndexChanged(m_activeFileIndex);
    transaction.commit();
}

// Takes an Active page out of memory. If nothing changed and its cache file still exists,
// releasing the content is enough; otherwise the cache writes the page. After write this method
// sets no state itself, and a failure is only logged. A page in another state is left alone, so
// parking twice does nothing more.
void svgConverter::parkSnapshot(int index, int pageInDoc)
{
    PageSnapshot *page = pageAt(index);
    if (!page || page->state != PageSnapshot::Active)
        return;
    if (!page->changed && !page->cacheFilePath.isEmpty() && QFileInfo::exists(page->cacheFilePath)) {
        page->releaseLoadedContent();
        page->state = PageSnapshot::Parked;
        return;
    }
    if (!m_snapshotCache.write(*page, index, m_documentMode, pageInDoc))
        qCWarning(logSvg) << "Failed to serialize snapshot" << index << "; leaving as Active for retry";
}

// Gets the page's content by the cheapest route that still holds: what is in memory, then the
// page's own cache file, then a merge cache file found by its hashes, and last a new render. Each
// check that fails marks the page Empty, and the next stage tests the state it finds, so the
// stages can't be reordered freely. Placeholders are never loaded.
void svgConverter::activateSnapshot(int index)
{
    PageSnapshot *page = pageAt(index);
    if (!page || page->placeholder)
        return;
    // The record only forgets its file here; nothing is deleted from disk.
    const auto emptyPage = [](PageSnapshot &p) {
        p.state = PageSnapshot::Empty;
        p.cacheFilePath.clear();
    };
    // An Active page that has lost its image has nothing to show, so it goes through the stages
    // for an Empty one.
    if (page->state == PageSnapshot::Active && !page->image)
        emptyPage(*page);
    // A flowed page drawn before its document's seeds were rerolled is laid out again.
    if (const int doc = inFlowMode() ? docIndexForCell(index) : -1; doc >= 0
        && page->state == PageSnapshot::Parked
        && page->seedValidationToken != m_matrix->documents()[std::size_t(doc)].rerollToken)
        emptyPage(*page);

    if (page->state == PageSnapshot::Parked) {
        // A merge page's file name says what it was rendered from.
        if (page->mergeRowNumber >= 0) {
            const auto name = m_snapshotCache.parseMergeCacheName(QFileInfo(page->cacheFilePath).fileName());
            // Both hashes have to equal the current ones. If the content digest or the CSV hash
            // has changed since the file was named, the page is emptied and drawn anew instead of
            // being read back with old data.
            if (!name.valid || name.digest != contentDigestFor(page->docId)
                || name.csvHash != csvHashForSnapshot())
                emptyPage(*page);
        }
    }
    // The state is tested again because the two checks above may just have emptied the page.
    if (page->state == PageSnapshot::Parked) {
        QElapsedTimer clock;
        clock.start();
        const qint64 bytes = QFileInfo(page->cacheFilePath).size();
        if (m_snapshotCache.read(*page)) {
            qCInfo(logSvg) << "activate: deserialize" << clock.elapsed() << "ms (" << bytes / 1024 << "KiB)";
            return;
        }
        qCWarning(logSvg) << "Failed to deserialize snapshot" << index << ", will re-render from source";
        emptyPage(*page);
    }
    // A page that is Active with its image ends here; the steps below are for pages with nothing
    // usable.
    if (page->state != PageSnapshot::Empty)
        return;
    if (inFlowMode()) {
        activateFlowPage(index);
        return;
    }

    // Row 0 counts as a merge row; a negative number means the page belongs to none. The record
    // may have lost its path while a matching file is still on disk, so the cache is searched
    // before rendering.
    if (page->mergeRowNumber >= 0) {
        const QString found = m_snapshotCache.findMergeCache(
            page->mergeRowNumber, contentDigestFor(page->docId), csvHashForSnapshot());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            if (m_snapshotCache.read(*page))
                return;
            qCWarning(logSvg) << "Merge cache file" << found
                              << "passed hash check but failed deserialization; re-rendering";
            emptyPage(*page);
        }
    }
    rerenderEmptyPage(index);
}

// Renders the source into the live members, then builds a new record from them and puts it into
// the slot. The index isn't checked here, so the caller must have done it. Pointers to the old
// record are dead afterwards and have to be fetched again with pageAt.
void svgConverter::rerenderEmptyPage(int index)
{
    PageSnapshot &old = *m_pages[std::size_t(index)];
    // A differing token means the seeds were rerolled since the page last got one, so it takes a
    // new seed and the current token. With equal tokens the page is rendered with the seed it had.
    if (old.seedValidationToken != m_rerollToken) {
        old.randSeed = textbridge::newRandomSeed();
        old.seedValidationToken = m_rerollToken;
    }
    // A missing id is stored in the old record, because pageReplacing copies it from there.
    if (old.docId.isEmpty())
        old.docId = newDocumentId();
    m_currentDocId = old.docId;
    loadDocumentInternal(
        old.inputFile, old.mergeRowNumber, old.randSeed, false, old.illustratorRescaleRequested, false);

    // pageReplacing finishes reading from old before the assignment destroys it. Nothing may use
    // old after this line.
    m_pages[std::size_t(index)] = pageReplacing(old);
}

// Takes the freshly rendered content from the live document and the page's identity, source, seed
// and placement from the old record. It must be called while the live members still describe that
// page. Key orders are merged, so an order the page already had goes into the new one.
std::unique_ptr<PageSnapshot> svgConverter::pageReplacing(const PageSnapshot &old)
{
    std::unique_ptr<PageSnapshot> page = pageFromCurrentDocument();
    page->docId = old.docId;
    page->inputFile = old.inputFile;
    page->mergeRowNumber = old.mergeRowNumber;
    page->randSeed = old.randSeed;
    page->seedValidationToken = old.seedValidationToken;
    page->scale = old.scale;
    page->xOffset = old.xOffset;
    page->yOffset = old.yOffset;
    page->rotation = old.rotation;
    // The layout undo steps of the page stay attached to it.
    page->contextId = old.contextId;
    page->colorOrder = mergedOrder(old.colorOrder, page->colorOrder);
    page->layerOrder = mergedOrder(old.layerOrder, page->layerOrder);
    page->groupOrder = mergedOrder(old.groupOrder, page->groupOrder);
    return page;
}

// Makes the record the live document: geometry and members first, then models and generator, then
// signals, then a check whether a text page is out of date, and placement last. Some outdated
// pages leave early, and the method called for them takes over from there.
void svgConverter::restoreFromSnapshot(int index)
{
    PageSnapshot *page = pageAt(index);
    if (!page)
        return;
    QElapsedTimer clock;
    clock.start();

    // The swap exchanges both sides, so the outgoing geometry must already be back in its own
    // record, as setActiveFileIndex sees to. Otherwise it would end up in this page's record.
    if (page->grouping) {
        m_grouping->swapContents(*page->grouping);
        applySkipMasks();
    } else {
        m_grouping->clearContents();
    }
    m_image = page->image;

    m_inputFile = page->inputFile;
    m_loadedFileString = page->loadedFileString;
    m_outputFile = page->outputFile;
    m_loadedFileWidth = page->loadedFileWidth;
    m_loadedFileHeight = page->loadedFileHeight;
    const auto &b = page->artworkBounds;
    m_artworkBounds = {b[0], b[1], b[2], b[3]};
    m_hasLayers = page->hasLayers;
    // m_group is kept from page to page, so it can still say Layers on a page that has none. It is
    // corrected before setRenderGroup reads it further down.
    if (m_group == RvToolAssignmentManager::Layers && !m_hasLayers) {
        m_group = RvToolAssignmentManager::Colors;
        emit groupChanged(m_group);
    }
    m_documentText = page->documentText;
    m_storedOriginalPath = page->originalPath;
    m_currentDocId = page->docId;
    m_currentDocumentKind = page->documentKind;
    // Old and new values can only be compared before the assignments below.
    const bool rescaleChanged = m_illustratorRescaleState != page->illustratorScaling
        || m_requestIllustratorRescale != page->illustratorRescaleRequested;
    m_illustratorRescaleState = page->illustratorScaling;
    m_requestIllustratorRescale = page->illustratorRescaleRequested;

    if (m_textDocument) {
        // A text page with an empty body is cleared just like a page of another kind.
        if (page->documentText == TextDocument && !page->textBodyString.isEmpty())
            m_textDocument->restoreSvg(page->textBodyString.toStdString(), page->textDocumentFontSize);
        else
            m_textDocument->clear();
        emit documentFontSizeChanged(static_cast<float>(m_textDocument->fontSize()));
    }
    emit textOverflowScaleChanged();

    m_documentWarnings.clear();
    if (m_image && (m_image->flags & NSVG_FLAG_HAS_TEXT))
        m_documentWarnings.insert(0);
    if (m_image && (m_image->flags & NSVG_FLAG_HAS_IMAGE))
        m_documentWarnings.insert(1);
    emit warningsChanged();
    const qint64 membersMs = clock.elapsed();

    m_camodel->replaceIfDifferent(page->colorOrder);
    m_lamodel->replaceIfDifferent(page->layerOrder);
    m_gamodel->replaceIfDifferent(page->groupOrder);
    if (RvToolAssignmentManager *manager = assignmentManager()) {
        manager->setGroupingOrder(RvToolAssignmentManager::Colors, page->colorOrder);
        manager->setGroupingOrder(RvToolAssignmentManager::Layers, page->layerOrder);
        manager->setGroupingOrder(RvToolAssignmentManager::Groups, page->groupOrder);
    }

    m_generator.setDocument(page->image);
    // Filled once from the image's linked list. The pointers are good only as long as the image
    // exists.
    if (page->shapes.empty() && page->image) {
        for (NSVGshape *shape = page->image->shapes; shape; shape = shape->next)
            page->shapes.push_back(shape);
    }
    m_generator.shapes = page->shapes;
    m_outputDir = QDir(withoutExtension(page->inputFile));

    m_grouping->setRenderGroup(static_cast<unsigned>(m_group));
    emit loadedFileStringChanged(m_loadedFileString);
    emit outputFileChanged(m_outputFile);
    emit loadedFileWidthChanged(m_loadedFileWidth);
    emit loadedFileHeightChanged(m_loadedFileHeight);
    emit hasLayersChanged(m_hasLayers);
    emit documentTextChanged(m_documentText);
    emit groupingIntChanged(m_group);
    emit camodelChanged();
    emit lamodelChanged();
    emit gamodelChanged();
    emit activeCollectionModelChanged();
    if (rescaleChanged)
        emit illustratorRescaleOfferedChanged();
    qCInfo(logSvg) << "restore detail: members" << membersMs << "ms, models+signals"
                   << clock.elapsed() - membersMs << "ms";

    // Content means an image with at least one shape. The signal marks a change only, so going
    // from one filled page to another stays silent.
    const bool hadContent = m_hasContent;
    m_hasContent = m_image && m_image->shapes;
    if (m_hasContent != hadContent)
        emit contentStateChanged();

    // A text page drawn under other settings, seed or merge data is drawn again.
    if (page->documentText != NoText && !page->contentDigest.isEmpty()) {
        bool stale = false;
        const int flowDoc = inFlowMode() ? docIndexForCell(index) : -1;
        if (inFlowMode()) {
            // In flow mode the token belongs to the document the page is part of; a cell with no
            // document is measured against m_rerollToken.
            const std::int32_t token
                = flowDoc >= 0 ? m_matrix->documents()[std::size_t(flowDoc)].rerollToken : m_rerollToken;
            stale = page->seedValidationToken != token;
        } else if (page->seedValidationToken != m_rerollToken) {
            // The new seed is stored at once because the render further down draws with
            // page->randSeed.
            page->randSeed = textbridge::newRandomSeed();
            page->seedValidationToken = m_rerollToken;
            stale = true;
        }
        const QByteArray digest = contentDigestFor(m_currentDocId);
        stale = stale || page->contentDigest != digest;
        // The CSV hash comes last, since it needs the merge preflight first. A page already known
        // to be out of date skips that work, and so does one with no hash.
        if (!stale && !page->csvHash.isEmpty()) {
            ensureMergePreflight();
            // Fetched again by index, so the code doesn't depend on the old pointer surviving the
            // preflight.
            page = pageAt(index);
            if (!page)
                return;
            stale = page->csvHash != csvHashForSnapshot();
        }
        // A flow merge lays out just the document this page belongs to, or the active one if the
        // cell has none.
        if (stale && m_documentMode == FlowMerge) {
            repaginateMatrixDocument(flowDoc >= 0 ? flowDoc : activeDocIndex());
            return;
        }
        if (stale && m_documentMode == FlowDocument) {
            repaginateFlowDocument();
            return;
        }
        if (stale && page->documentText == TextDocument) {
            rerenderPageInPlace(index);
            return;
        }
        if (stale) {
            // The id is remembered because the slot may hold another page once the render is over.
            // The new digest must go only to the page that was drawn.
            const int contextId = page->contextId;
            renderFromSvg(false, page->randSeed);
            page = pageAt(index);
            if (!page || page->contextId != contextId)
                return;
            // With the current digest the next restore finds the page up to date, and the changed
            // flag makes the next parking write a new file.
            page->contentDigest = contentDigestFor(m_currentDocId);
            page->changed = true;
        }
    }

    page->state = PageSnapshot::Active;
    const qint64 calcStart = clock.elapsed();
    restorePlacementFrom(*page);
    const qint64 calcMs = clock.elapsed() - calcStart;
    emit pageStateChanged();
    qCInfo(logSvg) << "restore tail: calc" << calcMs << "ms, positioning+signals"
                   << clock.elapsed() - calcStart << "ms";
    if (inFlowMode())
        rebuildEmptyFlowCell(index);
}

// Puts the page's own scale, offsets and rotation into the settings. Without settings there is
// nothing to restore.
void svgConverter::restorePlacementFrom(const PageSnapshot &page)
{
    if (!m_settings)
        return;
    // Comes before the setters, so the page's stored values have the last word.
    recomputePlacement();
    {
        // Signals are blocked while the three values go in one by one, so listeners don't meet the
        // new scale together with old offsets. The block ends before notifyPlacementRestored,
        // which would be muted too if it stood inside.
        const QSignalBlocker quiet(m_settings);
        m_settings->setSvgScale(page.scale);
        m_settings->setSvgXoffset(page.xOffset);
        m_settings->setSvgYoffset(page.yOffset);
    }
    m_settings->notifyPlacementRestored();
    m_settings->setSvgRotation(page.rotation);
    calculateTargetCenter();
    emit scaleUpdated(std::round(m_settings->svgScale() * 100.0f));
    emitOffsets();
}

// ---- Keeping the active page's record in step ----

void svgConverter::syncActivePositioningToSnapshot()
{
    PageSnapshot *page = pageAt(m_activeFileIndex);
    if (!page || !m_settings)
        return;
    page->scale = m_settings->svgScale();
    page->xOffset = m_settings->svgXoffset();
    page->yOffset = m_settings->svgYoffset();
    page->rotation = m_settings->svgRotation();
    // Set even if the values are the same as before, so the next parkSnapshot writes the file
    // again.
    page->changed = true;
}

// Only copies the lists out of the models and leaves the changed flag alone. During a switch the
// positioning sync has already set it, if there are settings.
void svgConverter::syncActiveGroupingOrderToSnapshot()
{
    PageSnapshot *page = pageAt(m_activeFileIndex);
    if (!page)
        return;
    page->colorOrder = m_camodel->keys();
    page->layerOrder = m_lamodel->keys();
    page->groupOrder = m_gamodel->keys();
}

void svgConverter::markActiveSnapshotChanged()
{
    PageSnapshot *page = pageAt(m_activeFileIndex);
    if (!page)
        return;
    page->changed = true;
    // restoreFromSnapshot compares both hashes on text pages. Left at their old values, they would
    // make it redraw a page that is up to date.
    if (m_documentText != NoText) {
        page->contentDigest = contentDigestFor(m_currentDocId);
        page->csvHash = csvHashForSnapshot();
    }
}

QByteArray svgConverter::csvHashForSnapshot() const
{
    // A merge without fields only sets the page count: the CSV doesn't shape the page.
    return expectedCsvHash();
}

// Gives -1 for an index without a page.
int svgConverter::snapshotIdAt(int index) const
{
    const PageSnapshot *page = pageAt(index);
    return page ? page->contextId : -1;
}

// Drops a parked page's file, so the next activation has to find or render its content again.
// Placement and key orders stay in the record, and pageReplacing hands them to the newly rendered
// page. Pages in other states aren't touched.
void svgConverter::evictParkedSnapshot(int index)
{
    PageSnapshot *page = pageAt(index);
    if (!page || page->state != PageSnapshot::Parked)
        return;
    if (!page->cacheFilePath.isEmpty() && QFileInfo::exists(page->cacheFilePath)
        && !QFile::remove(page->cacheFilePath))
        qCWarning(logSvg) << "evictParkedSnapshot: could not remove" << page->cacheFilePath;
    page->cacheFilePath.clear();
    page->state = PageSnapshot::Empty;
    page->changed = false;
}

// Parks the active page as a switch does, then drops the records while their cache files stay on
// disk.
void svgConverter::releasePagesKeepingCacheFiles()
{
    if (PageSnapshot *outgoing = pageAt(m_activeFileIndex)) {
        // The live geometry must be back in the record before parkSnapshot writes it.
        if (outgoing->grouping)
            outgoing->grouping->swapContents(*m_grouping);
        parkSnapshot(m_activeFileIndex, -1);
    }
    m_image.reset();
    // Emptied paths keep the page destructor from removing the files.
    for (const std::unique_ptr<PageSnapshot> &page : m_pages)
        page->cacheFilePath.clear();
    m_pages.clear();
}

// Makes parked pages load afresh. Unlike evictParkedSnapshot it removes no page's file one by one:
// the merge caches go together, and the records just forget their paths. The active page keeps its
// content.
void svgConverter::invalidateParkedSnapshots()
{
    m_snapshotCache.removeMergeCaches();
    for (const std::unique_ptr<PageSnapshot> &page : m_pages) {
        if (page && page->state == PageSnapshot::Parked) {
            page->state = PageSnapshot::Empty;
            page->cacheFilePath.clear();
        }
    }
}
