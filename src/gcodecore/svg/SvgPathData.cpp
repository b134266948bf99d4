#include "gcodecore/svg/SvgPathData.h"

#include "gcodecore/svg/SvgElements.h"
#include "gcodecore/svg/SvgNumberScan.h"
#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318548f;
constexpr float kHalfPi = 1.57079637f;
constexpr float kQuarterPi = 0.785398185f;
constexpr float kKappaFactor = 1.33333337f;
constexpr float kQuadraticFactor = 0.6666667f;
constexpr int kMaxPathArgs = 10;

// Four floats in one register: the two control points of a cubic segment,
// or a box's ends for them, compared lane by lane.
using FourFloats = float __attribute__((vector_size(16)));
using FourMasks = int32_t __attribute__((vector_size(16)));

// Lanes x, y, x, y: whether each control value of a cubic segment lies in
// its axis's range of box. One comparison of all four: outlines are
// irregular, and a branch per comparison was mispredicted all too often.
FourMasks controlsWithin(const float *box, FourFloats controls)
{
    const FourFloats low = {box[0], box[1], box[0], box[1]};
    const FourFloats high = {box[2], box[3], box[2], box[3]};
    return (controls >= low) & (controls <= high);
}

// Tight box of one cubic segment (8 floats): the curve's extremes, not its hull.
// On each axis the curve stays within the range of its points, so where the
// control values lie within its end values, or within `enclosing` (a box the
// segment's box is joined into afterwards), the extremes add nothing there
// and that axis isn't solved.
void segmentBounds(float *box, const float *c, const float *enclosing)
{
    box[0] = std::min(c[0], c[6]);
    box[1] = std::min(c[1], c[7]);
    box[2] = std::max(c[0], c[6]);
    box[3] = std::max(c[1], c[7]);
    const FourFloats controls = {c[2], c[3], c[4], c[5]};
    const FourMasks inBox = controlsWithin(box, controls);
    const FourMasks inEnclosing = controlsWithin(enclosing, controls);
    // Lanes x and y: both control values within the box, or both within the enclosing box.
    const FourMasks settled = (inBox & __builtin_shufflevector(inBox, inBox, 2, 3, 0, 1))
        | (inEnclosing & __builtin_shufflevector(inEnclosing, inEnclosing, 2, 3, 0, 1));
    const bool xSettled = settled[0] != 0;
    const bool ySettled = settled[1] != 0;
    if (xSettled && ySettled)
        return;
    if (!xSettled && !ySettled)
        nsvgWidenByCubic(box, c);
    else
        nsvgWidenAxisByCubic(box, c, xSettled ? 1 : 0);
}

void appendPath(SvgParseContext &p, NSVGpath *path)
{
    if (p.plistTail)
        p.plistTail->next = path;
    else
        p.plist = path;
    p.plistTail = path;
}

float clampUnitRatio(float ratio)
{
    if (!(ratio > -1.0f))
        return -1.0f;
    return std::min(ratio, 1.0f);
}

float vectorAngle(float ux, float uy, float vx, float vy)
{
    const float ratio = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    const float angle = std::acos(clampUnitRatio(ratio));
    return ux * vy < uy * vx ? -angle : angle;
}

struct ArcCentre
{
    double cx;
    double cy;
    double startAngle;
    double sweepAngle;
};

// The centre and angles of an elliptical arc between two points, with radii
// already large enough to reach. Angles come from atan2 of the end vectors, so
// an arc whose ends nearly meet keeps its turn; the flags pick the turn.
ArcCentre solveArcCentre(double x1, double y1, double x2, double y2, double rx, double ry, double rotation,
    bool largeArc, bool sweep)
{
    const double sinR = std::sin(rotation);
    const double cosR = std::cos(rotation);
    const double dx = (x1 - x2) / 2.0;
    const double dy = (y1 - y2) / 2.0;
    const double x1p = cosR * dx + sinR * dy;
    const double y1p = -sinR * dx + cosR * dy;
    const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    double scale = denominator > 0.0 ? std::sqrt(std::max(0.0, numerator) / denominator) : 0.0;
    if (largeArc == sweep)
        scale = -scale;
    const double cxp = scale * rx * y1p / ry;
    const double cyp = -scale * ry * x1p / rx;
    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx;
    const double vy = (-y1p - cyp) / ry;
    constexpr double kFullTurn = 2.0 * 3.14159265358979323846;
    double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (sweep && turn < 0.0)
        turn += kFullTurn;
    else if (!sweep && turn > 0.0)
        turn -= kFullTurn;
    // Ends that meet within rounding: the large arc is the whole way round.
    if (largeArc && std::fabs(turn) < kFullTurn / 2.0)
        turn = sweep ? kFullTurn - std::fabs(turn) : std::fabs(turn) - kFullTurn;
    return {(x1 + x2) / 2.0 + cosR * cxp - sinR * cyp, (y1 + y2) / 2.0 + sinR * cxp + cosR * cyp,
        std::atan2(uy, ux), turn};
}

