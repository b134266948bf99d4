#pragma once

#include <vector>

#include "tracewright/modes/PaintByNumbersV5.h"
#include "tracewright/modes/PortraitTonesMode.h"

namespace tracewright::portrait_tones {

// One colour region of the decomposition.
struct PaintRegion
{
    int color_index = 0;
    int region_id = 0;  // 1-based, in discovery order
    double area_mm2 = 0.0;
};

// Outline paths of every entry, then (with infill on) infill paths coloured by
// their position in the infill list; points scaled from pixels to mm. Labels
// outside the working palette draw in opaque black.
void collect_paths(const modes::PaintByNumbersV5Result &decomposition,
    const std::vector<Color> &working_palette, const PortraitTonesConfig &config, double scale,
    std::vector<Path> &paths, std::vector<PaintRegion> &regions);

// One level per working colour; regions whose colour lies outside the palette
// are left out.
std::vector<PortraitTonalLevel> tone_levels(const std::vector<PaintRegion> &regions,
    const std::vector<Color> &working_palette, const PortraitTonesConfig &config, bool virtual_tones);

}  // namespace tracewright::portrait_tones
