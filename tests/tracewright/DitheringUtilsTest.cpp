/*
 * Checks ordered and error-diffusion dithering against small palettes, mostly by comparing whole
 * images. The block version averages squares of pixels, dithers the reduced image with the
 * algorithm named by a string and enlarges the result to the input's size. Ordered dithering
 * decides each pixel from a repeating threshold table, while error diffusion carries the
 * difference between a pixel and its palette colour on to later pixels. Most images are plain
 * greys or single rows, so a decision can be followed by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestImages.h"
#include "fill/DitheringUtils.h"

using namespace tracewright;
namespace du = tracewright::dithering_utils;

namespace {

Color grey(uint8_t v)
{
    return {v, v, v, 255};
}

const Palette kDitheringUtilsBlackWhite {{grey(0), grey(255)}};

bool samePixels(const Image &a, const Image &b)
{
    // The pixel count is compared as well because an image can state a size and hold no pixels,
    // and the loop below relies on equal lengths.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] != b.pixels[i])
            return false;
    }
    return true;
}

Color at(const Image &image, int x, int y)
{
    // The cast comes before the multiplication, so the index is computed in size_t. The position
    // must lie inside the image.
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

// With a height of one, error can only travel to the right, which keeps the diffusion easy to
// calculate.
Image row(std::vector<uint8_t> values)
{
    Image image = test_images::uniform(static_cast<int>(values.size()), 1, grey(0));
    for (size_t i = 0; i < values.size(); ++i)
        image.pixels[i] = grey(values[i]);
    return image;
}

}  // namespace

TEST(PixelatedDither, AveragesBlocksAndScalesThemBack)
{
    // White except column 8: the right-hand block covers columns 8 and 9 only,
    // so its mean is (0 + 255) / 2 truncated, which the palette holds exactly.
    Image image = test_images::uniform(10, 10, grey(255));
    for (int y = 0; y < 10; ++y)
        image.pixels[static_cast<size_t>(y) * 10 + 8] = grey(0);
    // With 127 in the palette every block mean has an exact match, so no error spreads and the
    // output shows the averaging alone.
    const Palette palette {{grey(0), grey(127), grey(255)}};
    const Image out = du::pixelated_diffusion_dither(image, palette, 4, "floyd-steinberg", ColorSpace::RGB);
    ASSERT_EQ(out.width, 10);
    ASSERT_EQ(out.height, 10);
    for (int y = 0; y < 10; ++y) {
        SCOPED_TRACE(y);
        // Column 7 ends the block of columns 4 to 7, which is entirely white; a block boundary one
        // column off would turn it grey.
        EXPECT_EQ(at(out, 7, y), grey(255));
        EXPECT_EQ(at(out, 8, y), grey(127));
        EXPECT_EQ(at(out, 9, y), grey(127));
    }
}

TEST(PixelatedDither, NothingToDoGivesTheInput)
{
    const Image image = test_images::disc(12, 9);
    EXPECT_TRUE(samePixels(
        du::pixelated_diffusion_dither(image, kDitheringUtilsBlackWhite, 0, "atkinson", ColorSpace::RGB),
        image));
    EXPECT_TRUE(
        samePixels(du::pixelated_diffusion_dither(image, Palette {}, 4, "atkinson", ColorSpace::RGB), image));
    // The stated size must survive even though there are no pixels to average.
    const Image empty {7, 5, {}};
    const Image out
        = du::pixelated_diffusion_dither(empty, kDitheringUtilsBlackWhite, 2, "bayer", ColorSpace::RGB);
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 5);
    EXPECT_TRUE(out.pixels.empty());
}

TEST(PixelatedDither, AlgorithmNamesAreExact)
{
    // With blocks of one pixel the block image is the image itself.
    const Image image = test_images::uniform(8, 8, grey(128));
    // The block version is expected to use the 4 × 4 table, so the reference is made with size 4.
    const Image bayer = du::ordered_bayer_dither(image, kDitheringUtilsBlackWhite, 4, ColorSpace::RGB);
    const Image atkinson = du::atkinson_dither(image, kDitheringUtilsBlackWhite, ColorSpace::RGB);
    const Image floyd = du::floyd_steinberg_dither(image, kDitheringUtilsBlackWhite, ColorSpace::RGB);
    // If two algorithms gave the same picture, the cases below could not tell which one a name had
    // chosen.
    ASSERT_FALSE(samePixels(bayer, atkinson));
    ASSERT_FALSE(samePixels(bayer, floyd));
    ASSERT_FALSE(samePixels(atkinson, floyd));
    struct Case
    {
        const char *name;
        const Image &expected;
    };
    // Matching is case-sensitive, and a name that is not recognised falls back to Floyd-Steinberg,
    // as the capitalised Atkinson shows.
    const Case cases[] = {{"ordered", bayer}, {"bayer", bayer}, {"atkinson", atkinson}, {"Atkinson", floyd},
        {"floyd_steinberg", floyd}, {"floyd-steinberg", floyd}, {"", floyd}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(samePixels(
            du::pixelated_diffusion_dither(image, kDitheringUtilsBlackWhite, 1, c.name, ColorSpace::RGB),
            c.expected));
    }
}

TEST(OrderedBayerDither, ThresholdTablesBySize)
{
    // Grey 128 turns white exactly where the cell's threshold is at least one half.
    const Image image = test_images::uniform(16, 16, grey(128));
    const auto whiteRow = [](const Image &out, int y) {
        std::string text;
        for (int x = 0; x < out.width; ++x)
            text += at(out, x, y) == grey(255) ? 'W' : 'B';
        return text;
    };
    const Image small = du::ordered_bayer_dither(image, kDitheringUtilsBlackWhite, 4, ColorSpace::RGB);
    // Size 2 has no table of its own here and gives the same picture as 4.
    EXPECT_TRUE(
        samePixels(du::ordered_bayer_dither(image, kDitheringUtilsBlackWhite, 2, ColorSpace::RGB), small));
    // 4 × 4 rows 0 8 2 10 and 3 11 1 9 over 16, repeating every 4 pixels.
    EXPECT_EQ(whiteRow(small, 0), "BWBWBWBWBWBWBWBW");
    EXPECT_EQ(whiteRow(small, 1), "WBWBWBWBWBWBWBWB");
    EXPECT_EQ(whiteRow(small, 4), whiteRow(small, 0));
    // At grey 120 the two tables light different shares of their cells.
    const Image darker = test_images::uniform(8, 8, grey(120));
    EXPECT_FALSE(samePixels(du::ordered_bayer_dither(darker, kDitheringUtilsBlackWhite, 4, ColorSpace::RGB),
        du::ordered_bayer_dither(darker, kDitheringUtilsBlackWhite, 8, ColorSpace::RGB)));

    // Size 16 is served by the 8 × 8 table too, which is why row 8 has to repeat row 0 for both
    // sizes.
    for (int size : {8, 16}) {
        SCOPED_TRACE(size);
        const Image large = du::ordered_bayer_dither(image, kDitheringUtilsBlackWhite, size, ColorSpace::RGB);
        // Row 0: 0 32 8 40 2 34 10 42; row 7: 63 31 55 23 61 29 53 21 (over 64).
        EXPECT_EQ(whiteRow(large, 0), "BWBWBWBWBWBWBWBW");
        EXPECT_EQ(whiteRow(large, 7), "WBWBWBWBWBWBWBWB");
        EXPECT_EQ(whiteRow(large, 8), whiteRow(large, 0));
    }
}

TEST(ErrorDiffusion, GreyMixesAndPaletteColoursStay)
{
    const Image halfGrey = test_images::uniform(12, 12, grey(128));
    for (const Image &out : {du::atkinson_dither(halfGrey, kDitheringUtilsBlackWhite, ColorSpace::OKLAB),
             du::floyd_steinberg_dither(halfGrey, kDitheringUtilsBlackWhite, ColorSpace::OKLAB)}) {
        int white = 0;
        for (const Color &c : out.pixels)
            white += c == grey(255) ? 1 : 0;
        // Of 144 pixels more than 20 must be white and more than 20 black, which excludes a plain
        // nearest-colour result without fixing the pattern.
        EXPECT_GT(white, 20);
        EXPECT_LT(white, 124);
    }
    Image exact = test_images::uniform(6, 6, grey(0));
    for (size_t i = 0; i < exact.pixels.size(); i += 3)
        exact.pixels[i] = grey(255);
    // Each pixel already is a palette colour, so there is no error to pass on and the image must
    // come back unchanged.
    EXPECT_TRUE(samePixels(du::atkinson_dither(exact, kDitheringUtilsBlackWhite, ColorSpace::RGB), exact));
}

TEST(ErrorDiffusion, FloydSteinbergSpreadsTheErrorOfTheClampedValue)
{
    // 100 → black passes 43.75 on; 250 + 43.75 is clamped to 255, which is
    // white exactly, so nothing reaches the third pixel and it stays black.
    const Image out
        = du::floyd_steinberg_dither(row({100, 250, 120}), kDitheringUtilsBlackWhite, ColorSpace::RGB);
    EXPECT_EQ(out.pixels[0], grey(0));
    EXPECT_EQ(out.pixels[1], grey(255));
    EXPECT_EQ(out.pixels[2], grey(0));
}

TEST(ErrorDiffusion, AlphaIsKeptFromThePaletteAndNeverDiffused)
{
    Image image = row({100, 120, 140});
    image.pixels[0].a = 10;
    // The entries have different alphas, and neither equals the 10 set on the first pixel, so an
    // alpha copied or mixed from the source would match no entry.
    const Palette palette {{{0, 0, 0, 200}, {255, 255, 255, 100}}};
    const Image out = du::atkinson_dither(image, palette, ColorSpace::RGB);
    for (const Color &c : out.pixels)
        EXPECT_TRUE(c == palette.colors[0] || c == palette.colors[1]);
    const Image empty {3, 4, {}};
    const Image none = du::floyd_steinberg_dither(empty, kDitheringUtilsBlackWhite, ColorSpace::RGB);
    EXPECT_EQ(none.width, 3);
    EXPECT_EQ(none.height, 4);
    EXPECT_TRUE(none.pixels.empty());
}
