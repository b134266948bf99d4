/*
 * Pins down the palette dithers by running them on tiny synthetic images and comparing the output
 * with values worked out here from matrix entries, kernel shares and random draws. With a black
 * and white palette a pixel's threshold becomes visible as the grey at which it flips, so several
 * tests search for or compute that grey. The kernel table feeds both the trivial-palette test and
 * the error-diffusion test, so a row added to it is covered by both. Larger palettes get their own
 * checks, because there the ordered and pattern dithers shift a colour before matching it.
 */
#include <gtest/gtest.h>

#include "tracewright/image/PaletteDithers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace tracewright;

namespace {

const Color kPaletteDithersBlack {0, 0, 0, 255};
const Color kPaletteDithersWhite {255, 255, 255, 255};
// The order is relied on: the nearest-index test expects black at 0 and white at 1.
const Palette kBlackWhite {{kPaletteDithersBlack, kPaletteDithersWhite}};

Image uniformImage(int width, int height, const Color &color)
{
    // Widening width before the multiplication keeps the product out of int arithmetic.
    return {width, height, std::vector<Color>(size_t(width) * height, color)};
}

// Pixel i of the result holds level i in both orientations, down a one-pixel-wide column or along
// a one-pixel-high row, so callers can use the same index for either. Levels must stay within 0 to
// 255, as the cast to uint8_t would wrap anything else.
Image greyColumn(const std::vector<int> &levels, bool vertical)
{
    Image image {vertical ? 1 : int(levels.size()), vertical ? int(levels.size()) : 1, {}};
    for (int level : levels)
        image.pixels.push_back({uint8_t(level), uint8_t(level), uint8_t(level), 255});
    return image;
}

using Diffusion = std::function<Image(const Image &, const Palette &)>;

// Holds just the shares that a strip one pixel wide or high can isolate. Sideways and diagonal
// neighbours fall outside such a strip, so their shares cannot disturb the sums.
struct PublishedKernel
{
    const char *name;
    Diffusion run;
    double right;  // share of the pixel at (1, 0)
    double below;  // (0, 1)
    double twoBelow;  // (0, 2)
};

// The fractions stay unreduced to keep each kernel's divisor readable. A twoBelow of 0 means the
// kernel reaches one row down at most.
const PublishedKernel kKernels[] = {
    {"atkinson", atkinson_dither, 1.0 / 8, 1.0 / 8, 1.0 / 8},
    {"jjn", jjn_dither, 7.0 / 48, 7.0 / 48, 5.0 / 48},
    {"stucki", stucki_dither, 8.0 / 42, 8.0 / 42, 4.0 / 42},
    {"burkes", burkes_dither, 8.0 / 32, 8.0 / 32, 0},
    {"sierra", sierra_dither, 5.0 / 32, 5.0 / 32, 3.0 / 32},
    {"sierra two-row", sierra_two_row_dither, 4.0 / 16, 3.0 / 16, 0},
    {"sierra lite", sierra_lite_dither, 2.0 / 4, 1.0 / 4, 0},
};

// The largest grey that, with `received` added, stays below the black/white
// boundary (128 after truncation).
int justBelowWhite(double received)
{
    // Rounding up and subtracting 1, rather than rounding down, keeps the result strictly below
    // the boundary when the difference is whole: a received error of 25 gives 103 - 1 = 102, and
    // 102 + 25 = 127 is still black. With 12.5 it gives 116 - 1 = 115.
    return int(std::ceil(128.0 - received)) - 1;
}

bool isWhite(const Image &image, size_t i)
{
    return image.pixels[i] == kPaletteDithersWhite;
}

}  // namespace

TEST(PaletteDithers, NearestPaletteIndex)
{
    // An empty palette has no valid index, so -1 is the answer callers must be ready for.
    EXPECT_EQ(find_nearest_palette_color({1, 2, 3, 4}, Palette {}), -1);
    EXPECT_EQ(find_nearest_palette_color({1, 2, 3, 4}, Palette {{{200, 0, 0, 255}}}), 0);
    EXPECT_EQ(find_nearest_palette_color({10, 10, 10, 0}, kBlackWhite), 0);
    EXPECT_EQ(find_nearest_palette_color({200, 180, 190, 0}, kBlackWhite), 1);
}

