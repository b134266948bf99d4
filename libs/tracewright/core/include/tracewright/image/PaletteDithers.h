#pragma once

#include <cstdint>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/color/Palette.h"
#include "tracewright/export.h"

// Dithers that reduce an image to a palette's colours (all four bytes of
// them). Pixels are visited row by row from the top, each row left to right.
// An empty palette gives a copy of the image.
namespace tracewright {

struct OrderedDitherConfig
{
    int32_t matrix_size = 4;  // 2, 4 or 8; anything else acts as 4
};

struct BlueNoiseParams
{
    uint32_t seed = 0;
    double strength = 1.0;
};

enum class PatternType : int32_t {
    CHECKERBOARD = 0,
    DIAGONAL = 1,
    VERTICAL_LINES = 2,
    HORIZONTAL_LINES = 3,
    GRID = 4,
    // Any other value leaves every pixel off.
};

// The nearest palette index in RGB, −1 for an empty palette.
TRACEWRIGHT_API int32_t find_nearest_palette_color(const Color &color, const Palette &palette);

// Bayer thresholds; one- and two-colour palettes go by luminance.
TRACEWRIGHT_API Image ordered_dither_bayer(
    const Image &image, const Palette &palette, const OrderedDitherConfig &config);

// Error diffusion with the published kernels; shares that fall outside the
// image are dropped.
TRACEWRIGHT_API Image atkinson_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image jjn_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image stucki_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image burkes_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image sierra_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image sierra_two_row_dither(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image sierra_lite_dither(const Image &image, const Palette &palette);

// Seeded uniform noise (the same on r, g and b of a pixel) before matching.
TRACEWRIGHT_API Image blue_noise_dither(
    const Image &image, const Palette &palette, const BlueNoiseParams &params);
// Seeded random thresholds; two-colour palettes go by luminance.
TRACEWRIGHT_API Image random_dither(const Image &image, const Palette &palette, int32_t seed);
TRACEWRIGHT_API Image pattern_dither(const Image &image, const Palette &palette, PatternType pattern);

}  // namespace tracewright
