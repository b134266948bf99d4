// The document controller's side of G-code generation: the guard against
// unmerged content, the job the generation entry runs for the window's
// state, and the run's published results.
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/FlowMatrix.h"
#include "document/GenerationGuard.h"
#include "document/GenerationResults.h"
#include "document/GenerationTrigger.h"
#include "document/JobSummaries.h"
#include "document/LoadProgressHelper.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcode/GenerationJob.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

// The numeric form of a key as the generator compares it with its shapes.
std::optional<std::int32_t> parseKey(const QString &key, int grouping)
{
    // A text that doesn't parse gives nullopt rather than 0, because 0 could be taken for a real
    // key.
    bool ok = false;
    if (grouping == rv::tools::RvToolAssignmentManager::Layers) {
        const std::int32_t value = key.toInt(&ok, 10);
        return ok ? std::optional(value) : std::nullopt;
    }
    // Read as unsigned so that a colour with its top bit set still parses: "ff000000" is
    // 4278190080, too large for a signed parse, and the cast keeps its bits as -16777216. Groups
    // take the same path in base 10.
    const std::uint32_t value
        = key.toUInt(&ok, grouping == rv::tools::RvToolAssignmentManager::Colors ? 16 : 10);
    return ok ? std::optional(static_cast<std::int32_t>(value)) : std::nullopt;
}

}  // namespace

GenerationGuard &svgConverter::generationGuard() const
{
    return *d->guard;
}

// Tells whether the generator's program belongs to the page now shown. The image is tested first,
// as two null pointers would otherwise compare equal, and the document id and page index must
// match those convertSvg() noted when the run started.
bool svgConverter::Private::programShown() const
{
    return live.image() && generator.document == live.image()
        && programmedPage == std::pair(context.docId(), pages.activeIndex());
}

// Keeps the row order and leaves out rows that don't parse, so the result can be shorter than the
// list.
std::vector<std::int32_t> svgConverter::Private::listedKeys(bool logUnparsed) const
{
    // The one place the key list's texts become the numbers the generator compares.
    std::vector<std::int32_t> keys;
    const CollectionModelManager *model = q.activeCollectionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString keyText = model->getCollectionString(row);
        if (const std::optional<std::int32_t> key = parseKey(keyText, group))
            keys.push_back(*key);
        else if (logUnparsed)
            qCWarning(rvsvgcore::logSvg) << "Str to int conversion err for" << keyText;
    }
    return keys;
}

std::optional<rv::gcode::UndrawnNote> svgConverter::Private::unlistedKeysNow() const
{
    // The note compares the generator's shapes with the listed keys, so both must come from the
    // image now shown.
    if (!live.image() || generator.document != live.image())
        return std::nullopt;
    // Without its overflow row the list holds every key of the page.
    const CollectionModelManager *model = q.activeCollectionModel();
    // The search runs from the last row up and stops at the first overflow text. An empty list
    // leaves this false, and no note is made.
    bool capped = false;
    for (int row = model->rowCount() - 1; row >= 0 && !capped; --row)
        capped = rv::renderer::BezierGrouping::isOverflowText(model->getCollectionString(row));
    if (!capped)
        return std::nullopt;
    // Read without logging, since generationJob() already warns of the same unparsed rows.
    const std::vector<std::int32_t> keys = listedKeys(false);
    return rv::gcode::GCodeGenerator::unlistedKeysNote(generator.shapes, group, &keys);
}

// Returns 1, the failure code of convertSvg(), so that a caller there can report and leave in one
// statement.
int svgConverter::Private::failGeneration(const QString &reason)
{
    emit q.generationBlocked(reason);
    emit q.canExportChanged();
    return 1;
}

void svgConverter::Private::dropWaitingRun()
{
    if (!trigger->isWaiting())
        return;
    // The export flag is read while the run still waits, and the finished text is copied into the
    // queued call, so the message doesn't depend on what the trigger holds by then.
    const QString reason = trigger->forExportPending()
        ? tr("The document was replaced before its export was made; the export was not saved.")
        : tr("The document was replaced before its G-code was made; the G-code was not saved.");
    trigger->drop();
    results->setDrewNothing(false);
    // Told once the load is over: the listeners may act on the controller.
    QMetaObject::invokeMethod(
        &q, [this, reason] { failGeneration(reason); }, Qt::QueuedConnection);
}

