#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/image/ColorGrid.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// A colour grid as paths in grid units (cell (x, y) spans [x, x + 1] ×
// [y, y + 1]): square outlines or one short hatch stroke per cell, in
// row-major order. Pure white cells are skipped unless included.
class GridToPath
{
public:
    GridToPath() = delete;

    struct HatchConfig
    {
        bool vertical = false;
        double line_offset = 0.3;  // in cell units
        bool include_white = false;
    };

    enum class RenderMode : int32_t {
        PIXEL_FILL = 0,  // rectangles
        HATCHING = 1,  // and any other value
    };

    // The outline of cell (x, y) of size s: four straight cubics clockwise
    // from the top-left corner.
    static Path create_rectangle(int x, int y, const Color &color, double size);
    static std::vector<Path> create_hatch_lines(const ColorGrid &grid, const HatchConfig &config);
    static std::vector<Path> convert_grid(const ColorGrid &grid, RenderMode mode);
    static std::vector<Path> convert_grid(const ColorGrid &grid, RenderMode mode, const HatchConfig &config);
};

}  // namespace tracewright
