#pragma once

// The random state of the handwriting variations of one block. Every draw is
// keyed by the seed, the line and the glyph's place in it, so a re-layout of
// the block reproduces it.

#include "text_engine/RenderSettings.h"

#include <cstdint>

namespace text_engine {

struct VariationState
{
    // Per-glyph walks, restarted with each line.
    double baseline_walk = 0.0;
    double kern_walk = 0.0;
    double size_walk = 0.0;
    // The line indent walk, kept across lines.
    double indent_walk = 0.0;
    // Of the last line start, in px: the indent and the centre of the indent range.
    double indent_offset = 0.0;
    double indent_half = 0.0;
    double baseline_amp = 0.0;
    double kern_amp = 0.0;
    double size_amp = 0.0;
    double indent_amp = 0.0;
    std::uint32_t seed = 0;
    // Key of the current line.
    std::uint32_t line_hash = 0;
    // Next line number; starts at line_base.
    std::uint32_t line_counter = 0;
    // The block ordinal × 1000, wrapping in 32 bits.
    std::uint32_t line_base = 0;
    bool enabled = false;
    bool random_alt = false;
    std::int32_t baseline_var = 0;
    std::int32_t kern_var = 0;
    std::int32_t size_var = 0;
    std::int32_t indent_var = 0;
    std::int32_t leading_var = 0;
    double intensity = 0.0;
};

// The state at the start of a block. A rand_seed of 1 seeds from the steady clock.
VariationState makeVariationState(const RenderSettings &settings, std::int64_t ordinal);

// Back to the first line with all walks at 0, so that a second pass over a
// block draws the same sequence.
void resetVariation(VariationState &state);

// Starts a line: new line key, per-glyph walks at 0.
void beginLine(VariationState &state);

// The underline wobble: 0.15 when the variations are off or too weak, rising
// with the intensity to 1.
double variationIntensity(const VariationState &state);

}  // namespace text_engine
