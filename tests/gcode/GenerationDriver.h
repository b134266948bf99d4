#pragma once

#include "gcode/GCodeGenerator.h"
#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/RvToolLibrary.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace rv::test {

// Runs the generator the way the document controller will: a settings record
// for the machine, a parsed document, the tool library with the machine's
// built-in toolsets (or the toolset fixtures of a folder), keys assigned to
// the selected toolset's tools, then reset and run. Tests, benchmarks and the
// developer command share it until the controller fills the record itself.
class GenerationDriver
{
public:
    // `toolsetFixtures`: a folder of toolset files copied into the user's toolset
    // folder before the library loads; its first toolset is selected. Empty: the
    // machine's first built-in toolset is selected.
    explicit GenerationDriver(int machineType, const QString &toolsetFixtures = QString());

    bool loadSvgText(std::string text);
    bool loadSvgFile(const QString &path);

    // The record the controller would build for the loaded document.
    gcode::GenerationSettings makeSettings(const std::string &outputPath);
    // reset, settings (changed by `adjust`), run; returns run's result.
    int generate(
        const std::string &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust = {});
    // The same for a path given as text, handed to the core in the file-system
    // encoding; a name that encoding can't carry is not run, with the reason in
    // the generator's error text.
    int generate(
        const QString &outputPath, const std::function<void(gcode::GenerationSettings &)> &adjust = {});

    rv::settings::JSettings settings;
    rv::settings::VersionManager versionManager;
    std::unique_ptr<rv::tools::RvToolLibrary> library;
    gcode::GCodeGenerator generator;
    std::shared_ptr<rvsvgcore::NSVGimage> document;

private:
    // The document's colour keys in order of first appearance, assigned to tools;
    // one pen per distinct tool in order of first use.
    std::vector<gcode::ToolGroup> assignPens();

    int m_machineType;
};

}  // namespace rv::test
