#pragma once

#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"
#include "tracewright/color/Image.h"
#include "tracewright/color/Palette.h"
#include "tracewright/image/ColorGrid.h"

namespace tracewright::dithering_utils {

// Floyd-Steinberg error diffusion onto `palette`, row by row from the top and
// each row left to right. Every cell of the result is a palette colour with
// the palette's own alpha. An empty palette, or a grid whose first row is
// empty, comes back unchanged.
ColorGrid floyd_steinberg_dither(
    const ColorGrid &grid, const std::vector<Color> &palette, ColorSpace space);

// The image dithers below return an image of the input's size whose pixels
// are whole palette colours (alpha included); an empty palette gives a copy
// of the input. Pixels are visited row by row from the top, left to right.

// Bayer threshold offset before the nearest-colour match: the 8 × 8 matrix
// for a `matrix_size` of 8 or more, the 4 × 4 matrix otherwise.
Image ordered_bayer_dither(
    const Image &image, const Palette &palette, int matrix_size, ColorSpace space);
// Diffuses three quarters of the error (eighths, truncated) to six neighbours,
// in place on byte pixels; alpha is never diffused.
Image atkinson_dither(const Image &image, const Palette &palette, ColorSpace space);
// Classic four-neighbour diffusion on double-precision planes, no serpentine.
Image floyd_steinberg_dither(const Image &image, const Palette &palette, ColorSpace space);

// Dithers a copy averaged over `pixel_size` square blocks and scales it back,
// so the result is made of blocks a pen of that width can draw. `algorithm`
// "ordered" or "bayer" selects the 4 × 4 ordered dither, "atkinson" Atkinson,
// any other text Floyd-Steinberg (exact, case-sensitive). A `pixel_size`
// below 1, an empty palette or an image without pixels gives a copy.
Image pixelated_diffusion_dither(const Image &image, const Palette &palette, int pixel_size,
    const std::string &algorithm, ColorSpace space);

}  // namespace tracewright::dithering_utils
