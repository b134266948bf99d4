#pragma once

// The grey of a colour by the Rec. 601 weights.

#include <type_traits>

namespace rv::base {

// 0.299·r + 0.587·g + 0.114·b on channels of any range, computed in Real and
// summed left to right, so a caller greying in single precision keeps its
// single-precision bits. Real is named, never deduced from the channels.
template <typename Real>
constexpr Real luminance(
    std::type_identity_t<Real> r, std::type_identity_t<Real> g, std::type_identity_t<Real> b)
{
    static_assert(std::is_floating_point_v<Real>);
    return static_cast<Real>(0.299) * r + static_cast<Real>(0.587) * g + static_cast<Real>(0.114) * b;
}

// The weights in single precision are the float literals' own.
static_assert(static_cast<float>(0.299) == 0.299f && static_cast<float>(0.587) == 0.587f
    && static_cast<float>(0.114) == 0.114f);

}  // namespace rv::base
