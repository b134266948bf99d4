/*
 * Checks the colour analysis for watercolour painting on small synthetic images whose answers can
 * be worked out by hand, and the conversion of planned strokes into plain paths. The analysis
 * samples the image, reduces the colours to multiples of 16, keeps them by rank and share and,
 * with mixing on, looks for palette pairs for those the palette lacks. Gradient detection and path
 * conversion are tested separately from it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "TestImages.h"
#include "tracewright/fill/WatercolorAnalysis.h"
#include "tracewright/modes/WatercolorPortraitV2.h"

using namespace tracewright;
using watercolor::PlannedStroke;

namespace {

// Every pixel its own reduced colour, cycling through `distinct` of them.
Image cyclingColours(int width, int height, int distinct)
{
    Image image = test_images::uniform(width, height, {0, 0, 0, 255});
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Multiples of 16 survive the reduction unchanged, so each k stays a colour of its own: 17
        // gives (16, 16, 0). This holds for up to 256 colours; beyond that green wraps round in
        // the cast and colours repeat.
        const int k = static_cast<int>(i % distinct);
        image.pixels[i] = {static_cast<uint8_t>((k % 16) * 16), static_cast<uint8_t>((k / 16) * 16), 0, 255};
    }
    return image;
}

WatercolorPortraitV2Config mixing(bool on)
{
    WatercolorPortraitV2Config config;
    config.enable_mixing = on;
    return config;
}

}  // namespace

TEST(WatercolorAnalysis, ReducesAndRanksTheImageColours)
{
    Image image = test_images::uniform(10, 10, {17, 34, 51, 255});
    // Both pixel values drop to the same multiples of 16 (17 and 30 to 16, 34 and 47 to 32, 51 and
    // 63 to 48), so a single colour remains.
    for (int i = 0; i < 30; ++i)
        image.pixels[i] = {30, 47, 63, 255};
    const MixingOpportunities single = analyzeImageForMixing(image, {}, mixing(false));
    EXPECT_EQ(single.required_colors, (std::vector<Color> {{16, 32, 48, 255}}));
    EXPECT_TRUE(single.recipes.empty());
    EXPECT_EQ(single.direct_match_count, 0);

    // 200 colours of 0.5 % each: only the first 50 are always taken.
    EXPECT_EQ(
        analyzeImageForMixing(cyclingColours(200, 100, 200), {}, mixing(false)).required_colors.size(), 50u);
    // 81 colours of about 1.2 % each: all of them, past the first 50.
    EXPECT_EQ(
        analyzeImageForMixing(cyclingColours(90, 90, 81), {}, mixing(false)).required_colors.size(), 81u);
    EXPECT_TRUE(analyzeImageForMixing(Image {}, {}, mixing(true)).required_colors.empty());
}

TEST(WatercolorAnalysis, SamplingStepFollowsTheShorterSide)
{
    // A colour only on rows and columns off the sampling grid is never seen.
    struct Case
    {
        int width, height;
        bool seen;
    };
    for (const Case &c : {Case {150, 90, true}, Case {1000, 500, false}}) {
        SCOPED_TRACE(c.width);
        Image image = test_images::uniform(c.width, c.height, {0, 0, 0, 255});
        // The light colour fills 16 of every 25 pixels, so a small share cannot be the reason when
        // it goes missing; the samples must have stepped over it.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (x % 5 != 0 && y % 5 != 0)
                    image.pixels[static_cast<size_t>(y) * c.width + x] = {240, 240, 240, 255};
        const auto required = analyzeImageForMixing(image, {}, mixing(false)).required_colors;
        const bool seen
            = std::find(required.begin(), required.end(), Color {240, 240, 240, 255}) != required.end();
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(WatercolorAnalysis, CoveredColoursNeedNoMixing)
{
    const Image image = test_images::uniform(20, 20, {160, 48, 32, 255});
    // The palette holds the reduced image colour exactly, so it is a direct match and gets no
    // recipe even with mixing on.
    const MixingOpportunities covered = analyzeImageForMixing(image, {{160, 48, 32, 255}}, mixing(true));
    EXPECT_EQ(covered.direct_match_count, 1);
    EXPECT_EQ(covered.mixable_count, 0);
    EXPECT_TRUE(covered.recipes.empty());

    const Image green = test_images::uniform(20, 20, {64, 160, 64, 255});
    const MixingOpportunities mixed
        = analyzeImageForMixing(green, {{255, 230, 0, 255}, {0, 60, 200, 255}}, mixing(true));
    EXPECT_EQ(mixed.direct_match_count, 0);
    EXPECT_EQ(mixed.mixable_count, static_cast<int>(mixed.recipes.size()));
    for (const auto &[colour, pairs] : mixed.recipes) {
        EXPECT_FALSE(pairs.empty());
        EXPECT_LE(pairs.size(), 3u);
    }
}

TEST(WatercolorAnalysis, QuantizeColorClampsTheLevels)
{
    struct Case
    {
        int levels;
        uint8_t in, out;
    };
    // Four levels make steps of 64, so 200 falls to 3 × 64 = 192 and 63 to 0. Levels 0 and -3 act
    // like 1, which turns every value to 0, and 1000 acts like 256, which changes nothing. Alpha
    // comes back as 255 whatever went in.
    const Case cases[]
        = {{4, 200, 192}, {4, 63, 0}, {1, 255, 0}, {256, 77, 77}, {0, 200, 0}, {-3, 9, 0}, {1000, 77, 77}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(quantizeColor({c.in, c.in, c.in, 9}, c.levels), (Color {c.out, c.out, c.out, 255}));
    }
}

TEST(WatercolorAnalysis, GradientsAboveFifteenAreReported)
{
    Image image = test_images::uniform(9, 5, {250, 250, 250, 255});
    for (int y = 0; y < 5; ++y)
        for (int x = 5; x < 9; ++x)
            image.pixels[static_cast<size_t>(y) * 9 + x] = {20, 20, 120, 255};
    // A grid point compares the pixels one step to either side. At x = 4 that is light 2 against
    // dark 6 and at x = 6 light 4 against dark 8, while at x = 2 both 0 and 4 are light.
    const auto regions = detectGradients(image, 2);
    ASSERT_EQ(regions.size(), 2u);  // grid points (4, 2) and (6, 2), horizontal pairs only
    EXPECT_EQ(regions[0].x0, 2.0);
    EXPECT_EQ(regions[0].y1, 2.0);
    EXPECT_EQ(regions[1].x1, 8.0);
    EXPECT_EQ(regions[0].x1, 6.0);
    EXPECT_EQ(regions[0].color1, (Color {20, 20, 120, 255}));
    EXPECT_GT(regions[0].difference, 15.0f);
    EXPECT_TRUE(detectGradients(test_images::uniform(4, 9, {0, 0, 0, 255}), 2).empty());
    // A step of 0 yields an empty result even for the image that gave two regions above.
    EXPECT_TRUE(detectGradients(image, 0).empty());
}

TEST(WatercolorAnalysis, StrokePathsCarryTheirPlanningFacts)
{
    PlannedStroke stroke;
    stroke.path.points = {{0, 0}, {5, 5}};
    // The old stroke_id must give way to 1004, while the unrelated layer entry survives.
    stroke.path.metadata = {{"stroke_id", "old"}, {"layer", "kept"}};
    stroke.color = {10, 20, 30, 255};
    stroke.width = 2.5f;
    stroke.opacity = 0.25f;
    stroke.stroke_id = 1004;
    stroke.sequence_order = 7;
    stroke.target_color = {171, 205, 239, 128};
    stroke.mixing_confidence = 0.75f;
    stroke.overlaps = {{3, 12.5f, 1.25f, true, {255, 0, 16, 255}}, {9, 50.0f, 0.0f, false, {1, 2, 3, 255}}};
    stroke.affected_strokes = {3, 9};
    PlannedStroke bare;

    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Commas separate the fields of an overlap, so numbers must keep their dot even where the
    // locale writes 12,5. The call returns null and changes nothing if the locale is not
    // installed.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::vector<Path> paths = plannedStrokesToPaths({stroke, bare});
    // Restored before the first ASSERT, which would leave the test at once, because the locale
    // belongs to the whole process.
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!comma)
        ADD_FAILURE() << "no comma locale: the separator was not tested";

    ASSERT_EQ(paths.size(), 2u);
    const Path &path = paths[0];
    EXPECT_EQ(path.points, stroke.path.points);
    EXPECT_EQ(path.color, stroke.color);
    EXPECT_EQ(path.stroke_width, 2.5);
    EXPECT_EQ(path.opacity, 0.25f);
    // Comparing the whole map makes extra keys fail too. The target colour with alpha 128 ends in
    // 80, while the opaque overlap colours are written with six digits.
    const std::map<std::string, std::string> expected {
        {"stroke_id", "1004"},
        {"layer", "kept"},
        {"sequence_order", "7"},
        {"is_water_stroke", "false"},
        {"mixing_confidence", "0.750000"},
        {"target_color", "#ABCDEF80"},
        {"overlaps", "3,12.500000,1.250000,wet,#FF0010;9,50.000000,0.000000,dry,#010203"},
        {"affected_strokes", "3,9"},
    };
    EXPECT_EQ(path.metadata, expected);
    // Empty lists leave their key out instead of storing an empty value.
    EXPECT_EQ(paths[1].metadata.count("overlaps"), 0u);
    EXPECT_EQ(paths[1].metadata.count("affected_strokes"), 0u);
    EXPECT_EQ(paths[1].metadata.at("stroke_id"), "-1");
}
