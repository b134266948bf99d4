/*
 * Checks the median-cut palette from the outside in: whole palettes first, then pixel sampling,
 * the split of one box, and the order in which a list of boxes is split. The small helpers build
 * images and boxes whose outcome can be worked out by hand. Palette checks go through
 * generate_palette_mmcq, while the later tests call MMCQQuantizer and ColorBox directly, so a
 * failure there points to one step. Expected lists are compared in order, which makes the order of
 * colours and boxes part of what is tested.
 */
#include <gtest/gtest.h>

#include "color/OklabConverter.h"
#include "image/MMCQQuantizer.h"
#include "tracewright/image/MedianCutPalette.h"

#include <memory>
#include <vector>

using namespace tracewright;
using namespace tracewright::image;
using color::OklabColor;

namespace {

const Color kMedianCutPaletteWhite {255, 255, 255, 255};

// Expected palette entries take the same trip through Oklab as the quantizer's colours, so
// rounding in the conversion can't fail a palette test.
Color roundTrip(const Color &c)
{
    return color::OklabConverter::oklab_to_rgb(color::OklabConverter::rgb_to_oklab(c));
}

// Every pixel a different colour.
Image rainbow(int32_t width, int32_t height)
{
    // Red depends on the column and green on the row, so pixels differ as long as neither side
    // exceeds 255; a larger image would repeat values after the integer division.
    Image image {width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.pixels.push_back(
                {uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x * 7 + y) % 256), 255});
    return image;
}

// Colours and counts belong together by index. The third list stays empty, as these tests look
// only at colours and populations.
std::unique_ptr<ColorBox> box(std::vector<OklabColor> colors, std::vector<uint32_t> counts)
{
    return std::make_unique<ColorBox>(
        std::move(colors), std::move(counts), std::vector<std::vector<int32_t>> {});
}

// Keeps the stored order, so comparisons also pin how split() arranged the colours.
std::vector<float> firstComponents(const ColorBox &b)
{
    std::vector<float> values;
    for (const OklabColor &c : b.colors)
        values.push_back(c.L);
    return values;
}

}  // namespace

TEST(MedianCutPalette, EdgeImagesGiveWhiteOrTheirOneColour)
{
    // Fully transparent pixels give no colour to the palette, so this image ends like the empty
    // one below: a single white.
    EXPECT_EQ(generate_palette_mmcq(Image {3, 2, std::vector<Color>(6, {10, 20, 30, 0})}, 8, 10.0f),
        std::vector<Color> {kMedianCutPaletteWhite});
    EXPECT_EQ(generate_palette_mmcq(Image {}, 8, 10.0f), std::vector<Color> {kMedianCutPaletteWhite});

    const Color c {40, 120, 200, 255};
    const Image flat {4, 4, std::vector<Color>(16, c)};
    // Eight colours are asked for but one exists: the palette comes back shorter, not padded.
    EXPECT_EQ(generate_palette_mmcq(flat, 8, 10.0f), std::vector<Color> {roundTrip(c)});
    MMCQConfig withWhite;
    withWhite.num_colors = 8;
    withWhite.include_white = true;
    EXPECT_EQ(
        generate_palette_mmcq(flat, withWhite), (std::vector<Color> {roundTrip(c), kMedianCutPaletteWhite}));

    // One place asked for with white: the place is kept, white comes on top.
    withWhite.num_colors = 1;
    const std::vector<Color> one = generate_palette_mmcq(rainbow(8, 8), withWhite);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one.back(), kMedianCutPaletteWhite);
}

TEST(MedianCutPalette, PaletteSizesFollowTheRequest)
{
    // 1600 distinct colours, far more than 12, so the request alone decides the size.
    const Image image = rainbow(40, 40);
    EXPECT_EQ(generate_palette_mmcq(image, 12, 10.0f).size(), 12u);
    MMCQConfig config;
    config.include_white = true;
    const std::vector<Color> palette = generate_palette_mmcq(image, config);
    // White is counted within these twelve entries and stands last.
    ASSERT_EQ(palette.size(), 12u);
    EXPECT_EQ(palette.back(), kMedianCutPaletteWhite);

    // The plain space returns its colours unchanged when boxes hold one colour each.
    const Image two {2, 1, {{10, 200, 30, 255}, {250, 5, 128, 255}}};
    // Clears include_white as well, which would otherwise still be set from above.
    config = {};
    config.use_oklab = false;
    config.num_colors = 2;
    EXPECT_EQ(
        generate_palette_mmcq(two, config), (std::vector<Color> {{10, 200, 30, 255}, {250, 5, 128, 255}}));
}

