/*
 * Writes two small SVG fonts to a scratch folder, loads them through the registry and checks what
 * placeGlyph makes of single characters. A call takes the style, character, pen x, baseline and
 * stroke scale, and returns a glyph with its advance, end position and outline; it also updates
 * counters, flags and caches in the LayoutContext. The tests look at both sides, since later
 * glyphs depend on that shared state. Settings are changed on the fixture, and a new context is
 * made after a change. The last test covers scaleSignatureCharacters, which changes font sizes in
 * a block's styles.
 */
#include "text_engine/GlyphPlacement.h"
#include "ScratchFolder.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/GlyphShape.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace text_engine;

namespace {

const char32_t kZeroWidthJoiner = 0x200D;
const char32_t kRightQuote = 0x2019;
// With a user signature set, this character is drawn as that signature. The square root below
// shares the signature's size and distortion rules but keeps the outline of its font.
const char32_t kGlyphPlacementInfinity = 0x221E;
const char32_t kSquareRoot = 0x221A;

// With 1000 units per em, the size of 10 used by style() makes one font unit 0.01. The default
// advance of 600 is thus 6.0 and the cap height of 700 is 7.0; most expected numbers below come
// from this.
std::string glyphFontFile(const std::string &family, const std::string &glyphs)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"600\">"
           "<font-face font-family=\""
        + family + "\" units-per-em=\"1000\" cap-height=\"700\"/>" + glyphs + "</font></defs></svg>";
}

// Alpha has letters, a straight quote, a real "√" and no zero-width joiner;
// Beta has a zero-width joiner, a placeholder "√" and no quotes at all.
class GlyphPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The "b" has a drawn stem but an advance of 0, and the space has an advance but no
        // outline; both are edge cases for the tests below.
        scratch_.write("Alpha.svg",
            glyphFontFile("Alpha",
                "<missing-glyph horiz-adv-x=\"400\" d=\"M 0 0 L 400 400\"/>"
                "<glyph unicode=\"a\" horiz-adv-x=\"500\" d=\"M 0 0 L 500 0 M 250 0 L 250 700\"/>"
                "<glyph unicode=\"b\" horiz-adv-x=\"0\" d=\"M 0 0 L 0 700\"/>"
                "<glyph unicode=\" \" horiz-adv-x=\"250\"/>"
                "<glyph unicode=\"'\" horiz-adv-x=\"200\" d=\"M 100 700 L 100 500\"/>"
                "<glyph unicode=\"&#x221A;\" horiz-adv-x=\"10\" d=\"M 0 0 L 10 0 M 0 5 L 10 5\"/>"));
        scratch_.write("Beta.svg",
            glyphFontFile("Beta",
                "<missing-glyph horiz-adv-x=\"300\" d=\"M 0 0 L 300 0\"/>"
                "<glyph unicode=\"a\" horiz-adv-x=\"500\" d=\"M 0 0 L 500 0\"/>"
                "<glyph unicode=\"&#x200D;\" horiz-adv-x=\"100\" d=\"M 0 0 L 0 10\"/>"
                "<glyph unicode=\"&#x221A;\" horiz-adv-x=\"1\" d=\"M 0 0 L 1 0\"/>"));
        // The files must be written before the scan, and the scan must run before the indexes are
        // asked for. A failed assertion here keeps the test body from running with fonts mixed up.
        registry_.scan();
        alpha_ = registry_.fontIndex("Alpha");
        beta_ = registry_.fontIndex("Beta");
        ASSERT_NE(alpha_, beta_);
    }

    CharStyle style(std::int32_t font, double size = 10.0) const
    {
        CharStyle s;
        s.font_id = font;
        s.font_size = size;
        return s;
    }

    ScratchFolder scratch_;
    // Must stay below scratch_: members are initialised in order of declaration, and this one asks
    // the scratch folder for its path.
    FontRegistry registry_ {scratch_.path("")};
    StrokeTarget target_;
    RenderSettings settings_;
    std::int32_t alpha_ = 0;
    std::int32_t beta_ = 0;
};

}  // namespace

