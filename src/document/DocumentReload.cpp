// Reading open documents again from their files: each page keeps its id,
// index, placement, seed and context; its keys are matched up afterwards.
#include "document/DocumentReload.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <utility>

#include <pugixml.hpp>

#include "document/ActivePageRender.h"
#include "document/DataMerge.h"
#include "document/DocumentContext.h"
#include "document/DocumentLoader.h"
#include "document/DocumentPages.h"
#include "document/DocumentTemplates.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowDocument.h"
#include "document/FlowMatrix.h"
#include "document/FlowTexts.h"
#include "document/InputSourceStore.h"
#include "document/KeyReconciliation.h"
#include "document/LiveDocument.h"
#include "document/LoadTransaction.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "document/SnapshotCache.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextSeeds.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

// Only this much of a file's head is used to tell its type; the checks for encoding and XML read
// the whole file.
constexpr qsizetype kSniffBytes = 4096;

// The texts keep the controller's translation context.
QString translated(const char *source)
{
    return QCoreApplication::translate("svgConverter", source);
}

// The context holds this word while no file is set. Callers test for an empty path, so it is
// turned into one.
QString unassignedToEmpty(const QString &path)
{
    return path == QLatin1String("Unassigned") ? QString() : path;
}

}  // namespace

DocumentReload::DocumentReload(LiveDocument &live, DocumentPages &pages, DocumentContext &context,
    SnapshotCache &cache, PageSwitch &pageSwitch, InputSourceStore &sources, DocumentTemplates &templates,
    DocumentLoader &loader, ActivePageRender &render, MergeBatch &mergeBatch, MergeRows &rows,
    FlowMatrix &matrix, FlowTexts &texts, FlowBackgroundRender &background, DataMerge &dataMerge)
    : m_live(live)
    , m_pages(pages)
    , m_context(context)
    , m_cache(cache)
    , m_pageSwitch(pageSwitch)
    , m_sources(sources)
    , m_templates(templates)
    , m_loader(loader)
    , m_render(render)
    , m_mergeBatch(mergeBatch)
    , m_rows(rows)
    , m_matrix(matrix)
    , m_texts(texts)
    , m_background(background)
    , m_dataMerge(dataMerge)
{ }

DocumentReload::~DocumentReload() = default;

int DocumentReload::pageCount() const
{
    return static_cast<int>(m_pages.size());
}

// No value means the document can be reread. A value means it can't, and holds the path to name,
// which may itself be empty, so callers must test the optional and not the string.
std::optional<QString> DocumentReload::missingOriginalFor(int fileIndex) const
{
    const PageSnapshot *page = m_pages.at(fileIndex);
    const QString candidate = sourcePathForDocument(fileIndex);
    // A placeholder is refused even when its file exists.
    if (page && page->placeholder)
        return candidate.isEmpty() ? page->inputFile : candidate;
    const QString docId = m_templates.targetDocId(fileIndex);
    // A document opened from its composed source alone is refused even if a file happens to lie at
    // its path.
    if (!docId.isEmpty() && m_pages.idsWithoutOriginal().contains(docId))
        return candidate;
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        return candidate;
    return std::nullopt;
}

// Empty means nothing is missing, but it also comes back when the loaded path itself is empty.
// That is why callers test loadedFileString() first.
QString DocumentReload::firstMissingOriginal() const
{
    if (m_pages.mode() == DocumentKinds::MergeBatch)
        return {};
    if (m_pages.mode() == DocumentKinds::SingleFile) {
        const QString docId = m_context.docId();
        const QString loaded = m_live.loadedFileString();
        const bool noOriginal = !docId.isEmpty() && m_pages.idsWithoutOriginal().contains(docId);
        return noOriginal || !QFileInfo(loaded).isFile() ? loaded : QString();
    }
    for (const auto &page : m_pages) {
        // Placeholders and pages without a file don't hold up the reload of the others.
        if (!page || page->placeholder || page->inputFile.isEmpty())
            continue;
        if (m_pages.idsWithoutOriginal().contains(page->docId) || !QFileInfo(page->inputFile).isFile())
            return page->inputFile;
    }
    return {};
}

// Merge and flow modes are left out, as their pages come from one document, which reloadCurrent()
// rereads.
bool DocumentReload::canReloadAll() const
{
    const int mode = m_pages.mode();
    return !m_live.loadedFileString().isEmpty()
        && (mode == DocumentKinds::SingleFile || mode == DocumentKinds::FileBatch)
        && firstMissingOriginal().isEmpty();
}

