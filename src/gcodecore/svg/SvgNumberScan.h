#pragma once

// The number reader's core, inline for the readers of long number lists
// (path data, point lists), where a call per number showed in profiles. Use
// nsvgReadNumber (SvgValues.h) elsewhere.

#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace rvsvgcore::svgparse {

namespace numberscan {

// Beyond this the value is infinite or zero anyway; keeps the scaling loop short.
constexpr int kExponentCap = 400;
// Powers of ten that doubles hold exactly.
constexpr int kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double powerOfTen(int exponent);
// The value of an overlong number, read from the copy nsvgParseNumber keeps.
// Apart from the reader, so that reading the usual short number needs no buffer.
[[gnu::noinline]] float readCutNumber(const char *text);

// The digit at s, or a value above 9 for any other character.
inline unsigned digitAt(const char *s)
{
    return static_cast<unsigned>(static_cast<unsigned char>(*s)) - static_cast<unsigned>('0');
}

// Each digit's value, read from memory as the sum takes it: no conversion
// of the character to a double on every digit.
constexpr double kDigitValues[10] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0};

// "em" and "ex" after a number are units, not exponents.
inline bool startsExponent(const char *s)
{
    return (*s == 'e' || *s == 'E') && s[1] != 'm' && s[1] != 'x';
}

inline float finiteOrInfinite(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The number at text, read in place: digits accumulate in doubles, the
// fraction apart, then the exponent. A number longer than the 63 characters
// nsvgParseNumber keeps is read from that copy, as it is cut there. Returns
// text itself (value 0) when there are no digits.
inline const char *scanNumberInDoubles(const char *text, float &value)
{
    const char *s = text;
    double sign = 1.0;
    if (*s == '+' || *s == '-') {
        sign = *s == '-' ? -1.0 : 1.0;
        ++s;
    }
    bool hasDigits = false;
    double number = 0.0;
    for (unsigned digit; (digit = digitAt(s)) <= 9; ++s) {
        number = number * 10.0 + kDigitValues[digit];
        hasDigits = true;
    }
    if (*s == '.') {
        double fraction = 0.0;
        double scale = 1.0;
        ++s;
        for (unsigned digit; (digit = digitAt(s)) <= 9; ++s) {
            fraction = fraction * 10.0 + kDigitValues[digit];
            scale *= 10.0;
            hasDigits = true;
        }
        number += fraction / scale;
    }
    if (!hasDigits) {
        value = 0.0f;
        return text;
    }
    if (startsExponent(s)) {
        ++s;
        bool negative = false;
        if (*s == '+' || *s == '-')
            negative = *s++ == '-';
        int exponent = 0;
        for (; isDigit(*s); ++s)
            exponent = std::min(exponent * 10 + (*s - '0'), kExponentCap);
        if (number != 0.0)
            number = negative ? number / powerOfTen(exponent) : number * powerOfTen(exponent);
    }
    if (s - text > kNumberBufferSize - 1) {
        value = readCutNumber(text);
        return s;
    }
    value = finiteOrInfinite(number * sign);
    return s;
}

// The short numbers drawings are made of ("12.5", "-0.375", "140"): at most
// this many fraction digits, and all digits together, read as one integer,
// below kShortDigitsBelow.
constexpr int kShortFractionDigits = 7;
constexpr uint64_t kShortDigitsBelow = uint64_t {1} << 24;
// Beyond this many digits the integer of all digits could overflow.
constexpr long kMostExactDigits = 19;
constexpr float kShortPowersOfTen[kShortFractionDigits + 1]
    = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
// Multiplying by one of them only sets the sign, a zero's too.
constexpr float kShortSigns[2] = {1.0f, -1.0f};

// scanNumberInDoubles, with a shorter way for the short numbers: their
// digits are one integer that a float holds exactly, divided by a power of
// ten that a float holds exactly, which rounds once to the float nearest
// the number. Reading them in doubles rounds to that same float too (no
// such number lies near enough to halfway between two floats for the
// double's rounding to tip it), so both ways give the same bits; the
// digits accumulate without the chain of double multiplications, and one
// float division takes the place of the double one. Everything else is
// read in doubles.
inline const char *scanNumber(const char *text, float &value)
{
    // The sign without a branch: signs of relative coordinates come at random.
    const bool negative = *text == '-';
    const char *s = text + (negative || *text == '+');
    const char *integerStart = s;
    uint64_t digits = 0;
    for (unsigned digit; (digit = digitAt(s)) <= 9; ++s)
        digits = digits * 10 + digit;
    const long integerDigits = s - integerStart;
    long fractionDigits = 0;
    if (*s == '.') {
        const char *fractionStart = ++s;
        for (unsigned digit; (digit = digitAt(s)) <= 9; ++s)
            digits = digits * 10 + digit;
        fractionDigits = s - fractionStart;
    }
    const long allDigits = integerDigits + fractionDigits;
    if (allDigits == 0 || allDigits > kMostExactDigits || fractionDigits > kShortFractionDigits
        || digits >= kShortDigitsBelow || startsExponent(s))
        return scanNumberInDoubles(text, value);
    const float magnitude
        = static_cast<float>(static_cast<uint32_t>(digits)) / kShortPowersOfTen[fractionDigits];
    value = magnitude * kShortSigns[negative];
    return s;
}

}  // namespace numberscan

// nsvgReadNumber, inline.
inline const char *readNumberInPlace(const char *text, float &value)
{
    float read = 0.0f;
    const char *end = numberscan::scanNumber(text, read);
    if (end != text)
        value = read;
    return end;
}

}  // namespace rvsvgcore::svgparse
