#pragma once

// Penalty tables measured on real machines. Times are milliseconds.

#include <array>
#include <cstddef>

namespace rv::gcode::estimator_tables {

struct CornerRow
{
    double angle;  // degrees of turn
    double at500;  // mm/s²
    double at1000;
    double at2000;
};

inline constexpr std::array<CornerRow, 9> kCorner {{
    {0, 0, 0, 0},
    {25, 0, 0, 0},
    {30, 46.3, 31.3, 25.2},
    {45, 73.0, 44.3, 29.3},
    {60, 69.8, 35.0, 17.8},
    {75, 35.1, 29.9, 26.7},
    {90, 41.1, 43.3, 44.3},
    {105, 25.3, 37.5, 40.3},
    {120, 0, 0, 0},
}};

struct Point
{
    double x;
    double y;
};

// Penalty by the length in millimetres of the stroke drawn after a pen-down.
inline constexpr std::array<Point, 6> kStroke {{{0, 0}, {1, 3.1}, {2, 13.5}, {3, 24.0}, {3.8, 29.7}, {4, 0}}};

// Extra term by the length in millimetres of the stretch before that pen-down.
inline constexpr std::array<Point, 5> kLead {{{0, 0}, {1, 20.5}, {2, 32.4}, {3, 41.8}, {4, 0}}};

// Factor by the stroke's speed in mm/min, before it is divided by kFeedNorm.
inline constexpr std::array<Point, 8> kFeed {{
    {100, 970},
    {200, 447},
    {500, 168},
    {1000, 80},
    {2000, 37},
    {5000, 11.2},
    {15000, 7.4},
    {25000, 7.4},
}};
inline constexpr double kFeedNorm = 7.4;

}  // namespace rv::gcode::estimator_tables
