// The document controller's side of G-code generation: the guard against
// unmerged content, the inputs the settings record is built from, the key
// groups of the current grouping, the run and its published results.
#include <QFileInfo>

#include <algorithm>

#include "base/NativePath.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/FlowMatrix.h"
#include "document/GenerationGuard.h"
#include "document/GenerationInputs.h"
#include "document/GenerationResults.h"
#include "document/GenerationTrigger.h"
#include "document/JobSummaries.h"
#include "document/LoadProgressHelper.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

const char *const kGenerationFailed = QT_TRANSLATE_NOOP("svgConverter", "G-code generation failed.");
const char *const kNothingToDraw = QT_TRANSLATE_NOOP("svgConverter",
    "Nothing to draw: no color, layer or group of the document has a tool, so nothing was saved. "
    "Choose a toolset and tools in Prepare, then save again.");
const char *const kAllInTheMargins = QT_TRANSLATE_NOOP("svgConverter",
    "Nothing to draw: all of the drawing lies in the margins (%1 mm), so nothing was saved. "
    "Move it onto the drawable area, then save again.");

// The numeric form of a key as the generator compares it with its shapes.
std::optional<std::int32_t> parseKey(const QString &key, int grouping)
{
    bool ok = false;
    if (grouping == rv::tools::RvToolAssignmentManager::Layers) {
        const std::int32_t value = key.toInt(&ok, 10);
        return ok ? std::optional(value) : std::nullopt;
    }
    const std::uint32_t value
        = key.toUInt(&ok, grouping == rv::tools::RvToolAssignmentManager::Colors ? 16 : 10);
    return ok ? std::optional(static_cast<std::int32_t>(value)) : std::nullopt;
}

std::string nativeOrEmpty(const QString &path)
{
    return rv::base::nativePath(path).value_or(std::string());
}

}  // namespace

static_assert(GenerationGuard::kSvgWithText == svgConverter::SvgWithText
    && GenerationGuard::kTextDocument == svgConverter::TextDocument);

GenerationGuard &svgConverter::generationGuard() const
{
    return *d->guard;
}

int svgConverter::Private::failGeneration(const QString &reason)
{
    emit q.generationBlocked(reason);
    emit q.canExportChanged();
    return 1;
}

