/*
 * Turns keyed draws into small deviations of glyphs and lines. Glyph offsets, glyph size and
 * indents are walks held in VariationState, so glyphs and lines have to be visited in layout
 * order, and a repeated call moves a walk again. Draws are keyed by an index together with a line
 * hash or block seed, not taken from a running sequence. Line spacing is varied afterwards on the
 * list of laid-out lines and only reads the state.
 */
#include "HandwritingVariations.h"

#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <cmath>

namespace text_engine {

namespace {

constexpr std::uint32_t kGolden = 0x9e3779b9U;
// XORed into the key so that one glyph or line gets a different key for each purpose; changing a
// value changes how existing text looks.
constexpr std::uint32_t kKernStream = 0x85ebca6bU;
constexpr std::uint32_t kSizeStream = 0x0bd794d6U;
constexpr std::uint32_t kVariantStream = 0x91c35f41U;
constexpr std::uint32_t kIndentStream = 0x17af29acU;
constexpr std::uint32_t kLeadingStream = 0x9d9af417U;
// Candidates drawn for a line indent before the last one is clamped.
constexpr int kIndentCandidates = 101;

double draw(std::uint32_t key)
{
    return static_cast<double>(keyedDraw(key));
}

std::uint32_t glyphKey(std::uint64_t glyphIndex)
{
    // The index is cut to 32 bits; multiplying by an odd constant then keeps distinct indices
    // distinct.
    return static_cast<std::uint32_t>(glyphIndex) * kGolden;
}

// A step that turns back towards 0 once the walk is beyond the bound.
void reflectingStep(double &walk, double step, double bound)
{
    // The walk may overshoot by one step before it turns: with bound 0.10, a walk at 0.12 and a
    // step of 0.03 goes to 0.09.
    if (step > 0.0 && walk > bound)
        step = -step;
    if (step < 0.0 && walk < -bound)
        step = -step;
    walk += step;
}

// Lines a..last keep their start but never end lower than they were.
void compressSegment(
    const std::vector<double> &before, std::vector<double> &after, std::size_t a, std::size_t last)
{
    if (last <= a)
        return;
    const double newSpan = after[last] - after[a];
    const double oldSpan = before[last] - before[a];
    // Written as negated comparisons so that a NaN span also returns. Otherwise before 0, 10, 20
    // and after 0, 12, 25 scale by 20/25 to 0, 9.6, 20.
    if (!(newSpan > 0.0) || !(newSpan > oldSpan))
        return;
    for (std::size_t m = a + 1; m <= last; ++m)
        after[m] = after[a] + (after[m] - after[a]) * oldSpan / newSpan;
}

double medianGap(const std::vector<double> &bottoms)
{
    std::vector<double> gaps;
    gaps.reserve(bottoms.size());
    for (std::size_t k = 1; k < bottoms.size(); ++k) {
        const double gap = bottoms[k] - bottoms[k - 1];
        if (gap > 0.0)
            gaps.push_back(gap);
    }
    if (gaps.empty())
        return 0.0;
    // An even count takes the upper middle: 10, 12, 14, 30 gives 14.
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

}  // namespace

GlyphJitter glyphJitter(VariationState &state, std::uint64_t glyphIndex, double advance, double fontSize)
{
    GlyphJitter jitter;
    if (!state.enabled)
        return jitter;
    const std::uint32_t g = glyphKey(glyphIndex);
    if (state.baseline_var > 0) {
        // With baseline_var 100, a draw of 0.75 steps by 0.05, a fraction of the font size.
        const double step = state.baseline_var * (draw(g ^ state.line_hash) - 0.5) / 500.0;
        reflectingStep(state.baseline_walk, step, state.baseline_amp);
        jitter.dy = fontSize * state.baseline_walk;
    }
    if (state.kern_var > 0) {
        const double step = state.kern_var * (draw(g ^ state.line_hash ^ kKernStream) - 0.5) / 400.0;
        reflectingStep(state.kern_walk, step, state.kern_amp);
        jitter.dx = advance * state.kern_walk;
    }
    if (state.size_var > 0) {
        const double h = state.size_var / 200.0;
        const double step = (draw(g ^ state.line_hash ^ kSizeStream) - 0.5) * h * 0.25;
        reflectingStep(state.size_walk, step, h * state.size_amp);
        jitter.size_factor = 1.0 + state.size_walk;
    }
    return jitter;
}

std::int32_t pickVariant(const VariationState &state, std::uint64_t glyphIndex, std::int32_t count)
{
    if (count < 2 || !state.enabled || !state.random_alt)
        return -1;
    const float u = keyedDraw(glyphKey(glyphIndex) ^ state.line_hash ^ kVariantStream);
    const auto k = static_cast<std::int32_t>(u * static_cast<float>(count));
    // Rounding in the float product could reach count, so the index is held to the last alternate.
    return std::min(k, count - 1);
}

void lineStartIndent(VariationState &state, double fontSize)
{
    if (!state.enabled || state.indent_var <= 0) {
        state.indent_offset = 0.0;
        state.indent_half = 0.0;
        return;
    }
    double candidate = 0.0;
    std::uint32_t j = 0;
    for (int drawn = 1; drawn <= kIndentCandidates; ++drawn, j += kGolden) {
        // Candidates scatter around the previous line's indent, in font sizes. With indent_var 50,
        // walk 0.2 and indent_amp 0.5, a draw of 0.9 gives 0.6 and is rejected; 0.6 gives 0.3 and
        // is kept.
        candidate
            = (draw(state.line_hash ^ j ^ kIndentStream) - 0.5) * state.indent_var / 50.0 + state.indent_walk;
        if (candidate >= 0.0 && candidate <= state.indent_amp)
            break;
        if (drawn == kIndentCandidates)
            candidate = std::clamp(candidate, 0.0, state.indent_amp);
    }
    state.indent_walk = candidate;
    state.indent_offset = candidate * fontSize;
    state.indent_half = 0.5 * state.indent_amp * fontSize;
}

void applyLeadingVariation(const VariationState &state, std::vector<LayoutLine> &lines)
{
    const std::size_t count = lines.size();
    if (count < 2 || !state.enabled || state.leading_var == 0)
        return;
    std::vector<double> before(count);
    for (std::size_t k = 0; k < count; ++k)
        before[k] = lines[k].bottom;

    // For draws within 0..1 the factor f stays within ±d, so the cap of 0.99 keeps 1 + f positive
    // and lines in order.
    double d = std::clamp(state.leading_var / 100.0 * 0.8, 0.0, 0.99);
    // The first factor spreads evenly over ±d/√3 before the per-line steps halve d.
    double f = (2.0 * draw(state.seed ^ kLeadingStream) - 1.0) * d * 0.5773502691896257;
    // Halving f and adding a step of ±d/2 settles at a variance of d²/9, the same as the first
    // factor's, so early lines vary as much as later ones.
    d *= 0.5;
    const double median = medianGap(before);

    std::vector<double> after(count);
    after[0] = before[0];
    std::size_t segmentStart = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const double gap = before[k] - before[k - 1];
        double expected = std::max(lines[k].height, lines[k - 1].height);
        if (expected <= 0.0)
            expected = median;
        // With a line height of 20, a gap of 50 still belongs to the run and 51 is a paragraph
        // gap.
        if (gap > 0.0 && expected > 0.0 && gap <= 2.5 * expected) {
            const std::uint32_t key = (static_cast<std::uint32_t>(k) * kGolden) ^ state.seed ^ kLeadingStream;
            f = 0.5 * f + (2.0 * draw(key) - 1.0) * d;
            after[k] = after[k - 1] + gap * (1.0 + f);
            continue;
        }
        // A paragraph gap, or lines out of order: close the run before it.
        compressSegment(before, after, segmentStart, k - 1);
        // Must follow the compression, which may have moved line k - 1. A negative gap starts
        // again from the line's original bottom.
        after[k] = gap >= 0.0 ? after[k - 1] + gap : before[k];
        segmentStart = k;
    }
    compressSegment(before, after, segmentStart, count - 1);
    for (std::size_t k = 0; k < count; ++k)
        lines[k].bottom = after[k];
}

}  // namespace text_engine
