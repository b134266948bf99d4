#pragma once

// The pen, machine and fixture reading shared by the G-code writer tests.

#include "gcodecore/gcode/GCodeLineWriters.h"

#include <fstream>
#include <iterator>
#include <string>

namespace rvsvgcore::test {

// Engage 2, travel 5.5, XY feed 3000, Z feed 500, no ramps, no soft touchdown.
inline ToolParams plainPen()
{
    ToolParams p;
    p.zEngage = 2.0f;
    p.zTravel = 5.5f;
    p.xyFeed = 3000.0;
    p.zFeed = 500.0;
    return p;
}

inline ToolParams rampPen(float leadAngle = 45.0f)
{
    ToolParams p = plainPen();
    p.enableLeadInOut = true;
    p.leadAngle = leadAngle;
    return p;
}

// Paper 0..100 on both axes, machine travel 0..300, axes X/Y/Z.
inline ToolPassConfig paperConfig(int rapidMode = 0)
{
    ToolPassConfig c;
    c.rapidMode = static_cast<std::uint8_t>(rapidMode);
    c.paperWidth = 100.0f;
    c.paperHeight = 100.0f;
    c.drawBounds = {0.0f, 100.0f, 100.0f, 0.0f};
    c.travelBounds = {0.0f, 300.0f, 300.0f, 0.0f};
    return c;
}

// Pen up at `position`, work coordinates.
inline GCodeState stateAt(float x, float y)
{
    GCodeState s;
    s.position = {x, y, false};
    s.workOffset = 0;
    return s;
}

inline std::string readFixture(const std::string &name)
{
    std::ifstream in(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace rvsvgcore::test
