/*
 * Checks what the document walk reports for flowed text: the box, the handling, the text and the
 * style of its characters. A test sends a small SVG fragment through the walk, mostly by way of
 * only, and reads the config of the single block left in blocks_. The walk works with settings_,
 * so a test changes them before it calls only.
 */
#include "TraversalFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

class FlowRegionsTest : public TraversalFixture
{
protected:
    // The reference points into blocks_, so finish with it before the next call. ASSERT_EQ cannot
    // be used in a function that returns a value; a wrong count is recorded with EXPECT_EQ
    // instead, and an empty block is returned when there is nothing to index.
    const RecordedBlock &only(const std::string &body)
    {
        walk(svg(body));
        EXPECT_EQ(blocks_.size(), 1u);
        static const RecordedBlock empty;
        return blocks_.empty() ? empty : blocks_[0];
    }

    static void expectBox(const TextLayoutConfig &config, double width, double height, double x, double y)
    {
        EXPECT_DOUBLE_EQ(config.width, width);
        EXPECT_DOUBLE_EQ(config.height, height);
        EXPECT_DOUBLE_EQ(config.x, x);
        EXPECT_DOUBLE_EQ(config.y, y);
    }
};

TEST_F(FlowRegionsTest, BoxComesFromTheFirstRectOfTheFirstRegion)
{
    expectBox(only("<flowRoot x='7' y='8'><flowPara>a</flowPara></flowRoot>").config, 100, 100, 7, 8);
    // The circle is passed over and the first rect wins: 30mm counts as 30, the unit dropped, the
    // transform has no effect, and 1, 2 replace the root's 7, 8.
    expectBox(only("<flowRoot x='7' y='8'><flowRegion><circle r='5'/>"
                   "<rect x='1' y='2' width='30mm' height='40' transform='scale(9)'/></flowRegion>"
                   "<flowRegion><rect width='1' height='1'/></flowRegion>"
                   "<flowRegionExclude><rect width='2' height='2'/>out</flowRegionExclude>"
                   "<flowPara>a</flowPara></flowRoot>")
                  .config,
        30, 40, 1, 2);
    EXPECT_EQ(blocks_[0].config.text, "a\n");
    // Missing values are filled one by one: height falls back to 100, x to the root's 7, y to 0.
    expectBox(
        only("<flowRoot x='7'><flowRegion><rect width='30'/></flowRegion><flowPara>a</flowPara></flowRoot>")
            .config,
        30, 100, 7, 0);
}

TEST_F(FlowRegionsTest, RegionSizeWithoutANumberLeavesTheWalk)
{
    // An absent height became 100 in the test above, but a size that is present and holds no
    // number throws, and walk lets the exception through.
    EXPECT_THROW(walk(svg("<flowRoot><flowRegion><rect width='wide'/></flowRegion>"
                          "<flowPara>a</flowPara></flowRoot>")),
        std::invalid_argument);
}

TEST_F(FlowRegionsTest, ParagraphsEndWithALineFeed)
{
    const RecordedBlock &block
        = only("<flowRoot>\n <flowPara>ab</flowPara>\n <flowPara>c<flowSpan>d</flowSpan>e"
               "</flowPara>\n</flowRoot>");
    EXPECT_EQ(block.handling, FlowRegion);
    EXPECT_EQ(block.config.text, "ab\ncde\n");
    EXPECT_EQ(block.config.chars.size(), 7u);

    EXPECT_EQ(
        only("<flowRoot><flowPara>ab</flowPara><flowPara>cd</flowPara></flowRoot>").config.chars.size(), 6u);
}

TEST_F(FlowRegionsTest, SourceMapTiesRewrittenCharactersToTheDocument)
{
    settings_.report_metrics = true;
    // The braces and the backslash, source positions 1 to 5, become one backslash with count 5.
    // The word joiner after it (U+2060) has no source of its own: it gets count 0 and the next
    // position, 6, which b shares.
    const TextLayoutConfig &config = only("<flowRoot><flowPara>a{{\\}}b</flowPara></flowRoot>").config;
    EXPECT_EQ(config.text,
        "a\\\xE2\x81\xA0"
        "b\n");
    EXPECT_EQ(config.source_index, (std::vector<std::int32_t> {0, 1, 6, 6, 7}));
    EXPECT_EQ(config.source_count, (std::vector<std::int32_t> {1, 5, 0, 1, 1}));
    EXPECT_EQ(config.chars.size(), 5u);
}

