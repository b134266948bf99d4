#pragma once

// What laying out one block gives back: its lines with their emitted glyph
// strips and underlines, optional per-line measurements, the overall size
// and the warnings.

#include "text_engine/Element.h"
#include "text_engine/InkBounds.h"
#include "text_engine/Matrix.h"
#include "text_engine/MissingGlyphs.h"
#include "text_engine/UnderlineDecorations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// One emitted glyph path for ink measurement: its box in the glyph's units
// and the transform the path carries.
struct PlacedStrip
{
    InkBounds ink;
    Matrix matrix;
};

struct LayoutLine
{
    // The line's group; invalid when only measuring.
    Element element;
    // Start offset in px after alignment and indent.
    double x = 0.0;
    // Sum of the heights of this and all previous lines, underline extras included.
    double bottom = 0.0;
    // Index of the line's first character in the block's chars.
    std::uint64_t first_char = 0;
    // Line height plus underline extra, in px.
    double height = 0.0;
    double underline_extra = 0.0;
    std::vector<PlacedStrip> strips;
    std::vector<DecorationSegment> underline_paths;
    // Smallest glyph top (y − ascent × font size); set with underlines.
    double ink_top = 0.0;
    double stroke_scale = 1.0;
};

struct GlyphMetrics
{
    std::uint64_t char_index = 0;
    // Origin.
    double x = 0.0;
    // To the next glyph's origin, or own advance × squeeze for the last glyph.
    double advance = 0.0;
    double y = 0.0;
    // 0 when the style is missing.
    double font_size = 0.0;
    double squeeze = 1.0;
    // Not blank and has path data.
    bool drawn = false;
};

struct LineMetrics
{
    std::uint64_t first_char = 0;
    // One past the last character.
    std::uint64_t end_char = 0;
    // 0 the paragraph ends with a break, 1 the line was wrapped, 2 the text's last line.
    std::uint8_t kind = 0;
    // 1 for the line of an empty paragraph.
    std::uint8_t empty = 0;
    std::uint64_t line_index = 0;
    // For empty lines only; zero for lines with glyphs.
    double x = 0.0;
    double bottom = 0.0;
    double height = 0.0;
    double font_size = 0.0;
    // Font ascent and descent times the largest font size of the line.
    double ascent = 0.0;
    double descent = 0.0;
    std::vector<GlyphMetrics> glyphs;
};

struct LayoutWarning
{
    std::int32_t code = 0;
    std::string message;
    std::string detail;
};

// Moving a result leaves the source as a fresh, empty one.
struct LayoutResult
{
    std::vector<LayoutLine> lines;
    std::vector<LineMetrics> metrics;
    // Total height and widest line, in px.
    double height = 0.0;
    double width = 0.0;
    // Baseline of the first line below its top, in px.
    double first_baseline = 0.0;
    bool any_glyph = false;
    // Changed from 1 only by scale to fit.
    double scale = 1.0;
    // −1 when not computed.
    std::int32_t words_fitting = -1;
    bool truncated = false;
    // The text held placeholders of embedded objects, which draw nothing.
    bool objects_skipped = false;
    std::vector<LayoutWarning> warnings;
    // What the warning with kMissingGlyphsCode names, per font.
    std::vector<MissingGlyphs> missing_glyphs;

    LayoutResult() = default;
    LayoutResult(const LayoutResult &) = default;
    LayoutResult &operator=(const LayoutResult &) = default;
    LayoutResult(LayoutResult &&other) noexcept;
    LayoutResult &operator=(LayoutResult &&other) noexcept;
    ~LayoutResult() = default;
};

}  // namespace text_engine
