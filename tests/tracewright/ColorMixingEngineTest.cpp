/*
 * Checks ColorMixingEngine from single mixes up to the searches built on them. Mixing goes from
 * RGB to Kubelka-Munk coefficients and back, and results are cached per engine, which is why tests
 * that depend on the cache share one object and the table of mixes uses a new one per row. The
 * later tests cover the mud rule, the candidate search that applies it, the choice of a best
 * recipe and the generated palette.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tracewright/watercolor/ColorMixingEngine.h"

using tracewright::Color;
using tracewright::watercolor::ColorMixingEngine;

namespace {

constexpr Color kRed {255, 0, 0, 255};
constexpr Color kGreen {0, 255, 0, 255};
constexpr Color kBlue {0, 0, 255, 255};
constexpr Color kCyan {0, 255, 255, 255};
constexpr Color kWhite {255, 255, 255, 255};

}  // namespace

TEST(ColorMixingEngine, PredictsMixesOnWhitePaper)
{
    struct Case
    {
        const char *name;
        Color c1, c2;
        float ratio, concentration1, concentration2;
        Color color;
        float confidence, opacity;
    };
    // In each row the opacity equals the first strength plus half the second, after clamping to 0
    // to 1: 0.1 + 0.05 / 2 = 0.125. The confidence fits the sum of the strengths capped at 1,
    // except that the very thin mix gets half its sum, 0.15 / 2 = 0.075.
    const Case cases[] {
        {"grey with itself", {128, 128, 128, 255}, {128, 128, 128, 255}, 0.5f, 0.5f, 0.5f,
            {116, 116, 116, 255}, 1.0f, 0.75f},
        {"diluted red with itself", {200, 50, 50, 255}, {200, 50, 50, 255}, 0.5f, 0.3f, 0.3f,
            {207, 61, 61, 255}, 0.6f, 0.45f},
        {"red and blue", kRed, kBlue, 0.5f, 0.5f, 0.5f, {0, 0, 0, 255}, 1.0f, 0.75f},
        {"no paint", kRed, kBlue, 0.5f, 0.0f, 0.0f, kWhite, 0.0f, 0.0f},
        {"little paint", kRed, kRed, 0.5f, 0.1f, 0.05f, {255, 2, 2, 255}, 0.075f, 0.125f},
        {"out of range is clamped", {128, 128, 128, 255}, {128, 128, 128, 255}, 0.5f, 1.7f, -3.0f,
            {116, 116, 116, 255}, 1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per row means an earlier row's cached result can't answer for this one.
        ColorMixingEngine engine;
        const ColorMixingEngine::MixResult result
            = engine.predictWatercolorMix(c.c1, c.c2, c.ratio, c.concentration1, c.concentration2);
        EXPECT_EQ(result.color, c.color);
        EXPECT_FLOAT_EQ(result.confidence, c.confidence);
        EXPECT_FLOAT_EQ(result.opacity, c.opacity);
        EXPECT_EQ(result.color.a, 255);
    }
    ColorMixingEngine engine;
    EXPECT_FLOAT_EQ(engine.calculateMixingConfidence(kRed, kBlue, 0.1f, 0.05f), 0.075f);
    EXPECT_FLOAT_EQ(engine.calculateMixingConfidence(kRed, kBlue, 0.9f, 0.8f), 1.0f);
}

TEST(ColorMixingEngine, KubelkaMunkRoundTripIsNotExact)
{
    ColorMixingEngine engine;
    // Grey 128 comes back as 116, so even a colour mixed with itself shifts. Alpha isn't carried
    // through the coefficients; 7 becomes 255.
    EXPECT_EQ(engine.kmToRGB(engine.rgbToKM({128, 128, 128, 7})), (Color {116, 116, 116, 255}));
    // Clean paper: no absorption, full scattering.
    const ColorMixingEngine::KMCoefficients paper
        = engine.mixKM(engine.rgbToKM(kRed), engine.rgbToKM(kBlue), 0.5f, 0, 0);
    EXPECT_EQ(engine.kmToRGB(paper), kWhite);
}

// The key folds whole percents together, so a near mix returns the first one.
TEST(ColorMixingEngine, CacheKeyIsCoarseAndIgnoresAlpha)
{
    ColorMixingEngine engine;
    const Color grey {128, 128, 128, 255};
    const auto first = engine.predictWatercolorMix(kRed, grey, 0.5f, 0.501f, 0.5f);
    // Strengths are cut to whole percents, not rounded: 0.501 and 0.509 both become 50. The second
    // call below thus returns the result computed for 0.501.
    EXPECT_EQ(engine.makeMixCacheKey(kRed, grey, 0.5f, 0.501f, 0.5f),
        engine.makeMixCacheKey(kRed, grey, 0.5f, 0.509f, 0.5f));
    const auto second = engine.predictWatercolorMix(kRed, grey, 0.5f, 0.509f, 0.5f);
    EXPECT_EQ(second.color, first.color);
    EXPECT_EQ(second.opacity, first.opacity);
    EXPECT_EQ(engine.makeMixCacheKey({1, 2, 3, 0}, grey, 0.5f, 0.3f, 0.4f),
        engine.makeMixCacheKey({1, 2, 3, 255}, grey, 0.5f, 0.3f, 0.4f));
    // The XOR of the raw parameters: 40 ^ (30 << 4) ^ (50 << 8).
    const uint64_t colours
        = uint64_t {255} << 56 | uint64_t {128} << 32 | uint64_t {128} << 24 | uint64_t {128} << 16;
    EXPECT_EQ(engine.makeMixCacheKey(kRed, grey, 0.5f, 0.3f, 0.4f), colours ^ 40u ^ (30u << 4) ^ (50u << 8));

    // A cleared cache predicts afresh.
    engine.predictWatercolorMix(grey, grey, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(engine.predictWatercolorMix(grey, grey, 0.5f, 0.001f, 0.0f).color, kWhite);
    engine.clearCache();
    EXPECT_EQ(engine.predictWatercolorMix(grey, grey, 0.5f, 0.5f, 0.5f).color, (Color {116, 116, 116, 255}));
}

TEST(ColorMixingEngine, MudComesFromSaturatedOppositeHues)
{
    struct Case
    {
        const char *name;
        Color x, y;
        bool mud;
    };
    // Mud needs both opposite hues and enough saturation. Red and green lie just 120 degrees
    // apart, grey and white have no hue to oppose, and the last pair is opposite but its channels
    // differ by only 10.
    const Case cases[] {
        {"red and cyan", kRed, kCyan, true},
        {"red and green", kRed, kGreen, false},
        {"red and grey", kRed, {128, 128, 128, 255}, false},
        {"red and white", kRed, kWhite, false},
        {"blue and yellow", kBlue, {255, 255, 0, 255}, true},
        {"desaturated pair", {130, 120, 120, 255}, {120, 130, 130, 255}, false},
    };
    ColorMixingEngine engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.willCreateMud(c.x, c.y), c.mud);
        // Swapping the two paints must not change the answer.
        EXPECT_EQ(engine.willCreateMud(c.y, c.x), c.mud);
    }
}

TEST(ColorMixingEngine, CandidatesAreSortedCappedAndSkipMud)
{
    ColorMixingEngine engine;
    // The searches with a limit of 1000 and a cap of -1 keep every mix, so their sizes count what
    // the engine tries.
    const Color ochre {200, 150, 60, 255};
    // One colour: itself at four strengths.
    EXPECT_EQ(engine.findMixingCandidates(ochre, {ochre}, 1000.0f, -1).size(), 4u);
    EXPECT_TRUE(engine.findMixingCandidates(ochre, {}, 1000.0f, -1).empty());

    // Two colours: 4 + 4 + 80 mixes; a mud pair only its 8 single strengths.
    EXPECT_EQ(engine.findMixingCandidates(ochre, {kRed, kBlue}, 1000.0f, -1).size(), 88u);
    EXPECT_EQ(engine.findMixingCandidates(ochre, {kRed, kCyan}, 1000.0f, -1).size(), 8u);

    const auto all = engine.findMixingCandidates(ochre, {kRed, {255, 255, 0, 255}, kBlue}, 1000.0f, -1);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].delta_e, all[i].delta_e);
    // The cap is applied after sorting: the best of the five equals the best of the full list.
    const auto capped = engine.findMixingCandidates(ochre, {kRed, {255, 255, 0, 255}, kBlue}, 1000.0f, 5);
    ASSERT_EQ(capped.size(), 5u);
    EXPECT_EQ(capped.front().delta_e, all.front().delta_e);
    const auto near = engine.findMixingCandidates(ochre, {kRed, {255, 255, 0, 255}, kBlue}, 15.0f, -1);
    for (const auto &pair : near)
        EXPECT_LE(pair.delta_e, 15.0f);
}

TEST(ColorMixingEngine, BestStrategyPrefersANearPigment)
{
    ColorMixingEngine engine;
    const Color orange {240, 130, 40, 255};
    // The exact pigment stands between two others, so the search can't simply take the first. A
    // pure pigment is recorded as both colours, with ratio 1 and no second strength.
    const auto direct = engine.getBestMixingStrategy(orange, {kBlue, orange, kRed});
    EXPECT_EQ(direct.color1, orange);
    EXPECT_EQ(direct.color2, orange);
    EXPECT_EQ(direct.ratio, 1.0f);
    EXPECT_EQ(direct.concentration1, 0.5f);
    EXPECT_EQ(direct.concentration2, 0.0f);
    EXPECT_EQ(direct.result, orange);
    EXPECT_EQ(direct.confidence, 1.0f);
    EXPECT_EQ(direct.delta_e, 0.0f);

    // Nothing mixes within ΔE 20 of green from red and blue: the nearest pigment.
    const auto fallback = engine.getBestMixingStrategy(kGreen, {kRed, kBlue});
    // The same colour twice marks a single pigment. It is returned even though it misses the
    // limit, so callers should look at delta_e.
    EXPECT_EQ(fallback.color1, fallback.color2);
    EXPECT_GT(fallback.delta_e, 20.0f);

    // A mixable target far from both pigments takes the best pair.
    const Color purple = engine.predictWatercolorMix(kRed, kBlue, 0.5f, 0.3f, 0.3f).color;
    const auto mixed = engine.getBestMixingStrategy(purple, {kRed, kBlue});
    EXPECT_NE(mixed.color1, mixed.color2);
    EXPECT_LT(mixed.delta_e, 1.0f);

    // No palette: an empty recipe rather than a read past the end.
    const auto none = engine.getBestMixingStrategy(orange, {});
    EXPECT_EQ(none.result, Color {});
    EXPECT_EQ(none.ratio, 0.0f);
}

TEST(ColorMixingEngine, VirtualPaletteKeepsPigmentsAndFirstRecipes)
{
    ColorMixingEngine engine;
    // Red appears twice but the result is keyed by colour, so two entries remain. An empty ratio
    // list leaves just the pigments.
    const std::vector<Color> palette {kRed, kBlue, kRed};
    const auto plain = engine.generateVirtualPalette(palette, {}, {0.5f});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.at(kRed).concentration2, 0.0f);

    const auto mixed = engine.generateVirtualPalette({kRed, kBlue}, {0.25f, 0.5f, 0.75f}, {0.3f, 0.6f});
    EXPECT_GT(mixed.size(), 2u);
    EXPECT_EQ(mixed.at(kRed).color2, kRed);
    EXPECT_EQ(mixed.at(kBlue).ratio, 1.0f);
    for (const auto &[colour, recipe] : mixed) {
        EXPECT_EQ(recipe.result, colour);
        // Each entry's target is its own result, so the difference is 0 by definition.
        EXPECT_EQ(recipe.delta_e, 0.0f);
    }
}

TEST(ColorMixingEngine, SmallColourTests)
{
    ColorMixingEngine engine;
    // Dilution moves each channel towards white: 0 + 255 × 0.5 = 127.5, cut to 127. Amounts
    // outside 0 to 1 are clamped, so 2 gives white and -1 keeps the colour, and the result is
    // opaque in each case.
    EXPECT_EQ(engine.simulateWaterDilution({0, 0, 0, 9}, 0.5f), (Color {127, 127, 127, 255}));
    EXPECT_EQ(engine.simulateWaterDilution({10, 20, 30, 255}, 2.0f), kWhite);
    EXPECT_EQ(engine.simulateWaterDilution({10, 20, 30, 0}, -1.0f), (Color {10, 20, 30, 255}));
    // The channels here spread over 9 levels and still count as grey; the next colour's spread of
    // 10 doesn't.
    EXPECT_TRUE(engine.isAchromatic({100, 105, 109, 255}));
    EXPECT_FALSE(engine.isAchromatic({100, 110, 100, 255}));
    // Black has a largest channel of 0, which the ratio would divide by, so its saturation is
    // defined as 0. For the next colour it is (200 - 50) / 200 = 0.75.
    EXPECT_FLOAT_EQ(engine.getSaturation({0, 0, 0, 255}), 0.0f);
    EXPECT_FLOAT_EQ(engine.getSaturation({200, 100, 50, 255}), 0.75f);
}
