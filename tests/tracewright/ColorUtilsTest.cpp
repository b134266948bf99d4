/*
 * Checks colour distances, the nearest-colour search built on them, hue helpers and paint-like
 * blending. The search and the distance tests take RGBA Color values, while the hue and blend
 * functions take OpenCV triples in blue, green, red order, so the same colour is written
 * differently in the two halves.
 */
#include <gtest/gtest.h>

#include "tracewright/color/ColorUtils.h"

#include <vector>

using namespace tracewright;
using namespace tracewright::color_utils;

namespace {

// The space is a plain integer so that the case table can also pass a number outside the four
// spaces in kSpaces.
int32_t nearest(const Color &color, const std::vector<Color> &colors, int32_t space)
{
    return find_nearest_color_index(color, colors, {static_cast<ColorSpace>(space), false});
}

const ColorSpace kSpaces[] = {ColorSpace::RGB, ColorSpace::LAB, ColorSpace::CIEDE2000, ColorSpace::OKLAB};

}  // namespace

TEST(ColorUtils, DistancesIgnoreAlpha)
{
    const Color a {10, 20, 30, 0};
    const Color b {13, 24, 30, 255};
    // 3² + 4² + 0² = 25; counting the alpha gap of 255 would add 65,025.
    EXPECT_DOUBLE_EQ(distance_squared_rgb_sse2(a, b), 25.0);
    EXPECT_DOUBLE_EQ(distance_oklab(a, Color {10, 20, 30, 255}), 0.0);
    // Black to white spans the whole Oklab lightness axis.
    EXPECT_NEAR(distance_oklab({0, 0, 0, 255}, {255, 255, 255, 255}), 100.0, 1e-3);
}

TEST(ColorUtils, NearestColourSearchRules)
{
    const Color grey10 {10, 10, 10, 255};
    const Color grey11 {11, 11, 11, 255};
    struct Case
    {
        const char *name;
        Color color;
        std::vector<Color> colors;
        int32_t space;
        int32_t expected;
    };
    // The order of the colours matters in these rows. Grey 10 against grey 11 gives 1 + 1 + 1 = 3
    // and wins at index 0 although index 1 is exact. A red gap of 2 gives 4, so the search moves
    // on. Space 7 returns index 0 although index 1 matches exactly, and an empty list gives -1 in
    // both spaces tried.
    const Case cases[] = {
        {"empty list", grey11, {}, 0, -1},
        {"empty list, other space", grey11, {}, 3, -1},
        {"space outside the list", grey11, {{200, 0, 0, 255}, grey11}, 7, 0},
        // Squared distance 3 is at the bound: the search stops before the exact entry.
        {"early stop at the bound", grey11, {grey10, grey11}, 0, 0},
        {"squared distance 4 goes on", {12, 11, 11, 255}, {{10, 11, 11, 255}, {12, 11, 11, 255}}, 0, 1},
        {"tie keeps the lower index", {50, 50, 50, 255}, {{60, 50, 50, 255}, {40, 50, 50, 255}}, 0, 0},
        {"tie after a worse entry", {50, 50, 50, 255}, {{0, 0, 0, 255}, {50, 60, 50, 255}, {50, 40, 50, 255}},
            0, 1},
        // One step of blue is below 1 in every perceptual space.
        {"perceptual early stop, LAB", {100, 100, 100, 255}, {{100, 100, 101, 255}, {100, 100, 100, 255}}, 1,
            0},
        {"perceptual early stop, CIEDE2000", {100, 100, 100, 255},
            {{100, 100, 101, 255}, {100, 100, 100, 255}}, 2, 0},
        {"perceptual early stop, OKLAB", {100, 100, 100, 255}, {{100, 100, 101, 255}, {100, 100, 100, 255}},
            3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nearest(c.color, c.colors, c.space), c.expected);
    }
}

TEST(ColorUtils, NearestColourInEverySpace)
{
    const std::vector<Color> palette {
        {0, 0, 0, 255}, {255, 255, 255, 255}, {190, 40, 35, 255}, {20, 40, 200, 255}, {30, 160, 60, 255}};
    for (const ColorSpace space : kSpaces) {
        SCOPED_TRACE(static_cast<int>(space));
        EXPECT_EQ(find_nearest_color_index({200, 30, 30, 255}, palette, {space, false}), 2);
        // Alpha 0 against a palette of opaque colours must not change the answer.
        EXPECT_EQ(find_nearest_color_index({40, 150, 70, 0}, palette, {space, false}), 4);
        EXPECT_EQ(find_nearest_color_index({240, 240, 235, 255}, palette, {space, false}), 1);
    }
}