// A file batch keeps a path on each page; in the other modes the pages share the context's file.
// Index 0 is accepted while there are no pages, but once there are some the slot must hold one.
QString DocumentReload::sourcePathForDocument(int fileIndex) const
{
    const auto &pages = m_pages;
    const bool valid = fileIndex >= 0 && fileIndex < pageCount() && pages[std::size_t(fileIndex)];
    if (m_pages.mode() == DocumentKinds::FileBatch)
        return valid ? pages[std::size_t(fileIndex)]->inputFile : QString();
    if ((pages.empty() && fileIndex == 0) || (!pages.empty() && valid))
        return unassignedToEmpty(m_context.inputFile());
    return {};
}

// Only tells why a reload can't be done; it starts none. With no document loaded it stays silent.
void DocumentReload::reportRefusal(bool allFiles)
{
    if (m_live.loadedFileString().isEmpty())
        return;
    const int active = m_pages.activeIndex();
    QString path;
    if (allFiles)
        path = firstMissingOriginal();
    else
        path = missingOriginalFor(active).value_or(sourcePathForDocument(active));
    // When no path is known the loaded file is named, so the message doesn't go out with an empty
    // name.
    emit loadError(svgConverter::originalMissingMessage(path.isEmpty() ? m_live.loadedFileString() : path));
}

void DocumentReload::reloadCurrent(bool requestIllustratorRescale)
{
    if (m_live.loadedFileString().isEmpty())
        return;
    const QString loaded = m_live.loadedFileString();
    const int active = m_pages.activeIndex();
    if (const std::optional<QString> missing = missingOriginalFor(active)) {
        emit loadError(svgConverter::originalMissingMessage(missing->isEmpty() ? loaded : *missing));
        return;
    }
    // A single document is entry 0 and read from the live document's path. In the other modes the
    // active page gives the path, so in a merge or flow one page stands for the whole document.
    if (m_pages.mode() == DocumentKinds::SingleFile) {
        replace({{0, loaded, requestIllustratorRescale}});
        return;
    }
    const PageSnapshot *page = m_pages.at(active);
    if (!page)
        return;
    replace({{active, page->inputFile, requestIllustratorRescale}});
}

void DocumentReload::reloadAll()
{
    if (m_live.loadedFileString().isEmpty())
        return;
    if (const QString missing = firstMissingOriginal(); !missing.isEmpty()) {
        emit loadError(svgConverter::originalMissingMessage(missing));
        return;
    }
    if (m_pages.mode() == DocumentKinds::SingleFile) {
        replace({{0, m_live.loadedFileString(), false}});
        return;
    }
    if (m_pages.mode() != DocumentKinds::FileBatch)
        return;
    QList<Entry> entries;
    // Placeholders are left out, and refuse() takes them off its count too: five pages with two
    // placeholders need three entries.
    for (int i = 0; i < pageCount(); ++i) {
        const PageSnapshot *page = m_pages.at(i);
        if (page && !page->placeholder)
            entries.append({i, page->inputFile, false});
    }
    replace(entries);
}

