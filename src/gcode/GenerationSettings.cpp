/*
 * Builds the record of one generation from a machine type's defaults and keeps its derived fields
 * in step with their sources. The constructor copies the machine's numbers into plain fields,
 * which later code can override without touching the configuration. Rotation, document size and
 * drawable area have functions of their own, because writing a source field directly leaves its
 * derived partner stale. Copies share one configuration object through the shared pointer, while a
 * move also empties the source.
 */
#include "gcode/GenerationSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rv::gcode {

GenerationSettings::GenerationSettings(int forMachineType)
    : machineConfig(rv::settings::createPlotterConfig(forMachineType))
{
    // The largest float stands for a centre nobody has placed yet; a machine with an auxiliary
    // position replaces it below.
    constexpr float kUnplaced = std::numeric_limits<float>::max();
    placementCentre = {kUnplaced, kUnplaced};
    // Run on the members' own initial values so the derived fields agree with them: a size of -1
    // gives halves of -0.5.
    setRotation(rotation);
    setDocumentSize(documentWidth, documentHeight);

    const rv::settings::PlotterConfig &config = *machineConfig;
    paperWidth = config.paperWidth;
    paperHeight = config.paperHeight;
    leftMargin = config.leftMargin;
    rightMargin = config.rightMargin;
    topMargin = config.topMargin;
    bottomMargin = config.bottomMargin;
    zEngage = config.writeHeight;
    penLift = config.travelHeight;
    zInstall = config.travelHeight;
    xyFeedrate = config.xyFeedrate;
    zFeedrate = config.zFeedrate;
    xyAccel = static_cast<float>(config.xyAccel);
    refillDistance = config.refillDistance;
    penDebounce = config.penDebounce;
    paperXmax = config.paperXmax;
    paperYmax = config.paperYmax;
    startMacroId = config.toolChangeMacroId;
    endMacroId = config.endOfJobMacroId;
    toolChangePosition = {config.toolChangeX, config.toolChangeY, config.hasToolChangePosition};
    auxPosition = {config.auxPositionX, config.auxPositionY, config.hasAuxPosition};
    if (auxPosition.present)
        placementCentre = {auxPosition.x, auxPosition.y};
    updateDrawableSize();
}

// The fields are copied and the source's owned parts emptied: the source must end up
// empty whatever the library leaves in a moved-from string.
GenerationSettings::GenerationSettings(GenerationSettings &&other) noexcept
    : GenerationSettings(static_cast<const GenerationSettings &>(other))
{
    other.releaseOwned();
}

GenerationSettings &GenerationSettings::operator=(GenerationSettings &&other) noexcept
{
    // Without this test a self-move would release the object's own configuration and texts.
    if (this == &other)
        return *this;
    *this = static_cast<const GenerationSettings &>(other);
    other.releaseOwned();
    return *this;
}

void GenerationSettings::releaseOwned()
{
    machineConfig.reset();
    toolsetName.clear();
    mediaSizeText.clear();
    firmwareVersion.clear();
    outputPath.clear();
    splitFolder.clear();
    inputPath.clear();
    toolGroups.clear();
}

// Zero turns give -180, one gives -270, two give -360 % 360 = 0 and three give -450 % 360 = -90.
std::int32_t GenerationSettings::rotationFromQuarterTurns(int quarterTurns)
{
    // The remainder keeps the dividend's sign, so the angle is never positive.
    return (quarterTurns * -90 - 180) % 360;
}

// A precision of 0.05 gives 0.01, while a finer 0.005 is kept.
float GenerationSettings::curveToleranceFor(float precision)
{
    return std::min(precision, 0.01f);
}

std::uint8_t GenerationSettings::rapidModeFor(bool noRapids, bool noRapidsZ)
{
    if (noRapids)
        return 2;
    return noRapidsZ ? 1 : 0;
}

void GenerationSettings::setRotation(std::int32_t degrees)
{
    rotation = degrees;
    const double radians = degrees * std::numbers::pi / 180.0;
    rotationCos = static_cast<float>(std::cos(radians));
    rotationSin = static_cast<float>(std::sin(radians));
}

void GenerationSettings::setDocumentSize(float width, float height)
{
    documentWidth = width;
    documentHeight = height;
    halfDocumentWidth = width / 2.0f;
    halfDocumentHeight = height / 2.0f;
}

// A record without a configuration, such as one moved from, gets no curves.
void GenerationSettings::setUseCurves(bool wanted)
{
    useCurves = wanted && machineConfig && machineConfig->supportsCurves;
}

void GenerationSettings::updateDrawableSize()
{
    drawableWidth = paperWidth - leftMargin - rightMargin;
    drawableHeight = paperHeight - topMargin - bottomMargin;
}

}  // namespace rv::gcode
