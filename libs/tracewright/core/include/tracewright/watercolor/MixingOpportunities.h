#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/watercolor/ColorMixingEngine.h"

namespace tracewright {

// The image colours a watercolour run must reach, and how to mix them.
struct MixingOpportunities
{
    std::vector<Color> required_colors;  // in the order of the analysis
    // Target colour to its recipes, best first.
    std::map<Color, std::vector<watercolor::ColorMixingEngine::MixingPair>> recipes;
    int32_t direct_match_count = 0;
    int32_t mixable_count = 0;
};

}  // namespace tracewright
