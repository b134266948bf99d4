// The page switch: the outgoing page is parked in its cache file, the
// incoming one is read back (or rendered again from its source) and the
// controller shows it. Exactly one page holds geometry at a time.
#include "document/PageSwitch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/DataMerge.h"
#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/LiveDocument.h"
#include "document/LoadTransaction.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/SnapshotCache.h"
#include "document/TextDocumentRender.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextSeeds.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

// Clears the activation mark however the switch ends.
struct ActivationScope
{
    DocumentPages &pages;
    explicit ActivationScope(DocumentPages &p)
        : pages(p)
    {
        // While the mark is set, PageSwitch::setActiveIndex drops any further request, such as one
        // made by a handler that runs during the switch.
        pages.setActivationInProgress(true);
    }
    ~ActivationScope() { pages.setActivationInProgress(false); }
    // A copy would clear the mark at its own end, possibly while the switch is still running.
    ActivationScope(const ActivationScope &) = delete;
    ActivationScope &operator=(const ActivationScope &) = delete;
};

// An order kept from before is merged with the current one; without an earlier order the current
// one stands as it is.
QStringList mergedOrder(const QStringList &earlier, const QStringList &current)
{
    return earlier.isEmpty() ? current
                             : rv::tools::RvToolAssignmentManager::mergeGroupingOrder(earlier, current);
}

}  // namespace

PageSwitch::PageSwitch(Ties ties, LiveDocument &live, DocumentPages &pages, DocumentContext &context,
    SnapshotCache &cache, const MergeRows &rows, FlowMatrix &matrix, DocumentLoader &loader,
    rv::renderer::BezierGrouping *grouping, const CollectionModelManager &colors,
    const CollectionModelManager &layers, const CollectionModelManager &groups)
    : m_ties(std::move(ties))
    , m_live(live)
    , m_pages(pages)
    , m_context(context)
    , m_cache(cache)
    , m_rows(rows)
    , m_matrix(matrix)
    , m_loader(loader)
    , m_grouping(grouping)
    , m_colors(colors)
    , m_layers(layers)
    , m_groups(groups)
{ }

PageSwitch::~PageSwitch() = default;

// The document id is in the context before the signal goes out, so receivers find the page's
// document there. rerenderEmptyPage captures the result as soon as this returns, so the receiver
// has to load during the emit; a queued connection would come too late.
void PageSwitch::loadPageSource(const PageSnapshot &page)
{
    m_context.setDocId(page.docId);
    emit pageSourceOpenRequested(
        page.inputFile, page.mergeRowNumber, page.randSeed, page.illustratorRescaleRequested);
}

// Second step of construction. These pointers are used without a null check, for example in
// contentDigestFor and restore, so this has to run before the first page is switched, activated or
// restored.
void PageSwitch::attach(DataMerge &dataMerge, ArtworkPlacement &placement, FlowPagination &pagination,
    FlowBackgroundRender &background, ActivePageRender &render, const TextDocumentRender &textRender)
{
    m_dataMerge = &dataMerge;
    m_placement = &placement;
    m_pagination = &pagination;
    m_background = &background;
    m_render = &render;
    m_textRender = &textRender;
}

QByteArray PageSwitch::contentDigestFor(const QString &docId) const
{
    return m_textRender->contentDigestFor(docId);
}

