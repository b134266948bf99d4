/*
 * Converts the SVG basic shapes into outlines made of lines and cubic curves. Each handler walks a
 * null-terminated list of name and value pairs, offers a pair to nsvgParseAttr first, and reads
 * its own geometry from what that call declines. The points then go into the shared context in a
 * fixed order: reset, move, lines or curves, and finishShape. The shape is filed after the whole
 * list has been read, so a presentation attribute counts wherever it stands.
 */
#include "gcodecore/SvgBasicShapes.h"

#include "gcodecore/SvgElements.h"
#include "gcodecore/SvgPathData.h"
#include "gcodecore/SvgValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

// Control offset of a 45-degree cubic arc, 4/3 tan(pi/16), in radii.
constexpr float kArcControl = 0.2652165f;
constexpr float kDiagonal = 0.70710678f;

bool is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

bool isSpace(char c)
{
    // The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
    // return. Plain comparisons also accept negative char values, which std::isspace does not
    // allow.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

float readX(const SvgParseContext &p, const char *value)
{
    // Positions pass the view's origin along with its extent, while the size readers below pass 0,
    // because a length has no origin.
    return nsvgParseCoordinate(value, p.viewMinX, p.viewWidth, p.dpi);
}

float readY(const SvgParseContext &p, const char *value)
{
    return nsvgParseCoordinate(value, p.viewMinY, p.viewHeight, p.dpi);
}

float readWidth(const SvgParseContext &p, const char *value)
{
    return nsvgParseCoordinate(value, 0.0f, p.viewWidth, p.dpi);
}

float readHeight(const SvgParseContext &p, const char *value)
{
    return nsvgParseCoordinate(value, 0.0f, p.viewHeight, p.dpi);
}

float readDiagonal(const SvgParseContext &p, const char *value)
{
    // Reference length for a radius, which belongs to neither axis: a 300 by 400 view gives 500 /
    // 1.4142135, about 353.6. A square view gives its own side.
    const float diagonal = std::sqrt(p.viewWidth * p.viewWidth + p.viewHeight * p.viewHeight) / 1.4142135f;
    return nsvgParseCoordinate(value, 0.0f, diagonal, p.dpi);
}

// Point and tangent (scaled by the control factor) of the ellipse at one of
// the eight 45-degree steps; step 0 is (cx + rx, cy), step 2 is (cx, cy + ry).
struct EllipseStep
{
    // The tangent points towards increasing steps, so a curve leaving the point adds it and a
    // curve arriving there subtracts it.
    float x, y, tx, ty;
};

EllipseStep ellipseStep(float cx, float cy, float rx, float ry, int step)
{
    static constexpr float kCos[8] = {1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal, 0, kDiagonal};
    static constexpr float kSin[8] = {0, kDiagonal, 1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal};
    // The wrap makes step 8 use the table entry of step 0, so a full turn ends on exactly the
    // coordinates it began with. Steps must not be negative, since they index the tables.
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
        // On a unit circle at the origin, step 0 to 1 starts at (1, 0), has its first control at
        // (1, 0.265) and ends at (0.707, 0.707).
        nsvgCubicBezTo(p, a.x + a.tx, a.y + a.ty, b.x - b.tx, b.y - b.ty, b.x, b.y);
    }
}

void finishShape(SvgParseContext &p, bool closed)
{
    // The path has to be added first, because nsvgAddShape gathers the paths that are already
    // finished.
    nsvgAddPath(p, closed);
    nsvgAddShape(p);
}

void ellipseOutline(SvgParseContext &p, float cx, float cy, float rx, float ry)
{
    nsvgResetPoints(p);
    const EllipseStep start = ellipseStep(cx, cy, rx, ry, 0);
    nsvgMoveTo(p, start.x, start.y);
    ellipseArc(p, cx, cy, rx, ry, 0, 8);
    finishShape(p, true);
}

}  // namespace

