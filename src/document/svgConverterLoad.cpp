// The road from a file path to the one shown page: refusals, the fresh
// store, reading, parsing, keys, placement and the page snapshot. Also the
// loader's ties, the skip masks and the progress stages of a load.
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <exception>

#include "base/LocalPathFromUrl.h"
#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/DocumentLoader.h"
#include "document/DocumentTemplates.h"
#include "document/GenerationGuard.h"
#include "document/KeyReconciliation.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/PlotterConfigManager.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextSeeds.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

// Files up to this size load with the stages locked, so a small document
// doesn't flash through the progress stages.
constexpr qint64 kSmallFileBytes = 0x9FFFFF;

const QString kFileScheme = QStringLiteral("file://");

struct StageSpec
{
    const char *name;
    int weight;
};

// A stage's position here is the index that loadDocumentInternal passes to beginLoadStage, so an
// entry inserted in the middle shifts the numbers at those calls. The weights add up to 95, and
// the batch stage below brings them to 100.
constexpr StageSpec kStages[] = {
    {"Read file", 1},
    {"Text engine", 2},
    {"Parse SVG", 5},
    {"Process shapes", 85},
    {"Sort groupings", 1},
    {"Prepare display", 1},
};
constexpr StageSpec kBatchGenerationStage {"Generate G-Code", 5};

QVariantMap stageMap(const StageSpec &stage)
{
    return {
        {QStringLiteral("name"), QString::fromLatin1(stage.name)}, {QStringLiteral("weight"), stage.weight}};
}

}  // namespace

// ---- Entry points ----

void svgConverter::setInputFile(const QString &path)
{
    // Each load gets its own event-loop turn, so two calls in one turn open both, in order.
    QTimer::singleShot(0, this, [this, path] { loadDocument(path, false); });
}

// Holds an outer transaction around the one that loadDocumentSeeded opens. The fresh open begins
// only when no other transaction is already running. The fixed arguments mean a new document id,
// no composed source, an original on disk and, through seed 0, a newly drawn random seed.
bool svgConverter::loadDocument(const QString &filePath, bool requestIllustratorRescale)
{
    LoadTransaction transaction(*d->loader, LoadTransaction::Load);
    if (transaction.isOutermost())
        d->loader->beginFreshOpen();
    const bool ok = loadDocumentSeeded(filePath, requestIllustratorRescale, QString(), nullptr, true, 0);
    // A failure was recorded by the nested transaction of the seeded open.
    transaction.commit();
    return ok;
}

// The first refused path decides the answer, so a project followed by a CSV file gives
// ProjectRefused. An empty list gives MayOpen.
int svgConverter::documentOpenRefusal(const QStringList &paths)
{
    for (const QString &path : paths) {
        const OpenableType type = openableTypeForPath(path);
        if (type == OpenableType::Csv)
            return CsvRefused;
        if (type == OpenableType::Project)
            return ProjectRefused;
    }
    return MayOpen;
}

// Any code other than the two refusals gives an empty string, which reportOpenRefusal takes as
// nothing to report.
QString svgConverter::openRefusalMessage(int code)
{
    if (code == CsvRefused)
        return tr("CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge.");
    if (code == ProjectRefused)
        return tr("Project files are opened with File > Open Project, not as documents.");
    return {};
}

void svgConverter::reportOpenRefusal(int code)
{
    if (const QString message = openRefusalMessage(code); !message.isEmpty())
        emit loadError(message);
}

QString svgConverter::originalMissingMessage(const QString &path)
{
    return tr("The original file for \"%1\" was not found, so it cannot be reloaded from disk.")
        .arg(QFileInfo(path).fileName());
}

// Cuts at the first dot of the file name, not at the last. In "/a/b.c/plot.tar.gz" the last slash
// is at 6, the search starts at 8 and finds the dot at 11, which leaves "/a/b.c/plot". Without a
// slash the position is -1, so the search starts at 1 and still skips the first character.
QString svgConverter::withoutExtension(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The file name's first character never starts an extension (".profile" stays whole).
    const qsizetype dot = path.indexOf(QLatin1Char('.'), slash + 2);
    return dot < 0 ? path : path.left(dot);
}

void svgConverter::setOutputFile(const QString &outputFile)
{
    d->outputFile = outputFile.startsWith(kFileScheme) ? outputFile.mid(kFileScheme.size()) : outputFile;
    emit outputFileChanged(d->outputFile);
    d->outputDir = QDir(d->outputFile);
}

