/*
 * Covers the way from an image to pigment layers. quantize_to_virtual_palette turns pixels into a
 * map of recipe indices, expand_recipes_to_layers splits that map into a mask and a stroke count
 * per paint, and generate_pigment_density_buffers turns it into normalised densities with optional
 * jitter. The quantization tests compare the cached result with a plain search per pixel; the
 * layer tests use a hand-made palette and map whose expected values can be counted by hand. Log
 * lines are checked too, because they show which matcher ran and how many lookups were saved.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "image/VirtualPaletteMatching.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/threading/ThreadPool.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tracewright;
using namespace tracewright::image;

namespace {

// The suite runs a second time with the global pool made single-threaded
// before its first use (see CMakeLists.txt).
class SingleThreadedPoolFromEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Only the exact value "1" turns the switch on; an unset variable or other text leaves the
        // pool as it is.
        const char *single = std::getenv("RV_TRACEWRIGHT_SINGLE_THREADED");
        if (single && std::strcmp(single, "1") == 0) {
            threading::set_single_threaded_mode(true);
            // get_global_pool makes the pool on first use, so the mode has to be set before this
            // call. Zero workers proves that it took effect in time.
            ASSERT_EQ(threading::get_global_pool().worker_count(), 0u)
                << "the pool was made before the switch";
        }
    }
};

// Registering during static initialisation makes SetUp run before the first test. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
const testing::Environment *const kEnvironment
    = testing::AddGlobalTestEnvironment(new SingleThreadedPoolFromEnvironment);

const std::vector<Color> kPaints = {{220, 40, 30, 255}, {30, 90, 200, 255}, {240, 200, 20, 255}};

VirtualPaletteResult paletteOf(int maxStrokes)
{
    VirtualPaletteConfig config;
    config.max_strokes = maxStrokes;
    // Holds back the generator's own log lines, so that a test's capture contains just the call
    // under test.
    ConsoleCapture quiet;
    return VirtualPalette::generate(kPaints, config);
}

// A smooth field of many colours with repeats, so the cache and the bands
// both matter.
Image syntheticImage(int width, int height)
{
    Image image {width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(
                {uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x * y) % 7 * 36), 0});
    }
    return image;
}

Image uniformImage(int width, int height, const Color &color)
{
    return {width, height, std::vector<Color>(size_t(width) * height, color)};
}

// The reference for the tree matcher: converts a single colour to Lab and searches directly,
// without the cache in between.
int kdTreeMatch(const Color &c, const ColorKDTree &tree)
{
    double L = 0, a = 0, b = 0;
    ColorSpaceUtils::rgb_to_lab(c.r, c.g, c.b, L, a, b);
    return find_best_recipe_kdtree({float(L), float(a), float(b)}, tree);
}

int32_t at(const cv::Mat &map, int x, int y)
{
    // OpenCV takes the row first, so x and y swap places here.
    return map.at<int32_t>(y, x);
}

}  // namespace

TEST(VirtualPaletteQuantization, OneSearchPerColourEqualsAPlainPerPixelLoop)
{
    // Three paints with up to three strokes give 19 recipes: 9 single shades, 9 pairs and 1
    // triple.
    const VirtualPaletteResult palette = paletteOf(3);
    const Image image = syntheticImage(97, 61);
    const ColorKDTreeIndex tree = build_color_kdtree(palette);

    struct Case
    {
        float hueBias;
        bool bruteForce;
        const char *matcherLine;
    };
    // A bias of 0.01 still uses the tree and 0.02 switches to brute force. The choice matters
    // because the tree search takes no bias weight at all.
    const Case cases[] = {
        {0.0f, false, "[VirtualPalette]   Building KD-tree for 19 virtual colors..."},
        {0.01f, false, "[VirtualPalette]   Building KD-tree for 19 virtual colors..."},
        {0.02f, true, "[VirtualPalette]   Hue-bias enabled, using brute-force matching"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hueBias);
        VirtualPaletteConfig config;
        config.hue_bias_weight = c.hueBias;
        ConsoleCapture console;
        const cv::Mat map = VirtualPalette::quantize_to_virtual_palette(image, palette, config);
        ASSERT_EQ(map.type(), CV_32SC1);
        ASSERT_EQ(map.rows, image.height);
        ASSERT_EQ(map.cols, image.width);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Color &pixel = image.pixels[size_t(y) * image.width + x];
                // The brute-force matcher takes the pixel in blue, green, red order, while the
                // tree helper takes the Color as it is. Mixing them up would swap red and blue.
                const int expected = c.bruteForce
                    ? virtual_palette::find_best_recipe({pixel.b, pixel.g, pixel.r}, palette, config)
                    : kdTreeMatch(pixel, *tree.second);
                ASSERT_EQ(at(map, x, y), expected) << "pixel " << x << "," << y;
            }
        }
        ASSERT_GE(console.out.size(), 3u);
        EXPECT_EQ(console.out.front(), c.matcherLine);
        EXPECT_EQ(console.out.back(), "[VirtualPalette] Quantized image to 19 virtual colors");
    }
}

TEST(VirtualPaletteQuantization, UniformImageNeedsOneSearch)
{
    const VirtualPaletteResult palette = paletteOf(2);
    ConsoleCapture console;
    const cv::Mat map
        = VirtualPalette::quantize_to_virtual_palette(uniformImage(40, 30, {90, 120, 60, 7}), palette, {});
    // Comparing the map with its own first cell counts the pixels that differ from it.
    EXPECT_EQ(cv::countNonZero(map != at(map, 0, 0)), 0);
    const std::vector<std::string> expected = {
        "[VirtualPalette]   Building KD-tree for 9 virtual colors...",
        "[VirtualPalette]   KD-tree built (O(log n) color matching enabled)",
        "[VirtualPalette]   Color cache: 1 unique colors (saved 1199 redundant lookups)",
        "[VirtualPalette] Quantized image to 9 virtual colors",
    };
    EXPECT_EQ(console.out, expected);
}

TEST(VirtualPaletteQuantization, ThresholdOnlyLogs)
{
    const VirtualPaletteResult palette = paletteOf(2);
    const Image image = syntheticImage(20, 10);
    ConsoleCapture console;
    const cv::Mat plain = VirtualPalette::quantize_to_virtual_palette(image, palette, {});
    VirtualPaletteConfig config;
    config.single_stroke_threshold = 0.5f;
    // Drops the first run's lines, so front() below belongs to the run with the threshold.
    console.out.clear();
    const cv::Mat withThreshold = VirtualPalette::quantize_to_virtual_palette(image, palette, config);
    EXPECT_EQ(cv::countNonZero(plain != withThreshold), 0);
    ASSERT_FALSE(console.out.empty());
    EXPECT_EQ(console.out.front(), "[VirtualPalette]   Single-stroke preference enabled (threshold: 0.5)");
}

TEST(VirtualPaletteQuantization, EmptyRecipesGiveAnEmptyMap)
{
    ConsoleCapture console;
    // An empty palette yields an empty map and an error line, not an exception.
    EXPECT_TRUE(VirtualPalette::quantize_to_virtual_palette(syntheticImage(4, 4), {}, {}).empty());
    EXPECT_EQ(console.err,
        std::vector<std::string> {"[VirtualPalette] Error: Empty virtual palette for quantization"});
}

TEST(VirtualPaletteQuantization, DitherDiffusesTheErrorLeftToRight)
{
    VirtualPaletteResult blackAndWhite;
    // Index 0 is black and 1 is white, so the maps below can be read as dark and light.
    blackAndWhite.recipes = {{{0, 0, 0, 255}, {}, 1}, {{255, 255, 255, 255}, {}, 1}};
    blackAndWhite.total_virtual_colors = 2;
    VirtualPaletteConfig dither;
    dither.dither = true;
    ConsoleCapture console;

    // Mid grey is nearer white in CIELAB; the error then darkens the right
    // neighbour, and the shares of both turn the pixel below dark and the one
    // below-right light.
    const Image grey = uniformImage(2, 2, {128, 128, 128, 255});
    const cv::Mat plain = VirtualPalette::quantize_to_virtual_palette(grey, blackAndWhite, {});
    // Grey 128 has an L* of about 53.6, so it is 46.4 from white and 53.6 from black. Without
    // dithering the four pixels therefore all become white.
    EXPECT_EQ(cv::countNonZero(plain), 4);
    const cv::Mat dithered = VirtualPalette::quantize_to_virtual_palette(grey, blackAndWhite, dither);
    EXPECT_EQ(at(dithered, 0, 0), 1);
    EXPECT_EQ(at(dithered, 1, 0), 0);
    EXPECT_EQ(at(dithered, 0, 1), 0);
    EXPECT_EQ(at(dithered, 1, 1), 1);

    // A single pixel has nothing to diffuse to.
    const Image dot = uniformImage(1, 1, {100, 100, 100, 255});
    EXPECT_EQ(at(VirtualPalette::quantize_to_virtual_palette(dot, blackAndWhite, dither), 0, 0),
        at(VirtualPalette::quantize_to_virtual_palette(dot, blackAndWhite, {}), 0, 0));
}

namespace {

// Three paints with two shades each: shade index = paint × 2 + strokes − 1.
VirtualPaletteResult handMadeLayers()
{
    VirtualPaletteResult palette;
    palette.base_colors = kPaints;
    palette.num_base_colors = 3;
    palette.shades_per_color = 2;
    for (int p = 0; p < 3; ++p) {
        for (int k = 1; k <= 2; ++k)
            palette.shades.push_back({p, k, 0.5f * k, kPaints[p]});
    }
    palette.total_shades = 6;
    palette.recipes = {
        {{10, 10, 10, 255}, {{1, 1}, {4, 1}}, 3},  // paint 0 twice, paint 2 once
        {{20, 20, 20, 255}, {{2, 1}}, 1},  // paint 1 once
        {{30, 30, 30, 255}, {{3, 200}, {9, 1}}, 2},  // a count above 1, a shade out of range
    };
    palette.total_virtual_colors = 3;
    return palette;
}

// Row 0: recipes 0, 1, 2, −1, 3 (the last two are out of range).
cv::Mat handMadeMap()
{
    return (cv::Mat_<int32_t>(1, 5) << 0, 1, 2, -1, 3);
}

}  // namespace

TEST(VirtualPaletteLayers, MasksAndStrokeCountsPerPigment)
{
    ConsoleCapture console;
    const PigmentLayers layers = VirtualPalette::expand_recipes_to_layers(handMadeMap(), handMadeLayers());
    ASSERT_EQ(layers.masks.size(), 3u);
    ASSERT_EQ(layers.stroke_counts.size(), 3u);
    // One row per paint, one column per pixel. Pixel 0 holds recipe 0, which uses shades 1 and 4,
    // so it appears under paints 0 and 2. The two out-of-range indices mark no paint.
    const int masks[3][5] = {{255, 0, 0, 0, 0}, {0, 255, 255, 0, 0}, {255, 0, 0, 0, 0}};
    // Shade 3 (paint 1, two strokes) counted 200 times saturates.
    const int strokes[3][5] = {{2, 0, 0, 0, 0}, {0, 1, 255, 0, 0}, {1, 0, 0, 0, 0}};
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(layers.masks[p].type(), CV_8UC1);
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(p) + "," + std::to_string(x));
            EXPECT_EQ(layers.masks[p].at<uint8_t>(0, x), masks[p][x]);
            EXPECT_EQ(layers.stroke_counts[p].at<uint8_t>(0, x), strokes[p][x]);
        }
    }
    const std::vector<std::string> expected = {
        "[VirtualPalette] Expanding recipes to 3 pigment layers...",
        "[VirtualPalette]   Pigment 0: 1 pixels",
        "[VirtualPalette]   Pigment 1: 2 pixels",
        "[VirtualPalette]   Pigment 2: 1 pixels",
    };
    EXPECT_EQ(console.out, expected);

    const PigmentLayers none = VirtualPalette::expand_recipes_to_layers(cv::Mat(), handMadeLayers());
    EXPECT_TRUE(none.masks.empty() && none.stroke_counts.empty());
    EXPECT_EQ(console.err,
        std::vector<std::string> {"[VirtualPalette] Error: Empty recipe labels or virtual palette"});
}

TEST(VirtualPaletteLayers, DensityIsNormalisedByTheOpacitysStrokeLimit)
{
    ConsoleCapture console;
    // With a maximum jitter of 0 the offsets stay zero, whatever the seed.
    const std::vector<PigmentDensityBuffer> buffers = VirtualPalette::generate_pigment_density_buffers(
        handMadeMap(), handMadeLayers(), 0.5f, cv::Mat(), 0.0f, 7);
    ASSERT_EQ(buffers.size(), 3u);
    const float third = 1.0f / 3.0f;
    // Density is the stroke count over the limit of 3, so the saturated pixel gives 255 / 3 = 85;
    // values above 1 are not clamped.
    const float density[3][5] = {{2 * third, 0, 0, 0, 0}, {0, third, 255 * third, 0, 0}, {third, 0, 0, 0, 0}};
    // Intensity divides the recipe's total strokes by the same limit: 3 / 3, 1 / 3 and 2 / 3.
    // Pixels without a valid recipe get 0.
    const float intensity[5] = {1.0f, third, 2 * third, 0, 0};
    for (int p = 0; p < 3; ++p) {
        const PigmentDensityBuffer &buffer = buffers[p];
        EXPECT_EQ(buffer.pigment_index, p);
        EXPECT_EQ(buffer.color, kPaints[p]);
        EXPECT_EQ(buffer.density.type(), CV_32FC1);
        EXPECT_EQ(buffer.jitter_offset.type(), CV_32FC2);
        // countNonZero accepts one channel only, so the two-channel offsets are viewed as a single
        // channel.
        EXPECT_EQ(cv::countNonZero(buffer.jitter_offset.reshape(1)), 0);
        // The buffers point at the same pixels, so writing to one buffer's intensity would change
        // the others as well.
        EXPECT_EQ(buffer.shade_intensity.data, buffers[0].shade_intensity.data) << "one shared intensity map";
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(p) + "," + std::to_string(x));
            EXPECT_FLOAT_EQ(buffer.density.at<float>(0, x), density[p][x]);
            EXPECT_FLOAT_EQ(buffer.shade_intensity.at<float>(0, x), intensity[x]);
        }
    }
    const std::vector<std::string> expected = {
        "[VirtualPalette] Generating 3 pigment density buffers (5x1)",
        "[VirtualPalette]   Max possible strokes: 3 (for normalization)",
        "[VirtualPalette]   Computed shade intensity map for shade-brush biasing",
        "[VirtualPalette]   Pigment 0 (RGB 220,40,30): 1 pixels, density range [0, 0.666667]",
        "[VirtualPalette]   Pigment 1 (RGB 30,90,200): 2 pixels, density range [0, 85]",
        "[VirtualPalette]   Pigment 2 (RGB 240,200,20): 1 pixels, density range [0, 0.333333]",
    };
    EXPECT_EQ(console.out, expected);
}

TEST(VirtualPaletteLayers, StrokeLimitOfTheOpacity)
{
    // The limits fit floor(1 / opacity) + 1 with a ceiling of 10: 0.3 gives 3 + 1 = 4, and 0.05
    // would give 21 but stops at 10. Opacities of zero and below give 1.
    const std::pair<float, int> cases[]
        = {{0.5f, 3}, {0.05f, 10}, {1.0f, 2}, {0.3f, 4}, {0.0f, 1}, {-2.0f, 1}};
    for (const auto &[opacity, limit] : cases) {
        SCOPED_TRACE(opacity);
        ConsoleCapture console;
        VirtualPalette::generate_pigment_density_buffers(
            handMadeMap(), handMadeLayers(), opacity, cv::Mat(), 0, 0);
        ASSERT_GE(console.out.size(), 2u);
        EXPECT_EQ(console.out[1],
            "[VirtualPalette]   Max possible strokes: " + std::to_string(limit) + " (for normalization)");
    }
}

TEST(VirtualPaletteLayers, JitterIsASeededSineFieldFadedAtEdges)
{
    // The whole map holds recipe 0, which does not use paint 1. That paint still gets a jitter
    // field, which the comparisons below make use of.
    const cv::Mat map = cv::Mat(6, 8, CV_32SC1, cv::Scalar(0));
    const VirtualPaletteResult palette = handMadeLayers();
    ConsoleCapture console;
    const auto jitter = [&](const cv::Mat &edges, int seed) {
        return VirtualPalette::generate_pigment_density_buffers(map, palette, 0.5f, edges, 4.0f, seed);
    };
    const std::vector<PigmentDensityBuffer> plain = jitter(cv::Mat(), 11);
    EXPECT_NE(
        std::find(console.out.begin(), console.out.end(), "[VirtualPalette]   Applying jitter (max 4 px)"),
        console.out.end());

    // Pigment 2 at column 5, row 3, worked out from the field's definition.
    std::mt19937 random(2u * 12345u + 11u);
    const float vx = float(random()) * 0x1p-32f;
    const float vy = float(random()) * 0x1p-32f;
    // The frequencies also depend on the pigment: here 1.2 × 0.02 = 0.024 and 1.3 × 0.02 = 0.026.
    const float fx = (2.0f * 0.1f + 1.0f) * 0.02f;
    const float fy = (2.0f * 0.15f + 1.0f) * 0.02f;
    // Each axis takes its own coordinate in full and the other at half weight, so x gets 0.12 +
    // 0.039 = 0.159 before the phase. The sine is scaled by the maximum of 4 pixels.
    const float dx = std::sin(5.0f * fx + 0.5f * 3.0f * fy + (vx + vx - 1.0f) * 6.28f) * 4.0f;
    const float dy = std::sin(0.5f * 5.0f * fx + 3.0f * fy + (vy + vy - 1.0f) * 6.28f) * 4.0f;
    const cv::Vec2f offset = plain[2].jitter_offset.at<cv::Vec2f>(3, 5);
    EXPECT_FLOAT_EQ(offset[0], dx);
    EXPECT_FLOAT_EQ(offset[1], dy);

    // The same seed repeats the field; another seed moves it.
    EXPECT_EQ(cv::norm(plain[1].jitter_offset, jitter(cv::Mat(), 11)[1].jitter_offset, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(plain[1].jitter_offset, jitter(cv::Mat(), 12)[1].jitter_offset, cv::NORM_INF), 0.0);
    // Under one seed, different pigments must still move differently, or the layers would shift as
    // one.
    EXPECT_GT(cv::norm(plain[0].jitter_offset, plain[1].jitter_offset, cv::NORM_INF), 0.0);

    cv::Mat edges(6, 8, CV_32FC1, cv::Scalar(0.0f));
    // These values fit a linear fade from 0.1 to 0.3: strength 0.2 leaves (0.3 − 0.2) / 0.2 = half
    // the offset, 0.31 leaves none and 0.1 leaves it whole.
    edges.at<float>(3, 5) = 0.2f;
    edges.at<float>(1, 1) = 0.31f;
    edges.at<float>(2, 2) = 0.1f;
    const std::vector<PigmentDensityBuffer> faded = jitter(edges, 11);
    const cv::Vec2f half = faded[2].jitter_offset.at<cv::Vec2f>(3, 5);
    EXPECT_NEAR(half[0], dx * 0.5f, 1e-5);
    EXPECT_NEAR(half[1], dy * 0.5f, 1e-5);
    EXPECT_EQ(faded[2].jitter_offset.at<cv::Vec2f>(1, 1), cv::Vec2f(0, 0));
    EXPECT_EQ(faded[2].jitter_offset.at<cv::Vec2f>(2, 2), plain[2].jitter_offset.at<cv::Vec2f>(2, 2));

    // Edge maps of another size or type are ignored, not misread.
    const cv::Mat bytes(6, 8, CV_8UC1, cv::Scalar(200));
    const cv::Mat small(3, 4, CV_32FC1, cv::Scalar(1.0f));
    for (const cv::Mat &ignored : {bytes, small})
        EXPECT_EQ(cv::norm(plain[2].jitter_offset, jitter(ignored, 11)[2].jitter_offset, cv::NORM_INF), 0.0);
}
