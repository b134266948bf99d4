#pragma once

#include <vector>

#include "tracewright/color/Color.h"

namespace tracewright {

// An ordered list of colours; a colour's position is its palette index.
struct Palette
{
    std::vector<Color> colors;
};

}  // namespace tracewright
