/*
 * Checks how a StrokeFont picks glyph variants and looks up kerning, first on a fixture file and
 * then on fonts filled in by hand. Kerning rules come in two lists, by character text and by glyph
 * name; buildKerningTable merges them into one map scaled to the em, and kerning() reads that map.
 * The hand-made fonts therefore need their size, glyphs and rules in place before the table is
 * built. The fixture expectations are shared by the direct parse and the registry lookup.
 */
#include "ScratchFolder.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/StrokeFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

// One character but two bytes in UTF-8, so it counts as a multi-byte key just like the two-letter
// "fi".
const std::string kEAcute = "\xC3\xA9";  // U+00E9

std::string fixturePath()
{
    return std::string(RV_TEST_DATA_DIR) + "/fonts/KernFixture.svg";
}

// The expectations on the fixture font, whether parsed directly or found
// through the registry.
void expectFixtureVariantsAndPairs(const StrokeFont &font)
{
    ASSERT_EQ(font.variantCount("e"), 3);
    EXPECT_EQ(font.glyph("e", 2)->glyphName, "e.ss03");
    EXPECT_EQ(font.glyph("e", 1)->glyphName, "e.2");
    // An index outside 0 to 2 gives the first variant, whether too high or negative. Just a
    // character with no variants at all, like "q" below, gives a null pointer.
    EXPECT_EQ(font.glyph("e", 5)->glyphName, "e");
    EXPECT_EQ(font.glyph("e", -1)->glyphName, "e");
    EXPECT_DOUBLE_EQ(font.glyph("e", 2)->advance, 0.47);
    EXPECT_EQ(font.variantCount("q"), 0);
    EXPECT_EQ(font.glyph("q", 0), nullptr);

    struct Pair
    {
        std::string first;
        std::string second;
        // Empty means that the font has no such pair, which is not the same as a kerning of 0.
        std::optional<double> kerning;
    };
    const Pair pairs[] = {
        {"A", "V", 0.05},
        {"T", "o", 0.08},  // given by text and by name: the text pair holds
        {"V", "A", 0.06},  // by name only
        {kEAcute, "t", -0.04},
        {"fi", kEAcute, 0.025},
        {"V", "nosuchglyph", std::nullopt},
        {"o", "o", std::nullopt},  // k is no number
        {"t", "t", std::nullopt},  // neither both texts nor both names
        {"V", "V", std::nullopt},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.first + " " + pair.second);
        const KerningLookup found = font.kerning(pair.first, pair.second);
        if (pair.kerning) {
            // Asserted, not just expected, because the entry is dereferenced below.
            ASSERT_NE(found.entry, nullptr);
            EXPECT_DOUBLE_EQ(found.value, *pair.kerning);
            EXPECT_EQ(*found.entry, found.value);
        } else {
            // The null entry is what marks an absent pair; the value alone would look like a real
            // kerning of 0.
            EXPECT_EQ(found.entry, nullptr);
            EXPECT_EQ(found.value, 0.0);
        }
    }
    // One entry for each pair above that has a number. The "T" and "o" pair is given twice but
    // takes up one entry.
    EXPECT_EQ(font.kerningMap.size(), 5u);
    EXPECT_EQ(font.multiByteKeys(), (std::vector<std::string> {"fi", kEAcute}));
}

TEST(GlyphVariantsAndKerning, TheFixtureFontReadDirectly)
{
    const std::optional<StrokeFont> font = parseSvgFont(fixturePath());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->hkernByText.size(), 3u);
    EXPECT_EQ(font->hkernByName.size(), 4u);
    expectFixtureVariantsAndPairs(*font);
}

TEST(GlyphVariantsAndKerning, TheFixtureFontFoundThroughTheRegistry)
{
    ScratchFolder scratch;
    std::filesystem::copy_file(fixturePath(), scratch.path("KernFixture.svg"));
    FontRegistry registry(scratch.path(""));
    registry.scan();
    const StrokeFont *font = registry.find("Kern Fixture");
    ASSERT_NE(font, nullptr);
    expectFixtureVariantsAndPairs(*font);
}

