/*
 * Turns a GenerationJob into settings and tool groups for a GCodeGenerator, runs it and translates
 * its result code into an outcome with a message for the user. runGeneration calls
 * prepareGeneration, which resets the generator and fills it from generationSettingsFor and
 * toolGroupsFor. The functions here keep nothing between calls; what a run needs is put into the
 * generator, so it is prepared afresh each time. A job may come without settings or tool library,
 * and the functions then fall back to defaults or to no groups.
 */
#include "gcode/GenerationJob.h"

#include "base/NativePath.h"
#include "gcode/GCodeGenerator.h"
#include "settings/JSettings.h"
#include "settings/MediaSizeText.h"
#include "settings/PlotterVersion.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace rv::gcode {

namespace {

// Translated in the controller's context, where the texts have always been.
const char *const kGenerationFailed = QT_TRANSLATE_NOOP("svgConverter", "G-code generation failed.");
const char *const kNothingToDraw = QT_TRANSLATE_NOOP("svgConverter",
    "Nothing to draw: no color, layer or group of the document has a tool, so nothing was saved. "
    "Choose a toolset and tools in Prepare, then save again.");
// runGeneration puts the clipped length in place of %1.
const char *const kAllInTheMargins = QT_TRANSLATE_NOOP("svgConverter",
    "Nothing to draw: all of the drawing lies in the margins (%1 mm), so nothing was saved. "
    "Move it onto the drawable area, then save again.");

// The texts above are only marked for translation and looked up here at each call. The context
// must be the one they are marked with, or the lookup finds nothing and returns the English text.
QString translated(const char *text)
{
    return QCoreApplication::translate("svgConverter", text);
}

// A path that has no native form becomes an empty string. For the output file runGeneration tests
// this itself and doesn't start the run.
std::string nativeOrEmpty(const QString &path)
{
    return rv::base::nativePath(path).value_or(std::string());
}

// No library, no selected toolset and a toolset without a name all give the same text.
std::string toolsetNameOf(const rv::tools::RvToolLibrary *library)
{
    const rv::tools::RvToolGrouping *toolset = library ? library->getSelectedGrouping() : nullptr;
    return toolset && !toolset->name().isEmpty() ? toolset->name().toStdString()
                                                 : std::string("Ungrouped Tools");
}

// Needs job.settings to be set, which generationSettingsFor checks before the call. Values that
// belong to the document, such as its size, placement and seed, come from the job instead.
void takeUserSettings(GenerationSettings &s, const GenerationJob &job)
{
    const rv::settings::JSettings &j = *job.settings;
    s.xyFeedrate = j.xyFeedrate();
    s.xyAccel = static_cast<float>(j.xAccel());
    s.zFeedrate = j.zFeedrate();
    s.splitByToolset = j.splitColorFiles();
    s.minimizeToolChanges = j.groupByColor();
    s.pathReorderMode = j.pathReorderMode();
    s.connectNearbyEnds = j.connectNearbyEnds();
    // The job's seed counts only when closed starts are randomized; otherwise it is 0.
    s.randomSeed = j.randomizeClosedStarts() ? job.renderSeed : 0u;
    s.hiddenLineRemoval = j.hiddenLineRemoval();
    s.keepOrientation = j.keepOrientation();
    s.penDebounce = j.penDebounce();
    s.refillDistance = j.refillDistance();
    s.sortByY = j.sortByY();
    s.useCurves = j.useCurves();
    s.splitLongMoves = j.splitCommands();
    s.rapidMode = GenerationSettings::rapidModeFor(j.noRapids(), j.noRapidsZ());
    s.paperIndexingEnabled = j.paperIndexingEnabled();
    s.endOfJobEject = j.endOfJobEject();
    s.toolChangePauseBeforeInstall = j.toolChangePauseBeforeInstall();
    s.parkHeightSource = j.parkHeightSource();
    s.xMaterialOffset = j.xMaterialOffset();
    s.yMaterialOffset = j.yMaterialOffset();
    s.setUseCurves(s.useCurves);
    s.setRotation(GenerationSettings::rotationFromQuarterTurns(j.svgRotation()));
    s.svgXoffset = j.svgXoffset();
    s.svgYoffset = j.svgYoffset();
    s.paletteXoffset = j.paletteXoffset();
    s.paletteYoffset = j.paletteYoffset();
    s.setDocumentSize(job.documentWidth, job.documentHeight);
    s.halfDocumentSizeFlag = false;
    // A text document never uses the document bounds, whatever the user has set.
    s.useDocumentBounds = j.useDocumentBounds() && !job.textDocument;
    s.artworkScale = j.svgScale();
    s.placementCentre
        = {static_cast<float>(job.placementCentre.x()), static_cast<float>(job.placementCentre.y())};
    s.placementCentreFlag = job.placementCentreFlag;
    s.paperWidth = j.paperX();
    s.paperHeight = j.paperY();
    s.paperXmax = j.paperXmax();
    s.paperYmax = j.paperYmax();
    s.leftMargin = j.xMargin();
    s.topMargin = j.yMargin();
    s.rightMargin = j.xMarginRight();
    s.bottomMargin = j.yMarginBottom();
    // Comes after the paper size and the four margins, so that these already hold this job's
    // values.
    s.updateDrawableSize();
    s.zEngage = j.zEngage();
    s.penLift = j.penLift();
    s.zInstall = j.zInstall();
    s.precision = j.precision();
    // Derived from the precision, which must therefore be assigned first.
    s.curveTolerance = GenerationSettings::curveToleranceFor(s.precision);
}

}  // namespace

