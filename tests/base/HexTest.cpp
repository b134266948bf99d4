#include "base/Hex.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTest, DigitsOfEitherCaseHaveTheirValueAndEverythingElseNone)
{
    struct Case
    {
        char32_t c;
        int value;
    };
    // The neighbours of each range, a byte above 127 as a char gives it, and a
    // digit of another script.
    const Case cases[] = {{U'0', 0}, {U'9', 9}, {U'a', 10}, {U'f', 15}, {U'A', 10}, {U'F', 15}, {U'/', -1},
        {U':', -1}, {U'@', -1}, {U'G', -1}, {U'`', -1}, {U'g', -1}, {U' ', -1}, {0xFFu, -1},
        {static_cast<char32_t>(static_cast<unsigned char>('\xE9')), -1}, {U'\u0661', -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(rv::base::hexDigitValue(c.c), c.value) << static_cast<unsigned>(c.c);
        EXPECT_EQ(rv::base::isHexDigit(c.c), c.value >= 0) << static_cast<unsigned>(c.c);
    }
}

}  // namespace
