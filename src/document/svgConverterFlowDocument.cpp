// Flowed text documents: the document table and its seeds, the text each
// document is flowed from (resolved, cached and kept alive through the flow
// digest file), one page rendered from a start word, the discovery of further
// pages and the single flow document of document mode 3.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

#include "document/ContentResolution.h"
#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextContent.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextSeeds.h"
#include "text/WarningCodes.h"

namespace {

// Lays flowed text out page by page: a page is rendered from a start word, and the engine's answer
// gives the word at which the next one begins. The table in m_matrix keeps a document's row, seed,
// first cell, page count and next start word, while m_pages holds the pages of the documents in
// one flat list. A document's text comes from the cache in m_texts and is copied before rendering
// starts. Rendering a page replaces the live image, so callers then park the page, place it in the
// list or adopt its geometry.
constexpr int kOverflowMultiplePages = 4;
constexpr int kFlowPageMode = 1;

}  // namespace

// ---- The table and its seeds ----

FlowDocumentEntry svgConverter::seedForRow(int row) const
{
    return m_texts->seedForRow(row, m_rerollToken, rowSeedBase());
}

// Replaces an earlier override of the same row. Neither the table nor a page is touched here, so
// an entry already in the table keeps the seed it carries.
void svgConverter::setDocumentSeedOverride(int row, int seed)
{
    m_texts->seedOverrides()[row] = seed;
}

void svgConverter::clearDocumentSeedOverrides()
{
    m_texts->seedOverrides().clear();
}

const std::map<std::int32_t, std::int32_t> &svgConverter::seedOverrides() const
{
    return m_texts->seedOverrides();
}

QVariantList svgConverter::seedOverridesAsVariant() const
{
    // Reads the table's entries and not the override map, so an override just stored shows up once
    // the table carries it.
    return FlowTexts::overridesOf(m_matrix->documents());
}

// ---- The text of a document ----

bool svgConverter::flowUnmergedPreview() const
{
    // True while merging is switched on but its preview is off, and neither a final render nor a
    // merge for output is under way. Without settings the answer is false.
    return m_settings && m_settings->textDataMergeEnabled() && !m_settings->textPreviewMerge()
        && !m_finalRenderActive && !m_guard.mergedForOutput;
}

// The second value tells whether the row was taken from the table. Row -1 means that no data row
// applies.
std::pair<int, bool> svgConverter::flowRowAndIntent(int doc) const
{
    if (m_matrix->documents().empty()) {
        // With an empty table the row is computed from the merge facts, provided that a preflight
        // has run and found the CSV valid. With start row 3 and a largest offset of 1, a document
        // takes two rows, so document 2 starts at 3 + 2 * 2 = 7.
        if (m_settings && m_settings->textDataMergeEnabled() && mergePreflight().hasRun
            && mergePreflight().csvValid)
            return {m_settings->textDataRowStart() + doc * (mergePreflight().maxFutureOffset + 1), false};
        return {-1, false};
    }
    // An index outside the table gives row -1 and still counts as explicit, which makes
    // flowDocumentText leave merging off instead of asking the settings.
    const bool valid = doc >= 0 && std::size_t(doc) < m_matrix->documents().size();
    return {valid ? m_matrix->documents()[std::size_t(doc)].row : -1, true};
}