void PageSwitch::noteUserInteraction()
{
    // User activity keeps the idle background renderer of flowed pages waiting.
    if (m_pages.inFlowMode())
        m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

void PageSwitch::setActiveIndex(int index)
{
    // Runs before the checks, so a request for the page already shown counts as user activity too.
    noteUserInteraction();
    if (!m_pages.at(index) || index == m_pages.activeIndex())
        return;
    if (m_pages.activationInProgress()) {
        // The request is dropped, not queued: the caller has to ask again once the running switch
        // is over.
        qCWarning(rvsvgcore::logSvg) << "setActiveFileIndex(" << index
                                     << ") dropped: activation in progress (current:" << m_pages.activeIndex()
                                     << ")";
        return;
    }

    {
        LoadTransaction transaction(m_loader, LoadTransaction::Render);
        {
            // This inner block ends before activeFileIndexChanged is emitted, so the mark is
            // already cleared when handlers run and a switch they ask for is not dropped. The load
            // transaction stays open until they are done.
            ActivationScope activating(m_pages);
            QElapsedTimer clock;
            clock.start();

            const int oldIndex = m_pages.activeIndex();
            if (PageSnapshot *outgoing = m_pages.at(oldIndex)) {
                // Placement and list orders are copied from the live objects into the record now,
                // before park() writes it and before the incoming page replaces them.
                syncActivePositioning();
                syncActiveGroupingOrder();
                // The live curves move into the page by a swap, without copying, so that park()
                // finds them there. A page with no grouping has nowhere to take them, so the live
                // ones are emptied.
                if (outgoing->grouping)
                    outgoing->grouping->swapContents(*m_grouping);
                else
                    m_grouping->clearContents();
                park(oldIndex, -1);
                m_live.releaseImage();
            }
            const qint64 outgoingMs = clock.elapsed();
            m_pages.setActiveIndex(index);
            activate(index);
            const qint64 activatedMs = clock.elapsed();
            restore(index);
            const qint64 totalMs = clock.elapsed();

            // The clock runs through, so the steps are differences: readings of 12, 20 and 35 ms
            // are logged as outgoing 12, activate 8, restore 15, total 35.
            qCInfo(rvsvgcore::logSvg)
                << "pageSwitch" << oldIndex << "->" << index << ": outgoing" << outgoingMs << "ms, activate"
                << activatedMs - outgoingMs << "ms, restore" << totalMs - activatedMs << "ms, total"
                << totalMs << "ms";
        }
        emit activeFileIndexChanged(m_pages.activeIndex());
        transaction.commit();
    }
}

// Touches only an Active page, so repeating it on a parked one does nothing. When the write fails,
// the state is not changed here.
void PageSwitch::park(int index, int pageInDoc)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page || page->state != PageSnapshot::Active)
        return;
    // The shortcut without writing needs all three: no change, a known file, and that file still
    // on disk. If the file has been deleted meanwhile, the page is written again.
    if (!page->changed && !page->cacheFilePath.isEmpty() && QFileInfo::exists(page->cacheFilePath)) {
        page->releaseLoadedContent();
        page->state = PageSnapshot::Parked;
        return;
    }
    if (!m_cache.write(*page, index, m_pages.mode(), pageInDoc))
        qCWarning(rvsvgcore::logSvg) << "Failed to serialize snapshot" << index
                                     << "; leaving as Active for retry";
}

// Gets content for the page by the cheapest way that still holds: what is loaded, its own cache
// file, the flow layout, another matching merge file, and last a render from source. Each check
// that fails sets the page to Empty, which sends it on to the next way. Showing the page is left
// to restore().
void PageSwitch::activate(int index)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page || page->placeholder)
        return;
    SnapshotCache &cache = m_cache;
    // Forgets the file without deleting it, so findMergeCache below may still come upon it by its
    // name.
    const auto emptyPage = [](PageSnapshot &p) {
        p.state = PageSnapshot::Empty;
        p.cacheFilePath.clear();
    };
    // An Active page that has no image has nothing to show, so it takes the way of an empty one.
    if (page->state == PageSnapshot::Active && !page->image)
        emptyPage(*page);
    // A flowed page drawn before its document's seeds were rerolled is laid out again.
    if (const int doc = m_pages.inFlowMode() ? m_matrix.docIndexForCell(index) : -1; doc >= 0
        && page->state == PageSnapshot::Parked
        && page->seedValidationToken != m_matrix.documents()[std::size_t(doc)].rerollToken)
        emptyPage(*page);

    if (page->state == PageSnapshot::Parked) {
        // A merge page's file name says what it was rendered from.
        if (page->mergeRowNumber >= 0) {
            // Comparing the name avoids reading a file drawn from other text or other merge data:
            // an unreadable name, a different digest or a different CSV hash each rule it out.
            const auto name = SnapshotCache::parseMergeCacheName(QFileInfo(page->cacheFilePath).fileName());
            if (!name.valid || name.digest != contentDigestFor(page->docId)
                || name.csvHash != m_rows.expectedCsvHash())
                emptyPage(*page);
        }
    }
    if (page->state == PageSnapshot::Parked) {
        QElapsedTimer clock;
        clock.start();
        const qint64 bytes = QFileInfo(page->cacheFilePath).size();
        if (cache.read(*page)) {
            qCInfo(rvsvgcore::logSvg)
                << "activate: deserialize" << clock.elapsed() << "ms (" << bytes / 1024 << "KiB)";
            return;
        }
        qCWarning(rvsvgcore::logSvg) << "Failed to deserialize snapshot" << index
                                     << ", will re-render from source";
        emptyPage(*page);
    }
    // A page that is still loaded ends here; only empty ones go on to be filled.
    if (page->state != PageSnapshot::Empty)
        return;
    if (m_pages.inFlowMode()) {
        m_pagination->activatePage(index);
        return;
    }

    if (page->mergeRowNumber >= 0) {
        // The search goes by row, text digest and CSV hash, not by page, so any earlier render of
        // the same combination will do.
        const QString found = cache.findMergeCache(
            page->mergeRowNumber, contentDigestFor(page->docId), m_rows.expectedCsvHash());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            if (cache.read(*page))
                return;
            qCWarning(rvsvgcore::logSvg) << "Merge cache file" << found
                                         << "passed hash check but failed deserialization; re-rendering";
            emptyPage(*page);
        }
    }
    rerenderEmptyPage(index);
}

