#pragma once

#include <array>

namespace rv::gcode {

struct GCodeAxisPosition
{
    double value = 0.0;
    bool known = false;
};

enum GCodePlane : int { kPlaneXY = 0, kPlaneZX = 1, kPlaneYZ = 2 };
enum GCodeSpindle : int { kSpindleOff = 0, kSpindleClockwise = 1, kSpindleCounterClockwise = 2 };

// The modal state the rules read; "before" fields hold the values from before the current block.
struct GCodeModalState
{
    double feed = 0.0;
    bool feedKnown = false;
    std::array<GCodeAxisPosition, 3> position;  // X, Y, Z after the block
    std::array<GCodeAxisPosition, 3> positionBefore;
    bool absolute = true;
    bool absoluteBefore = true;
    bool inverseTime = false;
    bool inverseTimeBefore = false;
    int plane = kPlaneXY;
    bool inch = false;
    int spindle = kSpindleOff;
    int spindleBefore = kSpindleOff;
    bool nonMotionCommand = false;
    bool nonMotionCommandBefore = false;
    bool motionSeen = false;
    bool feedUndefined = false;
};

}  // namespace rv::gcode
