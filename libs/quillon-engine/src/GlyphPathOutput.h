#pragma once

// Writing a laid-out block into its document: a group per line or chunk,
// a stroked path per drawn glyph with its own transform and stroke width,
// and the wavering underline strokes of underlined runs.

#include "text_engine/Document.h"
#include "text_engine/Element.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/Matrix.h"
#include "text_engine/PlacedGlyph.h"
#include "text_engine/TextHandling.h"
#include "text_engine/TextLayoutConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// Where and how a glyph's font-unit outline lands on the page.
struct StripPlacement
{
    double scale_x = 1.0;
    double scale_y = 1.0;
    double origin_x = 0.0;
    double origin_y = 0.0;
    // In radians.
    double rotation = 0.0;
    // Write the rotated form even for a rotation of 0.
    bool rotation_form = false;
};

// A new "g" under the document root; invalid when the document has no root.
Element appendRootGroup(Document &document);

// Writes the glyphs under `parent`; each written path adds a strip to
// `strips` when it is given. Returns the number of paths written.
std::size_t emitPlacedStrips(const StrokeTarget &target, Element &parent,
    const std::vector<PlacedGlyph> &glyphs, std::vector<PlacedStrip> *strips);

// One glyph as a stroked "path"; invalid (and nothing written) for a blank or
// outline-less glyph. With `strip`, its ink and matrix are filled in.
Element emitStripPath(
    const StrokeTarget &target, Element &parent, const PlacedGlyph &glyph, PlacedStrip *strip = nullptr);

// "matrix(a,b,c,d,e,f)". With `matrixOut`, the matrix receives the numbers as
// the text gives them back; a number that doesn't read back (not finite)
// gives "" and leaves the matrix alone.
std::string matrixText(const StripPlacement &placement, Matrix *matrixOut = nullptr);

// How far the underlines of a line reach below its baseline room: 0 when
// they stay within it.
double underlineExtra(const LayoutContext &context, const std::vector<std::vector<PlacedGlyph>> &words,
    const TextLayoutConfig &block, bool notFirstLine, double baselineOffset);

// Gathers the underline segments of a line, seeds them, and records the
// line's stroke scale and ink top for the decorations drawn afterwards.
void collectLineUnderlines(const LayoutContext &context, LayoutLine &line,
    const std::vector<std::vector<PlacedGlyph>> &words, const TextLayoutConfig &block, bool notFirstLine,
    std::uint64_t lineIndex);

// Draws the underlines of a laid-out block into its line groups.
void emitTextDecorations(LayoutContext &context, Document &document, const TextLayoutConfig &block,
    TextHandling handling, LayoutResult &result);

}  // namespace text_engine
