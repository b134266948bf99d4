/*
 * Runs short G-code programs through the checker and compares the text it passes on, the counts in
 * its report and the travel findings. Tables of cases share one test body each, while tests that
 * depend on where the text is cut call `process` and `finish` directly. The last part holds two
 * readings of a line against each other, one made from the text alone and one made from the text
 * and its parsed block; a declined block reading is told apart from a wrong one. The random tests
 * use fixed seeds, so a failing line comes back on the next run with the same standard library.
 */
#include "CheckerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace rv {
namespace {

using test::checkLines;
using test::profileWithTravel;

struct FilterCase
{
    const char *name;
    std::vector<std::string> lines;
    std::string written;
    int dropped;
    // Counts written lines classed as motion, not written lines in general: MachineMoveForgets
    // writes three lines, but `G53 G0 Z0` is left out, which gives 2.
    int emitted;
};

class OutputFilter : public testing::TestWithParam<FilterCase>
{
};

TEST_P(OutputFilter, WritesAndDropsLines)
{
    const FilterCase &c = GetParam();
    std::string written;
    const gcode::GCodeCheckReport report = checkLines(c.lines, {}, &written);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(report.droppedLines, c.dropped);
    EXPECT_EQ(report.emittedMotionLines, c.emitted);
}

// A motion line is dropped when its axis texts repeat the ones last written. Its feed must outlive
// it: in CarriedFeed the second line goes, but its F500 is added to `G1 X30`, which would
// otherwise run at the old feed. A line with its own feed replaces the carried one, so F800 is
// written and F500 is gone. The cases ending in Forgets hold lines after which the remembered
// texts no longer tell where the machine stands, so the same `G1 X10` must be written again.
INSTANTIATE_TEST_SUITE_P(Cases, OutputFilter,
    testing::Values(FilterCase {"CarriedFeed", {"G1 X10 Y20", "G1 X10 Y20 F500", "G1 X30"},
                        "G1 X10 Y20\nG1 X30 F500\n", 1, 2},
        FilterCase {"OwnFeedDiscardsCarried", {"G1 X10 Y20", "G1 X10 Y20 F500", "G1 X40 F800", "G1 X50"},
            "G1 X10 Y20\nG1 X40 F800\nG1 X50\n", 1, 3},
        FilterCase {"NumberTextsComparedAsText", {"G1 X10", "G1 X10.0"}, "G1 X10\nG1 X10.0\n", 0, 2},
        FilterCase {"UngivenAxisIsNoChange", {"G1 X10 Y20", "G1 X10"}, "G1 X10 Y20\n", 1, 1},
        FilterCase {"NoAxisWordIsWritten", {"G1 X10", "G1 F300"}, "G1 X10\nG1 F300\n", 0, 2},
        FilterCase {
            "FullCircleIsWritten", {"G1 X10 Y0", "G2 X10 Y0 I5 J0"}, "G1 X10 Y0\nG2 X10 Y0 I5 J0\n", 0, 2},
        FilterCase {"SameArcInRFormDropped", {"G1 X10 Y0", "G2 X10 Y0 R5"}, "G1 X10 Y0\n", 1, 1},
        FilterCase {"RelativeModeDropsNothing", {"G91", "G1 X10", "G1 X10", "G90", "G1 X10"},
            "G91\nG1 X10\nG1 X10\nG90\nG1 X10\n", 0, 3},
        FilterCase {"LowerCaseMotion", {"g1 x5", "g1 x5"}, "g1 x5\n", 1, 1},
        FilterCase {"WorkOffsetSelectionForgets", {"G1 X10", "G54", "G1 X10"}, "G1 X10\nG54\nG1 X10\n", 0, 2},
        FilterCase {
            "ProbeLineForgets", {"G1 Z1", "G38.2 Z-5 F50", "G1 Z1"}, "G1 Z1\nG38.2 Z-5 F50\nG1 Z1\n", 0, 2},
        FilterCase {
            "MachineMoveForgets", {"G1 X10", "G53 G0 Z0", "G1 X10"}, "G1 X10\nG53 G0 Z0\nG1 X10\n", 0, 2},
        FilterCase {"OtherLineKeepsTexts", {"G1 X10", "M3 S100", "(X in a comment)", "G1 X10"},
            "G1 X10\nM3 S100\n(X in a comment)\n", 1, 1},
        // Macro text that moves the machine without being classed as motion.
        FilterCase {"ModeLineWithMoveForgets", {"G1 X10", "G90 G0 X20", "G1 X10"},
            "G1 X10\nG90 G0 X20\nG1 X10\n", 0, 2},
        FilterCase {"NumberedLineWithMoveForgets", {"G1 X10", "N10 G1 X5", "G1 X10"},
            "G1 X10\nN10 G1 X5\nG1 X10\n", 0, 2}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(OutputFilter, KeepsUnfinishedLineUntilItsNewline)
{
    gcode::GCodeChecker checker;
    EXPECT_EQ(checker.process("G1 X10"), "");
    EXPECT_EQ(checker.process("\n"), "G1 X10\n");
    EXPECT_EQ(checker.process("G1 X2"), "");
    // A piece may end inside a number: the held `G1 X2` and this `0` make `G1 X20`, while the new
    // `G1 X` waits for its own line feed.
    EXPECT_EQ(checker.process("0\nG1 X"), "G1 X20\n");
}

TEST(OutputFilter, CarriageReturnStaysInOutputAndCarriedFeedGoesBeforeIt)
{
    std::string written;
    const gcode::GCodeCheckReport report
        = checkLines({"G1 X10\r", "G1 X10 F500\r", "G1 X20\r"}, {}, &written);
    // F500 comes from the dropped second line. Put after the carriage return, it would stand
    // behind the end of the line for a reader that ends lines there.
    EXPECT_EQ(written, "G1 X10\r\nG1 X20 F500\r\n");
    EXPECT_TRUE(report.diagnostics.empty());
}

TEST(OutputFilter, CarriageReturnIsNotPartOfTheValidatedLine)
{
    // The comment is 254 characters long, and the carriage return would make it 255, the length at
    // which the line-length rule reports. No finding therefore means the return was not counted.
    const std::string line254 = "(" + std::string(252, 'a') + ")";
    const gcode::GCodeCheckReport report = checkLines({line254 + "\r"});
    EXPECT_TRUE(report.diagnostics.empty());
}

TEST(OutputFilter, UnterminatedLineAtFinishIsValidatedButNotWritten)
{
    gcode::GCodeChecker checker(std::nullopt, gcode::GCodeCheckerOptions {true});
    EXPECT_EQ(checker.process("G1 X1\nG1 X1 H2"), "G1 X1\n");
    const gcode::GCodeCheckReport report = checker.finish();
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].ruleId, "word-unsupported");
    EXPECT_EQ(report.diagnostics[0].line, 2);
}

TEST(OutputFilter, LineNumbersCountCommentsBlankAndDroppedLines)
{
    const gcode::GCodeCheckReport report = checkLines({"(start)", "", "G1 X1", "G1 X1", "G1 X2 H1"});
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].line, 5);
}

