#pragma once

// Small tree and text helpers of the template importer.

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace rv::tmpl {

using NodePredicate = std::function<bool(const pugi::xml_node &)>;

// Space, tab, LF, VT, FF and CR off both ends.
std::string_view trimWhitespace(std::string_view text);
// An element with exactly this name.
bool isElementNamed(const pugi::xml_node &node, const char *name);
// The node or any element below it, depth first, stopping at the first hit.
bool anyElementMatches(const pugi::xml_node &node, const NodePredicate &predicate);
// A style element with more than blanks in it.
bool isNonEmptyStyleElement(const pugi::xml_node &node);
// All text and CDATA below the node, in document order.
std::string textContentOf(const pugi::xml_node &node);
bool hasElementChild(const pugi::xml_node &node);
// Ids named by href/xlink:href "#id", by url(#id) in any attribute value, and
// by "#id" in style elements, over the node and everything below it.
std::set<std::string> collectReferencedIds(const pugi::xml_node &node);
// Text elements below the node, outside defs, clipPath, mask, symbol,
// pattern and marker.
int countBackgroundTexts(const pugi::xml_node &node);
// Absolute units whatever the scale; no unit or px times the scale
// (millimetres per user unit); other units and sizes not above 0 fail.
std::optional<double> lengthToMm(std::string_view text, double mmPerUserUnit);

}  // namespace rv::tmpl