TEST_F(GlyphPlacementTest, PlainGlyphsAdvanceByTheirWidthAtTheFontSize)
{
    LayoutContext context(&registry_, &target_, &settings_, 0);
    CharStyle shifted = style(alpha_);
    // The shift is a fraction of the font size and moves the glyph up: 20 - 0.5 * 10 gives the y
    // of 15. The advance is 500 * 0.01 = 5, so the pen goes from 3 to 8.
    shifted.baseline_shift = 0.5;
    shifted.positioned = true;
    const PlacedGlyph a = placeGlyph(context, shifted, U'a', 3.0, 20.0, 2.0);
    EXPECT_EQ(a.text, "a");
    EXPECT_DOUBLE_EQ(a.advance, 5.0);
    EXPECT_DOUBLE_EQ(a.scale, 0.01);
    EXPECT_EQ(a.stroke_scale, 2.0);
    EXPECT_DOUBLE_EQ(a.x_end, 8.0);
    EXPECT_DOUBLE_EQ(a.y, 15.0);
    EXPECT_TRUE(a.positioned);
    EXPECT_EQ(a.path_data, "M 0 0 L 500 0 M 250 0 L 250 700");
    EXPECT_FALSE(a.ink.valid);  // ink only when strips are collected
    EXPECT_TRUE(context.any_glyph);
    EXPECT_EQ(context.glyph_counter, 1u);

    // An advance of 0 falls back to the font's default; the missing glyph stands in.
    EXPECT_DOUBLE_EQ(placeGlyph(context, style(alpha_), U'b', 0, 0, 1).advance, 6.0);
    // Alpha has no "z", so both outline and advance come from its missing glyph: 400 * 0.01 = 4.
    const PlacedGlyph missing = placeGlyph(context, style(alpha_), U'z', 0, 0, 1);
    EXPECT_EQ(missing.path_data, "M 0 0 L 400 400");
    EXPECT_DOUBLE_EQ(missing.advance, 4.0);

    const PlacedGlyph blank = placeGlyph(context, style(alpha_), U' ', 0, 0, 1);
    EXPECT_TRUE(blank.is_blank);
    EXPECT_EQ(blank.path_data, "");

    // Measuring copies no path data.
    context.measure_only = true;
    EXPECT_EQ(placeGlyph(context, style(alpha_), U'a', 0, 0, 1).path_data, "");
}

TEST_F(GlyphPlacementTest, SpacingPercentagesApplyToLettersOrBlanks)
{
    // Percentages of the natural advance: 200 turns the 5.0 of "a" into 10.0.
    settings_.letter_spacing = 200;
    settings_.word_spacing = 0;
    LayoutContext context(&registry_, &target_, &settings_, 0);
    EXPECT_DOUBLE_EQ(placeGlyph(context, style(alpha_), U'a', 0, 0, 1).advance, 10.0);
    const PlacedGlyph blank = placeGlyph(context, style(alpha_), U' ', 4, 0, 1);
    // An advance brought to 0 by the spacing stays 0. The fallback to the font's default, which
    // gives "b" its 6.0, doesn't step in here.
    EXPECT_EQ(blank.advance, 0.0);
    EXPECT_EQ(blank.x_end, 4.0);
    // U+3000 is a blank too.
    EXPECT_EQ(placeGlyph(context, style(alpha_), 0x3000, 0, 0, 1).advance, 0.0);

    settings_.word_spacing = 100;
    LayoutContext plain(&registry_, &target_, &settings_, 0);
    EXPECT_DOUBLE_EQ(placeGlyph(plain, style(alpha_), U' ', 0, 0, 1).advance, 2.5);
}

