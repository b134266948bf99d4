/*
 * Covers reading SVG fonts and the measurements made on their glyphs. Fixture tests write a small
 * font to a scratch folder, parse it and inspect the metrics, variants and signature drawings. The
 * remaining tests build fonts in memory to check glyph realness, path length, cap height and path
 * scaling, followed by the signature slot table and the scaled signature glyph.
 */
#include "text_engine/StrokeFont.h"
#include "GlyphInk.h"
#include "ScratchFolder.h"
#include "text_engine/SignatureSlots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

// Signature drawings are filed under this character, which is also the glyph text of the first
// signature slot.
const std::string kInfinity = "\xE2\x88\x9E";

// An SVG font file around the given font attributes and children.
std::string fontFile(
    const std::string &fontAttributes, const std::string &children, const std::string &before = {})
{
    // The extra markup goes ahead of the definitions, which is where the signature test places its
    // metadata.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + before + "<defs><font " + fontAttributes + ">"
        + children + "</font></defs></svg>";
}

class StrokeFontFiles : public ::testing::Test
{
protected:
    std::optional<StrokeFont> parse(const std::string &content)
    {
        // Each call overwrites the same file. Fonts parsed earlier stay usable because they are
        // returned as values.
        return parseSvgFont(scratch_.write("font.svg", content));
    }

    ScratchFolder scratch_;
};

TEST_F(StrokeFontFiles, MetricsAreDividedByUnitsPerEmOrByAThousandWhenItIsNotPositive)
{
    const std::optional<StrokeFont> font = parse(fontFile("horiz-adv-x=\"600px\"",
        "<font-face font-family=\"Fixture Sans\" allow-match=\"Fixie\" units-per-em=\"0\" ascent=\"900\""
        " descent=\"-300\" cap-height=\"x\"/>"
        "<missing-glyph horiz-adv-x=\"250\" d=\"M0 0L1 1\"/>"
        "<glyph unicode=\"a\" glyph-name=\"a\" horiz-adv-x=\"400\" d=\"M0 0L1 1\"/>"
        "<glyph unicode=\"b\" d=\"\"/>"
        "<glyph unicode=\"c\"><glyph unicode=\"nested\"/></glyph>"));
    // With units-per-em 0 the divisor is 1000, so an advance of 600 becomes 0.6, while the stored
    // field keeps the 0. The number is read up to its unit, hence "600px" works. Glyph b has no
    // advance of its own and takes the font's 0.6, and its empty path counts as no path.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family, "Fixture Sans");
    EXPECT_EQ(font->allowMatch, "Fixie");
    EXPECT_EQ(font->unitsPerEm, 0.0);
    EXPECT_DOUBLE_EQ(font->defaultAdvance, 0.6);
    EXPECT_DOUBLE_EQ(font->ascent, 0.9);
    EXPECT_DOUBLE_EQ(font->descent, -0.3);
    EXPECT_EQ(font->capHeight, 0.0);  // not a number: the default stands
    EXPECT_DOUBLE_EQ(font->missingGlyph.advance, 0.25);
    EXPECT_EQ(font->missingGlyph.pathData, "M0 0L1 1");
    EXPECT_DOUBLE_EQ(font->glyph("a", 0)->advance, 0.4);
    EXPECT_DOUBLE_EQ(font->glyph("b", 0)->advance, 0.6);
    EXPECT_FALSE(font->glyph("b", 0)->pathData);
    EXPECT_EQ(font->variantCount("nested"), 0);  // only direct children of the font count
}

