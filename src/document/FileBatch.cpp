/*
 * Opens the requested files, handing a single path to the controller's own open and turning
 * several into pages. A batch first reads its entries and stores an empty page for those with a
 * usable source, then loads page 0 as the live document and captures it back over its record. The
 * later pages are parsed once for size and keys, and placement comes last because it compares
 * those sizes. Pages and input entries can drift apart when an entry is skipped, so a list of
 * input indexes per page ties failures back to the right file.
 */
#include "document/FileBatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include <cmath>
#include <exception>
#include <vector>

#include "base/LocalPathFromUrl.h"
#include "document/ActivePageRender.h"
#include "document/ContentResolution.h"
#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/InputSourceStore.h"
#include "document/LoadProgressHelper.h"
#include "document/OpenableType.h"
#include "document/PageSnapshot.h"
#include "document/TextDocumentRender.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

namespace {

constexpr int kOverflowScaleDownOnly = 2;
constexpr int kOverflowMultiplePages = 4;
// Pages whose sizes differ by no more than this share one placement.
constexpr float kSameSizeToleranceMm = 1.0f;

// The messages keep the document controller's translation context they were written in.
QString translated(const char *text)
{
    return QCoreApplication::translate("svgConverter", text);
}

// A page takes part in the size comparison only when both dimensions are positive; a zero in
// either leaves it out.
bool hasSize(const PageSnapshot &page)
{
    return page.loadedFileWidth > 0.0f && page.loadedFileHeight > 0.0f;
}

// A null list means the caller did not ask for the indexes; nothing is recorded then.
void appendOnce(QList<int> *list, int value)
{
    if (list && !list->contains(value))
        list->append(value);
}

// The entries of a batch that were not opened or loaded, by input index, each
// with the first reason it met (none where it is not known).
class NotOpened
{
public:
    // The paths are held by reference, so the list passed in must outlive this object.
    NotOpened(const QStringList &paths, QList<int> *droppedEntries)
        : m_paths(paths)
        , m_dropped(droppedEntries)
    { }

    void add(int index, const QString &reason)
    {
        // The index is reported even when a reason is already held; only the first reason is kept,
        // so a later failure can't overwrite the original cause.
        appendOnce(m_dropped, index);
        if (!m_reasons.contains(index))
            m_reasons.insert(index, reason);
    }

    // "name — reason" per entry, in input order.
    QStringList lines() const
    {
        QStringList lines;
        // The map iterates by ascending key, which gives input order whatever the order of
        // failure: entry 2 unreadable in the first pass and entry 0 failing later in the live load
        // still come out as 0, then 2.
        for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it) {
            const QString name = QFileInfo(m_paths.value(it.key())).fileName();
            lines.append(it.value().isEmpty() ? name : name + QStringLiteral(" — ") + it.value());
        }
        return lines;
    }

private:
    const QStringList &m_paths;
    QList<int> *m_dropped;
    QMap<int, QString> m_reasons;
};

// Keys in first-seen order, at most cap of each kind; no "Other" entry for a page not shown.
struct ExtractedKeys
{
    QStringList colors, layers, groups;
};

// Walks the shape list once. The sets answer whether a key was seen, the lists keep the order in
// which keys first appeared.
ExtractedKeys collectKeys(const rvsvgcore::NSVGimage &image, int cap)
{
    ExtractedKeys keys;
    QSet<std::uint32_t> colors;
    QSet<std::int32_t> layers, groups;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next) {
        // Only the low 24 bits make the key, so strokes 0xFF0000FF and 0x800000FF count as one
        // colour.
        const std::uint32_t rgb = shape->stroke.color & 0xFFFFFFu;
        if (!colors.contains(rgb)) {
            colors.insert(rgb);
            keys.colors.append(rv::renderer::BezierGrouping::colorKeyText(rgb));
        }
        if (!layers.contains(shape->layerId)) {
            layers.insert(shape->layerId);
            keys.layers.append(QString::number(shape->layerId));
        }
        if (!groups.contains(shape->groupNumber)) {
            groups.insert(shape->groupNumber);
            keys.groups.append(QString::number(shape->groupNumber));
        }
    }
    // The cut comes after the walk and keeps the earliest keys: with a cap of 3, five colours
    // leave the first three seen.
    for (QStringList *list : {&keys.colors, &keys.layers, &keys.groups}) {
        if (list->size() > cap)
            *list = list->mid(0, cap);
    }
    return keys;
}

}  // namespace

