/*
 * Cuts a line from left to right into tokens whose text views the line's own characters, so the
 * line's storage must outlive them. Each call skips blanks, then the first character picks the
 * branch: a parenthesis, a semicolon, a letter or anything else. The branches share one position
 * and move it past what they took, so repeated calls reach the end of the line. The number rule
 * decides how far a word extends and whether a letter without a number still counts as a word.
 */
#include "gcodecore/GCodeLexer.h"

#include <cmath>

namespace rvsvgcore {

namespace {

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isRunChar(char c)
{
    return isDigit(c) || c == '+' || c == '-' || c == '.';
}

// Length of "[+-]digits[.digits]" with at least one digit, else 0.
std::size_t decimalLength(std::string_view text)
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
    // A sign or a point alone gives 0, while "5." and "-.5" count in full; of "1.2.3" only "1.2"
    // is taken.
    return digits ? at : 0;
}

}  // namespace

std::size_t numberRunLength(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && isRunChar(text[length]))
        ++length;
    return length;
}

ParsedNumber readPrefixNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (isSpaceOrTab(text[i]) || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // The index only looks past blanks and a sign; the text keeps them, so that the consumed count
    // still starts at its beginning. Cutting after the zero rules out a hexadecimal reading:
    // "0X10" becomes "0", and X10 is left for the next word.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        text = text.substr(0, i + 1);
    ParsedNumber parsed = parseNumber(text);
    if (parsed.consumed != 0 && !std::isfinite(parsed.value))
        parsed.consumed = 0;
    return parsed;
}

GCodeLexer::GCodeLexer(std::string_view line, GCodeLexRules rules, std::size_t position)
    : m_line(line)
    , m_rules(rules)
    , m_position(position)
{ }

bool GCodeLexer::isBlank(char c) const
{
    return m_rules.allWhiteSpaceIsBlank ? isWhiteSpace(c) : isSpaceOrTab(c);
}

GCodeToken GCodeLexer::next()
{
    while (m_position < m_line.size() && isBlank(m_line[m_position]))
        ++m_position;
    if (m_position >= m_line.size())
        return {GCodeToken::End, 0, {}, 0.0, false, m_position};
    const char c = m_line[m_position];
    if (c == '(')
        return readComment();
    if (c == ';') {
        const GCodeToken token {
            GCodeToken::LineComment, 0, m_line.substr(m_position + 1), 0.0, false, m_position};
        m_position = m_line.size();
        return token;
    }
    if (isWordLetter(c))
        return readWord();
    return {GCodeToken::Other, c, {}, 0.0, false, m_position++};
}

GCodeToken GCodeLexer::readComment()
{
    const std::size_t open = m_position;
    int depth = 1;
    for (std::size_t i = open + 1; i < m_line.size(); ++i) {
        if (m_line[i] == '(' && m_rules.nestedComments) {
            // Without nesting the depth stays at 1, so "(a(b)c)" ends at the first closing
            // parenthesis with the text "a(b"; with nesting the text is "a(b)c".
            ++depth;
        } else if (m_line[i] == ')' && --depth == 0) {
            m_position = i + 1;
            return {GCodeToken::Comment, 0, m_line.substr(open + 1, i - open - 1), 0.0, false, open};
        }
    }
    // An unclosed comment takes the rest of the line.
    m_position = m_line.size();
    return {GCodeToken::Comment, 0, m_line.substr(open + 1), 0.0, false, open};
}

GCodeToken GCodeLexer::readWord()
{
    const std::size_t at = m_position;
    GCodeToken token {GCodeToken::Word, upperLetter(m_line[at]), {}, 0.0, false, at};
    const std::string_view rest = m_line.substr(at + 1);
    switch (m_rules.number) {
    case WordNumber::Run: {
        std::size_t start = 0;
        while (start < rest.size() && isSpaceOrTab(rest[start]))
            ++start;
        const std::size_t end = start + numberRunLength(rest.substr(start));
        token.text = rest.substr(start, end - start);
        if (!token.text.empty()) {
            const ParsedNumber parsed = parseNumber(token.text);
            // The number must fill the whole run: for "1.2.3" the word keeps its text but has no
            // value.
            token.hasValue = parsed.consumed == token.text.size() && std::isfinite(parsed.value);
            token.value = token.hasValue ? parsed.value : 0.0;
        }
        m_position = at + 1 + end;
        return token;
    }
    case WordNumber::Decimal: {
        const std::size_t length = decimalLength(rest);
        // Leaves the switch for the ending below, which returns the letter in its own case and
        // steps over it alone.
        if (length == 0)
            break;
        token.text = rest.substr(0, length);
        m_position = at + 1 + length;
        return token;
    }
    case WordNumber::Prefix: {
        const ParsedNumber parsed = readPrefixNumber(rest);
        if (parsed.consumed == 0)
            break;
        std::size_t start = 0;
        // Needs no bound check: a number was consumed, so a character that is not blank must
        // follow.
        while (isWhiteSpace(rest[start]))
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
    return {GCodeToken::Other, m_line[at], {}, 0.0, false, at};
}

}  // namespace rvsvgcore
