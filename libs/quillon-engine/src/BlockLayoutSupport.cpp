/*
 * Turns a character's style, its font and the start of a line into plain values for the block
 * layouts, falling back to defaults where a style or font is missing. startLine and drawLineIndent
 * change the LayoutContext they are given; the other functions only read.
 */
#include "BlockLayoutSupport.h"

#include "HandwritingVariations.h"
#include "text_engine/FontRegistry.h"

namespace text_engine::detail {

CharStyle defaultCharStyle(const TextLayoutConfig &block)
{
    CharStyle style;
    style.anchor = block.anchor == 1 || block.anchor == 2 ? block.anchor : 0;
    return style;
}

CharStyle styleAt(const TextLayoutConfig &block, std::size_t index)
{
    if (block.chars.empty())
        return defaultCharStyle(block);
    return index < block.chars.size() ? block.chars[index] : block.chars.back();
}

const StrokeFont *fontById(const FontRegistry *registry, std::int32_t fontId)
{
    // A negative id must be caught before the cast, which would turn -1 into 4294967295.
    if (registry == nullptr || fontId < 0)
        return nullptr;
    return registry->fontAt(static_cast<std::uint32_t>(fontId));
}

EmExtents fontExtents(const FontRegistry *registry, std::int32_t fontId)
{
    const StrokeFont *font = fontById(registry, fontId);
    if (font == nullptr)
        return {};
    return {font->ascent, font->descent};
}

void drawLineIndent(LayoutContext &context, double fontSize)
{
    lineStartIndent(context.variation, fontSize);
    context.line_indent = context.variation.indent_offset;
    context.indent_centre = context.variation.indent_half;
}

void startLine(LayoutContext &context, double fontSize)
{
    // Has to come before the indent: draws are keyed by the line, so the indent would otherwise
    // follow the previous line's key.
    beginLine(context.variation);
    context.glyph_counter = 0;
    drawLineIndent(context, fontSize);
}

}  // namespace text_engine::detail
