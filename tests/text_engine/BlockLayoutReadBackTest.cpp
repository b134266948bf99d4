// A flowed block in a built-in font, laid out into a document, written out
// and read back by the application's SVG parser: one stroked, unfilled shape
// per drawn glyph, all inside the box.

#include "base/NumberText.h"
#include "gcodecore/svg/SvgImage.h"
#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/LayoutEntry.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_engine;

namespace {

// Counts the drawn glyphs three ways, by the context's own counter, by the path elements in the
// document and by the shapes the parser returns, and expects all three to agree.
TEST(BlockLayoutReadBack, EveryDrawnGlyphIsOneOpenStrokedShapeInsideTheBox)
{
    FontRegistry registry(TEXT_ENGINE_SVG_FONTS_DIR);
    registry.scan();
    const std::int32_t font = registry.fontIndex("HersheySans1");
    // The cast turns a negative index into a very large one, -1 into 4294967295, so the lookup
    // decides here whether the font is there.
    ASSERT_NE(registry.fontAt(static_cast<std::uint32_t>(font)), nullptr);

    // Size and viewBox agree, so one user unit is one pixel and the parser's bounds can be
    // compared directly with the layout's numbers.
    Document document = Document::parse(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\"/>");
    StrokeTarget target;
    target.document = &document;
    RenderSettings settings;
    // Defects are on, with a fixed seed to keep the run repeatable.
    settings.enable_defects = true;
    settings.rand_seed = 7;
    LayoutContext context(&registry, &target, &settings, 3);

    TextLayoutConfig block;
    block.text = "The quick brown fox jumps over the lazy dog; (well-known) words, wrapped.\n\nA second one.";
    block.width = 120.0;
    CharStyle style;
    style.font_id = font;
    style.font_size = 12.0;
    style.line_height_size = 12.0;
    // The byte count serves as the character count only because this text is plain ASCII.
    block.chars.assign(block.text.size(), style);
    const LayoutResult result = layoutText(context, document, block, FlowRegion, 1.0);
    // Unwrapped, the text has three lines at most, the blank one included, so four or more show
    // that it was wrapped.
    ASSERT_GE(result.lines.size(), 4u);

    // Placed the way the render places a flowed block at the origin.
    for (const LayoutLine &line : result.lines) {
        // An Element is a handle: attributes set on this copy land in the document that is written
        // out below.
        Element group = line.element;
        std::string transform = "translate(";
        rv::base::appendNumber(transform, line.x);
        transform += ',';
        rv::base::appendNumber(transform, line.bottom - result.first_baseline);
        group.set("transform", transform + ")");
        group.set("style", "fill:none;stroke:#000000");
    }
    const std::string svg = document.to_string();
    const std::size_t drawn = static_cast<std::size_t>(context.paths_emitted);
    EXPECT_EQ(document.root().find_elements("path").size(), drawn);
    // The text has 73 characters that are not blanks. The lower limit keeps the equal counts from
    // passing on a nearly empty drawing.
    EXPECT_GT(drawn, 60u);

    rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(svg, "px", 96.0f);
    ASSERT_NE(image, nullptr);
    std::size_t shapes = 0;
    for (const rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next) {
        ++shapes;
        EXPECT_EQ(shape->stroke.type, rvsvgcore::NSVG_PAINT_COLOR);
        EXPECT_EQ(shape->fill.type, rvsvgcore::NSVG_PAINT_NONE);
        // The bounds are ordered min x, min y, max x, max y. The box is 120 wide and as high as
        // the layout says, with half a unit of slack sideways and one unit up and down.
        EXPECT_GE(shape->bounds[0], -0.5f);
        EXPECT_LE(shape->bounds[2], 120.5f);
        EXPECT_GE(shape->bounds[1], -1.0f);
        EXPECT_LE(shape->bounds[3], static_cast<float>(result.height) + 1.0f);
    }
    EXPECT_EQ(shapes, drawn);
    rvsvgcore::nsvgDelete(image);
}

}  // namespace