// Only stores the request. The next loadDocumentInternal checks and applies it, or drops it if
// that load ends before reaching applyUrlOverrides. A second call before then replaces the first.
void svgConverter::setUrlPaperOverride(float widthMm, float heightMm)
{
    d->urlPaperOverride = {true, widthMm, heightMm};
}

void svgConverter::setUrlMarginOverride(float leftMm, float topMm, float rightMm, float bottomMm)
{
    d->urlMarginOverride = {true, leftMm, topMm, rightMm, bottomMm};
}

// Paper goes first because the margin limits below are worked out from the paper size just set.
// Returning early for lack of settings leaves the pending flags up, and the scope guard in
// loadDocumentInternal lowers them.
void svgConverter::Private::applyUrlOverrides()
{
    if (!context.settings())
        return;
    const std::shared_ptr<const rv::settings::PlotterConfig> machine
        = plotterConfigManager ? plotterConfigManager->currentConfig() : nullptr;

    // A request from outside the program: sizes that make no sense are
    // dropped, the rest kept within what the machine can do.
    if (urlPaperOverride.pending) {
        urlPaperOverride.pending = false;
        const float w = urlPaperOverride.width;
        const float h = urlPaperOverride.height;
        // The finite test is needed beside the sign test: a NaN compares false with everything, so
        // "w <= 0" alone would let it through.
        if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0f || h <= 0.0f) {
            qCWarning(rvsvgcore::logSvg) << "applyUrlOverrides: paper size ignored:" << w << "x" << h;
        } else {
            // Only the lower bound comes from the machine's configuration when there is one. The
            // upper bound is read from the settings in both cases.
            const float minW = machine ? machine->paperXmin : context.settings()->paperXmin();
            const float minH = machine ? machine->paperYmin : context.settings()->paperYmin();
            // The user size receives the requested value and the working size the limited one.
            // With a range of 100 to 300 and a request of 500, setPaperXuser gets 500 and
            // setPaperX gets 300. Should the minimum exceed the maximum, the minimum wins, as it
            // is applied last.
            context.settings()->setPaperXuser(w);
            context.settings()->setPaperYuser(h);
            context.settings()->setPaperX(std::max(minW, std::min(context.settings()->paperXmax(), w)));
            context.settings()->setPaperY(std::max(minH, std::min(context.settings()->paperYmax(), h)));
        }
    }
    if (urlMarginOverride.pending) {
        urlMarginOverride.pending = false;
        const Private::MarginOverride &m = urlMarginOverride;
        const bool finite = std::isfinite(m.left) && std::isfinite(m.top) && std::isfinite(m.right)
            && std::isfinite(m.bottom);
        // One bad value drops all four margins, so a half-applied set can't arise. The paper size
        // handled above stays in force.
        if (!finite || m.left < 0.0f || m.top < 0.0f || m.right < 0.0f || m.bottom < 0.0f) {
            qCWarning(rvsvgcore::logSvg)
                << "applyUrlOverrides: margins ignored:" << m.left << m.top << m.right << m.bottom;
            return;
        }
        const float paperW = context.settings()->paperX();
        const float paperH = context.settings()->paperY();
        // Raised to the machine's minimum, and never so wide that less than
        // 5 % of the paper remains between two opposite margins.
        const auto fit = [](float value, float minimum, float paper, float opposite) {
            // On paper 200 wide with an opposite margin of 150, the limit is 200 - 150 - 10 = 40,
            // so a wish of 80 becomes 40. With an opposite margin of 195 the limit is -5, and the
            // outer max turns that into 0.
            return std::max(0.0f, std::min(std::max(value, minimum), paper - opposite - 0.05f * paper));
        };
        // Left and top are raised to the machine's minimum here, which is why their fit calls pass
        // 0 as the minimum.
        const float left = std::max(m.left, machine ? machine->leftMarginMin : 0.0f);
        const float top = std::max(m.top, machine ? machine->topMarginMin : 0.0f);
        // Unlinked before the values are set, so that the four margins can differ. Left and top
        // are fitted against the requested opposite margin, right and bottom against the margin
        // already stored. On paper 200 wide, 150 wished on both sides gives left 40, then right
        // min(150, 200 - 40 - 10) = 150, which leaves 10 between them.
        context.settings()->setLinkMargins(false);
        context.settings()->setXMargin(fit(left, 0.0f, paperW, m.right));
        context.settings()->setYMargin(fit(top, 0.0f, paperH, m.bottom));
        context.settings()->setXMarginRight(
            fit(m.right, machine ? machine->rightMarginMin : 0.0f, paperW, context.settings()->xMargin()));
        context.settings()->setYMarginBottom(
            fit(m.bottom, machine ? machine->bottomMarginMin : 0.0f, paperH, context.settings()->yMargin()));
    }
}

