#pragma once

// Nested svg elements rewritten as groups whose transform carries the nested
// viewport, so the parser sees one coordinate system per document.

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// x' = scaleX·x + translateX, y' = scaleY·y + translateY.
struct ViewBoxTransform
{
    double scaleX = 1.0;
    double scaleY = 1.0;
    double translateX = 0.0;
    double translateY = 0.0;
};

// Every nested svg becomes a g with transform="matrix(...)" as its last
// attribute, and the document is written anew. The text comes back unchanged
// when it holds no nested svg, isn't well-formed, or a nested svg has
// something the rewrite can't express (its own transform, a style or defs
// child, a percentage position, a viewBox with an unusable size).
std::string flattenNestedSvgs(std::string text);

// The mapping of a viewBox into a viewport of width × height under a
// preserveAspectRatio text (empty when absent).
ViewBoxTransform viewBoxTransform(std::string_view preserveAspectRatio, double viewBoxX, double viewBoxY,
    double viewBoxWidth, double viewBoxHeight, double viewportWidth, double viewportHeight);

// Appends, in document order, the descendants of `node` whose local name is
// "svg", except `root`.
void collectNestedSvgs(pugi::xml_node node, pugi::xml_node root, std::vector<pugi::xml_node> &list);

// "%.8g" in the C locale; "0" for either zero.
std::string formatMatrixNumber(double x);

}  // namespace rvsvgcore
