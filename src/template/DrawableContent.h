#pragma once

// Whether SVG markup shows anything: a drawable element outside definitions,
// metadata and editor-private (prefixed) elements.

#include <pugixml.hpp>

#include <string_view>

namespace rv::tmpl {

// Looks only below the node, never at the node itself.
bool hasDrawableContent(const pugi::xml_node &node);
// hasDrawableContent of the parsed text's root element; false when it does not parse.
bool markupHasDrawableContent(std::string_view svgText);

}  // namespace rv::tmpl
