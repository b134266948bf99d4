#pragma once

// Turns one stroke (a polyline or a chain of cubics, machine millimetres)
// into lines and arcs: straight stretches become thinned line runs, curves
// become fitted arcs merged where they continue one another, or lines.

#include "gcodecore/gcode/MotionCommands.h"
#include "gcodecore/paths/ArcFitting.h"
#include "gcodecore/paths/CubicSegment.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace rvsvgcore {

struct SubdivisionParams
{
    // Arc and straight-segment tolerance: min(precision, 0.01).
    float curveTolerance = 0.01f;
    // Flattening tolerance where curves become lines.
    float precision = 0.01f;
    // Arcs may be emitted (cleared for machines without arcs).
    bool useCurves = true;
    std::int32_t maxSubdivisionDepth = 18;
};

// Arcs waiting to be merged into one longer arc.
struct ArcRun
{
    explicit ArcRun(CommandList &outputList)
        : output(outputList)
    { }

    CommandList &output;
    double mergeTolerance = 0.01;
    std::vector<std::shared_ptr<ArcCommand>> arcs;
    // Summed sweep of the pending arcs in radians; -1 while not computed.
    double sweep = -1.0;
    std::array<double, 2> centreSum {};
    std::array<double, 2> mergedCentre {};
    double mergedRadius = 0.0;
};

// 2·asin(chord / 2r), in radians.
double arcSweep(const ArcCommand &arc);
// Adds an arc to the run (or flushes the run and restarts it with the arc);
// any other command flushes the run and goes straight to the output.
void addArcToRun(ArcRun &run, const std::shared_ptr<MetaCommand> &command);
// One pending arc as it is; several as one arc from the first start to the last end.
void flushArcRun(ArcRun &run);

// The commands of one cubic: a line, arcs per inflection-free piece, or flattened lines.
void fitSegmentCommands(const CubicSegment &segment, const SubdivisionParams &params, CommandList &out);
CommandList segmentCommands(const CubicSegment &segment, const SubdivisionParams &params);

// points: x and y interleaved; a polyline, or a cubic chain P0 C1 C2 P1 C1 C2 P2 …
// (only complete segments count).
CommandList buildCommands(const std::vector<float> &points, bool isPolyline, const SubdivisionParams &params,
    float simplifyTolerance);

// Merges the arcs and thins the lines of a finished command list.
CommandList compactCommands(const CommandList &commands, float tolerance);

}  // namespace rvsvgcore
