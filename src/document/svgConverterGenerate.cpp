// The document controller's side of G-code generation: the guard against
// unmerged content, the inputs the settings record is built from, the key
// groups of the current grouping, the run and its published results.
#include <QFileInfo>

#include <algorithm>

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
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "base/NativePath.h"
#include "settings/PlotterVersion.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"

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
    if (grouping == RvToolAssignmentManager::Layers) {
        const std::int32_t value = key.toInt(&ok, 10);
        return ok ? std::optional(value) : std::nullopt;
    }
    const std::uint32_t value = key.toUInt(&ok, grouping == RvToolAssignmentManager::Colors ? 16 : 10);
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
    return *m_guard;
}

int svgConverter::failGeneration(const QString &reason)
{
    emit generationBlocked(reason);
    emit canExportChanged();
    return 1;
}

int svgConverter::convertSvg()
{
    m_results->setDrewNothing(false);
    // A refusal also says that the timer is idle again, so canExport is read anew.
    if (!m_guard->admit())
        return failGeneration(m_guard->state().mergeErrorMessage);
    const bool forExport = m_trigger->forExportPending();
    if (!forExport && !m_image)
        return failGeneration(tr("The page preview isn't loaded, so there is nothing to generate."));

    if (m_loadProgress && m_loadProgress->batchCount() > 0) {
        if (m_loadProgress->stageCount() == 0) {
            m_loadProgress->setStages({QVariantMap {
                {QStringLiteral("name"), QStringLiteral("Generate G-Code")}, {QStringLiteral("weight"), 1}}});
            m_loadProgress->beginStage(0, tr("Generating G-Code..."));
        } else {
            m_loadProgress->beginStage(6, tr("Generating G-Code..."));
        }
    }

    m_generator.reset();
    if (m_group != RvToolAssignmentManager::Colors && m_group != RvToolAssignmentManager::Layers
        && m_group != RvToolAssignmentManager::Groups) {
        qCWarning(logSvg) << "Current color/layer model assignment failed";
        // A caller waiting for the outcome hears of it.
        m_trigger->setForExportPending(false);
        return failGeneration(tr(kGenerationFailed));
    }

    // Key groups: one per tool in order of first appearance in the key list.
    CollectionModelManager *model = activeCollectionModel();
    RvToolAssignmentManager *manager = assignmentManager();
    std::vector<ToolGroup> groups;
    std::vector<QString> groupToolIds;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString keyText = model->getCollectionString(row);
        const std::optional<std::int32_t> key = parseKey(keyText, m_group);
        if (!key) {
            qCWarning(logSvg) << "Str to int conversion err for" << keyText;
            continue;
        }
        if (!manager)
            continue;
        QUuid toolId;
        if (m_group == RvToolAssignmentManager::Layers) {
            toolId = manager->getToolAssignment(keyText);
        } else {
            NSVGshape probe {};
            if (m_group == RvToolAssignmentManager::Colors)
                probe.stroke.color = static_cast<std::uint32_t>(*key);
            else
                probe.groupNumber = *key;
            toolId = manager->toolIdForShape(&probe);
        }
        RvTool *tool = toolId.isNull() ? nullptr : m_toolLibrary->getToolByID(toolId.toString());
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
    m_results->setToolCount(static_cast<int>(groups.size()));
    emit lastNumPensChanged();

    updateGenerationSettings();
    m_generator.settings.toolGroups = std::move(groups);
    m_generator.keyModel = model;

    if (forExport) {
        m_trigger->setForExportPending(false);
        emit renderedForExport();
        emit canExportChanged();
        return 0;
    }

    if (!rv::base::nativePath(m_outputFile))
        return failGeneration(rv::base::unrepresentableNameMessage(m_outputFile));
    const int result = m_generator.run();
    // The status line tells of strokes the run lost to the margins, or no longer does.
    emit warningsChanged();
    if (result == GCodeGenerator::kCancelled) {
        emit generationCancelled();
        emit canExportChanged();
        return 1;
    }
    if (result == GCodeGenerator::kNothingToDraw) {
        m_results->setDrewNothing(true);
        if (m_generator.resultFlags & DrawingClipped)
            return failGeneration(
                tr(kAllInTheMargins).arg(QString::number(m_generator.clippedLength, 'f', 1)));
        return failGeneration(tr(kNothingToDraw));
    }
    if (result != GCodeGenerator::kDone) {
        // The job queue takes gcodeGenerated as success, so a failed run publishes nothing.
        const QString reason = QString::fromStdString(m_generator.errorText);
        return failGeneration(reason.isEmpty() ? tr(kGenerationFailed) : reason);
    }
    publishGenerationResults();
    return 0;
}