// Path data commands and how many arguments they take; -1 for no command.
int argumentCount(char command)
{
    switch (command) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'T':
    case 't':
        return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
        return 1;
    case 'C':
    case 'c':
        return 6;
    case 'S':
    case 's':
    case 'Q':
    case 'q':
        return 4;
    case 'A':
    case 'a':
        return 7;
    case 'Z':
    case 'z':
        return 0;
    default:
        return -1;
    }
}

struct PathState
{
    float cpx = 0, cpy = 0;  // current point
    float cpx2 = 0, cpy2 = 0;  // stored control point
    char command = 0;
    int required = 0;
    float args[kMaxPathArgs] = {};
    int count = 0;
    bool movedTo = false;
};

void quadraticTo(SvgParseContext &p, PathState &s, float qx, float qy, float x, float y)
{
    nsvgCubicBezTo(p, s.cpx + kQuadraticFactor * (qx - s.cpx), s.cpy + kQuadraticFactor * (qy - s.cpy),
        x + kQuadraticFactor * (qx - x), y + kQuadraticFactor * (qy - y), x, y);
    s.cpx2 = qx;
    s.cpy2 = qy;
    s.cpx = x;
    s.cpy = y;
}

void cubicTo(SvgParseContext &p, PathState &s, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    nsvgCubicBezTo(p, c1x, c1y, c2x, c2y, x, y);
    s.cpx2 = c2x;
    s.cpy2 = c2y;
    s.cpx = x;
    s.cpy = y;
}

void runCommand(SvgParseContext &p, PathState &s)
{
    const float *a = s.args;
    const bool relative = s.command >= 'a';
    const float ox = relative ? s.cpx : 0.0f;
    const float oy = relative ? s.cpy : 0.0f;
    switch (s.command) {
    case 'M':
    case 'm':
        s.cpx = a[0] + ox;
        s.cpy = a[1] + oy;
        nsvgMoveTo(p, s.cpx, s.cpy);
        s.command = relative ? 'l' : 'L';
        s.movedTo = true;
        break;
    case 'L':
    case 'l':
        s.cpx = a[0] + ox;
        s.cpy = a[1] + oy;
        nsvgLineTo(p, s.cpx, s.cpy);
        break;
    case 'H':
    case 'h':
        s.cpx = a[0] + ox;
        nsvgLineTo(p, s.cpx, s.cpy);
        break;
    case 'V':
    case 'v':
        s.cpy = a[0] + oy;
        nsvgLineTo(p, s.cpx, s.cpy);
        break;
    case 'C':
    case 'c':
        cubicTo(p, s, a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy, a[4] + ox, a[5] + oy);
        return;
    case 'S':
    case 's':
        cubicTo(p, s, 2 * s.cpx - s.cpx2, 2 * s.cpy - s.cpy2, a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy);
        return;
    case 'Q':
    case 'q':
        quadraticTo(p, s, a[0] + ox, a[1] + oy, a[2] + ox, a[3] + oy);
        return;
    case 'T':
    case 't':
        quadraticTo(p, s, 2 * s.cpx - s.cpx2, 2 * s.cpy - s.cpy2, a[0] + ox, a[1] + oy);
        return;
    case 'A':
    case 'a':
        nsvgPathArcTo(p, s.cpx, s.cpy, a, relative);
        break;
    default:
        return;
    }
    s.cpx2 = s.cpx;
    s.cpy2 = s.cpy;
}