// Returns 0 for a finished run or a prepared export and 1 for a refusal, cancellation or failure.
// The guard is asked before anything else, and the job is built after the preview and grouping
// checks have passed.
int svgConverter::convertSvg()
{
    d->results->setDrewNothing(false);
    // A refusal also says that the timer is idle again, so canExport is read anew.
    if (!d->guard->admit())
        return d->failGeneration(d->guard->state().mergeErrorMessage);
    // Kept in a local because the trigger's flag is cleared further down. An export may go on
    // without a page image; a plain run may not.
    const bool forExport = d->trigger->forExportPending();
    if (!forExport && !d->live.image())
        return d->failGeneration(tr("The page preview isn't loaded, so there is nothing to generate."));

    if (d->context.loadProgress() && d->context.loadProgress()->batchCount() > 0) {
        // With no stages set up, generation becomes the single stage at index 0. Otherwise it is
        // stage 6 of the plan already in place, so that plan must keep generation at this index.
        if (d->context.loadProgress()->stageCount() == 0) {
            d->context.loadProgress()->setStages({QVariantMap {
                {QStringLiteral("name"), QStringLiteral("Generate G-Code")}, {QStringLiteral("weight"), 1}}});
            d->context.loadProgress()->beginStage(0, tr("Generating G-Code..."));
        } else {
            d->context.loadProgress()->beginStage(6, tr("Generating G-Code..."));
        }
    }

    if (d->group != rv::tools::RvToolAssignmentManager::Colors
        && d->group != rv::tools::RvToolAssignmentManager::Layers
        && d->group != rv::tools::RvToolAssignmentManager::Groups) {
        // The reset comes before failGeneration() emits, so listeners run after it. An unknown
        // grouping must stop here, because parseKey() would read its keys as plain decimal
        // numbers.
        d->generator.reset();
        qCWarning(rvsvgcore::logSvg) << "Current color/layer model assignment failed";
        // A caller waiting for the outcome hears of it.
        d->trigger->setForExportPending(false);
        return d->failGeneration(rv::gcode::generationFailedMessage());
    }

    const rv::gcode::GenerationJob job = generationJob();
    if (forExport) {
        // An export run stops after the preparation: it makes no outcome here, publishes no
        // results and leaves programmedPage as it was.
        d->results->setToolCount(rv::gcode::prepareGeneration(d->generator, job));
        emit lastNumPensChanged();
        // Cleared before renderedForExport goes out, so a listener that starts another run from
        // its slot isn't taken for this export again.
        d->trigger->setForExportPending(false);
        emit renderedForExport();
        emit canExportChanged();
        return 0;
    }

    const rv::gcode::GenerationOutcome outcome = rv::gcode::runGeneration(d->generator, job);
    d->results->setToolCount(outcome.toolCount);
    emit lastNumPensChanged();
    if (outcome.result == rv::gcode::GenerationResult::NotStarted)
        return d->failGeneration(outcome.message);
    // Noted for each run that started, even one that was cancelled or failed. A run that never
    // started has returned above and leaves the earlier page noted.
    d->programmedPage = {d->context.docId(), d->pages.activeIndex()};
    // A cut measured by remeasureMarginCut() belongs to the program before this run, so it is
    // dropped before the warnings are read anew.
    d->marginCutNow.reset();
    // The status line tells of strokes the run lost to the margins, or no longer does.
    emit warningsChanged();
    switch (outcome.result) {
    case rv::gcode::GenerationResult::Cancelled:
        emit generationCancelled();
        emit canExportChanged();
        return 1;
    case rv::gcode::GenerationResult::NothingToDraw:
        // Set before the failure is signalled, so a slot that asks lastRunDrewNothing() gets the
        // answer for this run.
        d->results->setDrewNothing(true);
        return d->failGeneration(outcome.message);
    case rv::gcode::GenerationResult::Done:
        break;
    default:
        // The job queue takes gcodeGenerated as success, so a failed run publishes nothing.
        return d->failGeneration(outcome.message);
    }
    d->publishGenerationResults();
    return 0;
}

