#pragma once

#include "gcode/GCodeGenerator.h"
#include "gcode/GenerationJob.h"
#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rv::test {

// What a window just started makes of a drawing, without the window: the
// user's settings at their defaults with the machine's and its profile's
// applied as the window's start applies them, the machine's library with its
// first toolset selected (or the toolsets of a folder), the colour names, the
// drawing's colours assigned to its tools in order of first appearance, and
// the one generation entry. The developer command, tests and benchmarks share it; they state
// every option they depend on in `settings`.
class StandaloneGeneration
{
public:
    // `toolsetFixtures`: a folder of toolset files copied into the user's toolset
    // folder before the library loads; its first toolset is selected. Empty: the
    // machine's first built-in toolset is selected.
    explicit StandaloneGeneration(int machineType, const QString &toolsetFixtures = QString());

    bool loadSvgText(std::string text);
    bool loadSvgFile(const QString &path);

    // The job the window would run for the loaded drawing.
    gcode::GenerationJob job(const QString &outputFile);
    gcode::GenerationOutcome generate(const QString &outputFile);
    // The record and pens that job installs in the generator.
    gcode::GenerationSettings makeSettings(const std::string &outputPath);
    // For tests of one phase: the job prepared, its record changed by `adjust`,
    // then run; returns the run's result.
    int generate(
        const std::string &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust = {});

    rv::settings::JSettings settings;
    rv::settings::VersionManager versionManager;
    std::unique_ptr<rv::tools::RvToolLibrary> library;
    rv::tools::RvProfileManager profiles;
    rv::tools::ColorMap colorMap;
    gcode::GCodeGenerator generator;
    std::shared_ptr<rvsvgcore::NSVGimage> document;
    // What the drawing's text render drew with a font's missing glyph.
    std::vector<std::string> missingGlyphs;
    // The user's order of the colour keys; none: their order of first appearance.
    std::optional<std::vector<std::int32_t>> keyOrder;

private:
    // The drawing's colour keys in order of first appearance, given tools as the window fills them.
    std::vector<std::int32_t> assignKeys();

    int m_machineType;
    // The loaded drawing's colour keys in order of first appearance.
    std::vector<std::int32_t> m_documentKeys;
};

}  // namespace rv::test
