/*
 * Converts between numbers and text with fast paths that answer only when the result is certain.
 * Parsing reads a decimal into an integer mantissa and a power of ten, and goes to the C library
 * when one exact operation can't give the value. The fast writers scale the value to an integer,
 * round it, and lay out its digits; they return nullptr when they can't decide. Parsing through
 * the C library uses one shared "C" locale, while printing uses the process locale and repairs the
 * decimal point afterwards. The caller's errno survives these conversions.
 */
#include "base/NumberCore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace rv::base::numbercore {

namespace {

// 10^19 is the largest power of ten that fits in 64 bits, so the tables and the fast fixed writer
// end there.
constexpr int kMaxFastPrecision = 19;

constexpr std::array<std::uint64_t, kMaxFastPrecision + 1> powersOf(std::uint64_t base)
{
    std::array<std::uint64_t, kMaxFastPrecision + 1> powers {};
    std::uint64_t power = 1;
    for (auto &entry : powers) {
        entry = power;
        // For base 10 the multiplication after the last entry wraps. That is defined for unsigned
        // integers, and the wrapped value is never stored.
        power *= base;
    }
    return powers;
}

constexpr std::array<std::uint64_t, kMaxFastPrecision + 1> kPow10Int = powersOf(10);
constexpr std::array<std::uint64_t, kMaxFastPrecision + 1> kPow5 = powersOf(5);

// The two characters of each number 0 to 99, at twice its value: 47 is at indexes 94 and 95. One
// division by 100 then yields two digits.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs {};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Integers up to this bound convert to double without rounding.
constexpr std::uint64_t kTwoPow53 = std::uint64_t {1} << 53;

// Keeps the caller's errno intact around a C-library call while telling
// whether that call reported a range error.
class ErrnoGuard
{
public:
    ErrnoGuard()
        : saved_(errno)
    {
        // The C library sets errno on a range error but doesn't clear it on success, so an older
        // ERANGE would look like a new one.
        errno = 0;
    }
    ~ErrnoGuard() { errno = saved_; }
    ErrnoGuard(const ErrnoGuard &) = delete;
    ErrnoGuard &operator=(const ErrnoGuard &) = delete;

    bool rangeError() const { return errno == ERANGE; }

private:
    int saved_;
};

// A terminated copy of a text for the C library: on the stack unless it is long.
class TerminatedCopy
{
public:
    explicit TerminatedCopy(std::string_view text)
    {
        // Strictly less, to leave a byte for the terminator.
        if (text.size() < sizeof(small_)) {
            std::memcpy(small_, text.data(), text.size());
            small_[text.size()] = '\0';
            text_ = small_;
            return;
        }
        large_.assign(text);
        text_ = large_.c_str();
    }
    // text_ may point into this object's own small_, so a copied object would point into the
    // source.
    TerminatedCopy(const TerminatedCopy &) = delete;
    TerminatedCopy &operator=(const TerminatedCopy &) = delete;

    const char *c_str() const { return text_; }

private:
    char small_[64];
    std::string large_;
    const char *text_ = nullptr;
};

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters that may belong to an inf, nan or hexadecimal spelling.
bool isSpellingChar(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(' || c == ')' || c == '+'
        || c == '-' || c == '.' || c == '_';
}

// Converts the longest number at the start of the text, with nothing consumed when there is none.
// The range error is read into the result before the guard's destructor restores errno.
NumberPrefix convertWithCLibrary(std::string_view text)
{
    const TerminatedCopy copy(text);
    const ErrnoGuard guard;
    char *end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale());
    const auto consumed = static_cast<std::size_t>(end - copy.c_str());
    if (consumed == 0)
        return {};
    return {value, consumed, guard.rangeError()};
}

// The number is mantissa × 10^exponent, with the sign apart. "-12.50e3" gives mantissa 1250,
// exponent -2 + 3 = 1, and length 8. When truncated is set, digits were dropped and the mantissa
// is only approximate.
struct DecimalText
{
    std::uint64_t mantissa = 0;
    std::int64_t exponent = 0;
    std::size_t length = 0;
    bool truncated = false;
    bool negative = false;
};

