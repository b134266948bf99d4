#pragma once

#include <QPointF>

#include <cstdint>
#include <string>

#include "gcode/GenerationSettings.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// What a generation run is set up from besides the user's settings: the
// machine, the toolset, the files and the loaded document's size and placement.
struct GenerationInputs
{
    int machine = 0;
    std::string toolsetName;
    std::string mediaSizeText;
    std::string firmwareVersion;
    std::string inputPath;
    std::string outputPath;
    std::string splitFolder;
    int groupingMode = 0;
    std::uint32_t renderSeed = 0;
    float documentWidth = 0.0f;
    float documentHeight = 0.0f;
    bool textDocument = false;
    QPointF placementCentre;
    bool placementCentreFlag = false;
};

// The generator's settings record; without user settings only the inputs are set.
rv::gcode::GenerationSettings generationSettingsFor(
    const GenerationInputs &inputs, const rv::settings::JSettings *settings);

}  // namespace rv::document
