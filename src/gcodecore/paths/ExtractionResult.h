#pragma once

// The point data of one tool group that every step after extraction reads and
// rewrites: point lists plus the working paths that index them.

#include <array>
#include <cstdint>
#include <vector>

namespace rvsvgcore {

struct PointList
{
    std::vector<float> points;  // x0 y0 x1 y1 ... in machine millimetres
    bool closed = false;
};

struct WorkingPath
{
    // Index into ExtractionResult::pointLists. Later steps keep indices valid,
    // so point lists are never moved once made.
    uint64_t pointList = 0;
    std::array<float, 2> start {};
    bool startFlag = false;  // travels with start
    std::array<float, 2> end {};
    bool endFlag = false;  // travels with end
    // Bit 0: drawn from end to start. Bit 1: continues the previous path with the pen down.
    int32_t link = 0;
    bool closed = false;
};

struct ExtractionResult
{
    std::vector<PointList> pointLists;
    std::vector<WorkingPath> paths;  // in drawing order
    // True: every point list is a polyline. False: every point list is a
    // cubic Bezier chain P0 C1 C2 P1 ... of 3k+1 points.
    bool polyline = false;
    // Stroke length, in millimetres, that the clip rectangle cut away.
    double clippedLength = 0.0;
};

// A working path for a freshly made point list: start and end are its first
// and last points, flags and link cleared, closed copied.
WorkingPath makeWorkingPath(const PointList &list, uint64_t index);

}  // namespace rvsvgcore
