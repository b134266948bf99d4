/*
 * Picks the nearest palette colour for a pixel after scaling the measured distances by
 * configurable bias rules. The constructor converts the palette to Lab once, and each search then
 * walks the entries in palette order and keeps the smallest scaled distance. The whole-image map
 * runs the same search but remembers results per colour, while the single-pixel function builds a
 * lookup for one call.
 */
#include "image/BiasedPaletteLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <opencv2/core/matx.hpp>

#include "tracewright/color/ColorSpaceUtils.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright::image {

namespace {

// Rows above this share of the image height get the neutral rule.
constexpr double kNeutralRowLimit = 0.4;
// The slots are positions in the palette, not colours, so reordering a palette changes which
// entries the rules favour. In PaletteManager::CRAYOLA_PALETTE slot 8 is 0xFFFFFF and slot 5 is
// 0xE30202. A slot past the end of a shorter palette simply never matches.
constexpr int kNeutralSlot = 2;
constexpr int kWhiteSlot = 8;
constexpr int kRedSlot0 = 0;
constexpr int kRedSlot5 = 5;
constexpr int kRedSlot6 = 6;
constexpr double kRedSlot5Factor = 0.6;
constexpr double kPreferredDistanceLimit = 30.0;

}  // namespace

BiasedPaletteLookup::BiasedPaletteLookup(const std::vector<Color> &palette, const PaletteBiasConfig &bias)
    : bias_(bias)
{
    entries_.reserve(palette.size());
    for (const Color &c : palette) {
        Entry e {};
        ColorSpaceUtils::rgb_to_lab(c.r, c.g, c.b, e.L, e.a, e.b);
        e.blue = c.b;
        e.green = c.g;
        e.red = c.r;
        entries_.push_back(e);
    }
}

int BiasedPaletteLookup::index_of(uint8_t r, uint8_t g, uint8_t b, double vertical_position) const
{
    double h = 0.0, s = 0.0, l = 0.0;
    ColorSpaceUtils::rgb_to_hsl(r, g, b, h, s, l);
    double L = 0.0, A = 0.0, B = 0.0;
    ColorSpaceUtils::rgb_to_lab(r, g, b, L, A, B);
    // Red straddles the point where hue wraps round, hence the two-sided test; the saturation
    // floor keeps greyish pixels out.
    const bool redHued = (h < 0.08 || h > 0.92) && s > 0.25;
    const bool nearNeutral = std::abs(A) < 10.0 && std::abs(B) < 10.0;
    const bool light = L > 85.0;
    const cv::Vec3b pixel(b, g, r);

    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const Entry &e = entries_[i];
        double d = bias_.use_hue_biased_distance ? color_utils::hue_biased_color_distance(
                       pixel, cv::Vec3b(e.blue, e.green, e.red), bias_.hue_bias_weight)
                                                 : ColorSpaceUtils::delta_e_76(L, A, B, e.L, e.a, e.b);
        // A factor below 1 makes the entry look closer and one above 1 pushes it away; the rules
        // multiply, so several can act on one entry.
        if (bias_.enable_neutral_bias && i == kNeutralSlot && nearNeutral
            && vertical_position < kNeutralRowLimit)
            d *= bias_.neutral_bias_factor;
        if (bias_.enable_white_bias && i == kWhiteSlot && light)
            d *= bias_.white_bias_factor;
        if (bias_.enable_hue_rules) {
            // Red-hued pixels skip the preferred list entirely, even for entries outside the three
            // red slots. For other pixels the limit is tested on d as already scaled above: a raw
            // 40 halved by the white rule becomes 20 and qualifies.
            if (redHued) {
                if (i == kRedSlot0)
                    d *= bias_.red_slot0_factor;
                else if (i == kRedSlot5)
                    d *= kRedSlot5Factor;
                else if (i == kRedSlot6)
                    d *= bias_.red_slot6_factor;
            } else if (d < kPreferredDistanceLimit
                && std::find(bias_.preferred_indices.begin(), bias_.preferred_indices.end(), i)
                    != bias_.preferred_indices.end()) {
                d *= bias_.preferred_bias_factor;
            }
        }
        // The strict comparison leaves a tie with the lower index.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::vector<uint8_t> palette_index_map(
    const Image &image, const std::vector<Color> &palette, const PaletteBiasConfig &bias)
{
    const BiasedPaletteLookup lookup(palette, bias);
    std::vector<uint8_t> map(image.pixels.size());
    std::unordered_map<uint32_t, uint8_t> known;
    const bool rowMatters = bias.enable_neutral_bias;
    for (int32_t y = 0; y < image.height; ++y) {
        const double vertical = static_cast<double>(y) / image.height;
        // The row only matters on either side of the neutral rule's limit.
        const uint32_t band = rowMatters && vertical < kNeutralRowLimit ? 1u << 24 : 0u;
        const size_t row = static_cast<size_t>(y) * image.width;
        for (int32_t x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[row + x];
            // Colour fills bits 0 to 23 and the band takes bit 24, so colour (1, 2, 3) gives
            // 0x010203 below the limit and 0x1010203 above it. In an image 10 rows high, rows 0 to
            // 3 are in the upper band. Any new rule that depends on the row must also enter this
            // key, or pixels would reuse an answer found for another row.
            const uint32_t key = band | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            auto found = known.find(key);
            if (found == known.end())
                found = known.emplace(key, static_cast<uint8_t>(lookup.index_of(c.r, c.g, c.b, vertical)))
                            .first;
            map[row + x] = found->second;
        }
    }
    return map;
}

}  // namespace tracewright::image

namespace tracewright {

int nearest_palette_index_lab_biased(uint8_t r, uint8_t g, uint8_t b, const std::vector<Color> &palette,
    double vertical_position, const PaletteBiasConfig &bias)
{
    // Converts the whole palette on each call; loops over many pixels should keep one
    // BiasedPaletteLookup instead.
    return image::BiasedPaletteLookup(palette, bias).index_of(r, g, b, vertical_position);
}

}  // namespace tracewright