// Half the scaled document size, with the sides swapped after an odd number of quarter turns. A
// document of 200 by 100 at scale 0.5 gives (50, 25), and (25, 50) after one turn. Without
// settings it counts as unscaled and unturned.
QPointF unmovedPlacementCentre(
    const rv::settings::JSettings *settings, float documentWidth, float documentHeight)
{
    const float s = settings ? settings->svgScale() : 1.0f;
    // Compared with 0 rather than 1, because the remainder of a negative odd number is -1.
    const bool odd = settings && (settings->svgRotation() % 2) != 0;
    const double halfW = s * documentWidth / 2.0;
    const double halfH = s * documentHeight / 2.0;
    return odd ? QPointF(halfH, halfW) : QPointF(halfW, halfH);
}

GenerationSettings generationSettingsFor(const GenerationJob &job)
{
    GenerationSettings s(job.machine);
    s.machineType = job.machine;
    s.toolsetName = toolsetNameOf(job.toolLibrary);
    s.mediaSizeText
        = rv::settings::mediaSizeText(job.settings, job.versionManager, job.machine).toStdString();
    s.firmwareVersion = rv::settings::minimumProvisioningFirmwareVersion().toStdString();
    s.inputPath = nativeOrEmpty(job.inputFile);
    s.outputPath = nativeOrEmpty(job.outputFile);
    // Split files go next to the main program.
    s.splitFolder = nativeOrEmpty(QFileInfo(job.outputFile).absolutePath());
    s.groupingMode = job.grouping;
    // Without settings the values the constructor chose for the machine stay in force.
    if (job.settings)
        takeUserSettings(s, job);
    return s;
}

// Keys that share a tool form one group, in the order in which the tools first appear. Keys 5, 7,
// 9 and 4 with the tools A, B, A and none give group 1 with 5 and 9 and group 2 with 7; key 4 is
// left out.
std::vector<ToolGroup> toolGroupsFor(const GenerationJob &job)
{
    rv::tools::RvToolAssignmentManager *manager
        = job.toolLibrary ? job.toolLibrary->toolAssignmentManager() : nullptr;
    if (!manager)
        return {};
    std::vector<ToolGroup> groups;
    // Runs parallel to groups: the id at an index belongs to the group at that index, so both must
    // grow together.
    std::vector<QString> groupToolIds;
    for (const std::int32_t key : job.keys) {
        const QUuid toolId = manager->toolIdForKey(job.grouping, key);
        const rv::tools::RvTool *tool
            = toolId.isNull() ? nullptr : job.toolLibrary->getToolByID(toolId.toString());
        // Skips keys without an assignment as well as ids for which the library returns no tool.
        if (!tool)
            continue;
        const QString unique = tool->uniqueID();
        const auto found = std::find(groupToolIds.begin(), groupToolIds.end(), unique);
        if (found != groupToolIds.end()) {
            groups[std::size_t(found - groupToolIds.begin())].keys.push_back(key);
            continue;
        }
        groupToolIds.push_back(unique);
        // The size is read before the new group is added, so the first group gets number 1.
        groups.push_back({{key}, static_cast<std::int32_t>(groups.size() + 1)});
    }
    return groups;
}

int prepareGeneration(GCodeGenerator &generator, const GenerationJob &job)
{
    // Must come first, so that the reset can't undo what is filled in below.
    generator.reset();
    generator.settings = generationSettingsFor(job);
    generator.settings.toolGroups = toolGroupsFor(job);
    generator.missingGlyphs = job.missingGlyphs;
    generator.skippedText = job.skippedText;
    // Holds all of the job's keys, also those without a tool that appear in no group.
    generator.keyOrder = job.keys;
    return static_cast<int>(generator.settings.toolGroups.size());
}

GenerationOutcome runGeneration(GCodeGenerator &generator, const GenerationJob &job)
{
    GenerationOutcome outcome;
    // Done before the name is checked, so the outcome carries the tool count even when the run
    // isn't started.
    outcome.toolCount = prepareGeneration(generator, job);
    if (!rv::base::nativePath(job.outputFile)) {
        outcome.message = rv::base::unrepresentableNameMessage(job.outputFile);
        return outcome;
    }
    switch (generator.run()) {
    case GCodeGenerator::kDone:
        outcome.result = GenerationResult::Done;
        break;
    case GCodeGenerator::kCancelled:
        outcome.result = GenerationResult::Cancelled;
        break;
    case GCodeGenerator::kNothingToDraw:
        outcome.result = GenerationResult::NothingToDraw;
        // Two causes share this result code: the flag tells a drawing cut off by the margins from
        // one without tools. The length is shown with one decimal, 12.34 as "12.3".
        outcome.message = generator.resultFlags & DrawingClipped
            ? translated(kAllInTheMargins).arg(QString::number(generator.clippedLength, 'f', 1))
            : translated(kNothingToDraw);
        break;
    // Any code not named above counts as a failure; the general message steps in when the
    // generator left no text.
    default: {
        outcome.result = GenerationResult::Failed;
        const QString reason = QString::fromStdString(generator.errorText);
        outcome.message = reason.isEmpty() ? generationFailedMessage() : reason;
        break;
    }
    }
    return outcome;
}

QString generationFailedMessage()
{
    return translated(kGenerationFailed);
}

}  // namespace rv::gcode
