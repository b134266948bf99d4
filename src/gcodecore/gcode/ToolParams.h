#pragma once

// The motion parameters of one tool as a tool pass reads them. A tool fills
// the members below from its own fields; the G-code writers read them.

#include <limits>

namespace rvsvgcore {

// Lengths in millimetres, Z as machine Z, feeds in mm/min. Every member
// starts at zero except canvasZ, which is NaN until the tool sets it.
struct ToolParams
{
    float zEngage = 0.0f;  // pen on the paper
    float zTravel = 0.0f;  // pen up
    double zFeed = 0.0;
    double xyFeed = 0.0;
    bool enableLeadInOut = false;
    float leadAngle = 0.0f;  // degrees against the paper; 90 is a vertical move
    double touchdownSpeed = 0.0;  // slow Z feed near the paper
    float canvasZ = std::numeric_limits<float>::quiet_NaN();  // the paper surface
    float approachAbovePaper = 0.0f;  // where the slow zone starts above the paper
    float slowPastContact = 0.0f;  // how far below the paper it reaches
    bool enableTwoStageLift = false;  // soft lift: pen-ups follow the planned profile
    float liftApproachHeight = 0.0f;  // slow zone below zTravel on the way up
    double liftTouchdownSpeed = 0.0;  // feed of that zone
};

}  // namespace rvsvgcore