void svgConverter::publishGenerationResults()
{
    m_results->setStartTime(QString::fromUtf8(m_generator.startTimeText));
    emit lastStartTimeChanged();

    const GenerationResults::Totals totals = GenerationResults::totalsOf(m_generator.operations);
    m_results->setToolDistances(totals);
    emit lastToolDistsChanged();

    const double drawn = totals.drawnMM;
    m_results->setDrawDistance(drawn);
    emit lastGCodeWriteDistanceMMChanged();
    m_results->setTravel(m_generator.totalTravelDistance, m_settings && !m_settings->unitsInMM());
    emit lastGCodeWriteDistanceChanged();

    const QStringList warnings = getGenerationErrors();
    if (m_activeFileIndex >= 0 && std::size_t(m_activeFileIndex) < m_pages.size()
        && m_pages[std::size_t(m_activeFileIndex)]) {
        PageSnapshot &page = *m_pages[std::size_t(m_activeFileIndex)];
        page.drawDistanceMM = drawn;
        page.penUpDistanceMM = m_results->penUpDistanceMM();
        page.warnings = warnings;
        page.warningCount = static_cast<std::int32_t>(warnings.size());
        page.toolCount = m_results->toolCount();
        page.operations = m_generator.operations;
        page.estimatedSeconds = totals.estimatedSeconds;
        // A batch writes each page to its own file: the record names it for
        // the per-file sheets, the upload list and the next visit of the page.
        page.outputFile = m_outputFile;
        // Page 0 starts a new batch pass.
        if (m_activeFileIndex == 0)
            m_jobSummaries->clear();
        m_jobSummaries->add(page, m_outputFile);
    }
    emit gcodeGenerated();
    emit canExportChanged();

    if (m_image) {
        m_loadedFileWidth = m_image->width;
        m_loadedFileHeight = m_image->height;
    } else {
        qCWarning(logSvg) << "Active image was detached after generation; skipped the aspect-ratio notify";
    }
    emit loadedFileWidthChanged(m_loadedFileWidth);
    emit loadedFileHeightChanged(m_loadedFileHeight);
}

void svgConverter::refreshActiveViewAfterGeneration()
{
    if (m_activeFileIndex < 0 || std::size_t(m_activeFileIndex) >= m_pages.size()
        || !m_pages[std::size_t(m_activeFileIndex)] || !m_settings)
        return;
    if (m_matrix->hasTable() && m_guard->takeMergedForOutput()) {
        if (m_settings->textDataMergeEnabled() && !m_settings->textPreviewMerge()) {
            m_guard->requestMatrixRebuild();
            onRenderOptionsChanged();
        }
        return;
    }
    if (!m_settings->textDataMergeEnabled() || m_settings->textPreviewMerge())
        return;
    PageSnapshot &page = *m_pages[std::size_t(m_activeFileIndex)];
    const bool textPage = page.documentText == TextDocument && page.resolved;
    const bool svgTextPage = page.documentText == SvgWithText && m_guard->resolvedForGeneration();
    if (!textPage && !svgTextPage)
        return;
    // The view showed merged content for the output: draw the preview again.
    m_pageSwitch->invalidateParked();
    onRenderOptionsChanged();
    if (textPage && pageAt(m_activeFileIndex))
        pageAt(m_activeFileIndex)->resolved = m_guard->state().lastTextContentResolved;
    m_guard->clearResolvedForGeneration();
}

void svgConverter::updateGenerationSettings()
{
    GenerationInputs inputs;
    inputs.machine = savedPlotterVersion();
    const RvToolGrouping *toolset = m_toolLibrary ? m_toolLibrary->getSelectedGrouping() : nullptr;
    inputs.toolsetName = toolset && !toolset->name().isEmpty() ? toolset->name().toStdString()
                                                               : std::string("Ungrouped Tools");
    inputs.mediaSizeText = formatMediaSize().toStdString();
    inputs.firmwareVersion = minimumProvisioningFirmwareVersion().toStdString();
    inputs.inputPath = nativeOrEmpty(m_inputFile);
    inputs.outputPath = nativeOrEmpty(m_outputFile);
    // Split files go next to the main program.
    inputs.splitFolder = nativeOrEmpty(QFileInfo(m_outputFile).absolutePath());
    inputs.groupingMode = m_group;
    inputs.renderSeed = static_cast<std::uint32_t>(m_renderSeed);
    inputs.documentWidth = m_loadedFileWidth;
    inputs.documentHeight = m_loadedFileHeight;
    inputs.textDocument = m_documentText == TextDocument;
    inputs.placementCentre = m_placement->placementCentre();
    inputs.placementCentreFlag = m_placement->placementCentreFlag();
    m_generator.settings = generationSettingsFor(inputs, m_settings);
}

QStringList svgConverter::getGenerationErrors() const
{
    QStringList texts;
    for (const QByteArray &text : GenerationResults::errorTexts(m_generator))
        texts << QString::fromUtf8(text);
    return texts;
}

int svgConverter::lastNumPens() const
{
    return m_results->toolCount();
}

QString svgConverter::lastStartTime() const
{
    return m_results->startTime();
}

QString svgConverter::lastToolDists() const
{
    return m_results->toolDistances();
}

QString svgConverter::lastToolDistsHtml() const
{
    return m_results->toolDistancesHtml();
}

double svgConverter::lastGCodeWriteDistanceMM() const
{
    return m_results->drawDistanceMM();
}

double svgConverter::lastPenUpDistanceMM() const
{
    return m_results->penUpDistanceMM();
}

QString svgConverter::lastGCodeWriteDistance() const
{
    return m_results->drawDistanceText();
}

bool svgConverter::lastRunDrewNothing() const
{
    return m_results->drewNothing();
}