// ---- Sources ----

std::optional<QByteArray> svgConverter::Private::readSourceFor(
    const QString &docId, const QString &path, bool ignoreEffective)
{
    // Sources are tried in order: the effective text, the stored copy of the original, then the
    // given path. An effective text that can't be read falls through to the next source.
    if (!ignoreEffective) {
        if (std::optional<QByteArray> effective = inputSources.readEffective(docId))
            return effective;
    }
    // Applies with ignoreEffective too: for a document marked this way, the path must not be read
    // as if it were its original.
    if (pages.hasNoOriginal(docId))
        return std::nullopt;
    // The stored copy replaces the given path only when it is a file that exists. A document
    // without an id goes straight to the given path.
    QString readPath = path;
    if (!docId.isEmpty() && !path.isEmpty()) {
        const QString stored = inputSources.originalPath(docId, path);
        if (!stored.isEmpty() && QFileInfo(stored).isFile())
            readPath = stored;
    }
    if (readPath.isEmpty())
        return std::nullopt;
    const TextDocumentLoadResult read = loadTextDocumentFile(readPath);
    if (!read.ok) {
        qCWarning(rvsvgcore::logSvg) << "readSourceFor: Failed to load" << readPath << ":"
                                     << QString::fromStdString(read.error);
        return std::nullopt;
    }
    return QByteArray::fromStdString(read.text);
}

// Gives the source as a load result, so that loadDocumentInternal can swap it in for a file it has
// read. Effective text is labelled Svg even if the path names another type. Unlike readSourceFor,
// the last step reads the given path itself and not the stored copy.
TextDocumentLoadResult svgConverter::Private::loadSourceFor(
    const QString &docId, const QString &path, bool ignoreEffective)
{
    if (!ignoreEffective && inputSources.hasEffective(docId)) {
        if (std::optional<QByteArray> text = readSourceFor(docId, path, false)) {
            TextDocumentLoadResult result;
            result.ok = true;
            result.text = text->toStdString();
            result.type = OpenableType::Svg;
            return result;
        }
        qCWarning(rvsvgcore::logSvg) << "loadSourceFor: effective source unreadable for" << docId
                                     << "- using the original";
    }
    if (!docId.isEmpty() && pages.hasNoOriginal(docId)) {
        TextDocumentLoadResult result;
        result.error = tr("The document has no original file.").toStdString();
        return result;
    }
    return loadTextDocumentFile(path);
}

// ---- The single open ----

void svgConverter::endFlowModeSettingsApply()
{
    d->dataMerge->resetPreflight();
}