// No value means the reload may go on. The checks run before a page is touched, so a refusal
// leaves the open document as it was.
std::optional<DocumentReload::Outcome> DocumentReload::refuse(const QList<Entry> &entries)
{
    // The failed list holds positions in entries, not page indexes, and is filled only for files
    // found broken.
    const auto decline = [this](const QString &message, QList<std::int32_t> failed = {}) {
        emit loadError(message);
        return Outcome {false, message, failed};
    };
    if (m_live.loadedFileString().isEmpty() || m_pages.empty())
        return decline(translated("There is no document to reload."));

    const QString mismatch = translated("The documents to reload do not match the pages that are open.");
    const int placeholders = static_cast<int>(std::count_if(
        m_pages.begin(), m_pages.end(), [](const auto &page) { return page && page->placeholder; }));
    const int n = static_cast<int>(entries.size());
    QSet<std::int32_t> seen;
    bool bad = entries.isEmpty();
    for (const Entry &entry : entries) {
        // An index outside the list or given twice spoils the whole request: with three pages, -1,
        // 3 or a second 1 are refused.
        bad = bad || entry.fileIndex < 0 || entry.fileIndex >= pageCount() || seen.contains(entry.fileIndex);
        seen.insert(entry.fileIndex);
    }
    // Either one document or all loaded ones can be reread. With five pages and one placeholder, 1
    // or 4 entries pass and 2 don't. The comparison relies on SingleFile and FileBatch having the
    // lowest mode values.
    if (n != 1 && (n != pageCount() - placeholders || m_pages.mode() >= DocumentKinds::MergeBatch))
        bad = true;
    if (bad)
        return decline(mismatch);

    QStringList paths;
    for (const Entry &entry : entries) {
        // The path to read may differ from the one the page was opened from, so both are checked.
        if (!QFileInfo(entry.path).isFile())
            return decline(svgConverter::originalMissingMessage(entry.path));
        if (const std::optional<QString> missing = missingOriginalFor(entry.fileIndex))
            return decline(svgConverter::originalMissingMessage(missing->isEmpty() ? entry.path : *missing));
        paths << entry.path;
    }
    // The signal carries the exact reason and the outcome a general one, so decline(), which uses
    // one text for both, doesn't fit here.
    if (const int refusal = svgConverter::documentOpenRefusal(paths); refusal != svgConverter::MayOpen) {
        emit loadError(svgConverter::openRefusalMessage(refusal));
        return Outcome {false, translated("The documents cannot be opened."), {}};
    }

    // A file that broke since it was opened must not replace a working page:
    // neither one the open would refuse to read nor an SVG that isn't
    // well-formed or holds no svg element.
    QList<std::int32_t> broken;
    QString firstMessage;
    // The loop goes on after a broken file so that the outcome lists each one found, though only
    // the first is logged and worded.
    for (int i = 0; i < n; ++i) {
        QFile file(entries[i].path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString name = QFileInfo(entries[i].path).fileName();
        QString message, logged, description;
        // The encoding check applies to every kind of file, the XML checks below to SVG alone.
        if (std::string encodingError; !validateUtf8(bytes.toStdString(), encodingError)) {
            logged = QStringLiteral("replaceDocuments: not UTF-8:");
            message = translated("\"%1\" could not be reloaded from disk.").arg(name) + QLatin1Char(' ')
                + QString::fromStdString(encodingError);
        } else {
            const std::string head = bytes.left(kSniffBytes).toStdString();
            // For a text document valid UTF-8 is enough.
            if (sniffTextDocumentType(entries[i].path, head) != OpenableType::Svg)
                continue;
            pugi::xml_document document;
            const pugi::xml_parse_result parsed
                = document.load_buffer(bytes.constData(), std::size_t(bytes.size()));
            // The parser accepts any well-formed XML, so the svg element has to be looked for
            // separately.
            if (parsed && holdsSvgElement(document))
                continue;
            logged = parsed ? QStringLiteral("replaceDocuments: no svg element:")
                            : QStringLiteral("replaceDocuments: not well-formed:");
            description = QString::fromUtf8(parsed.description());
            message = translated("\"%1\" could not be reloaded from disk because it is not a valid SVG file.")
                          .arg(name);
        }
        if (broken.isEmpty()) {
            qCWarning(rvsvgcore::logSvg).noquote() << logged << entries[i].path << description;
            firstMessage = message;
        }
        broken << i;
    }
    if (broken.isEmpty())
        return std::nullopt;
    return decline(firstMessage, broken);
}

// Copies what a reread would lose. The slot must hold a page, since it is dereferenced without a
// test.
KeptPageState DocumentReload::capturePageState(int fileIndex) const
{
    const PageSnapshot &page = *m_pages[std::size_t(fileIndex)];
    KeptPageState state;
    state.fileIndex = fileIndex;
    state.scale = page.scale;
    state.xOffset = page.xOffset;
    state.yOffset = page.yOffset;
    state.rotation = page.rotation;
    // The shown page's placement lives in the settings and may have moved since the snapshot was
    // stored, so the settings win.
    if (fileIndex == m_pages.activeIndex() && m_context.settings()) {
        state.scale = m_context.settings()->svgScale();
        state.xOffset = m_context.settings()->svgXoffset();
        state.yOffset = m_context.settings()->svgYoffset();
        state.rotation = m_context.settings()->svgRotation();
    }
    state.randSeed = page.randSeed;
    state.seedValidationToken = page.seedValidationToken;
    state.mergeRowNumber = page.mergeRowNumber;
    state.flowStartWord = page.flowStartWord;
    state.contextId = page.contextId;
    // A single file keeps this request on the live document, the other modes on each page.
    state.illustratorRescaleRequested = m_pages.mode() == DocumentKinds::SingleFile
        ? m_live.illustratorRescaleRequested()
        : page.illustratorRescaleRequested;
    // The old keys are copied along with the state, because the later matching needs them after
    // the page's content is gone.
    state.keysKnown = m_pages.keysKnown(fileIndex);
    state.colorOrder = page.colorOrder;
    state.layerOrder = page.layerOrder;
    state.groupOrder = page.groupOrder;
    state.groupNames = KeyReconciliation::nameTable(page);
    return state;
}

// The order is fixed: check, open the transaction, copy the state, reread, put the state back,
// commit. The failure path returns without a commit, so the loader counts the action as failed.
DocumentReload::Outcome DocumentReload::replace(const QList<Entry> &entries)
{
    if (std::optional<Outcome> refused = refuse(entries))
        return *refused;

    // Opened before any page changes, as the outermost open records the keys skipped until now.
    LoadTransaction transaction(m_loader, LoadTransaction::Load);
    // The earlier value is put back on both ways out, so a reload inside a larger replacement
    // doesn't end that one's flag.
    const bool wasReplacing = m_pages.replacingDocuments();
    m_pages.setReplacingDocuments(true);
    // The sync comes before the orders and page states are copied, so the copies hold its result.
    m_pageSwitch.syncActiveGroupingOrder();
    rv::tools::RvToolAssignmentManager *manager = m_context.assignmentManager();
    std::optional<std::array<QStringList, 3>> orders;
    if (manager)
        orders = std::array {
            manager->getGroupingOrder(0), manager->getGroupingOrder(1), manager->getGroupingOrder(2)};

    QList<Entry> sorted = entries;
    // The kept states are gathered in this order, so sorted[i] and kept[i] are the same page in
    // all later steps. Entries for pages 2 and 0 become 0 and 2, and failed position 0 then means
    // page 0.
    std::sort(sorted.begin(), sorted.end(),
        [](const Entry &a, const Entry &b) { return a.fileIndex < b.fileIndex; });
    QList<KeptPageState> kept;
    for (const Entry &entry : sorted)
        kept << capturePageState(entry.fileIndex);
    // A page already rescaled stays so: either the new request or the kept one is enough.
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i].requestIllustratorRescale
            = sorted[i].requestIllustratorRescale || kept[i].illustratorRescaleRequested;

    // Both values are read before the reread, which can change them.
    const bool wasCentered = m_live.artWasJustCentered();
    const int wasActive = m_pages.activeIndex();
    const int errorsBefore = m_loadErrors;
    QList<std::int32_t> failed = reread(sorted, kept);
    // Catches errors counted during the reread even when it names no failed entry: a count going
    // from 2 to 3 gives 1.
    const int reported = m_loadErrors - errorsBefore;

    Outcome outcome;
    if (!failed.isEmpty() || reported > 0) {
        // An error that can't be tied to an entry is laid on all of them: three entries give 0, 1
        // and 2.
        if (failed.isEmpty()) {
            failed.resize(sorted.size());
            std::iota(failed.begin(), failed.end(), 0);
        }
        std::sort(failed.begin(), failed.end());
        outcome.message = translated("\"%1\" could not be reloaded from disk.")
                              .arg(QFileInfo(sorted[failed.front()].path).fileName());
        // If the reread has already reported an error, a second message is held back.
        if (reported == 0)
            emit loadError(outcome.message);
        // The reread may have changed the manager's orders, so the copies taken before it go back.
        if (manager && orders)
            for (int s = 0; s < 3; ++s)
                manager->setGroupingOrder(s, (*orders)[std::size_t(s)]);
        outcome.failedEntries = failed;
        m_pages.setReplacingDocuments(wasReplacing);
        return outcome;
    }

    if (m_pages.mode() == DocumentKinds::SingleFile || m_pages.mode() == DocumentKinds::FileBatch) {
        const QSet<std::int32_t> contexts = restoreKeptPages(sorted, kept);
        // Returns to the page shown before, provided its index still lies in the list.
        if (wasActive >= 0 && wasActive < pageCount() && wasActive != m_pages.activeIndex())
            m_pageSwitch.setActiveIndex(wasActive);
        emit artWasJustCenteredRequested(wasCentered);
        emit pageStepsDropped(contexts);
        emit activeLayoutContextChanged();
        // The renames are only noted here; the loader reconciles them at the outermost close, when
        // the new keys are in place.
        m_loader.setKeyRenames(kept);
    } else {
        // The merged pages were rebuilt; their keys are those of the active page.
        emit artWasJustCenteredRequested(wasCentered);
        emit activeLayoutContextChanged();
        if (m_pages.activeIndex() >= 0) {
            // The page may now stand at another index, so a copy of its old state is pointed there
            // before the keys are matched.
            KeptPageState first = kept.front();
            first.fileIndex = m_pages.activeIndex();
            m_loader.setKeyRenames({first});
        }
    }
    transaction.commit();
    m_pages.setReplacingDocuments(wasReplacing);
    outcome.ok = true;
    return outcome;
}