struct TravelCase
{
    const char *name;
    std::vector<std::string> lines;
    int violations;
    // Empty skips the message check. Otherwise just the first travel finding is compared, and
    // later ones are merely counted.
    std::string firstMessage;
};

class TravelLimits : public testing::TestWithParam<TravelCase>
{
};

TEST_P(TravelLimits, ChecksEveryWrittenMove)
{
    const TravelCase &c = GetParam();
    const gcode::GCodeCheckReport report = checkLines(c.lines, profileWithTravel(610, 300, 50));
    EXPECT_EQ(report.boundsViolations, c.violations);
    std::vector<gcode::GCodeDiagnostic> bounds;
    for (const gcode::GCodeDiagnostic &diagnostic : report.diagnostics) {
        if (diagnostic.ruleId == "bounds-out-of-range")
            bounds.push_back(diagnostic);
    }
    // Holds because `checkLines` reports repeated findings too; when a rule reports once, the
    // violation count runs ahead of the findings.
    EXPECT_EQ(static_cast<int>(bounds.size()), c.violations);
    if (c.firstMessage.empty())
        return;
    ASSERT_FALSE(bounds.empty());
    EXPECT_EQ(bounds[0].severity, gcode::kGCodeError);
    EXPECT_EQ(bounds[0].message, c.firstMessage);
}