void closeSubpath(SvgParseContext &p, PathState &s)
{
    if (p.points.count > 0) {
        s.cpx = p.points.pts[0];
        s.cpy = p.points.pts[1];
        nsvgAddPath(p, true);
    }
    nsvgResetPoints(p);
    nsvgMoveTo(p, s.cpx, s.cpy);
    s.cpx2 = s.cpx;
    s.cpy2 = s.cpy;
}

void selectCommand(SvgParseContext &p, PathState &s, char letter)
{
    s.command = 0;
    s.count = 0;
    const int required = argumentCount(letter);
    const bool isMove = letter == 'M' || letter == 'm';
    // Nothing draws before the first moveto.
    if (required < 0 || (!s.movedTo && !isMove))
        return;
    if (isMove) {
        if (p.points.count > 0)
            nsvgAddPath(p, false);
        nsvgResetPoints(p);
    }
    if (required == 0) {
        closeSubpath(p, s);
        return;
    }
    s.command = letter;
    s.required = required;
}

void takeArgument(SvgParseContext &p, PathState &s, float value)
{
    if (!s.command)
        return;
    if (s.count < kMaxPathArgs)
        s.args[s.count++] = value;
    if (s.count >= s.required) {
        runCommand(p, s);
        s.count = 0;
    }
}

void parsePathData(SvgParseContext &p, const char *d)
{
    nsvgResetPoints(p);
    PathState state;
    const char *s = d;
    while (*s) {
        const char c = *s;
        if (isSvgSpace(c) || c == ',') {
            ++s;
            continue;
        }
        if (isNumberStart(c)) {
            // Arc flags may stand without separators: "a25,25 0 1050,0".
            const bool arcFlag = state.required == 7 && (state.count == 3 || state.count == 4);
            if (arcFlag && (c == '0' || c == '1')) {
                takeArgument(p, state, static_cast<float>(c - '0'));
                ++s;
                continue;
            }
            float value = 0.0f;
            const char *next = readNumberInPlace(s, value);
            if (next != s) {
                takeArgument(p, state, value);
                s = next;
                continue;
            }
        }
        selectCommand(p, state, c);
        ++s;
    }
    if (p.points.count > 0)
        nsvgAddPath(p, false);
}

}  // namespace

bool growPoints(PointBuffer &buffer, int more)
{
    constexpr int kInitialPointCapacity = 8;
    int capacity = buffer.capacity ? buffer.capacity : kInitialPointCapacity;
    while (capacity < buffer.count + more)
        capacity *= 2;
    auto *grown
        = static_cast<float *>(std::realloc(buffer.pts, sizeof(float) * 2 * static_cast<size_t>(capacity)));
    if (!grown)
        return false;
    buffer.pts = grown;
    buffer.capacity = capacity;
    return true;
}

void nsvgAddPath(SvgParseContext &p, bool closed)
{
    if (p.points.count < 4)
        return;
    if (closed)
        nsvgLineTo(p, p.points.pts[0], p.points.pts[1]);
    const int count = p.points.count;
    if ((count - 1) % 3 != 0)
        return;
    NSVGpath *path = nsvgAllocPath(count);
    if (!path)
        return;
    // A copy, so that the writes below can't be taken to change it.
    float t[6];
    std::memcpy(t, p.top().xform, sizeof(t));
    const float *source = p.points.pts;
    float *target = path->pts;
    for (int i = 0; i < 2 * count; i += 2)
        nsvgXformPoint(t, source[i], source[i + 1], target[i], target[i + 1]);
    path->end[0] = target[(count - 1) * 2];
    path->end[1] = target[(count - 1) * 2 + 1];
    float *bounds = path->bounds;
    // The first segment has nothing around it yet.
    segmentBounds(bounds, target, bounds);
    for (int i = 3; i + 1 < count; i += 3) {
        float box[4];
        segmentBounds(box, &target[i * 2], bounds);
        bounds[0] = std::min(bounds[0], box[0]);
        bounds[1] = std::min(bounds[1], box[1]);
        bounds[2] = std::max(bounds[2], box[2]);
        bounds[3] = std::max(bounds[3], box[3]);
    }
    appendPath(p, path);
}

