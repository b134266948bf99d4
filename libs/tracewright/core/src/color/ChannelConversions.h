#pragma once

#include <cmath>

namespace tracewright::color {

// The inverse of rv::base::srgbToLinear.
template <typename Real> Real linear_to_srgb(Real linear)
{
    if (linear <= Real(0.0031308))
        return Real(12.92) * linear;
    return Real(1.055) * std::pow(linear, Real(1) / Real(2.4)) - Real(0.055);
}

// A 0..1 value as a byte: rounded half away from zero, then clamped to
// 0..255 (NaN gives 0).
template <typename Real> unsigned char unit_to_byte(Real value)
{
    Real scaled = std::round(value * Real(255));
    if (scaled > Real(255))
        scaled = Real(255);
    if (!(scaled >= Real(0)))
        scaled = Real(0);
    return static_cast<unsigned char>(scaled);
}

}  // namespace tracewright::color
