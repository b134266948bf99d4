/*
 * Fixes the three outward forms of a Color: its hex text, its byte layout in memory and its sort
 * order.
 */
#include <gtest/gtest.h>

#include "rvtest/CommaLocale.h"
#include "tracewright/color/Color.h"

#include <bit>
#include <cstring>
#include <map>

using tracewright::Color;

TEST(Color, HexTextIsNineUpperCaseCharacters)
{
    struct Case
    {
        Color color;
        const char *hex;
    };
    const Case cases[] = {
        {{255, 128, 0, 255}, "#FF8000FF"},
        {{0, 0, 0, 0}, "#00000000"},
        {{1, 0xAB, 0x0C, 0xEF}, "#01AB0CEF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(c.color.to_hex(), c.hex);
        // The free function must agree with the member for the same channels.
        EXPECT_EQ(tracewright::color_to_hex(c.color.r, c.color.g, c.color.b, c.color.a), c.hex);
    }
}

TEST(Color, DefaultIsAllZero)
{
    EXPECT_EQ(Color(), (Color {0, 0, 0, 0}));
}

TEST(Color, MemoryWordReadsAlphaHighRedLow)
{
    // The expected word depends on byte order: on a little-endian machine the first byte, red
    // 0x11, becomes the lowest.
    static_assert(std::endian::native == std::endian::little);
    const Color color {0x11, 0x22, 0x33, 0x44};
    uint32_t word = 0;
    std::memcpy(&word, &color, sizeof word);
    EXPECT_EQ(word, 0x44332211u);
}

TEST(Color, OrdersByRedGreenBlueAlphaUnsigned)
{
    EXPECT_LT((Color {0, 255, 255, 255}), (Color {1, 0, 0, 0}));
    EXPECT_LT((Color {5, 5, 5, 0}), (Color {5, 5, 5, 1}));
    // As a signed byte 200 would read as -56 and sort below 127.
    EXPECT_LT((Color {5, 127, 0, 0}), (Color {5, 200, 0, 0}));
    // The keys go in unsorted, and the nines show that red outranks the later channels.
    const std::map<Color, int> keyed {{{3, 0, 0, 0}, 3}, {{1, 9, 9, 9}, 1}, {{2, 0, 0, 0}, 2}};
    EXPECT_EQ(keyed.begin()->second, 1);
    EXPECT_EQ(keyed.rbegin()->second, 3);
}

TEST_F(CommaLocale, ColorHexIgnoresTheLocale)
{
    EXPECT_EQ((Color {255, 128, 0, 255}).to_hex(), "#FF8000FF");
}