TEST(GlyphVariantsAndKerning, ScaleFallsBackToAThousandthWhenUnitsPerEmIsNotPositive)
{
    // All three divide by 1000, so 50 becomes 0.05; a plain division would give infinity for 0 and
    // a negative kerning for -5.
    for (const double unitsPerEm : {1000.0, 0.0, -5.0}) {
        SCOPED_TRACE(unitsPerEm);
        StrokeFont font;
        font.unitsPerEm = unitsPerEm;
        font.hkernByText = {{"a", "b", 50.0}};
        font.buildKerningTable();
        EXPECT_DOUBLE_EQ(font.kerning("a", "b").value, 0.05);
    }
    StrokeFont half;
    half.unitsPerEm = 2000.0;
    half.hkernByText = {{"a", "b", 50.0}};
    // Scaling happens while the table is built, so unitsPerEm must be set first: 50 / 2000 gives
    // 0.025.
    half.buildKerningTable();
    EXPECT_DOUBLE_EQ(half.kerning("a", "b").value, 0.025);
}

TEST(GlyphVariantsAndKerning, TableIsRebuiltAndKeysKeepTheirSeparator)
{
    StrokeFont font;
    Glyph named;
    named.glyphName = "blank";  // a glyph without unicode text kerns nothing
    font.glyphsByName["blank"] = named;
    Glyph x;
    x.glyphName = "x";
    x.unicode = "x";
    font.glyphsByName["x"] = x;
    font.hkernByText = {{"ab", "c", 10.0}, {"a", "bc", 20.0}, {"ab", "c", 30.0}};
    // Names are turned into the glyphs' texts first. "blank" has none, so its two pairs are
    // dropped on either side and just "x" with "x" is left.
    font.hkernByName = {{"blank", "x", 40.0}, {"x", "blank", 40.0}, {"x", "x", 50.0}};
    font.kerningMap["stale"] = 1.0;
    font.buildKerningTable();
    // "ab"+"c" and "a"+"bc" are different pairs; the later "ab"+"c" overwrites.
    EXPECT_DOUBLE_EQ(font.kerning("ab", "c").value, 0.03);
    EXPECT_DOUBLE_EQ(font.kerning("a", "bc").value, 0.02);
    EXPECT_DOUBLE_EQ(font.kerning("x", "x").value, 0.05);
    // Two pairs by text and one by name. The stale entry is gone, so building clears the map
    // before filling it.
    EXPECT_EQ(font.kerningMap.size(), 3u);
    // The separator is a zero byte, added as a one-character string because a C string would end
    // at it. It keeps "ab" with "c" apart from "a" with "bc", which would both read "abc" without
    // it.
    EXPECT_EQ(font.kerningMap.count(std::string("ab") + std::string(1, '\0') + "c"), 1u);
}

TEST(GlyphVariantsAndKerning, FirstMultiByteGlyphLooksAtTheFirstVariantsText)
{
    StrokeFont font;
    Glyph ligature;
    ligature.unicode = "fi";
    Glyph plain;
    plain.unicode = "f";
    font.glyphs["fi"] = {ligature};
    // The ligature is just the second variant here, so "f" must not count as multi-byte.
    font.glyphs["f"] = {plain, ligature};
    font.glyphs[kEAcute] = {Glyph {0.5, std::nullopt, "eacute", kEAcute}};

    // Compares addresses: the result points at the font's own first variant and is no copy.
    EXPECT_EQ(font.firstMultiByteGlyph("fi"), &font.glyphs["fi"].front());
    EXPECT_EQ(font.firstMultiByteGlyph(kEAcute), &font.glyphs[kEAcute].front());
    EXPECT_EQ(font.firstMultiByteGlyph("f"), nullptr);
    EXPECT_EQ(font.firstMultiByteGlyph("zz"), nullptr);
    EXPECT_EQ(font.multiByteKeys(), (std::vector<std::string> {"fi", kEAcute}));
}

}  // namespace
