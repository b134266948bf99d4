#pragma once

#include <cmath>
#include <limits>

namespace tracewright::image {

// (vx, vy) divided by its length when that is above `tiny` (as it is when
// not), rounded to single precision: the floats that dividing by
// std::hypot(vx, vy) gives. A square root of the sum of squares is much
// quicker and lies within a few units in the last place of std::hypot, and
// with it the quotients; where every value that close rounds to the same
// float (and the length is clearly on one side of `tiny`), its floats are
// those; elsewhere std::hypot decides. `tiny` is at least 2^-499.
namespace unit_floats_detail {
// Far wider than the few units (about 2^-50 relatively) the two lengths and
// quotients can differ by.
constexpr double kBelow = 1.0 - 0x1p-40;
constexpr double kAbove = 1.0 + 0x1p-40;

// As many floats as a vector of doubles has lanes.
template <int kLanes> struct FloatsOf;
template <> struct FloatsOf<2>
{
    using type = float __attribute__((vector_size(8)));
};
template <> struct FloatsOf<4>
{
    using type = float __attribute__((vector_size(16)));
};
}  // namespace unit_floats_detail

inline void unit_floats(double vx, double vy, double tiny, float &out_x, float &out_y)
{
    using unit_floats_detail::kAbove;
    using unit_floats_detail::kBelow;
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

// unit_floats for each lane of vectors of doubles (the compiler's vector
// types), into out_x[0, lanes) and out_y[0, lanes): the quick road lanes at a
// time, and lanes that leave it one by one.
template <class Lanes>
[[gnu::always_inline]] inline void unit_floats_of_lanes(
    Lanes vx, Lanes vy, double tiny, float *out_x, float *out_y)
{
    using unit_floats_detail::kAbove;
    using unit_floats_detail::kBelow;
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    using Floats = typename unit_floats_detail::FloatsOf<kLanes>::type;
    const Lanes squares = vx * vx + vy * vy;
    Lanes estimate {};
    for (int lane = 0; lane < kLanes; ++lane)
        estimate[lane] = std::sqrt(squares[lane]);
    const auto finite = estimate <= std::numeric_limits<double>::max();
    const auto below = finite & (estimate < tiny * kBelow);
    const auto above = finite & (estimate > tiny * kAbove);
    const Lanes qx = vx / estimate, qy = vy / estimate;
    const Floats fx = __builtin_convertvector(qx, Floats), fy = __builtin_convertvector(qy, Floats);
    const auto alike = (__builtin_convertvector(qx * kBelow, Floats) == fx)
        & (__builtin_convertvector(qx * kAbove, Floats) == fx)
        & (__builtin_convertvector(qy * kBelow, Floats) == fy)
        & (__builtin_convertvector(qy * kAbove, Floats) == fy);
    for (int lane = 0; lane < kLanes; ++lane) {
        if (below[lane]) {
            out_x[lane] = static_cast<float>(vx[lane]);
            out_y[lane] = static_cast<float>(vy[lane]);
        } else if (above[lane] && alike[lane]) {
            out_x[lane] = fx[lane];
            out_y[lane] = fy[lane];
        } else {
            unit_floats(vx[lane], vy[lane], tiny, out_x[lane], out_y[lane]);
        }
    }
}

}  // namespace tracewright::image
