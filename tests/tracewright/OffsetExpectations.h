#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace offset_expectations {

constexpr double kPi = 3.14159265358979323846;

struct Box
{
    double minX, minY, maxX, maxY;
};

template <typename PointType> Box boundsOf(const std::vector<PointType> &points)
{
    Box box {1e300, 1e300, -1e300, -1e300};
    for (const PointType &p : points)
        box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x),
            std::max(box.maxY, p.y)};
    return box;
}

// Round joins at a quarter-millimetre arc tolerance are coarse: a quarter turn
// of a 1 mm offset may be a single chord. The area of a square grown with round
// corners lies between that chord and the true arc.
inline void expectRoundCorneredSquareArea(double area, double side, double distance)
{
    const double straight = side * side + 4.0 * side * distance;
    EXPECT_GE(area, straight + 2.0 * distance * distance - 1e-6);
    EXPECT_LE(area, straight + kPi * distance * distance + 1e-6);
}

}  // namespace offset_expectations