TEST(MedianCutPalette, SamplingStepFollowsQuality)
{
    // With 21 pixels a side, coordinates run from 0 to 20: step 10 reads 3 × 3 = 9 pixels, step 11
    // reads 2 × 2 = 4. Since no colour repeats, the number of colours equals the number of pixels
    // read.
    const Image image = rainbow(21, 21);
    struct Case
    {
        float quality;
        size_t colours;
    };
    // Steps 1, 1, 10 (0, 10, 20 in each direction), 11 (0, 11).
    const Case cases[] = {{10.0f, 441}, {9.5f, 441}, {1.0f, 9}, {0.0f, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quality);
        MMCQConfig config;
        config.quality = c.quality;
        EXPECT_EQ(MMCQQuantizer::sample_colors(image, config).first.size(), c.colours);
    }

    // Alpha 7 and 1 still count as paint and come back as 255, so the two (9, 0, 0) pixels merge
    // with count 2. The result is sorted: (1, 2, 3) comes first though it was met second.
    const Image repeats {3, 1, {{9, 0, 0, 255}, {1, 2, 3, 7}, {9, 0, 0, 1}}};
    const auto [colors, counts] = MMCQQuantizer::sample_colors(repeats, {});
    EXPECT_EQ(colors, (std::vector<Color> {{1, 2, 3, 255}, {9, 0, 0, 255}}));
    EXPECT_EQ(counts, (std::vector<uint32_t> {1, 2}));
}

TEST(MedianCutPalette, BoxSplitsAtThePopulationMedianOnTheWidestAxis)
{
    // Sorted by L the populations add up to 1, 2, 12. Half of 12 is reached only at 0.9, which
    // must stay in the upper half or that half would be empty.
    const auto split = box({{0.9f, 0, 0, 1}, {0.1f, 0, 0, 1}, {0.2f, 0, 0, 1}}, {10, 1, 1})->split();
    ASSERT_TRUE(split.first && split.second);
    EXPECT_EQ(firstComponents(*split.first), (std::vector<float> {0.1f, 0.2f}));
    EXPECT_EQ(firstComponents(*split.second), (std::vector<float> {0.9f}));
    EXPECT_EQ(split.first->population, 2u);
    EXPECT_EQ(split.second->population, 10u);

    // Ties: component 0 before 1, then 1 before 2. The lower half shows the axis.
    const auto tie01 = box({{0, 0.5f, 0, 1}, {0.5f, 0, 0, 1}}, {1, 1})->split();
    // Both axes span 0.5. A cut on component 1 would put the colour with L 0.5 in the lower half.
    EXPECT_EQ(tie01.first->colors.front().L, 0.0f);
    const auto tie12 = box({{0.1f, 0.5f, 0, 1}, {0, 0, 0.5f, 1}}, {1, 1})->split();
    // Component 0 spans only 0.1. A cut on component 2 would leave the colour with a = 0.5 in the
    // lower half.
    EXPECT_EQ(tie12.first->colors.front().a, 0.0f);

    // One colour can't be divided, however large its population: both halves are null, so callers
    // must test them before use.
    const auto single = box({{0.3f, 0, 0, 1}}, {5})->split();
    EXPECT_FALSE(single.first);
    EXPECT_FALSE(single.second);
    const ColorBox empty({}, {}, {});
    EXPECT_EQ(empty.population, 0u);
    EXPECT_EQ(empty.max_c0, 0.0f);
}

TEST(MedianCutPalette, DarkBoxesSplitFirstWhenBoosted)
{
    // split_boxes changes the list in place, so each run needs fresh boxes.
    const auto boxes = [] {
        MMCQQuantizer::Boxes list;
        list.push_back(box({{0.05f, 0, 0, 1}, {0.1f, 0, 0, 1}}, {5, 5}));  // dark, population 10
        list.push_back(box({{0.7f, 0, 0, 1}, {0.9f, 0, 0, 1}}, {7, 7}));  // light, population 14
        return list;
    };
    MMCQConfig config;
    MMCQQuantizer::Boxes boosted = boxes();
    MMCQQuantizer::split_boxes(boosted, 3, 2, true, {}, 0, config);
    ASSERT_EQ(boosted.size(), 3u);
    // The dark box was cut although the light one holds more pixels, 14 against 10.
    EXPECT_EQ(firstComponents(*boosted[0]), std::vector<float> {0.05f});
    EXPECT_EQ(firstComponents(*boosted[1]), std::vector<float> {0.1f});

    config.boost_dark = false;
    MMCQQuantizer::Boxes plain = boxes();
    MMCQQuantizer::split_boxes(plain, 3, 2, true, {}, 0, config);
    ASSERT_EQ(plain.size(), 3u);
    // Without the boost population decides: the dark box stays whole and the light one is cut.
    EXPECT_EQ(plain[0]->colors.size(), 2u);
    EXPECT_EQ(firstComponents(*plain[2]), std::vector<float> {0.9f});

    // The most urgent box too small to split ends the splitting.
    MMCQQuantizer::Boxes small;
    // Population 100 puts this single colour first in line, so the box of two is never cut and the
    // list stays at 2 of the 5 asked for.
    small.push_back(box({{0.5f, 0, 0, 1}}, {100}));
    small.push_back(box({{0.6f, 0, 0, 1}, {0.8f, 0, 0, 1}}, {1, 1}));
    MMCQQuantizer::split_boxes(small, 5, 2, true, {}, 0, config);
    EXPECT_EQ(small.size(), 2u);
}
