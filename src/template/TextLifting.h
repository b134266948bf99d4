#pragma once

// Which SVG texts become template text boxes, and the rotation form the
// template writer gives turned boxes.

#include <pugixml.hpp>

#include <optional>
#include <string_view>

namespace rv::tmpl {

struct BoxRotation
{
    // 1, 2 or 3.
    int quarterTurns = 0;
    // In the text's parent user units.
    double translateX = 0.0;
    double translateY = 0.0;
    double pivotX = 0.0;
    double pivotY = 0.0;
};

// "N" with "translate(x[,y]) rotate(90·N, cx, cy)", nothing else.
std::optional<BoxRotation> parseBoxRotation(std::string_view rotation, std::string_view transform);
// Text on a path, glyph-by-glyph positions and class styling keep a text out.
bool blocksTextLift(const pugi::xml_node &node);

}  // namespace rv::tmpl