void nsvgPathArcTo(SvgParseContext &p, float &cpx, float &cpy, const float *args, bool relative)
{
    float rx = std::fabs(args[0]);
    float ry = std::fabs(args[1]);
    const float rotation = args[2] / 180.0f * kPi;
    const bool largeArc = std::fabs(args[3]) > 1e-6f;
    const bool sweep = std::fabs(args[4]) > 1e-6f;
    const float x1 = cpx;
    const float y1 = cpy;
    const float x2 = relative ? args[5] + cpx : args[5];
    const float y2 = relative ? args[6] + cpy : args[6];
    cpx = x2;
    cpy = y2;

    const float dx = x1 - x2;
    const float dy = y1 - y2;
    if (std::sqrt(dx * dx + dy * dy) < 1e-6f || rx < 1e-6f || ry < 1e-6f) {
        nsvgLineTo(p, x2, y2);
        return;
    }
    const float sinR = std::sin(rotation);
    const float cosR = std::cos(rotation);
    const float x1p = cosR * dx / 2.0f + sinR * dy / 2.0f;
    const float y1p = -sinR * dx / 2.0f + cosR * dy / 2.0f;
    const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1.0f) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const float numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const float denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    float scale = denominator > 0.0f ? std::sqrt(std::max(0.0f, numerator) / denominator) : 0.0f;
    if (largeArc == sweep)
        scale = -scale;
    const float cxp = scale * rx * y1p / ry;
    const float cyp = -scale * ry * x1p / rx;
    float cx = (x1 + x2) / 2.0f + cosR * cxp - sinR * cyp;
    float cy = (y1 + y2) / 2.0f + sinR * cxp + cosR * cyp;

    const float ux = (x1p - cxp) / rx;
    const float uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx;
    const float vy = (-y1p - cyp) / ry;
    float startAngle = vectorAngle(1.0f, 0.0f, ux, uy);
    float sweepAngle = vectorAngle(ux, uy, vx, vy);
    if (!sweep && sweepAngle > 0.0f)
        sweepAngle -= kTwoPi;
    else if (sweep && sweepAngle < 0.0f)
        sweepAngle += kTwoPi;
    // A large arc always turns at least half a circle; far less means float
    // rounding lost the turn of an arc that nearly closes: solve it again in double.
    if (largeArc && std::fabs(sweepAngle) < kHalfPi) {
        const ArcCentre solved = solveArcCentre(x1, y1, x2, y2, rx, ry, rotation, largeArc, sweep);
        cx = static_cast<float>(solved.cx);
        cy = static_cast<float>(solved.cy);
        startAngle = static_cast<float>(solved.startAngle);
        sweepAngle = static_cast<float>(solved.sweepAngle);
    }
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) {
        nsvgLineTo(p, x2, y2);
        return;
    }

    // No segment spans more than 45 degrees; a quarter turn gives exactly 2.
    const int segments
        = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepAngle) / kQuarterPi - 0.0001f)));
    const float delta = sweepAngle / static_cast<float>(segments);
    const float kappa = kKappaFactor * std::tan(delta / 4.0f);
    float previousX = 0, previousY = 0, previousTanX = 0, previousTanY = 0;
    for (int i = 0; i <= segments; ++i) {
        const float angle = startAngle + delta * static_cast<float>(i);
        const float cosA = std::cos(angle);
        const float sinA = std::sin(angle);
        float x = cx + cosR * rx * cosA - sinR * ry * sinA;
        float y = cy + sinR * rx * cosA + cosR * ry * sinA;
        const float tanX = cosR * (-rx * sinA * kappa) - sinR * (ry * cosA * kappa);
        const float tanY = sinR * (-rx * sinA * kappa) + cosR * (ry * cosA * kappa);
        if (i == segments) {
            x = x2;
            y = y2;
        }
        if (i > 0)
            nsvgCubicBezTo(p, previousX + previousTanX, previousY + previousTanY, x - tanX, y - tanY, x, y);
        previousX = x;
        previousY = y;
        previousTanX = tanX;
        previousTanY = tanY;
    }
}

void nsvgParsePath(SvgParseContext &p, const char **attributes)
{
    const char *data = nullptr;
    for (int i = 0; attributes[i]; i += 2) {
        if (equals(attributes[i], "d"))
            data = attributes[i + 1];
    }
    if (!data)
        return;
    parsePathData(p, data);
    nsvgAddShape(p, true);
}

}  // namespace rvsvgcore::svgparse