TEST_F(GlyphPlacementTest, ZeroWidthCharactersTakeNoRoomUnlessTheFontDrawsThem)
{
    // The arguments are UTF-8 bytes: U+200D here and U+FEFF on the next line.
    EXPECT_TRUE(isZeroWidth("\xE2\x80\x8D"));
    EXPECT_TRUE(isZeroWidth("\xEF\xBB\xBF"));
    EXPECT_FALSE(isZeroWidth(" "));
    EXPECT_FALSE(isZeroWidth("\xE2\x80\x8A"));  // a hair space is a blank with width

    LayoutContext context(&registry_, &target_, &settings_, 0);
    CharStyle raised = style(alpha_);
    raised.baseline_shift = 1.0;
    // Alpha lacks the joiner, yet the missing glyph doesn't stand in. The pen stays at 7 and the
    // shift still applies, 30 - 1.0 * 10 = 20, but the context doesn't count it as a glyph.
    const PlacedGlyph none = placeGlyph(context, raised, kZeroWidthJoiner, 7.0, 30.0, 1);
    EXPECT_EQ(none.advance, 0.0);
    EXPECT_EQ(none.x_end, 7.0);
    EXPECT_EQ(none.y, 20.0);
    EXPECT_EQ(none.path_data, "");
    EXPECT_EQ(context.glyph_counter, 0u);
    EXPECT_FALSE(context.any_glyph);

    // Beta has an outline for the joiner, so it is placed like a letter: 100 * 0.01 = 1, and the
    // counter moves.
    const PlacedGlyph drawn = placeGlyph(context, style(beta_), kZeroWidthJoiner, 7.0, 0, 1);
    EXPECT_DOUBLE_EQ(drawn.advance, 1.0);
    EXPECT_EQ(drawn.path_data, "M 0 0 L 0 10");
    EXPECT_EQ(context.glyph_counter, 1u);
}

TEST_F(GlyphPlacementTest, MissingCurlyQuotesFallBackToStraightOnes)
{
    LayoutContext context(&registry_, &target_, &settings_, 0);
    const PlacedGlyph quote = placeGlyph(context, style(alpha_), kRightQuote, 0, 0, 1);
    EXPECT_EQ(quote.path_data, "M 100 700 L 100 500");
    EXPECT_DOUBLE_EQ(quote.advance, 2.0);
    // Outline and advance are borrowed from the straight quote, but the text stays the curly one
    // that was asked for.
    EXPECT_EQ(quote.text, "\xE2\x80\x99");
    EXPECT_TRUE(context.smart_quote_used);

    LayoutContext without(&registry_, &target_, &settings_, 0);
    // Beta has no straight quote to fall back to either, so its missing glyph is drawn and the
    // flag stays unset.
    EXPECT_EQ(placeGlyph(without, style(beta_), kRightQuote, 0, 0, 1).path_data, "M 0 0 L 300 0");
    EXPECT_FALSE(without.smart_quote_used);
}

TEST_F(GlyphPlacementTest, AnUnknownFontIdIsAnError)
{
    LayoutContext context(&registry_, &target_, &settings_, 0);
    const auto messageFor = [&](const std::string &family) {
        context.family = family;
        try {
            // Just two fonts are loaded, so 57 matches none. The message takes the family name
            // from the context, as the id gives none.
            placeGlyph(context, style(57), U'a', 0, 0, 1);
        } catch (const std::runtime_error &error) {
            return std::string(error.what());
        }
        // Returned instead of failing here, so that the comparison below reports it.
        return std::string("no error");
    };
    EXPECT_EQ(messageFor("Gamma"), "Font not found: Gamma");
    EXPECT_EQ(messageFor(""), "Font not found");
}

