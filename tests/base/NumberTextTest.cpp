/*
 * Holds the number writers and readers to what the C library does in the "C" locale, by tables of
 * exact texts and by comparison with snprintf and strtod_l over generated values. Small helpers
 * turn each writer's output into a string, and expectWrittenTexts runs once in a plain test and
 * once under the CommaLocale fixture, which shows that the texts don't follow the process locale.
 * Comparisons with snprintf stay in plain tests, because their reference would otherwise contain
 * commas. The random engines have fixed seeds, so a failure can be repeated. The hook test works
 * on global state and has to reset it itself.
 */
#include "rvtest/CommaLocale.h"

#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rv::base;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string shortestText(double value)
{
    // The string is built from the buffer and the call's result, so the text needs no terminating
    // NUL.
    char buffer[64];
    return {buffer, formatShortest(buffer, value)};
}

std::string appendedShortest(double value)
{
    std::string text;
    appendShortest(text, value);
    return text;
}

std::string fixedText(double value)
{
    // The largest doubles have 309 digits before the point, so fixed notation needs far more room
    // than the shortest form above.
    char buffer[512];
    return {buffer, writeFixed(buffer, value)};
}

std::string fixedDecimals(int decimals, double value)
{
    std::string text;
    appendFixedDecimals(text, decimals, value);
    return text;
}

std::string general(int precision, double value)
{
    std::string text;
    appendGeneral(text, precision, value);
    return text;
}

// What the C library writes; valid as a reference while the process locale is "C".
std::string printed(const char *format, int precision, double value)
{
    // The longest text asked for by the tests has a sign, at most 309 integer digits, a point and
    // 19 decimals, which fits; snprintf would cut a longer one.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, precision, value);
    return buffer;
}

// "%.*f" with the fraction's trailing zeros and then a trailing point removed.
std::string trimmedPrinted(int precision, double value)
{
    std::string text = printed("%.*f", precision, value);
    // Without a point the zeros belong to the integer: "10" must not become "1". Precision 0,
    // "inf" and "nan" end here.
    if (text.find('.') == std::string::npos)
        return text;
    // The point itself stops the search, so a position is always found: "100.00000" becomes "100."
    // and then "100", "12.50000" becomes "12.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

bool sameDouble(double a, double b)
{
    // Comparing bytes tells -0.0 from 0.0, which == would not. NaNs match whatever their sign or
    // payload.
    return std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b));
}

// Passes only if the call throws Exception, or a type derived from it, with exactly this message.
// Another type isn't caught here and reaches the test framework, which reports it as a failure.
template <typename Exception, typename Call> void expectThrowWithMessage(Call call, const char *message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const Exception &error) {
        EXPECT_STREQ(error.what(), message);
    }
}

struct HookCall
{
    // 0 for formatNumber and appendNumber, 1 for formatFixed and appendFixed, as the hook test
    // expects.
    int kind;
    double value;
};
// The hook receives no context argument, so recordHook can only leave what it saw in a global.
std::vector<HookCall> gHookCalls;

void recordHook(int kind, double value)
{
    gHookCalls.push_back({kind, value});
}

