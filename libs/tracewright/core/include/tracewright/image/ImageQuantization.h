#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/color/Palette.h"
#include "tracewright/export.h"

namespace tracewright {

// The application fills this field by field: keep the order and the widths.
struct KMeansConfig
{
    int32_t num_colors = 8;
    int32_t max_iterations = 20;  // carried, not read
    bool use_lab = true;  // carried, not read
    int32_t seed = -1;  // carried, not read; the palette is seeded from the system
    bool include_white = false;  // carried, not read
};

// The adaptive palette of the image: num_colors − 1 cluster colours and white
// (two colours for one). Empty for num_colors ≤ 0 or an image without pixels.
TRACEWRIGHT_API std::vector<Color> generate_palette_kmeans(const Image &image, const KMeansConfig &config);

// Every pixel becomes the nearest palette colour, all four bytes of it, under
// one distance; the first of equally near entries wins. An empty palette
// leaves the image as it is.
TRACEWRIGHT_API Image quantize_image(const Image &image, const Palette &palette);  // squared RGB
// CIE76; also writes a matching report to standard error.
TRACEWRIGHT_API Image quantize_image_lab(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image quantize_image_ciede2000(const Image &image, const Palette &palette);
TRACEWRIGHT_API Image quantize_image_oklab(const Image &image, const Palette &palette);  // unscaled Euclidean

}  // namespace tracewright