// Builds the key under which a document's text is cached. The valid flag is set as the last step,
// so the early returns for absent settings or an absent revision of template 0 hand back a key
// without it.
FlowTextKey svgConverter::flowTextKey(int row, bool explicitIntent, bool merge)
{
    FlowTextKey key;
    if (!m_settings)
        return key;
    // This has to come before the facts are read below: a merged text needs the full preflight for
    // its CSV hash, an unmerged one just the fact about signature tokens.
    if (merge)
        ensureMergePreflight();
    else
        ensureSignatureTokensFact();
    const std::optional<std::int32_t> revision = textTemplates().revision(0);
    if (!revision)
        return key;
    // For a row from the table the merge choice is passed on as given, either on or off. For a
    // computed row the flags stay 0, so no choice is stated.
    const int flags = explicitIntent
        ? ContentResolution::kMergeFlagGiven | (merge ? ContentResolution::kMergeFlagOn : 0)
        : 0;
    const rv::ResolvedTextKey effective = effectiveRowSeed(0, row, flags);
    TextRenderSettings settings = textRenderSettings();
    // The document's own merge choice replaces the global switch, so that two documents that
    // differ in it do not share the same content key by way of the settings.
    settings.dataMergeEnabled = merge;
    key.docIndex = effective.docId;
    key.effectiveRow = effective.row;
    key.templateRevision = static_cast<std::uint32_t>(*revision);
    // Unmerged text gets an empty hash, so this part of the key stays the same when just the CSV
    // changes.
    key.csvHash = merge ? mergePreflight().csvHash : QByteArray();
    key.resolvedContentKey = textbridge::resolvedContentKey(
        textRenderRequestFrom(settings), effective.row, mergePreflight().usesSignatureTokens);
    key.unmergedPreview = flowUnmergedPreview();
    key.valid = true;
    return key;
}

// Returns a pointer into the text cache, or null if the text could not be resolved. The cache
// receives the key together with a resolver, which it can run to make the text for that row.
const std::string *svgConverter::flowDocumentText(int doc)
{
    const auto [row, explicitIntent] = flowRowAndIntent(doc);
    // A row from the table decides by itself: an entry with row -1 is not merged even if merging
    // is enabled in the settings. The setting counts just for a computed row.
    const bool merge = explicitIntent ? row >= 0 : (m_settings && m_settings->textDataMergeEnabled());
    const FlowTextKey key = flowTextKey(row, explicitIntent, merge);
    return m_texts->text(doc, key, [this, row = row, merge](std::string &svg, bool &resolved) {
        return resolveFlowDocumentText(row, merge, svg, resolved);
    });
}

// Produces the SVG text for one row. The resolved flag tells whether the text came from the row's
// resolved content; the unmerged preview and the fallback to the live document succeed with the
// flag false. An empty SVG counts as a failure on each path.
bool svgConverter::resolveFlowDocumentText(int row, bool merge, std::string &svg, bool &resolved)
{
    if (!ensureFlowContentLive())
        return false;
    m_textDocument->rebuildSvgBody();
    resolved = false;
    // The unmerged preview shows the stored template as it stands, with no row applied, and takes
    // the live document if there is no template 0.
    if (flowUnmergedPreview()) {
        const rv::TextContent *stored = textTemplates().find(0);
        svg = stored ? m_textDocument->generateSvgFor(*stored) : m_textDocument->generateSvg();
        return !svg.empty();
    }
    // The caller has already settled the merge choice, so it is passed as given even when it is
    // off.
    const int flags = ContentResolution::kMergeFlagGiven | (merge ? ContentResolution::kMergeFlagOn : 0);
    const ResolvedContent content = resolvedContentForDocument(0, row, flags);
    if (content.ok) {
        svg = m_textDocument->generateSvgFor(content.content);
        resolved = true;
        return !svg.empty();
    }
    // Falling back to the live text is allowed just for a document with neither a row nor merging.
    // For row 4, say, it would show unmerged text as if it belonged to that row, so the resolve
    // error ends the attempt.
    if (row >= 0 || merge) {
        qCWarning(logSvg).noquote() << "Flow digest: resolve failed:" << content.error;
        return false;
    }
    svg = m_textDocument->generateSvg();
    return !svg.empty();
}

bool svgConverter::lookupFlowDocument(int doc, bool &resolved, bool &unmergedPreview) const
{
    return m_texts->lookup(doc, resolved, unmergedPreview);
}

const FlowTextCache &svgConverter::flowTextCache() const
{
    return m_texts->cache();
}

void svgConverter::clearFlowDocumentCache()
{
    // Pointers handed out earlier by flowDocumentText must not be used after this.
    m_texts->cache().clear();
}

