/*
 * Builds single-colour watercolour strokes for tests: strokeAlong() fills a stroke from a list of
 * points, and rowAt() calls it with two points 10 mm apart in x.
 */
#pragma once

#include <utility>
#include <vector>

#include "tracewright/watercolor/PlannedStroke.h"

namespace planned_stroke_fixtures {

constexpr tracewright::Color kRed {255, 0, 0, 255};
constexpr tracewright::Color kBlue {0, 0, 255, 255};
constexpr tracewright::Color kYellow {255, 255, 0, 255};
constexpr tracewright::Color kWhite {255, 255, 255, 255};

// A pigment stroke along the points, in millimetres.
inline tracewright::watercolor::PlannedStroke strokeAlong(
    std::vector<tracewright::Point> points, tracewright::Color color, float width = 1.0f)
{
    tracewright::watercolor::PlannedStroke stroke;
    stroke.path.points = std::move(points);
    stroke.path.color = color;
    stroke.path.stroke_width = width;
    // Colour and width are held by the path and by the stroke itself. Both copies come from the
    // same arguments, so a test sees one value whichever it reads.
    stroke.color = color;
    stroke.width = width;
    return stroke;
}

// A horizontal stroke 10 mm long starting at (x, y).
inline tracewright::watercolor::PlannedStroke rowAt(
    double x, double y, tracewright::Color color, float width = 1.0f)
{
    return strokeAlong({{x, y}, {x + 10.0, y}}, color, width);
}

}  // namespace planned_stroke_fixtures
