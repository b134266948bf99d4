// A real drawing through the whole run: header, tool changes, operations with
// refills, end of job. The expected program was worked out by hand.

#include "GCodeTestFolder.h"
#include "GeneratorFixture.h"
#include "StandaloneGeneration.h"
#include "rvtest/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;
using rv::test::splitLines;
using rv::test::StandaloneGeneration;

namespace {

const char *const kEightPanPalette = "{00000404-0000-0000-0000-000000000001}";

std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Words agree as text, or as the same letter with numbers within the last
// written digit: the document's millimetre conversion leaves single-precision
// noise that may turn 22 into 21.99999 or R4 into R4.0000012.
bool sameWord(const std::string &expected, const std::string &actual)
{
    if (expected == actual)
        return true;
    if (expected.size() < 2 || actual.size() < 2 || expected.front() != actual.front())
        return false;
    char *expectedEnd = nullptr;
    char *actualEnd = nullptr;
    const double a = std::strtod(expected.c_str() + 1, &expectedEnd);
    const double b = std::strtod(actual.c_str() + 1, &actualEnd);
    return *expectedEnd == '\0' && *actualEnd == '\0' && std::fabs(a - b) <= 1.5e-5;
}

bool sameLine(const std::string &expected, const std::string &actual)
{
    if (expected == actual)
        return true;
    if (expected.empty() || expected.front() == ';' || expected.front() == '(')
        return false;
    const std::vector<std::string> e = words(expected);
    const std::vector<std::string> a = words(actual);
    if (e.size() != a.size())
        return false;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (!sameWord(e[i], a[i]))
            return false;
    }
    return true;
}

// Empty when the programs agree, else the first difference with its line number.
std::string firstDifference(const std::string &expectedText, const std::string &actualText)
{
    const std::vector<std::string> expected = splitLines(expectedText);
    const std::vector<std::string> actual = splitLines(actualText);
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<end of program>";
        const std::string a = i < actual.size() ? actual[i] : "<end of program>";
        if (i >= expected.size() || i >= actual.size() || !sameLine(e, a))
            return "line " + std::to_string(i + 1) + ": expected \"" + e + "\", written \"" + a + "\"";
    }
    return {};
}

TEST(ProgramComparison, NamesTheFirstDifferingLine)
{
    EXPECT_EQ(firstDifference("G0 X22 Y18\nM2\n", "G0 X21.99999 Y18\nM2\n"), "");
    EXPECT_EQ(firstDifference("G2 X1 R4\n", "G2 X1 R4.0000012\n"), "");
    EXPECT_EQ(firstDifference("G0 X22\nM2\n", "G0 X22.0001\nM2\n"),
        "line 1: expected \"G0 X22\", written \"G0 X22.0001\"");
    EXPECT_EQ(firstDifference("; (Tool: 1)\n", "; (Tool: 1.000001)\n"),
        "line 1: expected \"; (Tool: 1)\", written \"; (Tool: 1.000001)\"");
    EXPECT_EQ(firstDifference("M5\nM2\n", "M5\n"), "line 2: expected \"M2\", written \"<end of program>\"");
}

// Machine 2 with a pen for the red layer and, for the blue layer, a brush that
// refills at the first well of a built-in palette before every third stroke.
class WholeProgram : public testing::Test
{
protected:
    WholeProgram()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        std::setlocale(LC_TIME, "C");
        driver.library->setSelectedPaletteID(QString::fromLatin1(kEightPanPalette));
        driver.generator.versionText = "1.2.3";
        driver.generator.wallClock = [] { return std::time_t(1700000000); };
        // The options the program was written with, where a fresh window's differ.
        driver.settings.setKeepOrientation(true);
        driver.settings.setGroupByColor(true);
        driver.settings.setSplitCommands(true);
        driver.settings.setNoRapids(false);
        driver.settings.setNoRapidsZ(false);
        driver.settings.setUseDocumentBounds(true);
        driver.settings.setParkHeightSource(0);
        driver.settings.setPrecision(0.05f);
        driver.generator.colorMap = nullptr;  // colours named by their hex value
    }

    int generate(bool split)
    {
        if (!driver.library->getSelectedPalette() || !driver.loadSvgFile(RV_TEST_DATA("two-layers.svg")))
            return -1;
        return driver.generate(output.string(), [split](rv::gcode::GenerationSettings &s) {
            s.paperWidth = 914.4f;
            s.paperHeight = 609.6f;
            s.paletteXoffset = 4.0f;
            s.paletteYoffset = 30.0f;
            s.pathReorderMode = 0;  // strokes in document order
            s.splitByToolset = split;
            s.mediaSizeText.clear();  // the paper as its size, not its name
        });
    }

    const fs::path output = rv::test::freshTestFolder() / "two-layers.gcode";
    StandaloneGeneration driver {2, RV_TEST_DATA("program")};
};

TEST_F(WholeProgram, TwoLayersWithAPenAndARefillingBrush)
{
    ASSERT_EQ(generate(false), rv::gcode::GCodeGenerator::kDone);
    EXPECT_EQ(driver.generator.resultFlags, 0);

    const std::string expected = rv::test::readFileBytes(RV_TEST_DATA("two-layers.gcode")).toStdString();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(firstDifference(expected, rv::test::readText(output)), "");
}

TEST_F(WholeProgram, EverySplitFileStartsWithTheHeaderOfTheMainFile)
{
    ASSERT_EQ(generate(true), rv::gcode::GCodeGenerator::kDone);
    const std::string main = rv::test::readText(output);
    const std::string header = main.substr(0, main.find("G0 Z15\n"));
    ASSERT_NE(header.find("; Date: Tuesday 2023-11-14, 22:13:20\n"), std::string::npos);
    const std::vector<std::string> files = rv::test::folderEntries(output.parent_path());
    ASSERT_EQ(files.size(), 3u);  // the main file and one per toolset key
    for (const std::string &name : files) {
        const std::string split = rv::test::readText(output.parent_path() / name);
        EXPECT_EQ(split.substr(0, header.size()), header) << name;
        EXPECT_NE(split.find("\nM5\nM2\n"), std::string::npos) << name;  // the same end of job
        EXPECT_NE(split.find(";           END FILE\n"), std::string::npos) << name;  // and the summary blocks
    }
}

}  // namespace
