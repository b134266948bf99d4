/*
 * Tests palette generation and four quantisers that replace each pixel by the closest palette
 * entry, differing in how they measure colour distance. The quantisers share one signature, so a
 * table of function pointers runs them through the same cases for ties, alpha, empty input and
 * exact matches. The Lab variant also writes a diagnostic report to the error stream, which is
 * compared with a stored text file. The last test joins both halves by building an adaptive
 * palette from a large image and quantising the image with it.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "image/ColorGridConversion.h"
#include "tracewright/image/ImageQuantization.h"
#include "tracewright/image/PaletteManager.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace tracewright;

namespace {

const Color kBlack {0, 0, 0, 255};
const Color kWhite {255, 255, 255, 255};

Image imageOf(int32_t width, int32_t height, std::vector<Color> pixels)
{
    return {width, height, std::move(pixels)};
}

using Quantizer = Image (*)(const Image &, const Palette &);

struct NamedQuantizer
{
    const char *name;
    Quantizer run;
};

// A quantiser added here is picked up by the loops below; the name labels its failures through
// SCOPED_TRACE.
const NamedQuantizer kQuantizers[] = {{"rgb", quantize_image}, {"lab", quantize_image_lab},
    {"ciede2000", quantize_image_ciede2000}, {"oklab", quantize_image_oklab}};

}  // namespace

TEST(ImageQuantization, ColorGridRowsFollowThePixelOrder)
{
    // Red values 1 to 6 number the pixels, so a swap of rows and columns in the 3 × 2 image would
    // show.
    const Image image
        = imageOf(3, 2, {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}, {6, 0, 0, 1}});
    const ColorGrid grid = to_color_grid(image);
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0], (std::vector<Color> {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}));
    EXPECT_EQ(grid[1], (std::vector<Color> {{4, 0, 0, 1}, {5, 0, 0, 1}, {6, 0, 0, 1}}));
    EXPECT_TRUE(to_color_grid({}).empty());
}

TEST(ImageQuantization, KMeansPaletteIsTheAdaptivePaletteOrNothing)
{
    const Color c {30, 60, 90, 255};
    const Image image = imageOf(4, 4, std::vector<Color>(16, c));
    // The default settings give eight entries. Duplicates are kept when the image has fewer
    // colours than requested, and the last place goes to white although no pixel is white.
    std::vector<Color> expected(7, c);
    expected.push_back(kWhite);
    EXPECT_EQ(generate_palette_kmeans(image, {}), expected);

    KMeansConfig none;
    none.num_colors = 0;
    // Zero requested colours and an image without pixels both give an empty palette, without even
    // the white entry.
    EXPECT_TRUE(generate_palette_kmeans(image, none).empty());
    EXPECT_TRUE(generate_palette_kmeans(imageOf(4, 0, {}), {}).empty());
}

TEST(ImageQuantization, EveryQuantizerScansThePaletteAndWritesAllFourBytes)
{
    const Image image
        = imageOf(2, 2, {{10, 10, 10, 255}, {240, 240, 240, 7}, {200, 30, 30, 255}, {5, 5, 5, 0}});
    // Entries 0 and 1 are equal: the first wins. Entry 3 is transparent red.
    const Palette palette {{kBlack, kBlack, kWhite, {255, 0, 0, 0}}};
    for (const NamedQuantizer &q : kQuantizers) {
        SCOPED_TRACE(q.name);
        ConsoleCapture quiet;
        const Image result = q.run(image, palette);
        EXPECT_EQ(result.width, 2);
        EXPECT_EQ(result.height, 2);
        // Alpha does not take part in the matching but is copied from the chosen entry: opaque
        // (200, 30, 30) becomes transparent red, and (5, 5, 5) with alpha 0 becomes opaque black.
        EXPECT_EQ(result.pixels, (std::vector<Color> {kBlack, kWhite, {255, 0, 0, 0}, kBlack}));

        // Nothing to map onto: the image stays as it is.
        EXPECT_EQ(q.run(image, {}).pixels, image.pixels);
        const Image empty = q.run(imageOf(3, 0, {}), palette);
        EXPECT_EQ(empty.width, 3);
        EXPECT_TRUE(empty.pixels.empty());
    }
}

TEST(ImageQuantization, NoEarlyStopUnlikeTheNearestColourSearch)
{
    // (1, 1, 0) lies within the nearest-colour search's early-stop distance
    // of black, yet the exact entry later in the palette wins here.
    const Image image = imageOf(1, 1, {{1, 1, 1, 255}});
    // The exact entry comes second and has alpha 9, so the result shows which entry won. A scan
    // that stopped at the first near match would return black.
    const Palette palette {{{0, 0, 0, 255}, {1, 1, 1, 9}}};
    for (const NamedQuantizer &q : kQuantizers) {
        SCOPED_TRACE(q.name);
        ConsoleCapture quiet;
        EXPECT_EQ(q.run(image, palette).pixels.front(), (Color {1, 1, 1, 9}));
    }
}

TEST(ImageQuantization, LabReportMatchesTheWorkedFixtureLineForLine)
{
    std::vector<Color> pixels;
    const Color base[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {255, 0, 0, 255},
        {0, 0, 255, 255}, {60, 60, 60, 255}, {200, 200, 200, 255}, {0, 255, 0, 255}, {119, 119, 119, 255},
        {130, 110, 90, 255}};
    for (int i = 0; i < 25; ++i)
        pixels.push_back(base[i % 10]);
    // Replaces the last of the 25 pixels, which the cycle of ten would have made blue, with a
    // near-white tone.
    pixels[24] = {250, 240, 230, 255};

    ConsoleCapture capture;
    const Image result = quantize_image_lab(imageOf(5, 5, pixels), Palette {{kBlack, kWhite}});
    // The report belongs on the error stream; standard output stays free of it.
    EXPECT_TRUE(capture.out.empty());

    // Captured lines come without their line ends, which are put back to allow a comparison with
    // the file as a whole.
    std::string written;
    for (const std::string &line : capture.err)
        written += line + "\n";
    // Binary mode prevents newline translation, so the comparison is byte for byte.
    // RV_TEST_DATA_DIR must be a string literal, since it is joined to the file name at compile
    // time.
    std::ifstream file(RV_TEST_DATA_DIR "/lab_quantization_report.txt", std::ios::binary);
    ASSERT_TRUE(file) << "fixture missing";
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(written, expected.str());

    // The fixture's usage lines say 9 black and 16 white; the image agrees.
    EXPECT_EQ(std::count(result.pixels.begin(), result.pixels.end(), kBlack), 9);
    EXPECT_EQ(std::count(result.pixels.begin(), result.pixels.end(), kWhite), 16);
}

TEST(ImageQuantization, BackendRoadLeavesOnlyPaletteColours)
{
    const int32_t side = 1000;
    Image image {side, side, {}};
    // One allocation for a million pixels; the cast widens the product before it is formed.
    image.pixels.reserve(size_t(side) * side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            image.pixels.push_back(
                {uint8_t(x * 255 / side), uint8_t(y * 255 / side), uint8_t((x + y) % 256), 255});

    // The limit of 6 includes the closing white entry, leaving five colours for the image itself.
    const std::vector<Color> colors = image::PaletteManager::generateAdaptivePalette(to_color_grid(image), 6);
    ASSERT_EQ(colors.size(), 6u);
    EXPECT_EQ(colors.back(), kWhite);

    ConsoleCapture quiet;
    const Image result = quantize_image_lab(image, Palette {colors});
    const std::set<Color> allowed(colors.begin(), colors.end());
    // The set reduces a million pixels to their distinct colours, so the loop makes a handful of
    // checks and a failure is not reported once per pixel.
    const std::set<Color> used(result.pixels.begin(), result.pixels.end());
    for (const Color &c : used)
        EXPECT_TRUE(allowed.count(c)) << c.to_hex();
    EXPECT_EQ(result.pixels.size(), image.pixels.size());
}
