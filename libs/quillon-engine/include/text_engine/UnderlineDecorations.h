#pragma once

// The records of underlined stretches: one item per underlined glyph, cut
// into segments per laid-out line, each drawn as one wavering pen stroke.

#include <cstdint>
#include <vector>

namespace text_engine {

// One underlined glyph, in px with y growing downwards.
struct DecorationItem
{
    // Pen position after the glyph minus its advance.
    double left = 0.0;
    // left plus the advance times the glyph's horizontal squeeze.
    double right = 0.0;
    // The baseline as placed, after baseline shift and variations.
    double baseline = 0.0;
    // Font size of the glyph's character.
    double size = 0.0;
    // The character's style shifts its baseline.
    bool shifted = false;
    bool blank = false;
};

// The items of one underlined stretch in text order; the layout gives each
// segment its seed before its stroke is drawn.
struct DecorationSegment
{
    std::vector<DecorationItem> items;
    std::uint32_t seed = 0;
};

}  // namespace text_engine
