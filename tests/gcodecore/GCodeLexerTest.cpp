/*
 * Runs one tokenizer under three sets of rules and compares the result as short strings, so that
 * all tokens of a line can be read in one table row. A helper drains the lexer up to its end token
 * and prints what it meets; the table then pairs a line and its rules with the expected print. The
 * other tests look at values and offsets inside a line, and at the free functions that split text
 * into lines and measure numbers.
 */
#include <gtest/gtest.h>

#include "gcodecore/gcode/GCodeLexer.h"

#include <string>
#include <vector>

using namespace rvsvgcore;

namespace {

// Tokens in a compact form: "G=1" a word with a value, "X:1.2.3" a word
// without one, "(text)" a comment, ";text" a line comment, "'c'" another
// character.
std::string tokens(std::string_view line, GCodeLexRules rules)
{
    std::string out;
    GCodeLexer lexer(line, rules);
    for (GCodeToken token = lexer.next(); token.kind != GCodeToken::End; token = lexer.next()) {
        if (!out.empty())
            out += ' ';
        switch (token.kind) {
        case GCodeToken::Word:
            out += token.letter;
            out += token.hasValue ? '=' : ':';
            out += token.text;
            break;
        case GCodeToken::Comment:
            out += "(" + std::string(token.text) + ")";
            break;
        case GCodeToken::LineComment:
            out += ";" + std::string(token.text);
            break;
        // Other characters keep their case, as 'i' 'n' 'f' from Xinf show, while the letter of a
        // word comes out in upper case: g1 gives G.
        default:
            out += std::string("'") + token.letter + "'";
            break;
        }
    }
    return out;
}

// The same text parts ways under these rules: "X 5" is one word for kRun but two loose characters
// for kDecimal, and an exponent belongs to the number only for kPrefix.
constexpr GCodeLexRules kRun {WordNumber::Run, false, true};
constexpr GCodeLexRules kDecimal {WordNumber::Decimal, false, false};
constexpr GCodeLexRules kPrefix {WordNumber::Prefix, true, true};

}  // namespace

TEST(GCodeLexer, ReadsEachReadersWords)
{
    struct Case
    {
        const char *line;
        GCodeLexRules rules;
        const char *expected;
    };
    // Under kRun, X1.2.3 is taken as one run that is no number, so the word prints with a colon. A
    // nested comment ends there at its first closing bracket, leaving C and a loose bracket
    // behind, while kPrefix reads on to the matching one.
    const Case cases[] = {
        {"g1 x10.5 Y-2", kRun, "G=1 X=10.5 Y=-2"},
        {"X 5", kRun, "X=5"},
        {"X1.2.3 Y", kRun, "X:1.2.3 Y:"},
        {"X1e5", kRun, "X=1 E=5"},
        {"G1 (a (b) c) X1", kRun, "G=1 (a (b) C: ')' X=1"},
        {"G1 ; rest (x)", kRun, "G=1 ; rest (x)"},
        {"G1 (open", kRun, "G=1 (open)"},
        {"G1\rX2 #", kRun, "G=1 X=2 '#'"},
        {"G1 X5. Y-.5", kDecimal, "G=1 X=5. Y=-.5"},
        {"X 5", kDecimal, "'X' '5'"},
        {"X1e5", kDecimal, "X=1 E=5"},
        {"G1\rX2", kDecimal, "G=1 '\r' X=2"},
        {"G0X10", kPrefix, "G=0 X=10"},
        {"X 1e2", kPrefix, "X=1e2"},
        {"Xinf Y0x10", kPrefix, "'X' 'i' 'n' 'f' Y=0 X=10"},
        {"G1 (a (b) c) X1", kPrefix, "G=1 (a (b) c) X=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string expected = c.expected;
        // Words read by the Decimal form carry no value.
        if (c.rules.number == WordNumber::Decimal) {
            for (char &ch : expected) {
                if (ch == '=')
                    ch = ':';
            }
        }
        EXPECT_EQ(tokens(c.line, c.rules), expected);
    }
}

TEST(GCodeLexer, GivesValuesAndPositions)
{
    GCodeLexer lexer("  G1 X-2.5e1 ; done", kPrefix);
    const GCodeToken g = lexer.next();
    EXPECT_EQ(g.position, 2u);
    EXPECT_EQ(g.value, 1.0);
    const GCodeToken x = lexer.next();
    EXPECT_EQ(x.position, 5u);
    EXPECT_EQ(x.text, "-2.5e1");
    EXPECT_EQ(x.value, -25.0);
    // X stands at 5 and the six characters of its number fill 6 to 11, so the lexer now rests at
    // 12, on the blank before the semicolon.
    EXPECT_EQ(lexer.position(), 12u);
    EXPECT_EQ(lexer.next().kind, GCodeToken::LineComment);
    EXPECT_EQ(lexer.next().kind, GCodeToken::End);

    // A lexer may start inside a line.
    GCodeLexer rest("G10 L2 P1", kDecimal, 3);
    // Offset 3 is the blank after G10; it is skipped and L is the first letter seen.
    EXPECT_EQ(rest.next().letter, 'L');
}

TEST(GCodeLexer, SplitsLinesAndRuns)
{
    std::vector<std::string> lines;
    // An empty line between two breaks is reported, but a break at the very end opens no further
    // line.
    forEachLine("a\n\nb\nc", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string> {"a", "", "b", "c"}));
    lines.clear();
    forEachLine("a\n", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string> {"a"}));

    // A sign in the middle does not end a run; the X does, after six characters.
    EXPECT_EQ(numberRunLength("+1.5-2X"), 6u);
    EXPECT_EQ(numberRunLength("e5"), 0u);
    // The count includes the blank and the tab, and stops after the 0 because hexadecimal is not
    // read.
    EXPECT_EQ(readPrefixNumber(" \t0x10").consumed, 3u);
    EXPECT_EQ(readPrefixNumber("nan").consumed, 0u);

    // Only blanks and tabs are passed over; a line of nothing else has no first character.
    EXPECT_EQ(firstNonBlank(" \t G1"), 3u);
    EXPECT_EQ(firstNonBlank("\rG1"), 0u);
    EXPECT_EQ(firstNonBlank(" \t "), std::string_view::npos);
    EXPECT_EQ(firstNonBlank(""), std::string_view::npos);
}
