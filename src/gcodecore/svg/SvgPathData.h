#pragma once

// Outlines of the SVG parser: the point buffer of the subpath being built,
// finishing it into a transformed cubic path, elliptical arcs and the path
// data of `path` elements.

#include "gcodecore/svg/SvgParseContext.h"

namespace rvsvgcore::svgparse {

void nsvgResetPoints(SvgParseContext &p);
// Replaces the last point, or starts the buffer.
void nsvgMoveTo(SvgParseContext &p, float x, float y);
// A straight cubic segment; ignored on an empty buffer.
void nsvgLineTo(SvgParseContext &p, float x, float y);
void nsvgCubicBezTo(SvgParseContext &p, float c1x, float c1y, float c2x, float c2y, float x, float y);
// args: rx, ry, rotation in degrees, large-arc flag, sweep flag, x, y.
void nsvgPathArcTo(SvgParseContext &p, float &cpx, float &cpy, const float *args, bool relative);
// Finishes the buffer into a path of the current element (transformed by the
// top entry); a closed path ends on its start point.
void nsvgAddPath(SvgParseContext &p, bool closed);

// The outline of a path element from its last "d"; its presentation
// attributes are already on the top entry.
void nsvgParsePath(SvgParseContext &p, const char **attributes);

}  // namespace rvsvgcore::svgparse
