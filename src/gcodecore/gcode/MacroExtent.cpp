/*
 * Walks a macro's text line by line and grows a box around the path its relative moves trace from
 * (0, 0). macroExtent drops empty and comment lines, puts the rest in capitals and hands them to
 * one ExtentScan. The scan carries the current point from line to line, so lines must arrive in
 * program order. Arcs add their two ends and whichever of the circle's four outermost points they
 * pass.
 */
#include "gcodecore/gcode/MacroExtent.h"

#include "base/NumberText.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace rvsvgcore {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class MoveKind { None, Linear, Clockwise, CounterClockwise };

// Plain substring tests, as the machines' macro authors have come to rely on:
// "G02" reads as linear (it holds "G0"), "G21" as an arc.
MoveKind classify(const std::string &line)
{
    if (line.find("G0") != std::string::npos || line.find("G1") != std::string::npos)
        return MoveKind::Linear;
    if (line.find("G2") != std::string::npos)
        return MoveKind::Clockwise;
    if (line.find("G3") != std::string::npos)
        return MoveKind::CounterClockwise;
    return MoveKind::None;
}

// Angle of a point about a centre, from 0 up to but not including a full turn, the range
// passesTurningDown compares in. A tiny negative angle can round to the full turn when shifted,
// hence the last check.
double angleAbout(double x, double y, double cx, double cy)
{
    double angle = std::atan2(y - cy, x - cx);
    if (angle < 0.0)
        angle += kTwoPi;
    return angle >= kTwoPi ? 0.0 : angle;
}

// Whether the arc from angle `from` to angle `to`, turning toward lower
// angles, passes angle phi.
bool passesTurningDown(double from, double to, double phi)
{
    if (from > to)
        return to <= phi && phi <= from;
    // The arc crosses angle 0 on its way down: from 45 to 315 degrees it passes 0, but not 90, 180
    // or 270.
    return from >= phi || to <= phi;
}

class ExtentScan
{
public:
    void line(const std::string &text)
    {
        const MoveKind kind = classify(text);
        if (kind == MoveKind::None)
            return;
        float x = 0.0f;
        float y = 0.0f;
        float i = 0.0f;
        float j = 0.0f;
        const bool hasX = gcodeWordValue(text, 'X', x);
        const bool hasY = gcodeWordValue(text, 'Y', y);
        gcodeWordValue(text, 'I', i);
        gcodeWordValue(text, 'J', j);
        // The box opens at the current point before the move is applied, so the start point counts
        // too. "G2 I5" alone leaves the extent all zeros, while "G2 X0 I5" gives X 0 to 10 and Y
        // -5 to 5.
        if ((hasX || hasY) && !m_started) {
            m_started = true;
            m_box = {m_x, m_x, m_y, m_y};
        }
        if (kind == MoveKind::Linear)
            linear(hasX, x, hasY, y);
        else
            arc(kind == MoveKind::Clockwise, x, y, i, j);
    }

    MacroExtent result() const { return m_started ? m_box : MacroExtent {}; }

private:
    void include(float x, float y)
    {
        // Before the box starts, what arcs add is discarded anyway.
        if (!m_started)
            return;
        m_box.minX = std::min(m_box.minX, x);
        m_box.maxX = std::max(m_box.maxX, x);
        m_box.minY = std::min(m_box.minY, y);
        m_box.maxY = std::max(m_box.maxY, y);
    }

    // The current point always lies in the box once it has started, so
    // including it grows only the axis that moved.
    void linear(bool hasX, float x, bool hasY, float y)
    {
        if (hasX)
            m_x += x;
        if (hasY)
            m_y += y;
        include(m_x, m_y);
    }

    void arc(bool clockwise, float x, float y, float i, float j)
    {
        const float sx = m_x;
        const float sy = m_y;
        const float ex = sx + x;
        const float ey = sy + y;
        const float cx = sx + i;
        const float cy = sy + j;
        const float r = std::sqrt(i * i + j * j);
        include(sx, sy);
        include(ex, ey);
        const double startAngle = angleAbout(sx, sy, cx, cy);
        const double endAngle = angleAbout(ex, ey, cx, cy);
        // Equal angles, as when X and Y are left out, count as a whole turn. A line such as "G21"
        // lands here with radius 0 and adds only the current point.
        const bool fullCircle = startAngle == endAngle;
        const std::array<std::array<float, 2>, 4> extremes {
            {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}}};
        for (std::size_t k = 0; k < extremes.size(); ++k) {
            const double phi = kTwoPi / 4.0 * static_cast<double>(k);
            // A counter-clockwise arc covers the angles of the clockwise one with its ends
            // swapped. From (0, 0) to (1, 1) about (1, 0), G2 passes only the left and top points,
            // while G3 passes all four and widens the box to X 0 to 2, Y -1 to 1.
            const bool passes = fullCircle
                || (clockwise ? passesTurningDown(startAngle, endAngle, phi)
                              : passesTurningDown(endAngle, startAngle, phi));
            if (passes)
                include(extremes[k][0], extremes[k][1]);
        }
        m_x = ex;
        m_y = ey;
    }

    float m_x = 0.0f;
    float m_y = 0.0f;
    MacroExtent m_box;
    bool m_started = false;
};

}  // namespace

bool gcodeWordValue(std::string_view line, char letter, float &value)
{
    // The search is case-sensitive and settles on the first match; if no number follows it, later
    // ones are not tried.
    const std::size_t at = line.find(letter);
    if (at == std::string_view::npos)
        return false;
    const std::string_view run = line.substr(at + 1, numberRunLength(line.substr(at + 1)));
    const rv::base::FloatPrefix parsed = rv::base::parseFloatPrefix(run);
    if (parsed.consumed == 0 || parsed.outOfRange)
        return false;
    value = parsed.value;
    return true;
}

MacroExtent macroExtent(std::string_view text)
{
    ExtentScan scan;
    forEachLine(text, [&scan](std::string_view line) {
        if (line.empty() || line.front() == '(' || line.front() == ';')
            return;
        std::string upper(line);
        std::transform(upper.begin(), upper.end(), upper.begin(), upperLetter);
        scan.line(upper);
    });
    return scan.result();
}

}  // namespace rvsvgcore
