#pragma once

// A generator writing into a test folder, with hand-made tools, a palette the
// test may select and one shape that stands for the current group.

#include "GCodeTestFolder.h"
#include "gcode/GCodeGenerator.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rv::test {

// Only the palette choice; these tests hand the generator its tools directly.
class PaletteChoiceLibrary : public rv::tools::IRvToolLibrary
{
public:
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override { return nullptr; }
    rv::tools::RvTool *getToolByID(const QString &) override { return nullptr; }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override { return selected; }

    rv::tools::RvPaletteWrapper *selected = nullptr;
};

inline std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class GeneratorFixture : public testing::Test
{
protected:
    explicit GeneratorFixture(int machineType = 2)
    {
        shape.stroke.color = 0xFF0000;  // pen 1
        useMachine(machineType);
    }

    // A fresh record for the machine, as after reset, the header and the start of an operation.
    void useMachine(int machineType)
    {
        generator.reset();
        generator.settings = gcode::GenerationSettings(machineType);
        generator.settings.machineType = machineType;
        generator.settings.outputPath = (folder / "out.gcode").string();
        generator.settings.toolGroups = {{{0xFF0000}, 1}, {{0x0000FF}, 2}};
        generator.toolLibrary = &library;
        generator.representativeShape = &shape;
        generator.state.workOffset = 0;
        ASSERT_TRUE(generator.outputFiles.openMain(generator.settings.outputPath));
        m_readSoFar = 0;
    }

    // A pen of the default heights: paper at Z 1, pen up at 6, setup block at 4.
    rv::tools::RvTool &makeTool(const QString &name)
    {
        m_tools.push_back(std::make_unique<rv::tools::RvTool>());
        m_tools.back()->setName(name);
        return *m_tools.back();
    }

    rv::tools::RvTool &install(const QString &name)
    {
        generator.currentTool = &makeTool(name);
        return *generator.currentTool;
    }

    // Wells 1 (10, 20) and 2 (30, 40), selected.
    rv::tools::RvPaletteWrapper &selectPalette()
    {
        palette.clearLocations();
        palette.addLocation(10.0f, 20.0f);
        palette.addLocation(30.0f, 40.0f);
        library.selected = &palette;
        return palette;
    }

    // What the generator wrote since the last call.
    std::string written()
    {
        generator.outputFiles.mainStream().flush();
        const std::string all = readText(generator.outputFiles.mainTemporaryPath());
        const std::string fresh = all.substr(m_readSoFar);
        m_readSoFar = all.size();
        return fresh;
    }

    std::vector<std::string> writtenLines() { return splitLines(written()); }

    const rv::settings::PlotterConfig &machine() const { return *generator.settings.machineConfig; }
    rv::settings::PlotterConfig &machine() { return *generator.settings.machineConfig; }

    std::filesystem::path folder = freshTestFolder();
    PaletteChoiceLibrary library;
    rv::tools::RvPaletteWrapper palette;
    rvsvgcore::NSVGshape shape {};
    gcode::GCodeGenerator generator;

private:
    std::vector<std::unique_ptr<rv::tools::RvTool>> m_tools;
    std::size_t m_readSoFar = 0;
};

}  // namespace rv::test
