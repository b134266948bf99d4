/*
 * Redraws an image in the colours of a palette, using error diffusion, a threshold matrix, noise
 * or a fixed pattern to imitate the shades in between. The error diffusion functions differ just
 * in their kernel and share diffuse; the others decide each pixel on its own from its position or
 * a random number. Except in the two-colour cases, which compare luminance with a threshold, the
 * altered colour goes through nearest. An empty palette returns the image unchanged, and that
 * early return is also what lets nearest index the palette.
 */
#include "tracewright/image/PaletteDithers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "base/Luminance.h"
#include "image/BayerMatrices.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright {

namespace {

// Row width for index arithmetic; a pixel list without a usable width is one row.
int rowWidth(const Image &image)
{
    if (image.width > 0)
        return image.width;
    return std::max<int>(1, static_cast<int>(image.pixels.size()));
}

uint8_t truncatedByte(double value)
{
    // Drops the fraction, so 254.9 gives 254. The outer clamp is what makes the cast valid, since
    // 256 and -1 can still reach it.
    return static_cast<uint8_t>(std::clamp(std::trunc(std::clamp(value, -1.0, 256.0)), 0.0, 255.0));
}

double luminanceRec709(const Color &c)
{
    return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0;
}

double luminanceRec601(const Color &c)
{
    return rv::base::luminance<double>(c.r, c.g, c.b) / 255.0;
}

const Color &nearest(const Color &color, const Palette &palette)
{
    // The reference points into the palette, so it is valid no longer than the palette's colours
    // are.
    return palette.colors[static_cast<size_t>(find_nearest_palette_color(color, palette))];
}

// (first + second × 2³²) / 2⁶⁴ from two outputs, kept below 1.
double uniform(std::mt19937 &random)
{
    // Two separate statements fix which output becomes the low half; inside one expression the
    // order of the calls would be unspecified.
    const double first = random();
    const double second = random();
    const double u = (first + second * 4294967296.0) / 18446744073709551616.0;
    // If both outputs are 4294967295, the sum rounds up to 2⁶⁴ and u becomes exactly 1, so the
    // next smaller double is returned.
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// One neighbour's part of the error, weight / divisor, at an offset from the current pixel.
// Offsets must point to pixels visited later, to the right or in a lower row, because error added
// to a finished pixel is never read.
struct KernelShare
{
    int dx;
    int dy;
    int weight;
};

struct Kernel
{
    std::vector<KernelShare> shares;
    double divisor;
};

Image diffuse(const Image &image, const Palette &palette, const Kernel &kernel)
{
    if (palette.colors.empty())
        return image;
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    const int width = rowWidth(image);
    const int count = static_cast<int>(image.pixels.size());
    std::vector<std::array<double, 3>> error(image.pixels.size(), {0.0, 0.0, 0.0});
    for (int i = 0; i < count; ++i) {
        const Color &source = image.pixels[i];
        // The error collected from earlier pixels is added before the colour is chosen, so pixels
        // must be handled in index order.
        const Color wanted {truncatedByte(source.r + error[i][0]), truncatedByte(source.g + error[i][1]),
            truncatedByte(source.b + error[i][2]), source.a};
        const Color &chosen = nearest(wanted, palette);
        result.pixels[i] = chosen;
        // The residual is taken from the clamped colour. A source of 250 with an error of 20
        // becomes 255; if 255 is chosen, nothing is passed on and the excess of 15 is gone, which
        // stops errors from piling up.
        const std::array<double, 3> residual {
            double(wanted.r) - chosen.r, double(wanted.g) - chosen.g, double(wanted.b) - chosen.b};
        const int x = i % width;
        for (const KernelShare &share : kernel.shares) {
            const int nx = x + share.dx;
            const int target = i + share.dy * width + share.dx;
            // Without the test on nx, a share off the right edge would land at the start of the
            // next row. Shares that fall outside are dropped, not spread over the other
            // neighbours.
            if (nx < 0 || nx >= width || target >= count)
                continue;
            for (int c = 0; c < 3; ++c)
                error[target][c] += residual[c] * share.weight / kernel.divisor;
        }
    }
    return result;
}

bool patternOn(PatternType pattern, int x, int y)
{
    switch (pattern) {
    case PatternType::CHECKERBOARD:
        return (x + y) % 2 == 0;
    case PatternType::DIAGONAL:
        // A non-negative remainder keeps the stripes below the diagonal too.
        return ((x - y) % 4 + 4) % 4 <= 1;
    case PatternType::VERTICAL_LINES:
        return x % 2 == 0;
    case PatternType::HORIZONTAL_LINES:
        return y % 2 == 0;
    // Off where bit 1 is set in both coordinates: columns 2 and 3 of rows 2 and 3 in each 4 × 4
    // tile. That leaves lines two pixels wide.
    case PatternType::GRID:
        return !((x & 2) && (y & 2));
    }
    return false;
}

}  // namespace

int32_t find_nearest_palette_color(const Color &color, const Palette &palette)
{
    return color_utils::find_nearest_color_index(color, palette.colors, {ColorSpace::RGB, false});
}

Image ordered_dither_bayer(const Image &image, const Palette &palette, const OrderedDitherConfig &config)
{
    if (palette.colors.empty())
        return image;
    // Sizes other than 2 and 8 fall back to 4. The masks with n - 1 below need n to be a power of
    // two.
    const int n = config.matrix_size == 2 || config.matrix_size == 8 ? config.matrix_size : 4;
    const int *matrix = n == 2 ? image::kBayer2.data()
        : n == 8               ? image::kBayer8.data()
                               : image::kBayer4.data();
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    const int width = rowWidth(image);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const int x = static_cast<int>(i % width);
        const int y = static_cast<int>(i / width);
        // The added 0.5 centres each threshold in its step: for n = 2, entry 0 gives 0.125 and
        // entry 3 gives 0.875.
        const double t = (matrix[(y & (n - 1)) * n + (x & (n - 1))] + 0.5) / (n * n);
        const Color &source = image.pixels[i];
        if (palette.colors.size() <= 2) {
            // The first colour stands for dark and the last for light by position alone, so the
            // order of a two-colour palette matters.
            result.pixels[i] = t > luminanceRec709(source) ? palette.colors.front() : palette.colors.back();
            continue;
        }
        // Shifts all channels alike by at most a tenth of the full range, about 25 levels, before
        // the nearest colour is picked.
        const double offset = (t - 0.5) * 0.2;
        const auto shifted = [offset](uint8_t c) {
            return static_cast<uint8_t>(std::min(1.0, std::max(0.0, c / 255.0 + offset)) * 255.0);
        };
        result.pixels[i] = nearest({shifted(source.r), shifted(source.g), shifted(source.b), 255}, palette);
    }
    return result;
}

