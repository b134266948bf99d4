#pragma once

#include "tracewright/color/Color.h"
#include "tracewright/watercolor/ColorMixingEngine.h"

namespace tracewright {

// A colour reachable with the physical paints: directly or by a mix.
struct VirtualPaletteEntry
{
    Color color;  // the target colour (the key it is stored under)
    watercolor::ColorMixingEngine::MixingPair recipe;  // all zero for a direct match
    float confidence = 0.0f;  // 1 for a direct match, else the recipe's
    bool is_direct = false;
};

}  // namespace tracewright
