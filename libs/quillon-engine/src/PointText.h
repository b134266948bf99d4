#pragma once

// Point text: set on one baseline from an anchor point, cut into chunks
// wherever a character carries a new position, each chunk shifted by its
// alignment and written as one group. No wrapping, overflow or fitting.

#include "text_engine/Document.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/TextLayoutConfig.h"

#include <string>

namespace text_engine {

class FontRegistry;

// One chunk per LayoutLine, at its anchor point plus the line indent.
LayoutResult layoutPointText(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, double strokeScale);

// The shift of a text of this width for an alignment keyword: "middle" and
// "center" half of it, "end" and "right" all of it (both to the left), any
// other none.
double anchorOffset(const std::string &keyword, double width);

// Ascent and descent (both positive) of a style's line in px: the font's
// own, else 0.8 and 0.2 of the font size; a missing style reads as 16 px.
struct LineExtents
{
    double ascent = 0.0;
    double descent = 0.0;
};
LineExtents defaultLineMetrics(const FontRegistry *registry, const CharStyle *style);

}  // namespace text_engine
