#pragma once

// Small pieces shared by the block layouts: the style of a character, a font
// by id and its vertical extents, line-break characters, the line indent.

#include "text_engine/LayoutContext.h"
#include "text_engine/StrokeFont.h"
#include "text_engine/TextLayoutConfig.h"

#include <cstddef>
#include <cstdint>

namespace text_engine {

class FontRegistry;

namespace detail {

// The style of a block without character styles: 16 px, the block's
// alignment for middle and end, else start.
CharStyle defaultCharStyle(const TextLayoutConfig &block);

// Character `index`'s style; past the end of chars the last one.
CharStyle styleAt(const TextLayoutConfig &block, std::size_t index);

// Null for an unknown id.
const StrokeFont *fontById(const FontRegistry *registry, std::int32_t fontId);

// Ascent and descent in em (descent negative); 0.8 and −0.2 for an unknown font.
struct EmExtents
{
    double ascent = 0.8;
    double descent = -0.2;
};
EmExtents fontExtents(const FontRegistry *registry, std::int32_t fontId);

// Characters that end a paragraph.
constexpr bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Draws the indent of a new line into the context.
void drawLineIndent(LayoutContext &context, double fontSize);

// Starts a line: a new line key, the glyph counter at 0, a new indent.
void startLine(LayoutContext &context, double fontSize);

// Where an alignment puts a line in its width: 0 start, 0.5 middle, 1 end.
constexpr double anchorFraction(std::uint8_t anchor)
{
    return anchor == 1 ? 0.5 : anchor == 2 ? 1.0 : 0.0;
}

}  // namespace detail
}  // namespace text_engine
