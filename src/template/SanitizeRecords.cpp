/*
 * Small stateless helpers that count elements, write numbers and split names.
 */
#include "template/SanitizeRecords.h"

#include "base/NumberText.h"
#include "gcodecore/svg/XmlElementWalk.h"

namespace rv::tmpl {

// A document node isn't an element, so for it only the descendants count.
std::uint64_t countElements(const pugi::xml_node &node)
{
    std::uint64_t count = node.type() == pugi::node_element ? 1 : 0;
    rvsvgcore::forEachDescendantElement(node, [&count](const pugi::xml_node &) { ++count; });
    return count;
}

std::string formatCompactNumber(double value)
{
    // Negative zero compares equal to 0.0 and so loses its sign here.
    if (value == 0.0)
        return "0";
    return rv::base::formatGeneral(10, value);
}

// The view points into the caller's name and must not outlive it.
std::string_view namePrefix(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

}  // namespace rv::tmpl