// Stores each value before emitting its signal, so a directly connected slot reads the new one.
// gcodeGenerated follows the page record and the job summary, which its listeners may want to
// read.
void svgConverter::Private::publishGenerationResults()
{
    results->setStartTime(QString::fromUtf8(generator.startTimeText));
    emit q.lastStartTimeChanged();

    const GenerationResults::Totals totals = GenerationResults::totalsOf(generator.operations);
    results->setToolDistances(totals);
    emit q.lastToolDistsChanged();

    const double drawn = totals.drawnMM;
    results->setDrawDistance(drawn);
    emit q.lastGCodeWriteDistanceMMChanged();
    // Without settings the second argument is false, the same as for a user who works in
    // millimetres.
    results->setTravel(generator.totalTravelDistance, context.settings() && !context.settings()->unitsInMM());
    emit q.lastGCodeWriteDistanceChanged();

    const QStringList warnings = q.getGenerationErrors();
    // With no valid active page the record and the summary are skipped, but the signals below are
    // still sent.
    if (pages.activeIndex() >= 0 && std::size_t(pages.activeIndex()) < pages.size()
        && pages[std::size_t(pages.activeIndex())]) {
        PageSnapshot &page = *pages[std::size_t(pages.activeIndex())];
        page.drawDistanceMM = drawn;
        page.penUpDistanceMM = results->penUpDistanceMM();
        page.warnings = warnings;
        page.warningCount = static_cast<std::int32_t>(warnings.size());
        page.toolCount = results->toolCount();
        page.operations = generator.operations;
        page.estimatedSeconds = totals.estimatedSeconds;
        // A batch writes each page to its own file: the record names it for
        // the per-file sheets, the upload list and the next visit of the page.
        page.outputFile = outputFile;
        // Page 0 starts a new batch pass.
        if (pages.activeIndex() == 0)
            jobSummaries->clear();
        // Added last, when the page record already carries this run's distances, warnings,
        // operations and file.
        jobSummaries->add(page, outputFile);
    }
    emit q.gcodeGenerated();
    emit q.canExportChanged();

    if (const auto &image = live.image()) {
        live.setLoadedSize(image->width, image->height);
    } else {
        qCWarning(rvsvgcore::logSvg)
            << "Active image was detached after generation; skipped the aspect-ratio notify";
    }
    // Sent even when the image is gone; the size is then the one stored earlier.
    emit q.loadedFileWidthChanged(live.loadedWidth());
    emit q.loadedFileHeightChanged(live.loadedHeight());
}

void svgConverter::refreshActiveViewAfterGeneration()
{
    if (d->pages.activeIndex() < 0 || std::size_t(d->pages.activeIndex()) >= d->pages.size()
        || !d->pages[std::size_t(d->pages.activeIndex())] || !d->context.settings())
        return;
    // The guard is asked just when there is a table, and a yes ends the function whether or not a
    // redraw was needed. A no falls through to the text cases below.
    if (d->matrix->hasTable() && d->guard->takeMergedForOutput()) {
        // A redraw is needed when merging is on but the preview shows unmerged text. With the
        // merged preview on, the view already shows what was written.
        if (d->context.settings()->textDataMergeEnabled() && !d->context.settings()->textPreviewMerge()) {
            d->guard->requestMatrixRebuild();
            onRenderOptionsChanged();
        }
        return;
    }
    if (!d->context.settings()->textDataMergeEnabled() || d->context.settings()->textPreviewMerge())
        return;
    PageSnapshot &page = *d->pages[std::size_t(d->pages.activeIndex())];
    const bool textPage = page.documentText == TextDocument && page.resolved;
    const bool svgTextPage = page.documentText == SvgWithText && d->guard->resolvedForGeneration();
    if (!textPage && !svgTextPage)
        return;
    // The view showed merged content for the output: draw the preview again.
    d->pageSwitch->invalidateParked();
    onRenderOptionsChanged();
    // The page is looked up again because the redraw may have rebuilt the list, which would leave
    // the reference above dangling.
    if (textPage && d->pages.at(d->pages.activeIndex()))
        d->pages.at(d->pages.activeIndex())->resolved = d->guard->state().lastTextContentResolved;
    // Cleared last; if it stayed set, the next call would redraw an SVG text page once more.
    d->guard->clearResolvedForGeneration();
}