TEST_F(GlyphPlacementTest, TheUserSignatureIsDrawnForTheSignatureCharacter)
{
    // The signature is 2 wide and 1 high. A height of 700 needs a factor of 700, which makes it
    // 1400 units wide, and 1400 * 0.01 gives the advance of 14.
    settings_.signature = "M 0 0 L 2 1";
    settings_.signature_width = 2.0;
    LayoutContext context(&registry_, &target_, &settings_, 0);
    const PlacedGlyph signature = placeGlyph(context, style(alpha_), kGlyphPlacementInfinity, 0, 0, 1);
    // Scaled to the cap height of 700 units, advancing by its width at that size.
    EXPECT_EQ(signature.path_data, "M 0 0 L 1400 700");
    EXPECT_DOUBLE_EQ(signature.advance, 14.0);
    EXPECT_EQ(signature.variant, 0);
    EXPECT_EQ(context.signature_glyphs.size(), 1u);
    // Placing it again in the same font reuses the stored outline, so the number of entries stays
    // at 1.
    placeGlyph(context, style(alpha_), kGlyphPlacementInfinity, 0, 0, 1);
    EXPECT_EQ(context.signature_glyphs.size(), 1u);

    // Without a signature the font's own glyph (here the missing one) is drawn.
    settings_.signature.clear();
    LayoutContext plain(&registry_, &target_, &settings_, 0);
    EXPECT_EQ(
        placeGlyph(plain, style(alpha_), kGlyphPlacementInfinity, 0, 0, 1).path_data, "M 0 0 L 400 400");
}

TEST_F(GlyphPlacementTest, VariationsJitterScaleAndDistortGlyphs)
{
    settings_.enable_defects = true;
    settings_.rand_seed = 7;
    // Makes the context collect strips, which is why the glyphs below carry a valid ink box.
    settings_.constrain_to_box = true;
    LayoutContext context(&registry_, &target_, &settings_, 0);
    beginLine(context.variation);
    double x = 0.0;
    bool anyJitter = false;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const PlacedGlyph a = placeGlyph(context, style(alpha_), U'a', x, 0, 1);
        // The expected values are worked out from the jitter recorded in the glyph itself, so the
        // test doesn't depend on which random numbers the seed gives.
        EXPECT_DOUBLE_EQ(a.advance, 5.0 * (1.0 + a.size_jitter));
        EXPECT_DOUBLE_EQ(a.scale, 0.01 * (1.0 + a.size_jitter));
        EXPECT_DOUBLE_EQ(a.x_end, x + a.advance + a.jitter_x);
        EXPECT_DOUBLE_EQ(a.y, a.jitter_y);
        // A single jitter may happen to be zero, so it is enough that one of the twelve glyphs has
        // some.
        anyJitter = anyJitter || a.jitter_x != 0.0 || a.jitter_y != 0.0 || a.size_jitter != 0.0;
        EXPECT_NE(a.path_data, "M 0 0 L 500 0 M 250 0 L 250 700");
        EXPECT_TRUE(a.ink.valid);
        // The undistorted letter runs from 0 to 700; distortion may move either end inwards by
        // less than 60 units.
        EXPECT_LT(a.ink.minY, 0.0 + 60.0);
        EXPECT_GT(a.ink.maxY, 700.0 - 60.0);
        x = a.x_end;
    }
    EXPECT_TRUE(anyJitter);
    // One shape per glyph, shared by all its copies.
    EXPECT_EQ(context.shape_cache.size(), 1u);
    EXPECT_TRUE(context.ink_cache.empty());
}

TEST_F(GlyphPlacementTest, SignatureSlotCharactersKeepTheirStrokesWhenAsked)
{
    settings_.enable_defects = true;
    settings_.rand_seed = 7;
    settings_.distort_signature = false;
    settings_.constrain_to_box = true;
    LayoutContext context(&registry_, &target_, &settings_, 0);
    beginLine(context.variation);
    const PlacedGlyph root = placeGlyph(context, style(alpha_), kSquareRoot, 0, 0, 1);
    // Variations are on, but with distort_signature off the outline comes back unchanged. The "a"
    // at the end shows that the switch leaves ordinary letters alone.
    EXPECT_EQ(root.path_data, "M 0 0 L 10 0 M 0 5 L 10 5");
    // The undistorted glyph's hull box comes from the ink cache.
    EXPECT_TRUE(root.ink.valid);
    EXPECT_EQ(root.ink.maxX, 10.0);
    EXPECT_EQ(root.ink.maxY, 5.0);
    EXPECT_EQ(context.ink_cache.size(), 1u);
    EXPECT_NE(placeGlyph(context, style(alpha_), U'a', 0, 0, 1).path_data, "M 0 0 L 500 0 M 250 0 L 250 700");
}

