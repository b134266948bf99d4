#pragma once

// The layout input of one text block: its text, one style per character and
// the box or anchor it is set in.

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// The style of one character.
struct CharStyle
{
    // Index of the font among the registry's fonts in use.
    std::int32_t font_id = 0;
    // In px; scale to fit multiplies it.
    double font_size = 16.0;
    // 0 start, 1 middle, 2 end.
    std::uint8_t anchor = 0;
    // Explicit position of point text; 0 means none.
    double x = 0.0;
    double y = 0.0;
    // In em: the glyph is raised by baseline_shift × font_size.
    double baseline_shift = 0.0;
    bool underline = false;
    bool positioned = false;
    // Multiple of font_size.
    double line_height = 1.25;
    // Reference size in px of line_height_alt; scale to fit multiplies it.
    double line_height_size = 16.0;
    double line_height_alt = 1.25;
    // A flowed-region line ending in this character uses line_height_alt.
    bool use_alt_line_height = true;
};

struct TextLayoutConfig
{
    // Sequence number of the block within the render; it keys the block's
    // random draws.
    std::int64_t ordinal = 0;
    // UTF-8; paragraphs are separated by line-break characters.
    std::string text;
    // One per code point of text, break characters included.
    std::vector<CharStyle> chars;
    // Box of flowed text in px; a height of 0 or less sets no limit.
    double width = 0.0;
    double height = 0.0;
    // Anchor of point text in px.
    double x = 0.0;
    double y = 0.0;
    // Alignment of characters beyond chars: 0 start, 1 middle, 2 end.
    std::uint8_t anchor = 0;
    // Layout px per output unit.
    double stroke_scale = 1.0;
    std::int32_t overflow = 0;
    bool enable_defects = false;
    // The first family of the block without a font; empty when all were found.
    std::string family;
    // Source map of the characters, filled only when metrics are reported.
    std::vector<std::int32_t> source_index;
    std::vector<std::int32_t> source_count;
};

// A "line-height" value as a multiple of the font size: empty or "normal"
// 1.25, a bare number itself, a percentage value / 100, another length its px
// over font_size; anything unreadable, not finite, or a length with font_size
// ≤ 0 gives 1.25.
double lineHeightFactor(const std::string &text, double fontSize);
// The same value in px: unreadable 1.25 × font_size.
double lineHeightPxFromText(const std::string &text, double fontSize);

}  // namespace text_engine