// Reads sign, digits, fraction and exponent; length 0 when there is no digit.
DecimalText readDecimal(std::string_view text)
{
    DecimalText decimal;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        decimal.negative = text[i] == '-';
        ++i;
    }
    int digits = 0;
    int significant = 0;
    const auto takeDigit = [&](int digit, bool fraction) {
        ++digits;
        // Leading zeros don't use up the 19 places, which is as many digits as surely fit in 64
        // bits. They still move the exponent after the point: "0.005" becomes 5 × 10^-3.
        if (significant < 19 && (decimal.mantissa != 0 || digit != 0)) {
            decimal.mantissa = decimal.mantissa * 10 + static_cast<std::uint64_t>(digit);
            ++significant;
        } else if (significant >= 19) {
            decimal.truncated = true;
            // A dropped integer digit still makes the number ten times larger; a dropped fraction
            // digit changes no place value.
            if (!fraction)
                ++decimal.exponent;
            return;
        }
        if (fraction)
            --decimal.exponent;
    };
    for (; i < text.size() && isDigit(text[i]); ++i)
        takeDigit(text[i] - '0', false);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            takeDigit(text[i] - '0', true);
    }
    if (digits == 0)
        return {};
    decimal.length = i;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        // Without a digit after it, the "e" isn't part of the number: "1e+" has length 1.
        if (j < text.size() && isDigit(text[j])) {
            std::int64_t exponent = 0;
            for (; j < text.size() && isDigit(text[j]); ++j) {
                // The exponent stops growing before it could overflow, at no more than nine
                // digits, but the remaining digits are still consumed.
                if (exponent < 100000000)
                    exponent = exponent * 10 + (text[j] - '0');
            }
            decimal.exponent += negativeExponent ? -exponent : exponent;
            decimal.length = j;
        }
    }
    return decimal;
}

// The exact double for mantissa × 10^exponent when one correctly rounded
// operation gives it; empty otherwise.
std::optional<double> exactDecimalValue(std::uint64_t mantissa, std::int64_t exponent)
{
    // A mantissa up to 2^53 and powers of ten up to 10^22 are exact doubles, so a single
    // multiplication or division rounds just once and is correct.
    if (mantissa > kTwoPow53)
        return std::nullopt;
    const double m = static_cast<double>(mantissa);
    if (exponent >= 0 && exponent <= 22)
        return m * kExactPowersOfTen[exponent];
    if (exponent >= -22 && exponent < 0)
        return m / kExactPowersOfTen[-exponent];
    if (exponent >= 23 && exponent <= 37) {
        // Moves the surplus power into the mantissa while the product stays within 2^53: 3e25
        // becomes 3000 × 1e22, again with one rounding.
        const std::uint64_t factor = kPow10Int[exponent - 22];
        if (mantissa <= kTwoPow53 / factor)
            return static_cast<double>(mantissa * factor) * 1e22;
    }
    return std::nullopt;
}

NumberPrefix parseDecimal(std::string_view text)
{
    const DecimalText decimal = readDecimal(text);
    if (decimal.length == 0)
        return {};
    if (!decimal.truncated) {
        std::optional<double> magnitude;
        // Zero is zero whatever its exponent, so "0e999" needs no conversion. The negation below
        // keeps the sign of "-0".
        if (decimal.mantissa == 0)
            magnitude = 0.0;
        else
            magnitude = exactDecimalValue(decimal.mantissa, decimal.exponent);
        if (magnitude)
            return {decimal.negative ? -*magnitude : *magnitude, decimal.length, false};
    }
    // Only the part readDecimal accepted is handed over, so both routes consume the same
    // characters.
    NumberPrefix parsed = convertWithCLibrary(text.substr(0, decimal.length));
    parsed.consumed = decimal.length;
    return parsed;
}

unsigned bitWidth(unsigned __int128 n)
{
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0)
        return 64 + static_cast<unsigned>(std::bit_width(high));
    return static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(n)));
}

