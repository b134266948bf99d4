#pragma once

// The characters a layout drew with a font's missing glyph: each font's once,
// in the order they were met, so a warning can name what the paper lacks.

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// The warning code of a block or render that drew missing glyphs.
constexpr std::int32_t kMissingGlyphsCode = 304;

struct MissingGlyphs
{
    // The font's registered name (its file's stem), else its family.
    std::string font;
    std::u32string characters;
};

// Adds the character to the font's entry, once; a font not met yet gets an
// entry at the end.
void noteMissingGlyph(std::vector<MissingGlyphs> &list, const std::string &font, char32_t character);
// Adds every character of `from` to `into` as noteMissingGlyph does.
void mergeMissingGlyphs(std::vector<MissingGlyphs> &into, const std::vector<MissingGlyphs> &from);
// "5 characters are not in HersheySans1: ë Ğ ü ş Ł"
std::string describeMissingGlyphs(const MissingGlyphs &missing);

}  // namespace text_engine
