// The run's time estimate takes most lines with the words the checker already
// read from them; it must come out exactly as reading the written program
// back does.
#include "gcode/GCodeGenerator.h"

#include "DrawingFixtures.h"
#include "GCodeTestFolder.h"
#include "StandaloneGeneration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The figures to compare, copied out of the generator because the second estimate overwrites them
// there.
struct Estimate
{
    std::vector<double> times;
    double travel = 0.0;
};

Estimate estimateOf(const rv::gcode::GCodeGenerator &generator)
{
    Estimate estimate {{}, generator.totalTravelDistance};
    for (const rv::gcode::OperationRecord &operation : generator.operations)
        estimate.times.push_back(operation.estimatedTime);
    return estimate;
}

// Compares doubles for exact equality, with no tolerance: both ways should add the same numbers in
// the same order, so even a difference in the last bit means that a line was read differently.
void expectSame(const Estimate &read, const Estimate &fed)
{
    // Stops here on unequal lengths, as the loop below indexes both lists by the first one's size.
    ASSERT_EQ(read.times.size(), fed.times.size());
    for (std::size_t i = 0; i < read.times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.times[i], fed.times[i]);
    }
    EXPECT_EQ(read.travel, fed.travel);
}

// Tool numbers count from 1, like the "Begin Operation" lines in the programs.
std::vector<rv::gcode::OperationRecord> operations(int count)
{
    std::vector<rv::gcode::OperationRecord> list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        list[static_cast<std::size_t>(i)].toolNumber = i + 1;
    return list;
}

// The program through the checker into the run estimate, and the checker's
// output read back from a file, as two estimates.
std::pair<Estimate, Estimate> bothWays(const std::string &program, int sections)
{
    rv::gcode::GCodeGenerator generator;
    generator.settings.machineType = rv::settings::Machine::Canvero2436;
    generator.operations = operations(sections);
    // The operations have to be in place before this call, since the run estimate writes its times
    // into them.
    generator.startRunEstimate();
    rv::gcode::GCodeChecker checker(rv::gcode::machineProfileForType(rv::settings::Machine::Canvero2436));
    std::string written;
    // Cut in uneven pieces, as the generator's chunks may fall.
    for (std::size_t at = 0; at < program.size(); at += 997) {
        // A cut every 997 characters mostly falls inside a line, so the checker has to keep the
        // unfinished part until the next piece. The last piece may be shorter, as substr() stops
        // at the end. The same call yields both the written text and the lines for the estimate.
        written += checker.process(std::string_view(program).substr(at, 997),
            [&generator](std::string_view line, const rv::gcode::GCodeBlock *block) {
                generator.feedRunEstimateLine(line, block);
            });
    }
    generator.finishRunEstimate();
    // Taken now, because the same generator is about to be used for the reading back.
    const Estimate fed = estimateOf(generator);

    const std::string path = (rv::test::freshTestFolder() / "written.gcode").string();
    rv::test::writeText(path, written);
    // Clears the times and the travel of the first way. Otherwise a reading that did nothing would
    // leave the old figures in place and seem to agree.
    generator.operations = operations(sections);
    generator.totalTravelDistance = 0.0;
    generator.estimateTimes(path, rv::settings::Machine::Canvero2436);
    // The estimate read back comes first, the fed one second; callers unpack the pair in that
    // order.
    return {estimateOf(generator), fed};
}

// Lines where a careless shortcut would read other numbers than the
// estimator's own reading: exponents, number runs, compact and lower-case
// words, comments that announce accelerations, nested comments, stray
// characters, blanks of every kind, and lines the checker writes changed.
const char *const kAwkwardLines[] = {
    "G1 X1e1 Y2",
    "G1 X1E1",
    "G1 X5e",
    "G1 X5 E2 Y7",
    "g1x15y16",
    "G1X20Y-5.",
    "G1 X.5 Y-.25",
    "G1 X+3 Y0003.500",
    "G1 X1.2.3 Y4",
    "G1 X5-3 Y2",
    "G1 X 7 Y\t8",
    "G1 X\v9 Y1",
    "G1 X10\fY2",
    "G1 X0x1F Y2",
    "G1 Xinf Y2",
    "G1 XNAN",
    "G1 X3 (AccelX: 500) Y4",
    "(AccelXY:250)",
    "G1 X4 ; AccelZ: 40",
    "G1 X5 (outer (AccelY: 300) inner) Y9",
    "G1 X6 Y7 %",
    "G1 X8 / Y2",
    "G1 X9 Y3\r",
    "G1 X9 Y3",
    "G1 X9 Y3 F1200",
    "G1 X9 Y3",
    "G0 Z5",
    "G0 Z5",
    "G2 X20 Y3 I5 J0",
    "G3 X9 Y3 R6",
    "G1 X100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "G1 X0.000000001 Y0.000000002",
    "G4 P0.5",
    "G4 P-1",
    "M0",
    "G91",
    "G1 X1 Y1",
    "G90",
    "G10 L2 P1 X5 Y5",
    "G55",
    "G54",
    "G28.3 X0 Y0",
    "G53 G0 X1 Y1",
    "N10 G1 X3 Y3",
    "G1 X1 Y1 X2 Y2 X3 Y3 X4 Y4 X5 Y5 X6 Y6 X7 Y7 X8 Y8 X9 Y9 X10 Y10 X11 Y11 X12 Y12 X13 Y13 X14 Y14 X15 "
    "Y15 "
    "X16 Y16 X17 Y17 X18 Y18",
    ";  Begin Operation 2",
    "G1 X30 Y30",
    "$J=G91 X5 F100",
    "$H",
    "G1 X31 Y31 (unclosed",
};

