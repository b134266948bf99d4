#pragma once

// Turns one code point of a block into a placed glyph: the font's glyph or
// one of its alternates, a straight quote for a missing curly one, the user's
// signature for the signature character, spacing, the handwriting variations
// and a distorted outline.

#include "text_engine/LayoutContext.h"
#include "text_engine/PlacedGlyph.h"
#include "text_engine/TextLayoutConfig.h"

#include <string>

namespace text_engine {

// x is the pen position before the glyph, y the baseline. Throws
// std::runtime_error "Font not found: <family>" ("Font not found" without a
// family) when the style's font id names no font.
PlacedGlyph placeGlyph(LayoutContext &context, const CharStyle &style, char32_t codePoint, double x, double y,
    double strokeScale);

// For one character as UTF-8: the characters that take no room when the font
// has no glyph for them.
bool isZeroWidth(const std::string &text);

// Enlarges the signature slot characters of the block that will be drawn
// with the user's signature or with a real glyph of their font.
void scaleSignatureCharacters(LayoutContext &context, TextLayoutConfig &block);

}  // namespace text_engine