// Every written text of the module, checked in the C locale and again under a comma locale.
void expectWrittenTexts()
{
    struct ShortestCase
    {
        double value;
        const char *text;
    };
    // Six significant digits in the manner of %g: 0.0001 stays plain while 1e-5 takes an exponent,
    // and 999999.5 rounds up to seven integer digits and so becomes 1e+06. A NaN loses its sign,
    // an infinity keeps it.
    const ShortestCase shortest[] = {
        {0.0001, "0.0001"},
        {1e-5, "1e-05"},
        {123456.0, "123456"},
        {999999.5, "1e+06"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
        {-kInfinity, "-inf"},
        {kInfinity, "inf"},
        {1.5e10, "1.5e+10"},
    };
    // Three ways of writing must give the same text here. Negative zero is left out of the table
    // because they differ on it: appendShortest keeps the sign, the other two drop it.
    for (const ShortestCase &c : shortest) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortestText(c.value), c.text);
        EXPECT_EQ(appendedShortest(c.value), c.text);
        EXPECT_EQ(formatNumber(c.value, 6), c.text);
    }
    EXPECT_EQ(formatNumber(-0.0, 6), "0");
    EXPECT_EQ(shortestText(-0.0), "0");
    EXPECT_EQ(appendedShortest(-0.0), "-0");
    // The decimal exponent 3 is not below the precision 3, so the scientific form is chosen, as %g
    // does.
    EXPECT_EQ(formatNumber(1234.5, 3), "1.23e+03");
    EXPECT_EQ(formatNumber(0.5, 10), "0.5");
    EXPECT_EQ(formatNumber(-0.0, 3), "0");
    EXPECT_EQ(formatNumber(-kInfinity, 3), "-inf");
    EXPECT_EQ(formatNumber(std::nan(""), 3), "nan");

    struct FixedCase
    {
        double value;
        const char *text;
    };
    // Positive values get at least four significant digits: three decimals from 1 upwards, then
    // one more for each step down, so 0.5 has four and 0.00005 has eight. Zero and negative values
    // get six decimals whatever their size.
    const FixedCase fixed[] = {
        {2.5, "2.500"},
        {0.5, "0.5000"},
        {0.05, "0.05000"},
        {0.005, "0.005000"},
        {0.0005, "0.0005000"},
        {0.00005, "0.00005000"},
        {0.0, "0.000000"},
        {-1.5, "-1.500000"},
        {1234.5678, "1234.568"},
        {1e20, "100000000000000000000.000"},
        {std::nan(""), "nan"},
    };
    for (const FixedCase &c : fixed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedText(c.value), c.text);
    }
    EXPECT_EQ(formatFixed(2.5, "mm"), "2.500mm");
    // Text already in the string has to stay in front of the number.
    std::string appended = "x=";
    appendFixed(appended, 0.5);
    EXPECT_EQ(appended, "x=0.5000");
    EXPECT_EQ(formatFloatDefault(1.5), "1.500000");
    EXPECT_EQ(formatFloatDefault(-0.0), "-0.000000");

    struct DecimalsCase
    {
        int decimals;
        double value;
        const char *fixed;
        const char *trimmed;
    };
    // Trimming removes zeros only after a point, so 10 with no decimals stays "10". A small
    // negative value keeps its sign when it rounds to zero: -0.00001 gives "-0.0000" and, trimmed,
    // "-0".
    const DecimalsCase decimals[] = {
        {5, 12.5, "12.50000", "12.5"},
        {5, 100.0, "100.00000", "100"},
        {5, 12.345678, "12.34568", "12.34568"},
        {4, -0.00001, "-0.0000", "-0"},
        {3, 0.0004, "0.000", "0"},
        {0, 2.5, "2", "2"},
        {0, 10.0, "10", "10"},
        {1, 1500.5, "1500.5", "1500.5"},
        {2, 1e20, "100000000000000000000.00", "100000000000000000000"},
        {3, std::nan(""), "nan", "nan"},
        {3, -kInfinity, "-inf", "-inf"},
    };
    for (const DecimalsCase &c : decimals) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(formatFixedDecimals(c.decimals, c.value), c.fixed);
        std::string trimmed = "x=";
        appendFixedTrimmed(trimmed, c.decimals, c.value);
        EXPECT_EQ(trimmed, std::string("x=") + c.trimmed);
    }
    EXPECT_EQ(formatGeneral(3, 1234.5), "1.23e+03");
    EXPECT_EQ(formatGeneral(6, 2.5), "2.5");
    EXPECT_EQ(formatGeneral(6, -0.0), "-0");
    // 123456.5 lies exactly between two six-digit numbers and goes to the even one, as 0.25 does
    // at one digit.
    EXPECT_EQ(formatGeneral(6, 123456.5), "123456");
    EXPECT_EQ(formatGeneral(1, 0.25), "0.2");

    struct RoundTripCase
    {
        double value;
        const char *text;
    };
    // The digits grow only as far as reading back needs: 0.1 takes one, a third takes 16, and 0.1
    // + 0.2 takes all 17. Negative zero is written "0", so its sign doesn't survive the round
    // trip.
    const RoundTripCase roundTrips[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {210, "210"},
        {0.00001, "1e-05"},
        {1e20, "1e+20"},
        {-2.5, "-2.5"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        // Reading a subnormal back is a range error, so it keeps all 17 digits.
        {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
    };
    for (const RoundTripCase &c : roundTrips) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatRoundTrip(c.value), c.text);
    }

    EXPECT_EQ(formatInteger(0), "0");
    EXPECT_EQ(formatInteger(-42), "-42");
    EXPECT_EQ(formatInteger(1234567), "1234567");
    // The magnitude of the smallest value doesn't fit in a signed 64-bit integer, so a writer that
    // simply negated it would overflow.
    EXPECT_EQ(formatInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(formatInteger(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

}  // namespace

TEST(NumberText, WritesTheCLibraryTexts)
{
    expectWrittenTexts();
}

// Guards the next test: if snprintf wrote a point under this fixture, passing there would prove
// nothing about locales.
TEST_F(CommaLocale, TheCLibraryReallyWritesCommas)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5");
}

TEST_F(CommaLocale, NumberTextKeepsThePoint)
{
    expectWrittenTexts();
    EXPECT_EQ(parseNumberPrefix("2.5").value, 2.5);
    // A reader that followed the locale would expect a comma, stop at the point and consume one
    // character instead of 25.
    EXPECT_EQ(parseNumberPrefix("1.23456789012345678901234").consumed, 25u);
    EXPECT_EQ(rv::base::stod("-0.125"), -0.125);
    EXPECT_EQ(rv::base::stof("3.75"), 3.75f);
    EXPECT_EQ(parseFloatPrefix("0.5").value, 0.5f);
    EXPECT_EQ(fixedDecimals(2, 1.5), "1.50");
    // 20 decimals lie beyond the fast writer's 19, so this covers the point on the slower path as
    // well.
    EXPECT_EQ(fixedDecimals(20, 1.5), "1.50000000000000000000");
    EXPECT_EQ(general(3, 1234.5), "1.23e+03");
    EXPECT_EQ(general(6, 1.5e10), "1.5e+10");
    EXPECT_EQ(general(6, 0.1), "0.1");
    // 24 significant digits go through the C library.
    EXPECT_NEAR(parseNumberPrefix("1.23456789012345678901234").value, 1.2345678901234567, 1e-15);
    // Hexadecimal 1.8 is 1.5, and the binary exponent 1 doubles it to 3.
    EXPECT_EQ(parseNumberPrefix("0x1.8p1").value, 3.0);
}

TEST(NumberText, HookSeesShortestAndFixedNumbers)
{
    // Calls left by an earlier repetition of the test would shift the indices checked below.
    gHookCalls.clear();
    setNumberFormatHook(recordHook);
    formatNumber(1.5, 6);
    std::string text;
    appendNumber(text, 2.5);
    appendShortest(text, 3.5);
    formatFixed(4.5);
    appendFixed(text, 5.5);
    char buffer[512];
    writeFixed(buffer, 0.0);  // writeFixed itself is not hooked
    formatNumber(6.5, 3);
    // The hook is process-wide; left in place, it would go on recording numbers written by later
    // tests.
    setNumberFormatHook(nullptr);
    formatNumber(7.5, 6);

    // Four of the eight writes are seen. Missing are 3.5 from appendShortest, 0.0 from writeFixed,
    // 6.5 because its precision is 3, and 7.5, which was written after the hook was removed.
    ASSERT_EQ(gHookCalls.size(), 4u);
    EXPECT_EQ(gHookCalls[0].kind, 0);
    EXPECT_EQ(gHookCalls[0].value, 1.5);
    EXPECT_EQ(gHookCalls[1].kind, 0);
    EXPECT_EQ(gHookCalls[1].value, 2.5);
    EXPECT_EQ(gHookCalls[2].kind, 1);
    EXPECT_EQ(gHookCalls[2].value, 4.5);
    EXPECT_EQ(gHookCalls[3].kind, 1);
    EXPECT_EQ(gHookCalls[3].value, 5.5);
}

TEST(NumberText, ParsesTheLongestPrefixLikeTheCLibrary)
{
    struct Case
    {
        const char *text;
        double value;
        std::size_t consumed;
        bool outOfRange;
    };
    // Leading blanks count as consumed once a number follows, so "  12abc" gives 4, but blanks
    // alone give 0. An exponent without digits is left unread: "1e+" is 1 with one character used.
    // Out of range still consumes the whole number, with infinity or zero as its value.
    const Case cases[] = {
        {"  12abc", 12.0, 4, false},
        {"  12.5e3xyz", 12500.0, 8, false},
        {".", 0.0, 0, false},
        {"-", 0.0, 0, false},
        {"-.", 0.0, 0, false},
        {"+", 0.0, 0, false},
        {"", 0.0, 0, false},
        {"   ", 0.0, 0, false},
        {".5", 0.5, 2, false},
        {"5.", 5.0, 2, false},
        {"1e", 1.0, 1, false},
        {"1e+", 1.0, 1, false},
        {"1e5x", 100000.0, 3, false},
        {"1,5", 1.0, 1, false},
        {"0x1A", 26.0, 4, false},
        {"0x1p4", 16.0, 5, false},
        {"-inf", -kInfinity, 4, false},
        {"Infinity", kInfinity, 8, false},
        {"in", 0.0, 0, false},
        {"N10", 0.0, 0, false},
        {"\t\n\v\f\r +7", 7.0, 8, false},
        {"0.001", 0.001, 5, false},
        {"-2.5E-1;", -0.25, 7, false},
        {"000123", 123.0, 6, false},
        {"1e22", 1e22, 4, false},
        {"3e30", 3e30, 4, false},
        {"1e400", kInfinity, 5, true},
        {"1e-400", 0.0, 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const NumberPrefix parsed = parseNumberPrefix(c.text);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.consumed, c.consumed);
        EXPECT_EQ(parsed.outOfRange, c.outOfRange);
    }
}

TEST(NumberText, KeepsTheSignOfZeroAndReadsNotANumber)
{
    const NumberPrefix negativeZero = parseNumberPrefix("-0");
    // The sign bit has to be asked for, since -0.0 == 0.0 holds.
    EXPECT_TRUE(std::signbit(negativeZero.value));
    EXPECT_EQ(negativeZero.consumed, 2u);

    // The parenthesised characters belong to the NaN, so reading stops only at the x, after eight
    // characters.
    const NumberPrefix notANumber = parseNumberPrefix("nan(123)x");
    EXPECT_TRUE(std::isnan(notANumber.value));
    EXPECT_EQ(notANumber.consumed, 8u);
}

TEST(NumberText, LongDigitStringsConvertLikeStrtod)
{
    // Chosen for hard rounding. 9007199254740993 is 2^53 + 1, halfway between two doubles;
    // 2.2250738585072011e-308 falls between the largest subnormal and the smallest normal value;
    // the last text lies just below the point where rounding would give infinity.
    const char *texts[] = {"1234567890123456789012345", "1.23456789012345678901234",
        "123456789012345678901234", "0.000000000000000000000000123456789012345678901234", "9007199254740993",
        "2.2250738585072011e-308", "179769313486231580793728971405301e276"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        char *end = nullptr;
        // The locale is passed explicitly, so this reference, unlike snprintf's, doesn't depend on
        // the process locale.
        const double expected = strtod_l(text, &end, cLocale());
        const NumberPrefix parsed = parseNumberPrefix(text);
        EXPECT_TRUE(sameDouble(parsed.value, expected));
        EXPECT_EQ(parsed.consumed, static_cast<std::size_t>(end - text));
    }
}

TEST(NumberText, AgreesWithStrtodOverGeneratedTexts)
{
    std::mt19937_64 random(20261216);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // Each text has an optional sign, up to 25 integer digits, and perhaps a fraction, an exponent
    // and a tail. Every part can be missing, so texts such as "+." with no number in them come up
    // too.
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (pick(3) == 0)
            text += pick(2) ? '-' : '+';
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
            // One exponent in three may reach 399, which makes overflow and underflow frequent
            // enough to compare the range flag.
            text += std::to_string(pick(3) == 0 ? pick(400) : pick(40));
        }
        // The tail checks where reading stops. After a lone zero it forms "0x1", which is a
        // hexadecimal number and must be consumed whole.
        if (pick(2))
            text += "x1";

        char *end = nullptr;
        // strtod_l sets errno on a range error but doesn't clear it on success, so an old ERANGE
        // would be taken for a new one.
        errno = 0;
        const double expected = strtod_l(text.c_str(), &end, cLocale());
        const bool rangeError = errno == ERANGE;
        const auto expectedConsumed = static_cast<std::size_t>(end - text.c_str());
        const NumberPrefix parsed = parseNumberPrefix(text);
        ASSERT_EQ(parsed.consumed, expectedConsumed) << text;
        // Without a conversion only the extent is compared.
        if (expectedConsumed == 0)
            continue;
        ASSERT_TRUE(sameDouble(parsed.value, expected)) << text;
        ASSERT_EQ(parsed.outOfRange, rangeError) << text;
    }
}

