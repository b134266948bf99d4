#include "DrawingFixtures.h"
#include "GCodeTestFolder.h"
#include "GenerationDriver.h"
#include "gcode/IKeyOrderModel.h"
#include "tools/RvTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using rv::test::GenerationDriver;
using testing::ElementsAre;

namespace {

// Red at y 10, blue at y 20, red at y 30: machine Y is 50 minus the document's.
const std::string kRedBlueRed = rv::test::drawingSvg(R"(<path d="M10 10 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 20 H60" stroke="#0000ff" fill="none"/>
 <path d="M10 30 H60" stroke="#ff0000" fill="none"/>)");

class FixedKeyOrder : public IKeyOrderModel
{
public:
    explicit FixedKeyOrder(std::vector<std::string> keys, std::function<void()> onRead = {})
        : m_keys(std::move(keys))
        , m_onRead(std::move(onRead))
    { }
    int keyCount() const override { return static_cast<int>(m_keys.size()); }
    std::string keyAt(int row) const override
    {
        if (m_onRead)
            m_onRead();
        return m_keys.at(static_cast<std::size_t>(row));
    }

private:
    std::vector<std::string> m_keys;
    std::function<void()> m_onRead;
};

// The travel moves of a program, in order.
std::vector<std::string> travelMoves(const std::string &program)
{
    std::vector<std::string> moves;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("G0 X", 0) == 0)
            moves.push_back(line);
    }
    return moves;
}

void drawInDocumentOrder(GenerationSettings &s)
{
    rv::test::placeOnPaper(s);
    s.pathReorderMode = 0;
}

}  // namespace

TEST(OperationLoop, DrawsGroupByGroupInTheUsersKeyOrderIntoMainAndSplitFiles)
{
    const fs::path folder = rv::test::freshTestFolder();
    GenerationDriver driver(1);
    ASSERT_TRUE(driver.loadSvgText(kRedBlueRed));
    const FixedKeyOrder keys({"0000FF", "FF0000"});
    driver.generator.keyModel = &keys;

    ASSERT_EQ(driver.generate((folder / "out.gcode").string(),
                  [&](GenerationSettings &s) {
                      drawInDocumentOrder(s);
                      s.minimizeToolChanges = false;
                      s.splitByToolset = true;
                      s.splitFolder = folder.string();
                  }),
        GCodeGenerator::kDone);

    const GCodeGenerator &generator = driver.generator;
    // Blue first, then both reds as one group: the sort brings them together.
    EXPECT_THAT(travelMoves(rv::test::readText(folder / "out.gcode")),
        ElementsAre("G0 X10 Y30", "G0 X10 Y40", "G0 X10 Y20"));
    ASSERT_EQ(generator.operations.size(), 2u);
    EXPECT_EQ(generator.operations[0].colorHex, "#0000FF");
    EXPECT_EQ(generator.operations[1].colorHex, "#FF0000");
    EXPECT_NEAR(generator.operations[0].drawnDistance, 50.0, 1e-4);
    EXPECT_NEAR(generator.operations[1].drawnDistance, 100.0, 1e-4);
    EXPECT_EQ(generator.resultFlags, 0);

    // Each group's text also went to the split file of its key, numbered in order of first use.
    ASSERT_EQ(generator.allKeys.size(), 2u);
    const std::string blueFile = "1-" + GCodeOutputFiles::sanitizeFileName(generator.allKeys[0]) + ".gcode";
    const std::string redFile = "2-" + GCodeOutputFiles::sanitizeFileName(generator.allKeys[1]) + ".gcode";
    EXPECT_THAT(rv::test::folderEntries(folder), ElementsAre(blueFile, redFile, "out.gcode"));
    EXPECT_THAT(travelMoves(rv::test::readText(folder / blueFile)), ElementsAre("G0 X10 Y30"));
    EXPECT_THAT(travelMoves(rv::test::readText(folder / redFile)), ElementsAre("G0 X10 Y40", "G0 X10 Y20"));
}

TEST(OperationLoop, CancellationBeforeAGroupEndsTheRunWithoutOutput)
{
    const fs::path folder = rv::test::freshTestFolder();
    GenerationDriver driver(1);
    ASSERT_TRUE(driver.loadSvgText(kRedBlueRed));
    // The controller's cancel arrives while the run orders the shapes.
    const FixedKeyOrder keys({"FF0000", "0000FF"}, [&driver] { driver.generator.cancelRequested = true; });
    driver.generator.keyModel = &keys;

    EXPECT_EQ(
        driver.generate((folder / "out.gcode").string(), rv::test::placeOnPaper), GCodeGenerator::kCancelled);
    EXPECT_TRUE(driver.generator.operations.empty());
    EXPECT_FALSE(fs::exists(folder / "out.gcode"));

    // Straight into the loop: set before the first group, nothing is drawn.
    driver.generator.cancelRequested = true;
    EXPECT_EQ(driver.generator.generateGCode(), GCodeGenerator::kCancelled);
    EXPECT_TRUE(driver.generator.operations.empty());
}
