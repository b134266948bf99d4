#include "gcode/checker/GCodeChecker.h"

#include "gcodecore/NumberText.h"

#include <cmath>

namespace rv {

namespace {

bool isSkippedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

GCodeWord readWord(std::string_view text, std::size_t &pos)
{
    GCodeWord word;
    word.letter = upper(text[pos++]);
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && isNumberChar(text[pos]))
        ++pos;
    word.text = text.substr(start, pos - start);
    if (word.text.empty())
        return word;
    const rvsvgcore::ParsedNumber parsed = rvsvgcore::parseNumber(word.text);
    if (parsed.consumed == word.text.size() && std::isfinite(parsed.value)) {
        word.valid = true;
        word.value = parsed.value;
        word.code = codeOf(word);
    }
    return word;
}

}  // namespace

std::string_view GCodeChecker::stripCarriageReturns(std::string_view line, std::string &scratch)
{
    if (line.find('\r') == std::string_view::npos)
        return line;
    scratch.clear();
    for (const char c : line) {
        if (c != '\r')
            scratch.push_back(c);
    }
    return scratch;
}

void GCodeChecker::parseBlock(std::string_view text, std::int32_t line, GCodeBlock &block)
{
    block.line = line;
    block.length = static_cast<std::uint32_t>(text.size());
    block.text = text;
    block.words.clear();
    block.comments.clear();
    block.strayChars.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (isSkippedSpace(c)) {
            ++pos;
        } else if (c == '(') {
            const std::size_t close = text.find(')', pos + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            block.comments.push_back({kParenthesisedComment, text.substr(pos + 1, end - pos - 1)});
            pos = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == ';') {
            block.comments.push_back({kSemicolonComment, text.substr(pos + 1)});
            return;
        } else if (isLetter(c)) {
            block.words.push_back(readWord(text, pos));
        } else {
            block.strayChars.push_back({c, static_cast<std::int32_t>(pos + 1)});
            ++pos;
        }
    }
}

}  // namespace rv