Image atkinson_dither(const Image &image, const Palette &palette)
{
    // The six shares add up to 6 of 8, so a quarter of each error is discarded. In the other
    // kernels below the weights add up to the divisor and the error is passed on whole, apart from
    // the edges.
    static const Kernel kernel {{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}, 8};
    return diffuse(image, palette, kernel);
}

Image jjn_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {{{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5},
                                    {2, 1, 3}, {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}},
        48};
    return diffuse(image, palette, kernel);
}

Image stucki_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {{{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                                    {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}},
        42};
    return diffuse(image, palette, kernel);
}

Image burkes_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {
        {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}, 32};
    return diffuse(image, palette, kernel);
}

Image sierra_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {{{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4},
                                    {2, 1, 2}, {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}},
        32};
    return diffuse(image, palette, kernel);
}

Image sierra_two_row_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {
        {{1, 0, 4}, {2, 0, 3}, {-2, 1, 1}, {-1, 1, 2}, {0, 1, 3}, {1, 1, 2}, {2, 1, 1}}, 16};
    return diffuse(image, palette, kernel);
}

Image sierra_lite_dither(const Image &image, const Palette &palette)
{
    static const Kernel kernel {{{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}}, 4};
    return diffuse(image, palette, kernel);
}

Image blue_noise_dither(const Image &image, const Palette &palette, const BlueNoiseParams &params)
{
    if (palette.colors.empty())
        return image;
    std::mt19937 random(params.seed);
    std::vector<double> noise(image.pixels.size());
    // One uniform, independent value per pixel, within ±64 × strength; a strength of 0.5 shifts by
    // up to 32 levels. The seed fixes the sequence, so equal input gives equal output.
    for (double &value : noise)
        value = (uniform(random) - 0.5) * params.strength * 128.0;
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Color &c = image.pixels[i];
        // The same noise goes to all three channels, so it shifts brightness rather than adding
        // colour speckles.
        result.pixels[i] = nearest({truncatedByte(c.r + noise[i]), truncatedByte(c.g + noise[i]),
                                       truncatedByte(c.b + noise[i]), c.a},
            palette);
    }
    return result;
}

Image random_dither(const Image &image, const Palette &palette, int32_t seed)
{
    if (palette.colors.empty())
        return image;
    std::mt19937 random(static_cast<uint32_t>(seed));
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Color &c = image.pixels[i];
        // Drawn for every pixel, even where the palette doesn't have two colours and the value
        // goes unused. Skipping it there would shift the sequence and change the picture a seed
        // produces.
        const double u1 = uniform(random);
        if (palette.colors.size() == 2) {
            // A luminance of 0.7 exceeds the random number in about 70% of draws, so that share of
            // such pixels gets the second colour.
            result.pixels[i] = luminanceRec601(c) > u1 ? palette.colors[1] : palette.colors[0];
            continue;
        }
        const double noise = (uniform(random) - 0.5) * 64.0;
        result.pixels[i] = nearest(
            {truncatedByte(c.r + noise), truncatedByte(c.g + noise), truncatedByte(c.b + noise), c.a},
            palette);
    }
    return result;
}

Image pattern_dither(const Image &image, const Palette &palette, PatternType pattern)
{
    if (palette.colors.empty())
        return image;
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    const int width = rowWidth(image);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const bool on = patternOn(pattern, static_cast<int>(i % width), static_cast<int>(i / width));
        const Color &c = image.pixels[i];
        if (palette.colors.size() == 2) {
            // Below 0.4 the area is solidly the first colour and above 0.6 solidly the second; the
            // pattern shows just in between.
            result.pixels[i] = luminanceRec601(c) > (on ? 0.4 : 0.6) ? palette.colors[1] : palette.colors[0];
            continue;
        }
        const auto nudged = [on](uint8_t v) {
            // v + 20 is computed as int, so 245 gives 265 and is held at 255 instead of wrapping
            // round.
            return static_cast<uint8_t>(on ? std::min(255, v + 20) : std::max(0, v - 20));
        };
        result.pixels[i] = nearest({nudged(c.r), nudged(c.g), nudged(c.b), c.a}, palette);
    }
    return result;
}

}  // namespace tracewright