int svgConverter::convertSvg()
{
    d->results->setDrewNothing(false);
    // A refusal also says that the timer is idle again, so canExport is read anew.
    if (!d->guard->admit())
        return d->failGeneration(d->guard->state().mergeErrorMessage);
    const bool forExport = d->trigger->forExportPending();
    if (!forExport && !d->image)
        return d->failGeneration(tr("The page preview isn't loaded, so there is nothing to generate."));

    if (d->loadProgress && d->loadProgress->batchCount() > 0) {
        if (d->loadProgress->stageCount() == 0) {
            d->loadProgress->setStages({QVariantMap {
                {QStringLiteral("name"), QStringLiteral("Generate G-Code")}, {QStringLiteral("weight"), 1}}});
            d->loadProgress->beginStage(0, tr("Generating G-Code..."));
        } else {
            d->loadProgress->beginStage(6, tr("Generating G-Code..."));
        }
    }

    d->generator.reset();
    if (d->group != rv::tools::RvToolAssignmentManager::Colors
        && d->group != rv::tools::RvToolAssignmentManager::Layers
        && d->group != rv::tools::RvToolAssignmentManager::Groups) {
        qCWarning(rvsvgcore::logSvg) << "Current color/layer model assignment failed";
        // A caller waiting for the outcome hears of it.
        d->trigger->setForExportPending(false);
        return d->failGeneration(tr(kGenerationFailed));
    }

    // Key groups: one per tool in order of first appearance in the key list.
    CollectionModelManager *model = activeCollectionModel();
    rv::tools::RvToolAssignmentManager *manager = d->assignmentManager();
    std::vector<rv::gcode::ToolGroup> groups;
    std::vector<QString> groupToolIds;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString keyText = model->getCollectionString(row);
        const std::optional<std::int32_t> key = parseKey(keyText, d->group);
        if (!key) {
            qCWarning(rvsvgcore::logSvg) << "Str to int conversion err for" << keyText;
            continue;
        }
        if (!manager)
            continue;
        QUuid toolId;
        if (d->group == rv::tools::RvToolAssignmentManager::Layers) {
            toolId = manager->getToolAssignment(keyText);
        } else {
            rvsvgcore::NSVGshape probe {};
            if (d->group == rv::tools::RvToolAssignmentManager::Colors)
                probe.stroke.color = static_cast<std::uint32_t>(*key);
            else
                probe.groupNumber = *key;
            toolId = manager->toolIdForShape(&probe);
        }
        rv::tools::RvTool *tool = toolId.isNull() ? nullptr : d->toolLibrary->getToolByID(toolId.toString());
        if (!tool)
            continue;
        const QString unique = tool->uniqueID();
        const auto found = std::find(groupToolIds.begin(), groupToolIds.end(), unique);
        if (found != groupToolIds.end()) {
            groups[std::size_t(found - groupToolIds.begin())].keys.push_back(*key);
            continue;
        }
        groupToolIds.push_back(unique);
        groups.push_back({{*key}, static_cast<std::int32_t>(groups.size() + 1)});
    }
    d->results->setToolCount(static_cast<int>(groups.size()));
    emit lastNumPensChanged();

    updateGenerationSettings();
    d->generator.settings.toolGroups = std::move(groups);
    d->generator.missingGlyphs.clear();
    for (const QString &text : d->textRender->missingGlyphs())
        d->generator.missingGlyphs.push_back(text.toStdString());
    d->generator.keyModel = model;

    if (forExport) {
        d->trigger->setForExportPending(false);
        emit renderedForExport();
        emit canExportChanged();
        return 0;
    }

    if (!rv::base::nativePath(d->outputFile))
        return d->failGeneration(rv::base::unrepresentableNameMessage(d->outputFile));
    const int result = d->generator.run();
    d->marginCutNow.reset();
    // The status line tells of strokes the run lost to the margins, or no longer does.
    emit warningsChanged();
    if (result == rv::gcode::GCodeGenerator::kCancelled) {
        emit generationCancelled();
        emit canExportChanged();
        return 1;
    }
    if (result == rv::gcode::GCodeGenerator::kNothingToDraw) {
        d->results->setDrewNothing(true);
        if (d->generator.resultFlags & rv::gcode::DrawingClipped)
            return d->failGeneration(
                tr(kAllInTheMargins).arg(QString::number(d->generator.clippedLength, 'f', 1)));
        return d->failGeneration(tr(kNothingToDraw));
    }
    if (result != rv::gcode::GCodeGenerator::kDone) {
        // The job queue takes gcodeGenerated as success, so a failed run publishes nothing.
        const QString reason = QString::fromStdString(d->generator.errorText);
        return d->failGeneration(reason.isEmpty() ? tr(kGenerationFailed) : reason);
    }
    d->publishGenerationResults();
    return 0;
}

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
    results->setTravel(generator.totalTravelDistance, settings && !settings->unitsInMM());
    emit q.lastGCodeWriteDistanceChanged();

    const QStringList warnings = q.getGenerationErrors();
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
        jobSummaries->add(page, outputFile);
    }
    emit q.gcodeGenerated();
    emit q.canExportChanged();

    if (image) {
        loadedFileWidth = image->width;
        loadedFileHeight = image->height;
    } else {
        qCWarning(rvsvgcore::logSvg)
            << "Active image was detached after generation; skipped the aspect-ratio notify";
    }
    emit q.loadedFileWidthChanged(loadedFileWidth);
    emit q.loadedFileHeightChanged(loadedFileHeight);
}