TEST(ColorUtils, HueHelpers)
{
    EXPECT_FLOAT_EQ(get_hue_from_bgr({0, 0, 255}), 0.0f);  // red
    EXPECT_FLOAT_EQ(get_hue_from_bgr({0, 255, 0}), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(get_hue_from_bgr({255, 0, 0}), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(get_hue_from_bgr({90, 90, 90}), 0.0f);
    // Green minus blue is negative here, so the hue is (6 - 128/255) / 6, about 0.916, instead of
    // a value below 0.
    EXPECT_GT(get_hue_from_bgr({128, 0, 255}), 0.9f);  // red above blue: wraps below 1
    EXPECT_LT(get_hue_from_bgr({128, 0, 255}), 1.0f);

    // Hue is a circle: the direct gap is 0.8, but the way through 0 is 1 - 0.8 = 0.2. Half a turn,
    // 0.5, is therefore the largest distance.
    EXPECT_NEAR(hue_distance(0.9f, 0.1f), 0.2f, 1e-6f);
    EXPECT_NEAR(hue_distance(0.1f, 0.4f), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(hue_distance(0.0f, 0.5f), 0.5f);
}

TEST(ColorUtils, HueBiasedDistance)
{
    const cv::Vec3b red {0, 0, 255};
    const cv::Vec3b cyan {255, 255, 0};
    // Equal colours must stay at distance zero whatever the weight, including weights above 1.
    for (const float weight : {0.0f, 0.5f, 3.0f}) {
        EXPECT_DOUBLE_EQ(hue_biased_color_distance(red, red, weight), 0.0);
        EXPECT_DOUBLE_EQ(hue_biased_color_distance({40, 200, 90}, {40, 200, 90}, weight), 0.0);
    }
    // Two saturated opposite hues add weight × 50 to their CIEDE2000 difference.
    const double plain = hue_biased_color_distance(red, cyan, 0.0f);
    // Subtracting the unweighted result cancels the CIEDE2000 part and leaves the bias alone.
    EXPECT_NEAR(hue_biased_color_distance(red, cyan, 1.0f) - plain, 50.0, 1e-4);
    // Greys have no saturation, so the bias adds nothing.
    const cv::Vec3b dark {40, 40, 40};
    const cv::Vec3b light {200, 200, 200};
    EXPECT_DOUBLE_EQ(
        hue_biased_color_distance(dark, light, 2.0f), hue_biased_color_distance(dark, light, 0.0f));
}

TEST(ColorUtils, KubelkaMunkBlend)
{
    const cv::Vec3b white {255, 255, 255};
    const cv::Vec3b black {0, 0, 0};
    // Averaging bytes would give a mid grey. Kubelka-Munk mixes ratios of absorption to
    // scattering, which grow steeply as reflectance nears 0, so black dominates even at equal
    // shares.
    EXPECT_EQ(km_blend_color(white, black, 0.5f), cv::Vec3b(1, 1, 1));

    const cv::Vec3b c1 {30, 140, 220};
    const cv::Vec3b c2 {200, 10, 90};
    // The ratio is the share of the first colour, and both ends must return their input exactly.
    EXPECT_EQ(km_blend_color(c1, c2, 1.0f), c1);
    EXPECT_EQ(km_blend_color(c1, c2, 0.0f), c2);
    EXPECT_EQ(km_blend_color(c1, c2, 7.0f), c1);  // clamped to 1
    EXPECT_EQ(km_blend_color(c1, c2, -2.0f), c2);

    // Mixing a colour with itself must not drift by even one step. Blue rises and green falls
    // through all 256 values, while red covers 0 to 127.
    for (int value = 0; value < 256; ++value) {
        const cv::Vec3b colour(uint8_t(value), uint8_t(255 - value), uint8_t(value / 2));
        for (const float ratio : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f})
            ASSERT_EQ(km_blend_color(colour, colour, ratio), colour) << value << " at " << ratio;
    }
}