TEST_F(FlowRegionsTest, StylesOfParagraphsSpansAndTails)
{
    const TextLayoutConfig &config
        = only("<flowRoot style='font-size:12px;line-height:2;text-align:center'>"
               "<flowPara style='font-size:20px;text-decoration:underline'>a"
               "<flowSpan style='baseline-shift:super;line-height:3'>b</flowSpan>c</flowPara></flowRoot>")
              .config;
    EXPECT_EQ(config.anchor, 1);
    ASSERT_EQ(config.chars.size(), 4u);
    const CharStyle &a = config.chars[0];
    EXPECT_DOUBLE_EQ(a.font_size, 20.0);
    EXPECT_EQ(a.anchor, 1);
    EXPECT_DOUBLE_EQ(a.line_height, 2.0);
    // The size that goes with the line height is the root's 12, where the line height is declared,
    // not the paragraph's 20.
    EXPECT_DOUBLE_EQ(a.line_height_size, 12.0);
    EXPECT_DOUBLE_EQ(a.line_height_alt, 2.0);
    EXPECT_TRUE(a.use_alt_line_height);
    EXPECT_TRUE(a.underline);
    const CharStyle &b = config.chars[1];
    EXPECT_DOUBLE_EQ(b.baseline_shift, 8.0 / 20.0);
    EXPECT_DOUBLE_EQ(b.line_height, 3.0);
    EXPECT_FALSE(b.use_alt_line_height);
    // The span's tail: the paragraph's size and line height, the span's alt values.
    const CharStyle &c = config.chars[2];
    EXPECT_DOUBLE_EQ(c.font_size, 20.0);
    EXPECT_DOUBLE_EQ(c.baseline_shift, 0.0);
    EXPECT_DOUBLE_EQ(c.line_height, 2.0);
    EXPECT_FALSE(c.use_alt_line_height);
    EXPECT_TRUE(c.underline);
    // The paragraph's line feed comes after its underline has closed.
    EXPECT_FALSE(config.chars[3].underline);
    EXPECT_DOUBLE_EQ(config.chars[3].font_size, 20.0);
}

TEST_F(FlowRegionsTest, ShapeInsideTakesOnlyALocalReference)
{
    // Quotes are optional and need not match, but url( must come first and in lower case, # must
    // follow directly, and the closing parenthesis must be there. An empty id means no target.
    const std::pair<const char *, const char *> cases[] = {
        {"url(#r)", "r"},
        {"url('#r')", "r"},
        {"url(\"#r\")", "r"},
        {"url('#r)", "r"},
        {"url(r)", ""},
        {"url( #r )", ""},
        {"URL(#r)", ""},
        {" url(#r)", ""},
        {"url(#r", ""},
        {"", ""},
    };
    for (const auto &[value, id] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(shapeInsideTarget(value), id);
    }
}

TEST_F(FlowRegionsTest, Svg2TextFlowsIntoItsRectangle)
{
    const std::string rects = "<defs><rect id='r' x='3' width='50'/><rect id='nw' height='5'/>"
                              "<circle id='c' r='4'/></defs>";
    // Nested tspans add their text, while other is left out with its whole subtree; the f after it
    // still counts. Width and x come from the rect, height is the default 100, and y is the text's
    // 9.
    const RecordedBlock &block = only(rects
        + "<text y='9' style='shape-inside:url(#r)'>a<tspan>b<tspan>c</tspan>"
          "</tspan><other>d<x>e</x></other>f</text>");
    EXPECT_EQ(block.handling, ShapeInside);
    EXPECT_EQ(block.config.text, "abcdf");
    expectBox(block.config, 50, 100, 3, 9);

    // A rect without a width, another shape and an unknown id end alike: point text with the
    // default size at the text's own x.
    for (const char *target : {"nw", "c", "missing"}) {
        SCOPED_TRACE(target);
        const RecordedBlock &point
            = only(rects + "<text x='2' style='shape-inside:url(#" + target + ")'>a</text>");
        EXPECT_EQ(point.handling, PointText);
        expectBox(point.config, 100, 100, 2, 0);
    }

    settings_.reflow_svg2 = false;
    EXPECT_EQ(only(rects + "<text style='shape-inside:url(#r)'>a</text>").handling, PointText);
}

}  // namespace