// Makes sure that the live document has text, trying one source after another and stopping at the
// first that works: the live content, the stored template 0, the digest file and last the input
// file. False means that none of them gave any text.
bool svgConverter::ensureFlowContentLive()
{
    if (!m_textDocument)
        return false;
    if (rv::countContentWords(m_textDocument->content()) >= 1)
        return true;
    // A template without words is passed over, so it cannot replace the live content and block the
    // sources that follow.
    if (const rv::TextContent *stored = textTemplates().find(0);
        stored && rv::countContentWords(*stored) >= 1) {
        m_textDocument->setContent(*stored);
        return true;
    }
    // An unreadable digest is not final: it is logged, and control goes on to the import below,
    // just as it does when no digest path is set.
    if (!m_texts->digestPath().isEmpty()) {
        if (std::optional<rv::TextContent> content = m_texts->readDigest()) {
            m_textDocument->setContent(std::move(*content));
            return true;
        }
        qCWarning(logSvg) << "ensureFlowContentLive: flow digest unusable,"
                          << "falling back to re-import from" << m_inputFile;
    }
    // The name "Unassigned" stands for no file, so there is nothing to import.
    if (m_inputFile.isEmpty() || m_inputFile == QLatin1String("Unassigned"))
        return false;
    // Reading and loading can both succeed and still leave a document without words, hence the
    // word count as the last condition.
    const rv::TextDocumentLoadResult read = loadSourceFor(m_currentDocId, m_inputFile);
    if (read.ok
        && m_textDocument->load(QByteArray::fromStdString(read.text), textDocumentKindFor(read.type), false)
        && rv::countContentWords(m_textDocument->content()) >= 1)
        return true;
    qCWarning(logSvg) << "ensureFlowContentLive: re-import from" << m_inputFile << "failed";
    return false;
}

void svgConverter::writeFlowDigest()
{
    if (!m_textDocument) {
        // Clearing the path keeps ensureFlowContentLive from reading a digest that belongs to a
        // document no longer there.
        m_texts->setDigestPath(QString());
        return;
    }
    m_texts->writeDigest(m_textDocument->content(), m_inputSources.root());
}

QString svgConverter::flowDigestPath() const
{
    return m_texts->digestPath();
}

void svgConverter::setFlowDigestPath(const QString &path)
{
    m_texts->setDigestPath(path);
}

// ---- One page ----

TextRenderSettings svgConverter::flowRenderSettings(int startWord, int seed)
{
    // Starts from the general text settings and overrides what laying out a single page from a
    // given word requires.
    TextRenderSettings settings = textRenderSettings();
    settings.overflow = kOverflowMultiplePages;
    settings.breakPolicy = m_settings ? m_settings->textBreakPolicy() : 0;
    settings.randomSeed = seed;
    settings.flowStartWord = startWord;
    // Merging has already happened when the text was resolved. Leaving it on, or leaving the CSV
    // path in place, would ask the engine to merge the finished text once more.
    settings.dataMergeEnabled = false;
    settings.previewMerge = false;
    settings.csvFilePath.clear();
    settings.renderMode = kFlowPageMode;
    // Uses merge facts that are already cached and leaves the field alone otherwise;
    // ensureMergePreflight is not called from here.
    if (const std::optional<CachedMergeFacts> facts = cachedMergePreflight())
        settings.cachedMergeFacts = std::pair {facts->needsMerge, facts->rowsPerDocument};
    return settings;
}

