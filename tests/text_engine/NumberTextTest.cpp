/*
 * Checks how numbers are written and read, mostly against literal texts and values. The written
 * cases sit in one function that two tests share, so a decimal comma from the process locale would
 * show up as a difference. The format hook is global state: its test clears the recorded calls,
 * installs the hook and removes it again. The parsing tests look at the value, the count of
 * characters consumed and the range flag together. The last test has no table and compares the
 * fast writer with snprintf on generated values.
 */
#include "rvtest/CommaLocale.h"

#include "text_engine/NumberCore.h"
#include "text_engine/NumberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string shortestText(double value)
{
    char buffer[64];
    // The result of formatShortest bounds the text, so the string doesn't depend on a terminating
    // zero.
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
    // Larger than the buffer above because fixed notation spells out the integer digits: 1e20
    // takes 21 of them, then the point and three decimals, 25 characters in all.
    char buffer[512];
    return {buffer, writeFixed(buffer, value)};
}

// Catches by reference, so a type derived from Exception passes too. An exception of an unrelated
// type leaves this function and fails the test in gtest. The message must match exactly.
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
    int kind;
    double value;
};
// Filled by recordHook in call order. It outlives a single test, so a test that counts entries has
// to clear it first.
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
    // Six significant digits in the manner of %g. 999999.5 rounds to 1000000, which needs seven
    // digits and so becomes 1e+06; 0.0001 has exponent -4 and stays plain, while 1e-5 switches to
    // an exponent. The sign of a NaN is dropped, that of an infinity is kept.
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
        {-kInf, "-inf"},
        {kInf, "inf"},
        {1.5e10, "1.5e+10"},
    };
    for (const ShortestCase &c : shortest) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortestText(c.value), c.text);
        EXPECT_EQ(appendedShortest(c.value), c.text);
        EXPECT_EQ(formatNumber(c.value, 6), c.text);
    }
    // Negative zero is kept out of the table because the three writers differ on it:
    // appendShortest keeps the sign, the other two drop it.
    EXPECT_EQ(formatNumber(-0.0, 6), "0");
    EXPECT_EQ(shortestText(-0.0), "0");
    EXPECT_EQ(appendedShortest(-0.0), "-0");
    // With three digits the exponent 3 is no longer below the precision, so even 1234.5 is written
    // in scientific form.
    EXPECT_EQ(formatNumber(1234.5, 3), "1.23e+03");
    EXPECT_EQ(formatNumber(0.5, 10), "0.5");
    EXPECT_EQ(formatNumber(-0.0, 3), "0");
    EXPECT_EQ(formatNumber(-kInf, 3), "-inf");
    EXPECT_EQ(formatNumber(std::nan(""), 3), "nan");

    struct FixedCase
    {
        double value;
        const char *text;
    };
    // The number of decimals follows the magnitude. 2.5 gets three, 0.5 four, 0.05 five, and so on
    // down to eight for 0.00005, which keeps four significant digits below one. Zero and the
    // negative value get six whatever their size.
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
    std::string appended = "x=";
    appendFixed(appended, 0.5);
    EXPECT_EQ(appended, "x=0.5000");
    EXPECT_EQ(formatFloatDefault(1.5), "1.500000");
    // Unlike formatNumber, this form keeps the sign of a negative zero.
    EXPECT_EQ(formatFloatDefault(-0.0), "-0.000000");

    struct DurationCase
    {
        // Tells the unit of amount: with 1 it is milliseconds, so 5.0 reads as 0.005 seconds; with
        // 0 it is seconds.
        int milliseconds;
        double amount;
        const char *text;
    };
    // The cases sit on the borders between the forms. 9.9996 is still below ten and keeps three
    // decimals, hence "10.000", whereas 10.0 is written without any. From there on seconds are
    // rounded before the form is chosen: 59.5 becomes 60 and moves to minutes, 3599.5 becomes 3600
    // and moves to hours. 45296 is 12 * 3600 + 34 * 60 + 56.
    const DurationCase durations[] = {
        {0, 5.0, "5.000 Seconds"},
        {0, 9.9996, "10.000 Seconds"},
        {0, 10.0, "10 Seconds"},
        {0, 59.4, "59 Seconds"},
        {0, 59.5, "1:00 (Minutes, seconds)"},
        {0, 754.0, "12:34 (Minutes, seconds)"},
        {0, 3599.5, "1:00:00 (Hours, minutes, seconds)"},
        {0, 45296.0, "12:34:56 (Hours, minutes, seconds)"},
        {1, 5.0, "0.005 Seconds"},
        {1, 61000.0, "1:01 (Minutes, seconds)"},
        {0, -2.5, "-2.500 Seconds"},
    };
    for (const DurationCase &c : durations) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatDuration(c.milliseconds, c.amount), c.text);
    }
}

}  // namespace

TEST(NumberText, WritesTheCLibraryTexts)
{
    expectWrittenTexts();
}

TEST_F(CommaLocale, NumberTextKeepsThePoint)
{
    expectWrittenTexts();
    EXPECT_EQ(parseNumberPrefix("2.5").value, 2.5);
    // The text is 25 characters long. A reader that expected a comma as decimal mark would stop at
    // the point and report 1.
    EXPECT_EQ(parseNumberPrefix("1.23456789012345678901234").consumed, 25u);
    EXPECT_EQ(text_engine::stod("-0.125"), -0.125);
    EXPECT_EQ(text_engine::stof("3.75"), 3.75f);
}