TEST_F(StrokeFontFiles, DefaultsWithoutFontFaceOrMissingGlyph)
{
    const std::optional<StrokeFont> font = parse(fontFile("", "<glyph unicode=\"a\"/>"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->unitsPerEm, 1000.0);
    EXPECT_DOUBLE_EQ(font->defaultAdvance, 0.5);
    EXPECT_DOUBLE_EQ(font->ascent, 0.8);
    EXPECT_DOUBLE_EQ(font->descent, -0.2);
    // The missing glyph does not take over the default advance of 0.5 when the font defines none.
    EXPECT_EQ(font->missingGlyph.advance, 0.0);
    EXPECT_FALSE(font->missingGlyph.pathData);
    EXPECT_FALSE(font->scriptalize);
}

TEST_F(StrokeFontFiles, AlternatesAreFiledUnderTheirBaseGlyphWhereverItStands)
{
    struct Case
    {
        const char *glyphs;
        std::vector<std::string> namesOfA;
    };
    // A name such as "a.ss01" belongs to base "a" even if the base comes later, and variants keep
    // file order. The suffix "alt", an empty suffix and a base that does not exist are left out.
    const Case cases[] = {
        {"<glyph unicode=\"a\" glyph-name=\"a\"/><glyph glyph-name=\"a.ss01\"/>", {"a", "a.ss01"}},
        {"<glyph glyph-name=\"a.ss01\"/><glyph unicode=\"a\" glyph-name=\"a\"/>", {"a.ss01", "a"}},
        {"<glyph unicode=\"a\" glyph-name=\"a\"/><glyph glyph-name=\"a.alt\"/>", {"a"}},
        {"<glyph unicode=\"a\" glyph-name=\"a\"/><glyph glyph-name=\"a.2\"/><glyph glyph-name=\"a.ss\"/>"
         "<glyph glyph-name=\"a.\"/><glyph glyph-name=\"b.ss01\"/>",
            {"a", "a.2", "a.ss"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.glyphs);
        const std::optional<StrokeFont> font = parse(fontFile("", c.glyphs));
        ASSERT_TRUE(font);
        ASSERT_EQ(font->variantCount("a"), static_cast<int>(c.namesOfA.size()));
        for (std::size_t i = 0; i < c.namesOfA.size(); ++i) {
            EXPECT_EQ(font->glyph("a", static_cast<int>(i))->glyphName, c.namesOfA[i]);
            // An alternate has no character of its own in the file and receives that of its base
            // glyph.
            EXPECT_EQ(font->glyph("a", static_cast<int>(i))->unicode, "a");
        }
        // Dropped alternates must not leave an entry under some other key.
        EXPECT_EQ(font->glyphs.size(), 1u);
    }
}

TEST_F(StrokeFontFiles, RepeatedCharactersAreAlternatesAndTheFirstNameWins)
{
    const std::optional<StrokeFont> font = parse(fontFile("",
        "<glyph unicode=\"e\" glyph-name=\"e\" d=\"M1 1\"/><glyph unicode=\"e\" glyph-name=\"e\" d=\"M2 2\"/>"
        "<glyph unicode=\"&amp;\" glyph-name=\"amp\"/>"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->variantCount("e"), 2);
    // An index outside the range, above or below, falls back to the first variant. Only an unknown
    // character gives a null pointer.
    EXPECT_EQ(font->glyph("e", 5)->pathData, "M1 1");
    EXPECT_EQ(font->glyph("e", -1)->pathData, "M1 1");
    EXPECT_EQ(font->glyph("e", 1)->pathData, "M2 2");
    EXPECT_EQ(font->glyph("x", 0), nullptr);
    EXPECT_EQ(font->variantCount("x"), 0);
    EXPECT_EQ(font->glyphsByName.at("e").pathData, "M1 1");
    EXPECT_EQ(font->glyphsByName.at("amp").unicode, "&");
}

TEST_F(StrokeFontFiles, ServiceFontsOfferTheirRealTildeGraveAndBarAsSignatures)
{
    // The strokes are chosen against "a" with its length of 100: the tilde is three times as long
    // and the bar has two strokes, but the grave accent measures only 10.
    const std::string glyphs = "<glyph unicode=\"a\" horiz-adv-x=\"500\" d=\"M0 0L100 0\"/>"
                               "<glyph unicode=\"|\" horiz-adv-x=\"500\" d=\"M0 0L0 100M10 0L10 100\"/>"
                               "<glyph unicode=\"`\" horiz-adv-x=\"500\" d=\"M0 0L10 0\"/>"
                               "<glyph unicode=\"~\" horiz-adv-x=\"500\" d=\"M0 0L300 0\"/>";
    const std::string standard = "<metadata data-scriptalize=\"standard\">By Zareroz Ududadavuri</metadata>";
    const std::string marked = "<metadata>Made by Zareroz Ududadavuri.</metadata>";

    const std::optional<StrokeFont> plain = parse(fontFile("", glyphs, standard));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->scriptalize);
    EXPECT_EQ(plain->variantCount(kInfinity), 0);

    const std::optional<StrokeFont> service = parse(fontFile("", glyphs, marked));
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->scriptalize);
    // "~" first, then "|"; the short grave accent is no drawing.
    ASSERT_EQ(service->variantCount(kInfinity), 2);
    EXPECT_EQ(service->glyph(kInfinity, 0)->pathData, "M0 0L300 0");
    EXPECT_EQ(service->glyph(kInfinity, 1)->pathData, "M0 0L0 100M10 0L10 100");
    EXPECT_EQ(service->glyph(kInfinity, 0)->unicode, kInfinity);
}

TEST_F(StrokeFontFiles, FilesThatAreNoUsableFontGiveNothing)
{
    // In turn: no content, broken XML, no font element, and a font whose glyphs can be filed under
    // no character.
    const char *contents[] = {
        "",
        "<svg><font>",
        "<svg><defs/></svg>",
        "<svg><font><glyph glyph-name=\"x.alt\"/><glyph d=\"M0 0\"/></font></svg>",
    };
    for (const char *content : contents) {
        SCOPED_TRACE(content);
        EXPECT_FALSE(parse(content));
    }
    EXPECT_FALSE(parseSvgFont(scratch_.path("absent.svg")));
}

// Repeating a character adds a further variant. Everything else, including the index by name,
// keeps its default.
StrokeFont fontWith(std::vector<std::pair<std::string, Glyph>> glyphs)
{
    StrokeFont font;
    for (auto &[text, glyph] : glyphs)
        font.glyphs[text].push_back(std::move(glyph));
    return font;
}

// A missing path and an empty one are different values here, and tests pass both.
Glyph glyphOf(double advance, std::optional<std::string> path)
{
    Glyph glyph;
    glyph.advance = advance;
    glyph.pathData = std::move(path);
    return glyph;
}

TEST(GlyphInk, RealnessAgainstTheReferenceGlyph)
{
    const StrokeFont font = fontWith({{"a", glyphOf(0.5, "M0 0L100 0")}});
    struct Case
    {
        const char *what;
        Glyph candidate;
        int mode;
        bool real;
    };
    // Any one of three signs is enough: a second subpath, a long stroke or a wide advance. Against
    // a length of 100, mode 0 accepts 201 but not 160, while mode 1 accepts 160. Likewise 0.75 is
    // wide enough in mode 1 against an advance of 0.5.
    const Case cases[] = {
        {"two narrow subpaths", glyphOf(0.1, "M0 0L1 0m0 1l1 0"), 0, true},
        {"one short stroke as wide as a", glyphOf(0.5, "M0 0L100 0"), 0, false},
        {"one long stroke", glyphOf(0.5, "M0 0L201 0"), 0, true},
        {"long enough only for initials", glyphOf(0.5, "M0 0L160 0"), 1, true},
        {"the same in mode 0", glyphOf(0.5, "M0 0L160 0"), 0, false},
        {"wide advance", glyphOf(1.5, std::nullopt), 0, true},
        {"wide only for initials", glyphOf(0.75, std::nullopt), 1, true},
        {"no path", glyphOf(0.5, std::nullopt), 0, false},
        {"empty path", glyphOf(0.5, ""), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glyphLooksReal(font, c.candidate, c.mode), c.real);
    }

    // Without an "a" the "3" serves as reference. With neither there is nothing to compare with,
    // and even a very wide glyph with two strokes is refused.
    const StrokeFont digitsOnly = fontWith({{"3", glyphOf(0.5, "M0 0L100 0")}});
    EXPECT_TRUE(glyphLooksReal(digitsOnly, glyphOf(0.5, "M0 0L300 0"), 0));
    const StrokeFont neither = fontWith({{"b", glyphOf(0.5, "M0 0L100 0")}});
    EXPECT_FALSE(glyphLooksReal(neither, glyphOf(5.0, "M0 0L1 1M2 2L3 3"), 0));
}

TEST(GlyphInk, PolylineLengthTakesTheNumbersInPairs)
{
    // The points are 0,0 then 3,4 then 3,-1, giving two steps of 5 each. The last number, 7, has
    // no partner and is ignored.
    EXPECT_DOUBLE_EQ(polylineLength("M0 0 L3 4 L3,-1 7"), 10.0);
    EXPECT_DOUBLE_EQ(polylineLength("M 1 1"), 0.0);
    EXPECT_DOUBLE_EQ(polylineLength(""), 0.0);
}

TEST(GlyphInk, CapHeightFromTheCapitalMOrTheMetrics)
{
    struct Case
    {
        const char *what;
        std::optional<std::string> capitalM;
        double capHeight;
        double expected;
    };
    // The highest point reached by the M wins. The relative path goes from 20 to 120 to 220, and a
    // curve's control point at 900 is ignored in favour of its end at 650. A path that cannot be
    // followed, or never rises above 0, falls back to the metric, and without one to 800.
    const Case cases[] = {
        {"M reaching 700", "M0 0L0 700L300 300L600 700L600 0", 0.68, 700.0},
        {"relative commands and repeats", "m10 20 l0 100 100 100 z", 0.68, 220.0},
        {"curves count their end points", "M0 0C0 900 10 900 10 650Q0 0 5 5", 0.0, 650.0},
        {"an arc gives no result", "M0 0A5 5 0 0 1 0 900", 0.68, 680.0},
        {"a number first gives no result", "0 0L0 900", 0.68, 680.0},
        {"nothing above the baseline", "M0 0L10 -5", 0.0, 800.0},
        {"no M, cap height 680", std::nullopt, 0.68, 680.0},
        {"neither", std::nullopt, 0.0, 800.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StrokeFont font;
        font.capHeight = c.capHeight;
        if (c.capitalM)
            font.glyphs["M"].push_back(glyphOf(0.5, c.capitalM));
        EXPECT_DOUBLE_EQ(capHeightUnits(font), c.expected);
    }
}

TEST(GlyphInk, ScalePathDataScalesEveryNumberAndRefusesOtherCommandsAndNonNumbers)
{
    struct Case
    {
        const char *path;
        double factor;
        const char *expected;
    };
    // Separators are kept as written. An arc is refused because its flags and rotation must not be
    // scaled, and 1e300 times 1e10 exceeds the range of a double. Refusal gives an empty string,
    // the same as empty input.
    const Case cases[] = {
        {"M0 0L1,2", 10, "M0 0L10,20"},
        {"m 1.5 -2\tz", 2, "m 3 -4\tz"},
        {"M0 0A1 1 0 0 1 2 2", 10, ""},
        {"M0 0L-", 10, ""},
        {"", 10, ""},
        {"M0 0L1e300 2", 1e10, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(scalePathData(c.path, c.factor), c.expected);
    }
}

TEST(SignatureSlots, TableLookupsAndMessages)
{
    ASSERT_EQ(signatureSlots().size(), 3u);
    // Comparing addresses also requires the table to be the same object on every call.
    EXPECT_EQ(findSignatureSlot("sig"), &signatureSlots()[0]);
    EXPECT_EQ(findSignatureSlot("siginit"), &signatureSlots()[2]);
    EXPECT_EQ(findSignatureSlot("si"), nullptr);
    // The whole length is compared, so a name that only starts with "sig" before a zero byte does
    // not match.
    EXPECT_EQ(findSignatureSlot(std::string_view("sig\0x", 5)), nullptr);
    EXPECT_EQ(findSignatureSlotByCodepoint(0x221A), &signatureSlots()[1]);
    EXPECT_EQ(findSignatureSlotByCodepoint(0x41), nullptr);
    EXPECT_EQ(std::string(signatureSlots()[0].glyphText), kInfinity);

    EXPECT_EQ(describeMissingMergeFonts(signatureSlots()[0], {"Alpha", "Beta"}),
        "{{sig}} needs a signature glyph; fonts Alpha, Beta have none.");
    EXPECT_EQ(describeMissingMergeFonts(signatureSlots()[2], {"X"}),
        "{{siginit}} needs an initials glyph; font X has none.");
}

TEST(SignatureSlots, SignatureGlyphIsScaledToTheCapHeight)
{
    // A drawing one unit high is scaled by 700, so its width of 2 becomes 1400 units, or 1.4 once
    // divided by 1000 units per em.
    const Glyph glyph = makeSignatureGlyph("M0 0L2 1", 700.0, 1000.0, 2.0);
    EXPECT_EQ(glyph.pathData, "M0 0L1400 700");
    EXPECT_DOUBLE_EQ(glyph.advance, 1.4);
    EXPECT_EQ(makeSignatureGlyph("", 700.0, 1000.0, 0.0).pathData, "");
}

}  // namespace