// Clears the previous document, sets up the id and sources, runs loadDocumentInternal and then
// turns the live result into the first page. A composedSvg becomes the document's effective source
// before the load, and the load draws that instead of the file.
bool svgConverter::loadDocumentSeeded(const QString &filePath, bool requestIllustratorRescale,
    const QString &docId, const QString *composedSvg, bool hasOriginal, std::int32_t seed)
{
    LoadTransaction transaction(*d->loader, LoadTransaction::Load);
    const bool noOriginal = composedSvg && !hasOriginal && !docId.isEmpty();

    // Checked before the store is cleared below. The return leaves the transaction uncommitted,
    // which counts as a failed open.
    const int refusal = documentOpenRefusal({filePath});
    if (refusal != MayOpen) {
        reportOpenRefusal(refusal);
        return false;
    }

    // The kind from before the open is kept for the comparison near the end. loadDocumentInternal
    // makes its own comparison, but by then the kind is already NoText, so it can't notice that a
    // text document gave way to a plain SVG. The later check reports that change.
    const std::int32_t prevDocText = d->context.textKind();
    d->context.setTextKind(NoText);
    endFlowModeSettingsApply();
    d->dropWaitingRun();
    clearDocumentStore();
    d->snapshotCache.clearStore();
    d->clearFlowDigestAndSeedBase();
    setArtWasJustCentered(d->context.settings() && d->context.settings()->centerOnMaterial());

    // A document opened with its composed source keeps its applied template.
    DocumentTemplates::Models retained;
    // Taken out before resetInputSources and put back after the new id is set. Keep the reset
    // between these two steps.
    if (composedSvg && !docId.isEmpty())
        retained = d->templates->retained({{docId, *composedSvg}});
    resetInputSources();
    // The id must be set before the source steps below, because both the no-original mark and the
    // effective text are filed under it.
    d->context.setDocId(docId.isEmpty() ? DocumentPages::newDocumentId() : docId);
    if (!retained.empty())
        d->templates->replace(std::move(retained));
    if (composedSvg) {
        // Has to precede the load, which looks at this mark to skip the disk and take the
        // effective source instead.
        if (noOriginal)
            d->pages.markNoOriginal(d->context.docId());
        if (!d->inputSources.setEffective(d->context.docId(), composedSvg->toUtf8()))
            qCWarning(rvsvgcore::logSvg).noquote()
                << "loadDocumentSeeded: could not store the template for" << d->context.docId()
                << (noOriginal ? "- it has no original, so the load fails" : "- loading the original");
    }

    // Zero stands for "no seed given", so a caller can't ask for seed 0 itself.
    const std::int32_t renderSeed = seed != 0 ? seed : rv::text::newRandomSeed();
    const bool ok = loadDocumentInternal(filePath, -1, renderSeed, true, requestIllustratorRescale, false);

    // Shown only for a rescale that happened without being asked for. A caller that requested it
    // needs no notice.
    if (d->live.illustratorRescaleState() == rvsvgcore::kRootSizeRewritten && !requestIllustratorRescale)
        emit requestToast(
            tr("Document rescaled from 72 DPI. This can be turned off in Settings under Program Options."));

    // Tests the loaded path and not ok, because nameOutputs also runs for an SVG without shapes
    // and for one that failed to parse. Either can therefore still get a page here.
    if (!d->live.loadedFileString().isEmpty() && d->pages.empty()) {
        // The snapshot takes the image and the grouping out of the live document, so both are
        // handed back below. The image is then shared by the page and the live document. The
        // grouping is swapped and exists in one place at a time: while the page is shown, the live
        // side holds it.
        snapshotCurrentDocument();
        d->pages.setActiveIndex(0);
        PageSnapshot &page = *d->pages.front();
        d->live.setImage(page.image);
        d->grouping->swapContents(*page.grouping);
        // Comes after the page, its image and the active index are in place.
        applySkipMasks();
        emit fileCountChanged(1);
        emit activeFileIndexChanged(0);
    }
    if (d->originalMissing && !d->live.loadedFileString().isEmpty())
        emit originalSourceMissing(0, d->live.loadedFileString());
    if (d->context.textKind() != prevDocText)
        emit documentTextChanged(d->context.textKind());

    // Merged or multi-page text is drawn again once the page exists.
    if (d->context.textKind() != NoText && !d->live.flowSettingsApplying() && d->context.settings()) {
        // A merge counts as ready only when it is enabled, has run and its CSV data was valid.
        // Otherwise the page stays as the first drawing left it.
        const bool mergeReady = d->context.settings()->textDataMergeEnabled() && d->merge->facts().hasRun
            && d->merge->facts().csvValid;
        const bool multiPage
            = d->context.textKind() == TextDocument && d->context.settings()->textOverflow() == 4;
        if (mergeReady || multiPage)
            onRenderOptionsChanged();
    }

    // A newly opened document starts a new history.
    if (d->layoutHistory)
        d->layoutHistory->clearAll();
    // The commit depends on the load's result. Leaving without it lets the transaction end as a
    // failure. An open that merely replaces documents is committed but not noted as a new opening.
    if (ok) {
        if (!d->pages.replacingDocuments() && !d->live.loadedFileString().isEmpty())
            d->loader->noteDocumentOpened();
        transaction.commit();
    }
    return ok;
}

// The loaded path has to be set first, because documentOutputFile derives its answer from it:
// "/a/plot.svg" gives "/a/plot.gcode".
void svgConverter::Private::nameOutputs(const QString &localPath)
{
    live.setLoadedFileString(localPath);
    outputFile = q.documentOutputFile();
    emit q.outputFileChanged(outputFile);
    emit q.loadedFileStringChanged(live.loadedFileString());
}

QString svgConverter::documentOutputFile() const
{
    // The extension of the file name only: a dot in a folder name is no extension.
    return withoutExtension(d->live.loadedFileString()) + QStringLiteral(".gcode");
}

// Shared end for a failed parse and for a valid SVG without shapes. Both callers name the outputs
// first. The grouping is cleared so that no shapes of the previous document remain in it.
void svgConverter::Private::endWithoutContent()
{
    live.setHasContent(false);
    emit q.contentStateChanged();
    if (grouping)
        grouping->clearContents();
    endLoadProgress();
}

