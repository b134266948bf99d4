/*
 * Feeds hand-made glyphs to the path writer and checks what comes out: outline data, transform,
 * stroke width and the strip record that goes with a path. The fixture supplies the document and
 * the target, and group() adds a parent for the paths. emitStripPath handles one glyph and
 * emitPlacedStrips a list, while the transform text is also checked on its own through matrixText.
 * The last test runs a whole layout instead and rebuilds one underline from its result to compare
 * it with the stroke that was drawn.
 */
#include "GlyphPathOutput.h"
#include "BlockLayoutFixture.h"
#include "text_engine/KeyedRandom.h"
#include "text_engine/LayoutEntry.h"
#include "text_engine/UnderlineDecorations.h"
#include "text_engine/VariationState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

using namespace text_engine;

namespace {

// At namespace scope so that the captureless lambdas in the case table further down can read them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The pen position isn't stored as such; it has to be worked back from x_end minus advance. With
// penX 10 and scale 0.02 the advance is 10 and x_end is 20, so the path starts at 10. The ink box
// stays in font units, 500 by 700, whatever the scale.
PlacedGlyph glyphAt(double penX, double scale)
{
    PlacedGlyph glyph;
    glyph.text = "a";
    glyph.path_data = "M 0 0 L 500 700";
    glyph.scale = scale;
    glyph.advance = 500 * scale;
    glyph.x_end = penX + glyph.advance;
    glyph.ink.add(0, 0);
    glyph.ink.add(500, 700);
    return glyph;
}

class GlyphPathOutputTest : public BlockLayoutFixture
{
protected:
    // Each call gives a new group, so counts of children start from zero.
    Element group() { return appendRootGroup(document_); }
};

TEST_F(GlyphPathOutputTest, AGlyphIsOneStrokedPathWithItsOwnTransform)
{
    Element parent = group();
    PlacedStrip strip;
    const Element path = emitStripPath(target_, parent, glyphAt(10.0, 0.02), &strip);
    ASSERT_TRUE(path.is_valid());
    EXPECT_EQ(path.local_name(), "path");
    EXPECT_EQ(path.get("id").size(), 10u);
    EXPECT_EQ(path.get("d"), "M 0 0 L 500 700");
    // Glyph outlines have y pointing up and the output has it pointing down, hence the negated y
    // scale.
    EXPECT_EQ(path.get("transform"), "matrix(0.02,0,0,-0.02,10,0)");
    // The width is in font units, which the transform shrinks again: 0.01 / 0.02 gives 0.5. The
    // stroke scale of 2 used below gives 0.01 / (0.02 * 2) = 0.25.
    EXPECT_EQ(path.get("style"), "stroke-width:0.5in");
    EXPECT_EQ(strip.matrix, Matrix(0.02, 0, 0, -0.02, 10, 0));
    EXPECT_TRUE(strip.ink.valid);
    EXPECT_DOUBLE_EQ(strip.ink.maxY, 700.0);

    // Squeezed and with a stroke scale: narrower, thinner in output units.
    PlacedGlyph squeezed = glyphAt(0.0, 0.02);
    squeezed.squeeze = 0.5;
    squeezed.stroke_scale = 2.0;
    const Element narrow = emitStripPath(target_, parent, squeezed);
    EXPECT_EQ(narrow.get("transform"), "matrix(0.01,0,0,-0.02,0,0)");
    EXPECT_EQ(narrow.get("style"), "stroke-width:0.25in");
}

TEST_F(GlyphPathOutputTest, BlankAndOutlineLessGlyphsWriteNothing)
{
    Element parent = group();
    PlacedGlyph blank = glyphAt(0.0, 0.02);
    blank.is_blank = true;
    PlacedGlyph empty = glyphAt(5.0, 0.02);
    empty.path_data.clear();
    std::vector<PlacedStrip> strips;
    // Strips follow the paths written, not the glyphs passed in. Two of three glyphs are skipped,
    // so strips[0] belongs to the third one, whose pen x is 10.
    EXPECT_EQ(emitPlacedStrips(target_, parent, {blank, empty, glyphAt(10.0, 0.02)}, &strips), 1u);
    EXPECT_EQ(parent.children().size(), 1u);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].matrix.e, 10.0);
    EXPECT_FALSE(emitStripPath(target_, parent, blank).is_valid());
}

TEST_F(GlyphPathOutputTest, PositionedGlyphsUseTheRotatedForm)
{
    PlacedGlyph glyph = glyphAt(10.0, 2.0);
    glyph.positioned = true;
    // The explicit x replaces the pen position of 10. Half a turn has cosine -1, so the scales 2
    // and -2 become -2 and 2.
    glyph.explicit_x = 3.0;
    glyph.explicit_rotate = std::numbers::pi;
    Element parent = group();
    // cos π is exact enough; sin π leaves tiny shear terms that become zeros.
    EXPECT_EQ(emitStripPath(target_, parent, glyph).get("transform"), "matrix(-2,0,0,2,3,0)");

    glyph.explicit_rotate.reset();
    glyph.explicit_y = 4.0;
    Matrix matrix;
    // The same place as the glyph's, written out by hand: scales, x, y, angle 0 and the flag for
    // the rotated form. Both routes must give the same text.
    StripPlacement placement {2.0, -2.0, 3.0, 4.0, 0.0, true};
    EXPECT_EQ(matrixText(placement, &matrix), "matrix(2,0,0,-2,3,4)");
    EXPECT_EQ(matrix, Matrix(2, 0, 0, -2, 3, 4));
    EXPECT_EQ(emitStripPath(target_, parent, glyph).get("transform"), "matrix(2,0,0,-2,3,4)");
}

