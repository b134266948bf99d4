#pragma once

#include <cstdint>

namespace tracewright::image {

// The built-in palettes by number; callers pass the numbers through.
enum class PaletteSource : int32_t {
    CRAYOLA = 0,
    WINDSOR_NEWTON = 1,
    KURETAKE_48 = 2,
    PENTEL = 3,
    PHOENIX_WATERCOLORS = 4,
    GREYSCALE = 5,
    ADAPTIVE = 6,
};

}  // namespace tracewright::image