// Leaves its result in the live document and creates no page; the caller does that. The result
// true doesn't promise content: an SVG without shapes also returns true, with hasContent false.
bool svgConverter::loadDocumentInternal(const QString &path, std::int32_t row, std::int32_t seed,
    bool adoptFontSize, bool requestIllustratorRescale, bool useOriginalOnly)
{
    // Engine jobs queued meanwhile wait: the load runs local event loops.
    rv::text::TextEngineExecutor::SuspendScope suspendEngineJobs;
    // The one-shot URL overrides never outlive the load, whatever its end.
    struct ClearOverrides
    {
        svgConverter &c;
        ~ClearOverrides()
        {
            // Runs at each return and also when an exception leaves the function, so an early
            // failure can't pass the overrides on to the next document.
            c.d->urlPaperOverride.pending = false;
            c.d->urlMarginOverride.pending = false;
        }
    } clearOverrides {*this};

    d->live.setIllustratorRescaleRequested(requestIllustratorRescale);
    d->live.setIllustratorRescaleState(0);
    const auto start = std::chrono::steady_clock::now();
    // Lowered again by endLoadProgress on the failing and empty ends, or by the closing steps of a
    // full load. A new early return has to see to this as well.
    d->svgReloadInProgress = true;
    emit svgReloadInProgressChanged(true);

    const QString localPath = rv::base::localPathFromUrlString(path);
    // A document without an original is left out of the size test below, as its path says nothing
    // about the amount of work. For a missing file QFileInfo reports size 0, so that one counts as
    // small. The limit is one byte under 10 MiB.
    const bool noOriginal = !d->context.docId().isEmpty() && d->pages.hasNoOriginal(d->context.docId());
    if (d->context.loadProgress() && !noOriginal && !d->pages.batchLoadInProgress()
        && QFileInfo(localPath).size() <= kSmallFileBytes)
        d->context.loadProgress()->lockStages();
    d->configureLoadProgress(path);

    const std::int32_t prevDocText = d->context.textKind();
    d->context.setTextKind(NoText);
    // Engine output, missing glyphs, skipped text and warnings belong to one load. Without this
    // clearing, those of the previous document would be reported for the new one.
    d->textRender->clearLastEngineOutput();
    d->textRender->setMissingGlyphs({});
    d->textRender->setSkippedText({});
    if (d->textRender->document()) {
        d->textRender->document()->clear();
        emit documentFontSizeChanged(static_cast<float>(d->textRender->document()->fontSize()));
    }
    if (!d->documentWarnings.isEmpty()) {
        d->documentWarnings.clear();
        emit warningsChanged();
    }

    d->beginLoadStage(0, tr("Reading file..."), start);
    TextDocumentLoadResult read;
    // The error is only noted, not returned yet, so that the fallback below can supply the
    // effective source.
    if (noOriginal)
        read.error = tr("The document has no original file.").toStdString();
    else
        read = loadTextDocumentFile(localPath);

    d->originalMissing = false;
    // An unreadable original is no failure as long as an effective source exists, unless the
    // caller insists on the original. originalMissing then records that the drawing came from the
    // template, and loadDocumentSeeded tells the user.
    if (!read.ok && !useOriginalOnly && d->inputSources.hasEffective(d->context.docId())) {
        TextDocumentLoadResult fallback = d->loadSourceFor(d->context.docId(), localPath);
        if (fallback.ok) {
            qCWarning(rvsvgcore::logSvg).noquote() << "loadDocumentInternal: original unreadable ("
                    + QString::fromStdString(read.error)
                    + "); drawing the template of" << d->context.docId();
            read = std::move(fallback);
            d->originalMissing = true;
        }
    }
    if (!read.ok) {
        d->endLoadProgress();
        emit loadError(QString::fromStdString(read.error));
        return false;
    }

    // Copied before read may be replaced by the effective source and before its text is moved out.
    // storeOriginal further down needs the bytes of the file itself.
    QByteArray originalBytes = QByteArray::fromStdString(read.text);
    bool fromEffective = d->originalMissing;
    // The effective source wins over a readable original too. If it can't be loaded, the original
    // already in read is used.
    if (!fromEffective && !useOriginalOnly && d->inputSources.hasEffective(d->context.docId())) {
        TextDocumentLoadResult effective = d->loadSourceFor(d->context.docId(), localPath);
        if (effective.ok) {
            read = std::move(effective);
            fromEffective = true;
        }
    }

    std::string svg;
    bool resolveFailed = false;
    if (read.isTextDocument) {
        d->context.setSourceKind(fromEffective ? ComposedSource : TextDocumentFile);
        if (d->context.settings())
            d->context.settings()->setTextRenderingEnabled(true);
        if (!d->importTextDocument(read, adoptFontSize))
            return false;
        // resolveFailed travels on to acceptEngineRender, so a failure to fill in the content is
        // judged together with the engine's result.
        svg = d->content->svgForRender(
            d->pages.documentSlot(), row, d->textRender->document()->generateSvg(), &resolveFailed);
    } else {
        d->context.setSourceKind(fromEffective ? ComposedSource : SvgFile);
        svg = std::move(read.text);
        d->guard->forgetTextContent();
    }

    d->context.setInputFile(localPath);
    if (d->context.settings())
        d->context.settings()->setSvgRotation(0);
    if (d->colorMap)
        d->colorMap->clearNameCaches();
    d->outputDir = QDir(localPath);

    // A text document is kept as its styled text, not as a stored original.
    if (d->context.textKind() != TextDocument && d->context.docId().isEmpty())
        d->context.setDocId(DocumentPages::newDocumentId());
    // With a missing original, originalBytes holds the template's text. Storing it would make the
    // template pass for the original on later reads, so the stored path is cleared instead.
    if (d->context.textKind() != TextDocument && !d->originalMissing)
        d->storedOriginalPath
            = d->inputSources.storeOriginal(d->context.docId(), d->context.inputFile(), originalBytes);
    else
        d->storedOriginalPath.clear();

    d->beginLoadStage(1, tr("Processing text..."), start);
    d->context.setRenderSeed(seed);
    // Text the engine can't read as XML is left to the SVG parser to judge.
    bool openOk = true;
    // A render that isn't accepted ends the load here, with openOk as the result. It starts as
    // true, so stopping at this point is not in itself a failure.
    if (isWellFormedXml(svg)
        && !d->acceptEngineRender(d->textRender->render(svg, d->textRender->requestFor(seed, row)), svg,
            localPath, openOk, resolveFailed))
        return openOk;

    d->beginLoadStage(2, tr("Parsing SVG..."), start);

    // The live document and the active page share one image, so both must let go for the old one
    // to be freed before the new one is parsed. The index test also covers -1, when no page is
    // active.
    d->live.releaseImage();
    if (d->pages.activeIndex() >= 0 && std::size_t(d->pages.activeIndex()) < d->pages.size()
        && d->pages[std::size_t(d->pages.activeIndex())])
        d->pages[std::size_t(d->pages.activeIndex())]->image.reset();

    rvsvgcore::DocumentTextOptions options;
    options.illustratorDpiMode = d->context.settings() ? d->context.settings()->illustratorDpiMode() : 0;
    options.rescaleRequested = requestIllustratorRescale;
    options.sourceName = QFileInfo(localPath).fileName().toStdString();
    rvsvgcore::ParsedDocumentText parsed;
    try {
        parsed = rvsvgcore::parseDocumentText(svg, options);
    } catch (const std::exception &error) {
        // parsed keeps its default state, without an image, so the check below reports the failure
        // and ends the load in the usual way.
        qCWarning(rvsvgcore::logSvg) << "loadDocumentInternal: the document text could not be prepared:"
                                     << error.what();
    }
    d->live.setIllustratorRescaleState(parsed.rootSizeClass);
    emit illustratorRescaleOfferedChanged();

    const bool hasShapes = parsed.image && parsed.image->shapes;
    // Separates an empty drawing from a broken one. No image is a failure; an image without shapes
    // is one only if the text holds no svg element. A bare svg element thus opens as an empty
    // document.
    if (!parsed.image || (!hasShapes && !holdsSvgElement(svg))) {
        d->nameOutputs(localPath);
        d->endWithoutContent();
        emit loadError(tr("Failed to parse SVG file"));
        return false;
    }
    // release() gives up the parser result's ownership, and the shared pointer takes it over with
    // the matching deleter, since the image needs NSVGimageDelete to free it.
    d->live.setImage(
        std::shared_ptr<rvsvgcore::NSVGimage>(parsed.image.release(), rvsvgcore::NSVGimageDelete {}));
    // Raises only NoText, so a kind set earlier in the load, such as TextDocument, is not
    // overwritten.
    if (d->context.textKind() == NoText && (d->live.image()->flags & rvsvgcore::NSVG_FLAG_HAS_TEXT))
        d->context.setTextKind(SvgWithText);
    if (!hasShapes) {
        d->nameOutputs(localPath);
        d->endWithoutContent();
        return true;
    }
    d->live.setHasContent(true);
    emit contentStateChanged();
    d->nameOutputs(localPath);

    d->beginLoadStage(3, tr("Processing shapes..."), start);
    processShapes(d->live.image(), true);
    d->beginLoadStage(5, tr("Preparing display..."), start);

    if (!d->pages.batchLoadInProgress()) {
        if (rv::tools::RvToolAssignmentManager *manager = d->context.assignmentManager())
            manager->setGroupingStrategy(d->group);
    }
    // Must run before recomputePlacement, so that the artwork is placed with the requested paper
    // and margins.
    d->applyUrlOverrides();

    d->placement->recomputePlacement();
    if (d->context.textKind() == TextDocument && d->context.settings()) {
        // A text page is laid out on the paper itself: nothing to fit or move.
        d->context.settings()->setSvgScale(1.0f);
        d->context.settings()->setSvgXoffset(0.0f);
        d->context.settings()->setSvgYoffset(0.0f);
        // Adding 0.5 before floor rounds to a whole percentage: a scale of 1.0 gives floor(100.5)
        // = 100.
        emit scaleUpdated(std::floor(d->context.settings()->svgScale() * 100.0f + 0.5f));
        d->placement->emitOffsets();
    }
    // A page drawn again keeps its own placement; an opened document is seen.
    if (!d->pages.batchLoadInProgress() && !d->pages.pageRerenderInProgress())
        d->keepArtworkOnPaper();

    d->svgReloadInProgress = false;
    emit svgReloadInProgressChanged(false);
    if (d->context.textKind() != prevDocText)
        emit documentTextChanged(d->context.textKind());
    if (d->context.loadProgress() && !d->pages.batchLoadInProgress() && !d->pages.pageRerenderInProgress()) {
        // Read before finish(), so the decision rests on the state during the load. With locked
        // stages no progress was shown, and the short wait for the display is skipped.
        const bool locked = d->context.loadProgress()->stagesLocked();
        d->context.loadProgress()->finish();
        if (!locked)
            waitWithEventLoop(16);
    }
    if (!d->pages.batchLoadInProgress())
        emit newSvgOpened();
    return true;
}