void svgConverter::refreshActiveViewAfterGeneration()
{
    if (d->pages.activeIndex() < 0 || std::size_t(d->pages.activeIndex()) >= d->pages.size()
        || !d->pages[std::size_t(d->pages.activeIndex())] || !d->settings)
        return;
    if (d->matrix->hasTable() && d->guard->takeMergedForOutput()) {
        if (d->settings->textDataMergeEnabled() && !d->settings->textPreviewMerge()) {
            d->guard->requestMatrixRebuild();
            onRenderOptionsChanged();
        }
        return;
    }
    if (!d->settings->textDataMergeEnabled() || d->settings->textPreviewMerge())
        return;
    PageSnapshot &page = *d->pages[std::size_t(d->pages.activeIndex())];
    const bool textPage = page.documentText == TextDocument && page.resolved;
    const bool svgTextPage = page.documentText == SvgWithText && d->guard->resolvedForGeneration();
    if (!textPage && !svgTextPage)
        return;
    // The view showed merged content for the output: draw the preview again.
    d->pageSwitch->invalidateParked();
    onRenderOptionsChanged();
    if (textPage && d->pages.at(d->pages.activeIndex()))
        d->pages.at(d->pages.activeIndex())->resolved = d->guard->state().lastTextContentResolved;
    d->guard->clearResolvedForGeneration();
}

void svgConverter::updateGenerationSettings()
{
    d->generator.settings = currentGenerationSettings();
}

void svgConverter::connectPlacementSettings()
{
    using rv::settings::JSettings;
    for (const auto changed :
        {&JSettings::svgXoffsetChanged, &JSettings::svgYoffsetChanged, &JSettings::svgScaleChanged,
            &JSettings::xMarginChanged, &JSettings::xMarginRightChanged, &JSettings::yMarginChanged,
            &JSettings::yMarginBottomChanged, &JSettings::paperXChanged, &JSettings::paperYChanged})
        connect(d->settings, changed, this, [this] { d->marginRemeasure.start(); });
    connect(d->settings, &JSettings::svgRotationChanged, this, [this] { d->marginRemeasure.start(); });
}

void svgConverter::remeasureMarginCut()
{
    if (!d->image || d->generator.document != d->image)
        return;
    d->marginCutNow = d->generator.marginCutAt(currentGenerationSettings());
    emit warningsChanged();
}

rv::gcode::GenerationSettings svgConverter::currentGenerationSettings() const
{
    GenerationInputs inputs;
    inputs.machine = rv::settings::savedPlotterVersion();
    const rv::tools::RvToolGrouping *toolset
        = d->toolLibrary ? d->toolLibrary->getSelectedGrouping() : nullptr;
    inputs.toolsetName = toolset && !toolset->name().isEmpty() ? toolset->name().toStdString()
                                                               : std::string("Ungrouped Tools");
    inputs.mediaSizeText = formatMediaSize().toStdString();
    inputs.firmwareVersion = rv::settings::minimumProvisioningFirmwareVersion().toStdString();
    inputs.inputPath = nativeOrEmpty(d->inputFile);
    inputs.outputPath = nativeOrEmpty(d->outputFile);
    // Split files go next to the main program.
    inputs.splitFolder = nativeOrEmpty(QFileInfo(d->outputFile).absolutePath());
    inputs.groupingMode = d->group;
    inputs.renderSeed = static_cast<std::uint32_t>(d->renderSeed);
    inputs.documentWidth = d->loadedFileWidth;
    inputs.documentHeight = d->loadedFileHeight;
    inputs.textDocument = d->documentText == TextDocument;
    inputs.placementCentre = d->placement->placementCentre();
    inputs.placementCentreFlag = d->placement->placementCentreFlag();
    return generationSettingsFor(inputs, d->settings);
}

QStringList svgConverter::getGenerationErrors() const
{
    QStringList texts;
    for (const QByteArray &text : GenerationResults::errorTexts(d->generator))
        texts << QString::fromUtf8(text);
    return texts;
}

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

bool svgConverter::lastRunDrewNothing() const
{
    return d->results->drewNothing();
}

}  // namespace rv::document
