/*
 * Checks the text the generator puts before and after a job: the header's comment lines and set-up
 * codes, and the footer's end-of-job moves. The constructor fixes clock, time zone, locale,
 * version and sizes, so whole lines can be compared literally. A test changes settings or state
 * first, then either writes through writeHeader() or writeFooter() and reads the result back with
 * writtenLines() or written(), or asks headerLines() and mediaSizeLine() for their text directly.
 * The footer cases run as a parameterised suite, one machine and eject setting at a time.
 */
#include "GeneratorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

using rv::test::GeneratorFixture;
using rv::test::splitLines;
using testing::ElementsAre;

namespace {

class ProgramHeader : public GeneratorFixture
{
protected:
    ProgramHeader()
    {
        // The day name follows the time locale, the hour the time zone: pin both.
        setenv("TZ", "UTC", 1);
        // The C library takes up a changed TZ for certain only after this call; without it the
        // header's hour could still follow the zone of the computer running the test.
        tzset();
        std::setlocale(LC_TIME, "C");
        // This count of seconds since the epoch falls on a Tuesday at 22:13:20 in UTC, the moment
        // the expected header lines spell out.
        generator.wallClock = [] { return std::time_t(1700000000); };
        generator.versionText = "1.2.3";
        generator.settings.paperWidth = 914.4f;
        generator.settings.paperHeight = 609.6f;
        generator.settings.firmwareVersion = "v2.11.5";
        // The palette offsets are set for every test, so a header without the G10 L2 P6 line shows
        // that the missing palette decides, not a zero offset.
        generator.settings.paletteXoffset = 4.0f;
        generator.settings.paletteYoffset = 30.0f;
    }