// The live document loses its image and grouping here. Whoever still wants to show it must hand
// them back, as loadDocumentSeeded does.
void svgConverter::snapshotCurrentDocument()
{
    d->pages.push_back(d->pageFromCurrentDocument());
}

std::unique_ptr<PageSnapshot> svgConverter::Private::pageFromCurrentDocument()
{
    auto page = std::make_unique<PageSnapshot>();
    page->inputFile = context.inputFile();
    page->loadedFileString = live.loadedFileString();
    page->outputFile = outputFile;
    // Moves the image out of the live document, so the steps below read it through the page.
    page->image = live.takeImage();
    if (page->image) {
        for (const auto &[id, name] : page->image->groupNames)
            page->groupNames.insert(id, QString::fromStdString(name));
        // Flattens the linked list in its own order. The pointers are borrowed from the image and
        // are valid only as long as the page's image lives.
        for (rvsvgcore::NSVGshape *shape = page->image->shapes; shape; shape = shape->next)
            page->shapes.push_back(shape);
    }
    page->loadedFileWidth = live.loadedWidth();
    page->loadedFileHeight = live.loadedHeight();
    const ArtworkPlacement::Box &bounds = placement->artworkBounds();
    // The order is left, bottom, right, top.
    page->artworkBounds = {bounds.left, bounds.bottom, bounds.right, bounds.top};
    if (context.settings()) {
        page->scale = context.settings()->svgScale();
        page->xOffset = context.settings()->svgXoffset();
        page->yOffset = context.settings()->svgYoffset();
        page->rotation = context.settings()->svgRotation();
    }
    page->illustratorRescaleRequested = live.illustratorRescaleRequested();
    page->illustratorScaling = live.illustratorRescaleState();
    page->group = group;
    page->hasLayers = hasLayers;
    page->documentText = context.textKind();
    page->originalPath = storedOriginalPath;
    page->docId = context.docId();
    page->documentKind = context.sourceKind();
    // The styled text is kept only for a text document with a non-empty body. An SVG with text
    // gets just the text state saved below.
    if (context.textKind() == TextDocument && textRender->document()
        && !textRender->document()->svgBody().empty()) {
        page->textBodyString = QByteArray::fromStdString(textRender->document()->svgBody());
        page->textDocumentFontSize = textRender->document()->fontSize();
    }
    if (context.textKind() != NoText) {
        page->contentDigest = q.contentDigestFor(context.docId());
        page->csvHash = q.csvHashForSnapshot();
        page->resolved = guard->state().lastTextContentResolved;
        page->missingGlyphs = textRender->missingGlyphs();
        page->skippedText = textRender->skippedText();
    }
    // Saved with the page so that a later drawing can use the same seed.
    page->randSeed = context.renderSeed();
    page->seedValidationToken = context.rerollToken();
    page->colorOrder = camodel->keys();
    page->layerOrder = lamodel->keys();
    page->groupOrder = gamodel->keys();

    // Swapping with a new, empty grouping moves the contents into the page and leaves the live
    // grouping empty.
    page->grouping = std::make_unique<rv::renderer::BezierGrouping>();
    page->grouping->swapContents(*grouping);
    page->state = PageSnapshot::Active;
    page->changed = true;
    return page;
}