// Chooses the way by mode and returns the failed positions in sorted. Outside a file batch only
// the first entry is used, so 0 is the only position that can fail.
QList<std::int32_t> DocumentReload::reread(const QList<Entry> &sorted, const QList<KeptPageState> &kept)
{
    QList<std::int32_t> failed;
    if (m_pages.mode() == DocumentKinds::SingleFile) {
        // A copy: the open clears the controller's id before it takes this one.
        const QString docId = m_context.docId();
        // The effective source kept under this id belongs to the earlier reading, so it goes
        // before the same id is opened again.
        m_sources.clearEffective(docId);
        // The receiver's answer is the signal's return value, which needs a direct connection.
        // With no receiver Qt returns false, and the entry fails.
        if (!emit documentOpenRequested(
                sorted.front().path, sorted.front().requestIllustratorRescale, docId, kept.front().randSeed))
            failed << 0;
        return failed;
    }
    if (m_pages.mode() == DocumentKinds::MergeBatch) {
        if (!reloadMergeBatch(sorted.front().path, sorted.front().requestIllustratorRescale, kept.front()))
            failed << 0;
        return failed;
    }
    if (const int mode = m_pages.mode();
        mode == DocumentKinds::FlowDocument || mode == DocumentKinds::FlowMerge) {
        if (!reloadFlowDocument(sorted.front().path, sorted.front().requestIllustratorRescale, kept.front()))
            failed << 0;
        return failed;
    }
    // A batch with placeholders is reread page by page in place, which leaves the placeholder
    // slots alone; a full batch can be opened in one go.
    const bool placeholders = std::any_of(
        m_pages.begin(), m_pages.end(), [](const auto &page) { return page && page->placeholder; });
    if (sorted.size() >= 2 && !placeholders)
        return rereadWholeBatch(sorted, kept);
    for (int i = 0; i < sorted.size(); ++i) {
        if (sorted[i].fileIndex != m_pages.activeIndex())
            m_pageSwitch.setActiveIndex(sorted[i].fileIndex);
        // If the switch didn't land on the wanted page, the entry fails, so no other page is
        // reread in its stead.
        if (sorted[i].fileIndex != m_pages.activeIndex()
            || !reloadActiveBatchPage(sorted[i].path, sorted[i].requestIllustratorRescale))
            failed << i;
    }
    return failed;
}