TEST(PaletteDithers, BayerMidGreyLightsHalfOfEveryTile)
{
    const int b4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    const Image grey = uniformImage(8, 8, {128, 128, 128, 255});
    // Sizes 3 and 5 must give the same picture as 4, which shows that an unsupported size falls
    // back to the 4×4 matrix. Mid grey is 128 / 255 = 0.502, above the threshold (7 + 0.5) / 16 =
    // 0.469 and below (8 + 0.5) / 16 = 0.531, so entries 0 to 7 light up.
    for (int size : {3, 4, 5}) {
        SCOPED_TRACE(size);
        const Image result = ordered_dither_bayer(grey, kBlackWhite, {size});
        ASSERT_EQ(result.pixels.size(), 64u);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(result.pixels[y * 8 + x],
                    b4[(y % 4) * 4 + x % 4] <= 7 ? kPaletteDithersWhite : kPaletteDithersBlack)
                    << x << "," << y;
        }
    }
}

TEST(PaletteDithers, TwoColourShortcutsWeighLuminance)
{
    // Pure green: 0.7152 by the Bayer weights, 0.587 by the others.
    const Image green = uniformImage(4, 4, {0, 255, 0, 255});
    const Image bayer = ordered_dither_bayer(green, kBlackWhite, {4});
    // Entry b lights when (b + 0.5) / 16 is below 0.7152, which holds for 0 to 10, hence 11
    // pixels. A weight of 0.587 would light only 9.
    EXPECT_EQ(std::count(bayer.pixels.begin(), bayer.pixels.end(), kPaletteDithersWhite), 11);
    // Checkerboard: on-pixels need more than 0.4, off-pixels more than 0.6.
    const Image pattern = pattern_dither(green, kBlackWhite, PatternType::CHECKERBOARD);
    // At 0.587 green passes the 0.4 limit but not the 0.6 one, so the checkerboard shows. At
    // 0.7152 every pixel would be white.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pattern.pixels[i], (i % 4 + i / 4) % 2 == 0 ? kPaletteDithersWhite : kPaletteDithersBlack)
            << i;
}

