/*
 * Pins the tonal drawing mode step by step and then as a whole. Short pixel rows and flat images
 * check the palette, the grey conversion, the tone indices and the preparation passes against
 * numbers worked out by hand. The later tests run generate_tonal_contour on synthetic images and
 * check how its result hangs together: the tone values, the contour and infill paths, and path
 * colours that must come from tonal_create_palette for the same paint and tone count. The last
 * test covers settings that leave one tone or nothing to draw.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "TestImages.h"
#include "tracewright/modes/TonalContour.h"

using namespace tracewright;

namespace {

Image row(std::vector<Color> pixels)
{
    Image image;
    // The width must be read before the move below, since the vector's size can't be relied on
    // afterwards.
    image.width = static_cast<int32_t>(pixels.size());
    image.height = 1;
    image.pixels = std::move(pixels);
    return image;
}

TonalContourConfig quickConfig()
{
    TonalContourConfig config;
    // One pass blurs without raising the contrast, and three tones make the palette black, paint,
    // white, which the shade checks below build on.
    config.preparation_steps = 1;
    config.num_tones = 3;
    return config;
}

}  // namespace

TEST(TonalContour, PaletteRunsFromBlackThroughTheColourToWhite)
{
    // The second entry is half the paint and the fourth lies halfway to white, both cut to whole
    // numbers: 200 + 55 / 2 = 227.5 gives 227. The paint's alpha of 7 becomes 255.
    const std::vector<Color> expected {
        {0, 0, 0, 255}, {100, 50, 25, 255}, {200, 100, 50, 255}, {227, 177, 152, 255}, {255, 255, 255, 255}};
    EXPECT_EQ(tonal_create_palette({200, 100, 50, 7}, 5), expected);
    // One tone leaves no room for the black and white ends, so it is the paint itself.
    EXPECT_EQ(tonal_create_palette({200, 100, 50, 7}, 1), (std::vector<Color> {{200, 100, 50, 255}}));
    EXPECT_TRUE(tonal_create_palette({200, 100, 50, 255}, 0).empty());
}

TEST(TonalContour, GreyAndToneIndices)
{
    // With four tones the steps fall at 64, 128 and 192. The index follows the red channel, so
    // callers convert to grey first: a weighted grey of (127, 0, 0) would be about 38 and land in
    // tone 0, not 1.
    const Image image = row({{0, 0, 0, 255}, {63, 63, 63, 255}, {64, 64, 64, 255}, {127, 0, 0, 255},
        {128, 0, 0, 255}, {191, 0, 0, 255}, {192, 0, 0, 255}, {255, 0, 0, 255}});
    EXPECT_EQ(tonal_quantize_to_tones(image, 4), (std::vector<uint8_t> {0, 0, 1, 1, 2, 2, 3, 3}));
    // The brightest value has to stay in the last tone, index 2 of 0 to 2, instead of running one
    // past it.
    EXPECT_EQ(tonal_quantize_to_tones(row({{255, 0, 0, 255}}), 3), std::vector<uint8_t> {2});
    EXPECT_EQ(tonal_quantize_to_tones(row({{255, 0, 0, 255}}), 0), std::vector<uint8_t> {0});
    // The size is set but no pixels are stored. The result follows width × height, here 2 × 3 = 6
    // zeros.
    Image sized;
    sized.width = 2;
    sized.height = 3;
    EXPECT_EQ(tonal_quantize_to_tones(sized, 4), std::vector<uint8_t>(6, 0));

    const Image grey = tonal_convert_to_grayscale(row({{255, 0, 0, 9}, {10, 200, 30, 255}}));
    // Fractions are cut, not rounded: 255 × 0.299 = 76.245 gives 76, and 123.81 below gives 123.
    // Alpha passes through.
    EXPECT_EQ(grey.pixels[0], (Color {76, 76, 76, 9}));
    EXPECT_EQ(grey.pixels[1], (Color {123, 123, 123, 255}));  // 2.99 + 117.4 + 3.42
}

TEST(TonalContour, PreparationBlursThenSteepens)
{
    const Image image = test_images::disc(12, 12);
    EXPECT_EQ(tonal_apply_preparation_steps(image, 0).pixels, image.pixels);
    EXPECT_EQ(tonal_apply_preparation_steps(image, -3).pixels, image.pixels);

    // One pass: a radius-1 blur only. A lone white pixel on black spreads by
    // the Gaussian weights of σ = 1/3.
    Image dot = test_images::uniform(3, 3, {0, 0, 0, 200});
    // Index 4 is the centre of the 3 × 3 image, 1 the top middle and 0 a corner.
    dot.pixels[4] = {255, 255, 255, 200};
    const Image once = tonal_apply_preparation_steps(dot, 1);
    // The weight at distance d is exp(−d² / (2σ²)) = exp(−4.5 d²), with d² = 1 for a side
    // neighbour and 2 for a corner.
    const double side = std::exp(-4.5), corner = std::exp(-9.0);
    const double centre = 255.0 / (1 + 4 * side + 4 * corner);
    EXPECT_EQ(once.pixels[4].r, static_cast<uint8_t>(centre));
    // Only six kernel cells lie inside the image here: the pixel itself, three sides and two
    // corners. Dividing by their sum keeps the border from darkening. The value is about 2.74, cut
    // to 2.
    EXPECT_EQ(once.pixels[1].g, static_cast<uint8_t>(255.0 * side / (1 + 3 * side + 2 * corner)));
    EXPECT_EQ(once.pixels[0].a, 200);

    // Two passes steepen around mid-grey on a flat image: 100 → (100 − 128) × 1.2 + 128.
    const Image flat = tonal_apply_preparation_steps(test_images::uniform(5, 5, {100, 100, 100, 255}), 2);
    // Blurring leaves a flat image alone, so only the contrast step shows: 94.4, cut to 94.
    EXPECT_EQ(flat.pixels[12].r, 94);
}

TEST(TonalContour, ModeOutlinesAndFillsTheToneBands)
{
    const Image image = test_images::disc(60, 60);
    const Color paint {150, 60, 40, 255};
    const TonalContourResult result = generate_tonal_contour(image, paint, quickConfig(), 120.0, 120.0);
    EXPECT_EQ(result.base_color, paint);
    // Tone i of n has the value i / (n − 1), so five tones step by 0.25.
    EXPECT_EQ(result.tone_values, (std::vector<double> {0.0, 0.5, 1.0}));
    ASSERT_FALSE(result.contour_paths.empty());
    EXPECT_FALSE(result.infill_paths.empty());
    const std::vector<Color> shades = tonal_create_palette(paint, 3);
    for (const Path &path : result.contour_paths) {
        EXPECT_TRUE(path.segments.empty());
        EXPECT_EQ(path.opacity, 1.0f);
        EXPECT_EQ(path.stroke_width, 0.5);
        EXPECT_NE(std::find(shades.begin(), shades.end(), path.color), shades.end());
    }

    TonalContourConfig outlines = quickConfig();
    outlines.generate_infill = false;
    const TonalContourResult bare = generate_tonal_contour(image, paint, outlines, 120.0, 120.0);
    EXPECT_TRUE(bare.infill_paths.empty());
    // Switching the infill off must not disturb the contours.
    EXPECT_EQ(bare.contour_paths.size(), result.contour_paths.size());

    TonalContourConfig five = quickConfig();
    five.num_tones = 5;
    five.generate_infill = false;
    EXPECT_EQ(generate_tonal_contour(image, paint, five, 120.0, 120.0).tone_values,
        (std::vector<double> {0.0, 0.25, 0.5, 0.75, 1.0}));
}

// Black and white only: the middle tone has no pixels, so the white band is
// the decomposition's second region while its shade is the third.
TEST(TonalContour, InfillTakesItsBandsShadeWhenAToneHasNoPixels)
{
    Image image = test_images::uniform(60, 60, {255, 255, 255, 255});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            image.pixels[static_cast<size_t>(y) * 60 + x] = {0, 0, 0, 255};
    TonalContourConfig config = quickConfig();
    // Without a preparation pass the pixels stay exactly 0 or 255, which are tones 0 and 2 of
    // three.
    config.preparation_steps = 0;
    const Color paint {150, 60, 40, 255};
    const TonalContourResult result = generate_tonal_contour(image, paint, config, 120.0, 120.0);
    const std::vector<Color> shades = tonal_create_palette(paint, 3);
    std::set<std::array<uint8_t, 3>> filled;
    for (const Path &path : result.infill_paths) {
        // shades[1] is the paint itself. Picking the shade by region number instead of tone would
        // give it to the white band.
        EXPECT_NE(path.color, shades[1]) << "no pixel has the middle tone";
        filled.insert({path.color.r, path.color.g, path.color.b});
    }
    EXPECT_EQ(filled,
        (std::set<std::array<uint8_t, 3>> {{shades[0].r, shades[0].g, shades[0].b}, {255, 255, 255}}));
}

TEST(TonalContour, DegenerateSettingsGiveEmptyResults)
{
    const Image image = test_images::disc(30, 30);
    TonalContourConfig single = quickConfig();
    single.num_tones = 1;
    single.generate_infill = false;
    // A lone tone has the value 0, where i / (n − 1) would divide by zero.
    EXPECT_EQ(generate_tonal_contour(image, Color {10, 20, 30, 255}, single, 30.0, 30.0).tone_values,
        std::vector<double> {0.0});

    TonalContourConfig none = quickConfig();
    none.num_tones = 0;
    const TonalContourResult nothing
        = generate_tonal_contour(image, Color {10, 20, 30, 255}, none, 30.0, 30.0);
    EXPECT_TRUE(nothing.contour_paths.empty());
    EXPECT_TRUE(nothing.tone_values.empty());

    TonalContourConfig negative = quickConfig();
    negative.palette_index = -1;
    // A negative palette index and an empty palette both end in an empty result, while an index
    // past the end falls back to the last colour, as the final check shows.
    EXPECT_TRUE(generate_tonal_contour(image, {{1, 2, 3, 255}}, negative, 30.0, 30.0).contour_paths.empty());
    EXPECT_TRUE(generate_tonal_contour(image, std::vector<Color> {}, quickConfig(), 30.0, 30.0)
                    .contour_paths.empty());

    TonalContourConfig beyond = quickConfig();
    beyond.palette_index = 9;
    beyond.generate_infill = false;
    const std::vector<Color> palette {{1, 2, 3, 255}, {150, 60, 40, 255}};
    EXPECT_EQ(generate_tonal_contour(image, palette, beyond, 30.0, 30.0).base_color, palette.back());
}
