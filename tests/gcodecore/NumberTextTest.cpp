/*
 * Checks number reading and writing in two ways: tables of chosen texts and values with known
 * results, and large generated sets compared with strtod_l and snprintf. The random generators
 * have fixed seeds, so a failure can be repeated. Further tests cover the exceptions, the count of
 * characters read, and errno, which the conversions must leave as they found it.
 */
#include <gtest/gtest.h>

#include "gcodecore/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rvsvgcore;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string fixed(int precision, double value)
{
    std::string text;
    formatFixed(text, precision, value);
    return text;
}

std::string shortest(double value)
{
    std::string text;
    formatShortest(text, value);
    return text;
}

// What the C library writes; valid as a reference while the process locale is "C".
std::string printed(const char *format, int precision, double value)
{
    // The format has to take an int precision and then a double, as "%.*f" does. The generated
    // values stay below about 1e12 with at most 15 decimals, so the buffer is never the limit.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, precision, value);
    return buffer;
}

// An exception of another type is not caught here; it leaves the helper and fails the calling
// test.
template <typename Exception, typename Call> void expectThrowWithMessage(Call call, const char *message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const Exception &error) {
        EXPECT_STREQ(error.what(), message);
    }
}

// Comparing bytes tells -0.0 from 0.0, which == would not. NaNs count as equal whatever their
// bits, since their payload is of no interest.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

// The count includes leading white space: "  12.5e3xyz" gives 2 + 6 = 8. An exponent without
// digits is given back, so "1e+" reads 1 and consumes one character. If no number follows, the
// count is 0 even after white space, which is how callers tell a failure from a real zero.
TEST(ParseNumber, ReadsTheLongestNumberLikeTheCLibrary)
{
    struct Case
    {
        const char *text;
        double value;
        std::uint64_t consumed;
        bool outOfRange;
    };
    const Case cases[] = {
        {"  12.5e3xyz", 12500.0, 8, false},
        {"1e", 1.0, 1, false},
        {"1e+", 1.0, 1, false},
        {"1,5", 1.0, 1, false},
        {".", 0.0, 0, false},
        {"-", 0.0, 0, false},
        {"", 0.0, 0, false},
        {"   ", 0.0, 0, false},
        {".5", 0.5, 2, false},
        {"5.", 5.0, 2, false},
        {"-inf", -kInf, 4, false},
        {"0x1p4", 16.0, 5, false},
        {"N10", 0.0, 0, false},
        {"1e400", kInf, 5, false},
        {"\t\n\v\f\r +7", 7.0, 8, false},
        {"0.001", 0.001, 5, false},
        {"-2.5E-1;", -0.25, 7, false},
        {"000123", 123.0, 6, false},
        {"1e22", 1e22, 4, false},
        {"3e30", 3e30, 4, false},
        {"Infinity", kInf, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedNumber parsed = parseNumber(c.text);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.consumed, c.consumed);
        EXPECT_EQ(parsed.outOfRange, std::string_view(c.text) == "1e400");
    }
}

TEST(ParseNumber, KeepsTheSignOfZeroAndReadsNotANumber)
{
    const ParsedNumber negativeZero = parseNumber("-0");
    EXPECT_EQ(negativeZero.consumed, 2u);
    EXPECT_EQ(negativeZero.value, 0.0);
    // The equality above holds for either zero, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(negativeZero.value));

    const ParsedNumber notANumber = parseNumber("nan(123)x");
    EXPECT_TRUE(std::isnan(notANumber.value));
    // The bracketed text belongs to the NaN: 3 letters and 5 characters in "(123)" make 8, and the
    // x is left.
    EXPECT_EQ(notANumber.consumed, 8u);
}

TEST(ParseNumber, FlagsUnderflowAndKeepsErrno)
{
    // strtod reports underflow by setting errno, so a marker value shows whether parseNumber lets
    // that through. The caller learns of it from outOfRange instead.
    errno = EDOM;
    const ParsedNumber tiny = parseNumber("1e-400");
    EXPECT_TRUE(tiny.outOfRange);
    EXPECT_EQ(tiny.value, 0.0);
    EXPECT_EQ(tiny.consumed, 6u);
    EXPECT_EQ(errno, EDOM);
}

