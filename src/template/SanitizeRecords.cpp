#include "template/SanitizeRecords.h"

#include "template/AsciiText.h"

#include "gcodecore/svg/XmlElementWalk.h"

#include <charconv>

namespace rv::tmpl {

namespace {

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool endsReference(char c)
{
    return detail::isBlank(c) || c == '\'' || c == '"' || c == ')';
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
    for (char &c : lower)
        c = detail::asciiLower(c);
    std::vector<std::string> references;
    std::size_t at = lower.find("url(");
    while (at != std::string::npos) {
        std::size_t begin = at + 4;
        while (begin < text.size()
            && (detail::isBlank(text[begin]) || text[begin] == '\'' || text[begin] == '"'))
            ++begin;
        std::size_t end = begin;
        while (end < text.size() && !endsReference(text[end]))
            ++end;
        references.emplace_back(text.substr(begin, end - begin));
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

std::uint64_t countElements(const pugi::xml_node &node)
{
    std::uint64_t count = node.type() == pugi::node_element ? 1 : 0;
    svg::forEachDescendantElement(node, [&count](const pugi::xml_node &) { ++count; });
    return count;
}

std::string formatCompactNumber(double value)
{
    if (value == 0.0)
        return "0";
    char buffer[64];
    const auto written
        = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 10);
    std::string text(buffer, written.ptr);
    if (text.find_first_of("eE") != std::string::npos || text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view namePrefix(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

}  // namespace rv::tmpl
