/*
 * Summarises a point list as a path that holds its index.
 */
#include "gcodecore/paths/ExtractionResult.h"

namespace rvsvgcore {

WorkingPath makeWorkingPath(const PointList &list, uint64_t index)
{
    WorkingPath path;
    path.pointList = index;
    const std::vector<float> &points = list.points;
    // An empty list leaves both ends at (0, 0); a single point becomes both.
    if (points.size() >= 2) {
        path.start = {points[0], points[1]};
        path.end = {points[points.size() - 2], points[points.size() - 1]};
    }
    path.closed = list.closed;
    return path;
}

}  // namespace rvsvgcore
