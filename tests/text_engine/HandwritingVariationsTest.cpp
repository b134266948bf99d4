#include "HandwritingVariations.h"

#include "text_engine/KeyedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace text_engine;

namespace {

VariationState stateWith(std::int32_t amount, bool enabled = true)
{
    RenderSettings settings;
    settings.enable_defects = enabled;
    settings.rand_seed = 7;
    settings.baseline_var = settings.kern_var = settings.size_var = settings.indent_var = settings.leading_var
        = amount;
    VariationState state = makeVariationState(settings, 0);
    beginLine(state);
    return state;
}

std::vector<LayoutLine> linesAt(const std::vector<double> &bottoms, double height)
{
    std::vector<LayoutLine> lines(bottoms.size());
    for (std::size_t k = 0; k < bottoms.size(); ++k) {
        lines[k].bottom = bottoms[k];
        lines[k].height = height;
    }
    return lines;
}

std::vector<double> bottomsOf(const std::vector<LayoutLine> &lines)
{
    std::vector<double> bottoms;
    for (const LayoutLine &line : lines)
        bottoms.push_back(line.bottom);
    return bottoms;
}

}  // namespace

TEST(HandwritingVariationsTest, NothingVariesWhileTheVariationsAreOff)
{
    VariationState state = stateWith(100, false);
    for (std::uint64_t glyph = 0; glyph < 50; ++glyph) {
        const GlyphJitter jitter = glyphJitter(state, glyph, 10.0, 16.0);
        EXPECT_EQ(jitter.dx, 0.0);
        EXPECT_EQ(jitter.dy, 0.0);
        EXPECT_EQ(jitter.size_factor, 1.0);
        EXPECT_EQ(pickVariant(state, glyph, 4), -1);
    }
    lineStartIndent(state, 16.0);
    EXPECT_EQ(state.indent_offset, 0.0);
    EXPECT_EQ(state.indent_half, 0.0);
    std::vector<LayoutLine> lines = linesAt({20, 40, 60, 80}, 20);
    applyLeadingVariation(state, lines);
    EXPECT_EQ(bottomsOf(lines), (std::vector<double> {20, 40, 60, 80}));
}

TEST(HandwritingVariationsTest, GlyphJitterStepsTheWalksByKey)
{
    VariationState state = stateWith(15);
    VariationState replay = state;
    const GlyphJitter first = glyphJitter(state, 0, 10.0, 16.0);
    // Worked from the draws: one step from 0 on each walk.
    const std::uint32_t g = 0;
    const double baselineStep = 15 * (keyedDraw(g ^ state.line_hash) - 0.5) / 500.0;
    const double kernStep = 15 * (keyedDraw(g ^ state.line_hash ^ 0x85ebca6bu) - 0.5) / 400.0;
    const double sizeStep = (keyedDraw(g ^ state.line_hash ^ 0x0bd794d6u) - 0.5) * 0.075 * 0.25;
    EXPECT_DOUBLE_EQ(first.dy, 16.0 * baselineStep);
    EXPECT_DOUBLE_EQ(first.dx, 10.0 * kernStep);
    EXPECT_DOUBLE_EQ(first.size_factor, 1.0 + sizeStep);

    for (std::uint64_t glyph = 1; glyph < 20; ++glyph)
        glyphJitter(state, glyph, 10.0, 16.0);
    // The same line replays identically; a new line starts from 0 again.
    for (std::uint64_t glyph = 0; glyph < 20; ++glyph)
        glyphJitter(replay, glyph, 10.0, 16.0);
    EXPECT_EQ(replay.baseline_walk, state.baseline_walk);
    EXPECT_EQ(replay.kern_walk, state.kern_walk);
    EXPECT_EQ(replay.size_walk, state.size_walk);
    beginLine(state);
    EXPECT_EQ(state.baseline_walk, 0.0);
}

TEST(HandwritingVariationsTest, FullBaselineWanderStaysWithinOneEmAndAStep)
{
    VariationState state = stateWith(100);
    double largest = 0.0;
    for (int line = 0; line < 20; ++line) {
        beginLine(state);
        for (std::uint64_t glyph = 0; glyph < 2000; ++glyph) {
            const GlyphJitter jitter = glyphJitter(state, glyph, 10.0, 16.0);
            largest = std::max(largest, std::fabs(jitter.dy) / 16.0);
            ASSERT_LE(std::fabs(state.kern_walk), state.kern_amp + 100 * 0.5 / 400.0);
            ASSERT_LE(std::fabs(state.size_walk), 0.5 * state.size_amp + 0.5 * 0.5 * 0.25);
        }
    }
    // A step is at most 100 × 0.5 / 500 = 0.1 em; the walk gets past the bound.
    EXPECT_LE(largest, 1.0 + 0.1);
    EXPECT_GT(largest, 0.9);
}

