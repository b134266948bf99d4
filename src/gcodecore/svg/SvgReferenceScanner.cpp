/*
 * Walks the text once from a given offset and tries to match a reference only where a 'u' or '#'
 * stands. The url form is tried first and the bare name second, and both report offsets into the
 * text rather than copies. A failed attempt costs one step, so a later character can still begin a
 * match.
 */
#include "gcodecore/svg/SvgReferenceScanner.h"

namespace rvsvgcore {

namespace {

// \s of the pattern for narrow characters in the classic locale.
bool isPatternSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isNameChar(char c)
{
    // ASCII only: a byte of a multi-byte character ends a bare name, though the url form accepts
    // it in an id.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::size_t skipSpaces(std::string_view text, std::size_t position)
{
    while (position < text.size() && isPatternSpace(text[position]))
        ++position;
    return position;
}

// The url(...) form at `begin`. Every quantifier in it is followed by a
// character its class excludes, so the greedy runs never need to give back.
std::optional<ReferenceMatch> matchUrl(std::string_view text, std::size_t begin)
{
    if (!text.substr(begin).starts_with("url("))
        return std::nullopt;
    std::size_t position = skipSpaces(text, begin + 4);
    if (position == text.size())
        return std::nullopt;
    ReferenceMatch match {ReferenceMatch::Url, begin};
    const char opening = text[position];
    if (opening == '\'' || opening == '"') {
        if (position + 1 >= text.size() || text[position + 1] != '#')
            return std::nullopt;
        match.quote = opening;
        match.idBegin = position + 2;
        position = match.idBegin;
        while (position < text.size() && text[position] != opening && text[position] != ')'
            && !isPatternSpace(text[position]))
            ++position;
        // Rejects an empty id, an unclosed quote, and a run stopped by a blank or ')' before the
        // quote.
        if (position == match.idBegin || position == text.size() || text[position] != opening)
            return std::nullopt;
        match.idEnd = position++;
    } else if (opening == '#') {
        match.idBegin = position + 1;
        position = match.idBegin;
        while (position < text.size() && text[position] != ')' && text[position] != '\''
            && text[position] != '"' && !isPatternSpace(text[position]))
            ++position;
        if (position == match.idBegin)
            return std::nullopt;
        match.idEnd = position;
    } else {
        return std::nullopt;
    }
    position = skipSpaces(text, position);
    if (position == text.size() || text[position] != ')')
        return std::nullopt;
    // For "url( '#a' )" the id spans 7 to 8 and end is 11, one past the parenthesis.
    match.end = position + 1;
    return match;
}

std::optional<ReferenceMatch> matchName(std::string_view text, std::size_t begin)
{
    // Needs begin inside the text; findReference's loop bound ensures it.
    if (text[begin] != '#')
        return std::nullopt;
    std::size_t position = begin + 1;
    while (position < text.size() && isNameChar(text[position]))
        ++position;
    if (position == begin + 1)
        return std::nullopt;
    return ReferenceMatch {ReferenceMatch::Name, begin, position, begin + 1, position};
}

}  // namespace

std::optional<ReferenceMatch> findReference(std::string_view text, std::size_t from)
{
    for (std::size_t begin = from; begin < text.size(); ++begin) {
        const char c = text[begin];
        if (c != 'u' && c != '#')
            continue;
        if (auto match = matchUrl(text, begin))
            return match;
        // Also catches the '#' inside a malformed url: "url(#a b)" fails at 0, then gives the name
        // "a" at 4.
        if (auto match = matchName(text, begin))
            return match;
    }
    return std::nullopt;
}

}  // namespace rvsvgcore
