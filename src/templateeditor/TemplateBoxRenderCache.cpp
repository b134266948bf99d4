/*
 * Renders the boxes of a template in two stages, both run as jobs on the shared text engine
 * executor. request() queues a document pass, which writes the model as a page SVG, merges the
 * preview row if one is set, splits the page and queues a render for the boxes whose key has
 * changed. Each render turns its SVG into stroke groups, replaces the box's entry and signals.
 * Outdated passes are dropped by generation number, outdated box results by pendingKey.
 * Suppression runs alongside: it diverts a box's signals while its live strokes are shown, until a
 * release ends it.
 */
#include "templateeditor/TemplateBoxRenderCache.h"

#include "templateeditor/BoxRenderKeys.h"
#include "templateeditor/PageSplit.h"
#include "templateeditor/StrokeShapes.h"

#include "gcodecore/svg/DocumentParse.h"
#include "template/TemplateSvgWriter.h"
#include "text/TextEngineExecutor.h"
#include "text/TextMerge.h"
#include "text/TextRender.h"
#include "text/TextSeeds.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace rv::templateeditor {

const QString TemplateBoxRenderCache::kBackgroundId
    = QString::fromUtf8(kBackgroundBoxId.data(), static_cast<qsizetype>(kBackgroundBoxId.size()));

