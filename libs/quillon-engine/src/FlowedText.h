#pragma once

// Flowed text: paragraphs cut into words, words filled into lines up to the
// box width, over-wide lines squeezed, lines aligned and stopped at the box
// bottom as the block's overflow code says.

#include "text_engine/Document.h"
#include "text_engine/LayoutContext.h"
#include "text_engine/LayoutResult.h"
#include "text_engine/TextHandling.h"
#include "text_engine/TextLayoutConfig.h"

#include <string>
#include <vector>

namespace text_engine {

// Lays the block into its box; handling is FlowRegion or ShapeInside. Writes
// one group per line, one per word and one path per drawn glyph unless the
// context only measures. Throws as placeGlyph does for a missing font.
LayoutResult layoutFlow(
    LayoutContext &context, Document &document, const TextLayoutConfig &block, TextHandling handling);

// Splits at line breaks (CR LF counts as one); every break ends a paragraph,
// empty ones included, and with keepBreaks the break stays at its end. "a\n"
// gives one paragraph, "\n" one empty paragraph.
std::vector<std::u32string> splitParagraphs(const std::u32string &text, bool keepBreaks);

}  // namespace text_engine
