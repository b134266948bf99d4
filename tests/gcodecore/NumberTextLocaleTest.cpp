/*
 * Runs the number writers and readers while the C library uses a comma as decimal separator. Text
 * must still be written and read with a point, also on the paths that go through the C library.
 */
#include <gtest/gtest.h>

#include "gcodecore/NumberText.h"
#include "rvtest/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace rvsvgcore;

// Guards the other tests: if the locale did not write commas, they would pass without proving
// anything.
TEST_F(CommaLocale, TheCLibraryReallyWritesCommas)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5");
}

TEST_F(CommaLocale, WritersKeepThePoint)
{
    std::string text;
    formatFixed(text, 2, 1.5);
    EXPECT_EQ(text, "1.50");
    text.clear();
    formatFixed(text, 20, 1.5);
    EXPECT_EQ(text, "1.50000000000000000000");
    text.clear();
    formatShortest(text, 0.1);
    EXPECT_EQ(text, "0.1");
    text.clear();
    formatShortest(text, 1.5e10);
    EXPECT_EQ(text, "1.5e+10");
    text.clear();
    // An exact tie at six digits goes to the even digit, so 123456.5 becomes 123456.
    formatShortest(text, 123456.5);
    EXPECT_EQ(text, "123456");
    EXPECT_EQ(formatGeneral(3, 1234.5), "1.23e+03");
    EXPECT_EQ(formatGeneral(6, 2.5), "2.5");
    EXPECT_EQ(formatCoordinate(5, 12.345678), "12.34568");
    EXPECT_EQ(formatCoordinate(5, 1e20), "100000000000000000000");
    EXPECT_EQ(formatFeed(1500.5), "1500.5");
}

TEST_F(CommaLocale, ReadersTakeThePoint)
{
    const ParsedNumber parsed = parseNumber("2.5");
    EXPECT_EQ(parsed.value, 2.5);
    EXPECT_EQ(parsed.consumed, 3u);
    // 24 significant digits go through the C library.
    const ParsedNumber longText = parseNumber("1.23456789012345678901234");
    EXPECT_NEAR(longText.value, 1.2345678901234567, 1e-15);
    // The count covers all 24 digits and the point, so reading did not stop at the separator.
    EXPECT_EQ(longText.consumed, 25u);
    EXPECT_EQ(parseNumber("0x1.8p1").value, 3.0);
    EXPECT_EQ(rvsvgcore::stof("3.75"), 3.75f);
    EXPECT_EQ(rvsvgcore::stod("-0.125"), -0.125);
}