// Texts where taking only the leading digits could round the wrong way. 9007199254740993 is 2^53 +
// 1, exactly halfway between two doubles. The last text lies just below the point where rounding
// would give infinity instead of the largest double.
TEST(ParseNumber, LongDigitStringsConvertLikeStrtod)
{
    const char *texts[] = {"1.23456789012345678901234", "123456789012345678901234",
        "0.000000000000000000000000123456789012345678901234", "9007199254740993", "2.2250738585072011e-308",
        "179769313486231580793728971405301e276"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        char *end = nullptr;
        const double expected = strtod_l(text, &end, cLocale());
        const ParsedNumber parsed = parseNumber(text);
        EXPECT_TRUE(sameDouble(parsed.value, expected));
        EXPECT_EQ(parsed.consumed, static_cast<std::uint64_t>(end - text));
    }
}

TEST(ParseNumber, AgreesWithStrtodOverGeneratedTexts)
{
    std::mt19937_64 random(20261216);
    // Gives a number from 0 to below - 1, so pick(2) is a coin toss and the argument must not be
    // zero.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (pick(3) == 0)
            text += pick(2) ? '-' : '+';
        // A quarter of the texts may have up to 25 digits, more than a double can hold, and none
        // at all is possible as well.
        const int integerDigits = pick(4) == 0 ? pick(26) : pick(8);
        for (int d = 0; d < integerDigits; ++d)
            text += static_cast<char>('0' + (d == 0 && pick(4) == 0 ? 0 : pick(10)));
        if (pick(2)) {
            text += '.';
            const int fractionDigits = pick(4) == 0 ? pick(26) : pick(10);
            for (int d = 0; d < fractionDigits; ++d)
                text += static_cast<char>('0' + pick(10));
        }
        if (pick(2)) {
            text += pick(2) ? 'e' : 'E';
            if (pick(2))
                text += pick(2) ? '-' : '+';
            // A third of the exponents run up to 399, enough to cause both overflow and underflow.
            text += std::to_string(pick(3) == 0 ? pick(400) : pick(40));
        }
        // Mostly a tail at which reading has to stop, but after a lone 0 it forms the hexadecimal
        // number 0x1.
        if (pick(2))
            text += "x1";

        char *end = nullptr;
        // strtod_l sets errno only on an error, so a value left from an earlier round would look
        // like a range error.
        errno = 0;
        const double expected = strtod_l(text.c_str(), &end, cLocale());
        const bool rangeError = errno == ERANGE;
        const auto expectedConsumed = static_cast<std::uint64_t>(end - text.c_str());
        const ParsedNumber parsed = parseNumber(text);
        ASSERT_EQ(parsed.consumed, expectedConsumed) << text;
        // Without a number, only the consumed count has to agree.
        if (expectedConsumed == 0)
            continue;
        ASSERT_TRUE(sameDouble(parsed.value, expected)) << text;
        ASSERT_EQ(parsed.outOfRange, rangeError) << text;
    }
}

