#pragma once

// A single-stroke SVG font as the engine reads it: every glyph is open path
// data that a pen follows once, with metrics in em units.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace text_engine {

struct Glyph
{
    // In em.
    double advance = 0.0;
    // Present only when the file's `d` is not empty.
    std::optional<std::string> pathData;
    // The `glyph-name` as written; may be empty.
    std::string glyphName;
    // The character text the glyph is filed under.
    std::string unicode;
};

// One hkern pair: two character texts or two glyph names and the kerning in
// font units.
struct KerningPair
{
    std::string first;
    std::string second;
    double k = 0.0;
};

// A kerning table entry and its value in em; no entry and 0 for a pair the
// font doesn't kern.
struct KerningLookup
{
    const double *entry = nullptr;
    double value = 0.0;
};

struct StrokeFont
{
    std::string family;
    std::string allowMatch;
    // The file's stem, set by the registry.
    std::string name;
    // Character text (UTF-8, possibly several characters) → the glyph and its
    // alternates in file order; never an empty list.
    std::unordered_map<std::string, std::vector<Glyph>> glyphs;
    double unitsPerEm = 1000.0;
    // Metrics in em.
    double defaultAdvance = 0.5;
    double ascent = 0.8;
    double descent = -0.2;
    double capHeight = 0.0;
    // Drawn for characters the font lacks; advance 0 and no path without a
    // missing-glyph element.
    Glyph missingGlyph;
    // The font's text is written by the handwriting web service.
    bool scriptalize = false;

    // Glyph name → the first glyph of that name.
    std::unordered_map<std::string, Glyph> glyphsByName;
    // hkern pairs by character text and by glyph name, and the kerning in em
    // keyed by first text + NUL + second text, for the layout's kerning.
    std::vector<KerningPair> hkernByText;
    std::vector<KerningPair> hkernByName;
    std::unordered_map<std::string, double> kerningMap;

    // The alternate at `index`, the first one when the index is negative or
    // past the end; null when the font has no glyph for the text.
    const Glyph *glyph(const std::string &text, int index) const;
    int variantCount(const std::string &text) const;

    // Refills `kerningMap` from the hkern pairs: k / unitsPerEm (k / 1000 when
    // that is not positive); a later pair by text overwrites an earlier one,
    // and a pair by text wins over a pair by glyph names.
    void buildKerningTable();
    KerningLookup kerning(std::string_view first, std::string_view second) const;
    // The glyph map's keys longer than one byte, ascending by bytes.
    std::vector<std::string> multiByteKeys() const;
    // The first alternate when its unicode text is longer than one byte; null
    // otherwise.
    const Glyph *firstMultiByteGlyph(const std::string &text) const;
};

// Empty when the file can't be read or parsed, has no font element, or yields
// no glyph. Never throws.
std::optional<StrokeFont> parseSvgFont(const std::string &path);

}  // namespace text_engine
