#pragma once

#include "gcodecore/gcode/GCodeLineWriters.h"
#include "settings/PlotterConfig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv::gcode {

// One pen of the current document and the keys it draws: 24-bit RGB values
// when grouping by colour, layer or group numbers otherwise.
struct ToolGroup
{
    std::vector<std::int32_t> keys;
    std::int32_t penNumber = 0;

    bool operator==(const ToolGroup &) const = default;
};

// Everything one generation needs to know about the machine, the paper, the
// placement of the artwork and the user's options. Built for a machine type
// with that machine's defaults, then completed by the document controller;
// the generator only reads it. Lengths in millimetres (degrees on the rotary
// axis of machine type 4), feeds in mm/min.
struct GenerationSettings
{
    explicit GenerationSettings(int forMachineType = 0);

    GenerationSettings(const GenerationSettings &) = default;
    GenerationSettings &operator=(const GenerationSettings &) = default;
    // Moving leaves the source without configuration, texts or groups.
    GenerationSettings(GenerationSettings &&other) noexcept;
    GenerationSettings &operator=(GenerationSettings &&other) noexcept;

    std::shared_ptr<rv::settings::PlotterConfig> machineConfig;
    float paperWidth = 0.0f;
    float paperHeight = 0.0f;
    float leftMargin = 0.0f;
    float rightMargin = 0.0f;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;
    float curveTolerance = 0.005f;
    float precision = 0.05f;
    float zEngage = 0.0f;
    float penLift = 0.0f;
    float documentWidth = -1.0f;
    float documentHeight = -1.0f;
    float svgXoffset = 0.0f;
    float svgYoffset = 0.0f;
    float paperXmax = 0.0f;
    float paperYmax = 0.0f;
    std::int32_t rotation = 0;  // degrees: 0, -90, -180 or -270
    std::int32_t machineType = rv::settings::Machine::Canvero2436;
    double xyFeedrate = 0.0;
    double zFeedrate = 0.0;
    std::int32_t pathReorderMode = 1;
    bool hiddenLineRemoval = false;
    bool minimizeToolChanges = true;
    bool keepOrientation = true;
    bool penDebounce = false;
    bool sortByY = false;
    bool paperIndexingEnabled = false;
    bool splitByToolset = false;
    bool useCurves = true;
    bool splitLongMoves = true;
    std::uint8_t rapidMode = 0;  // 0 rapids allowed, 1 none in Z, 2 none at all
    std::int32_t parkHeightSource = 0;  // 0 pen-up travel height, 1 setup height
    std::int32_t groupingMode = 0;  // 0 colours, 1 layers, 2 groups
    bool connectNearbyEnds = true;
    std::uint64_t randomSeed = 0;  // 0: closed paths start where they are drawn
    float xMaterialOffset = 0.0f;
    float yMaterialOffset = 0.0f;
    float paletteXoffset = 0.0f;
    float paletteYoffset = 0.0f;
    std::string toolsetName;
    std::string mediaSizeText;
    std::string firmwareVersion;
    std::int32_t startMacroId = 0;
    std::int32_t endMacroId = 0;
    bool endOfJobEject = false;
    bool toolChangePauseBeforeInstall = false;
    bool useDocumentBounds = true;
    float artworkScale = 1.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    float halfDocumentWidth = -0.5f;
    float halfDocumentHeight = -0.5f;
    bool halfDocumentSizeFlag = false;
    rvsvgcore::XYPoint placementCentre;
    bool placementCentreFlag = false;
    rvsvgcore::ParkPosition toolChangePosition;
    std::vector<ToolGroup> toolGroups;
    std::string outputPath;
    std::string splitFolder;

    // Machine values the tool blocks and refills fall back on.
    float xyAccel = 0.0f;
    float refillDistance = 0.0f;
    float zInstall = 0.0f;
    std::string inputPath;
    float drawableWidth = 0.0f;
    float drawableHeight = 0.0f;
    // The machine's fixed artwork centre, when it has one.
    rvsvgcore::ParkPosition auxPosition;

    // Quarter turns of the user's rotation setting give 0, -90, -180 or -270 degrees.
    static std::int32_t rotationFromQuarterTurns(int quarterTurns);
    static float curveToleranceFor(float precision);
    static std::uint8_t rapidModeFor(bool noRapids, bool noRapidsZ);

    // Setters of the fields that carry a derived partner.
    void setRotation(std::int32_t degrees);
    void setDocumentSize(float width, float height);
    void setUseCurves(bool wanted);
    // Paper less margins; called after the paper size or a margin changed.
    void updateDrawableSize();

private:
    void releaseOwned();
};

}  // namespace rv::gcode