// Renders one page and makes it the live document. The page and both word counts are written at
// the very end, so after a false return they hold what the caller put there, and m_image still
// holds the earlier image.
bool svgConverter::renderFlowPage(const std::string &text, int startWord, int seed,
    std::unique_ptr<PageSnapshot> &page, int &nextStartWord, int &totalWords, bool resolved,
    bool unmergedPreview)
{
    // Held until the method returns, so it spans the engine call as well as the parsing and the
    // shape processing.
    const TextEngineExecutor::SuspendScope suspend;
    const TextRenderResult result
        = renderThroughEngine(text, textRenderRequestFrom(flowRenderSettings(startWord, seed)));
    // A warning with a code from 1 to 99 fails the page even if the engine reports success: code
    // 42 does, code 100 does not.
    const bool errorDiagnostic = std::any_of(result.warnings.begin(), result.warnings.end(),
        [](const TextRenderWarning &warning) { return warning.code >= 1 && warning.code <= 99; });
    if (!result.ok || errorDiagnostic) {
        reportFlowRenderFailure(result);
        return false;
    }
    // The layout index serves as the document's word total, and a negative truncation index means
    // that the rest of the text fitted. With a total of 500, truncation at 180 gives 180 as the
    // next word, -1 gives 500, and 520 is cut back to 500.
    const int total = result.layoutIndex;
    const int next = result.truncationIndex >= 0 ? std::min(result.truncationIndex, total) : total;
    // A page must move forward, or discovery would lay out the same words again and again up to
    // the page cap. Start 180 with next word 180 of 500 fails; reaching the total is exempt
    // because it ends the document, even an empty one with 0 of 0 words.
    if (next != total && next <= startWord) {
        reportFlowNoAdvance();
        return false;
    }

    rv::svg::DocumentTextOptions options;
    options.illustratorDpiMode = m_settings ? m_settings->illustratorDpiMode() : 0;
    options.rescaleRequested = m_requestIllustratorRescale;
    rv::svg::ParsedDocumentText parsed;
    // If flattening throws, the engine's SVG is parsed as it is. Either way the image can still be
    // null, which the test after this block handles.
    try {
        parsed = rv::svg::parseDocumentText(result.svg, options);
    } catch (const std::exception &) {
        qCWarning(logSvg) << "Flow: flattenNestedSvgs threw; using raw SVG";
        parsed.image.reset(rv::svg::parseDocument(result.svg));
    }
    if (!parsed.image) {
        qCWarning(logSvg) << "Flow: failed to parse rendered page";
        return false;
    }
    // Ownership passes from the parser's pointer to a shared one with the matching deleter, so the
    // live state and the page can both refer to the image.
    m_image = std::shared_ptr<NSVGimage>(parsed.image.release(), rv::svg::NSVGimageDelete {});
    m_hasContent = m_image->shapes != nullptr;
    processShapes(m_image, true);
    recomputePlacement();
    // The page is taken from the live state, so this has to follow the shape processing and the
    // placement.
    page = pageFromCurrentDocument();
    page->flowStartWord = startWord;
    page->randSeed = seed;
    page->resolved = resolved;
    page->unmergedPreview = unmergedPreview;
    nextStartWord = next;
    totalWords = total;
    return true;
}

// A pinned total of 0 means not pinned yet, and the first page rendered sets it. A later
// difference is logged and nothing more: with 500 pinned and 498 reported, the page is accepted
// and 500 stays.
void svgConverter::checkPinnedFlowTotal(FlowDocumentEntry &entry, int engineTotal, int startWord) const
{
    if (entry.pinnedTotalWords == 0) {
        entry.pinnedTotalWords = engineTotal;
        return;
    }
    if (entry.pinnedTotalWords != engineTotal)
        qCWarning(logSvg) << "Flow: engine total" << engineTotal << "diverges from pinned document total"
                          << entry.pinnedTotalWords << "at startWord" << startWord
                          << "- accepting page (pinned-digest invariant broken)";
}

// ---- Discovery ----

