// Small documents whose nested symbols expand to a great many crowded strokes,
// taken through the real parse and the whole generation.
#include "GCodeTestFolder.h"
#include "StandaloneGeneration.h"
#include "gcodecore/svg/DocumentParse.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using rv::test::StandaloneGeneration;

namespace {

// Ten colours of one 20 mm line, copied ten times at each of five levels, each
// copy shifted by a micrometre step: every end point lies in one small spot.
const QString kMillionStrokes = QStringLiteral(RV_TEST_DATA_DIR "/hostile/nested-use-million.svg");
// The same two levels shallower: generating a million strokes takes minutes
// in a debug build, for the G-code text alone.
const QString kTenThousandStrokes = QStringLiteral(RV_TEST_DATA_DIR "/hostile/nested-use-ten-thousand.svg");
constexpr std::size_t kColours = 10;

std::size_t shapeCount(const rvsvgcore::NSVGimage &image)
{
    std::size_t count = 0;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        ++count;
    return count;
}

// Hands the generator the real library. When the first group reads its refill
// plan (joined and ordered, its pass about to be written), another thread sets
// the cancel flag, as the interface's thread would, and the group goes on.
class CancellingLibrary : public rv::tools::IRvToolLibrary
{
public:
    CancellingLibrary(rv::tools::IRvToolLibrary &library, rv::gcode::GCodeGenerator &generator)
        : m_library(library)
        , m_generator(generator)
    { }
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override
    {
        return m_library.toolAssignmentManager();
    }
    rv::tools::RvTool *getToolByID(const QString &id) override { return m_library.getToolByID(id); }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override
    {
        if (!m_generator.operations.empty() && !m_cancelSent) {
            m_cancelSent = true;
            std::thread([this] { m_generator.cancelRequested = true; }).join();
        }
        return m_library.getSelectedPalette();
    }

private:
    rv::tools::IRvToolLibrary &m_library;
    rv::gcode::GCodeGenerator &m_generator;
    mutable bool m_cancelSent = false;
};

}  // namespace

TEST(NestedUseGeneration, AMillionNestedCopiesParseWithinTheBudgetAndOneMoreUseHitsIt)
{
    const std::string text = rv::test::readText(fs::path(kMillionStrokes.toStdString()));
    const rvsvgcore::ParsedDocumentText parsed = rvsvgcore::parseDocumentText(text);
    ASSERT_TRUE(parsed.image);
    EXPECT_EQ(shapeCount(*parsed.image), 1'000'000u);
    EXPECT_EQ(parsed.image->flags & rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED, 0);

    // Ten more strokes than the budget: the copies stop at it and say so.
    std::string over = text;
    over.insert(over.rfind("</svg>"), "<use xlink:href=\"#s0\"/>\n");
    const rvsvgcore::ParsedDocumentText stopped = rvsvgcore::parseDocumentText(over);
    ASSERT_TRUE(stopped.image);
    EXPECT_EQ(shapeCount(*stopped.image), 1'000'000u);
    EXPECT_EQ(stopped.image->flags & rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED,
        rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED);
}

TEST(NestedUseGeneration, CrowdedCoincidingStrokesGenerate)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgFile(kTenThousandStrokes));
    const fs::path output = folder / "out.gcode";

    ASSERT_EQ(driver.generate(
                  output.string(), [](rv::gcode::GenerationSettings &s) { s.connectNearbyEnds = true; }),
        rv::gcode::GCodeGenerator::kDone);

    std::set<std::string> colours;
    double drawn = 0.0;
    for (const rv::gcode::OperationRecord &operation : driver.generator.operations) {
        colours.insert(operation.colorHex);
        drawn += operation.drawnDistance;
    }
    EXPECT_EQ(colours.size(), kColours);
    // Every stroke is drawn once, whole: joined into chains or not, 20 mm each.
    EXPECT_NEAR(drawn, 20.0 * 10'000, 1.0);
    EXPECT_TRUE(fs::exists(output));
}

TEST(NestedUseGeneration, ACancelFromAnotherThreadStopsTheGroupBeingDrawnWithoutOutput)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    // Strokes keep their direction, so the join leaves them 10^5 strokes and
    // the pass has places to stop: reversing, it links them all into one.
    driver.settings.setKeepOrientation(true);
    ASSERT_TRUE(driver.loadSvgFile(kMillionStrokes));
    CancellingLibrary library(*driver.library, driver.generator);
    const fs::path output = folder / "out.gcode";
    rv::test::writeText(output, "the program of an earlier run\n");

    driver.generator.reset();
    driver.generator.settings = driver.makeSettings(output.string());
    driver.generator.settings.connectNearbyEnds = true;
    driver.generator.toolLibrary = &library;

    EXPECT_EQ(driver.generator.run(), rv::gcode::GCodeGenerator::kCancelled);
    // The first group of 10^5 strokes of 20 mm was open and stopped short of its end.
    ASSERT_EQ(driver.generator.operations.size(), 1u);
    EXPECT_LT(driver.generator.state.totalDrawn, 20.0 * 1000);
    EXPECT_EQ(driver.generator.operations.front().drawnDistance, 0.0);
    EXPECT_EQ(rv::test::readText(output), "the program of an earlier run\n");
    EXPECT_EQ(rv::test::folderEntries(folder), std::vector<std::string> {"out.gcode"});
}
