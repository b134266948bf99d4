#pragma once

// Splits one G-code line into words (a letter and its number), comments and
// stray characters. The program's G-code readers (the checker's block parse
// and output filter, the time estimator, the macro extent) all read through
// it; they differ only in the rules below, each of which a reader relies on.
// Plain byte tests, no locale, no exceptions.

#include "base/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The place of the line's first character that is no blank or tab, npos when
// none: asked of every line, so a plain loop rather than a search per character.
constexpr std::size_t firstNonBlank(std::string_view line)
{
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at < line.size() ? at : std::string_view::npos;
}

// The axis of an upper-case axis letter: X, Y, Z, A, B as 0 to 4; -1 for
// any other letter.
constexpr int axisIndexOf(char letter)
{
    switch (letter) {
    case 'X':
        return 0;
    case 'Y':
        return 1;
    case 'Z':
        return 2;
    case 'A':
        return 3;
    case 'B':
        return 4;
    default:
        return -1;
    }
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
    // Run words convert their number; a reader that only looks at the
    // letters saves the conversion.
    bool readValues = true;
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

// Every G-code line of a program passes through here, so the lexer is
// inline: with a reader's fixed rules the compiler folds the choices away.
class GCodeLexer
{
public:
    constexpr explicit GCodeLexer(std::string_view line, GCodeLexRules rules = {}, std::size_t position = 0)
        : m_line(line)
        , m_rules(rules)
        , m_position(position)
    { }

    // The next token after blanks; End at the end of the line. A line
    // comment (";") runs to the end of the line.
    GCodeToken next();
    // Index after the last token read.
    std::size_t position() const { return m_position; }

private:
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
rv::base::NumberPrefix readPrefixNumber(std::string_view text);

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

namespace lexer_detail {

constexpr bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a whole text "[+-]digits[.digits]" of at most 15 digits, as
// the general parser reads it: the digits make an exact integer and one
// correctly rounded division by an exact power of ten gives the nearest
// double. Empty for any other text, which the general parser reads.
inline std::optional<double> shortDecimalValue(std::string_view text)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        ++at;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c) || ++digits > 15)
            return std::nullopt;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        fractionDigits += point ? 1 : 0;
    }
    if (digits == 0)
        return std::nullopt;
    return rv::base::decimalDigitsValue(mantissa, fractionDigits, negative);
}

// Length of "[+-]digits[.digits]" with at least one digit, else 0.
constexpr std::size_t decimalLength(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    bool digits = false;
    for (; at < text.size() && isDigit(text[at]); ++at)
        digits = true;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isDigit(text[at]); ++at)
            digits = true;
    }
    return digits ? at : 0;
}

}  // namespace lexer_detail

inline std::size_t numberRunLength(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size()
        && (lexer_detail::isDigit(text[length]) || text[length] == '+' || text[length] == '-'
            || text[length] == '.'))
        ++length;
    return length;
}

inline GCodeToken GCodeLexer::next()
{
    const std::size_t size = m_line.size();
    if (m_rules.allWhiteSpaceIsBlank) {
        while (m_position < size && lexer_detail::isWhiteSpace(m_line[m_position]))
            ++m_position;
    } else {
        while (m_position < size && lexer_detail::isSpaceOrTab(m_line[m_position]))
            ++m_position;
    }
    if (m_position >= size)
        return {GCodeToken::End, 0, {}, 0.0, false, m_position};
    const char c = m_line[m_position];
    if (c == '(')
        return readComment();
    if (c == ';') {
        const std::size_t at = m_position;
        m_position = size;
        return {GCodeToken::LineComment, 0, m_line.substr(at + 1), 0.0, false, at};
    }
    if (isWordLetter(c))
        return readWord();
    return {GCodeToken::Other, c, {}, 0.0, false, m_position++};
}

inline GCodeToken GCodeLexer::readComment()
{
    const std::size_t open = m_position;
    int depth = 1;
    for (std::size_t i = open + 1; i < m_line.size(); ++i) {
        if (m_line[i] == '(' && m_rules.nestedComments) {
            ++depth;
        } else if (m_line[i] == ')' && --depth == 0) {
            m_position = i + 1;
            return {GCodeToken::Comment, 0, m_line.substr(open + 1, i - open - 1), 0.0, false, open};
        }
    }
    m_position = m_line.size();
    return {GCodeToken::Comment, 0, m_line.substr(open + 1), 0.0, false, open};
}

inline GCodeToken GCodeLexer::readWord()
{
    const std::size_t at = m_position;
    const std::size_t size = m_line.size();
    const char *const line = m_line.data();
    GCodeToken token {GCodeToken::Word, upperLetter(line[at]), {}, 0.0, false, at};
    switch (m_rules.number) {
    case WordNumber::Run: {
        std::size_t start = at + 1;
        while (start < size && lexer_detail::isSpaceOrTab(line[start]))
            ++start;
        const std::size_t end = start + numberRunLength(std::string_view(line + start, size - start));
        token.text = std::string_view(line + start, end - start);
        if (m_rules.readValues && end > start) {
            // Nearly every number a program holds is a short decimal.
            if (const std::optional<double> value = lexer_detail::shortDecimalValue(token.text)) {
                token.value = *value;
                token.hasValue = true;
                m_position = end;
                return token;
            }
            const rv::base::NumberPrefix parsed = rv::base::parseNumberPrefix(token.text);
            token.hasValue = parsed.consumed == token.text.size() && std::isfinite(parsed.value);
            token.value = token.hasValue ? parsed.value : 0.0;
        }
        m_position = end;
        return token;
    }
    case WordNumber::Decimal: {
        const std::size_t length
            = lexer_detail::decimalLength(std::string_view(line + at + 1, size - at - 1));
        if (length == 0)
            break;
        token.text = std::string_view(line + at + 1, length);
        m_position = at + 1 + length;
        return token;
    }
    case WordNumber::Prefix: {
        const std::string_view rest(line + at + 1, size - at - 1);
        const rv::base::NumberPrefix parsed = readPrefixNumber(rest);
        if (parsed.consumed == 0)
            break;
        std::size_t start = 0;
        while (lexer_detail::isWhiteSpace(rest[start]))
            ++start;
        token.text = rest.substr(start, parsed.consumed - start);
        token.value = parsed.value;
        token.hasValue = true;
        m_position = at + 1 + parsed.consumed;
        return token;
    }
    }
    // A letter the rules give no number stands alone.
    ++m_position;
    return {GCodeToken::Other, line[at], {}, 0.0, false, at};
}

}  // namespace rvsvgcore