void svgConverter::updateGenerationSettings()
{
    d->generator.settings = currentGenerationSettings();
}

// Binds to the settings object held at the time of the call, so the settings must be there first.
void svgConverter::connectPlacementSettings()
{
    using rv::settings::JSettings;
    for (const auto changed :
        {&JSettings::svgXoffsetChanged, &JSettings::svgYoffsetChanged, &JSettings::svgScaleChanged,
            &JSettings::xMarginChanged, &JSettings::xMarginRightChanged, &JSettings::yMarginChanged,
            &JSettings::yMarginBottomChanged, &JSettings::paperXChanged, &JSettings::paperYChanged})
        connect(d->context.settings(), changed, this, [this] { d->marginRemeasure.start(); });
    // Connected apart because the list above needs signals of one pointer type, which a signal
    // with other parameters doesn't have.
    connect(
        d->context.settings(), &JSettings::svgRotationChanged, this, [this] { d->marginRemeasure.start(); });
}

// Measures the existing program against the present settings without a new run. If the generator
// holds another page's program, the figure would be wrong for this page, so nothing is changed.
void svgConverter::remeasureMarginCut()
{
    if (!d->programShown())
        return;
    d->marginCutNow = d->generator.marginCutAt(currentGenerationSettings());
    emit warningsChanged();
}

rv::gcode::GenerationSettings svgConverter::currentGenerationSettings() const
{
    return rv::gcode::generationSettingsFor(generationJob());
}

// Gathers the window's state afresh at each call. It serves the settings updates and the margin
// measuring as well as convertSvg(), so unparsed keys are logged for those too.
rv::gcode::GenerationJob svgConverter::generationJob() const
{
    rv::gcode::GenerationJob job;
    job.machine = rv::settings::savedPlotterVersion();
    job.settings = d->context.settings();
    job.versionManager = d->versionManager;
    job.toolLibrary = d->context.toolLibrary();
    job.grouping = d->group;
    job.keys = d->listedKeys(true);
    job.inputFile = d->context.inputFile();
    job.outputFile = d->outputFile;
    job.documentWidth = d->live.loadedWidth();
    job.documentHeight = d->live.loadedHeight();
    job.textDocument = d->context.textKind() == TextDocument;
    job.placementCentre = d->placement->placementCentre();
    job.placementCentreFlag = d->placement->placementCentreFlag();
    job.renderSeed = static_cast<std::uint32_t>(d->context.renderSeed());
    for (const QString &text : d->textRender->missingGlyphs())
        job.missingGlyphs.push_back(text.toStdString());
    for (const QString &text : d->textRender->skippedText())
        job.skippedText.push_back(text.toStdString());
    return job;
}

// Built from the generator at the time of the call rather than stored, so the lines follow its
// latest state.
QStringList svgConverter::getGenerationErrors() const
{
    return GenerationResults::errorLines(d->generator);
}

// convertSvg() sets this count before it looks at the outcome, so a failed run changes it too. The
// distances and the start time come from publishGenerationResults(), after a successful run.
int svgConverter::lastNumPens() const
{
    return d->results->toolCount();
}

QString svgConverter::lastStartTime() const
{
    return d->results->startTime();
}

QString svgConverter::lastToolDists() const
{
    return d->results->toolDistances();
}

QString svgConverter::lastToolDistsHtml() const
{
    return d->results->toolDistancesHtml();
}

double svgConverter::lastGCodeWriteDistanceMM() const
{
    return d->results->drawDistanceMM();
}

double svgConverter::lastPenUpDistanceMM() const
{
    return d->results->penUpDistanceMM();
}

QString svgConverter::lastGCodeWriteDistance() const
{
    return d->results->drawDistanceText();
}

// convertSvg() clears the flag at its start and sets it for NothingToDraw alone, so a refused,
// cancelled or otherwise failed run reads as false.
bool svgConverter::lastRunDrewNothing() const
{
    return d->results->drewNothing();
}

}  // namespace rv::document
