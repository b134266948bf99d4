#pragma once

// Outlines of the basic SVG shapes (rect, circle, ellipse, line, polyline,
// polygon) as cubic paths; each files its shape when it drew something. The
// element's presentation attributes are already on the top entry.

#include "gcodecore/svg/SvgParseContext.h"

namespace rvsvgcore::svgparse {

void nsvgParseRect(SvgParseContext &p, const char **attributes);
void nsvgParseCircle(SvgParseContext &p, const char **attributes);
void nsvgParseEllipse(SvgParseContext &p, const char **attributes);
void nsvgParseLine(SvgParseContext &p, const char **attributes);
void nsvgParsePoly(SvgParseContext &p, const char **attributes, bool closed);

}  // namespace rvsvgcore::svgparse
