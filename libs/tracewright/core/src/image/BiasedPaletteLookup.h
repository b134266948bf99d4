#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/ImageAdjustments.h"

namespace tracewright::image {

// The biased nearest-palette search with the palette converted once, for
// callers that look up many pixels against one palette.
class BiasedPaletteLookup
{
public:
    BiasedPaletteLookup(const std::vector<Color> &palette, const PaletteBiasConfig &bias);

    // Index of the chosen palette colour; 0 for an empty palette.
    int index_of(uint8_t r, uint8_t g, uint8_t b, double vertical_position) const;

private:
    struct Entry
    {
        double L, a, b;
        uint8_t blue, green, red;
    };
    std::vector<Entry> entries_;
    PaletteBiasConfig bias_;
};

// One palette index per pixel, row-major. Equal colours share one search
// (per 24-bit colour, and per side of the neutral rule's row limit when that
// rule is on). The palette must hold 1 to 256 colours.
std::vector<uint8_t> palette_index_map(
    const Image &image, const std::vector<Color> &palette, const PaletteBiasConfig &bias);

}  // namespace tracewright::image
