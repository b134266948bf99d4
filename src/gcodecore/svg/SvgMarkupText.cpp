/*
 * Scans markup text byte by byte, without regard to locale, for white space, url( ) references and
 * name prefixes. hasOnlyLocalUrlReferences judges just what urlReferences finds, so a change to
 * that scan changes the check too. Functions that return a string_view point into the caller's
 * text, which must outlive the result.
 */
#include "gcodecore/svg/SvgMarkupText.h"

namespace rvsvgcore {

namespace {

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool endsReference(char c)
{
    return isBlank(c) || c == '\'' || c == '"' || c == ')';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view trimSvgWhitespace(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> urlReferences(std::string_view text)
{
    std::string lower(text);
    // One byte replaces one byte, so a position found in lower is valid in text, and references
    // keep their case.
    for (char &c : lower)
        c = asciiLower(c);
    std::vector<std::string> references;
    std::size_t at = lower.find("url(");
    while (at != std::string::npos) {
        std::size_t begin = at + 4;
        while (begin < text.size() && (isBlank(text[begin]) || text[begin] == '\'' || text[begin] == '"'))
            ++begin;
        std::size_t end = begin;
        while (end < text.size() && !endsReference(text[end]))
            ++end;
        references.emplace_back(text.substr(begin, end - begin));
        // In "url(#a) url(#b)" the first reference runs from 4 to 6, and the search from 6 finds
        // the next at 8.
        at = lower.find("url(", end);
    }
    return references;
}

bool hasOnlyLocalUrlReferences(std::string_view text)
{
    for (const std::string &reference : urlReferences(text)) {
        if (reference.size() < 2 || reference.front() != '#')
            return false;
    }
    return true;
}

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace rvsvgcore
