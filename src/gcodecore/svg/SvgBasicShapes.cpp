#include "gcodecore/svg/SvgBasicShapes.h"

#include "gcodecore/svg/SvgElements.h"
#include "gcodecore/svg/SvgNumberScan.h"
#include "gcodecore/svg/SvgPathData.h"
#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

// Control offset of a 45-degree cubic arc, 4/3 tan(pi/16), in radii.
constexpr float kArcControl = 0.2652165f;
constexpr float kDiagonal = 0.70710678f;

// Point and tangent (scaled by the control factor) of the ellipse at one of
// the eight 45-degree steps; step 0 is (cx + rx, cy), step 2 is (cx, cy + ry).
struct EllipseStep
{
    float x, y, tx, ty;
};

EllipseStep ellipseStep(float cx, float cy, float rx, float ry, int step)
{
    static constexpr float kCos[8] = {1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal, 0, kDiagonal};
    static constexpr float kSin[8] = {0, kDiagonal, 1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal};
    const int i = step % 8;
    return {cx + rx * kCos[i], cy + ry * kSin[i], -kArcControl * rx * kSin[i], kArcControl * ry * kCos[i]};
}

// Cubic segments along the ellipse from step `from` to step `to` (to > from);
// step 8 is step 0 again, exactly.
void ellipseArc(SvgParseContext &p, float cx, float cy, float rx, float ry, int from, int to)
{
    for (int step = from; step < to; ++step) {
        const EllipseStep a = ellipseStep(cx, cy, rx, ry, step);
        const EllipseStep b = ellipseStep(cx, cy, rx, ry, step + 1);
        nsvgCubicBezTo(p, a.x + a.tx, a.y + a.ty, b.x - b.tx, b.y - b.ty, b.x, b.y);
    }
}

void finishShape(SvgParseContext &p, bool closed)
{
    nsvgAddPath(p, closed);
    nsvgAddShape(p, true);
}

void ellipseOutline(SvgParseContext &p, float cx, float cy, float rx, float ry)
{
    nsvgResetPoints(p);
    const EllipseStep start = ellipseStep(cx, cy, rx, ry, 0);
    nsvgMoveTo(p, start.x, start.y);
    ellipseArc(p, cx, cy, rx, ry, 0, 8);
    finishShape(p, true);
}

// The first pair moves, every further pair draws a line; reading stops at
// the first character that is neither a number nor a separator.
void readPoints(SvgParseContext &p, const char *s)
{
    float pair[2];
    int count = 0;
    bool started = false;
    while (true) {
        s = skipSpaces(s);
        while (*s == ',')
            s = skipSpaces(s + 1);
        const char *next = readNumberInPlace(s, pair[count]);
        if (next == s)
            return;
        s = next;
        if (++count < 2)
            continue;
        count = 0;
        if (started)
            nsvgLineTo(p, pair[0], pair[1]);
        else
            nsvgMoveTo(p, pair[0], pair[1]);
        started = true;
    }
}

}  // namespace

void nsvgParseRect(SvgParseContext &p, const char **attributes)
{
    float x = 0, y = 0, w = 0, h = 0;
    float rx = NAN, ry = NAN;
    readLengths(p, attributes,
        {{"x", LengthAxis::X, &x}, {"y", LengthAxis::Y, &y}, {"width", LengthAxis::Width, &w},
            {"height", LengthAxis::Height, &h}, {"rx", LengthAxis::Width, &rx},
            {"ry", LengthAxis::Height, &ry}});
    // Radii count by their size; a missing one is -1 until it takes the other.
    rx = std::isnan(rx) ? -1.0f : std::fabs(rx);
    ry = std::isnan(ry) ? -1.0f : std::fabs(ry);
    if (rx < 0.0f && ry > 0.0f)
        rx = ry;
    if (ry < 0.0f && rx > 0.0f)
        ry = rx;
    // Negative sizes are drawn; only an exact zero means nothing.
    if (w == 0.0f || h == 0.0f)
        return;
    rx = std::min(std::max(rx, 0.0f), w / 2.0f);
    ry = std::min(std::max(ry, 0.0f), h / 2.0f);

    nsvgResetPoints(p);
    if (rx < 0.00001f || ry < 0.0001f) {
        nsvgMoveTo(p, x, y);
        nsvgLineTo(p, x + w, y);
        nsvgLineTo(p, x + w, y + h);
        nsvgLineTo(p, x, y + h);
        finishShape(p, true);
        return;
    }
    // Corners are quarter ellipses; steps count from (cx + rx, cy) clockwise
    // with y pointing down.
    nsvgMoveTo(p, x + rx, y);
    nsvgLineTo(p, x + w - rx, y);
    ellipseArc(p, x + w - rx, y + ry, rx, ry, 6, 8);
    nsvgLineTo(p, x + w, y + h - ry);
    ellipseArc(p, x + w - rx, y + h - ry, rx, ry, 0, 2);
    nsvgLineTo(p, x + rx, y + h);
    ellipseArc(p, x + rx, y + h - ry, rx, ry, 2, 4);
    nsvgLineTo(p, x, y + ry);
    ellipseArc(p, x + rx, y + ry, rx, ry, 4, 6);
    finishShape(p, true);
}

void nsvgParseCircle(SvgParseContext &p, const char **attributes)
{
    float cx = 0, cy = 0, r = 0;
    readLengths(p, attributes,
        {{"cx", LengthAxis::X, &cx}, {"cy", LengthAxis::Y, &cy}, {"r", LengthAxis::Diagonal, &r}});
    r = std::fabs(r);
    if (r > 0.0f)
        ellipseOutline(p, cx, cy, r, r);
}

void nsvgParseEllipse(SvgParseContext &p, const char **attributes)
{
    float cx = 0, cy = 0, rx = 0, ry = 0;
    readLengths(p, attributes,
        {{"cx", LengthAxis::X, &cx}, {"cy", LengthAxis::Y, &cy}, {"rx", LengthAxis::Width, &rx},
            {"ry", LengthAxis::Height, &ry}});
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx > 0.0f && ry > 0.0f)
        ellipseOutline(p, cx, cy, rx, ry);
}

void nsvgParseLine(SvgParseContext &p, const char **attributes)
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    readLengths(p, attributes,
        {{"x1", LengthAxis::X, &x1}, {"y1", LengthAxis::Y, &y1}, {"x2", LengthAxis::X, &x2},
            {"y2", LengthAxis::Y, &y2}});
    nsvgResetPoints(p);
    nsvgMoveTo(p, x1, y1);
    nsvgLineTo(p, x2, y2);
    nsvgAddPath(p, false);
    // A line encloses nothing: only its stroke can show.
    nsvgAddShape(p, false);
}

void nsvgParsePoly(SvgParseContext &p, const char **attributes, bool closed)
{
    nsvgResetPoints(p);
    for (int i = 0; attributes[i]; i += 2) {
        if (equals(attributes[i], "points"))
            readPoints(p, attributes[i + 1]);
    }
    finishShape(p, closed);
}

}  // namespace rvsvgcore::svgparse