TEST(RunEstimateAgreement, AwkwardLinesReadAsTheWrittenProgramIsRead)
{
    std::string program = "G21\nG90\nG1 F3000\n;  Begin Operation 1\n";
    for (const char *line : kAwkwardLines) {
        program += line;
        // Two ordinary moves follow each awkward line, so a position, feed or mode that was
        // misread there shows in the length and time of the moves after it.
        program += "\nG1 X12.5 Y7.25\nG1 X3 Y4.5 F2400\n";
    }
    // Three operations for a program that begins only two: the third gets no lines and must agree
    // as well.
    const auto [read, fed] = bothWays(program, 3);
    expectSame(read, fed);
    // Guards against both ways agreeing on nothing at all.
    EXPECT_GT(read.times.at(0), 0.0);
}

// Seeded random G-code-like lines mixing every word the estimator reads.
TEST(RunEstimateAgreement, RandomProgramsReadAsTheWrittenProgramIsRead)
{
    std::mt19937 random(20261217);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto number = [&](bool exotic) {
        // Gives values from -100000 to 100000, divided by a power of ten from 1 to 100000. For
        // example, 12345 with pick(6) = 2 becomes 123.45, which std::to_string writes with six
        // decimals.
        const double value = (pick(200001) - 100000) / std::pow(10.0, pick(6));
        std::string text = std::to_string(value);
        // About one number in ten takes an unusual form: 1e0 to 1e2, or a bare fraction from .0 to
        // .99.
        if (exotic && pick(10) == 0)
            text = pick(2) ? "1e" + std::to_string(pick(3)) : "." + std::to_string(pick(100));
        return text;
    };
    // The empty entry makes lines of words without a code, which depend on the mode set by earlier
    // lines. The 14 entries here and the 13 letters below must match the pick() calls that index
    // them.
    const char *const codes[]
        = {"G0", "G1", "G2", "G3", "G4", "G90", "G91", "G54", "G55", "M0", "G10 L2 P2", "G28.3", "G53", ""};
    const char *const letters = "XYZABFIJKRPLE";
    std::string program;
    for (int line = 0; line < 20000; ++line) {
        if (line % 2500 == 0)
            program += ";  Begin Operation " + std::to_string(line / 2500 + 1) + "\n";
        std::string text = codes[pick(14)];
        const int words = pick(5);
        for (int w = 0; w < words; ++w) {
            const char letter = letters[pick(13)];
            // One word in eight follows without a blank. An E word joined to the number before it,
            // such as X5E2, may then look like an exponent.
            text += pick(8) == 0 ? "" : " ";
            text += pick(10) == 0 ? static_cast<char>(letter - 'A' + 'a') : letter;
            text += number(true);
        }
        // About one line in forty ends in a comment, half of them announcing an acceleration. The
        // number there is always in the ordinary form.
        if (pick(40) == 0)
            text += pick(2) ? " (AccelX: " + number(false) + ")" : " ; note";
        program += text + "\n";
    }
    const auto [read, fed] = bothWays(program, 8);
    expectSame(read, fed);
}

// A whole generation: the estimate the run gives its operations is the one
// the written program gives when read back.
TEST(RunEstimateAgreement, AGeneratedProgramsEstimateIsTheReadBackOne)
{
    std::string elements;
    std::mt19937 random(7);
    const char *const colours[] = {"#ff0000", "#0000ff", "#000000"};
    for (int i = 0; i < 300; ++i) {
        // x falls between 5 and 94 and y between 5 and 44. The generator's fixed seed gives the
        // same drawing on every run.
        const int x = static_cast<int>(random() % 90) + 5;
        const int y = static_cast<int>(random() % 40) + 5;
        // The three colours take turns, so the shapes of one colour lie scattered through the
        // document rather than side by side.
        elements += std::string(R"(<path fill="none" stroke=")") + colours[i % 3] + R"(" d="M)"
            + std::to_string(x) + " " + std::to_string(y) + " l3 1 c1 2 3 -1 2 4 z\"/>";
        if (i % 20 == 0)
            elements += R"(<circle fill="none" stroke="#0000ff" cx=")" + std::to_string(x)
                + R"(" cy="25" r="3"/>)";
    }
    const std::filesystem::path target = rv::test::freshTestFolder() / "out.gcode";
    rv::test::StandaloneGeneration driver(rv::settings::Machine::Canvero2436);
    ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(elements)));
    ASSERT_EQ(driver.generate(target.string()), rv::gcode::GCodeGenerator::kDone);
    rv::gcode::GCodeGenerator &generator = driver.generator;
    // With a single operation, time credited to the wrong one could not show.
    ASSERT_GE(generator.operations.size(), 2u);
    const Estimate fed = estimateOf(generator);
    // Nothing is reset before this call, unlike in bothWays(), so estimateTimes() has to replace
    // the run's figures; adding to them would double the times and fail the comparison.
    generator.estimateTimes(target.string(), rv::settings::Machine::Canvero2436);
    expectSame(estimateOf(generator), fed);
}

}  // namespace
