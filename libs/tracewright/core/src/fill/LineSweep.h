#pragma once

#include <cstdint>
#include <vector>

#include "fill/LinesMode.h"
#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// The line sweep of the lines mode over a palette-index map of W × H entries,
// row-major, with sx and sy millimetres per pixel. The palette must hold 1 to
// 256 colours and every entry must index it; otherwise there are no paths.
std::vector<Path> sweep_color_map(const std::vector<uint8_t> &map, int64_t W, int64_t H,
    const std::vector<Color> &palette, const LinesModeConfig &config, double sx, double sy);

}  // namespace tracewright