    std::string lineOfHeader(std::size_t index) { return splitLines(generator.headerLines()).at(index); }
};

TEST_F(ProgramHeader, TheHeaderNamesProgramFileDateMachineAndMediaBeforeThePreamble)
{
    selectPalette();
    // Starts from a value other than 0, so that the check below can see writeHeader() set it back
    // along with the closing G54.
    generator.state.workOffset = 3;
    generator.writeHeader();
    EXPECT_THAT(writtenLines(),
        ElementsAre("; --- Rivvel Vantor v 1.2.3 ---", "; G-Code file name: out.gcode",
            "; Date: Tuesday 2023-11-14, 22:13:20", "; Target Machine: Rivvel Canvero 2436",
            "; Media Size: 914.4 mm x 609.6 mm", "; Work Offset: G54", "", "(FW: 2.11.5 available)",
            "G10 L2 P1 X0 Y0 Z0", "G10 L2 P6 X4 Y30 Z0", "G90", "G21", "G54"));
    EXPECT_EQ(generator.startTimeText, "Tuesday 2023-11-14, 22:13:20");
    EXPECT_EQ(generator.state.workOffset, 0);
    EXPECT_EQ(generator.outputFiles.savedHeader, "");
}

TEST_F(ProgramHeader, WithoutAPaletteThePaletteOffsetIsLeftOut)
{
    generator.settings.xMaterialOffset = 73.0f;
    generator.writeHeader();
    const std::vector<std::string> lines = writtenLines();
    // With a palette the last four lines would begin with G10 L2 P6, so finding the P1 line in
    // fourth place from the end proves that nothing stands between it and G90.
    EXPECT_THAT(
        std::vector(lines.end() - 4, lines.end()), ElementsAre("G10 L2 P1 X73 Y0 Z0", "G90", "G21", "G54"));
}

TEST_F(ProgramHeader, ASplitRunSavesTheHeaderForEverySplitFile)
{
    generator.outputFiles.splitMode = true;
    generator.writeHeader();
    const std::string text = written();
    // The saved copy must equal the written text to the last character, date line included,
    // because the split files are to carry the same header.
    EXPECT_EQ(generator.outputFiles.savedHeader, text);
    EXPECT_NE(text.find("; Date: Tuesday 2023-11-14, 22:13:20\n"), std::string::npos);
}

TEST_F(ProgramHeader, TheFileNameIsTheCleanedLastPartOfThePath)
{
    struct Case
    {
        const char *path;
        const char *line;
    };
    // Both kinds of slash end a folder name, and control characters are dropped. A line break kept
    // in the name would end the comment early and leave the rest to be read as a program line.
    for (const Case &c : {Case {"/tmp/jobs/out.gcode", "; G-Code file name: out.gcode"},
             Case {"C:\\jobs\\win.gcode", "; G-Code file name: win.gcode"},
             Case {"plain.gcode", "; G-Code file name: plain.gcode"},
             Case {"/tmp/bad\r\nname\t(1).gcode", "; G-Code file name: badname(1).gcode"}}) {
        generator.settings.outputPath = c.path;
        EXPECT_EQ(lineOfHeader(1), c.line) << c.path;
    }
}

TEST_F(ProgramHeader, OnlyAFirstLetterVIsDroppedFromTheFirmwareVersion)
{
    struct Case
    {
        const char *version;
        const char *line;
    };
    // One letter goes at most: "vv3" becomes "v3", and "2.0" has no v to lose.
    for (const Case &c : {Case {"vv3", "(FW: v3 available)"}, Case {"2.0", "(FW: 2.0 available)"}}) {
        generator.settings.firmwareVersion = c.version;
        EXPECT_EQ(lineOfHeader(7), c.line);
    }
    generator.settings.firmwareVersion.clear();
    EXPECT_EQ(splitLines(generator.headerLines()).size(), 7u);
}

TEST_F(ProgramHeader, TheEggMachineMeasuresItsMediaInDegrees)
{
    useMachine(4);
    generator.settings.paperWidth = 360.0f;
    generator.settings.paperHeight = 123.456789f;
    // Sizes are written with at most six significant digits and no trailing zeros: 123.456789
    // becomes 123.457 and 360 stays 360.
    EXPECT_EQ(generator.mediaSizeLine(), "; Media Size: 360 degrees x 123.457 degrees\n");
}

// One footer to expect: the machine type and the eject setting go in, the complete list of written
// lines comes out.
struct FooterCase
{
    int machineType;
    bool ejectAtEnd;
    std::vector<std::string> lines;
};

class ProgramFooter : public GeneratorFixture, public testing::WithParamInterface<FooterCase>
{
};

TEST_P(ProgramFooter, TheMachinesEndOfJobMacroPrecedesSpindleOffAndProgramEnd)
{
    useMachine(GetParam().machineType);
    generator.settings.endOfJobEject = GetParam().ejectAtEnd;
    // The same height serves every case, though only the eject lines of machine 8 carry moves
    // beyond the home position.
    generator.settings.paperHeight = 280.0f;
    generator.writeFooter();
    EXPECT_EQ(writtenLines(), GetParam().lines);
}

// Ejecting takes both the setting and machine 8. Without the setting that machine goes home like
// machine 2, which ignores the setting, and machine 0 gets no move at all. M5 and M2 close every
// case.
INSTANTIATE_TEST_SUITE_P(Machines, ProgramFooter,
    testing::Values(FooterCase {8, true,
                        {"; -- Eject: feed finished page out the back (#2180) --", "G0 Z0", "G53 G0 Y-194",
                            "G53 G1 Y-214 F10000", "M5", "M2"}},
        FooterCase {8, false, {"G53 G0 X0 Y0", "M5", "M2"}},
        FooterCase {2, true, {"G53 G0 X0 Y0", "M5", "M2"}}, FooterCase {0, false, {"M5", "M2"}}));

// The lift has to come before the move home, or the pen would draw a line across the sheet to X0
// Y0. Clearing penDown afterwards keeps the state in step with the lift just written.
TEST_F(ProgramHeader, AnEndWithThePenDownLiftsItFirstOnEveryKey)
{
    install("Pen");
    generator.state.penDown = true;
    generator.state.position = {5.0f, 5.0f, false};
    generator.allKeys = {"a"};
    generator.settings.rapidMode = 1;
    generator.writeFooter();
    EXPECT_THAT(writtenLines(), ElementsAre("G1 Z6 F1000", "G53 G0 X0 Y0", "M5", "M2"));
    EXPECT_FALSE(generator.state.penDown);
}

}  // namespace