bool svgConverter::renderFlowDocumentPages(int doc, int from, int last)
{
    // Renders the pages from the first to the last index, both included, and stops early where the
    // text ends, which still counts as success. After a failed page the result is false, but pages
    // placed before it stay in the list.
    if (doc < 0 || std::size_t(doc) >= m_matrix->documents().size())
        return false;
    const std::string *text = flowDocumentText(doc);
    if (!text)
        return false;
    // The text stays valid only until the cache changes: rendering may resolve again.
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    // Both flags are read now, while the cache still holds the entry that the copied text came
    // from.
    lookupFlowDocument(doc, resolved, unmergedPreview);

    const std::size_t pagesBefore = m_pages.size();
    const auto announceGrowth = [&] {
        if (m_pages.size() > pagesBefore)
            emit fileCountChanged(fileCount());
    };
    FlowDocumentEntry *entry = &m_matrix->documents()[std::size_t(doc)];
    int startWord = 0;
    // A page that exists is laid out again from its own start word; one behind the end goes on
    // where the text stopped. With three known pages, index 1 uses the word stored in that page,
    // and index 3 uses the entry's next start word.
    if (from > 0) {
        const PageSnapshot *existing = from < entry->pageCount ? pageAt(entry->firstCell + from) : nullptr;
        startWord = existing ? existing->flowStartWord : entry->nextStartWord;
    }
    // Page indexes count from 0, so the last one permitted is the cap minus one.
    const int lastPage = std::min(last, FlowMatrix::kPageCap - 1);
    for (int p = from; p <= lastPage; ++p) {
        entry = &m_matrix->documents()[std::size_t(doc)];
        std::unique_ptr<PageSnapshot> page;
        int next = 0;
        int total = 0;
        // The page's seed is derived from the document's seed and the page index, so laying the
        // same page out again uses the same seed.
        if (!renderFlowPage(svg, startWord, textbridge::rowSeed(entry->seed, p), page, next, total, resolved,
                unmergedPreview)) {
            m_matrix->renderErrorCells().insert(m_matrix->documents()[std::size_t(doc)].firstCell + p);
            announceGrowth();
            return false;
        }
        // The entry is looked up anew after the render, so that no pointer into the table is
        // carried across a call that may change it.
        entry = &m_matrix->documents()[std::size_t(doc)];
        checkPinnedFlowTotal(*entry, total, startWord);
        page->mergeRowNumber = entry->row;
        page->seedValidationToken = entry->rerollToken;
        // A document without a data row is looked up under row 0. If a stored file matches, the
        // page points to it and counts as unchanged.
        const QString found = m_snapshotCache.findFlowMergeCache(
            std::max(entry->row, 0), p, contentDigestFor(m_currentDocId), expectedCsvHash());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            page->changed = false;
        }
        const bool newlyDiscovered = p >= entry->pageCount;
        int cell = 0;
        if (!newlyDiscovered) {
            cell = entry->firstCell + p;
            // The context id moves to the new page, because layout steps are tied to pages by that
            // id.
            page->contextId = m_pages[std::size_t(cell)]->contextId;
            m_pages[std::size_t(cell)] = std::move(page);
        } else {
            // A new page goes directly behind the document's last one. With first cell 4 and two
            // pages, page 2 lands in cell 6; the documents behind shift by one, and an active cell
            // 6 becomes 7, so the same page stays active.
            cell = entry->firstCell + std::min(p, entry->pageCount);
            m_pages.insert(m_pages.begin() + cell, std::move(page));
            ++entry->pageCount;
            m_matrix->shiftLaterDocuments(doc, 1);
            if (m_activeFileIndex >= cell)
                ++m_activeFileIndex;
        }
        m_matrix->renderErrorCells().erase(cell);
        // Pages are parked as soon as they are placed, except for the cell that a rebuild has
        // marked to stay live.
        if (cell != m_keptLiveCell)
            parkSnapshot(cell, p);

        entry = &m_matrix->documents()[std::size_t(doc)];
        entry->nextStartWord = next;
        if (next >= total) {
            entry->complete = true;
            break;
        }
        // Reached with text left over. Laying out an existing page at the cap again does not
        // repeat the notice.
        if (p == FlowMatrix::kPageCap - 1 && newlyDiscovered)
            reportFlowPageCap(FlowMatrix::kPageCap);
        startWord = next;
    }
    announceGrowth();
    return true;
}

// ---- The single flow document of mode 3 ----

void svgConverter::placeFlowPage(int page, std::unique_ptr<PageSnapshot> snapshot)
{
    snapshot->state = PageSnapshot::Active;
    if (std::size_t(page) >= m_pages.size()) {
        // Cells in front of the page are filled with empty snapshots, so that cell and page index
        // agree. Placing page 2 in an empty list makes two empty cells and a list of three.
        while (m_pages.size() < std::size_t(page))
            m_pages.push_back(std::make_unique<PageSnapshot>());
        m_pages.push_back(std::move(snapshot));
        return;
    }
    if (m_pages[std::size_t(page)])
        snapshot->contextId = m_pages[std::size_t(page)]->contextId;
    m_pages[std::size_t(page)] = std::move(snapshot);
}

