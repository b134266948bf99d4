#pragma once

// Fitting circular arcs to curved cubic pieces, with lines where an arc does
// not fit.

#include "gcodecore/gcode/MotionCommands.h"
#include "gcodecore/paths/CubicSegment.h"

#include <memory>

namespace rvsvgcore {

// The circle through a cubic's end points and the incentre of its tangent triangle.
struct ArcCandidate
{
    CommandPoint startPoint;
    CommandPoint endPoint;
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
    bool clockwise = false;
    bool found = false;
};

ArcCandidate fitArcCandidate(const CubicSegment &piece);
std::shared_ptr<ArcCommand> arcFromCandidate(const ArcCandidate &candidate);
// A line from P0 to P3, markers copied.
std::shared_ptr<LineCommand> lineFromSegment(const CubicSegment &segment);
// Lines between the points of flattenCubic.
void flattenSegmentToLines(const CubicSegment &segment, int maxDepth, CommandList &out, float tolerance);

// Appends arcs (or lines) for a piece without inflections, halving it until an
// arc fits within `tolerance`; flattens with flatTolerance where no circle fits.
void fitArcs(const CubicSegment &piece, int depth, int maxDepth, CommandList &out, float tolerance,
    float flatTolerance);

}  // namespace rvsvgcore
