#pragma once

// Working paths and groups for the path preparation tests.

#include "gcodecore/paths/ExtractionResult.h"

#include <vector>

struct Segment
{
    float x0, y0, x1, y1;
};

inline rvsvgcore::WorkingPath pathFrom(const Segment &s, int32_t link = 0, bool closed = false)
{
    rvsvgcore::WorkingPath path;
    path.start = {s.x0, s.y0};
    path.end = {s.x1, s.y1};
    path.link = link;
    path.closed = closed;
    return path;
}

// Polyline group: one point list per path, working paths made from them.
inline rvsvgcore::ExtractionResult polylineGroup(const std::vector<std::vector<float>> &lists)
{
    rvsvgcore::ExtractionResult result;
    result.polyline = true;
    for (const auto &points : lists) {
        result.pointLists.push_back({points, false});
        result.paths.push_back(
            rvsvgcore::makeWorkingPath(result.pointLists.back(), result.pointLists.size() - 1));
    }
    return result;
}

// Paths from segments; each path's pointList is its input index, so tests can follow it.
inline std::vector<rvsvgcore::WorkingPath> pathsFrom(const std::vector<Segment> &segments)
{
    std::vector<rvsvgcore::WorkingPath> paths;
    for (const Segment &s : segments) {
        paths.push_back(pathFrom(s));
        paths.back().pointList = paths.size() - 1;
    }
    return paths;
}

inline std::vector<uint64_t> pathIds(const std::vector<rvsvgcore::WorkingPath> &paths)
{
    std::vector<uint64_t> ids;
    for (const auto &p : paths)
        ids.push_back(p.pointList);
    return ids;
}

inline std::vector<int32_t> pathLinks(const std::vector<rvsvgcore::WorkingPath> &paths)
{
    std::vector<int32_t> links;
    for (const auto &p : paths)
        links.push_back(p.link);
    return links;
}
