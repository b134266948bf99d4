#pragma once

#include <optional>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"

namespace tracewright::color {

// The distance palette matching uses in `space` (RGB: the squared distance);
// nothing for a space outside the list. Alpha takes no part.
std::optional<double> matching_distance(const Color &c1, const Color &c2, ColorSpace space);

}  // namespace tracewright::color