FileBatch::FileBatch(DocumentPages &pages, const DocumentContext &context, InputSourceStore &sources,
    TextDocumentRender &textRender, ContentResolution &content, Ties ties, int keyCap)
    : m_pages(pages)
    , m_context(context)
    , m_sources(sources)
    , m_textRender(textRender)
    , m_content(content)
    , m_ties(std::move(ties))
    , m_keyCap(keyCap)
{ }

void FileBatch::showLoadHeading(const QString &heading) const
{
    if (LoadProgressHelper *progress = m_context.loadProgress())
        progress->setHeading(heading);
}

FileBatch::~FileBatch() = default;

// True only when the id is given, has a composed source and is listed as lacking an original. A
// docIds list shorter than the batch yields an empty id, hence false.
bool FileBatch::entryHasNoOriginal(int i, const QStringList &docIds, const QHash<QString, QString> *seeds,
    const QSet<QString> *withoutOriginal)
{
    const QString id = docIds.value(i);
    return !id.isEmpty() && seeds && seeds->contains(id) && withoutOriginal && withoutOriginal->contains(id);
}

FileBatch::Outcome FileBatch::open(const Request &request)
{
    if (request.filePaths.isEmpty())
        return {};

    QStringList paths;
    QList<bool> noOriginal;
    for (int i = 0; i < request.filePaths.size(); ++i) {
        paths.append(rv::base::localPathFromUrlString(request.filePaths[i]));
        noOriginal.append(entryHasNoOriginal(i, request.docIds, request.seeds, request.withoutOriginal));
    }
    // Asked before anything of the open document is emptied, so a refusal leaves the current pages
    // as they are.
    if (m_ties.refuseOpen(paths))
        return {};

    if (paths.size() > 1)
        return openBatch(request, paths, noOriginal);

    const QStringList &docIds = request.docIds;
    const QString docId = docIds.value(0).isEmpty() ? DocumentPages::newDocumentId() : docIds.value(0);
    const bool hasComposed = request.seeds && request.seeds->contains(docId);
    const QString composed = hasComposed ? request.seeds->value(docId) : QString();
    const std::int32_t seed = request.randSeeds ? request.randSeeds->value(0, 0) : 0;
    // A null pointer says there is no composed source, which keeps that case apart from a composed
    // source that is empty. The pointer refers to a local string and is good for the duration of
    // the call only.
    const bool ok = m_ties.openSingle(paths[0], request.rescaleRequests.value(0, false), docId,
        hasComposed ? &composed : nullptr, !noOriginal[0], seed);
    if (!ok)
        appendOnce(request.droppedEntries, 0);
    // The mapping is written only when exactly one page exists after the open; otherwise the
    // caller's list is left untouched.
    if (request.pageEntries && m_pages.count() == 1)
        *request.pageEntries = {0};
    // The commit flag is true even if the single open failed; the failure itself is told by the
    // first field.
    return {ok, true};
}

