// The G-code core's own number formats; the number text under them is the
// ground floor's (tests/base).
#include <gtest/gtest.h>

#include "gcodecore/GCodeNumbers.h"

#include <cmath>
#include <string>
#include <utility>

using namespace rvsvgcore;

// Each written text beside the one expected.
TEST(FormatCoordinate, TrimsAndNeverWritesMinusZero)
{
    // Values up to 0.005f either way become 0, although five decimals could show them. Widened to
    // double that limit is 0.004999999888241291, so this value still gives 0, while 0.0049999999
    // lies just above it and rounds to 0.005. Trimming stops at the point: 100 keeps its zeros.
    const std::pair<std::string, const char *> written[] = {
        {formatCoordinate(5, 12.5), "12.5"},
        {formatCoordinate(5, 100.0), "100"},
        {formatCoordinate(5, 0.003), "0"},
        {formatCoordinate(7, 0.003), "0"},
        {formatCoordinate(5, -0.004), "0"},
        {formatCoordinate(5, -0.006), "-0.006"},
        {formatCoordinate(5, 12.345678), "12.34568"},
        {formatCoordinate(7, 0.004), "0"},
        {formatCoordinate(7, 3.25), "3.25"},
        {formatCoordinate(5, -0.0), "0"},
        {formatCoordinate(5, 0.004999999888241291), "0"},
        {formatCoordinate(5, 0.0049999999), "0.005"},
        {formatCoordinate(5, -1.5), "-1.5"},
        {formatCoordinate(2, 10.0), "10"},
        {formatCoordinate(5, std::nan("")), "nan"},
    };
    for (const auto &[text, expected] : written)
        EXPECT_EQ(text, expected);
}

TEST(FormatShortAndFeed, TrimTrailingZeros)
{
    EXPECT_EQ(formatShort(25.4f), "25.4");
    EXPECT_EQ(formatShort(8.5f), "8.5");
    EXPECT_EQ(formatShort(3.0f), "3");
    // Unlike formatCoordinate, this format keeps the sign of a value that rounds to zero.
    EXPECT_EQ(formatShort(-0.00001f), "-0");
    // Four decimals are kept here, and one for feeds below.
    EXPECT_EQ(formatShort(0.12345f), "0.1235");
    EXPECT_EQ(formatFeed(1500.0), "1500");
    EXPECT_EQ(formatFeed(1500.5), "1500.5");
    EXPECT_EQ(formatFeed(0.04), "0");
    // 12.25 is an exact tie in binary and goes to the even digit, 12.2.
    EXPECT_EQ(formatFeed(12.25), "12.2");
}

TEST(ColorToHex, WritesUpperCaseRgb)
{
    EXPECT_EQ(colorToHex(0xFF8000), "#FF8000");
    EXPECT_EQ(colorToHex(0x0A0B0C), "#0A0B0C");
    EXPECT_EQ(colorToHex(0), "#000000");
    // Only the low 24 bits count: the 12 on top is dropped, and -1, with all bits set, gives
    // white.
    EXPECT_EQ(colorToHex(0x12ABCDEF), "#ABCDEF");
    EXPECT_EQ(colorToHex(-1), "#FFFFFF");
}