// Compares magnitude × 10^precision exactly with rounded + 0.5: the sign of the
// result, or empty when the numbers do not fit the 128-bit comparison.
std::optional<int> compareWithHalf(double magnitude, int precision, std::uint64_t rounded)
{
    // Splits the double into significand × 2^exponent. A normal number has an implied bit 52; zero
    // and subnormals lack it and share the exponent -1074.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t significand = bits & ((std::uint64_t {1} << 52) - 1);
    int exponent = -1074;
    if (biasedExponent != 0) {
        significand |= std::uint64_t {1} << 52;
        exponent = biasedExponent - 1075;
    }
    // magnitude × 10^p vs (2·rounded + 1) / 2  <=>  significand × 5^p × 2^(exponent + p + 1) vs 2·rounded + 1
    unsigned __int128 lhs = static_cast<unsigned __int128>(significand) * kPow5[precision];
    unsigned __int128 rhs = static_cast<unsigned __int128>(rounded) * 2 + 1;
    const int shift = exponent + precision + 1;
    // The power of two goes to whichever side keeps both integers, so nothing is lost. For 0.125
    // at precision 2 and rounded 12, the left is 2^52 × 25 and the right 25 shifted by 52: equal,
    // an exact tie. A shift that could pass 127 bits gives no answer.
    if (shift >= 0) {
        if (bitWidth(lhs) + static_cast<unsigned>(shift) > 127)
            return std::nullopt;
        lhs <<= shift;
    } else {
        if (bitWidth(rhs) + static_cast<unsigned>(-shift) > 127)
            return std::nullopt;
        rhs <<= -shift;
    }
    if (lhs == rhs)
        return 0;
    return lhs > rhs ? 1 : -1;
}

// Rounds magnitude × 10^precision (given as scaled, computed in double) to the
// nearest integer; near a half the exact value decides. Empty on an exact tie,
// which the C library settles. Always inlined: returned from a call, the
// optional went through memory and stalled every number written.
[[gnu::always_inline]] inline std::optional<std::uint64_t> roundScaled(
    double magnitude, int precision, double scaled)
{
    // The callers' scaled values are non-negative and below 2^63: truncating
    // to an integer is the floor, without a call to the C library's.
    const auto rounded = static_cast<std::uint64_t>(scaled);
    const double whole = static_cast<double>(rounded);
    const double fraction = scaled - whole;
    // The bound exceeds the rounding error of the scaled product. Farther from a half than that,
    // the computed fraction is on the same side as the exact one, and the costly comparison is
    // skipped.
    if (std::fabs(fraction - 0.5) > 0x1p-52 * scaled + std::numeric_limits<double>::denorm_min())
        return fraction > 0.5 ? rounded + 1 : rounded;
    const std::optional<int> side = compareWithHalf(magnitude, precision, rounded);
    if (!side || *side == 0)
        return std::nullopt;
    return *side > 0 ? rounded + 1 : rounded;
}

// The body of writeDigitsBackwards, which the writers here call inline.
char *digitsBackwards(char *end, std::uint64_t n, int minDigits)
{
    // Writes towards lower addresses from one past the last digit and returns the first. Zero
    // gives "0", and 7 with minDigits 3 gives "007". There is no terminator.
    char *p = end;
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[(n % 100) * 2], 2);
        n /= 100;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[n * 2], 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    while (end - p < minDigits)
        *--p = '0';
    return p;
}

std::size_t countLeadingBlanks(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && isBlank(text[count]))
        ++count;
    return count;
}

// Turns the first occurrence of the process locale's decimal point back into ".".
std::size_t repairDecimalPoint(char *text, std::size_t length)
{
    // snprintf follows the process locale, so "3,14" must become "3.14". A separator of several
    // bytes also shortens the text; the terminator isn't moved, so only the returned length marks
    // the end.
    const char *separator = localeconv()->decimal_point;
    if (!separator)
        return length;
    const std::size_t separatorLength = std::strlen(separator);
    if (separatorLength == 0 || std::strcmp(separator, ".") == 0)
        return length;
    const std::string_view view(text, length);
    const std::size_t at = view.find(std::string_view(separator, separatorLength));
    if (at == std::string_view::npos)
        return length;
    text[at] = '.';
    std::memmove(text + at + 1, text + at + separatorLength, length - at - separatorLength);
    return length - (separatorLength - 1);
}

}  // namespace