TEST(PaletteDithers, BayerMatricesOrderTheThresholds)
{
    // The grey at which a pixel turns white reveals its matrix value.
    struct Case
    {
        int size;
        std::vector<int> firstRow;
    };
    const Case cases[] = {{2, {0, 2}}, {4, {0, 8, 2, 10}}, {8, {0, 32, 8, 40, 2, 34, 10, 42}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const int n = c.size;
        for (int x = 0; x < n; ++x) {
            // 256 lies above any grey, so a pixel that never turns white fails the comparison
            // below instead of passing by accident.
            int firstWhite = 256;
            for (int g = 0; g < 256 && firstWhite == 256; ++g) {
                const Image result = ordered_dither_bayer(
                    uniformImage(n, 1, {uint8_t(g), uint8_t(g), uint8_t(g), 255}), kBlackWhite, {n});
                if (result.pixels[x] == kPaletteDithersWhite)
                    firstWhite = g;
            }
            // Entry 2 in the 2×2 matrix gives 255 × 2.5 / 4 = 159.4, so 160 is the first white.
            // The product is never whole, because an odd number is divided by a power of two, so
            // the result does not depend on how a tie is settled.
            EXPECT_EQ(firstWhite, int(std::ceil(255.0 * (c.firstRow[x] + 0.5) / (n * n)))) << "column " << x;
        }
    }
}

TEST(PaletteDithers, BayerOnLargerPalettesShiftsBeforeMatching)
{
    const Palette greys {
        {kPaletteDithersBlack, {100, 100, 100, 255}, {120, 120, 120, 255}, kPaletteDithersWhite}};
    // Matrix 2: thresholds 0.125 and 0.625 on the first row give offsets
    // −0.075 and +0.025, so 110 becomes 90 (→ 100) and 116 (→ 120).
    const Image result = ordered_dither_bayer(uniformImage(2, 1, {110, 110, 110, 9}), greys, {2});
    EXPECT_EQ(result.pixels[0], greys.colors[1]);
    EXPECT_EQ(result.pixels[1], greys.colors[2]);
}

TEST(PaletteDithers, EveryDitherOnTrivialPalettes)
{
    const Image image = greyColumn({0, 60, 128, 200, 255, 33}, false);
    const Color only {12, 200, 99, 128};
    std::vector<std::pair<std::string, std::function<Image(const Palette &)>>> dithers;
    // The lambdas hold references to the image and to table entries, both of which outlive the
    // calls below.
    for (const PublishedKernel &kernel : kKernels)
        dithers.emplace_back(kernel.name, [&](const Palette &p) { return kernel.run(image, p); });
    dithers.emplace_back("bayer", [&](const Palette &p) { return ordered_dither_bayer(image, p, {}); });
    dithers.emplace_back("blue noise", [&](const Palette &p) {
        return blue_noise_dither(image, p, {7, 1.0});
    });
    dithers.emplace_back("random", [&](const Palette &p) { return random_dither(image, p, 7); });
    dithers.emplace_back(
        "pattern", [&](const Palette &p) { return pattern_dither(image, p, PatternType::GRID); });
    for (const auto &[name, dither] : dithers) {
        SCOPED_TRACE(name);
        // With no colours to choose from, a dither must hand the pixels back unchanged.
        const Image copy = dither(Palette {});
        EXPECT_EQ(copy.pixels, image.pixels);
        const Image single = dither(Palette {{only}});
        EXPECT_EQ(single.width, image.width);
        EXPECT_EQ(single.pixels, std::vector<Color>(image.pixels.size(), only));
        EXPECT_TRUE(dither(kBlackWhite).pixels.size() == image.pixels.size());
    }
    // A zero-height image must come back without pixels but with its width intact.
    const Image none {3, 0, {}};
    EXPECT_TRUE(ordered_dither_bayer(none, kBlackWhite, {}).pixels.empty());
    EXPECT_EQ(ordered_dither_bayer(none, kBlackWhite, {}).width, 3);
}

TEST(PaletteDithers, ErrorDiffusionPassesThePublishedShares)
{
    const Palette colours {{kPaletteDithersBlack, {255, 0, 0, 255}, {0, 0, 255, 255}, kPaletteDithersWhite}};
    Image exact {3, 2,
        {kPaletteDithersBlack, kPaletteDithersWhite, colours.colors[1], colours.colors[2],
            kPaletteDithersWhite, kPaletteDithersBlack}};
    for (const PublishedKernel &kernel : kKernels) {
        SCOPED_TRACE(kernel.name);
        // Palette colours carry no error.
        EXPECT_EQ(kernel.run(exact, colours).pixels, exact.pixels);
        EXPECT_EQ(kernel.run(greyColumn({100}, false), kBlackWhite).pixels[0], kPaletteDithersBlack);

        // 100 of error from a black first pixel flips its neighbour exactly
        // at the published share.
        for (bool vertical : {false, true}) {
            const double share = 100.0 * (vertical ? kernel.below : kernel.right);
            // The black first pixel leaves an error of 100. With a share of 8/32 its neighbour
            // receives 25, so 102 stays black and 103 turns white; testing both sides pins the
            // share to within one grey level.
            const int below = justBelowWhite(share);
            EXPECT_FALSE(isWhite(kernel.run(greyColumn({100, below}, vertical), kBlackWhite), 1)) << vertical;
            EXPECT_TRUE(isWhite(kernel.run(greyColumn({100, below + 1}, vertical), kBlackWhite), 1))
                << vertical;
        }
        // In a one-pixel-wide column only the vertical shares arrive: the
        // second pixel (0) passes its own truncated error on too.
        const double received = 100.0 * kernel.twoBelow + std::trunc(100.0 * kernel.below) * kernel.below;
        const int third = justBelowWhite(received);
        EXPECT_FALSE(isWhite(kernel.run(greyColumn({100, 0, third}, true), kBlackWhite), 2));
        EXPECT_TRUE(isWhite(kernel.run(greyColumn({100, 0, third + 1}, true), kBlackWhite), 2));
    }
}

TEST(PaletteDithers, NoiseDithersAreSeeded)
{
    const Image image = uniformImage(16, 8, {128, 128, 128, 255});
    const Palette four {
        {kPaletteDithersBlack, {90, 90, 90, 255}, {170, 170, 170, 255}, kPaletteDithersWhite}};
    EXPECT_EQ(
        blue_noise_dither(image, four, {5, 1.0}).pixels, blue_noise_dither(image, four, {5, 1.0}).pixels);
    EXPECT_NE(
        blue_noise_dither(image, four, {5, 1.0}).pixels, blue_noise_dither(image, four, {6, 1.0}).pixels);
    // Negative seeds must work and be repeatable too.
    EXPECT_EQ(random_dither(image, four, -3).pixels, random_dither(image, four, -3).pixels);
    EXPECT_NE(random_dither(image, four, -3).pixels, random_dither(image, four, 4).pixels);

    // Two colours: one uniform per pixel, from two outputs each.
    const Image result = random_dither(image, kBlackWhite, 42);
    std::mt19937 random(42);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // The two draws need separate statements: within one expression their order would be
        // unspecified. The first is the low 32 bits and the second the high 32, so dividing by
        // 2^64 puts u on the unit scale.
        const double first = random();
        const double second = random();
        const double u = (first + second * 4294967296.0) / 18446744073709551616.0;
        EXPECT_EQ(result.pixels[i], 128.0 / 255.0 > u ? kPaletteDithersWhite : kPaletteDithersBlack) << i;
    }

    // Strength 0 adds no noise: plain nearest matching.
    const Image quiet = blue_noise_dither(uniformImage(4, 4, {100, 100, 100, 255}), four, {9, 0.0});
    EXPECT_EQ(quiet.pixels, std::vector<Color>(16, four.colors[1]));
}

