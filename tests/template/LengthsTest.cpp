/*
 * Checks how length texts become numbers: splitting off the unit, the factor from each unit to
 * pixels, and the two conversions to pixels and millimetres. Relative units and numbers that
 * overflow give no value instead of a guess.
 */
#include "template/Lengths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace rv::tmpl;

TEST(TemplateLengths, NumberAndUnit)
{
    struct Case
    {
        const char *text;
        double number;
        const char *unit;
    };
    // Blanks around the number and unit are dropped and the unit is lower-cased. An e without
    // digits after it is a unit, while E2 is an exponent: -1.5 * 100 = -150.
    const Case cases[] = {
        {" 12.5 MM\t", 12.5, "mm"},
        {"3in", 3, "in"},
        {"10%", 10, "%"},
        {"12.5e", 12.5, "e"},
        {"-1.5E2Px", -150, "px"},
        {"7", 7, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto split = splitNumberUnit(c.text);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->first, c.number);
        EXPECT_EQ(split->second, c.unit);
    }
    // Refused for having no digits, or, with 1e999, for overflowing a double.
    for (const char *text : {"", "  ", "mm", "abc", "1e999mm", " .mm"})
        EXPECT_FALSE(splitNumberUnit(text)) << '"' << text << '"';
}

TEST(TemplateLengths, UnitFactors)
{
    struct Case
    {
        const char *unit;
        std::optional<double> factor;
        bool absolute;
    };
    // All follow from 96 px to the inch: a point is 96 / 72 and a q a quarter millimetre, 25.4 * 4
    // = 101.6 to the inch. Upper case is refused here, as splitting has already lower-cased the
    // unit.
    const Case cases[] = {
        {"", 1.0, false},
        {"px", 1.0, false},
        {"pt", 4.0 / 3.0, true},
        {"pc", 16.0, true},
        {"mm", 96.0 / 25.4, true},
        {"cm", 96.0 / 2.54, true},
        {"in", 96.0, true},
        {"q", 96.0 / 101.6, true},
        {"%", std::nullopt, false},
        {"em", std::nullopt, false},
        {"ex", std::nullopt, false},
        {"MM", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(unitToPxFactor(c.unit), c.factor);
        EXPECT_EQ(isAbsoluteUnit(c.unit), c.absolute);
    }
}

TEST(TemplateLengths, PixelsAndMillimetres)
{
    EXPECT_EQ(parseLengthPx("1in"), 96.0);
    EXPECT_EQ(parseLengthPx("72pt"), 96.0);
    EXPECT_NEAR(*parseLengthPx("25.4mm"), 96.0, 1e-12);
    EXPECT_EQ(parseLengthPx("40"), 40.0);
    EXPECT_FALSE(parseLengthPx("10%"));
    EXPECT_FALSE(parseLengthPx("2em"));
    // Finite as a number, infinite in user units.
    EXPECT_FALSE(parseLengthPx("1e307in"));
    // A bare number is pixels: 96 / 96 * 25.4.
    EXPECT_NEAR(*parseLengthMm("96"), 25.4, 1e-12);
    EXPECT_NEAR(*parseLengthMm("1in"), 25.4, 1e-12);
    EXPECT_NEAR(*parseLengthMm("210mm"), 210.0, 1e-12);
    EXPECT_FALSE(parseLengthMm("5em"));
}
