#pragma once

#include <vector>

#include "tracewright/color/Color.h"

namespace tracewright {

// Rows of colours, top row first; the width is the length of row 0 and every
// row is expected to be that long. A grid without rows is empty.
using ColorGrid = std::vector<std::vector<Color>>;

}  // namespace tracewright