// 1e39 and 1e-50 would fit a double but lie outside the range of float, so stof has to check its
// own limits.
TEST(StodStof, ThrowTheStandardExceptions)
{
    expectThrowWithMessage<std::out_of_range>([] { rvsvgcore::stod("1e400"); }, "stod: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { rvsvgcore::stod("x1"); }, "stod: no conversion");
    expectThrowWithMessage<std::out_of_range>([] { rvsvgcore::stof("1e39"); }, "stof: out of range");
    expectThrowWithMessage<std::out_of_range>([] { rvsvgcore::stof("1e-50"); }, "stof: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { rvsvgcore::stof("abc"); }, "stof: no conversion");
}

// The index counts from the start of the text, white space included: "  -1.5e2 rest" gives 2 + 6 =
// 8. In the rounding case the text lies just above 1 + 2^-24, halfway between two floats. Read as
// a double first, it would become exactly that halfway value and then round to even, giving 1.
TEST(StodStof, ReportTheConsumedCount)
{
    std::size_t index = 0;
    EXPECT_EQ(rvsvgcore::stof(" 7", &index), 7.0f);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(rvsvgcore::stod("  -1.5e2 rest", &index), -150.0);
    EXPECT_EQ(index, 8u);
    // A direct single-precision conversion, not a narrowed double (which would round twice).
    EXPECT_EQ(rvsvgcore::stof("1.00000005960464477539062501"), std::nextafter(1.0f, 2.0f));

    EXPECT_EQ(tryParseNumber("2.5", &index), 2.5);
    EXPECT_EQ(index, 3u);
    // A number out of range and a text without a number both give an empty result, so the caller
    // cannot tell them apart.
    EXPECT_FALSE(tryParseNumber("1e999"));
    EXPECT_FALSE(tryParseNumber("-"));
}

// Exact ties go to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38. 2.675 is no tie, as
// the nearest double lies slightly below it, hence 2.67. A negative value that rounds to zero
// keeps its minus sign.
TEST(FormatFixed, WritesWhatPrintfWritesInTheCLocale)
{
    struct Case
    {
        int precision;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {2, 1.5, "1.50"},
        {0, 2.5, "2"},
        {0, 3.5, "4"},
        {0, 0.5, "0"},
        {0, -0.5, "-0"},
        {2, 0.125, "0.12"},
        {2, 0.375, "0.38"},
        {2, 2.675, "2.67"},
        {1, 0.25, "0.2"},
        {5, -0.0, "-0.00000"},
        {2, -0.001, "-0.00"},
        {3, 1e-10, "0.000"},
        {15, 0.1, "0.100000000000000"},
        {0, 123456789.0, "123456789"},
        {2, 1e20, "100000000000000000000.00"},
        {20, 1.5, "1.50000000000000000000"},
        {2, kInf, "inf"},
        {2, -kInf, "-inf"},
        {2, std::nan(""), "nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixed(c.precision, c.value), c.text);
    }
}

TEST(FormatFixed, AgreesWithPrintfOverGeneratedValues)
{
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Spreads the values evenly over powers of ten from 1e-12 to 1e12; a plain uniform draw
        // would hardly ever give small ones.
        const double magnitude = std::pow(10.0, unit(random) * 24.0 - 12.0);
        values.push_back(unit(random) * magnitude);
        // Dyadic values are exact decimal ties at some precision; their neighbours are near-ties.
        const double dyadic
            = std::ldexp(static_cast<double>(random() % 2000001), -static_cast<int>(random() % 20));
        values.push_back(dyadic);
        values.push_back(std::nextafter(dyadic, kInf));
        values.push_back(std::nextafter(dyadic, -kInf));
        // Values that passed through a float have short binary fractions, so they may also end
        // exactly on a tie.
        values.push_back(static_cast<double>(static_cast<float>(unit(random) * 2000.0 - 1000.0)));
    }
    for (const double value : values) {
        for (int precision = 0; precision <= 15; ++precision) {
            ASSERT_EQ(fixed(precision, value), printed("%.*f", precision, value))
                << precision << " " << value;
            ASSERT_EQ(fixed(precision, -value), printed("%.*f", precision, -value))
                << precision << " " << -value;
        }
    }
}

// The exponent form starts below 1e-4 and from 1e6 on, judged after rounding to six digits:
// 999999.5 rounds up to 1000000 and is therefore written 1e+06. Trailing zeros are dropped, ties
// go to the even digit, and negative zero keeps its sign.
TEST(FormatShortest, WritesSixSignificantDigits)
{
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0.00001, "1e-05"},
        {123456789.0, "1.23457e+08"},
        {999999.5, "1e+06"},
        {0.0, "0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1234.5678, "1234.57"},
        {0.000123456789, "0.000123457"},
        {1e6, "1e+06"},
        {123456.5, "123456"},
        {123457.5, "123458"},
        {1234.125, "1234.12"},
        {100.0, "100"},
        {-0.0, "-0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortest(c.value), c.text);
    }
}

TEST(FormatShortest, AgreesWithPrintfOverGeneratedValues)
{
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        // Magnitudes from 1e-7 to 1e7 cross both points where the text changes to the exponent
        // form.
        const double magnitude = std::pow(10.0, unit(random) * 14.0 - 7.0);
        const double values[] = {unit(random) * magnitude,
            std::ldexp(static_cast<double>(random() % 20000001), -static_cast<int>(random() % 12)),
            static_cast<double>(static_cast<float>(unit(random) * 200.0))};
        for (const double value : values) {
            ASSERT_EQ(shortest(value), printed("%.*g", 6, value)) << value;
            ASSERT_EQ(shortest(-value), printed("%.*g", 6, -value)) << -value;
        }
    }
}

TEST(FormatGeneral, WritesTheGeneralConversion)
{
    EXPECT_EQ(formatGeneral(3, 1234.5), "1.23e+03");
    EXPECT_EQ(formatGeneral(6, 2.5), "2.5");
    EXPECT_EQ(formatGeneral(10, 1.0 / 3.0), "0.3333333333");
    // Cut to 63 characters.
    const std::string cut = formatGeneral(100, std::ldexp(1.0, -100));
    // 2^-100 has 70 significant digits, so with its point and exponent the full text would take 75
    // characters. The cut keeps the leading digits, and the exponent falls away.
    EXPECT_EQ(cut.size(), 63u);
    EXPECT_EQ(cut.substr(0, 12), "7.8886090522");
}

// Values up to 0.005 in size are written as 0 whatever the precision: 0.004 gives 0 even with 7
// decimals, while -0.006 is kept. The limit is 0.005 as a float, which is 0.004999999888241291, so
// that value gives 0 but the slightly larger 0.0049999999 is rounded to 0.005. Trailing zeros go
// only from the decimals, so 100 stays 100.
TEST(FormatCoordinate, TrimsAndNeverWritesMinusZero)
{
    struct Case
    {
        int precision;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {5, 12.5, "12.5"},
        {5, 100.0, "100"},
        {5, 0.003, "0"},
        {7, 0.003, "0"},
        {5, -0.004, "0"},
        {5, -0.006, "-0.006"},
        {5, 12.345678, "12.34568"},
        {7, 0.004, "0"},
        {7, 3.25, "3.25"},
        {5, -0.0, "0"},
        {5, 0.004999999888241291, "0"},
        {5, 0.0049999999, "0.005"},
        {5, -1.5, "-1.5"},
        {2, 10.0, "10"},
        {5, std::nan(""), "nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatCoordinate(c.precision, c.value), c.text);
    }
}

// formatShort rounds to four decimals and, unlike formatCoordinate, keeps the minus sign of a
// value that rounds to zero. formatFeed rounds to one decimal, with ties to the even digit, so
// 12.25 becomes 12.2.
TEST(FormatShortAndFeed, TrimTrailingZeros)
{
    EXPECT_EQ(formatShort(25.4f), "25.4");
    EXPECT_EQ(formatShort(8.5f), "8.5");
    EXPECT_EQ(formatShort(3.0f), "3");
    EXPECT_EQ(formatShort(-0.00001f), "-0");
    EXPECT_EQ(formatShort(0.12345f), "0.1235");
    EXPECT_EQ(formatFeed(1500.0), "1500");
    EXPECT_EQ(formatFeed(1500.5), "1500.5");
    EXPECT_EQ(formatFeed(0.04), "0");
    EXPECT_EQ(formatFeed(12.25), "12.2");
}

// Only the low 24 bits count: 0x12ABCDEF loses its top byte, and -1, with all bits set, gives
// white.
TEST(ColorToHex, WritesUpperCaseRgb)
{
    EXPECT_EQ(colorToHex(0xFF8000), "#FF8000");
    EXPECT_EQ(colorToHex(0x0A0B0C), "#0A0B0C");
    EXPECT_EQ(colorToHex(0), "#000000");
    EXPECT_EQ(colorToHex(0x12ABCDEF), "#ABCDEF");
    EXPECT_EQ(colorToHex(-1), "#FFFFFF");
}

TEST(NumberText, KeepsErrnoAcrossCLibraryConversions)
{
    // EDOM serves as a marker that range errors inside the C library would overwrite with ERANGE.
    // It has to survive successful conversions and also one that ends in an exception.
    errno = EDOM;
    fixed(20, 1.5);
    formatGeneral(3, 1e300);
    EXPECT_THROW(rvsvgcore::stof("1e-50"), std::out_of_range);
    EXPECT_EQ(rvsvgcore::stof("2.5"), 2.5f);
    EXPECT_EQ(errno, EDOM);
}
