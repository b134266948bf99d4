#pragma once

#include <cstdint>
#include <vector>

#include "fill/LinesMode.h"
#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// The lines mode's sweep over a colour map computed beforehand (one palette
// index per cell, row-major), with a printed report of the line spacing.
class LinesGenerator
{
public:
    // `config.palette_bias` is not used. A palette outside 1 to 256 colours,
    // a map that is not width × height entries, or an entry that indexes no
    // palette colour gives no paths.
    static std::vector<Path> generate_from_color_map(const std::vector<uint8_t> &color_map, int width,
        int height, const std::vector<Color> &palette, const LinesModeConfig &config, double mm_per_px_x,
        double mm_per_px_y);
};

}  // namespace tracewright