TEST(NumberText, HookSeesShortestAndFixedNumbers)
{
    gHookCalls.clear();
    setNumberFormatHook(recordHook);
    formatNumber(1.5, 6);
    std::string text;
    appendNumber(text, 2.5);
    // Not recorded, and neither is the three-digit formatNumber call below: 3.5 and 6.5 are absent
    // from the expected values.
    appendShortest(text, 3.5);
    formatFixed(4.5);
    appendFixed(text, 5.5);
    char buffer[512];
    writeFixed(buffer, 0.0);  // writeFixed itself is not hooked
    formatNumber(6.5, 3);
    // Removed before the ASSERT below, which can end the test early and would then leave
    // recordHook installed for later tests.
    setNumberFormatHook(nullptr);
    formatNumber(7.5, 6);

    // Fatal, because the checks after it index four entries.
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

TEST(NumberText, ParsesTheLongestPrefix)
{
    struct Case
    {
        const char *text;
        double value;
        // Counts from the start of the text, leading blanks included: "  12abc" gives 4. Zero
        // means that no number was found.
        std::size_t consumed;
    };
    // An incomplete tail is given back: "1e" reads as 1 with one character consumed, as the
    // exponent has no digits. A sign or a point without a digit consumes nothing.
    const Case cases[] = {
        {"  12abc", 12.0, 4},
        {".", 0.0, 0},
        {"5.", 5.0, 2},
        {"1e", 1.0, 1},
        {"1e5x", 100000.0, 3},
        {"0x1A", 26.0, 4},
        {"-inf", -kInf, 4},
        {"in", 0.0, 0},
        {"-.", 0.0, 0},
        {"+", 0.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const NumberPrefix parsed = parseNumberPrefix(c.text);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.consumed, c.consumed);
        EXPECT_FALSE(parsed.outOfRange);
    }
    const NumberPrefix negativeZero = parseNumberPrefix("-0");
    // -0.0 == 0.0 holds, so only the sign bit can tell that the minus was kept.
    EXPECT_TRUE(std::signbit(negativeZero.value));
    EXPECT_EQ(negativeZero.consumed, 2u);

    // 25 significant digits go through the C library and come back correctly rounded.
    const char *longText = "1234567890123456789012345";
    EXPECT_EQ(parseNumberPrefix(longText).value, strtod_l(longText, nullptr, cLocale()));
}

TEST(NumberText, RangeErrorsAndThrowingForms)
{
    // A marker value: the C library reports overflow by setting errno to ERANGE, and the check
    // below shows that parsing leaves the caller's errno untouched.
    errno = EDOM;
    const NumberPrefix huge = parseNumberPrefix("1e400");
    EXPECT_TRUE(huge.outOfRange);
    EXPECT_EQ(huge.value, kInf);
    EXPECT_FALSE(tryParseDouble("1e400"));
    EXPECT_FALSE(tryParseDouble("abc"));
    EXPECT_EQ(errno, EDOM);

    // No case expects 99, so a count that wasn't written would be noticed.
    std::size_t used = 99;
    EXPECT_EQ(tryParseDouble(" 7.5;", &used), 7.5);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(text_engine::stod("\t-3e2 ", &used), -300.0);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(text_engine::stof(" 1e38", &used), 1e38f);
    EXPECT_EQ(used, 5u);

    expectThrowWithMessage<std::out_of_range>([] { text_engine::stod("1e400"); }, "stod: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { text_engine::stod("abc"); }, "stod: no conversion");
    // 1e39 fits a double but lies above the largest float, about 3.4e38, so the range has to be
    // judged for float.
    expectThrowWithMessage<std::out_of_range>([] { text_engine::stof("1e39"); }, "stof: out of range");
    expectThrowWithMessage<std::invalid_argument>([] { text_engine::stof("."); }, "stof: no conversion");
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
    // The consumed count lets a caller go on with a unit: "12.5mm" stops at 4, just before "mm".
    // "2E+" gives back both the letter and the sign, since no exponent digit follows.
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
        // A zero count alone reports failure; the value is left unchecked in that case.
        if (c.consumed != 0) {
            EXPECT_EQ(parsed.value, c.value);
        }
        EXPECT_FALSE(parsed.outOfRange);
    }
    const NumberPrefix huge = parseDecimalFast("1e999mm");
    // An overflowing number is still consumed whole, so the unit after it can be found.
    EXPECT_EQ(huge.consumed, 5u);
    EXPECT_TRUE(huge.outOfRange);
    EXPECT_EQ(huge.value, kInf);
}

// The shared fast fixed writer serves precisions up to 19; it must agree with
// printf wherever it answers.
TEST(NumberCore, FastFixedWriterAgreesWithPrintf)
{
    // A fixed seed, so a failing value turns up again in the next run.
    std::mt19937_64 random(15102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // Spreads the magnitudes from 1e-20 up to 1e10.
        const double magnitude = std::pow(10.0, unit(random) * 30.0 - 20.0);
        // An integer divided by a power of two is an exact binary fraction and can fall exactly
        // between two decimal results. 1 / 8 = 0.125 is such a tie at two decimals; the nextafter
        // value just above it must round up.
        const double dyadic
            = std::ldexp(static_cast<double>(random() % 2000001), -static_cast<int>(random() % 40));
        for (const double value : {unit(random) * magnitude, dyadic, std::nextafter(dyadic, kInf), -dyadic}) {
            for (int precision = 0; precision <= 19; ++precision) {
                char fast[numbercore::kFastTextCapacity];
                const char *end = numbercore::writeFixedFast(fast, precision, value);
                // A null result means that the writer declines this value and precision, which
                // leaves nothing to compare.
                if (!end)
                    continue;
                char printed[512];
                std::snprintf(printed, sizeof(printed), "%.*f", precision, value);
                ASSERT_EQ(std::string(static_cast<const char *>(fast), end), printed)
                    << precision << " " << value;
            }
        }
    }
}
