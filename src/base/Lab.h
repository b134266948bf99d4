#pragma once

// CIELAB (D65) of an 8-bit sRGB colour, and the sRGB transfer curve it
// starts from. Both compute in Real throughout, so a caller in single
// precision keeps its single-precision bits and one in double its double ones.

#include <cmath>
#include <type_traits>

namespace rv::base {

template <typename Real> struct Lab
{
    Real L = 0;
    Real a = 0;
    Real b = 0;
};

// An encoded 0..1 channel as linear light.
template <typename Real> Real srgbToLinear(Real encoded)
{
    if (encoded <= Real(0.04045))
        return encoded / Real(12.92);
    return std::pow((encoded + Real(0.055)) / Real(1.055), Real(2.4));
}

// L in 0..100, by the four-decimal sRGB matrix and the 0.008856 / 7.787
// linear segment (white gives a and b slightly off 0). Real is named, never
// deduced from the channels.
template <typename Real> Lab<Real> srgbToLab(int red, int green, int blue)
{
    static_assert(std::is_floating_point_v<Real>);
    const auto compand
        = [](Real t) { return t > Real(0.008856) ? std::cbrt(t) : Real(7.787) * t + Real(16.0 / 116.0); };
    const Real r = srgbToLinear(Real(red) / Real(255));
    const Real g = srgbToLinear(Real(green) / Real(255));
    const Real b = srgbToLinear(Real(blue) / Real(255));
    const Real x = (Real(0.4124) * r + Real(0.3576) * g + Real(0.1805) * b) / Real(0.95047);
    const Real y = Real(0.2126) * r + Real(0.7152) * g + Real(0.0722) * b;
    const Real z = (Real(0.0193) * r + Real(0.1192) * g + Real(0.9505) * b) / Real(1.08883);
    const Real fx = compand(x);
    const Real fy = compand(y);
    const Real fz = compand(z);
    return {Real(116) * fy - Real(16), Real(500) * (fx - fy), Real(200) * (fy - fz)};
}

}  // namespace rv::base
