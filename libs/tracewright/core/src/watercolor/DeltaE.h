#pragma once

#include "color/ColorDistance.h"
#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"

namespace tracewright::watercolor {

// The colour difference the watercolour planning works with: CIEDE2000 of the
// colours' r, g and b.
inline double deltaE(const Color &x, const Color &y)
{
    return *color::matching_distance(x, y, ColorSpace::CIEDE2000);
}

}  // namespace tracewright::watercolor
