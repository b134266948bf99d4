#include "template/SanitizeRecords.h"

#include "gcodecore/svg/XmlElementWalk.h"

#include <charconv>

namespace rv::tmpl {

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

std::string_view namePrefix(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

}  // namespace rv::tmpl
