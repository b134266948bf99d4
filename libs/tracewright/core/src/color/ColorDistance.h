#pragma once

#include <optional>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"

namespace tracewright::color {

struct Lab
{
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// CIELAB (D65) of the colour's r, g, b.
Lab to_lab(const Color &color);

// The distance palette matching uses in `space` (RGB: the squared distance);
// nothing for a space outside the list. Alpha takes no part.
std::optional<double> matching_distance(const Color &c1, const Color &c2, ColorSpace space);

}  // namespace tracewright::color
