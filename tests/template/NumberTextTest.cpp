/*
 * Tests how six-number matrices and free-length number lists are turned into text and read back.
 * The fixed matrix expectations sit in one helper that runs with and without the comma locale
 * fixture, so both runs must give the same texts. Generated doubles then go through formatting and
 * parsing and must come back equal. The remaining tests set out which separators and number forms
 * are accepted and what a rejected text returns.
 */
#include "rvtest/CommaLocale.h"

#include "base/NumberText.h"
#include "template/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace rv::tmpl;

namespace {

// The single numbers are the ground floor's (tests/base); here the matrix
// texts built from them.
void expectMatrixTexts()
{
    EXPECT_EQ(formatMatrix({}), "1 0 0 1 0 0");
    // Negative zero is written as a plain 0, which still compares equal when read back.
    EXPECT_EQ(formatMatrix({0.1, -0.0, 1.0 / 3.0, 1e20, 0.00001, -2.5}),
        "0.1 0 0.3333333333333333 1e+20 1e-05 -2.5");
    EXPECT_EQ(parseMatrix("1 0 0 1 0 0"), Affine {});
    EXPECT_EQ(parseMatrix("0.5,-1.25e1 , 3 4 5 6"), (Affine {0.5, -12.5, 3, 4, 5, 6}));
}

// Random bit patterns reach subnormal and huge values that picked numbers miss.
std::vector<double> generatedFiniteDoubles()
{
    // The fixed seed repeats the same bit patterns on each run, so a failing value can be
    // reproduced.
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    // Counts kept values, not draws: infinities and NaN are skipped, as the parser refuses them
    // and NaN would not equal itself.
    while (values.size() < 20000) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            values.push_back(value);
    }
    std::uniform_real_distribution<double> ordinary(-2000.0, 2000.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(ordinary(random));
    values.push_back(std::numeric_limits<double>::denorm_min());
    values.push_back(std::numeric_limits<double>::max());
    values.push_back(std::numeric_limits<double>::lowest());
    return values;
}

}  // namespace

TEST(TemplateNumberText, NumberAndMatrixTexts)
{
    expectMatrixTexts();
}

TEST_F(CommaLocale, TemplateNumberTextIgnoresTheProcessLocale)
{
    expectMatrixTexts();
    // The comma stays a separator under this locale, so "2,5" gives 2 and 5, not 2.5.
    EXPECT_EQ(parseNumberList("1.5 2,5"), (std::vector<double> {1.5, 2, 5}));
}

TEST(TemplateNumberText, NumbersAndMatricesReadBackExactly)
{
    const std::vector<double> values = generatedFiniteDoubles();
    for (const double value : values) {
        const std::string text = rv::base::formatRoundTrip(value);
        // Places the number first and last, so it is read once up to a space and once up to the
        // end of the text.
        const auto back = parseMatrix(text + " 0 0 0 0 " + text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(back->a, value) << text;
        ASSERT_EQ(back->f, value) << text;
    }
    // The 40,003 values make 6,667 full groups; the one left over was already covered by the loop
    // above.
    for (std::size_t i = 0; i + 6 <= values.size(); i += 6) {
        const Affine m {values[i], values[i + 1], values[i + 2], values[i + 3], values[i + 4], values[i + 5]};
        ASSERT_EQ(parseMatrix(formatMatrix(m)), m) << formatMatrix(m);
    }
}

TEST(TemplateNumberText, MatrixTextForms)
{
    const Affine expected {1, 2, 3, 4, 5, 6};
    for (const char *text :
        {"1 2 3 4 5 6", "1,2,3,4,5,6", "1 , 2 ,3, 4 5 6", " \t\n1 2 3 4 5 6\r\n ", "+1 2 3. 4 .5e1 6e0"}) {
        EXPECT_EQ(parseMatrix(text), expected) << text;
    }
    EXPECT_EQ(parseMatrix("1-2 3 4 5 6"), (Affine {1, -2, 3, 4, 5, 6}));
    // A second dot starts a new number, so "1.5.5" reads as 1.5 and 0.5.
    EXPECT_EQ(parseMatrix("1.5.5 3 4 5 6"), (Affine {1.5, 0.5, 3, 4, 5, 6}));
    for (const char *text : {"", ",1 2 3 4 5 6", "1,,2 3 4 5 6", "1 2 3 4 5", "1 2 3 4 5 6 7", "1 2 3 4 5 6x",
             "1e 2 3 4 5 6", "1 2 3 4 5 6e", "1 2 3 4 5 6,", "1 2 3 4 5 1e999", "1 2 3 4 5 inf",
             "1\f2 3 4 5 6", "matrix(1 2 3 4 5 6)"}) {
        EXPECT_FALSE(parseMatrix(text)) << text;
    }
}

TEST(TemplateNumberText, NumberListsAreAllOrNothing)
{
    const std::vector<double> four {0, 0, 100, 50};
    // Lists are looser than matrices: doubled and trailing commas are accepted here but rejected
    // there.
    for (const char *text : {"0 0 100 50", "0,0,100,50", "0,,0, 100\t50", " 0 0 100 50 ,"})
        EXPECT_EQ(parseNumberList(text), four) << text;
    EXPECT_EQ(parseNumberList("1-2"), (std::vector<double> {1, -2}));
    EXPECT_EQ(parseNumberList("1e2.5"), (std::vector<double> {100, 0.5}));
    // One bad item empties the whole result, so callers cannot tell bad text from blank text by
    // it.
    for (const char *text : {"", " , ", "0 0 100 50x", "0 0 1e999 50", "1 inf", "a"})
        EXPECT_TRUE(parseNumberList(text).empty()) << text;
}

TEST(TemplateNumberText, NonFiniteListItems)
{
    // Overflow counts as non-finite too, so 1e999 is reported while 1e308 below is not.
    for (const char *text : {"0 0 inf 10", "NaN", "0,nan", "1 -INFINITY", "0 0 1e999 1", "nAn(1) 2"})
        EXPECT_TRUE(hasNonFiniteNumber(text)) << text;
    for (const char *text : {"", "0 0 100 50", "abc def", "1e308 -1e308", "0x10 5"})
        EXPECT_FALSE(hasNonFiniteNumber(text)) << text;
}
