#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "color/OklabConverter.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/MedianCutPalette.h"

namespace tracewright::image {

// Distinct colours with their pixel counts. Components 0, 1, 2 are Oklab
// L, a, b (or the plain space's); alpha takes no part.
class ColorBox
{
public:
    ColorBox(std::vector<color::OklabColor> colors, std::vector<uint32_t> counts,
        std::vector<std::vector<int32_t>> pixel_indices);

    // Cut across the widest component at the population's median; both
    // halves absent for fewer than two colours.
    std::pair<std::unique_ptr<ColorBox>, std::unique_ptr<ColorBox>> split() const;

    std::vector<color::OklabColor> colors;
    std::vector<uint32_t> counts;
    std::vector<std::vector<int32_t>> pixel_indices;  // optional, one list per colour
    uint64_t population = 0;
    float min_c0 = 0.0f, max_c0 = 0.0f;
    float min_c1 = 0.0f, max_c1 = 0.0f;
    float min_c2 = 0.0f, max_c2 = 0.0f;
};

class MMCQQuantizer
{
public:
    using Boxes = std::vector<std::unique_ptr<ColorBox>>;

    static std::vector<Color> quantize(
        const Image &image, const MMCQConfig &config, const std::vector<float> &weights);

    // Distinct opaque colours of every step-th pixel of every step-th row, in
    // ascending r, g, b order, with their counts.
    static std::pair<std::vector<Color>, std::vector<uint32_t>> sample_colors(
        const Image &image, const MMCQConfig &config);

    // Splits the box of highest priority until there are `target` boxes, a
    // box too small to split comes first, or a split fails.
    static void split_boxes(Boxes &boxes, int32_t target, int32_t min_colors, bool by_population,
        const std::vector<float> &weights, int32_t image_width, const MMCQConfig &config);
};

}  // namespace tracewright::image
