#pragma once

// Reading the strokes of a rendered box: what the parser made of it as
// painter paths, and which colour draws each shape.

#include "gcodecore/svg/SvgImage.h"

#include <QColor>
#include <QPainterPath>

#include <optional>
#include <string>

namespace rv::templateeditor {

// The parser reads nearly anything, so well-formedness is asked of XML.
bool isSvgDocument(const std::string &text);
// A move to each path's first point, then one cubic per three further points.
QPainterPath shapePath(const rvsvgcore::NSVGshape &shape);
// Stroke colour before fill colour; shapes painted with neither are not drawn.
std::optional<QColor> shapeColor(const rvsvgcore::NSVGshape &shape);

}  // namespace rv::templateeditor