// ---- The load transaction, the skip masks and the progress stages ----

void svgConverter::buildLoader()
{
    // The ties are filled by position, so their order must match the members of
    // DocumentLoader::Ties. They look up d's members only when called. The loader itself must
    // exist before the first load, because each LoadTransaction here dereferences it.
    d->loader = std::make_unique<DocumentLoader>(d->pages, d->live, d->context, d->grouping,
        DocumentLoader::Ties {
            [this] { return fillUnassignedKeys(false); },
            [this] { d->rerenderToolColors(); },
            [this](const QList<KeptPageState> &kept) { d->keys->reconcile(kept); },
            [this](const std::array<QStringList, 3> &orders) { d->reapplyGroupingOrder(orders); },
        });
    const DocumentLoader *loader = d->loader.get();
    connect(loader, &DocumentLoader::keyExtractionComplete, this, &svgConverter::keyExtractionComplete);
    connect(loader, &DocumentLoader::assignmentsReady, this, &svgConverter::assignmentsReady);
    connect(loader, &DocumentLoader::documentOpened, this, &svgConverter::documentOpened);
}

DocumentLoader &svgConverter::documentLoader() const
{
    return *d->loader;
}

void svgConverter::applySkipMasks()
{
    d->loader->applySkipMasks();
}

// The batch stage goes last, so the indexes of the load stages are the same with and without it.
QVariantList svgConverter::loadStages(bool batch)
{
    QVariantList stages;
    for (const StageSpec &stage : kStages)
        stages.append(stageMap(stage));
    if (batch)
        stages.append(stageMap(kBatchGenerationStage));
    return stages;
}