// The float reading takes the double reading's extent and converts it
// directly; range errors are reported, never thrown.
TEST(NumberText, ReadsFloatsWithoutThrowing)
{
    struct Case
    {
        const char *text;
        float value;
        std::size_t consumed;
        bool outOfRange;
    };
    // The last text is 1 + 2^-24, the midpoint between 1 and the next float, plus a tiny excess.
    // Read as a double it loses the excess, and narrowing then rounds the tie to even, down to 1.
    // Only a direct conversion goes up.
    const Case cases[] = {
        {" 7", 7.0f, 2, false},
        {"1-2", 1.0f, 1, false},
        {"abc", 0.0f, 0, false},
        {".", 0.0f, 0, false},
        {"1e38", 1e38f, 4, false},
        {"1e39", std::numeric_limits<float>::infinity(), 4, true},
        {"1e-50", 0.0f, 5, true},
        // A direct single-precision conversion, not a narrowed double (which would round twice).
        {"1.00000005960464477539062501", std::nextafter(1.0f, 2.0f), 28, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const FloatPrefix parsed = parseFloatPrefix(c.text);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.consumed, c.consumed);
        EXPECT_EQ(parsed.outOfRange, c.outOfRange);
    }
}

TEST(NumberText, RangeErrorsAndThrowingForms)
{
    // EDOM serves as a marker: the conversions report range trouble with ERANGE, so finding EDOM
    // afterwards shows that the caller's errno was left as it was.
    errno = EDOM;
    EXPECT_FALSE(tryParseDouble("1e400"));
    EXPECT_FALSE(tryParseDouble("1e999"));
    EXPECT_FALSE(tryParseDouble("abc"));
    EXPECT_FALSE(tryParseDouble("-"));
    EXPECT_EQ(errno, EDOM);

    // A value no call below can yield, so an unwritten count would show.
    std::size_t used = 99;
    EXPECT_EQ(tryParseDouble(" 7.5;", &used), 7.5);
    // The count starts at the beginning of the text, blank included: " 7.5" is 4, and the
    // semicolon is left for the caller.
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(tryParseDouble("2.5", &used), 2.5);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(rv::base::stod("\t-3e2 ", &used), -300.0);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(rv::base::stod("  -1.5e2 rest", &used), -150.0);
    EXPECT_EQ(used, 8u);
    EXPECT_EQ(rv::base::stof(" 1e38", &used), 1e38f);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(rv::base::stof(" 7", &used), 7.0f);
    EXPECT_EQ(used, 2u);

    // The kind of exception tells the two failures apart: out_of_range when a number was read but
    // doesn't fit, including a float that underflows to zero, and invalid_argument when there was
    // no number at all.
    expectThrowWithMessage<std::out_of_range>([] { rv::base::stod("1e400"); }, "stod: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { rv::base::stod("abc"); }, "stod: no conversion");
    expectThrowWithMessage<std::invalid_argument>([] { rv::base::stod("x1"); }, "stod: no conversion");
    expectThrowWithMessage<std::out_of_range>([] { rv::base::stof("1e39"); }, "stof: out of range");
    expectThrowWithMessage<std::out_of_range>([] { rv::base::stof("1e-50"); }, "stof: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { rv::base::stof("."); }, "stof: no conversion");
    expectThrowWithMessage<std::invalid_argument>([] { rv::base::stof("abc"); }, "stof: no conversion");
}

// The fast decimal reader stops where a plain decimal number ends and reads
// neither blanks nor spelled-out values.
TEST(NumberText, FastDecimalReaderReadsOnlyADecimalAtTheStart)
{
    struct Case
    {
        const char *text;
        double value;
        std::size_t consumed;
    };
    // Unlike parseNumberPrefix, which skips blanks and reads "inf", this reader consumes nothing
    // for " 1" or "inf". An incomplete exponent is left over in both: "2E+" gives 2 and one
    // character.
    const Case cases[] = {
        {"12.5mm", 12.5, 4},
        {"1e", 1.0, 1},
        {"2E+", 2.0, 1},
        {"-.5e-1x", -0.05, 6},
        {"1-2", 1.0, 1},
        {"+7.", 7.0, 3},
        {" 1", 0.0, 0},
        {".", 0.0, 0},
        {"inf", 0.0, 0},
        {"", 0.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const NumberPrefix parsed = parseDecimalFast(c.text);
        EXPECT_EQ(parsed.consumed, c.consumed);
        // When nothing is consumed the value carries no meaning, so it isn't compared.
        if (c.consumed != 0) {
            EXPECT_EQ(parsed.value, c.value);
        }
        EXPECT_FALSE(parsed.outOfRange);
    }
    // Overflow still consumes the number up to its unit, so a caller can go on at "mm".
    const NumberPrefix huge = parseDecimalFast("1e999mm");
    EXPECT_EQ(huge.consumed, 5u);
    EXPECT_TRUE(huge.outOfRange);
    EXPECT_EQ(huge.value, kInfinity);
}

TEST(NumberText, FixedDecimalsWriteWhatPrintfWrites)
{
    struct Case
    {
        int decimals;
        double value;
        const char *text;
    };
    // Exact ties go to the even digit: 2.5 gives 2 but 3.5 gives 4, and 0.125 gives 0.12 but 0.375
    // gives 0.38. 2.675 is no tie, because the stored double is slightly smaller, hence 2.67.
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
        {2, kInfinity, "inf"},
        {2, -kInfinity, "-inf"},
        {2, std::nan(""), "nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedDecimals(c.decimals, c.value), c.text);
    }
}

// The fast fixed writer answers for precisions up to 19 and must agree with
// printf wherever it does; dyadic values are exact decimal ties at some
// precision, their neighbours near-ties.
TEST(NumberText, FixedDecimalsAgreeWithPrintfOverGeneratedValues)
{
    std::mt19937_64 random(15102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // Scales from 1e-20 to 1e10, so many values vanish at low precisions while others have ten
        // integer digits.
        const double magnitude = std::pow(10.0, unit(random) * 30.0 - 20.0);
        // An integer divided by a power of two up to 2^39. For example 1/8 = 0.125 is a tie at two
        // decimals, and its neighbours on either side must round down and up.
        const double dyadic
            = std::ldexp(static_cast<double>(random() % 2000001), -static_cast<int>(random() % 40));
        const double single = static_cast<double>(static_cast<float>(unit(random) * 2000.0 - 1000.0));
        for (const double value : {unit(random) * magnitude, dyadic, std::nextafter(dyadic, kInfinity),
                 std::nextafter(dyadic, -kInfinity), single}) {
            for (int precision = 0; precision <= 19; ++precision) {
                ASSERT_EQ(fixedDecimals(precision, value), printed("%.*f", precision, value))
                    << precision << " " << value;
                ASSERT_EQ(fixedDecimals(precision, -value), printed("%.*f", precision, -value))
                    << precision << " " << -value;
                // The fast writer drops the fraction's zeros from its digits, the C library's text by hand.
                for (const double signedValue : {value, -value}) {
                    std::string trimmed;
                    appendFixedTrimmed(trimmed, precision, signedValue);
                    ASSERT_EQ(trimmed, trimmedPrinted(precision, signedValue))
                        << precision << " " << signedValue;
                }
            }
        }
    }
}

// The value handed back with trimmed fixed text is, bit for bit, what reading
// the text gives, over the same kinds of values; text no plain decimal gives none.
TEST(NumberText, TrimmedFixedTextsValueIsWhatReadingItGives)
{
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, unit(random) * 22.0 - 12.0);
        const double dyadic
            = std::ldexp(static_cast<double>(random() % 2000001), -static_cast<int>(random() % 40));
        for (const double value : {unit(random) * magnitude, -unit(random) * magnitude, dyadic,
                 std::nextafter(dyadic, kInfinity), -dyadic, 0.0, -0.0}) {
            for (const int precision : {0, 1, 4, 5, 7, 12, 19}) {
                // The leading X shows that the text is appended; it is taken off again before the
                // comparison.
                std::string text = "X";
                const std::optional<double> written = appendFixedTrimmedValue(text, precision, value);
                std::string trimmed;
                appendFixedTrimmed(trimmed, precision, value);
                ASSERT_EQ(text.substr(1), trimmed);
                // A value may be withheld, and then only the text is checked.
                if (!written)
                    continue;
                const NumberPrefix read = parseNumberPrefix(trimmed);
                // Had reading stopped early, the values compared next would belong to different
                // texts.
                ASSERT_EQ(read.consumed, trimmed.size()) << trimmed;
                // Compared as bits so that a result for "-0" must keep its sign.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(*written), std::bit_cast<std::uint64_t>(read.value))
                    << precision << " " << value << " " << trimmed;
            }
        }
    }
    std::string text;
    // Infinities, NaN, a value of 301 integer digits and a precision of 25 all yield text but no
    // value.
    for (const double value : {kInfinity, -kInfinity, std::numeric_limits<double>::quiet_NaN(), 1e300})
        EXPECT_FALSE(appendFixedTrimmedValue(text, 5, value)) << value;
    EXPECT_FALSE(appendFixedTrimmedValue(text, 25, 1.5));
}

TEST(NumberText, GeneralWritesWhatPrintfWrites)
{
    struct Case
    {
        int precision;
        double value;
        const char *text;
    };
    // Ties at the sixth digit go to even: 123456.5 gives 123456, 123457.5 gives 123458 and
    // 1234.125 gives 1234.12. An exponent of -4 is still written plainly, -5 is not.
    const Case cases[] = {
        {6, 0.00001, "1e-05"},
        {6, 123456789.0, "1.23457e+08"},
        {6, 999999.5, "1e+06"},
        {6, 0.0, "0"},
        {6, -0.0, "-0"},
        {6, 0.1, "0.1"},
        {6, -2.5, "-2.5"},
        {6, 1234.5678, "1234.57"},
        {6, 0.000123456789, "0.000123457"},
        {6, 1e6, "1e+06"},
        {6, 123456.5, "123456"},
        {6, 123457.5, "123458"},
        {6, 1234.125, "1234.12"},
        {6, 100.0, "100"},
        {3, 1234.5, "1.23e+03"},
        {6, 2.5, "2.5"},
        {10, 1.0 / 3.0, "0.3333333333"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(general(c.precision, c.value), c.text);
    }
    // Cut to 63 characters.
    const std::string cut = general(100, std::ldexp(1.0, -100));
    // 2^-100 has 70 significant digits, 75 characters with the point and "e-31". The cut therefore
    // loses the exponent too, and what remains no longer reads as the same number.
    EXPECT_EQ(cut.size(), 63u);
    EXPECT_EQ(cut.substr(0, 12), "7.8886090522");
}

TEST(NumberText, ShortestGeneralAgreesWithPrintfOverGeneratedValues)
{
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        // From 1e-7 to 1e7, which covers both places where the notation changes, below 1e-4 and
        // from 1e6.
        const double magnitude = std::pow(10.0, unit(random) * 14.0 - 7.0);
        const double values[] = {unit(random) * magnitude,
            std::ldexp(static_cast<double>(random() % 20000001), -static_cast<int>(random() % 12)),
            static_cast<double>(static_cast<float>(unit(random) * 200.0))};
        for (const double value : values) {
            ASSERT_EQ(general(6, value), printed("%.*g", 6, value)) << value;
            ASSERT_EQ(general(6, -value), printed("%.*g", 6, -value)) << -value;
        }
    }
}

TEST(NumberText, KeepsErrnoAcrossCLibraryConversions)
{
    // The calls below include ones that leave the fast paths or run into range errors, the
    // throwing one among them; none may let the C library's errno through to the caller.
    errno = EDOM;
    fixedDecimals(20, 1.5);
    general(3, 1e300);
    parseNumberPrefix("1e-400");
    parseFloatPrefix("1e-50");
    EXPECT_THROW(rv::base::stof("1e-50"), std::out_of_range);
    EXPECT_EQ(rv::base::stof("2.5"), 2.5f);
    EXPECT_EQ(errno, EDOM);
}

// Random bit patterns reach subnormal and huge values that picked numbers miss.
TEST(NumberText, RoundTripTextReadsBackExactly)
{
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> ordinary(-2000.0, 2000.0);
    std::vector<double> values {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest()};
    while (values.size() < 20000) {
        const double value = std::bit_cast<double>(random());
        // Random bits also form infinities and NaNs, which have no decimal text to read back.
        if (std::isfinite(value))
            values.push_back(value);
    }
    // Random bit patterns spread evenly over the exponents and seldom hit everyday sizes, so those
    // are added separately.
    for (int i = 0; i < 20000; ++i)
        values.push_back(ordinary(random));
    for (const double value : values) {
        const std::string text = formatRoundTrip(value);
        // Reading back with the fast reader tests it along with the writer: it must take the whole
        // text and arrive at the same double, subnormals included.
        const NumberPrefix back = parseDecimalFast(text);
        ASSERT_EQ(back.consumed, text.size()) << text;
        ASSERT_EQ(back.value, value) << text;
    }
}
