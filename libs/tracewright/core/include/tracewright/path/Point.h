#pragma once

namespace tracewright {

// A point in document millimetres (x right, y down) unless a function says pixels.
struct Point
{
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point &, const Point &) = default;
};

}  // namespace tracewright