TEST_F(GlyphPlacementTest, AnUnusableOutlineKeepsTheGlyphsOwnPathData)
{
    scratch_.write("Arc.svg", glyphFontFile("Arc", "<glyph unicode=\"o\" d=\"M 0 0 A 5 5 0 0 1 10 0\"/>"));
    // The new file is found by a second scan. The index is looked up afterwards, and the ones
    // stored by SetUp aren't used again here.
    registry_.scan();
    const std::int32_t arc = registry_.fontIndex("Arc");
    settings_.enable_defects = true;
    settings_.rand_seed = 7;
    LayoutContext context(&registry_, &target_, &settings_, 0);
    EXPECT_EQ(placeGlyph(context, style(arc), U'o', 0, 0, 1).path_data, "M 0 0 A 5 5 0 0 1 10 0");
    // The arc can't be turned into a shape, but the unusable result is cached all the same.
    EXPECT_EQ(context.shape_cache.size(), 1u);
}

TEST_F(GlyphPlacementTest, SignatureSlotCharactersGrowOnlyWhenTheyWillBeDrawn)
{
    settings_.signature_scale = 2.0;
    // Stores the signature before making the context, then returns the styles after scaling. There
    // are three styles whatever the text, one per character and not per byte, so the texts passed
    // in must have no more than three characters.
    const auto scaled = [&](const std::string &text, std::int32_t font, const std::string &signature) {
        settings_.signature = signature;
        LayoutContext context(&registry_, &target_, &settings_, 0);
        TextLayoutConfig block;
        block.text = text;
        block.chars.assign(3, style(font));
        scaleSignatureCharacters(context, block);
        return block.chars;
    };
    // No slot character: sizes stay.
    for (const CharStyle &s : scaled("abc", alpha_, "M 0 0 L 1 1"))
        EXPECT_EQ(s.font_size, 10.0);
    // The user signature always draws "∞".
    std::vector<CharStyle> chars = scaled("a\xE2\x88\x9E"
                                          "b",
        beta_, "M 0 0 L 1 1");
    // The literal above is split before "b" because a hex escape takes every hex digit that
    // follows it, and "b" is one. Three styles answer to five bytes here, and just the middle one
    // doubles.
    EXPECT_EQ(chars[0].font_size, 10.0);
    EXPECT_EQ(chars[1].font_size, 20.0);
    EXPECT_EQ(chars[1].line_height, 1.0);
    EXPECT_EQ(chars[2].font_size, 10.0);
    EXPECT_EQ(scaled("a\xE2\x88\x9E", beta_, "")[1].font_size, 10.0);
    // "√" needs a real glyph in its font.
    EXPECT_EQ(scaled("\xE2\x88\x9A", alpha_, "")[0].font_size, 20.0);
    EXPECT_EQ(scaled("\xE2\x88\x9A", beta_, "")[0].font_size, 10.0);
    // A malformed byte counts as one character.
    EXPECT_EQ(scaled("\xFF\xE2\x88\x9A", alpha_, "")[1].font_size, 20.0);

    // Turning signatures off wins over everything else: the same kind of text grew above with the
    // same signature and font.
    settings_.sig_enable = false;
    EXPECT_EQ(scaled("a\xE2\x88\x9E", beta_, "M 0 0 L 1 1")[1].font_size, 10.0);
}
