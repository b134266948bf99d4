#pragma once

#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/image/ColorGrid.h"
#include "tracewright/image/PaletteSource.h"

namespace tracewright::image {

// The library's drawing palettes: the built-in art-supply sets, a greyscale
// ramp and palettes derived from an image. Static operations only; every
// palette and grid is returned by value.
class TRACEWRIGHT_API PaletteManager
{
public:
    PaletteManager() = delete;

    static const std::vector<Color> CRAYOLA_PALETTE;
    static const std::vector<Color> WINDSOR_NEWTON_PALETTE;
    static const std::vector<Color> KURETAKE_48_PALETTE;
    static const std::vector<Color> PENTEL_PALETTE;
    static const std::vector<Color> PHOENIX_WATERCOLORS_PALETTE;
    static const std::vector<Color> MONOCHROME_PALETTE;
    static const std::vector<Color> DEFAULT_PALETTE;

    // At most `count` colours of the source (a list is never padded). The
    // greyscale ramp clamps `count` to 2..20; `grid` is read only by ADAPTIVE.
    // A negative count throws std::length_error, except for the greyscale
    // ramp and for ADAPTIVE with a grid.
    static std::vector<Color> getPalette(PaletteSource source, int count, const ColorGrid *grid = nullptr);

    // k-means with k-means++ seeding on at most 4 × k sampled colours: k − 1
    // cluster colours, then white (2 colours for k = 1). The default palette
    // for k < 1 or an empty grid. Seeded from the system per call.
    static std::vector<Color> generateAdaptivePalette(const ColorGrid &grid, int k);

    // At most `sampleLimit` colours taken at a regular linear stride.
    static std::vector<Color> sampleImageColors(const ColorGrid &grid, int sampleLimit);

    // One Lloyd step: the centroids move to the truncated mean of their
    // samples (opaque); ties go to the lower centroid.
    static void performKMeansIteration(const std::vector<Color> &samples, std::vector<Color> &centroids);

    static ColorGrid applyFloydSteinbergDithering(const ColorGrid &grid, const std::vector<Color> &palette);

    // The nearest palette colour in RGB; the colour itself for an empty palette.
    static Color findNearestColor(const Color &color, const std::vector<Color> &palette);

    // r, g and b all above 250; alpha is ignored.
    static bool isWhiteColor(const Color &color);

    // "#rrggbb", lower case, without alpha.
    static std::string colorToHex(const Color &color);

    // "#rrggbb" (anything after it ignored) to an opaque colour; opaque black
    // for text that does not read.
    static Color hexToColor(const std::string &hex);
};

}  // namespace tracewright::image
