/*
 * Checks how a macro's text is turned into the box its moves cover, measured from where the tool
 * starts. The table runs whole macros through macroExtent, and the last test covers
 * gcodeWordValue, which reads the number behind one letter of a line.
 */
#include <gtest/gtest.h>

#include "gcodecore/gcode/MacroExtent.h"

#include <string>

using namespace rvsvgcore;

namespace {

struct ExtentCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::string macro;
    MacroExtent expected;
};

class MacroExtentCases : public ::testing::TestWithParam<ExtentCase>
{
};

}  // namespace

// Expected boxes are listed as minimum x, maximum x, minimum y, maximum y. In RelativeLines, x
// goes 0, 5, -5 and y drops to -3, giving {-5, 5, -3, 0}. For arcs the bulge counts as well as the
// end point: the clockwise half circle from (0, 0) to (0, -10) passes (5, -5), so its maximum x is
// 5.
TEST_P(MacroExtentCases, GivesTheBoxRelativeToTheStart)
{
    const ExtentCase &c = GetParam();
    const MacroExtent e = macroExtent(c.macro);
    EXPECT_FLOAT_EQ(e.minX, c.expected.minX);
    EXPECT_FLOAT_EQ(e.maxX, c.expected.maxX);
    EXPECT_FLOAT_EQ(e.minY, c.expected.minY);
    EXPECT_FLOAT_EQ(e.maxY, c.expected.maxY);
}

INSTANTIATE_TEST_SUITE_P(Macros, MacroExtentCases,
    ::testing::Values(ExtentCase {"Empty", "", {}}, ExtentCase {"NoXYWords", "G91\nG1 Z-2\nG0 F100\n", {}},
        ExtentCase {"RelativeLines", "G91\nG1 X5\nG1 Y-3\nG1 X-10\n", {-5, 5, -3, 0}},
        ExtentCase {"FirstWordAndLowerCase", "g1 x5 ; X9\n", {0, 5, 0, 0}},
        ExtentCase {"FullCircle", "G3 X0 Y0 I5 J0\n", {0, 10, -5, 5}},
        ExtentCase {"ClockwiseQuarter", "G2 X5 Y-5 I0 J-5\n", {0, 5, -5, 0}},
        ExtentCase {"ClockwiseHalf", "G2 X0 Y-10 I0 J-5\n", {0, 5, -10, 0}},
        ExtentCase {"CounterClockwiseHalf", "G3 X0 Y-10 I0 J-5\n", {-5, 0, -10, 0}},
        ExtentCase {"CommentLines", "(G1 X100)\n; G1 X100\nG1 Y2\n", {0, 0, 0, 2}},
        ExtentCase {"IndentedCommentIsAMove", "  (G1 X100)\n", {0, 100, 0, 0}},
        // Substring classification: "G21" reads as an arc, "G10" as a line.
        ExtentCase {"G10IsLinear", "G10 L2 P1 X7\n", {0, 7, 0, 0}},
        ExtentCase {"G21IsAnArc", "G21 X4\n", {0, 4, 0, 0}},
        ExtentCase {"ArcBeforeTheBoxStartsIsDiscarded", "G2 I5 J0\nG1 X1\n", {0, 1, 0, 0}},
        ExtentCase {"NumberReadAsFarAsItGoes", "G1 X1-2\n", {0, 1, 0, 0}}),
    [](const ::testing::TestParamInfo<ExtentCase> &info) { return std::string(info.param.name); });

// Failed reads must leave the value alone, so one check of 42 at the end covers all four: a
// missing letter, no number, signs without digits, and a number too large for a float.
TEST(GCodeWordValue, ReadsTheFirstWordOrLeavesTheValue)
{
    float value = 42.0f;
    EXPECT_TRUE(gcodeWordValue("G1 X1.5 X9", 'X', value));
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_TRUE(gcodeWordValue("G1 X1-2", 'X', value));
    EXPECT_FLOAT_EQ(value, 1.0f);
    value = 42.0f;
    EXPECT_FALSE(gcodeWordValue("G1 Y2", 'X', value));
    EXPECT_FALSE(gcodeWordValue("G1 X", 'X', value));
    EXPECT_FALSE(gcodeWordValue("G1 X+-", 'X', value));
    EXPECT_FALSE(gcodeWordValue("G1 X99999999999999999999999999999999999999999", 'X', value));
    EXPECT_FLOAT_EQ(value, 42.0f);
}
