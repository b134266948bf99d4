#pragma once

#include <optional>
#include <vector>

#include "tracewright/path/Point.h"

namespace tracewright {

// The mean of the points, summed in order; none for an empty list.
inline std::optional<Point> mean_of_points(const std::vector<Point> &points)
{
    if (points.empty())
        return std::nullopt;
    Point sum {0.0, 0.0};
    for (const Point &point : points) {
        sum.x += point.x;
        sum.y += point.y;
    }
    const auto count = static_cast<double>(points.size());
    return Point {sum.x / count, sum.y / count};
}

}  // namespace tracewright