char *writeFixedFast(char *buffer, int precision, double value, FractionZeros zeros, std::uint64_t *digits)
{
    if (precision < 0 || precision > kMaxFastPrecision)
        return nullptr;
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * kExactPowersOfTen[precision];
    // Written as a negated test so that NaN, which fails every comparison, is turned away along
    // with infinity. Below 1e15 the scaled double still has fraction bits to round by.
    if (!(value == 0.0 || scaled < 1e15))
        return nullptr;
    const std::optional<std::uint64_t> rounded = roundScaled(magnitude, precision, scaled);
    if (!rounded)
        return nullptr;
    // The caller gets the whole scaled integer, before any zeros are dropped: 1.5 at precision 3
    // gives 1500.
    if (digits)
        *digits = *rounded;

    // The zeros a trimmed text drops are taken off the fraction's digits
    // rather than off the text once written.
    std::uint64_t fraction = *rounded % kPow10Int[precision];
    int fractionDigits = precision;
    // 1.25 at precision 3 has the fraction 250, which becomes 25 with two digits. A fraction of 0
    // leaves no digits, and then no point is written either.
    if (zeros == FractionZeros::Drop) {
        if (fraction == 0)
            fractionDigits = 0;
        for (; fractionDigits > 0 && fraction % 10 == 0; --fractionDigits)
            fraction /= 10;
    }
    // The text (at most 22 characters: a sign, "0." and 19 decimals, or a
    // sign and 16 digits) ends at kFixedCopy into a buffer twice that long,
    // so that a copy of a fixed kFixedCopy characters takes all of it.
    constexpr std::size_t kFixedCopy = 32;
    static_assert(kFixedCopy <= kFastTextCapacity);
    char text[2 * kFixedCopy];
    char *const end = text + kFixedCopy;
    char *p = end;
    if (fractionDigits > 0) {
        // Padding to fractionDigits keeps the zeros after the point: 1.05 at precision 2 has the
        // fraction 5, written "05".
        p = digitsBackwards(p, fraction, fractionDigits);
        *--p = '.';
    }
    p = digitsBackwards(p, *rounded / kPow10Int[precision], 1);
    // The sign bit, not a comparison with 0, so -0.0 and negative values that round to zero keep
    // their minus.
    if (std::signbit(value))
        *--p = '-';
    // All 32 characters are written however short the text is, so the buffer must have room for
    // them. Those past the returned end are leftovers, not a terminator.
    std::memcpy(buffer, p, kFixedCopy);
    return buffer + (end - p);
}

// Writes up to six significant digits without trailing zeros, in plain notation only. Returns the
// end of the text, unterminated, or nullptr when the value is out of range or is an exact tie.
char *writeShortestFast(char *buffer, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e6))
        return nullptr;
    // Finds the decimal exponent, so that scaling by 10^(5 - exponent) leaves six integer digits:
    // 1234.5 has exponent 3 and scales to 123450.
    int exponent = 5;
    while (exponent > -5
        && magnitude < (exponent >= 0 ? kExactPowersOfTen[exponent] : 1.0 / kExactPowersOfTen[-exponent]))
        --exponent;
    const int precision = 5 - exponent;
    const std::optional<std::uint64_t> roundedValue
        = roundScaled(magnitude, precision, magnitude * kExactPowersOfTen[precision]);
    if (!roundedValue || *roundedValue < 100000)
        return nullptr;
    std::uint64_t rounded = *roundedValue;
    // Rounding can carry into a seventh digit: 99.99996 scales to 1000000, which becomes 100000
    // with exponent 2 and prints as "100".
    if (rounded >= 1000000) {
        rounded /= 10;
        ++exponent;
    }
    // Checked after the carry, which can move a value either way: 999999.7 leaves the range here,
    // while 0.00009999999 enters it as 0.0001.
    if (exponent < -4 || exponent > 5)
        return nullptr;

    char digits[6];
    digitsBackwards(digits + 6, rounded, 6);
    int significant = 6;
    // Stops at the first digit at the latest, since a rounded value of at least 100000 never
    // starts with 0.
    while (digits[significant - 1] == '0')
        --significant;

    char *p = buffer;
    if (std::signbit(value))
        *p++ = '-';
    if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        // Integer places are copied with their zeros, even those not counted as significant, so
        // 1200 isn't cut to "12".
        std::memcpy(p, digits, static_cast<std::size_t>(integerDigits));
        p += integerDigits;
        if (significant > integerDigits) {
            *p++ = '.';
            std::memcpy(p, digits + integerDigits, static_cast<std::size_t>(significant - integerDigits));
            p += significant - integerDigits;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        // Writes -exponent - 1 zeros: 0.00123 has exponent -3 and gets two before "123".
        for (int zero = 1; zero < -exponent; ++zero)
            *p++ = '0';
        std::memcpy(p, digits, static_cast<std::size_t>(significant));
        p += significant;
    }
    return p;
}

