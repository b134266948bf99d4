#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tracewright::geometry {

// Millimetres go to the clipper as integers at this many units per millimetre.
inline constexpr double kClipperUnitsPerMillimetre = 1'000'000.0;

// Truncates toward zero (the G-code core rounds; the two grids differ on
// purpose). Values beyond the integer range saturate, so the clipper rejects
// them as out of its range instead of reading an undefined conversion.
inline int64_t truncateToClipperGrid(double millimetres)
{
    const double scaled = millimetres * kClipperUnitsPerMillimetre;
    constexpr double kLimit = 9.0e18;
    if (std::isnan(scaled) || scaled >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (scaled <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(scaled));
}

inline double fromClipperGrid(int64_t units)
{
    return static_cast<double>(units) / kClipperUnitsPerMillimetre;
}

}  // namespace tracewright::geometry