// Only a forward slash separates the file name here. A path without one appears whole in the
// heading.
void svgConverter::Private::configureLoadProgress(const QString &path)
{
    if (!context.loadProgress())
        return;
    context.loadProgress()->setStages(loadStages(context.loadProgress()->batchCount() > 0));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    context.loadProgress()->setHeading(tr("Loading file \"%1\"").arg(slash < 0 ? path : path.mid(slash + 1)));
}

void svgConverter::Private::beginLoadStage(
    int index, const QString &text, std::chrono::steady_clock::time_point start)
{
    // The lock is dealt with first, since the next test depends on it. start is the beginning of
    // the whole load, not of this stage, so time spent in earlier stages counts too.
    q.releaseStageLockAfter(start);
    if (!q.loadProgressStagesFree())
        return;
    // Relies on loadProgressStagesFree being false when there is no progress helper. The wait that
    // follows runs an event loop, so timers and slots can fire in the middle of a load; the
    // document's state must bear that wherever a stage begins.
    context.loadProgress()->beginStage(index, text);
    // The first stage waits longer so the dialog has time to appear.
    waitWithEventLoop(index == 0 ? 100 : 16);
}

void svgConverter::Private::endLoadProgress()
{
    // During a batch load or a page drawn again the progress display belongs to the surrounding
    // run and is not finished here. The reload flag is lowered in any case.
    if (context.loadProgress() && !pages.batchLoadInProgress() && !pages.pageRerenderInProgress()) {
        const bool locked = context.loadProgress()->stagesLocked();
        context.loadProgress()->finish();
        if (!locked)
            waitWithEventLoop(16);
    }
    svgReloadInProgress = false;
    emit q.svgReloadInProgressChanged(false);
}

}  // namespace rv::document
