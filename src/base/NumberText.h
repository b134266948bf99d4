#pragma once

// Locale-independent number text: whatever the process locale, numbers are
// written with "." as the decimal point and no grouping, and read the same
// way. The writers keep the exact text of the C library's conversions in the
// C locale (the host application switches LC_NUMERIC, which printf, streams
// and std::to_string of floating values follow). The one number text of the
// program: SVG, G-code, templates and Tracewright's output all go through it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace rv::base {

// Observes every number the hooked writers write: kind 0 for shortest text,
// kind 1 for fixed text. Install it before formatting runs on several threads.
using NumberFormatHook = void (*)(int kind, double value);

struct NumberPrefix
{
    double value = 0.0;
    // Characters used, leading white space included; 0 means no number.
    std::size_t consumed = 0;
    // The C library reported overflow or underflow.
    bool outOfRange = false;
};

struct FloatPrefix
{
    float value = 0.0f;
    std::size_t consumed = 0;
    bool outOfRange = false;
};

// General text. Precision 6 calls the hook (kind 0) and gives formatShortest's
// text; other precisions give "nan", "inf", "-inf", "0" for either zero, else "%.*g".
std::string formatNumber(double value, int precision = 6);
// "%.6g" text into buffer, without the hook or a terminating NUL: "nan" for
// either NaN, "0" for either zero. Returns the end of the text.
char *formatShortest(char (&buffer)[64], double value);
// Hook (kind 0), then formatShortest's text.
void appendNumber(std::string &out, double value);
// "%.6g" text without the hook: "-0" for negative zero, "nan" for either NaN.
void appendShortest(std::string &out, double value);

// Fixed text with decimals by magnitude: 3 from 1 up, 4 from 0.1, 5 from 0.01,
// 6 from 0.001, 7 from 0.0001, ceil(-log10 v) + 3 below; 6 for zero, negative
// values and NaN. Trailing zeros are kept (2.5 gives "2.500").
char *writeFixed(char (&buffer)[512], double value);
// Hook (kind 1), then the fixed text followed by the suffix.
std::string formatFixed(double value, const std::string &suffix = {});
// Hook (kind 1), then appends the fixed text.
void appendFixed(std::string &out, double value);
// "%f" (six decimals).
std::string formatFloatDefault(double value);

// Exactly "%.*f" with the given decimals (cut to 511 characters), without the hook.
void appendFixedDecimals(std::string &out, int decimals, double value);
std::string formatFixedDecimals(int decimals, double value);
// "%.*f", then trailing zeros and a trailing point removed (2.50 gives "2.5",
// -0.00 gives "-0").
void appendFixedTrimmed(std::string &out, int decimals, double value);
// The same, also returning the number the text reads as, worked out from the
// digits as they were made rather than by reading them; none for a text that
// is no plain decimal ("inf", "nan") or that the fast writer declined.
std::optional<double> appendFixedTrimmedValue(std::string &out, int decimals, double value);
// Exactly "%.*g" (cut to 63 characters), without the hook or special cases.
void appendGeneral(std::string &out, int precision, double value);
std::string formatGeneral(int precision, double value);
// The shortest of the "%.15g", "%.16g" and "%.17g" texts that reads back as
// the same value; "0" for either zero.
std::string formatRoundTrip(double value);
// Plain decimal integer.
std::string formatInteger(std::int64_t value);

// 10^0 to 10^22: every one is exactly a double.
inline constexpr std::array<double, 23> kExactPowersOfTen {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What a plain decimal text reads as, from its digits as one integer (below
// 2^53) and the count of them after the point (at most 22): an exact integer
// over an exact power of ten, divided once, is the double nearest to the
// text's number, which is what reading the text gives.
inline double decimalDigitsValue(std::uint64_t digits, int fractionDigits, bool negative)
{
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
    return negative ? -magnitude : magnitude;
}

// Writes n so that it ends at end, with at least minDigits digits (two at a
// time); returns the first character.
char *writeDigitsBackwards(char *end, std::uint64_t n, int minDigits);

// Installs the hook; null removes it.
void setNumberFormatHook(NumberFormatHook hook);

// The longest number after leading white space, as strtod reads it in the C
// locale (inf, nan and hexadecimal spellings included). Never throws.
NumberPrefix parseNumberPrefix(std::string_view text);
// A decimal number at the very start, without skipping blanks: sign, digits
// with an optional fraction, and an exponent taken only when a digit follows
// the "e". Overflow gives an infinity with outOfRange set; consumed 0 means
// no number.
NumberPrefix parseDecimalFast(std::string_view text);
// The characters parseNumberPrefix takes, converted directly to single
// precision; `outOfRange` when that conversion overflows or underflows.
// Never throws.
FloatPrefix parseFloatPrefix(std::string_view text);
// Empty when there is no number or it is out of range; else the value, and
// the characters used through `consumed` when it is given.
std::optional<double> tryParseDouble(std::string_view text, std::size_t *consumed = nullptr);
// std::out_of_range "stod: out of range" (checked first), std::invalid_argument
// "stod: no conversion".
double stod(std::string_view text, std::size_t *consumed = nullptr);
// A direct single-precision conversion: std::invalid_argument "stof: no
// conversion", std::out_of_range "stof: out of range" (underflow too).
float stof(std::string_view text, std::size_t *consumed = nullptr);

// The numeric "C" locale, created on first use and kept to the end of the
// process; aborts when it can't be created.
locale_t cLocale();

}  // namespace rv::base
