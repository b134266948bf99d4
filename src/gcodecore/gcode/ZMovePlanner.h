#pragma once

// Splits a pen-down or pen-up move into straight Z segments so that the pen
// slows where it meets or leaves the paper (soft touchdown) and, on the way
// up, just below the travel height (soft lift). The G-code writers, the tool
// settings block and the tool editor's readout all plan with this one rule.

#include <vector>

#include "gcodecore/gcode/ToolParams.h"

namespace rvsvgcore {

// One straight Z move from the previous segment's Z (the move's start for the
// first) to z at feed (mm/min).
struct ZMoveSegment
{
    float z = 0.0f;
    double feed = 0.0;
};

struct ZMoveFeeds
{
    double fastFeed = 0.0;
    // Caps the first segment of a pen-down move; 0 or less for none.
    double firstSegmentFeedLimit = 0.0;
};

enum ZMoveDirection : int {
    PenDown = 0,  // from zTravel to zEngage
    PenUp = 1,  // from zEngage to zTravel; any value but PenDown means up
};

// Never empty; the last segment ends exactly at the move's end and every Z
// lies between zEngage and zTravel.
std::vector<ZMoveSegment> planZMoveSegments(const ToolParams &params, int direction, const ZMoveFeeds &feeds);

// The fast Z feed of a tool: zFeed, or xyFeed when lead-in ramps are on (lead
// angle below 89) and the XY feed is not above the Z feed, since a ramp moves
// both axes at once.
double fastZFeed(const ToolParams &params);

}  // namespace rvsvgcore