TEST_F(GlyphPathOutputTest, ANumberThatDoesNotReadBackLeavesTheStripUnmeasured)
{
    const StripPlacement broken {std::numeric_limits<double>::infinity(), -1.0, 0.0, 0.0, 0.0, false};
    // Filled with distinct numbers so that a partly written result would show. On failure the
    // matrix keeps its old values and the text is empty; without a matrix to fill, the text is
    // returned unchecked.
    Matrix matrix(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(matrixText(broken, &matrix), "");
    EXPECT_EQ(matrix, Matrix(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(matrixText(broken), "matrix(inf,0,0,-1,0,0)");

    // A subnormal scale is written, but reads back only with a range error.
    const PlacedGlyph glyph = glyphAt(0.0, 1e-310);
    Element parent = group();
    std::vector<PlacedStrip> strips;
    // The path still counts and still gets its strip, which keeps the two in step; just the ink,
    // valid in the input glyph, is marked as not known.
    EXPECT_EQ(emitPlacedStrips(target_, parent, {glyph}, &strips), 1u);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FALSE(strips[0].ink.valid);
    EXPECT_EQ(parent.first_child().get("transform"), "matrix(1e-310,0,0,-1e-310,0,0)");
}

// Size 0 draws nothing, and a place or stroke that isn't a number can't be
// written: such a glyph leaves neither a path nor a strip.
TEST_F(GlyphPathOutputTest, AGlyphWithoutSizeOrPlaceWritesNothing)
{
    // Each case spoils one otherwise drawable glyph. The overflow case multiplies 1e308 by 1e10,
    // two finite numbers whose product is infinite.
    struct Case
    {
        const char *name;
        void (*spoil)(PlacedGlyph &);
    };
    const Case cases[] {
        {"scale 0", [](PlacedGlyph &g) { g.scale = 0.0; }},
        {"pen x NaN", [](PlacedGlyph &g) { g.x_end = kNaN; }},
        {"baseline infinite", [](PlacedGlyph &g) { g.y = -kInf; }},
        {"stroke scale 0", [](PlacedGlyph &g) { g.stroke_scale = 0.0; }},
        {"scale overflows", [](PlacedGlyph &g) { g.squeeze = 1e308, g.scale = 1e10; }},
        {"explicit x NaN", [](PlacedGlyph &g) { g.positioned = true, g.explicit_x = kNaN; }},
        {"rotation infinite",
            [](PlacedGlyph &g) { g.positioned = true, g.explicit_x = 1.0, g.explicit_rotate = kInf; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlacedGlyph glyph = glyphAt(10.0, 0.02);
        c.spoil(glyph);
        Element parent = group();
        std::vector<PlacedStrip> strips;
        EXPECT_EQ(emitPlacedStrips(target_, parent, {glyph}, &strips), 0u);
        EXPECT_TRUE(strips.empty());
        EXPECT_FALSE(parent.first_child().is_valid());
    }
}

// The underline of the last flowed line may reach down to the first line's
// baseline room plus its own extra; the stroke drawn is exactly the one the
// underline geometry gives for that room, with the line's seed.
TEST_F(GlyphPathOutputTest, UnderlinesAreDrawnIntoTheirLineGroups)
{
    TextLayoutConfig config = block("ab cd ef", 30.0);
    // Characters 0 to 3 are "ab c" and character 7 is the final "f". The gap between them keeps
    // the two underlines apart, one for each line.
    for (std::size_t i = 0; i < 4; ++i)
        config.chars[i].underline = true;
    config.chars[7].underline = true;
    auto ctx = context();
    const LayoutResult result = layoutText(*ctx, document_, config, FlowRegion, 1.0);
    ASSERT_EQ(result.lines.size(), 2u);

    const LayoutLine &first = result.lines[0];
    ASSERT_EQ(first.underline_paths.size(), 1u);
    const std::vector<Element> firstStrokes = first.element.children("path");
    ASSERT_EQ(firstStrokes.size(), 1u);
    EXPECT_EQ(firstStrokes[0].get("class"), "underline");
    EXPECT_EQ(firstStrokes[0].get("style"), "stroke-width:0.01in");

    const LayoutLine &last = result.lines[1];
    ASSERT_EQ(last.underline_paths.size(), 1u);
    const DecorationSegment &segment = last.underline_paths[0];
    // The context still holds the last line's key.
    EXPECT_EQ(segment.seed, fmix32(fmix32(1U * 0x9E3779B9U ^ ctx->variation.line_hash)));
    const double room = result.first_baseline + last.underline_extra - decorationBaselineY(segment);
    // The underline is in the line group's own coordinates, so the box edges 0 and 30 are shifted
    // by the line's x. For a line at x 5 the limits would be -5 and 25.
    const Polyline expected = buildUnderlinePolylines(segment, 0.15, room, -last.x, 30.0 - last.x);
    const std::vector<Element> lastStrokes = last.element.children("path");
    ASSERT_EQ(lastStrokes.size(), 1u);
    EXPECT_EQ(lastStrokes[0].get("d"), polylinePathData(expected));
}

}  // namespace
