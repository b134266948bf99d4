#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/TextLayoutConfig.h"
#include "text_engine/VariationState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

using namespace text_engine;

namespace {

RenderSettings variationsOn(std::int32_t seed)
{
    RenderSettings settings;
    settings.enable_defects = true;
    settings.rand_seed = seed;
    return settings;
}

}  // namespace

TEST(VariationStateTest, StartsFromTheSettingsAndTheBlockOrdinal)
{
    RenderSettings settings = variationsOn(7);
    settings.baseline_var = 20;
    settings.kern_var = 40;
    settings.size_var = 60;
    settings.indent_var = 80;
    settings.leading_var = 100;
    settings.random_alt = false;
    const VariationState state = makeVariationState(settings, 3);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.random_alt);
    EXPECT_EQ(state.seed, 7u);
    EXPECT_EQ(state.line_base, 3000u);
    EXPECT_EQ(state.line_counter, 3000u);
    EXPECT_EQ(state.line_hash, 0u);
    EXPECT_DOUBLE_EQ(state.baseline_amp, 0.2);
    EXPECT_DOUBLE_EQ(state.kern_amp, 0.1);
    EXPECT_DOUBLE_EQ(state.size_amp, 0.6);
    EXPECT_DOUBLE_EQ(state.indent_amp, 4.0);
    EXPECT_EQ(state.leading_var, 100);
    EXPECT_NEAR(state.intensity, std::pow(50.0 / 90.0, 0.5479516371446923), 1e-12);

    // The ordinal's low 32 bits times 1000, wrapping.
    EXPECT_EQ(makeVariationState(settings, 0x1'0000'0002LL).line_base, 2000u);
    EXPECT_EQ(makeVariationState(settings, 4'294'968).line_base, 4'294'968'000ULL & 0xFFFFFFFFu);
}

TEST(VariationStateTest, EverySeedButOneIsUsedAsItIs)
{
    EXPECT_EQ(makeVariationState(variationsOn(-5), 0).seed, static_cast<std::uint32_t>(-5));
    // Seed 1 takes the steady clock, so two blocks laid out at different moments differ.
    const std::uint32_t first = makeVariationState(variationsOn(1), 0).seed;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    EXPECT_NE(makeVariationState(variationsOn(1), 0).seed, first);
}

TEST(VariationStateTest, LineKeysFollowTheCounterAndTheOrdinal)
{
    VariationState state = makeVariationState(variationsOn(7), 0);
    beginLine(state);
    // k = 0 × 0x9e3779b9 ^ 7 = 7; (7 ^ 0) × 0x85ebca6b.
    EXPECT_EQ(state.line_hash, static_cast<std::uint32_t>(7u * 0x85ebca6bu));
    EXPECT_EQ(state.line_counter, 1u);
    const std::uint32_t firstLine = state.line_hash;

    state.baseline_walk = state.kern_walk = state.size_walk = 0.3;
    state.indent_walk = 0.4;
    beginLine(state);
    const std::uint32_t k = 0x9e3779b9u ^ 7u;
    EXPECT_EQ(state.line_hash, (k ^ (k >> 16)) * 0x85ebca6bu);
    EXPECT_EQ(state.baseline_walk, 0.0);
    EXPECT_EQ(state.kern_walk, 0.0);
    EXPECT_EQ(state.size_walk, 0.0);
    EXPECT_EQ(state.indent_walk, 0.4);  // the indent carries over lines

    // The same text in the next block gets other line keys.
    VariationState next = makeVariationState(variationsOn(7), 1);
    beginLine(next);
    EXPECT_NE(next.line_hash, firstLine);

    // A reset replays the block from its first line.
    state.indent_offset = state.indent_half = 2.0;
    resetVariation(state);
    EXPECT_EQ(state.line_counter, 0u);
    EXPECT_EQ(state.line_hash, 0u);
    EXPECT_EQ(state.indent_walk, 0.0);
    EXPECT_EQ(state.indent_offset, 0.0);
    EXPECT_EQ(state.indent_half, 0.0);
    beginLine(state);
    EXPECT_EQ(state.line_hash, firstLine);
}