void nsvgParseRect(SvgParseContext &p, const char **attributes)
{
    // The radii start at -1 to mean "not given", which an explicit 0 must stay distinct from.
    // Given values pass through fabs and so cannot be mistaken for it.
    float x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1;
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        const char *value = attributes[i + 1];
        if (nsvgParseAttr(p, name, value))
            continue;
        if (is(name, "x"))
            x = readX(p, value);
        else if (is(name, "y"))
            y = readY(p, value);
        else if (is(name, "width"))
            w = readWidth(p, value);
        else if (is(name, "height"))
            h = readHeight(p, value);
        else if (is(name, "rx"))
            rx = std::fabs(readWidth(p, value));
        else if (is(name, "ry"))
            ry = std::fabs(readHeight(p, value));
    }
    // A single given radius serves both axes: rx = 5 alone yields ry = 5. With rx = 0 and ry = 5
    // nothing is copied, and the corners stay sharp.
    if (rx < 0.0f && ry > 0.0f)
        rx = ry;
    if (ry < 0.0f && rx > 0.0f)
        ry = rx;
    // Negative sizes are drawn; only an exact zero means nothing.
    if (w == 0.0f || h == 0.0f)
        return;
    // Limits a radius to half the side, so two corners cannot overlap: width 10 with rx = 8 gives
    // 5. A width of -10 gives -5, which sends the rectangle to the sharp-cornered branch below.
    rx = std::min(std::max(rx, 0.0f), w / 2.0f);
    ry = std::min(std::max(ry, 0.0f), h / 2.0f);

    nsvgResetPoints(p);
    // Without a usable radius on both axes the corner curves would collapse, so four plain points
    // are enough.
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
    // The outline runs along the top edge, then round the corners top right, bottom right, bottom
    // left and top left. Each edge stops one radius short, exactly where the next arc begins;
    // steps 6 to 8, for instance, lead from (x + w - rx, y) to (x + w, y + ry).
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
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        const char *value = attributes[i + 1];
        if (nsvgParseAttr(p, name, value))
            continue;
        if (is(name, "cx"))
            cx = readX(p, value);
        else if (is(name, "cy"))
            cy = readY(p, value);
        else if (is(name, "r"))
            r = std::fabs(readDiagonal(p, value));
    }
    // A missing or zero radius files no shape, while a negative one is drawn with its magnitude.
    if (r > 0.0f)
        ellipseOutline(p, cx, cy, r, r);
}

void nsvgParseEllipse(SvgParseContext &p, const char **attributes)
{
    float cx = 0, cy = 0, rx = 0, ry = 0;
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        const char *value = attributes[i + 1];
        if (nsvgParseAttr(p, name, value))
            continue;
        if (is(name, "cx"))
            cx = readX(p, value);
        else if (is(name, "cy"))
            cy = readY(p, value);
        else if (is(name, "rx"))
            rx = std::fabs(readWidth(p, value));
        else if (is(name, "ry"))
            ry = std::fabs(readHeight(p, value));
    }
    // Both radii are needed; unlike the rectangle, a missing one is not taken from the other.
    if (rx > 0.0f && ry > 0.0f)
        ellipseOutline(p, cx, cy, rx, ry);
}

void nsvgParseLine(SvgParseContext &p, const char **attributes)
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        const char *value = attributes[i + 1];
        if (nsvgParseAttr(p, name, value))
            continue;
        if (is(name, "x1"))
            x1 = readX(p, value);
        else if (is(name, "y1"))
            y1 = readY(p, value);
        else if (is(name, "x2"))
            x2 = readX(p, value);
        else if (is(name, "y2"))
            y2 = readY(p, value);
    }
    nsvgResetPoints(p);
    nsvgMoveTo(p, x1, y1);
    nsvgLineTo(p, x2, y2);
    // Filed as an open path, and without a length check: a line whose ends coincide is passed on
    // too.
    finishShape(p, false);
}

void nsvgParsePoly(SvgParseContext &p, const char **attributes, bool closed)
{
    // The reset comes before the loop here, because points are added while the attributes are
    // still being read.
    nsvgResetPoints(p);
    for (int i = 0; attributes[i]; i += 2) {
        const char *name = attributes[i];
        const char *value = attributes[i + 1];
        if (nsvgParseAttr(p, name, value) || !is(name, "points"))
            continue;
        const char *s = value;
        float pair[2];
        int count = 0;
        int pairs = 0;
        while (true) {
            // Commas and white space are skipped in any mix, so "0,0 10,0" and "0 0 10 0" read
            // alike.
            while (isSpace(*s) || *s == ',')
                ++s;
            char buffer[kNumberBufferSize];
            const char *next = nsvgParseNumber(s, buffer);
            // No progress means the end of the text or something that is not a number. Reading
            // stops there, and the points gathered so far are kept.
            if (next == s)
                break;
            s = next;
            pair[count++] = nsvgAtof(buffer);
            // A point is added only when its second number has arrived, so the odd last number in
            // "0,0 10,0 5" is dropped and two points remain.
            if (count < 2)
                continue;
            count = 0;
            if (pairs++ == 0)
                nsvgMoveTo(p, pair[0], pair[1]);
            else
                nsvgLineTo(p, pair[0], pair[1]);
        }
    }
    finishShape(p, closed);
}

}  // namespace rvsvgcore::svgparse