// Work offsets are added before the comparison: 100 + 600 gives machine X=700, and 290 + 20 gives
// Y=310 under G59, while the same Y20 fits under G54. G53 skips the offset, so X stays -1. Both
// ends of the travel are allowed. In EveryAxisCounts the first move breaks X and Y, and the second
// breaks X again while Y still stands at -2, which makes 4. Relative moves add up, 400 + 400 =
// 800.
INSTANTIATE_TEST_SUITE_P(Cases, TravelLimits,
    testing::Values(TravelCase {"WorkOffsetAdded", {"G10 L2 P1 X100", "G54", "G0 X600"}, 1,
                        "Out of bounds: machine X=700 exceeds travel limit 610"},
        TravelCase {"MachineMoveRaw", {"G10 L2 P1 X100", "G54", "G53 G0 X-1"}, 1,
            "Out of bounds: machine X=-1 exceeds travel limit 610"},
        TravelCase {"FourSignificantDigits", {"G0 X615.5"}, 1,
            "Out of bounds: machine X=615.5 exceeds travel limit 610"},
        TravelCase {"EdgesPass", {"G0 X610 Y300 Z50", "G0 X0 Y0 Z0"}, 0, ""},
        TravelCase {"EveryAxisCounts", {"G0 X-1 Y-2 Z1", "G0 X700"}, 4,
            "Out of bounds: machine X=-1 exceeds travel limit 610"},
        TravelCase {"OtherWorkOffset", {"G10 L2 P6 Y290", "G59", "G0 Y20", "G54", "G0 Y20"}, 1,
            "Out of bounds: machine Y=310 exceeds travel limit 300"},
        TravelCase {"WorkOffsetOutOfRangeIgnored", {"G10 L2 P7 X1000", "G0 X1"}, 0, ""},
        TravelCase {"RelativeAccumulates", {"G91", "G1 X400", "G1 X400"}, 1,
            "Out of bounds: machine X=800 exceeds travel limit 610"},
        TravelCase {"DroppedLineNotChecked", {"G0 X700", "G0 X700"}, 1,
            "Out of bounds: machine X=700 exceeds travel limit 610"}),
    [](const testing::TestParamInfo<TravelCase> &info) { return std::string(info.param.name); });

TEST(TravelLimits, AxisWithoutTravelIsNeverChecked)
{
    gcode::MachineProfile profile = profileWithTravel(610, 300, 50);
    // Without a travel the lower limit goes as well, so Y-5 passes just like Y99999.
    profile.y.travel.reset();
    const gcode::GCodeCheckReport report = checkLines({"G0 Y99999", "G0 Y-5"}, profile);
    EXPECT_EQ(report.boundsViolations, 0);
}

TEST(TravelLimits, OnlyFirstFindingPerRuleWhenNotReportingEveryOccurrence)
{
    gcode::GCodeChecker checker(profileWithTravel(610, 300, 50), gcode::GCodeCheckerOptions {false});
    checker.process("G0 X700\nG0 X800\nG1 X1 H1\nG1 X2 H1\n");
    const gcode::GCodeCheckReport report = checker.finish();
    EXPECT_EQ(report.boundsViolations, 2);
    // One finding per rule: X800 and the second H1 are left out here, yet X800 still counts in
    // `boundsViolations`.
    ASSERT_EQ(report.diagnostics.size(), 2u);
    EXPECT_EQ(report.diagnostics[0].message, "Out of bounds: machine X=700 exceeds travel limit 610");
    EXPECT_EQ(report.diagnostics[1].ruleId, "word-unsupported");
    EXPECT_EQ(report.diagnostics[1].line, 3);
}

TEST(GCodeCheckerLifetime, MovedCheckerKeepsItsState)
{
    gcode::GCodeChecker first(std::nullopt, gcode::GCodeCheckerOptions {true});
    first.process("G1 X1\n");
    gcode::GCodeChecker second = std::move(first);
    // `G1 X1` is dropped because the text remembered by `first` moved along; the counts did too,
    // so its one written line is part of the 2 below.
    EXPECT_EQ(second.process("G1 X1\nG1 X2\n"), "G1 X2\n");
    const gcode::GCodeCheckReport report = second.finish();
    EXPECT_EQ(report.droppedLines, 1);
    EXPECT_EQ(report.emittedMotionLines, 2);
}

// The filter reads a line from the block the rules parsed whenever it can; that
// reading must be its own one, field by field.
void expectSameClass(const gcode::GCodeLineClass &own, const gcode::GCodeLineClass &fromBlock)
{
    EXPECT_EQ(own.kind, fromBlock.kind);
    EXPECT_EQ(own.gNumber, fromBlock.gNumber);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // Must come before the dereferences below: the assertion leaves the function when just one
        // side has the axis.
        ASSERT_EQ(own.axes[axis].has_value(), fromBlock.axes[axis].has_value()) << "axis " << axis;
        if (own.axes[axis]) {
            EXPECT_EQ(own.axes[axis]->text, fromBlock.axes[axis]->text);
            // Exact, not within a tolerance: the float narrowed from the block's double has to
            // equal the one read from the text.
            EXPECT_EQ(own.axes[axis]->value, fromBlock.axes[axis]->value);
        }
        EXPECT_EQ(own.workOffsetAxes[axis], fromBlock.workOffsetAxes[axis]);
    }
    EXPECT_EQ(own.feedText, fromBlock.feedText);
    EXPECT_EQ(own.hasArcOffset, fromBlock.hasArcOffset);
    EXPECT_EQ(own.resetsFilter, fromBlock.resetsFilter);
    EXPECT_EQ(own.workOffsetNumber, fromBlock.workOffsetNumber);
}

