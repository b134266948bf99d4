// Flowed text documents: the text each document is flowed from (resolved,
// cached and kept alive through the flow digest file), one page rendered from
// a start word, the discovery of further pages and the single flow document.
#include "document/FlowPagination.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/InputSourceStore.h"
#include "document/LiveDocument.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeFacts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "document/SnapshotCache.h"
#include "document/TextDocumentRender.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/TextRenderSettings.h"
#include "text/ResolvedTextStore.h"
#include "text/TextContent.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

// Flows the text of a document into pages, one start word at a time. documentText resolves the
// text, or takes it from the cache, and renderPage lays out one page of it and returns the word
// where the next page begins. renderDocumentPages chains those words to discover pages, and keeps
// the document table, the flat page list and the render error cells in step as it inserts.
// rebuildDocumentTable starts the single document afresh, and repaginateDocument wraps it to bring
// the reader back to the same place. activatePage and rebuildEmptyCell redraw single cells from
// their recorded start word and seed.
constexpr int kOverflowMultiplePages = 4;
constexpr int kFlowPageMode = 1;

// The texts shown keep the controller's translation context.
QString controllerTr(const char *text)
{
    return QCoreApplication::translate("svgConverter", text);
}

}  // namespace

FlowPagination::FlowPagination(DocumentPages &pages, const DocumentContext &context, LiveDocument &live,
    Concerns concerns, rv::renderer::BezierGrouping *grouping, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_live(live)
    , m_cache(concerns.cache)
    , m_pageSwitch(concerns.pageSwitch)
    , m_matrix(concerns.matrix)
    , m_texts(concerns.texts)
    , m_textRender(concerns.textRender)
    , m_content(concerns.content)
    , m_guard(concerns.guard)
    , m_merge(concerns.merge)
    , m_dataMerge(concerns.dataMerge)
    , m_sources(concerns.sources)
    , m_grouping(grouping)
    , m_ties(std::move(ties))
{ }

FlowPagination::~FlowPagination() = default;

// The document table is not touched here. Cell numbers held elsewhere, such as the active index
// and the render error cells, refer to the old list, so rebuildDocumentTable resets them right
// after this call.
void FlowPagination::dropAllPages()
{
    m_live.releaseImage();
    m_grouping->clearContents();
    m_pages.clear();
    emit allPageStepsDropped();
}

// Moves the live curves into the record of page 0 by a swap, so nothing is copied and the live
// grouping receives whatever the record held. The page list must not be empty, since front() is
// taken unchecked.
void FlowPagination::parkLiveInFirstPage()
{
    PageSnapshot &first = *m_pages.front();
    // The swap needs a target, and a page without a grouping gets an empty one, which leaves the
    // live grouping empty afterwards.
    if (!first.grouping)
        first.grouping = std::make_unique<rv::renderer::BezierGrouping>();
    first.grouping->swapContents(*m_grouping);
    m_pageSwitch.park(0, 0);
    m_live.releaseImage();
}

void FlowPagination::finishLoadProgress()
{
    if (LoadProgressHelper *progress = m_context.loadProgress())
        progress->finish();
}

// ---- Seeds ----

FlowDocumentEntry FlowPagination::seedForRow(int row) const
{
    return m_texts.seedForRow(row, m_context.rerollToken(), m_merge.seedBase());
}

// ---- The text of a document ----

bool FlowPagination::unmergedPreview() const
{
    // True while merging is switched on but its preview is off, unless a final render or merged
    // output is under way. The result goes into the text key, so a text with its fields unmerged
    // is not taken for the merged one.
    const rv::settings::JSettings *settings = m_context.settings();
    return settings && settings->textDataMergeEnabled() && !settings->textPreviewMerge()
        && !m_finalRenderActive && !m_guard.state().mergedForOutput;
}

std::pair<int, bool> FlowPagination::rowAndIntent(int doc) const
{
    // Without a table the row is computed from the settings, and the false tells textKey that no
    // explicit merge intent was given. Each document takes maxFutureOffset + 1 rows: with a start
    // row of 1 and an offset of 2, document 2 begins at row 1 + 2 * 3 = 7.
    if (m_matrix.documents().empty()) {
        const rv::settings::JSettings *settings = m_context.settings();
        const MergePreflightFacts &facts = m_merge.facts();
        if (settings && settings->textDataMergeEnabled() && facts.hasRun && facts.csvValid)
            return {settings->textDataRowStart() + doc * (facts.maxFutureOffset + 1), false};
        return {-1, false};
    }
    // With a table the intent is explicit. An index out of range gives row -1, which documentText
    // reads as merging off.
    const bool valid = doc >= 0 && std::size_t(doc) < m_matrix.documents().size();
    return {valid ? m_matrix.documents()[std::size_t(doc)].row : -1, true};
}

FlowTextKey FlowPagination::textKey(int row, bool explicitIntent, bool merge)
{
    // Builds the key under which a resolved text is cached. Early returns hand back a key whose
    // valid flag was never set here, as it is set last, once the other fields are filled.
    FlowTextKey key;
    if (!m_context.settings())
        return key;
    // These calls come before the merge facts are read below, because the CSV hash and the
    // signature token fact both enter the key.
    if (merge)
        m_dataMerge.ensurePreflight();
    else
        m_dataMerge.ensureSignatureTokensFact();
    const std::optional<std::int32_t> revision = m_content.templates().revision(0);
    if (!revision)
        return key;
    // Three cases are told apart: 0 states no intent, Given alone states that merging is off, and
    // Given with On states that it is on.
    const int flags = explicitIntent
        ? ContentResolution::kMergeFlagGiven | (merge ? ContentResolution::kMergeFlagOn : 0)
        : 0;
    const rv::text::ResolvedTextKey effective = m_content.effectiveRowSeed(0, row, flags);
    rv::settings::TextRenderSettings settings = m_textRender.settings();
    const MergePreflightFacts &facts = m_merge.facts();
    settings.dataMergeEnabled = merge;
    key.docIndex = effective.docId;
    key.effectiveRow = effective.row;
    key.templateRevision = static_cast<std::uint32_t>(*revision);
    // Unmerged text leaves the hash empty, so this field does not change with the CSV when the
    // text takes nothing from it.
    key.csvHash = merge ? facts.csvHash : QByteArray();
    key.resolvedContentKey = rv::text::resolvedContentKey(
        rv::text::textRenderRequestFrom(settings), effective.row, facts.usesSignatureTokens);
    key.unmergedPreview = unmergedPreview();
    key.valid = true;
    return key;
}

// Returns null when no text could be had, so callers check before use. The lambda takes its row by
// value and does the resolving on behalf of the text store.
const std::string *FlowPagination::documentText(int doc)
{
    const auto [row, explicitIntent] = rowAndIntent(doc);
    const rv::settings::JSettings *settings = m_context.settings();
    // Once a table exists the row alone decides: row -1 means no merge even if the setting is on.
    // The setting counts only while there is no table.
    const bool merge = explicitIntent ? row >= 0 : (settings && settings->textDataMergeEnabled());
    const FlowTextKey key = textKey(row, explicitIntent, merge);
    return m_texts.text(doc, key, [this, row = row, merge](std::string &svg, bool &resolved) {
        return resolveText(row, merge, svg, resolved);
    });
}

// Produces the SVG text by one of three routes: the stored template for an unmerged preview, the
// resolved content, or the live document as a last resort. The resolved flag becomes true on the
// second route only, and an empty SVG counts as failure on each of them.
bool FlowPagination::resolveText(int row, bool merge, std::string &svg, bool &resolved)
{
    // Must come first: success also guarantees that the text document handler used below is not
    // null.
    if (!ensureContentLive())
        return false;
    rv::text::TextDocumentHandler *document = m_textRender.document();
    document->rebuildSvgBody();
    resolved = false;
    if (unmergedPreview()) {
        const rv::text::TextContent *stored = m_content.templates().find(0);
        svg = stored ? document->generateSvgFor(*stored) : document->generateSvg();
        return !svg.empty();
    }
    const int flags = ContentResolution::kMergeFlagGiven | (merge ? ContentResolution::kMergeFlagOn : 0);
    const ResolvedContent found = m_content.resolve(0, row, flags);
    if (found.ok) {
        svg = document->generateSvgFor(found.content);
        resolved = true;
        return !svg.empty();
    }
    // Falling back to the live document is acceptable only when no row and no merge were asked
    // for. Otherwise the page would show text that does not belong to the requested row.
    if (row >= 0 || merge) {
        qCWarning(rvsvgcore::logSvg).noquote() << "Flow digest: resolve failed:" << found.error;
        return false;
    }
    svg = document->generateSvg();
    return !svg.empty();
}

// Makes sure the handler holds content, trying the cheapest source first: what is already live,
// then template 0, then the digest file, and at last a new import of the input file. Callers need
// the order kept, because content that is live must not be overwritten by a stored copy.
bool FlowPagination::ensureContentLive()
{
    rv::text::TextDocumentHandler *document = m_textRender.document();
    if (!document)
        return false;
    if (rv::text::countContentWords(document->content()) >= 1)
        return true;
    if (const rv::text::TextContent *stored = m_content.templates().find(0);
        stored && rv::text::countContentWords(*stored) >= 1) {
        document->setContent(*stored);
        return true;
    }
    const QString inputFile = m_context.inputFile();
    if (!m_texts.digestPath().isEmpty()) {
        if (std::optional<rv::text::TextContent> content = m_texts.readDigest()) {
            document->setContent(std::move(*content));
            return true;
        }
        qCWarning(rvsvgcore::logSvg) << "ensureFlowContentLive: flow digest unusable,"
                                     << "falling back to re-import from" << inputFile;
    }
    if (inputFile.isEmpty() || inputFile == QLatin1String("Unassigned"))
        return false;
    // A reported success is not enough; the handler must hold at least one word afterwards.
    if (m_ties.reimportSource() && rv::text::countContentWords(document->content()) >= 1)
        return true;
    qCWarning(rvsvgcore::logSvg) << "ensureFlowContentLive: re-import from" << inputFile << "failed";
    return false;
}

void FlowPagination::writeDigest()
{
    // Without a handler the digest path is cleared, which makes ensureContentLive skip the digest
    // and go straight to the import.
    const rv::text::TextDocumentHandler *document = m_textRender.document();
    if (!document) {
        m_texts.setDigestPath(QString());
        return;
    }
    m_texts.writeDigest(document->content(), m_sources.root());
}

// ---- One page ----

rv::settings::TextRenderSettings FlowPagination::renderSettings(int startWord, int seed)
{
    // Works on a copy of the current settings, so the page's own start word, seed and flow mode do
    // not leak into other renders.
    rv::settings::TextRenderSettings settings = m_textRender.settings();
    settings.overflow = kOverflowMultiplePages;
    settings.breakPolicy = m_context.settings() ? m_context.settings()->textBreakPolicy() : 0;
    settings.randomSeed = seed;
    settings.flowStartWord = startWord;
    // The text handed to the engine has already been resolved, or is deliberately left unmerged,
    // so merging is turned off here and the CSV path dropped. Leaving it on would ask the engine
    // to merge a second time.
    settings.dataMergeEnabled = false;
    settings.previewMerge = false;
    settings.csvFilePath.clear();
    settings.renderMode = kFlowPageMode;
    if (const std::optional<CachedMergeFacts> facts = m_merge.cachedFacts())
        settings.cachedMergeFacts = std::pair {facts->needsMerge, facts->rowsPerDocument};
    return settings;
}

// Lays out one page from startWord and stamps the new snapshot with what is needed to draw it
// again. nextStartWord and totalWords are written only on success, so callers must not use them
// after a false.
bool FlowPagination::renderPage(const std::string &text, int startWord, int seed,
    std::unique_ptr<PageSnapshot> &page, int &nextStartWord, int &totalWords, bool resolved,
    bool unmergedPreview)
{
    const rv::text::TextEngineExecutor::SuspendScope suspend;
    const rv::text::TextRenderResult result
        = m_textRender.render(text, rv::text::textRenderRequestFrom(renderSettings(startWord, seed)));
    // A warning with a code from 1 to 99 counts as a failure even when the result itself says ok.
    const bool errorDiagnostic = std::any_of(result.warnings.begin(), result.warnings.end(),
        [](const rv::text::TextRenderWarning &warning) { return warning.code >= 1 && warning.code <= 99; });
    if (!result.ok || errorDiagnostic) {
        reportRenderFailure(result);
        return false;
    }
    const int total = result.layoutIndex;
    // A negative truncation index means the text ran to its end. With 500 words, an index of 180
    // gives next 180, -1 gives 500, and 520 is held to 500.
    const int next = result.truncationIndex >= 0 ? std::min(result.truncationIndex, total) : total;
    // If text is left, the next page must start further on, or discovery would lay out the same
    // words again and again: start 180 with next 180 of 500 is refused. The last page is exempt,
    // since next equals the total there.
    if (next != total && next <= startWord) {
        reportNoAdvance();
        return false;
    }

    page = m_ties.showRendered(result.svg);
    if (!page)
        return false;
    page->flowStartWord = startWord;
    page->randSeed = seed;
    page->resolved = resolved;
    page->unmergedPreview = unmergedPreview;
    nextStartWord = next;
    totalWords = total;
    return true;
}

// Zero means no total has been pinned yet, so the first page rendered sets it. A later page with
// another total is logged and still accepted, and the pinned value stays.
void FlowPagination::checkPinnedTotal(FlowDocumentEntry &entry, int engineTotal, int startWord) const
{
    if (entry.pinnedTotalWords == 0) {
        entry.pinnedTotalWords = engineTotal;
        return;
    }
    if (entry.pinnedTotalWords != engineTotal)
        qCWarning(rvsvgcore::logSvg) << "Flow: engine total" << engineTotal
                                     << "diverges from pinned document total" << entry.pinnedTotalWords
                                     << "at startWord" << startWord
                                     << "- accepting page (pinned-digest invariant broken)";
}

// ---- Discovery ----

bool FlowPagination::renderDocumentPages(int doc, int from, int last)
{
    // Renders pages from through last of one document: pages already counted are replaced in
    // place, those beyond are inserted. It stops early at the end of the text and still returns
    // true; false means a bad index, no text or a failed page.
    if (doc < 0 || std::size_t(doc) >= m_matrix.documents().size())
        return false;
    const std::string *text = documentText(doc);
    if (!text)
        return false;
    // The text stays valid only until the cache changes: rendering may resolve again.
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    m_texts.lookup(doc, resolved, unmergedPreview);

    const std::size_t pagesBefore = m_pages.size();
    // Called on the failure path as well, so pages inserted before a failing one are still
    // announced, with one signal for the whole run.
    const auto announceGrowth = [&] {
        if (m_pages.size() > pagesBefore)
            emit fileCountChanged();
    };
    FlowDocumentEntry *entry = &m_matrix.documents()[std::size_t(doc)];
    int startWord = 0;
    // A known page starts again at its recorded word, while the page after the last known one
    // starts where that one ended. With 5 pages, from 3 reads the word of page 3 and from 5 takes
    // nextStartWord.
    if (from > 0) {
        const PageSnapshot *existing
            = from < entry->pageCount ? m_pages.at(entry->firstCell + from) : nullptr;
        startWord = existing ? existing->flowStartWord : entry->nextStartWord;
    }
    const int lastPage = std::min(last, FlowMatrix::kPageCap - 1);
    for (int p = from; p <= lastPage; ++p) {
        // Fetched anew on each turn and after the render, because a pointer into the vector would
        // dangle if the table were refilled meanwhile.
        entry = &m_matrix.documents()[std::size_t(doc)];
        std::unique_ptr<PageSnapshot> page;
        int next = 0;
        int total = 0;
        if (!renderPage(svg, startWord, rv::text::rowSeed(entry->seed, p), page, next, total, resolved,
                unmergedPreview)) {
            m_matrix.renderErrorCells().insert(m_matrix.documents()[std::size_t(doc)].firstCell + p);
            announceGrowth();
            return false;
        }
        entry = &m_matrix.documents()[std::size_t(doc)];
        checkPinnedTotal(*entry, total, startWord);
        page->mergeRowNumber = entry->row;
        page->seedValidationToken = entry->rerollToken;
        // A document without a merge row has row -1 and is looked up under row 0. When a cached
        // file is found, the page points at it and counts as unchanged.
        const QString found = m_cache.findFlowMergeCache(std::max(entry->row, 0), p,
            m_textRender.contentDigestFor(m_context.docId()), m_merge.expectedCsvHash());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            page->changed = false;
        }
        const bool newlyDiscovered = p >= entry->pageCount;
        int cell = 0;
        if (!newlyDiscovered) {
            cell = entry->firstCell + p;
            // The replacement takes over the context id of the page it displaces, which must be
            // read before the move overwrites that slot.
            page->contextId = m_pages[std::size_t(cell)]->contextId;
            m_pages[std::size_t(cell)] = std::move(page);
        } else {
            // The new page goes directly behind the last one of its document: first cell 10 with 3
            // pages gives cell 13. Documents behind it then move by one cell, or their first cells
            // would point at the wrong pages.
            cell = entry->firstCell + std::min(p, entry->pageCount);
            m_pages.insert(m_pages.begin() + cell, std::move(page));
            ++entry->pageCount;
            m_matrix.shiftLaterDocuments(doc, 1);
            // The insertion pushed the active page along if it stood at or behind this cell, so an
            // active index of 15 becomes 16 after an insertion at 13.
            if (m_pages.activeIndex() >= cell)
                m_pages.setActiveIndex(m_pages.activeIndex() + 1);
        }
        m_matrix.renderErrorCells().erase(cell);
        // A fresh page is parked to free the live state for the next render, except for the cell
        // that rebuildDocumentTable wants to keep live.
        if (cell != m_keptLiveCell)
            m_pageSwitch.park(cell, p);

        entry = &m_matrix.documents()[std::size_t(doc)];
        entry->nextStartWord = next;
        if (next >= total) {
            entry->complete = true;
            break;
        }
        // Reached only with text left over, because a finished text has left the loop above.
        // Rendering page 99 again does not repeat the report.
        if (p == FlowMatrix::kPageCap - 1 && newlyDiscovered)
            reportPageCap(FlowMatrix::kPageCap);
        startWord = next;
    }
    announceGrowth();
    return true;
}

