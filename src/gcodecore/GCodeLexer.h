#pragma once

// Splits one G-code line into words (a letter and its number), comments and
// stray characters. The program's G-code readers (the checker's block parse
// and output filter, the time estimator, the macro extent) all read through
// it; they differ only in the rules below, each of which a reader relies on.
// Plain byte tests, no locale, no exceptions.

#include "gcodecore/NumberText.h"

#include <cstddef>
#include <string_view>

namespace rvsvgcore {

constexpr bool isWordLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char upperLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The axis of an upper-case axis letter: X, Y, Z, A, B as 0 to 4; -1 for
// any other letter.
constexpr int axisIndexOf(char letter)
{
    constexpr std::string_view kAxes = "XYZAB";
    const std::size_t at = kAxes.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// How the number after a word letter is read.
enum class WordNumber {
    // After blanks and tabs, the run of digits, signs and points, possibly
    // empty; it has a value when it is exactly one finite number ("X1.2.3" is
    // a word whose number is wrong, not two words).
    Run,
    // Directly after the letter: a sign, digits and one point, at least one
    // digit, no exponent. It has no value: the reader converts the text in
    // the precision it needs.
    Decimal,
    // After white space, the longest finite decimal number, exponent
    // included. Hexadecimal, "inf" and "nan" spellings are no number, so
    // compact "G0X10" reads as G0 X10.
    Prefix,
};

struct GCodeLexRules
{
    WordNumber number = WordNumber::Run;
    // Parentheses inside a comment nest; otherwise the first ")" closes it.
    bool nestedComments = false;
    // Tab, line feed, vertical tab, form feed and carriage return count as
    // blanks between tokens, like space; otherwise only space and tab do.
    bool allWhiteSpaceIsBlank = true;
};

struct GCodeToken
{
    enum Kind { End, Word, Comment, LineComment, Other };
    Kind kind = End;
    // Word: the letter in upper case. Other: the character as it stands,
    // also a letter that the rules give no number.
    char letter = 0;
    // Word: the number text. Comment and LineComment: the text inside.
    std::string_view text;
    // Word: the number, when the rules read one (`hasValue`).
    double value = 0.0;
    bool hasValue = false;
    // Index of the token's first character in the line.
    std::size_t position = 0;
};

class GCodeLexer
{
public:
    explicit GCodeLexer(std::string_view line, GCodeLexRules rules = {}, std::size_t position = 0);

    // The next token after blanks; End at the end of the line. A line
    // comment (";") runs to the end of the line.
    GCodeToken next();
    // Index after the last token read.
    std::size_t position() const { return m_position; }

private:
    bool isBlank(char c) const;
    GCodeToken readComment();
    GCodeToken readWord();

    std::string_view m_line;
    GCodeLexRules m_rules;
    std::size_t m_position = 0;
};

// Length of the run of digits, signs and points at the start of the text: a
// Run word's number text.
std::size_t numberRunLength(std::string_view text);

// The number a Prefix word reads after its letter; `consumed` counts from the
// start of the text, white space included, and is 0 when there is none.
ParsedNumber readPrefixNumber(std::string_view text);

// Calls `visit(line)` for every line of the text, without the line feeds.
template <typename Visit> void forEachLine(std::string_view text, Visit visit)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(from, end - from));
        from = end + 1;
    }
}

}  // namespace rvsvgcore