FileBatch::Outcome FileBatch::openBatch(
    const Request &request, const QStringList &paths, const QList<bool> &noOriginal)
{
    const QHash<QString, QString> *seeds = request.seeds;
    QSet<QString> noOriginalIds;
    for (int i = 0; i < paths.size(); ++i) {
        if (noOriginal[i])
            noOriginalIds.insert(request.docIds.value(i));
    }
    // This must precede the loop below, because it empties the stores that the loop fills with
    // composed sources and originals. The returned text kind is carried along to whichever of
    // abandonBatch or showBatch ends the batch.
    const std::int32_t previousDocumentText = m_ties.beginBatch(seeds, noOriginalIds);

    struct MissingOriginal
    {
        int pageIndex;
        QString path;
    };
    std::vector<MissingOriginal> missingOriginals;
    QList<int> inputIndexOfPage;
    NotOpened notOpened(paths, request.droppedEntries);
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        showLoadHeading(translated("Scanning file %1 of %2: \"%3\"")
                            .arg(i + 1)
                            .arg(paths.size())
                            .arg(QFileInfo(path).fileName()));
        TextDocumentLoadResult read;
        // An entry without an original is never looked up on disk. It gets a read error instead
        // and so takes the same path as a missing file: it opens if its composed source was stored
        // and is skipped otherwise.
        if (noOriginal[i])
            read.error = translated("The document has no original file.").toStdString();
        else
            read = loadTextDocumentFile(path);

        const QString givenId = request.docIds.value(i);
        bool fromTemplate = false;
        if (seeds && !givenId.isEmpty() && seeds->contains(givenId)) {
            // If storing the composed source fails, the entry falls back to the file, provided
            // that was read.
            fromTemplate = m_sources.setEffective(givenId, seeds->value(givenId).toUtf8());
            if (!fromTemplate)
                qCWarning(rvsvgcore::logSvg).noquote()
                    << "loadDocumentsSeeded: could not store the template for" << givenId;
        }
        // An entry is skipped only when both sources fail. With three files and the second
        // unreadable, pages 0 and 1 come from inputs 0 and 2, and inputIndexOfPage holds 0, 2.
        if (!read.ok && !fromTemplate) {
            qCWarning(rvsvgcore::logSvg).noquote()
                << "Skipping invalid file:" << path << QString::fromStdString(read.error);
            notOpened.add(i, QString::fromStdString(read.error));
            continue;
        }

        auto page = std::make_unique<PageSnapshot>();
        page->docId = givenId.isEmpty() ? DocumentPages::newDocumentId() : givenId;
        page->inputFile = path;
        page->loadedFileString = path;
        if (read.ok) {
            page->originalPath
                = m_ties.storeOriginal(page->docId, path, QByteArray::fromStdString(read.text));
        } else {
            qCWarning(rvsvgcore::logSvg).noquote()
                << "Original missing; loading" << page->docId << "from its template:" << path;
            // The page is appended further down, so the present count is the index it will get.
            missingOriginals.push_back({m_pages.count(), path});
        }
        page->scale = 1.0f;
        page->mergeRowNumber = -1;
        // The state has to be Empty for extractKeys to accept the page later.
        page->state = PageSnapshot::Empty;
        const std::int32_t seed = request.randSeeds ? request.randSeeds->value(i, 0) : 0;
        // Zero stands for no seed given, so a fresh one is drawn.
        page->randSeed = seed != 0 ? seed : rv::text::newRandomSeed();
        page->seedValidationToken = m_context.rerollToken();
        page->illustratorRescaleRequested = request.rescaleRequests.value(i, false);
        page->documentKind = fromTemplate ? DocumentKinds::ComposedSource : DocumentKinds::SvgFile;
        m_pages.push_back(std::move(page));
        inputIndexOfPage.append(i);
    }

    if (m_pages.count() == 0) {
        m_ties.abandonBatch(previousDocumentText, translated("None of the selected files could be opened."));
        return {};
    }

    // While a project is loading, the overflow setting and the placement are both left alone.
    // Outside of that, the overflow must change before the first page is loaded below, so that no
    // page of the batch is rendered with the old value.
    if (!m_pages.projectLoadInProgress())
        leaveMultiplePagesForText();
    emit fileCountChanged();

    const PageSnapshot &first = *m_pages.at(0);
    showLoadHeading(translated("Rendering \"%1\"...").arg(QFileInfo(first.inputFile).fileName()));
    QString liveError;
    // A first page that does not load is reported but does not end the batch; it keeps its record
    // and the remaining pages are still parsed.
    if (!m_ties.loadLive(first, &liveError))
        notOpened.add(inputIndexOfPage[0], liveError);
    std::unique_ptr<PageSnapshot> live = m_ties.captureLive();
    // The captured page takes over the identity of the record it replaces. These copies must be
    // made before the assignment to page 0, which destroys the record that first refers to; the
    // code after it therefore fetches the page again.
    live->contextId = first.contextId;
    live->seedValidationToken = first.seedValidationToken;
    live->state = PageSnapshot::Active;
    live->changed = true;
    m_pages[0] = std::move(live);

    // Counts pages that were rescaled without the request asking for it. With three rescaled
    // pages, one of them on request, the message speaks of 2 documents.
    int rescaledUnasked = 0;
    const PageSnapshot &shown = *m_pages.at(0);
    if (shown.illustratorScaling == rvsvgcore::kRootSizeRewritten && !shown.illustratorRescaleRequested)
        ++rescaledUnasked;
    m_ties.endLoading();
    for (const MissingOriginal &missing : missingOriginals)
        emit originalSourceMissing(missing.pageIndex, missing.path);

    // Starts at 1 because page 0 already has its data from the live load.
    for (int j = 1; j < m_pages.count(); ++j) {
        bool ok = false;
        QString whyFailed;
        const int result = extractKeys(j, &ok, &whyFailed);
        if (!ok)
            notOpened.add(inputIndexOfPage[j], whyFailed);
        if (result == rvsvgcore::kRootSizeRewritten && !m_pages.at(j)->illustratorRescaleRequested)
            ++rescaledUnasked;
    }
    if (rescaledUnasked == 1)
        emit toast(translated(
            "1 document rescaled from 72 DPI. This can be turned off in Settings under Program Options."));
    else if (rescaledUnasked > 1)
        emit toast(translated(
            "%1 documents rescaled from 72 DPI. This can be turned off in Settings under Program Options.")
                       .arg(rescaledUnasked));

    // Runs after the loop above, which supplies the sizes that are compared.
    if (!m_pages.projectLoadInProgress())
        placePages();
    m_ties.showBatch(previousDocumentText);
    if (request.pageEntries)
        *request.pageEntries = inputIndexOfPage;
    return {true, true, notOpened.lines()};
}