void FlowPagination::discoverUpToStartWord(int doc, int startWord)
{
    // Adds one page per turn until the last one starts at or after the wanted word. For word 470
    // and pages starting at 0, 180 and 360, a further page at 540 ends the loop, and
    // nearestPageToWord can then prefer 540, 70 words away, to 360, 110 away. A finished text, the
    // page cap or a failed render ends it too.
    while (doc >= 0 && std::size_t(doc) < m_matrix.documents().size()) {
        const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
        if (entry.complete || entry.pageCount >= FlowMatrix::kPageCap)
            return;
        if (entry.pageCount > 0) {
            const PageSnapshot *lastPage = m_pages.at(entry.firstCell + entry.pageCount - 1);
            if (!lastPage || lastPage->flowStartWord >= startWord)
                return;
        }
        if (!renderDocumentPages(doc, entry.pageCount, entry.pageCount))
            return;
    }
}

void FlowPagination::activateAndRestore(int cell)
{
    // A cell without a page leaves no active page, and nothing is activated or restored.
    m_pages.setActiveIndex(m_pages.at(cell) ? cell : -1);
    if (m_pages.activeIndex() < 0)
        return;
    m_pageSwitch.activate(m_pages.activeIndex());
    m_pageSwitch.restore(m_pages.activeIndex());
}