namespace {

const QString kTextRenderFailed = QStringLiteral("Text render failed");

rv::text::TextRenderResult failedResult(const QString &error)
{
    rv::text::TextRenderResult result;
    result.error = error.toStdString();
    return result;
}

// The render function must not leave a box rendering for ever: whatever it
// throws becomes the box's failure.
rv::text::TextRenderResult renderCatching(const TemplateBoxRenderCache::RenderFunction &render,
    const std::string &svg, const rv::text::TextRenderRequest &options)
{
    try {
        return render(svg, options);
    } catch (const std::exception &error) {
        return failedResult(QStringLiteral("Text render failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        return failedResult(kTextRenderFailed);
    }
}

// The drawing of a rendered box, grouped by colour in first-seen order.
// False when non-empty text is no SVG document.
bool readStrokes(const std::string &svg, TemplateBoxRenderCache::Entry &entry)
{
    if (svg.empty())
        return true;
    if (!isSvgDocument(svg))
        return false;
    rvsvgcore::DocumentTextOptions options;
    options.cutAtPage = false;
    const rvsvgcore::ParsedDocumentText parsed = rvsvgcore::parseDocumentText(svg, options);
    if (!parsed.image)
        return false;
    for (const rvsvgcore::NSVGshape *shape = parsed.image->shapes; shape; shape = shape->next) {
        const std::optional<QColor> color = shapeColor(*shape);
        if (!color)
            continue;
        const QPainterPath path = shapePath(*shape);
        // A path of a single point leaves just a moveTo, which QPainterPath counts as empty.
        if (path.isEmpty())
            continue;
        const QRectF bounds = path.boundingRect();
        // While the bounds have no extent, those of the path replace them; later paths are united
        // with them.
        const bool noBoundsYet = entry.boundsMm.width() == 0.0 && entry.boundsMm.height() == 0.0;
        entry.boundsMm = noBoundsYet ? bounds : entry.boundsMm.united(bounds);
        // Red, black, red gives two groups, red first with both its paths. Black is then drawn
        // over all red, whatever the order in the document.
        auto group = std::find_if(entry.strokes.begin(), entry.strokes.end(),
            [&color](const TemplateBoxRenderCache::StrokeGroup &g) { return g.color == *color; });
        if (group == entry.strokes.end())
            entry.strokes.push_back({*color, path});
        else
            group->path.addPath(path);
    }
    return true;
}

}  // namespace

struct TemplateBoxRenderCache::Impl
{
    // The inputs that decide whether a pass must run.
    struct DocPassKey
    {
        std::uint64_t revision = 0;
        std::string fingerprint;
        quint64 csvContentGeneration = 0;
        int previewRow = 0;
        quint64 signatureGeneration = 0;
        quint64 fontGeneration = 0;
        std::int32_t seed = 0;

        friend bool operator==(const DocPassKey &, const DocPassKey &) = default;
    };

    // Held by value, because the pass runs after request() has returned and a font change repeats
    // the last request with the same inputs.
    struct Request
    {
        tmpl::TemplateModel model;
        document::TemplateRenderContext context;
        int previewRow = 0;
    };

    struct PendingRelease
    {
        // The value of passGeneration when the release was asked for; a pass with a higher number
        // settles it.
        quint64 generation = 0;
        // The pass found the box rendering: release with its result.
        bool waiting = false;
    };

    struct BoxJob
    {
        QString id;
        // Compared with the entry's pendingKey to tell whether this job is still the one the box
        // waits for.
        std::string boxKey;
        int kind = BoxSvg::TextBox;
        std::string svg;
        rv::text::TextRenderRequest options;
    };

    Impl(TemplateBoxRenderCache *owner, const QString &key)
        : q(owner)
        , docKey(key + QStringLiteral(":doc"))
        , itemKey(key + QStringLiteral(":item"))
        , renderFunction(defaultRender())
    { }

    static RenderFunction defaultRender()
    {
        return [](const std::string &svg, const rv::text::TextRenderRequest &options) {
            return rv::text::renderText(svg, options, false);
        };
    }

    static DocPassKey passKey(
        const tmpl::TemplateModel &model, const document::TemplateRenderContext &context, int row)
    {
        // Handwriting variations change no box's key: each box renders with its own seed.
        rv::text::TextRenderRequest options = rv::text::textRenderRequestFrom(context.options);
        options.defectsEnabled = false;
        return {model.revision, rv::text::renderSettingsFingerprint(options), context.csvContentGeneration,
            row, context.signatureGeneration, rv::text::TextEngineExecutor::instance().fontGeneration(),
            context.seed};
    }

    bool anyPending() const
    {
        return std::any_of(
            entries.begin(), entries.end(), [](const auto &entry) { return entry.second.state == Pending; });
    }

    // A suppressed box reports through a signal of its own, so a view that shows live strokes can
    // ignore the change.
    void announce(const QString &id)
    {
        if (suppressed.count(id))
            emit q->suppressedItemChanged(id);
        else
            emit q->itemChanged(id);
    }

    // Ends suppression and emits only if there was any. Both records go before the signal, so a
    // handler already finds the box released. The handler may delete the cache, so nothing here
    // may follow the emit.
    void release(const QString &id)
    {
        pendingReleases.erase(id);
        if (suppressed.erase(id))
            emit q->itemChanged(id);
    }

    static void runDocPass(QPointer<TemplateBoxRenderCache> cache, const Request &request, quint64 generation,
        const DocPassKey &key);
    static void queueBoxes(QPointer<TemplateBoxRenderCache> cache, const std::vector<BoxSvg> &boxes,
        const document::TemplateRenderContext &context, const text::TextRenderRequest &pageOptions,
        const std::optional<QString> &mergeError, std::set<QString> &seen);
    static void settleReleases(QPointer<TemplateBoxRenderCache> cache, quint64 generation);
    static void renderBox(QPointer<TemplateBoxRenderCache> cache, const BoxJob &job);
    static Entry resultEntry(const Entry &previous, const rv::text::TextRenderResult &result,
        const BoxJob &job, quint64 fontGeneration);

    TemplateBoxRenderCache *q;
    QString docKey;
    QString itemKey;
    RenderFunction renderFunction;
    std::map<QString, Entry> entries;
    // Raised for each pass that request() queues; a pass carrying an older number returns at once.
    quint64 passGeneration = 0;
    // True from queueing a pass until it starts.
    bool docJobPending = false;
    bool fontRefreshQueued = false;
    // The inputs of the last pass that queued its boxes and told of the dropped ones; unset until
    // then.
    std::optional<DocPassKey> lastKey;
    std::optional<Request> lastRequest;
    // Set while renderFunction runs, so that a request() arriving meanwhile can void that render's
    // result.
    QString renderingItemId;
    std::set<QString> suppressed;
    std::map<QString, PendingRelease> pendingReleases;
};

// Every step that emits or calls out may end with the cache gone: the guarded
// pointer is checked after each before the state is touched again.
void TemplateBoxRenderCache::Impl::runDocPass(
    QPointer<TemplateBoxRenderCache> cache, const Request &request, quint64 generation, const DocPassKey &key)
{
    if (!cache || cache->d->passGeneration != generation)
        return;
    cache->d->docJobPending = false;

    std::string page = tmpl::templateModelToSvg(request.model);
    const text::TextRenderRequest pageOptions = text::textRenderRequestFrom(request.context.options);
    std::optional<QString> mergeError;
    // Row 0 shows the template's text unmerged. A failed merge doesn't end the pass: the page
    // stays as it was, and queueBoxes() puts the error on the text boxes while the background and
    // objects render as usual.
    if (request.previewRow > 0 && pageOptions.dataMergeEnabled && !pageOptions.csvPath.empty()) {
        rv::text::MergeOutcome merged = rv::text::mergeCsvRow(
            page, pageOptions.csvPath, request.previewRow, pageOptions.stripWhitespace, pageOptions);
        if (!cache)
            return;
        if (merged.ok)
            page = std::move(merged.svg);
        else
            mergeError = QString::fromStdString(merged.error);
    }

    std::set<QString> seen;
    queueBoxes(cache, splitPageSvg(page, request.model), request.context, pageOptions, mergeError, seen);
    if (!cache)
        return;

    Impl &d = *cache->d;
    // Boxes that are no longer on the page lose entry, suppression and pending release. Their
    // signals wait until the loop is done, since a handler could change the map being walked.
    std::vector<QString> dropped;
    for (auto it = d.entries.begin(); it != d.entries.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        dropped.push_back(it->first);
        d.suppressed.erase(it->first);
        d.pendingReleases.erase(it->first);
        it = d.entries.erase(it);
    }
    for (const QString &id : dropped) {
        emit cache->itemChanged(id);
        if (!cache)
            return;
    }
    // Set this late so that a pass which returned early doesn't make the next request() believe
    // its inputs were dealt with.
    cache->d->lastKey = key;
    settleReleases(cache, generation);
}

void TemplateBoxRenderCache::Impl::queueBoxes(QPointer<TemplateBoxRenderCache> cache,
    const std::vector<BoxSvg> &boxes, const document::TemplateRenderContext &context,
    const text::TextRenderRequest &pageOptions, const std::optional<QString> &mergeError,
    std::set<QString> &seen)
{
    const std::string fingerprint = context.settingsFingerprint.toStdString();
    const std::string signature = std::to_string(context.signatureGeneration);
    rv::text::TextEngineExecutor &executor = rv::text::TextEngineExecutor::instance();
    for (const BoxSvg &box : boxes) {
        if (!cache)
            return;
        Impl &d = *cache->d;
        const QString id = QString::fromStdString(box.id);
        // Noted before the box can be skipped below; otherwise the pass would drop unchanged boxes
        // as deleted.
        seen.insert(id);
        Entry &entry = d.entries[id];
        if (box.kind == BoxSvg::TextBox && mergeError) {
            Entry failed;
            failed.state = Failed;
            failed.error = *mergeError;
            failed.fontGeneration = executor.fontGeneration();
            // The whole entry is replaced, so the old strokes go, and with pendingKey gone a
            // render still queued for the box is ignored. The serial counts on, so a view notices
            // the change.
            failed.serial = entry.serial + 1;
            entry = std::move(failed);
            d.announce(id);
            continue;
        }
        const std::int32_t seed = boxSeed(context.seed, box.id);
        // Holds what affects the box's drawing: content, settings, signature and seed. A change in
        // one of them leads to a new key and a new render.
        const std::string boxKey = fnv64Hex(box.digest + fingerprint + signature + std::to_string(seed));
        // The font generation is compared apart from the key, because an entry is stamped with it
        // when the render ends, not when it is queued.
        const bool unchanged = entry.state != Pending && entry.key == boxKey
            && entry.fontGeneration == executor.fontGeneration();
        // A box already waiting under the same key is not queued a second time.
        if (unchanged || (entry.state == Pending && entry.pendingKey == boxKey))
            continue;
        // Just state and pendingKey change, so the box keeps its previous strokes on show until
        // the result arrives.
        entry.state = Pending;
        entry.pendingKey = boxKey;
        BoxJob job {id, boxKey, box.kind, box.svg, boxRenderRequest(pageOptions, seed)};
        executor.enqueue(false, d.itemKey, [cache, job = std::move(job)] { renderBox(cache, job); });
        d.announce(id);
    }
}

// Releases recorded before this pass was queued end now, or with the box's
// own result when the box is rendering.
void TemplateBoxRenderCache::Impl::settleReleases(QPointer<TemplateBoxRenderCache> cache, quint64 generation)
{
    // The ids are copied first, because release() erases records and its signal may lead to
    // further changes in the map.
    std::vector<QString> due;
    for (const auto &[id, record] : cache->d->pendingReleases) {
        // A release asked for at generation 4 is settled by pass 5, not by pass 4, whose inputs
        // were taken before it was asked for.
        if (record.generation < generation)
            due.push_back(id);
    }
    for (const QString &id : due) {
        if (!cache)
            return;
        Impl &d = *cache->d;
        const auto record = d.pendingReleases.find(id);
        // Looked up again, since a handler of an earlier release may have removed or renewed this
        // record.
        if (record == d.pendingReleases.end() || record->second.generation >= generation)
            continue;
        const auto entry = d.entries.find(id);
        // renderBox() then ends the suppression together with the new drawing, so the view doesn't
        // fall back to the old one in between.
        if (entry != d.entries.end() && entry->second.state == Pending)
            record->second.waiting = true;
        else
            d.release(id);
    }
}

void TemplateBoxRenderCache::Impl::renderBox(QPointer<TemplateBoxRenderCache> cache, const BoxJob &job)
{
    // Asked twice: before the render to skip a job that has been overtaken, and after it to
    // discard a result that became outdated meanwhile. It also covers the cache or the box being
    // gone.
    const auto isCurrent = [&cache, &job] {
        if (!cache)
            return false;
        const auto found = cache->d->entries.find(job.id);
        return found != cache->d->entries.end() && found->second.pendingKey == job.boxKey;
    };
    if (!isCurrent())
        return;

    rv::text::TextRenderResult result;
    if (job.kind == BoxSvg::Object) {
        // An object is drawn as it is written.
        result.ok = true;
        result.svg = job.svg;
    } else {
        cache->d->renderingItemId = job.id;
        // Called through a copy, because the cache may be deleted or given another function while
        // the render runs.
        const RenderFunction render = cache->d->renderFunction;
        result = renderCatching(render, job.svg, job.options);
        if (cache)
            cache->d->renderingItemId.clear();
    }
    // Read after the render, so a generation raised while it ran counts as covered and the next
    // pass doesn't repeat the box for it.
    const quint64 fontGeneration = rv::text::TextEngineExecutor::instance().fontGeneration();
    if (!isCurrent())
        return;

    Impl &d = *cache->d;
    // The lookup can't miss: isCurrent() has just found the entry.
    Entry &entry = d.entries.find(job.id)->second;
    entry = resultEntry(entry, result, job, fontGeneration);
    // A waiting release takes the place of the announcement, so a single itemChanged brings both
    // the result and the end of suppression.
    const auto release = d.pendingReleases.find(job.id);
    if (release != d.pendingReleases.end() && release->second.waiting)
        d.release(job.id);
    else
        d.announce(job.id);
}

TemplateBoxRenderCache::Entry TemplateBoxRenderCache::Impl::resultEntry(const Entry &previous,
    const rv::text::TextRenderResult &result, const BoxJob &job, quint64 fontGeneration)
{
    // Starts blank, so no strokes, error or pendingKey carry over; just the serial continues from
    // the previous entry.
    Entry entry;
    entry.serial = previous.serial + 1;
    entry.fontGeneration = fontGeneration;
    entry.key = job.boxKey;
    // A fatal result counts as failed even when ok is set.
    if (!result.ok || result.fatal) {
        entry.state = Failed;
        entry.error = result.error.empty() ? kTextRenderFailed : QString::fromStdString(result.error);
        return entry;
    }
    // Text and background output that doesn't parse would show blank, as if
    // nothing were to be drawn.
    if (!readStrokes(result.svg, entry) && job.kind != BoxSvg::Object) {
        entry.state = Failed;
        entry.error = kTextRenderFailed;
        return entry;
    }
    entry.state = Ready;
    const std::string boxId = job.id.toStdString();
    // The first fit reported for this box is taken; without one the entry keeps its defaults.
    for (const rv::text::TextBlockFit &fit : result.blockFits) {
        if (fit.blockId == boxId) {
            entry.fit = fit.status;
            entry.appliedScale = fit.scale;
            break;
        }
    }
    return entry;
}

TemplateBoxRenderCache::TemplateBoxRenderCache(const QString &key, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this, key))
{
    connect(&rv::text::TextEngineExecutor::instance(), &rv::text::TextEngineExecutor::fontGenerationChanged,
        this, [this] {
            if (!d->lastRequest || d->fontRefreshQueued)
                return;
            // The flag and the zero timer fold several font changes in one turn of the event loop
            // into a single request.
            d->fontRefreshQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Reset before request(), so that a font change during it can queue another
                // refresh.
                d->fontRefreshQueued = false;
                if (!d->lastRequest)
                    return;
                // Copied because request() assigns lastRequest while its parameters are still
                // references to what it was given.
                const Impl::Request last = *d->lastRequest;
                request(last.model, last.context, last.previewRow);
            });
        });
}