// The lists run in parallel: position i is the same document in paths, rescale, ids and seeds.
// Handing over the ids and seeds lets the pages keep them.
QList<std::int32_t> DocumentReload::rereadWholeBatch(
    const QList<Entry> &sorted, const QList<KeptPageState> &kept)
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
        m_sources.clearEffective(docId);
        m_templates.erase(docId);
    }
    m_templates.refreshActiveHasTemplate();
    const int pagesBefore = pageCount();
    const bool wasProjectLoad = m_pages.projectLoadInProgress();
    // Raised for the batch open alone and then put back, so a reload within a project load leaves
    // the flag on.
    m_pages.setProjectLoadInProgress(true);
    QList<int> dropped;
    // The receiver writes the dropped positions through the pointer to a local list, so it has to
    // finish before emit returns.
    emit batchOpenRequested(paths, rescale, ids, &seeds, &dropped);
    m_pages.setProjectLoadInProgress(wasProjectLoad);
    QList<std::int32_t> failed(dropped.begin(), dropped.end());
    // A changed page count with nothing reported means entries and pages no longer match, so all
    // fail: three pages before and two after give 0, 1 and 2.
    if (failed.isEmpty() && pageCount() != pagesBefore) {
        failed.resize(sorted.size());
        std::iota(failed.begin(), failed.end(), 0);
    }
    return failed;
}