// Sizes are compared with the first page that has one, not pairwise: widths of 210, 210.8 and
// 209.3 mm count as equal, although the last two lie 1.5 mm apart.
void FileBatch::placePages()
{
    const int count = m_pages.count();
    const PageSnapshot *reference = nullptr;
    bool mixed = false;
    for (int j = 0; j < count; ++j) {
        const PageSnapshot &page = *m_pages.at(j);
        if (!hasSize(page))
            continue;
        if (!reference) {
            reference = &page;
            continue;
        }
        if (std::fabs(page.loadedFileWidth - reference->loadedFileWidth) > kSameSizeToleranceMm
            || std::fabs(page.loadedFileHeight - reference->loadedFileHeight) > kSameSizeToleranceMm)
            mixed = true;
    }
    if (mixed && count >= 2) {
        // The fit covers all pages once sizes are mixed, including those without a known size that
        // were passed over in the comparison.
        for (int j = 0; j < count; ++j)
            m_ties.fitToPaper(*m_pages.at(j));
        emit mixedFileSizesDetected();
        return;
    }
    // Pages of one size take the placement held in the settings; without settings they keep what
    // they have.
    const rv::settings::JSettings *settings = m_context.settings();
    if (!settings)
        return;
    for (int j = 0; j < count; ++j) {
        PageSnapshot &page = *m_pages.at(j);
        page.scale = settings->svgScale();
        page.xOffset = settings->svgXoffset();
        page.yOffset = settings->svgYoffset();
        page.rotation = settings->svgRotation();
    }
}

void FileBatch::leaveMultiplePagesForText()
{
    rv::settings::JSettings *settings = m_context.settings();
    if (!settings || settings->textOverflow() != kOverflowMultiplePages)
        return;
    // One text page is enough to change the setting, so the loop stops there and the message
    // appears once. Pages without an original are passed over.
    for (int j = 0; j < m_pages.count(); ++j) {
        const PageSnapshot &page = *m_pages.at(j);
        if (m_pages.hasNoOriginal(page.docId) || !isTextDocumentFile(page.inputFile))
            continue;
        settings->setTextOverflow(kOverflowScaleDownOnly);
        emit toast(translated("Opened file batch. Text overflow is set to: Scale text down only."));
        return;
    }
}

