#pragma once

// Outlines of the SVG parser: the point buffer of the subpath being built,
// finishing it into a transformed cubic path, elliptical arcs and the path
// data of `path` elements.

#include "gcodecore/svg/SvgParseContext.h"

namespace rvsvgcore::svgparse {

// The buffer's points are added inline: a drawing makes millions of them.

// Grows the buffer to hold `more` further points; false when memory runs out.
bool growPoints(PointBuffer &buffer, int more);

inline bool makeRoom(PointBuffer &buffer, int more)
{
    return buffer.count + more <= buffer.capacity || growPoints(buffer, more);
}

inline void addPoint(PointBuffer &buffer, float x, float y)
{
    if (!makeRoom(buffer, 1))
        return;
    buffer.pts[buffer.count * 2] = x;
    buffer.pts[buffer.count * 2 + 1] = y;
    ++buffer.count;
}

// The three points of one cubic segment, with one check for room.
inline void addSegment(PointBuffer &buffer, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (!makeRoom(buffer, 3)) {
        // Out of memory: as many of them as still fit.
        addPoint(buffer, c1x, c1y);
        addPoint(buffer, c2x, c2y);
        addPoint(buffer, x, y);
        return;
    }
    float *at = buffer.pts + buffer.count * 2;
    at[0] = c1x;
    at[1] = c1y;
    at[2] = c2x;
    at[3] = c2y;
    at[4] = x;
    at[5] = y;
    buffer.count += 3;
}

inline void nsvgResetPoints(SvgParseContext &p)
{
    p.points.count = 0;
}

// Replaces the last point, or starts the buffer.
inline void nsvgMoveTo(SvgParseContext &p, float x, float y)
{
    PointBuffer &buffer = p.points;
    if (buffer.count == 0) {
        addPoint(buffer, x, y);
        return;
    }
    buffer.pts[(buffer.count - 1) * 2] = x;
    buffer.pts[(buffer.count - 1) * 2 + 1] = y;
}

// A straight cubic segment; ignored on an empty buffer.
inline void nsvgLineTo(SvgParseContext &p, float x, float y)
{
    PointBuffer &buffer = p.points;
    if (buffer.count == 0)
        return;
    const float px = buffer.pts[(buffer.count - 1) * 2];
    const float py = buffer.pts[(buffer.count - 1) * 2 + 1];
    const float dx = (x - px) / 3.0f;
    const float dy = (y - py) / 3.0f;
    addSegment(buffer, px + dx, py + dy, x - dx, y - dy, x, y);
}

inline void nsvgCubicBezTo(SvgParseContext &p, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (p.points.count == 0)
        return;
    addSegment(p.points, c1x, c1y, c2x, c2y, x, y);
}
// args: rx, ry, rotation in degrees, large-arc flag, sweep flag, x, y.
void nsvgPathArcTo(SvgParseContext &p, float &cpx, float &cpy, const float *args, bool relative);
// Finishes the buffer into a path of the current element (transformed by the
// top entry); a closed path ends on its start point.
void nsvgAddPath(SvgParseContext &p, bool closed);

// The outline of a path element from its last "d"; its presentation
// attributes are already on the top entry.
void nsvgParsePath(SvgParseContext &p, const char **attributes);

}  // namespace rvsvgcore::svgparse