// Reread pages come with fresh state, so the kept values are written over it. The contexts
// returned are those of the pages found, for the caller to announce.
QSet<std::int32_t> DocumentReload::restoreKeptPages(
    const QList<Entry> &sorted, const QList<KeptPageState> &kept)
{
    QSet<std::int32_t> contexts;
    for (int i = 0; i < kept.size(); ++i) {
        const KeptPageState &state = kept[i];
        PageSnapshot *page = m_pages.at(state.fileIndex);
        if (!page)
            continue;
        // Seed and token go back together, since the token tells which reroll the seed belongs to.
        page->randSeed = state.randSeed;
        page->seedValidationToken = state.seedValidationToken;
        page->mergeRowNumber = state.mergeRowNumber;
        page->flowStartWord = state.flowStartWord;
        page->contextId = state.contextId;
        // Taken from sorted and not from the kept state, as sorted joins the old request with the
        // new one.
        page->illustratorRescaleRequested = sorted[i].requestIllustratorRescale;
        m_pageSwitch.setDimensions(
            state.fileIndex, state.scale, state.xOffset, state.yOffset, state.rotation);
        contexts.insert(state.contextId);
    }
    return contexts;
}

// Rereads the shown page in its slot: its values are copied, the receiver adds a new page at the
// end of the list, and that page is moved into the old one's place and given the values.
bool DocumentReload::reloadActiveBatchPage(const QString &path, bool rescale)
{
    auto &pages = m_pages;
    const int activeIndex = m_pages.activeIndex();
    if (activeIndex < 0 || activeIndex >= pageCount() || !pages[std::size_t(activeIndex)])
        return false;
    const std::size_t active = std::size_t(activeIndex);
    PageSnapshot *page = pages[active].get();
    const bool keptRescale = rescale || page->illustratorRescaleRequested;
    const std::int32_t seed = page->randSeed;
    const std::int32_t row = page->mergeRowNumber;
    const float scale = page->scale, x = page->xOffset, y = page->yOffset;
    const std::int32_t rotation = page->rotation, contextId = page->contextId;
    if (page->image) {
        m_live.releaseImage();
        page->image.reset();
    }
    // Sources and templates are kept by id, so a page without one gets it before they are looked
    // up.
    if (page->docId.isEmpty())
        page->docId = DocumentPages::newDocumentId();
    m_context.setDocId(page->docId);
    // Asked before the clear below, after which the answer would be lost.
    const bool hadEffective = m_sources.hasEffective(m_context.docId());
    m_sources.clearEffective(m_context.docId());
    m_templates.drop(m_context.docId());

    const bool ok = emit activePageRereadRequested(path, row, seed, keptRescale);

    // The receiver must have added one page, also when it answers false. With page 1 of three
    // active, the new one at index 3 moves to slot 1 and the list is three long again. The move
    // destroys the old snapshot, so page must not be used from here on.
    pages[active] = std::move(pages.back());
    pages.pop_back();
    PageSnapshot &fresh = *pages[active];
    fresh.scale = scale;
    fresh.xOffset = x;
    fresh.yOffset = y;
    fresh.rotation = rotation;
    fresh.contextId = contextId;
    fresh.illustratorRescaleRequested = keptRescale;
    fresh.mergeRowNumber = row;
    // Other pages of this document may rest on the effective source just dropped, so their content
    // goes too, along with parked pages and flow texts. The fresh page is spared.
    if (hadEffective) {
        invalidateDocumentPages(m_context.docId(), m_pages.activeIndex(), m_context.sourceKind());
        m_pageSwitch.invalidateParked();
        m_texts.cache().clear();
    }
    // Restoring shows the page from its stored values, so it has to follow the assignments above.
    m_pageSwitch.restore(m_pages.activeIndex());
    return ok;
}