TemplateBoxRenderCache::~TemplateBoxRenderCache()
{
    rv::text::TextEngineExecutor &executor = rv::text::TextEngineExecutor::instance();
    // Takes back both the queued passes and the queued box renders of this cache.
    executor.cancelJobsForKey(d->docKey);
    executor.cancelJobsForKey(d->itemKey);
}

// Queues a pass unless the last one had the same inputs and nothing is outstanding. The inputs are
// remembered either way, for a repeat after a font change.
void TemplateBoxRenderCache::request(
    const tmpl::TemplateModel &model, const document::TemplateRenderContext &context, int previewRow)
{
    const Impl::DocPassKey key = Impl::passKey(model, context, previewRow);
    d->lastRequest = Impl::Request {model, context, previewRow};
    // The running render's result is for the inputs before this request.
    if (!d->renderingItemId.isEmpty()) {
        // Without its pendingKey the running render fails isCurrent() and is discarded. The state
        // stays Pending, so the test below can't take the short way out and the new pass queues
        // the box again.
        if (const auto rendering = d->entries.find(d->renderingItemId); rendering != d->entries.end())
            rendering->second.pendingKey.clear();
    }
    // No pass will follow, so releases that wait for one are carried out now.
    if (!d->docJobPending && d->lastKey == key && !d->anyPending()) {
        releaseSuppressed();
        return;
    }

    // The new number invalidates passes still to start, and the cancel call takes them off the
    // queue.
    const quint64 generation = ++d->passGeneration;
    rv::text::TextEngineExecutor &executor = rv::text::TextEngineExecutor::instance();
    executor.cancelJobsForKey(d->docKey);
    const quint64 job = executor.enqueue(false, d->docKey,
        [cache = QPointer<TemplateBoxRenderCache>(this), inputs = *d->lastRequest, generation, key] {
            Impl::runDocPass(cache, inputs, generation, key);
        });
    // Zero means that no job was queued, so again no pass will come to settle the releases.
    d->docJobPending = job != 0;
    if (job == 0)
        releaseSuppressed();
}