TEST(VariationStateTest, UnderlineWobbleNeverFallsBelowItsFloor)
{
    RenderSettings settings = variationsOn(7);
    EXPECT_NEAR(variationIntensity(makeVariationState(settings, 0)), 0.2052 * 0.85 + 0.15, 5e-5);
    settings.enable_defects = false;
    EXPECT_DOUBLE_EQ(variationIntensity(makeVariationState(settings, 0)), 0.15);
    settings.enable_defects = true;
    settings.baseline_var = settings.kern_var = settings.size_var = settings.indent_var = settings.leading_var
        = 9;
    EXPECT_DOUBLE_EQ(variationIntensity(makeVariationState(settings, 0)), 0.15);
    settings.baseline_var = settings.kern_var = settings.size_var = settings.indent_var = settings.leading_var
        = 100;
    EXPECT_DOUBLE_EQ(variationIntensity(makeVariationState(settings, 0)), 1.0);
}

TEST(LayoutContextTest, StartsCleanWithItsOwnSqueezer)
{
    RenderSettings settings = variationsOn(7);
    settings.scrunch = 50;
    settings.max_scale_to_fit = 4.0;
    StrokeTarget target;
    const LayoutContext context(nullptr, &target, &settings, 2);
    EXPECT_EQ(context.settings, &settings);
    EXPECT_EQ(context.target, &target);
    EXPECT_EQ(context.squeezer.amount, 50);
    EXPECT_DOUBLE_EQ(context.squeezer.minSqueeze, 0.65);
    EXPECT_EQ(context.max_scale, 4.0);
    EXPECT_EQ(context.variation.line_base, 2000u);
    EXPECT_EQ(context.glyph_counter, 0u);
    EXPECT_FALSE(context.measure_only);
    EXPECT_FALSE(context.any_glyph);
    EXPECT_TRUE(context.shape_cache.empty());
    EXPECT_TRUE(context.ink_cache.empty());
    EXPECT_TRUE(context.signature_glyphs.empty());
}

TEST(LayoutResultTest, MovingLeavesAFreshResultBehind)
{
    LayoutResult result;
    result.lines.resize(2);
    result.lines[1].underline_paths.push_back({{{1.0, 2.0, 3.0, 4.0, false, false}}, 9});
    result.metrics.resize(1);
    result.height = 40.0;
    result.width = 30.0;
    result.first_baseline = 12.0;
    result.any_glyph = true;
    result.scale = 0.5;
    result.words_fitting = 3;
    result.truncated = true;
    result.warnings.push_back({303, "quotes", ""});

    LayoutResult moved(std::move(result));
    EXPECT_EQ(moved.lines.size(), 2u);
    EXPECT_EQ(moved.lines[1].underline_paths[0].seed, 9u);
    EXPECT_EQ(moved.words_fitting, 3);
    EXPECT_EQ(moved.warnings[0].code, 303);

    LayoutResult assigned;
    assigned = std::move(moved);
    for (const LayoutResult *source : {&result, &moved}) {
        EXPECT_TRUE(source->lines.empty());
        EXPECT_TRUE(source->metrics.empty());
        EXPECT_TRUE(source->warnings.empty());
        EXPECT_EQ(source->height, 0.0);
        EXPECT_EQ(source->width, 0.0);
        EXPECT_EQ(source->first_baseline, 0.0);
        EXPECT_FALSE(source->any_glyph);
        EXPECT_EQ(source->scale, 1.0);
        EXPECT_EQ(source->words_fitting, -1);
        EXPECT_FALSE(source->truncated);
    }
    EXPECT_EQ(assigned.scale, 0.5);
    EXPECT_TRUE(assigned.truncated);
    EXPECT_EQ(assigned.lines.size(), 2u);
}

TEST(LineHeightTest, FactorsAndPixelsFromLineHeightText)
{
    struct Case
    {
        const char *text;
        double fontSize;
        double factor;
        double px;
    };
    const Case cases[] = {
        {"", 20, 1.25, 25},
        {" normal\t", 20, 1.25, 25},
        {"1.5", 20, 1.5, 30},
        {" 2 ", 10, 2, 20},
        {"1e1", 2, 10, 20},
        {"150%", 20, 1.5, 30},
        {"30px", 20, 1.5, 30},
        {"12pt", 16, 1.0, 16},
        {"2em", 10, 2, 20},
        {"tall", 20, 1.25, 25},
        {"1.5 px", 20, 0.075, 1.5},
        // A length can't be a factor of a size of 0 or less.
        {"30px", 0, 1.25, 30},
        {"1e999", 20, 1.25, 25},
        {"nan", 20, 1.25, 25},
        {"-inf", 20, 1.25, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' at " + std::to_string(c.fontSize));
        EXPECT_DOUBLE_EQ(lineHeightFactor(c.text, c.fontSize), c.factor);
        EXPECT_DOUBLE_EQ(lineHeightPxFromText(c.text, c.fontSize), c.px);
    }
}