// Empties the pages of one document so that they must be loaded again. The page at keepIndex keeps
// its content but still gets the new kind and is counted among the contexts.
QSet<std::int32_t> DocumentReload::invalidateDocumentPages(
    const QString &docId, int keepIndex, int documentKind)
{
    QSet<std::int32_t> contexts;
    for (int i = 0; i < pageCount(); ++i) {
        PageSnapshot *page = m_pages.at(i);
        if (!page || page->docId != docId)
            continue;
        contexts.insert(page->contextId);
        page->documentKind = documentKind;
        if (i == keepIndex)
            continue;
        // The file is deleted before its path is cleared, as afterwards the page no longer knows
        // where it was.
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

void DocumentReload::applyIllustratorRescale(bool available)
{
    if (!available)
        return;
    // A single file or batch page is read again with the rescale asked for; merge and flow pages
    // are marked and drawn again without a reload.
    if (const int mode = m_pages.mode();
        mode == DocumentKinds::SingleFile || mode == DocumentKinds::FileBatch)
        reloadCurrent(true);
    else
        applyIllustratorRescaleToPages();
    emit illustratorRescaleOfferedChanged();
    emit toast(translated("Document rescaled from 72 DPI."));
}

void DocumentReload::applyIllustratorRescaleToPages()
{
    // The request is set before the redraw at the end, so that the redraw finds it.
    m_live.setIllustratorRescaleRequested(true);
    m_cache.removeMergeCaches();
    // This only forgets the cache path and deletes no file; the merge caches are removed just
    // before.
    const auto empty = [](PageSnapshot &page) {
        page.releaseLoadedContent();
        page.state = PageSnapshot::Empty;
        page.cacheFilePath.clear();
    };
    // This pass empties parked pages even at the active index. The next one marks every page but
    // spares the active page's content.
    for (const auto &page : m_pages)
        if (page && page->state == PageSnapshot::Parked)
            empty(*page);
    for (int i = 0; i < pageCount(); ++i) {
        PageSnapshot *page = m_pages.at(i);
        if (!page)
            continue;
        page->illustratorRescaleRequested = true;
        if (i != m_pages.activeIndex() && page->state != PageSnapshot::Empty)
            empty(*page);
    }
    m_render.onRenderOptionsChanged();
}

// Notes seed, token, placement and context by merge row, opens the document, merges again and
// hands the values back. Row numbers are used because a changed merge can move a row to another
// index.
bool DocumentReload::reloadMergeBatch(const QString &path, bool rescale, const KeptPageState &kept)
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
    for (int i = 0; i < pageCount(); ++i) {
        const PageSnapshot *page = m_pages.at(i);
        // A negative number means the page belongs to no row.
        if (!page || page->mergeRowNumber < 0)
            continue;
        // Going through the capture gives the shown page its placement from the settings.
        const KeptPageState state = capturePageState(i);
        rows.insert(page->mergeRowNumber,
            {state.randSeed, state.seedValidationToken, state.scale, state.xOffset, state.yOffset,
                state.rotation, state.contextId});
        rowSeeds.insert(page->mergeRowNumber, state.randSeed);
        if (!firstRow)
            firstRow = page->mergeRowNumber;
    }
    // A copy of the id, since the open replaces the page it is read from.
    const QString docId = m_pages[std::size_t(kept.fileIndex)]->docId;
    m_pageSwitch.invalidateParked();
    m_texts.cache().clear();
    m_sources.clearEffective(docId);
    m_templates.drop(docId);

    // The document is opened with the first row's seed; if no page has a row, the kept page's seed
    // serves.
    const std::int32_t seed = firstRow ? rows.value(*firstRow).seed : kept.randSeed;
    // The open must not render the text on its own: the merge below does.
    m_live.setFlowSettingsApplying(true);
    const bool opened = emit documentOpenRequested(path, rescale, docId, seed);
    // Lowered before the result is tested, so a failed open doesn't leave it raised.
    m_live.setFlowSettingsApplying(false);
    if (!opened)
        return false;
    // Until the merge runs, the document stands at index 0 and takes the first row's placement.
    if (firstRow) {
        const RowEntry first = rows.value(*firstRow);
        m_pageSwitch.setDimensions(0, first.scale, first.x, first.y, first.rotation);
    }
    const QHash<std::int32_t, std::int32_t> *previousSeeds = m_mergeBatch.reloadRowSeeds();
    // The batch gets a pointer to a local table, so the earlier pointer must be back in place
    // before this method returns.
    m_mergeBatch.setReloadRowSeeds(&rowSeeds);
    m_mergeBatch.load();
    m_mergeBatch.setReloadRowSeeds(previousSeeds);
    // The mode tells whether the merge took place.
    if (m_pages.mode() != DocumentKinds::MergeBatch)
        return false;

    int target = -1;
    QSet<std::int32_t> contexts;
    for (int i = 0; i < pageCount(); ++i) {
        PageSnapshot *page = m_pages.at(i);
        if (!page)
            continue;
        // The first page of the row kept is the one to show again.
        if (target < 0 && page->mergeRowNumber == kept.mergeRowNumber)
            target = i;
        const auto entry = rows.constFind(page->mergeRowNumber);
        // A row that is new since the last merge has no entry and keeps what the merge gave it.
        if (entry == rows.cend())
            continue;
        m_pageSwitch.setExtendedState(i, page->mergeRowNumber, entry->seed, entry->token,
            QString::fromUtf8(page->textBodyString), page->textDocumentFontSize, -1);
        page->contextId = entry->contextId;
        contexts.insert(entry->contextId);
        m_pageSwitch.setDimensions(i, entry->scale, entry->x, entry->y, entry->rotation);
    }
    // If the row is gone, the nearest valid index is shown: 7 in a list of five becomes 4, and an
    // empty list gives 0.
    if (target < 0)
        target = std::clamp(kept.fileIndex, 0, std::max(pageCount() - 1, 0));
    if (target != m_pages.activeIndex())
        m_pageSwitch.setActiveIndex(target);
    emit pageStepsDropped(contexts);
    return true;
}

// Saves the seeds and the reading position, opens the document, puts the seeds back, draws again
// and then finds the page that holds the former start word.
bool DocumentReload::reloadFlowDocument(const QString &path, bool rescale, const KeptPageState &kept)
{
    const int mode = m_pages.mode();
    const std::int32_t renderSeed = m_context.renderSeed();
    // The open starts the seed base afresh; the flowed pages are drawn from it.
    const std::int32_t seedBase = m_rows.seedBase();
    // A copy, because the live table is cleared after the open.
    const std::map<std::int32_t, std::int32_t> overrides = m_texts.seedOverrides();
    std::vector<std::pair<std::int32_t, std::int32_t>> customSeeds;
    for (const FlowDocumentEntry &entry : m_matrix.documents())
        if (entry.seedOverridden || entry.seed != rv::text::rowSeed(seedBase, entry.row))
            customSeeds.emplace_back(entry.row, entry.seed);
    // Cell lookup counts from 0 and is negative for none, while the navigation takes numbers from
    // 1: index 2 becomes 3, and none becomes 1.
    const int docNumber = std::max(m_matrix.docIndexForCell(kept.fileIndex), 0) + 1;
    const int startWord = kept.flowStartWord;

    const QString docId = m_pages[std::size_t(kept.fileIndex)]->docId;
    m_sources.clearEffective(docId);
    m_templates.drop(docId);

    // The open must not lay out the text on its own: the table is rebuilt below.
    m_live.setFlowSettingsApplying(true);
    if (!emit documentOpenRequested(path, rescale, docId, kept.randSeed)) {
        m_live.setFlowSettingsApplying(false);
        return false;
    }
    // The seeds go back while the applying flag is still up, so no layout starts from half of
    // them.
    m_texts.seedOverrides().clear();
    m_context.setRenderSeed(renderSeed);
    m_rows.setSeedBase(seedBase);
    for (const auto &[row, seed] : overrides)
        m_texts.seedOverrides()[row] = seed;
    // These follow the overrides, so for a row in both the seed its document really had wins.
    for (const auto &[row, seed] : customSeeds)
        m_texts.seedOverrides()[row] = seed;
    m_live.setFlowSettingsApplying(false);
    m_dataMerge.resetPreflight();
    // Called with the flag down and the seeds in place, as this is the redraw that uses them.
    m_render.onRenderOptionsChanged();

    // Without a table there is no position to return to, yet the reload itself succeeded.
    if (!m_matrix.hasTable())
        return true;
    int doc = 0;
    // A plain flow uses document 0; a flow merge first goes to the document shown before and looks
    // up its index.
    if (mode == DocumentKinds::FlowMerge) {
        m_matrix.navGoToDocument(docNumber);
        doc = m_matrix.docIndexForCell(m_pages.activeIndex());
        if (doc < 0)
            return true;
    }
    // The new table may hold fewer documents than the old one.
    if (doc >= m_matrix.documentCount())
        return true;
    // A negative start word means none is known, so the search begins at word 0.
    const int word = std::max(startWord, 0);
    // Start words are known only for rendered pages, so rendering has to reach the word before the
    // search below.
    m_background.renderUpToStartWord(doc, word);
    const FlowDocumentEntry &entry = m_matrix.documents()[std::size_t(doc)];
    int page = 0;
    for (int p = 0; p < entry.pageCount; ++p) {
        const PageSnapshot *snapshot = m_pages.at(entry.firstCell + p);
        // The last page starting at or before the word wins: with starts at 0, 120 and 250, word
        // 200 gives page 1. Pages with a negative start are passed over.
        if (snapshot && snapshot->flowStartWord >= 0 && snapshot->flowStartWord <= word)
            page = p;
    }
    m_matrix.navGoTo(doc, page);
    m_matrix.refreshTotalPageEstimate();
    return true;
}

void DocumentReload::resetLayoutHistoryAfterLoad(bool rereadCentering)
{
    // Centering is taken from the settings only on request and once they exist; the history is
    // declared obsolete either way.
    if (rereadCentering && m_context.settings())
        emit artWasJustCenteredRequested(m_context.settings()->centerOnMaterial());
    emit layoutHistoryObsolete();
}

}  // namespace rv::document
