// The checker inside a generation: emitted text goes through it in bounded
// pieces, and its report becomes the run's flags and error text.
#include "gcode/GCodeGenerator.h"
#include "gcode/checker/LineChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test writes to its own folder, named after the test, so tests running side by side never
// share an out.gcode. The main output is open before the checker starts.
class CheckedEmit : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / "checked-emit"
            / testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run go first, so an old out.gcode can't be read back as this
        // run's result.
        fs::remove_all(folder);
        fs::create_directories(folder);
        generator.settings.machineType = 2;  // Canvero 2436: X travel 915, Y 610, Z 60
        // A failed open ends SetUp here, and the test body is then skipped.
        ASSERT_TRUE(generator.outputFiles.openMain((folder / "out.gcode").string()));
        generator.startChecker();
    }

    std::string committedText()
    {
        EXPECT_TRUE(generator.outputFiles.commitAll());
        return readText(folder / "out.gcode");
    }

    fs::path folder;
    rv::gcode::GCodeGenerator generator;
};

// X920 passes the limit of 915 and, in the next emit, Y700 passes 610, yet the error text names
// only X. Reporting doesn't alter the output: both moves are still written.
TEST_F(CheckedEmit, MoveBeyondTheTravelSetsFlag4WithTheFirstMessage)
{
    generator.emitText("G21\nG90\nG0 X10 Y10\nG0 X920\n", {});
    generator.emitText("G0 Y700\nG0 X10 Y10\n", {});
    generator.finishChecker();
    EXPECT_EQ(generator.resultFlags, rv::gcode::TravelLimitExceeded);
    EXPECT_EQ(generator.errorText, "Out of bounds: machine X=920 exceeds travel limit 915");
    EXPECT_FALSE(generator.checker);
    EXPECT_EQ(committedText(), "G21\nG90\nG0 X10 Y10\nG0 X920\nG0 Y700\nG0 X10 Y10\n");
}

TEST_F(CheckedEmit, NoMotionLineSetsFlag2)
{
    generator.emitText("(header)\nG21\nM5\n", {});
    generator.finishChecker();
    EXPECT_EQ(generator.resultFlags, rv::gcode::LittleDrawingContent);
    EXPECT_TRUE(generator.errorText.empty());
}

// "G1 X3" and "0" arrive in separate emits and must be joined into one line, G1 X30. The second
// X10 Y20 goes nowhere and is dropped, but its F500 moves to the next motion line.
TEST_F(CheckedEmit, FilteredTextIsWrittenAndTextAfterTheReportBypassesTheChecker)
{
    generator.emitText("G1 X10 Y20\nG1 X10 Y20 F500\nG1 X3", {});
    generator.emitText("0\n", {});
    generator.finishChecker();
    EXPECT_EQ(generator.resultFlags, 0);
    generator.emitText("G1 X30\nG1 X30\n", {});
    EXPECT_EQ(committedText(), "G1 X10 Y20\nG1 X30 F500\nG1 X30\nG1 X30\n");
}

TEST(CheckerChunks, CutAfterEveryTenThousandthLineFeed)
{
    std::string text;
    for (int i = 0; i < 25'000; ++i)
        text += "G1 X" + std::to_string(i) + "\n";
    const std::vector<std::string_view> chunks = rv::gcode::splitAfterLineFeeds(text, 10'000);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(std::count(chunks[0].begin(), chunks[0].end(), '\n'), 10'000);
    EXPECT_EQ(std::count(chunks[1].begin(), chunks[1].end(), '\n'), 10'000);
    EXPECT_EQ(std::count(chunks[2].begin(), chunks[2].end(), '\n'), 5'000);
    EXPECT_TRUE(chunks[1].starts_with("G1 X10000\n"));
    // The chunks are views into the given text, so that text has to outlive them.
    EXPECT_EQ(chunks[2].data() + chunks[2].size(), text.data() + text.size());
}

TEST(CheckerChunks, UnterminatedRestIsTheLastChunk)
{
    const std::vector<std::string_view> chunks = rv::gcode::splitAfterLineFeeds("A\nB\nC\nD", 2);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], "A\nB\n");
    EXPECT_EQ(chunks[1], "C\nD");
    // Empty text gives no chunk, and a cut at the very end leaves no empty one behind it.
    EXPECT_TRUE(rv::gcode::splitAfterLineFeeds("", 2).empty());
    EXPECT_EQ(rv::gcode::splitAfterLineFeeds("A\nB\n", 2).size(), 1u);
}

// X stays below 900, inside the travel of 915, and differs between neighbouring lines, so nothing
// is reported or filtered out.
TEST_F(CheckedEmit, TwentyFiveThousandLinesPassWhole)
{
    std::string text;
    for (int i = 0; i < 25'000; ++i)
        text += "G1 X" + std::to_string(i % 900) + "." + std::to_string(i % 7) + "\n";
    generator.emitText(text, {});
    generator.finishChecker();
    EXPECT_EQ(generator.resultFlags, 0);
    EXPECT_EQ(committedText(), text);
}

}  // namespace
