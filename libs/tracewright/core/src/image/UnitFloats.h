#pragma once

#include <cmath>

namespace tracewright::image {

// (vx, vy) divided by its length when that is above `tiny` (as it is when
// not), rounded to single precision: the floats that dividing by
// std::hypot(vx, vy) gives. A square root of the sum of squares is much
// quicker and lies within a few units in the last place of std::hypot, and
// with it the quotients; where every value that close rounds to the same
// float (and the length is clearly on one side of `tiny`), its floats are
// those; elsewhere std::hypot decides. `tiny` is at least 2^-499.
inline void unit_floats(double vx, double vy, double tiny, float &out_x, float &out_y)
{
    // Far wider than the few units (about 2^-50 relatively) the two lengths
    // and quotients can differ by.
    constexpr double kBelow = 1.0 - 0x1p-40;
    constexpr double kAbove = 1.0 + 0x1p-40;
    const auto rounds_alike = [](double q) {
        const auto f = static_cast<float>(q);
        return static_cast<float>(q * kBelow) == f && static_cast<float>(q * kAbove) == f;
    };
    const double estimate = std::sqrt(vx * vx + vy * vy);
    if (std::isfinite(estimate)) {
        // A length under 2^-500 may have lost squares below the smallest
        // double, but the true one is still far below `tiny`.
        if (estimate < tiny * kBelow) {
            out_x = static_cast<float>(vx);
            out_y = static_cast<float>(vy);
            return;
        }
        if (estimate > tiny * kAbove) {
            const double qx = vx / estimate, qy = vy / estimate;
            if (rounds_alike(qx) && rounds_alike(qy)) {
                out_x = static_cast<float>(qx);
                out_y = static_cast<float>(qy);
                return;
            }
        }
    }
    const double length = std::hypot(vx, vy);
    if (length > tiny) {
        vx /= length;
        vy /= length;
    }
    out_x = static_cast<float>(vx);
    out_y = static_cast<float>(vy);
}

}  // namespace tracewright::image
