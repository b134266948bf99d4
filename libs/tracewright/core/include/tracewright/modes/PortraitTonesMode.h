#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/modes/PortraitTones.h"
#include "tracewright/path/Path.h"

namespace tracewright {

struct PortraitTonalLevel
{
    int palette_index = 0;
    double tone = 0.0;  // 0 … 1
    Color color;
    int region_count = 0;
    double total_area_mm2 = 0.0;
};

struct PortraitTonesResult
{
    std::vector<Path> paths;  // millimetres, in drawing order
    std::vector<Color> palette;  // the palette given
    std::vector<PortraitTonalLevel> tonal_levels;  // one per working colour
    image::VirtualPaletteResult virtual_palette;  // empty without the virtual palette
    int base_color_count = 0;
    int working_color_count = 0;
    double processing_time_ms = 0.0;
    int path_count = 0;
    int region_count = 0;
    std::vector<std::vector<float>> opacity_grid;  // the culling map's final grid; empty without culling
};

// Tonal wash paths of a small palette: the image smoothed, reduced to the
// palette (or to its layered shades), decomposed into regions whose outlines
// and infill become millimetre paths of one width and opacity; paths that
// would only pile paint on saturated cells are dropped. An empty palette gives
// the empty result. Writes no log lines.
TRACEWRIGHT_API PortraitTonesResult generate_portrait_tones(const Image &image,
    const std::vector<Color> &palette, const PortraitTonesConfig &config, double width_mm, double height_mm);

}  // namespace tracewright