void PageSwitch::rerenderEmptyPage(int index)
{
    auto &pages = m_pages;
    PageSnapshot &old = *pages[std::size_t(index)];
    // Differing tokens mean that a reroll was asked for since this page got its seed. It draws one
    // new seed and takes over the token, so it keeps that seed until the next reroll.
    if (old.seedValidationToken != m_context.rerollToken()) {
        old.randSeed = rv::text::newRandomSeed();
        old.seedValidationToken = m_context.rerollToken();
    }
    if (old.docId.isEmpty())
        old.docId = DocumentPages::newDocumentId();
    loadPageSource(old);

    // old refers to the page in this very slot. pageReplacing reads it before the assignment
    // destroys it; afterwards the reference is dangling and must not be used.
    pages[std::size_t(index)] = pageReplacing(old);
}

// The content comes from the live state through capture(), while identity, seed and placement are
// carried over from the old page. The rendering would otherwise reset what the user had set for
// this page.
std::unique_ptr<PageSnapshot> PageSwitch::pageReplacing(const PageSnapshot &old)
{
    std::unique_ptr<PageSnapshot> page = m_ties.capture();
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

// Shows the page, then checks whether its text was drawn from the present settings, seed and data.
// The paths that lay out the document or redraw the page elsewhere return early and skip the tail
// below. The page pointer is fetched again after calls that may change the pages.
void PageSwitch::restore(int index)
{
    PageSnapshot *page = m_pages.at(index);
    if (!page)
        return;
    QElapsedTimer clock;
    clock.start();
    m_ties.show(*page);

    // A text page drawn under other settings, seed or merge data is drawn again.
    if (page->documentText != DocumentKinds::NoText && !page->contentDigest.isEmpty()) {
        bool stale = false;
        // Stays -1 outside flow mode and for a cell that belongs to no document; the reroll token
        // of the context is used then.
        const int flowDoc = m_pages.inFlowMode() ? m_matrix.docIndexForCell(index) : -1;
        if (m_pages.inFlowMode()) {
            const std::int32_t token = flowDoc >= 0 ? m_matrix.documents()[std::size_t(flowDoc)].rerollToken
                                                    : m_context.rerollToken();
            stale = page->seedValidationToken != token;
        } else if (page->seedValidationToken != m_context.rerollToken()) {
            // Outside flow mode the page gets its new seed right here, ready for the redraw below.
            // A flowed page is only marked stale, as its whole document is laid out again.
            page->randSeed = rv::text::newRandomSeed();
            page->seedValidationToken = m_context.rerollToken();
            stale = true;
        }
        const QByteArray digest = contentDigestFor(m_context.docId());
        stale = stale || page->contentDigest != digest;
        if (!stale && !page->csvHash.isEmpty()) {
            // The expected CSV hash is needed only when seed and digest have not settled the
            // matter, so the preflight is spared for pages already known to be stale.
            m_dataMerge->ensurePreflight();
            page = m_pages.at(index);
            if (!page)
                return;
            stale = page->csvHash != m_rows.expectedCsvHash();
        }
        if (stale && m_pages.mode() == DocumentKinds::FlowMerge) {
            m_background->repaginateDocument(flowDoc >= 0 ? flowDoc : m_matrix.activeDocIndex());
            return;
        }
        if (stale && m_pages.mode() == DocumentKinds::FlowDocument) {
            m_pagination->repaginateDocument();
            return;
        }
        if (stale && page->documentText == DocumentKinds::TextDocument) {
            m_ties.rerenderInPlace(index);
            return;
        }
        if (stale) {
            // The context id tells whether the slot still holds the same page after the render;
            // another page must not receive this one's digest.
            const int contextId = page->contextId;
            m_render->render(false, page->randSeed);
            page = m_pages.at(index);
            if (!page || page->contextId != contextId)
                return;
            // With the present digest recorded, the next restore does not find the page stale on
            // that account, and the changed mark makes park() write the new drawing.
            page->contentDigest = contentDigestFor(m_context.docId());
            page->changed = true;
        }
    }

    page->state = PageSnapshot::Active;
    const qint64 calcStart = clock.elapsed();
    if (m_context.settings()) {
        // The computed placement comes first so that the values stored with the page have the last
        // word.
        m_placement->recomputePlacement();
        applyPlacement(page->scale, page->xOffset, page->yOffset, page->rotation);
    }
    const qint64 calcMs = clock.elapsed() - calcStart;
    emit pageStateChanged();
    qCInfo(rvsvgcore::logSvg) << "restore tail: calc" << calcMs << "ms, positioning+signals"
                              << clock.elapsed() - calcStart << "ms";
    if (m_pages.inFlowMode())
        m_pagination->rebuildEmptyCell(index);
}

void PageSwitch::applyPlacement(float scale, float xOffset, float yOffset, int rotation)
{
    rv::settings::JSettings *settings = m_context.settings();
    {
        // Blocks the signals of the three setters, so listeners do not see the new scale with the
        // old offsets. They are told once through notifyPlacementRestored(), after the block has
        // ended. The rotation is set outside it, so its own signal still goes out. The settings
        // must not be null; restore() checks that.
        const QSignalBlocker quiet(settings);
        settings->setSvgScale(scale);
        settings->setSvgXoffset(xOffset);
        settings->setSvgYoffset(yOffset);
    }
    settings->notifyPlacementRestored();
    settings->setSvgRotation(rotation);
    emit placementRestored();
}

// ---- Keeping the active page's record in step ----

void PageSwitch::syncActivePositioning()
{
    PageSnapshot *page = m_pages.at(m_pages.activeIndex());
    rv::settings::JSettings *settings = m_context.settings();
    if (!page || !settings)
        return;
    page->scale = settings->svgScale();
    page->xOffset = settings->svgXoffset();
    page->yOffset = settings->svgYoffset();
    page->rotation = settings->svgRotation();
    // Set without comparing old and new values, so a park() after this goes through
    // SnapshotCache::write and not through the shortcut for unchanged pages.
    page->changed = true;
}

void PageSwitch::syncActiveGroupingOrder()
{
    PageSnapshot *page = m_pages.at(m_pages.activeIndex());
    if (!page)
        return;
    // The models follow the page on show, so the orders have to be taken before another page is
    // shown. Unlike the positioning, this does not mark the page as changed.
    page->colorOrder = m_colors.keys();
    page->layerOrder = m_layers.keys();
    page->groupOrder = m_groups.keys();
}

void PageSwitch::markActiveChanged()
{
    PageSnapshot *page = m_pages.at(m_pages.activeIndex());
    if (!page)
        return;
    page->changed = true;
    // Recording the present digest and CSV hash makes restore() treat the edited page as drawn
    // from the current text and data, so the edit is not lost to a redraw.
    if (m_context.hasText()) {
        page->contentDigest = contentDigestFor(m_context.docId());
        page->csvHash = m_rows.expectedCsvHash();
    }
}

int PageSwitch::snapshotIdAt(int index) const
{
    const PageSnapshot *page = m_pages.at(index);
    // -1 tells the caller that there is no page at this index.
    return page ? page->contextId : -1;
}

void PageSwitch::evictParked(int index)
{
    PageSnapshot *page = m_pages.at(index);
    // Other states are left alone: an Active page still has its content in memory, and an Empty
    // one has nothing to drop.
    if (!page || page->state != PageSnapshot::Parked)
        return;
    if (!page->cacheFilePath.isEmpty() && QFileInfo::exists(page->cacheFilePath)
        && !QFile::remove(page->cacheFilePath))
        qCWarning(rvsvgcore::logSvg) << "evictParkedSnapshot: could not remove" << page->cacheFilePath;
    // Done even when the file could not be removed: the page forgets it and is filled anew at its
    // next activation.
    page->cacheFilePath.clear();
    page->state = PageSnapshot::Empty;
    page->changed = false;
}

void PageSwitch::releasePagesKeepingCacheFiles()
{
    const int active = m_pages.activeIndex();
    if (PageSnapshot *outgoing = m_pages.at(active)) {
        // The live curves go into the page first so that park() can write them. Placement and
        // orders are not synced here, so an unchanged page can take the shortcut and keep its
        // existing file.
        if (outgoing->grouping)
            outgoing->grouping->swapContents(*m_grouping);
        park(active, -1);
    }
    m_live.releaseImage();
    // Emptied paths keep the page destructor from removing the files.
    auto &pages = m_pages;
    for (const std::unique_ptr<PageSnapshot> &page : pages)
        page->cacheFilePath.clear();
    pages.clear();
}

void PageSwitch::invalidateParked()
{
    m_cache.removeMergeCaches();
    for (const std::unique_ptr<PageSnapshot> &page : m_pages) {
        // Only parked pages depend on the cache files; the active one keeps its loaded content. An
        // emptied page is filled again when activate() next reaches it.
        if (page && page->state == PageSnapshot::Parked) {
            page->state = PageSnapshot::Empty;
            page->cacheFilePath.clear();
        }
    }
}

}  // namespace rv::document