// ---- The single flow document ----

void FlowPagination::placePage(int page, std::unique_ptr<PageSnapshot> snapshot)
{
    snapshot->state = PageSnapshot::Active;
    if (std::size_t(page) >= m_pages.size()) {
        // Gaps before the wanted page are filled with blank snapshots so that its index comes out
        // right: page 3 on an empty list first gets three of them, at 0 to 2.
        while (m_pages.size() < std::size_t(page))
            m_pages.push_back(std::make_unique<PageSnapshot>());
        m_pages.push_back(std::move(snapshot));
        return;
    }
    if (m_pages[std::size_t(page)])
        snapshot->contextId = m_pages[std::size_t(page)]->contextId;
    m_pages[std::size_t(page)] = std::move(snapshot);
}

// Replaces the table by one document without a merge row and renders just the page keepCell,
// starting at startWord. Pages after it are left to discovery and the background timer.
void FlowPagination::rebuildDocumentTable(int startWord, int keepCell)
{
    if (!m_textRender.document()) {
        finishLoadProgress();
        return;
    }
    // seedForRow reads the seed base, so it has to be in place first.
    m_merge.ensureSeedBase();
    m_matrix.documents().clear();
    FlowDocumentEntry entry = seedForRow(-1);
    m_matrix.documents().push_back(entry);

    // Dropping the cached text of document 0 makes documentText resolve it again instead of
    // returning the earlier result.
    m_texts.cache().erase(0);
    // Fetched before any page is dropped, so a failure here clears the table but leaves the page
    // list as it was.
    const std::string *text = documentText(0);
    if (!text) {
        m_matrix.documents().clear();
        finishLoadProgress();
        return;
    }
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    m_texts.lookup(0, resolved, unmergedPreview);

    // Taken before the pages go, so the count on display can stay up while the list is refilled.
    m_matrix.holdDisplayedFileCount(int(m_pages.size()));
    dropAllPages();
    m_pages.setActiveIndex(-1);
    m_matrix.renderErrorCells().clear();
    m_matrix.clearNavFillPending();
    m_matrix.invalidateTotalPageEstimate();
    m_cache.ensureStore();
    m_cache.pruneMergeCaches(0);
    // Read by renderDocumentPages when it decides on parking. It is set back to -1 on both ways
    // out, since it holds for this rebuild only.
    m_keptLiveCell = keepCell;

    if (keepCell < FlowMatrix::kPageCap) {
        std::unique_ptr<PageSnapshot> page;
        int next = 0;
        int total = 0;
        // The seed comes from the document seed and the page number, just as in discovery, so a
        // page gets the same seed whichever way it is rendered.
        if (renderPage(svg, startWord, rv::text::rowSeed(entry.seed, keepCell), page, next, total, resolved,
                unmergedPreview)) {
            FlowDocumentEntry &table = m_matrix.documents().front();
            checkPinnedTotal(table, total, startWord);
            page->mergeRowNumber = table.row;
            page->seedValidationToken = table.rerollToken;
            placePage(keepCell, std::move(page));
            table.nextStartWord = next;
            table.complete = next >= total;
        }
    }
    finishLoadProgress();
    // The render failed or was skipped, so the entry goes too; otherwise the table would describe
    // a document with no pages.
    if (m_pages.empty()) {
        m_matrix.documents().clear();
        m_keptLiveCell = -1;
        return;
    }
    // Blank snapshots placed before the kept page are counted as well: a kept cell of 2 gives a
    // page count of 3.
    m_matrix.documents().front().pageCount = int(m_pages.size());
    if (m_pages.setMode(DocumentKinds::FlowDocument))
        emit documentModeChanged();
    m_pages.setActiveIndex(std::min(int(m_pages.size()) - 1, keepCell));
    m_pageSwitch.activate(m_pages.activeIndex());
    m_pageSwitch.restore(m_pages.activeIndex());
    m_keptLiveCell = -1;
    emit fileCountChanged();
    emit activeFileIndexChanged();
    m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

// Lays the document out again and returns the reader to the same passage. The start word of the
// active page is remembered instead of its index, because page breaks may fall elsewhere
// afterwards.
void FlowPagination::repaginateDocument()
{
    const PageSnapshot *active = m_pages.at(m_pages.activeIndex());
    const int readingWord = active ? std::max(active->flowStartWord, 0) : 0;
    ensureContentLive();
    rebuildDocumentTable(0, 0);
    if (m_pages.empty()) {
        m_ties.showNoPages();
        return;
    }
    // Page 0 goes back into its record so that discovery can render others.
    parkLiveInFirstPage();
    // Discovery inserts behind page 0, so this index stays valid until the target page is known.
    m_pages.setActiveIndex(0);

    discoverUpToStartWord(0, readingWord);
    const int target = m_matrix.nearestPageToWord(0, readingWord);
    activateAndRestore(target);
    emit fileCountChanged();
    emit activeFileIndexChanged();
    emit pageStateChanged();
    m_matrix.refreshTotalPageEstimate();
    m_matrix.scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

// ---- Reports ----

void FlowPagination::reportPageCap(int cap)
{
    qCWarning(rvsvgcore::logSvg) << "Flow: page cap" << cap << "reached at page" << cap
                                 << "- halting pagination";
    // Sent each time the cap is hit, whereas the toast below appears only while the notice flag is
    // still unset.
    emit blockingErrorChanged();
    if (m_pageCapNoticeShown)
        return;
    m_pageCapNoticeShown = true;
    emit toast(controllerTr("Each document is limited to %1 pages; the text was cut short.").arg(cap));
}

void FlowPagination::reportNoAdvance()
{
    qCWarning(rvsvgcore::logSvg) << "Flow: engine reported a non-advancing next-word"
                                 << "- halting pagination for this document";
    emit toast(
        controllerTr("A page failed to advance during text flow pagination; the document was truncated."));
}

void FlowPagination::reportRenderFailure(const rv::text::TextRenderResult &result)
{
    QString error = QString::fromStdString(result.error);
    // A render that failed through a warning alone may carry no error text, so the message is then
    // taken from the warnings.
    if (error.isEmpty())
        error = QString::fromStdString(rv::text::fatalRenderError(result.warnings));
    qCWarning(rvsvgcore::logSvg).noquote() << "Flow: render failed:" << error;
    emit toast(controllerTr("Rendering stopped during text flow: %1").arg(error));
}

// ---- Activating an empty flowed page ----

bool FlowPagination::activatePage(int index)
{
    // Fills a page in order of cost: the cached merge file first, then a new render from the
    // recorded start word. True means the page has its content; a cell outside the documents, a
    // missing text or a failed render is marked as a render error.
    const int doc = m_matrix.docIndexForCell(index);
    if (doc < 0) {
        m_matrix.renderErrorCells().insert(index);
        return false;
    }
    const int pageInDoc = m_matrix.docPageForCell(index);
    PageSnapshot *page = m_pages.at(index);
    const FlowDocumentEntry entry = m_matrix.documents()[std::size_t(doc)];
    SnapshotCache &cache = m_cache;
    // A page carrying another reroll token belongs to an earlier set of seeds, so the cached file
    // is not considered for it.
    if (page->seedValidationToken == entry.rerollToken) {
        const QString found = cache.findFlowMergeCache(std::max(entry.row, 0), pageInDoc,
            m_textRender.contentDigestFor(page->docId), m_merge.expectedCsvHash());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            if (cache.read(*page))
                return true;
            // A file that cannot be read is forgotten, and the page goes on to the checks and the
            // render below.
            page->state = PageSnapshot::Empty;
            page->cacheFilePath.clear();
        }
    }
    // A page pinned to other content waits for the restore to lay its document out again.
    if ((!page->contentDigest.isEmpty() && page->contentDigest != m_textRender.contentDigestFor(page->docId))
        || (!page->csvHash.isEmpty() && page->csvHash != m_merge.expectedCsvHash()))
        return false;
    if (page->flowStartWord < 0)
        return renderDocumentPages(doc, entry.pageCount, pageInDoc);

    const std::string *text = documentText(doc);
    if (!text) {
        m_matrix.renderErrorCells().insert(index);
        return false;
    }
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    m_texts.lookup(doc, resolved, unmergedPreview);
    const int startWord = page->flowStartWord;
    std::unique_ptr<PageSnapshot> made;
    int next = 0;
    int total = 0;
    if (!renderPage(svg, startWord, rv::text::rowSeed(entry.seed, pageInDoc), made, next, total, resolved,
            unmergedPreview)) {
        m_matrix.renderErrorCells().insert(index);
        return false;
    }
    FlowDocumentEntry &table = m_matrix.documents()[std::size_t(doc)];
    checkPinnedTotal(table, total, startWord);
    made->mergeRowNumber = table.row;
    made->seedValidationToken = table.rerollToken;
    made->state = PageSnapshot::Active;
    made->changed = true;
    made->contextId = m_pages[std::size_t(index)]->contextId;
    m_pages[std::size_t(index)] = std::move(made);
    m_matrix.renderErrorCells().erase(index);
    // Only the last known page marks where discovery goes on. Redrawing page 2 of 5 must not set
    // nextStartWord back, or page 5 would repeat text already laid out.
    if (table.pageCount == pageInDoc + 1) {
        table.nextStartWord = next;
        table.complete = next >= total;
    }
    return true;
}

// Redraws the active cell when its record has a start word but no live curves. Placeholders are
// left alone, and so are cells marked as render errors, which keeps a failing page from being
// tried on every restore.
void FlowPagination::rebuildEmptyCell(int index)
{
    const PageSnapshot *old = m_pages.at(index);
    if (index != m_pages.activeIndex() || !old || old->placeholder || old->flowStartWord < 0
        || !m_grouping->curves.empty() || m_matrix.renderErrorCells().contains(index))
        return;
    const int doc = m_matrix.docIndexForCell(index);
    if (doc < 0)
        return;
    const std::string *text = documentText(doc);
    if (!text)
        return;
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    m_texts.lookup(doc, resolved, unmergedPreview);
    const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    std::unique_ptr<PageSnapshot> made;
    int next = 0;
    int total = 0;
    if (!renderPage(svg, old->flowStartWord, rv::text::rowSeed(entry.seed, m_matrix.docPageForCell(index)),
            made, next, total, resolved, unmergedPreview))
        return;
    made->mergeRowNumber = entry.row;
    made->seedValidationToken = entry.rerollToken;
    made->state = PageSnapshot::Active;
    made->changed = true;
    // Copied before the hand-over below, which passes the new snapshot to the owner of the live
    // page instead of writing it into the list here.
    made->contextId = old->contextId;
    m_ties.adoptLivePage(index, std::move(made));
    qCInfo(rvsvgcore::logSvg) << "restore backstop: rebuilt empty flow cell" << index << "from pinned digest";
}

}  // namespace rv::document
