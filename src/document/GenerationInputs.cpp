/*
 * Builds the generator's settings record in two stages: the run's inputs go in first, then the
 * user's settings are copied over field by field. Some steps work on fields the record already
 * holds, so their place in the sequence matters. The result is returned by value, and neither
 * argument is changed.
 */
#include "document/GenerationInputs.h"

#include "settings/JSettings.h"

namespace rv::document {

rv::gcode::GenerationSettings generationSettingsFor(
    const GenerationInputs &inputs, const rv::settings::JSettings *settings)
{
    rv::gcode::GenerationSettings s(inputs.machine);
    s.machineType = inputs.machine;
    s.toolsetName = inputs.toolsetName;
    s.mediaSizeText = inputs.mediaSizeText;
    s.firmwareVersion = inputs.firmwareVersion;
    s.inputPath = inputs.inputPath;
    s.outputPath = inputs.outputPath;
    s.splitFolder = inputs.splitFolder;
    s.groupingMode = inputs.groupingMode;
    // The rest reads from the settings object, so a null pointer ends here with the fields
    // assigned above as the only ones copied.
    if (!settings)
        return s;
    const rv::settings::JSettings &j = *settings;

    s.xyFeedrate = j.xyFeedrate();
    s.xyAccel = static_cast<float>(j.xAccel());
    s.zFeedrate = j.zFeedrate();
    s.splitByToolset = j.splitColorFiles();
    s.minimizeToolChanges = j.groupByColor();
    s.pathReorderMode = j.pathReorderMode();
    s.connectNearbyEnds = j.connectNearbyEnds();
    // The run's seed gets through only when closed starts are randomized: a renderSeed of 42 gives
    // 42 with the setting on and 0 with it off.
    s.randomSeed = j.randomizeClosedStarts() ? inputs.renderSeed : 0u;
    s.hiddenLineRemoval = j.hiddenLineRemoval();
    s.keepOrientation = j.keepOrientation();
    s.penDebounce = j.penDebounce();
    s.refillDistance = j.refillDistance();
    s.sortByY = j.sortByY();
    s.useCurves = j.useCurves();
    s.splitLongMoves = j.splitCommands();
    s.rapidMode = rv::gcode::GenerationSettings::rapidModeFor(j.noRapids(), j.noRapidsZ());
    s.paperIndexingEnabled = j.paperIndexingEnabled();
    s.endOfJobEject = j.endOfJobEject();
    s.toolChangePauseBeforeInstall = j.toolChangePauseBeforeInstall();
    s.parkHeightSource = j.parkHeightSource();
    s.xMaterialOffset = j.xMaterialOffset();
    s.yMaterialOffset = j.yMaterialOffset();
    s.setUseCurves(s.useCurves);
    s.setRotation(rv::gcode::GenerationSettings::rotationFromQuarterTurns(j.svgRotation()));
    s.svgXoffset = j.svgXoffset();
    s.svgYoffset = j.svgYoffset();
    s.paletteXoffset = j.paletteXoffset();
    s.paletteYoffset = j.paletteYoffset();
    s.setDocumentSize(inputs.documentWidth, inputs.documentHeight);
    s.halfDocumentSizeFlag = false;
    // A text document overrides the user's choice: with the setting on it still yields false here.
    s.useDocumentBounds = j.useDocumentBounds() && !inputs.textDocument;
    s.artworkScale = j.svgScale();
    s.placementCentre
        = {static_cast<float>(inputs.placementCentre.x()), static_cast<float>(inputs.placementCentre.y())};
    s.placementCentreFlag = inputs.placementCentreFlag;
    s.paperWidth = j.paperX();
    s.paperHeight = j.paperY();
    s.paperXmax = j.paperXmax();
    s.paperYmax = j.paperYmax();
    s.leftMargin = j.xMargin();
    s.topMargin = j.yMargin();
    s.rightMargin = j.xMarginRight();
    s.bottomMargin = j.yMarginBottom();
    // Takes no arguments, so the paper size and margins have to be in the record before this call.
    s.updateDrawableSize();
    s.zEngage = j.zEngage();
    s.penLift = j.penLift();
    s.zInstall = j.zInstall();
    s.precision = j.precision();
    // Derived from the precision stored one step earlier; swapping the two would use the record's
    // previous value.
    s.curveTolerance = rv::gcode::GenerationSettings::curveToleranceFor(s.precision);
    return s;
}

}  // namespace rv::document