// The result and ok are separate answers: a failed parse can still return a size class, so callers
// must test ok. The page stays in the Empty state, which lets it be parsed again.
int FileBatch::extractKeys(int index, bool *ok, QString *whyFailed)
{
    const auto fail = [whyFailed](const QString &reason) {
        if (whyFailed)
            *whyFailed = reason;
    };
    constexpr int kNothingApplied = 1;
    if (ok)
        *ok = false;
    PageSnapshot *page = m_pages.at(index);
    if (!page || page->state != PageSnapshot::Empty)
        return kNothingApplied;
    const QString where = QStringLiteral("extractKeysForSnapshot(%1):").arg(index);
    const bool hasEffective = m_sources.hasEffective(page->docId);
    // No reason is passed on here, so the batch lists this entry by its file name alone.
    if (page->originalPath.isEmpty() && !hasEffective) {
        qCWarning(rvsvgcore::logSvg).noquote() << where << "empty tempFile, cannot parse";
        return kNothingApplied;
    }
    const TextDocumentLoadResult read = m_ties.loadSource(page->docId, page->originalPath);
    if (!read.ok) {
        const QString what = hasEffective ? QStringLiteral("effective source of document ") + page->docId
                                          : QStringLiteral("stored source ") + page->originalPath;
        qCWarning(rvsvgcore::logSvg).noquote()
            << where << "could not read the" << what + ":" << QString::fromStdString(read.error);
        fail(QString::fromStdString(read.error));
        return kNothingApplied;
    }
    // What was read decides first: a text document stays one even when it comes from the effective
    // source.
    page->documentKind = read.isTextDocument
        ? DocumentKinds::TextDocumentFile
        : (hasEffective ? DocumentKinds::ComposedSource : DocumentKinds::SvgFile);

    rv::settings::JSettings *settings = m_context.settings();
    std::string svg;
    if (!read.isTextDocument) {
        // The SVG goes through the text engine first, so size and keys describe the rendered
        // result and not the raw source.
        const rv::text::TextRenderResult rendered
            = m_textRender.render(read.text, rv::text::textRenderRequestFrom(m_textRender.settings()));
        if (!rendered.ok) {
            qCWarning(rvsvgcore::logSvg).noquote() << where << "text-engine failed, skipping key extraction";
            fail(translated("Failed to parse SVG file"));
            return kNothingApplied;
        }
        svg = rendered.svg;
    } else {
        if (!m_textRender.document()) {
            qCWarning(rvsvgcore::logSvg).noquote() << where << "no text handler available";
            fail(translated("Text import not initialized. Please restart the application."));
            return kNothingApplied;
        }
        // A separate handler does the import, so the controller's own handler keeps the document
        // it holds.
        rv::text::TextDocumentHandler scratch(settings);
        if (!scratch.load(
                QByteArray::fromStdString(read.text), ContentResolution::documentKindFor(read.type), false)) {
            qCWarning(rvsvgcore::logSvg).noquote() << where << "scratch text import failed";
            fail(translated("Failed to parse text document: ") + QString::fromStdString(scratch.lastError()));
            return kNothingApplied;
        }
        // The imported content is filed under the page index, so it belongs to this page only
        // while the index stays the same.
        m_content.templates().set(index, scratch.content());
        svg = scratch.generateSvg();
    }

    rvsvgcore::DocumentTextOptions options;
    options.illustratorDpiMode = settings ? settings->illustratorDpiMode() : 0;
    options.rescaleRequested = page->illustratorRescaleRequested;
    rvsvgcore::ParsedDocumentText parsed;
    // When the parse throws, parsed was never assigned: only its image is filled by the plain
    // parse, and the size class below is the one a default-constructed result carries.
    try {
        parsed = rvsvgcore::parseDocumentText(svg, options);
    } catch (const std::exception &) {
        qCWarning(rvsvgcore::logSvg).noquote() << where << "flattenNestedSvgs threw; falling back to raw SVG";
        parsed.image.reset(rvsvgcore::parseDocument(svg));
    }
    const int result = parsed.rootSizeClass;
    // A drawing without shapes is accepted as long as the text holds an SVG element, so a blank
    // page is not an error.
    if (!parsed.image || (!parsed.image->shapes && !holdsSvgElement(svg))) {
        qCWarning(rvsvgcore::logSvg).noquote() << where << "nsvgParse failed for" << page->originalPath;
        fail(translated("Failed to parse SVG file"));
        return result;
    }
    const rvsvgcore::NSVGimage &image = *parsed.image;
    // Size, bounds and keys are written only from here on, after the parse has succeeded; a page
    // that failed keeps its former values.
    page->illustratorScaling = result;
    page->loadedFileWidth = image.width;
    page->loadedFileHeight = image.height;
    // The vertical axis is flipped, so minimum and maximum trade places: with a height of 100,
    // bounds from y 10 to 30 become 70 to 90.
    page->artworkBounds
        = {image.bounds[0], image.height - image.bounds[3], image.bounds[2], image.height - image.bounds[1]};
    ExtractedKeys keys = collectKeys(image, m_keyCap);
    page->colorOrder = std::move(keys.colors);
    page->layerOrder = std::move(keys.layers);
    page->groupOrder = std::move(keys.groups);
    page->groupNames.clear();
    for (const auto &[id, name] : image.groupNames)
        page->groupNames.insert(id, QString::fromStdString(name));
    if (ok)
        *ok = true;
    return result;
}

}  // namespace rv::document
