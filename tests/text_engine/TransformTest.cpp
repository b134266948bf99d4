/*
 * Checks the conversion between SVG transform attributes and Matrix in both directions, and the
 * product of the transforms above an element. Table-driven cases give the accepted spellings with
 * their matrices and the refused ones with their exact messages. Where a rotation brings rounding,
 * points are mapped and compared with a tolerance instead.
 */
#include "rvtest/CommaLocale.h"

#include "Transform.h"
#include "text_engine/Document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace text_engine;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// The tolerance is needed because the cosine of 90 degrees doesn't come out as exactly 0.
void expectPoint(const Matrix &matrix, double x, double y, double wantX, double wantY)
{
    const auto [gotX, gotY] = matrix.apply(x, y);
    EXPECT_NEAR(gotX, wantX, 1e-9);
    EXPECT_NEAR(gotY, wantY, 1e-9);
}

}  // namespace

TEST(FormatTransform, WritesTheMatrixInShortestText)
{
    // Numbers have six significant digits, so 1234567 becomes 1.23457e+06, and a negative zero is
    // written as plain 0.
    EXPECT_EQ(formatTransform(Matrix()), "matrix(1,0,0,1,0,0)");
    EXPECT_EQ(
        formatTransform(Matrix(0.5, -2, 1e-7, 1234567, 0.1, -0.0)), "matrix(0.5,-2,1e-07,1.23457e+06,0.1,0)");
}

TEST(ParseTransform, ReadsTransformLists)
{
    // Separators are optional where a sign starts the next number: "1-2" reads as 1 and -2. In
    // "translate(1)scale(2)" the scale applies to the point first, so the shift stays 1; the other
    // order would double it.
    const struct
    {
        const char *text;
        Matrix expected;
    } cases[] = {
        {"", Matrix()},
        {" \t\n", Matrix()},
        {"translate(10)", Matrix(1, 0, 0, 1, 10, 0)},
        {"scale(2)", Matrix(2, 0, 0, 2, 0, 0)},
        {"scale(2 3)", Matrix(2, 0, 0, 3, 0, 0)},
        {"translate(1,)", Matrix::translate(1, 0)},
        {"translate(1-2)", Matrix::translate(1, -2)},
        {"translate(.5e1 +1.)", Matrix::translate(5, 1)},
        {"translate(1)scale(2)", Matrix(2, 0, 0, 2, 1, 0)},
        {"translate(1) , scale(2)", Matrix(2, 0, 0, 2, 1, 0)},
        {"matrix(1 2 3 4 5 6)", Matrix(1, 2, 3, 4, 5, 6)},
        {"rotate(90 10 0)", Matrix::rotate(90, 10, 0)},
        {"skewX(45)", Matrix::skewX(45)},
        {"skewY(45)", Matrix::skewY(45)},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseTransform(text), expected);
    }
    // The rightmost transform acts first: (1, 0) turns into (0, 1) and then moves to (10, 21).
    expectPoint(parseTransform("translate(10,20) rotate(90)"), 1, 0, 10, 21);
}

TEST(ParseTransform, RefusesMalformedLists)
{
    // One comma between numbers or transforms is fine, a second is not. "1e" lacks its exponent
    // digits and "1e999" exceeds a double; both are invalid numbers rather than missing ones.
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"rotate()", "rotate requires 1-3 args"},
        {"rotate(1 2 3 4)", "rotate requires 1-3 args"},
        {"matrix(1 2 3)", "matrix requires 6 args"},
        {"translate(1 2 3)", "translate requires 1-2 args"},
        {"scale()", "scale requires 1-2 args"},
        {"skewX(1,2)", "skewX requires 1 args"},
        {"skewY()", "skewY requires 1 args"},
        {"Translate(1)", "Unknown transform: Translate"},
        {"translate(1", "Expected ')'"},
        {"translate 1)", "Expected '('"},
        {"translate(a)", "Expected number"},
        {"translate(1,,2)", "Expected number"},
        {"translate(1e)", "Invalid number"},
        {"translate(1e999)", "Invalid number"},
        {"(1)", "Expected identifier"},
        {"translate(1),,scale(2)", "Expected identifier"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { parseTransform(text); }, ThrowsMessage<std::runtime_error>(StrEq(message)));
    }
    // Two numbers name no centre: refused rather than guessed.
    EXPECT_THROW(parseTransform("rotate(90 10)"), std::runtime_error);
}

TEST(CumulativeTransform, MultipliesEveryAncestorButNotTheElement)
{
    const Document document
        = Document::parse("<svg transform='scale(2)'><g transform='bad('><g "
                          "transform='translate(5)'><path transform='scale(100)'/></g></g></svg>");
    const Element path = document.find_elements("path").front();
    // Traced from the inside: (0, 0) moves to (5, 0), the malformed "bad(" adds nothing, the root
    // doubles it to (10, 0), and the start matrix takes it to (11, 1).
    expectPoint(cumulativeTransform(path, Matrix::translate(1, 1)), 0, 0, 11, 1);
    // Above the root nothing is left to multiply, so the start matrix comes back unchanged.
    EXPECT_EQ(cumulativeTransform(document.root().parent(), Matrix::scale(3, 3)), Matrix::scale(3, 3));
}

// With a decimal comma, locale-aware calls would stop reading "1.5" at the point and write 0.5 as
// "0,5", which can't be told from a list separator.
TEST_F(CommaLocale, TransformsReadThePointInEveryLocale)
{
    EXPECT_EQ(parseTransform("translate(1.5, 2.25)"), Matrix::translate(1.5, 2.25));
    EXPECT_EQ(formatTransform(Matrix(0.5, 0, 0, 1.5, 0, 0)), "matrix(0.5,0,0,1.5,0,0)");
}
