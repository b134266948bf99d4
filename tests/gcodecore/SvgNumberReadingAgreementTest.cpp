// The parser's in-place number reading against reading a copy of the number
// text, the way the parser read numbers before: the value must be the same
// float to the bit and the reading must stop at the same character, on a
// table of awkward texts and on 300,000 seeded random ones (long digit runs
// past the copy's 63 characters, exponents, units that look like exponents).

#include "gcodecore/svg/SvgValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

using namespace rvsvgcore::svgparse;

namespace {

double referencePowerOfTen(int exponent)
{
    double power = 1.0;
    for (int i = 0; i < std::min(exponent, 22); ++i)
        power *= 10.0;  // exact up to 1e22
    for (int i = 22; i < exponent; ++i)
        power *= 10.0;
    return power;
}

// The value of a copied number text, digit by digit in doubles.
float referenceValue(const char *p)
{
    double sign = 1.0;
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1.0 : 1.0;
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        double fraction = 0.0;
        double scale = 1.0;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            fraction = fraction * 10.0 + (*p - '0');
            scale *= 10.0;
        }
        value += fraction / scale;
    }
    if ((*p == 'e' || *p == 'E') && value != 0.0) {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        int exponent = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 400);
        value = negative ? value / referencePowerOfTen(exponent) : value * referencePowerOfTen(exponent);
    }
    value *= sign;
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// A length with origin 0, a reference length of 200 and 96 dots per inch.
float referenceCoordinate(float value, std::string_view unit)
{
    if (unit.starts_with("%"))
        return value / 100.0f * 200.0f + 0.0f;
    if (unit.starts_with("cm"))
        return value / 2.54f * 96.0f;
    if (unit.starts_with("mm"))
        return value / 25.4f * 96.0f;
    if (unit.starts_with("in"))
        return value * 96.0f;
    if (unit.starts_with("pt"))
        return value / 72.0f * 96.0f;
    if (unit.starts_with("pc"))
        return value / 6.0f * 96.0f;
    if (unit.starts_with("em"))
        return value * 16.0f;
    if (unit.starts_with("ex"))
        return value * 8.0f;
    return value;
}

void expectSameReading(const std::string &text)
{
    char buffer[kNumberBufferSize];
    const char *copyEnd = nsvgParseNumber(text.c_str(), buffer);
    const float expected = referenceValue(buffer);

    float value = -7.0f;  // left as it is when there is no number
    const char *end = nsvgReadNumber(text.c_str(), value);
    ASSERT_EQ(end - text.c_str(), copyEnd - text.c_str()) << '"' << text << '"';
    const float read = end == text.c_str() ? 0.0f : value;
    if (end == text.c_str()) {
        ASSERT_EQ(value, -7.0f) << '"' << text << '"';
    }
    ASSERT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(expected)) << '"' << text << '"';
    ASSERT_EQ(std::bit_cast<uint32_t>(nsvgAtof(text.c_str())), std::bit_cast<uint32_t>(expected))
        << '"' << text << '"';
    ASSERT_EQ(std::bit_cast<uint32_t>(nsvgParseCoordinate(text.c_str(), 0.0f, 200.0f, 96.0f)),
        std::bit_cast<uint32_t>(referenceCoordinate(expected, copyEnd)))
        << '"' << text << '"';
}

std::string digits(std::mt19937 &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + random() % 10);
    return text;
}

}  // namespace

TEST(SvgNumberReadingAgreement, AwkwardTexts)
{
    const char *texts[] = {"", "-", "+", ".", "-.", "+.e5", "0", "-0", "+0.0", "00012", "1.", ".5", "-.5e-3",
        "1e", "1e+", "1e-", "1E5", "1e5e5", "2em", "2ex", "2e-m", "2e+x", "0e999", "0e-999", "1e39", "-1e39",
        "3.4028235e38", "3.4028236e38", "1e-46", "1e-45", "1.17549435e-38", "7e30", "1e22", "1e23", "0.1",
        "0.2", "0.3", "0.7", "16777217", "9007199254740993", "123456789012345678901234567890", "10-5",
        "1.5.5", "1,2", "4px", "50%", "12mm", "1in", " 1", "abc", "e5", "-e5", "0.30000000000000004",
        "2.2250738585072014e-308", "1e400", "1e-400",
        // Either side of what the short way reads: digits below 2^24, at most 7 fraction digits.
        "16777215", "16777216", "1677721.5", "1677721.6", "0.1677721", "0.16777216", "0.0000001",
        "0.00000001", "9.9999999", "-0.0", "-.0", "0000000000000000000.5", "00000000000000000000.5",
        "1234567890123456789", "12345678901234567890", "1.5e", "12.5em", "-7.25ex", "3.75E+1"};
    for (const char *text : texts)
        expectSameReading(text);
    // Right at and past the 63 characters the copy keeps.
    for (int length = 58; length <= 70; ++length) {
        expectSameReading(std::string(static_cast<std::size_t>(length), '9') + " next");
        expectSameReading("0." + std::string(static_cast<std::size_t>(length - 3), '0') + "17");
        expectSameReading("-1." + std::string(static_cast<std::size_t>(length - 7), '3') + "e-12");
        expectSameReading(std::string(static_cast<std::size_t>(length - 4), '1') + "e+2");
    }
}

TEST(SvgNumberReadingAgreement, SeededRandomTexts)
{
    std::mt19937 random(20261217);
    const char *afters[]
        = {"", " ", ",", "px", "mm", "%", "em", "ex", "e", "E", "-3", ".5", "L", "z", "cm", "pt"};
    for (int k = 0; k < 300000; ++k) {
        std::string text;
        const unsigned sign = random() % 4;
        if (sign == 1)
            text += '-';
        else if (sign == 2)
            text += '+';
        // Mostly short numbers as drawings have them; now and then a run past the copy's length.
        const int longRun = random() % 50 == 0 ? 40 + static_cast<int>(random() % 40) : 0;
        text += digits(random, longRun > 0 ? longRun : static_cast<int>(random() % 8));
        if (random() % 3 != 0)
            text += '.'
                + digits(
                    random, longRun > 0 ? static_cast<int>(random() % 30) : static_cast<int>(random() % 10));
        if (random() % 5 == 0) {
            text += random() % 2 == 0 ? 'e' : 'E';
            const unsigned exponentSign = random() % 3;
            if (exponentSign == 1)
                text += '-';
            else if (exponentSign == 2)
                text += '+';
            text += digits(random, static_cast<int>(random() % 4));
        }
        text += afters[random() % std::size(afters)];
        expectSameReading(text);
        if (HasFatalFailure())
            return;
    }
}
