#include "PointText.h"

#include "BlockLayoutSupport.h"
#include "GlyphPathOutput.h"
#include "HandwritingVariations.h"
#include "text_engine/GlyphPlacement.h"
#include "text_engine/Utf8Text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace text_engine {

namespace {

// A character with its own position, different from the running one, starts
// a chunk.
bool startsChunk(const CharStyle &next, const CharStyle &current)
{
    return (next.y != 0.0 && next.y != current.y) || (next.x != 0.0 && next.x != current.x);
}

}  // namespace

double anchorOffset(const std::string &keyword, double width)
{
    if (keyword == "middle" || keyword == "center")
        return -0.5 * width;
    if (keyword == "end" || keyword == "right")
        return -width;
    return 0.0;
}

LineExtents defaultLineMetrics(const FontRegistry *registry, const CharStyle *style)
{
    if (style == nullptr)
        return {0.8 * 16.0, 0.2 * 16.0};
    const detail::EmExtents extents = detail::fontExtents(registry, style->font_id);
    return {extents.ascent * style->font_size, -extents.descent * style->font_size};
}

LayoutResult layoutPointText(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, double strokeScale)
{
    const std::u32string text = decodeUtf8(block.text);
    LayoutResult result;
    if (text.empty())
        return result;
    // Point text aligns by each character's own anchor, never the block's.
    const auto styleAt = [&block](std::size_t index) {
        return block.chars.empty() ? CharStyle {} : detail::styleAt(block, index);
    };

    detail::startLine(context, block.chars.empty() ? 16.0 : block.chars[0].font_size);
    double originX = block.x;
    double originY = block.y;
    if (!block.chars.empty()) {
        if (block.chars[0].x != 0.0)
            originX = block.chars[0].x;
        if (block.chars[0].y != 0.0)
            originY = block.chars[0].y;
    }
    double pen = 0.0;
    double chunkWidth = 0.0;
    double widest = 0.0;
    std::vector<PlacedGlyph> chunk;
    CharStyle chunkStyle;

    const auto finishChunk = [&] {
        const double shift = -detail::anchorFraction(chunkStyle.anchor) * chunkWidth;
        LayoutLine line;
        if (!context.measure_only) {
            line.element = appendRootGroup(document);
            if (line.element.is_valid())
                context.paths_emitted += static_cast<std::int64_t>(
                    emitPlacedStrips(*context.target, line.element, chunk, nullptr));
        }
        line.x = shift + originX + context.line_indent;
        line.bottom = originY;
        line.height = chunkStyle.font_size * chunkStyle.line_height;
        if (context.has_underline && !context.measure_only)
            collectLineUnderlines(context, line, {chunk}, block, false, result.lines.size());
        result.lines.push_back(std::move(line));
        widest = std::max(widest, chunkWidth);
        chunk.clear();
        pen = 0.0;
        chunkWidth = 0.0;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\n')
            continue;
        const CharStyle style = styleAt(i);
        const bool hasNext = i + 1 < text.size();
        const bool nextStyled = hasNext && i + 1 < block.chars.size();
        const bool newChunk = nextStyled && startsChunk(block.chars[i + 1], style);

        PlacedGlyph glyph = placeGlyph(context, style, text[i], pen, 0.0, strokeScale);
        glyph.char_index = i;
        pen = glyph.x_end;
        if (!glyph.is_blank) {
            chunkWidth = glyph.x_end;
            result.first_baseline = glyph.y;
        }
        chunk.push_back(std::move(glyph));
        chunkStyle = style;
        if (!newChunk && hasNext)
            continue;
        finishChunk();
        if (newChunk) {
            const CharStyle &next = block.chars[i + 1];
            detail::drawLineIndent(context, next.font_size);
            if (next.x != 0.0)
                originX = next.x;
            if (next.y != 0.0)
                originY = next.y;
        }
    }
    // A text ending in line feeds still has its last chunk to write.
    if (!chunk.empty())
        finishChunk();

    applyLeadingVariation(context.variation, result.lines);
    result.width = widest;
    return result;
}

}  // namespace text_engine