// Starts the single document over and renders just the page for the kept cell, leaving the others
// to discovery. The start word must be the one that belongs to that cell. Progress is finished on
// each way out.
void svgConverter::rebuildFlowDocumentTable(int startWord, int keepCell)
{
    const auto finishProgress = [this] {
        if (m_loadProgress)
            m_loadProgress->finish();
    };
    if (!m_textDocument) {
        finishProgress();
        return;
    }
    // The seed base must exist before seedForRow reads it for the new entry.
    ensureRenderSeed();
    m_matrix->documents().clear();
    FlowDocumentEntry entry = seedForRow(-1);
    m_matrix->documents().push_back(entry);

    // Drops the cached text so that it is resolved again, even if its key has not changed.
    m_texts->cache().erase(0);
    // The text is resolved before any page is dropped, so a failure here empties the table but
    // leaves the page list as it was.
    const std::string *text = flowDocumentText(0);
    if (!text) {
        m_matrix->documents().clear();
        finishProgress();
        return;
    }
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    lookupFlowDocument(0, resolved, unmergedPreview);

    // The count has to be taken before the pages are cleared; afterwards it would be gone.
    m_matrix->holdDisplayedFileCount(fileCount());
    m_image.reset();
    m_grouping->clearContents();
    m_pages.clear();
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
    m_activeFileIndex = -1;
    m_matrix->renderErrorCells().clear();
    clearNavFillPending();
    m_matrix->invalidateTotalPageEstimate();
    m_snapshotCache.ensureStore();
    m_snapshotCache.pruneMergeCaches(0);
    m_keptLiveCell = keepCell;

    if (keepCell < FlowMatrix::kPageCap) {
        std::unique_ptr<PageSnapshot> page;
        int next = 0;
        int total = 0;
        if (renderFlowPage(svg, startWord, textbridge::rowSeed(entry.seed, keepCell), page, next, total,
                resolved, unmergedPreview)) {
            FlowDocumentEntry &table = m_matrix->documents().front();
            checkPinnedFlowTotal(table, total, startWord);
            page->mergeRowNumber = table.row;
            page->seedValidationToken = table.rerollToken;
            placeFlowPage(keepCell, std::move(page));
            table.nextStartWord = next;
            table.complete = next >= total;
        }
    }
    finishProgress();
    // No page was placed, either because rendering failed or because the kept cell lies beyond the
    // cap. The table is emptied as well, so it does not describe pages that do not exist.
    if (m_pages.empty()) {
        m_matrix->documents().clear();
        m_keptLiveCell = -1;
        return;
    }
    // The empty cells in front count as pages too: a kept cell 2 gives a page count of 3.
    m_matrix->documents().front().pageCount = fileCount();
    setDocumentMode(FlowDocument);
    m_activeFileIndex = std::min(fileCount() - 1, keepCell);
    activateSnapshot(m_activeFileIndex);
    restoreFromSnapshot(m_activeFileIndex);
    m_keptLiveCell = -1;
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    m_matrix->scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

void svgConverter::repaginateFlowDocument()
{
    // The reading position is noted first, since the rebuild drops the page that holds it. A page
    // without a start word counts as word 0.
    const PageSnapshot *active = pageAt(m_activeFileIndex);
    const int readingWord = active ? std::max(active->flowStartWord, 0) : 0;
    ensureFlowContentLive();
    rebuildFlowDocumentTable(0, 0);
    if (m_pages.empty()) {
        m_activeFileIndex = -1;
        setDocumentMode(SingleFile);
        m_hasContent = false;
        emit contentStateChanged();
        emit fileCountChanged(0);
        emit activeFileIndexChanged(-1);
        return;
    }
    // Page 0 goes back into its record so that discovery can render others.
    PageSnapshot &first = *m_pages.front();
    if (!first.grouping)
        first.grouping = std::make_unique<BezierGrouping>();
    // The live geometry moves into the page's record before parking, so that it is stored with
    // page 0 and the next render does not mix with it.
    first.grouping->swapContents(*m_grouping);
    parkSnapshot(0, 0);
    m_image.reset();
    m_activeFileIndex = 0;

    // Pages have to be discovered up to the reading word before the nearest one can be looked up
    // and shown.
    discoverUpToStartWord(0, readingWord);
    const int target = m_matrix->nearestPageToWord(0, readingWord);
    activateAndRestore(target);
    emit fileCountChanged(fileCount());
    emit activeFileIndexChanged(m_activeFileIndex);
    emit pageStateChanged();
    refreshTotalPageEstimate();
    m_matrix->scheduleBackground(FlowMatrix::kBackgroundIdleMs);
}

void svgConverter::discoverUpToStartWord(int doc, int startWord)
{
    // The bounds are tested on each pass because the render inside the loop may change the table.
    // The loop ends as soon as the document is complete, is at the cap or fails to render.
    while (doc >= 0 && std::size_t(doc) < m_matrix->documents().size()) {
        const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
        if (entry.complete || entry.pageCount >= FlowMatrix::kPageCap)
            return;
        if (entry.pageCount > 0) {
            const PageSnapshot *lastPage = pageAt(entry.firstCell + entry.pageCount - 1);
            // Stops once the last known page starts at or behind the wanted word. For word 350 and
            // pages starting at 0, 180 and 360, the page at 360 is the last one made.
            if (!lastPage || lastPage->flowStartWord >= startWord)
                return;
        }
        if (!renderFlowDocumentPages(doc, entry.pageCount, entry.pageCount))
            return;
    }
}

void svgConverter::activateAndRestore(int cell)
{
    // A cell without a page leaves nothing active, and no restore is attempted.
    m_activeFileIndex = pageAt(cell) ? cell : -1;
    if (m_activeFileIndex < 0)
        return;
    activateSnapshot(m_activeFileIndex);
    restoreFromSnapshot(m_activeFileIndex);
}

// ---- Warnings ----

void svgConverter::reportFlowPageCap(int cap)
{
    qCWarning(logSvg) << "Flow: page cap" << cap << "reached at page" << cap << "- halting pagination";
    emit blockingErrorChanged();
    // The toast appears once as long as this flag stays set, whereas the log line and the signal
    // come with each report.
    if (m_pageCapNoticeShown)
        return;
    m_pageCapNoticeShown = true;
    emit requestToast(tr("Each document is limited to %1 pages; the text was cut short.").arg(cap));
}

void svgConverter::reportFlowNoAdvance()
{
    qCWarning(logSvg) << "Flow: engine reported a non-advancing next-word"
                      << "- halting pagination for this document";
    emit requestToast(
        tr("A page failed to advance during text flow pagination; the document was truncated."));
}

void svgConverter::reportFlowRenderFailure(const TextRenderResult &result)
{
    QString error = QString::fromStdString(result.error);
    // The engine's own message is preferred; without one, the text is taken from its warnings.
    if (error.isEmpty())
        error = QString::fromStdString(textbridge::fatalRenderError(result.warnings));
    qCWarning(logSvg).noquote() << "Flow: render failed:" << error;
    emit requestToast(tr("Rendering stopped during text flow: %1").arg(error));
}

// ---- Activating an empty flowed page ----

bool svgConverter::activateFlowPage(int index)
{
    // Fills an empty page from its stored file if possible and lays it out again otherwise.
    // Failures to resolve or render are recorded as error cells, but a page pinned to other
    // content returns false without such a mark.
    const int doc = docIndexForCell(index);
    if (doc < 0) {
        m_matrix->renderErrorCells().insert(index);
        return false;
    }
    const int pageInDoc = m_matrix->docPageForCell(index);
    PageSnapshot *page = pageAt(index);
    // Copied on purpose: rendering further down may change the table, and the seed must stay the
    // one read here.
    const FlowDocumentEntry entry = m_matrix->documents()[std::size_t(doc)];
    // After a reroll the tokens differ, and a file stored for the old seed must not be shown.
    if (page->seedValidationToken == entry.rerollToken) {
        const QString found = m_snapshotCache.findFlowMergeCache(
            std::max(entry.row, 0), pageInDoc, contentDigestFor(page->docId), csvHashForSnapshot());
        if (!found.isEmpty()) {
            page->cacheFilePath = found;
            if (m_snapshotCache.read(*page))
                return true;
            // A file that cannot be read is forgotten, and the page goes on to be rendered like
            // one that had no file.
            page->state = PageSnapshot::Empty;
            page->cacheFilePath.clear();
        }
    }
    // A page pinned to other content waits for the restore to lay its document out again.
    if ((!page->contentDigest.isEmpty() && page->contentDigest != contentDigestFor(page->docId))
        || (!page->csvHash.isEmpty() && page->csvHash != csvHashForSnapshot()))
        return false;
    if (page->flowStartWord < 0)
        return renderFlowDocumentPages(doc, entry.pageCount, pageInDoc);

    const std::string *text = flowDocumentText(doc);
    if (!text) {
        m_matrix->renderErrorCells().insert(index);
        return false;
    }
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    lookupFlowDocument(doc, resolved, unmergedPreview);
    const int startWord = page->flowStartWord;
    std::unique_ptr<PageSnapshot> made;
    int next = 0;
    int total = 0;
    if (!renderFlowPage(svg, startWord, textbridge::rowSeed(entry.seed, pageInDoc), made, next, total,
            resolved, unmergedPreview)) {
        m_matrix->renderErrorCells().insert(index);
        return false;
    }
    FlowDocumentEntry &table = m_matrix->documents()[std::size_t(doc)];
    checkPinnedFlowTotal(table, total, startWord);
    made->mergeRowNumber = table.row;
    made->seedValidationToken = table.rerollToken;
    made->state = PageSnapshot::Active;
    // Marked as changed because this page was just rendered and has no stored file behind it.
    made->changed = true;
    made->contextId = m_pages[std::size_t(index)]->contextId;
    m_pages[std::size_t(index)] = std::move(made);
    m_matrix->renderErrorCells().erase(index);
    // Just the document's last page may move the point where discovery goes on. With five pages,
    // rendering page 4 updates it; doing so for page 1 would send discovery back into the middle
    // of the text.
    if (table.pageCount == pageInDoc + 1) {
        table.nextStartWord = next;
        table.complete = next >= total;
    }
    return true;
}

// Last resort after a restore that left the active page without curves. Cells already marked as
// failed are skipped, so a page that cannot be rendered is not tried over and over.
void svgConverter::rebuildEmptyFlowCell(int index)
{
    const PageSnapshot *old = pageAt(index);
    if (index != m_activeFileIndex || !old || old->placeholder || old->flowStartWord < 0
        || !m_grouping->curves.empty() || m_matrix->renderErrorCells().contains(index))
        return;
    const int doc = docIndexForCell(index);
    if (doc < 0)
        return;
    const std::string *text = flowDocumentText(doc);
    if (!text)
        return;
    const std::string svg = *text;
    bool resolved = false;
    bool unmergedPreview = false;
    lookupFlowDocument(doc, resolved, unmergedPreview);
    const FlowDocumentEntry &entry = m_matrix->documents()[std::size_t(doc)];
    std::unique_ptr<PageSnapshot> made;
    int next = 0;
    int total = 0;
    if (!renderFlowPage(svg, old->flowStartWord,
            textbridge::rowSeed(entry.seed, m_matrix->docPageForCell(index)), made, next, total, resolved,
            unmergedPreview))
        return;
    made->mergeRowNumber = entry.row;
    made->seedValidationToken = entry.rerollToken;
    made->state = PageSnapshot::Active;
    made->changed = true;
    made->contextId = old->contextId;
    // The new geometry becomes the live one, and the page's record receives the empty contents in
    // exchange.
    m_grouping->swapContents(*made->grouping);
    applySkipMasks();
    m_grouping->setRenderGroup(static_cast<unsigned>(m_group));
    m_image = made->image;
    m_generator.setDocument(made->image);
    m_generator.shapes = made->shapes;
    // This destroys the old page and empties the local pointer, so the context id, image and
    // shapes have to be read before it.
    m_pages[std::size_t(index)] = std::move(made);
    recomputePlacement();
    m_hasContent = m_image && m_image->shapes;
    qCInfo(logSvg) << "restore backstop: rebuilt empty flow cell" << index << "from pinned digest";
}
