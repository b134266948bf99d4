/*
 * Lays out point text from configs built by the fixture and checks both the returned lines and the
 * SVG written into document_. A chunk gives one line in the result and one group in the document,
 * with a path for each drawn glyph. Glyphs of the fixture's font advance by 5 here, which is where
 * the expected widths come from. The remaining tests cover measuring without output and the
 * helpers for anchors and line extents.
 */
#include "PointText.h"
#include "BlockLayoutFixture.h"
#include "text_engine/LayoutEntry.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_engine;

namespace {

class PointTextTest : public BlockLayoutFixture
{
protected:
    LayoutResult layout(const TextLayoutConfig &config)
    {
        auto ctx = context();
        return layoutPointText(*ctx, document_, config, 1.0);
    }

    std::vector<Element> groups() const { return document_.root().children("g"); }
};

TEST_F(PointTextTest, EachCharacterWithItsOwnXIsAChunk)
{
    TextLayoutConfig config = block("abc");
    config.x = 1.0;
    config.y = 7.0;
    // The characters' own x wins over the block's x of 1, giving chunks at 10, 20 and 30; y still
    // comes from the block.
    for (std::size_t i = 0; i < 3; ++i)
        config.chars[i].x = 10.0 * static_cast<double>(i + 1);
    const LayoutResult result = layout(config);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(groups().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(result.lines[i].x, 10.0 * static_cast<double>(i + 1));
        EXPECT_DOUBLE_EQ(result.lines[i].bottom, 7.0);
        EXPECT_DOUBLE_EQ(result.lines[i].height, 12.5);
        EXPECT_EQ(groups()[i].children("path").size(), 1u);
    }
    // The width of the widest chunk, not the distance of 25 from the first chunk's start to the
    // last one's end.
    EXPECT_DOUBLE_EQ(result.width, 5.0);
}

TEST_F(PointTextTest, ALineFeedNeitherDrawsNorMoves)
{
    TextLayoutConfig config = block("a\nb\n");
    config.x = 20.0;
    const LayoutResult result = layout(config);
    ASSERT_EQ(result.lines.size(), 1u);
    const std::vector<Element> paths = groups().at(0).children("path");
    ASSERT_EQ(paths.size(), 2u);
    // The offset is relative to the chunk, which itself starts at 20: b follows a directly at 5,
    // as if the line feed weren't there. The negative scale turns the font's upward y axis into
    // SVG's downward one.
    EXPECT_EQ(paths[1].get("transform"), "matrix(0.01,0,0,-0.01,5,0)");
    EXPECT_DOUBLE_EQ(result.width, 10.0);
    EXPECT_DOUBLE_EQ(result.lines[0].x, 20.0);
}

// The chunk's width ends at its last non-blank glyph, so trailing blanks
// don't move an anchored chunk.
TEST_F(PointTextTest, AnchoringLeavesTrailingBlanksOut)
{
    // Anchors 0, 1 and 2 are start, middle and end. The two glyphs are 10 wide, so the chunk
    // starts at 100, 100 - 5 and 100 - 10; counting the blanks would move the last two further
    // left.
    for (const auto &[anchor, x] : {std::pair {0, 100.0}, {1, 95.0}, {2, 90.0}}) {
        TextLayoutConfig config = block("ab  ");
        config.x = 100.0;
        for (CharStyle &style : config.chars)
            style.anchor = static_cast<std::uint8_t>(anchor);
        const LayoutResult result = layout(config);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(result.lines[0].x, x) << anchor;
        EXPECT_DOUBLE_EQ(result.width, 10.0);
    }
}

TEST_F(PointTextTest, MeasuringWritesNothing)
{
    TextLayoutConfig config = block("ab");
    auto ctx = context();
    // Comparing the serialized document shows that measuring leaves no trace, not even an empty
    // group.
    const std::string before = document_.to_string();
    const LayoutResult result = measureText(*ctx, document_, config, PointText, 1.0);
    EXPECT_EQ(result.lines.size(), 1u);
    // The line is reported with its metrics but has no element behind it.
    EXPECT_FALSE(result.lines[0].element.is_valid());
    EXPECT_EQ(document_.to_string(), before);
    EXPECT_TRUE(result.any_glyph);
}

TEST(PointTextHelpers, AnchorKeywordsAndDefaultLineMetrics)
{
    struct Case
    {
        const char *keyword;
        double offset;
    };
    // Keywords are matched with their case, so "End" counts as unknown, and unknown or empty ones
    // act like start.
    for (const Case &c : {Case {"middle", -5.0}, Case {"center", -5.0}, Case {"end", -10.0},
             Case {"right", -10.0}, Case {"start", 0.0}, Case {"End", 0.0}, Case {"", 0.0}}) {
        EXPECT_DOUBLE_EQ(anchorOffset(c.keyword, 10.0), c.offset) << c.keyword;
    }
    // Without a style the size is taken as 16 and split into 0.8 above and 0.2 below the baseline:
    // 12.8 and 3.2. A style without a known font uses the same split of its own size, so 20 gives
    // 16 and 4.
    const LineExtents none = defaultLineMetrics(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(none.ascent, 12.8);
    EXPECT_DOUBLE_EQ(none.descent, 3.2);
    CharStyle style;
    style.font_size = 20.0;
    const LineExtents unknownFont = defaultLineMetrics(nullptr, &style);
    EXPECT_DOUBLE_EQ(unknownFont.ascent, 16.0);
    EXPECT_DOUBLE_EQ(unknownFont.descent, 4.0);
}

TEST_F(PointTextTest, TheFontsOwnExtentsWhenKnown)
{
    CharStyle style;
    style.font_id = font_;
    style.font_size = 10.0;
    scratch_.write("Tall.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
        "<font-face font-family=\"Tall\" units-per-em=\"1000\" ascent=\"900\" descent=\"-300\"/>"
        "<glyph unicode=\"a\" d=\"M 0 0 L 1 1\"/></font></defs></svg>");
    // Scanned again because Tall.svg was written after the fixture's setup; the index is looked up
    // only after that.
    registry_.scan();
    style.font_id = registry_.fontIndex("Tall");
    const LineExtents tall = defaultLineMetrics(&registry_, &style);
    // 900 / 1000 * 10 = 9. The descent of -300 comes back as a positive distance, 3.
    EXPECT_DOUBLE_EQ(tall.ascent, 9.0);
    EXPECT_DOUBLE_EQ(tall.descent, 3.0);
}

}  // namespace