// The format must take an int precision and then a double, as "%.*f" does, and capacity must be at
// least 1. The returned end is the start of the buffer when printing fails.
char *writePrinted(char *buffer, std::size_t capacity, const char *format, int precision, double value)
{
    int written = 0;
    {
        const ErrnoGuard guard;
        written = std::snprintf(buffer, capacity, format, precision, value);
    }
    if (written < 0)
        return buffer;
    // snprintf returns the length the full text would need, so a cut text is measured by what the
    // buffer holds, less the terminator.
    const std::size_t length = std::min(static_cast<std::size_t>(written), capacity - 1);
    return buffer + repairDecimalPoint(buffer, length);
}

}  // namespace rv::base::numbercore

namespace rv::base {

using namespace numbercore;

// The caller must provide room before end for minDigits or the number's own digits, up to 20,
// whichever is more.
char *writeDigitsBackwards(char *end, std::uint64_t n, int minDigits)
{
    return digitsBackwards(end, n, minDigits);
}

locale_t cLocale()
{
    // Created once, on first use, even with several threads, and kept for the life of the process.
    // Failure ends the program, so callers needn't check for a null locale.
    static const locale_t locale = [] {
        const locale_t created = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        if (created == static_cast<locale_t>(nullptr)) {
            std::fputs("text_engine: unable to create the C locale for number parsing\n", stderr);
            std::abort();
        }
        return created;
    }();
    return locale;
}

NumberPrefix parseNumberPrefix(std::string_view text)
{
    const std::size_t blanks = countLeadingBlanks(text);
    const std::string_view number = text.substr(blanks);
    const std::size_t signLength = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;

    NumberPrefix parsed;
    // Empty text or a lone sign gives '\0', which takes the decimal route and consumes nothing.
    const char first = signLength < number.size() ? number[signLength] : '\0';
    const bool hexadecimal = first == '0' && signLength + 1 < number.size()
        && (number[signLength + 1] == 'x' || number[signLength + 1] == 'X');
    if (first == 'I' || first == 'N' || first == 'i' || first == 'n' || hexadecimal) {
        std::size_t length = 0;
        // The slice may take in too much, as the C library finds the real end: "0x1Fz" is passed
        // whole, but only "0x1F" is consumed.
        while (length < number.size() && isSpellingChar(number[length]))
            ++length;
        parsed = convertWithCLibrary(number.substr(0, length));
    } else {
        parsed = parseDecimal(number);
    }
    // Blanks count only in front of a number; blank text alone still reports 0 consumed.
    if (parsed.consumed != 0)
        parsed.consumed += blanks;
    return parsed;
}

// Skips no blanks and knows no inf, nan or hexadecimal: " 5" consumes nothing, and "0x10" reads as
// 0 with one character consumed.
NumberPrefix parseDecimalFast(std::string_view text)
{
    return parseDecimal(text);
}

FloatPrefix parseFloatPrefix(std::string_view text)
{
    // The double parse serves only to find where the number ends. The range error comes from the
    // float conversion below, so "1e39" reports one although it fits a double.
    const NumberPrefix parsed = parseNumberPrefix(text);
    if (parsed.consumed == 0)
        return {};
    const std::size_t blanks = countLeadingBlanks(text);
    // A direct single-precision conversion: narrowing the double could round twice.
    const TerminatedCopy copy(text.substr(blanks, parsed.consumed - blanks));
    const ErrnoGuard guard;
    const float value = strtof_l(copy.c_str(), nullptr, cLocale());
    return {value, parsed.consumed, guard.rangeError()};
}

}  // namespace rv::base