TEST(HandwritingVariationsTest, AlternatesAreDrawnOnlyWhenThereIsAChoice)
{
    VariationState state = stateWith(15);
    EXPECT_EQ(pickVariant(state, 3, 0), -1);
    EXPECT_EQ(pickVariant(state, 3, 1), -1);
    std::vector<int> seen(3, 0);
    for (std::uint64_t glyph = 0; glyph < 300; ++glyph) {
        const std::int32_t variant = pickVariant(state, glyph, 3);
        ASSERT_GE(variant, 0);
        ASSERT_LT(variant, 3);
        ++seen[static_cast<std::size_t>(variant)];
        const float u
            = keyedDraw((static_cast<std::uint32_t>(glyph) * 0x9e3779b9u) ^ state.line_hash ^ 0x91c35f41u);
        EXPECT_EQ(variant, static_cast<std::int32_t>(u * 3.0f));
    }
    EXPECT_GT(*std::min_element(seen.begin(), seen.end()), 50);

    state.random_alt = false;
    for (std::uint64_t glyph = 0; glyph < 30; ++glyph)
        EXPECT_EQ(pickVariant(state, glyph, 3), -1);
}

TEST(HandwritingVariationsTest, LineIndentsStayInTheirRangeAndCarryOver)
{
    VariationState state = stateWith(40);
    ASSERT_DOUBLE_EQ(state.indent_amp, 2.0);
    std::vector<double> indents;
    for (int line = 0; line < 40; ++line) {
        beginLine(state);
        lineStartIndent(state, 10.0);
        EXPECT_GE(state.indent_walk, 0.0);
        EXPECT_LE(state.indent_walk, state.indent_amp);
        EXPECT_DOUBLE_EQ(state.indent_offset, state.indent_walk * 10.0);
        EXPECT_DOUBLE_EQ(state.indent_half, 10.0);
        indents.push_back(state.indent_offset);
    }
    std::sort(indents.begin(), indents.end());
    EXPECT_LT(indents.front(), indents.back());
}

TEST(HandwritingVariationsTest, LeadingBreathesWithinRunsAndKeepsParagraphGaps)
{
    VariationState state = stateWith(100);
    // Two runs of lines 20 px apart, separated by an empty paragraph's gap of 60.
    const std::vector<double> before {20, 40, 60, 80, 140, 160, 180, 200};
    std::vector<LayoutLine> lines = linesAt(before, 20);
    applyLeadingVariation(state, lines);
    const std::vector<double> after = bottomsOf(lines);
    EXPECT_NE(after, before);
    EXPECT_EQ(after[0], before[0]);
    // The paragraph gap keeps its size, and neither run ends lower than it did.
    EXPECT_DOUBLE_EQ(after[4] - after[3], 60.0);
    EXPECT_LE(after[3], before[3] + 1e-9);
    EXPECT_LE(after[7] - after[4], before[7] - before[4] + 1e-9);
    for (std::size_t k = 1; k < after.size(); ++k)
        EXPECT_GT(after[k], after[k - 1]);

    // The same seed gives the same bottoms; one line or no leading amount gives no change.
    std::vector<LayoutLine> again = linesAt(before, 20);
    applyLeadingVariation(state, again);
    EXPECT_EQ(bottomsOf(again), after);
    std::vector<LayoutLine> single = linesAt({20}, 20);
    applyLeadingVariation(state, single);
    EXPECT_EQ(single[0].bottom, 20.0);
    state.leading_var = 0;
    std::vector<LayoutLine> still = linesAt(before, 20);
    applyLeadingVariation(state, still);
    EXPECT_EQ(bottomsOf(still), before);
}

TEST(HandwritingVariationsTest, LinesOutOfOrderKeepTheirPlace)
{
    VariationState state = stateWith(100);
    // Heights of 0 fall back to the median gap; the third line stands above the second.
    std::vector<LayoutLine> lines = linesAt({20, 40, 30, 50}, 0);
    applyLeadingVariation(state, lines);
    EXPECT_EQ(lines[2].bottom, 30.0);
    EXPECT_EQ(lines[0].bottom, 20.0);
}