TEST(PaletteDithers, PatternsOnAMidGrey)
{
    struct Case
    {
        PatternType type;
        std::function<bool(int, int)> on;
    };
    // Adding 8 in the diagonal case keeps the left side of % from going negative, since x - y goes
    // down to -7, and leaves the remainder unchanged. The last entry is no named pattern and must
    // count as off everywhere.
    const Case cases[] = {
        {PatternType::CHECKERBOARD, [](int x, int y) { return (x + y) % 2 == 0; }},
        {PatternType::DIAGONAL, [](int x, int y) { return ((x - y + 8) % 4) < 2; }},
        {PatternType::VERTICAL_LINES, [](int x, int) { return x % 2 == 0; }},
        {PatternType::HORIZONTAL_LINES, [](int, int y) { return y % 2 == 0; }},
        {PatternType::GRID, [](int x, int y) { return !(x % 4 >= 2 && y % 4 >= 2); }},
        {PatternType(9), [](int, int) { return false; }},
    };
    // 128 / 255 = 0.502 lies between the on limit of 0.4 and the off limit of 0.6, so the output
    // shows the pattern itself.
    const Image grey = uniformImage(8, 8, {128, 128, 128, 255});
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        const Image result = pattern_dither(grey, kBlackWhite, c.type);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(result.pixels[y * 8 + x], c.on(x, y) ? kPaletteDithersWhite : kPaletteDithersBlack)
                    << x << "," << y;
        }
    }
    // More colours: on raises every channel by 20, off lowers it.
    const Palette greys {
        {kPaletteDithersBlack, {80, 80, 80, 255}, {120, 120, 120, 255}, kPaletteDithersWhite}};
    // 100 is equally far from 80 and 120. Column 0 is on and becomes 120, column 1 is off and
    // becomes 80, both exact palette greys.
    const Image nudged
        = pattern_dither(uniformImage(2, 1, {100, 100, 100, 255}), greys, PatternType::VERTICAL_LINES);
    EXPECT_EQ(nudged.pixels[0], greys.colors[2]);
    EXPECT_EQ(nudged.pixels[1], greys.colors[1]);
}
