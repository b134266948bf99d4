#pragma once

// The hand in set text: wandering baselines, drifting spacing and size,
// line-start indents, breathing line spacing and randomly picked glyph
// alternates, each drawn from the block's variation state by key.

#include "text_engine/LayoutResult.h"
#include "text_engine/VariationState.h"

#include <cstdint>
#include <vector>

namespace text_engine {

struct GlyphJitter
{
    // Offsets in px.
    double dx = 0.0;
    double dy = 0.0;
    double size_factor = 1.0;
};

// Steps the three per-glyph walks of the line for the glyph at glyph_index.
GlyphJitter glyphJitter(VariationState &state, std::uint64_t glyphIndex, double advance, double fontSize);

// The alternate to draw among count; −1 for the default glyph (variations or
// random alternates off, or fewer than two alternates).
std::int32_t pickVariant(const VariationState &state, std::uint64_t glyphIndex, std::int32_t count);

// Draws the indent of a new line into indent_offset and indent_half.
void lineStartIndent(VariationState &state, double fontSize);

// Moves the bottoms of runs of lines closer together or apart; a run never
// ends lower than it was and paragraph gaps keep their size.
void applyLeadingVariation(const VariationState &state, std::vector<LayoutLine> &lines);

}  // namespace text_engine