// The pointer leads into a std::map: changes to other boxes leave it valid, but it dangles once a
// pass drops this box.
const TemplateBoxRenderCache::Entry *TemplateBoxRenderCache::entryFor(const QString &id) const
{
    const auto found = d->entries.find(id);
    return found == d->entries.end() ? nullptr : &found->second;
}

bool TemplateBoxRenderCache::isSuppressed(const QString &id) const
{
    return d->suppressed.count(id) != 0;
}

void TemplateBoxRenderCache::setSuppressed(const QString &id, bool suppressed)
{
    if (suppressed) {
        // Drops a release asked for earlier, so a box opened again for editing isn't released
        // under the new edit.
        d->pendingReleases.erase(id);
        d->suppressed.insert(id);
    } else {
        d->release(id);
    }
}

void TemplateBoxRenderCache::releaseAfterNextPass(const QString &id)
{
    // Ignored for a box that isn't suppressed. The current generation is recorded, so the next
    // pass to be requested is the first that can settle it.
    if (d->suppressed.count(id))
        d->pendingReleases[id] = {d->passGeneration, false};
}

void TemplateBoxRenderCache::releaseSuppressed()
{
    // Unlike settleReleases(), this takes the records whatever their generation. The ids are
    // copied because release() erases from the map.
    std::vector<QString> ids;
    for (const auto &record : d->pendingReleases)
        ids.push_back(record.first);
    const QPointer<TemplateBoxRenderCache> alive(this);
    for (const QString &id : ids) {
        if (!alive)
            return;
        d->release(id);
    }
}

void TemplateBoxRenderCache::setRenderFunction(RenderFunction render)
{
    // Takes effect with the next render; existing entries stay as they are.
    d->renderFunction = std::move(render);
}

}  // namespace rv::templateeditor