// Whether the block reading stood in for the filter's own.
bool classAgrees(const std::string &line)
{
    SCOPED_TRACE(testing::PrintToString(line));
    gcode::GCodeBlock block;
    gcode::GCodeChecker::parseBlock(line, 1, block);
    const std::optional<gcode::GCodeLineClass> fromBlock = gcode::GCodeChecker::classifyLine(line, block);
    // Declining is allowed and gives false; a block reading that differs fails the test inside
    // `expectSameClass` instead.
    if (!fromBlock)
        return false;
    expectSameClass(gcode::GCodeChecker::classifyLine(line), *fromBlock);
    return true;
}

TEST(LineClass, BlockReadingMatchesTheFiltersOwn)
{
    // The large numbers sit at or near float midpoints, where rounding twice could go astray:
    // floats near 65536 are 2^-7 apart, and 16777217 lies halfway between 16777216 and 16777218.
    const char *const lines[]
        = {"G1 X10.5 Y-3 F1200", "g1x5y6", "  \tG0 X1", "G01 X2", "G0001 X3", "G00001 X3", "G1.5 X3",
            "G1-2 X3", "G 1 X3", "G1 X 5 Y6", "G1 X5 (c) Y6", "G1 X5 ;Y6", "G1 X-.5 Y+.25 Z.", "G1 X- Y5",
            "G1 X5\vY6", "\vG1 X5", "G2 X10 Y0 I5 J0", "G3 X1 R2", "G10 L2 P3 X1 Y2 Z3", "G10 L20 P1 X1",
            "G10 L2 P1.9 X1 Y", "G53 G0 Z0", "G54", "G59.1", "G90", "G91", "G28", "G38.2 Z-5", "G90 G0 X20",
            "N10 G1 X5", "X5", "$H", " $J=X1", "M3 S100", "(X in a comment)", "; G1 X5", "", "G1 X1e5",
            "G1 X99999999999999999999999999999999999999999 Y1e-50", "G1 X1 Y2 X3", "G1 $X5", "G1 X5F300",
            // Around the float midpoint 65536 + 2^-8, with the most fraction digits the block's value serves.
            "G1 X65536.00390625 Y65536.00390624 Z-65536.00390626",
            "G1 X16777217 Y16777216.5 Z0.000000059604645", "G1 X-0 Y.1 Z123456.12345678"};
    for (const char *line : lines)
        EXPECT_TRUE(classAgrees(line)) << line;
}

// A number run that starts with a decimal: the filter takes the decimal and
// stops, the block takes the whole run; the filter then reads the line itself.
TEST(LineClass, WordsReadDifferentlyAskForTheFiltersOwnPass)
{
    for (const char *line : {"G1 X1.2.3 Y4", "G1 X5-3", "G10 L2 P1 X1+2"})
        EXPECT_FALSE(classAgrees(line)) << line;
}

// The filter's float of a number taken from the block's double: random decimals
// of every length the generator and macros write.
TEST(LineClass, NumbersNarrowLikeTheirText)
{
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<int> digits(0, 9);
    std::uniform_int_distribution<int> count(0, 10);
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        std::string line = "G1 X";
        if (n % 2 == 0)
            line += '-';
        // The remainder is 0 to 8 and the loop runs down to 0 inclusive, which gives 1 to 9
        // integer digits.
        for (int k = count(random) % 9; k >= 0; --k)
            line += static_cast<char>('0' + digits(random));
        line += '.';
        // Zero fraction digits are possible and leave a number such as `5.` with a bare point at
        // its end.
        for (int k = count(random); k > 0; --k)
            line += static_cast<char>('0' + digits(random));
        EXPECT_TRUE(classAgrees(line));
    }
}

// Seeded random lines made mostly of G-code pieces.
TEST(LineClass, BlockReadingMatchesOnRandomLines)
{
    const char *const pieces[]
        = {"G", "g", "X", "Y", "Z", "F", "I", "J", "L", "P", "M", "N", "$", "0", "1", "2", "3", "10", "53",
            "54", "90", "91", "28", ".", "-", "+", " ", " ", "\t", "\v", "(", ")", ";", "e", "5.25"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int agreed = 0;
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        std::string line = n % 3 == 0 ? "G1 " : (n % 3 == 1 ? "G10 L2 " : "");
        for (int k = length(random); k > 0; --k)
            line += pieces[piece(random)];
        agreed += classAgrees(line) ? 1 : 0;
    }
    // Nearly every line takes the shared reading.
    EXPECT_GT(agreed, 15000);
}

}  // namespace
}  // namespace rv
