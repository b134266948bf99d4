/*
 * Walks small SVG fragments and checks the text blocks that the traversal collects. The fixture's
 * walk() leaves the blocks in blocks_ and the elements passed on in hooked_, and each block's
 * config holds one CharStyle per character. The tests read position, style and the traverser's
 * flags from there. A reference returned by only() points into blocks_, so it must not be kept
 * across another walk.
 */
#include "TraversalFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;

namespace {

class PointRunsTest : public TraversalFixture
{
protected:
    const TextLayoutConfig &only(const std::string &body)
    {
        walk(svg(body));
        EXPECT_EQ(blocks_.size(), 1u);
        // Static, so that the returned reference stays valid when no block was collected. The
        // count check above isn't fatal, and the test goes on with this empty config.
        static const TextLayoutConfig empty;
        return blocks_.empty() ? empty : blocks_[0].config;
    }

    static std::vector<double> ys(const TextLayoutConfig &config)
    {
        std::vector<double> values;
        for (const CharStyle &c : config.chars)
            values.push_back(c.y);
        return values;
    }
};

TEST_F(PointRunsTest, ReadsTheFirstNumberOfAnXList)
{
    const TextLayoutConfig &config = only("<text x='10 20 30' y='5'>ab</text>");
    ASSERT_EQ(config.chars.size(), 2u);
    EXPECT_DOUBLE_EQ(config.chars[0].x, 10.0);
    // The later list entries aren't handed out to the following characters: b gets 10 as well, not
    // 20.
    EXPECT_DOUBLE_EQ(config.chars[1].x, 10.0);
    EXPECT_DOUBLE_EQ(config.chars[1].y, 5.0);
    EXPECT_FALSE(traverser_->skipped_complex_positioning);
}

TEST_F(PointRunsTest, UnreadableXSkipsTheElement)
{
    walk(svg(
        "<text id='t' x='auto'>ab<tspan>c</tspan>d</text><text id='u'>e<tspan x='auto'>f</tspan>g</text>"));
    EXPECT_TRUE(traverser_->skipped_complex_positioning);
    ASSERT_EQ(blocks_.size(), 1u);
    // An unreadable x on the text element drops all of it, d included. On a tspan it drops only
    // the span's own text, and the tail g stays.
    EXPECT_EQ(blocks_[0].config.text, "eg");
    ASSERT_EQ(hooked_.size(), 1u);
    EXPECT_EQ(hooked_[0].get("id"), "t");
}

TEST_F(PointRunsTest, LineTspansStepDownByTheLineHeight)
{
    const TextLayoutConfig &config
        = only("<text y='50' style='font-size:20px;line-height:1.25'>"
               "<tspan sodipodi:role='line'>a</tspan><tspan sodipodi:role='line'>b</tspan>"
               "<tspan sodipodi:role='line'>c</tspan></text>");
    // The step is 20 * 1.25 = 25.
    EXPECT_EQ(ys(config), (std::vector<double> {50.0, 75.0, 100.0}));
}

TEST_F(PointRunsTest, LineBreakFromAMergeMovesLaterCharactersDown)
{
    // The doubled backslash puts a backslash and an r into the SVG text, and the traversal turns
    // the two into one carriage return.
    const TextLayoutConfig &config = only("<text y='10' style='font-size:20px'>ab\\rc</text>");
    EXPECT_EQ(config.text, "ab\rc");
    // Four values, because the break counts as a character. It stays on the old line at 10; only c
    // moves, by 25, which is 1.25 times the font size with no line-height given.
    EXPECT_EQ(ys(config), (std::vector<double> {10.0, 10.0, 10.0, 35.0}));
}

TEST_F(PointRunsTest, DropsTextOnPathAndUnknownChildrenWithTheirTails)
{
    const TextLayoutConfig &config
        = only("<text>a<textPath>b</textPath>c<tspan x='7'>d</tspan>e<other>f</other>g</text>");
    EXPECT_TRUE(traverser_->skipped_text_on_path);
    // c and g are the tails of the dropped children and go with them, while e follows a tspan and
    // stays.
    EXPECT_EQ(config.text, "ade");
    ASSERT_EQ(config.chars.size(), 3u);
    EXPECT_DOUBLE_EQ(config.chars[1].x, 7.0);
    // The tail takes the parent's position again.
    EXPECT_DOUBLE_EQ(config.chars[2].x, 0.0);
}

TEST_F(PointRunsTest, BaselineShiftAndUnderlineFollowTheSpans)
{
    const TextLayoutConfig &config
        = only("<text style='font-size:20px;text-decoration:underline'>a"
               "<tspan style='baseline-shift:super;font-size:10px'>b</tspan>c</text>");
    ASSERT_EQ(config.chars.size(), 3u);
    EXPECT_DOUBLE_EQ(config.chars[0].baseline_shift, 0.0);
    EXPECT_DOUBLE_EQ(config.chars[1].baseline_shift, 0.8);
    EXPECT_DOUBLE_EQ(config.chars[1].font_size, 10.0);
    // The tail after the span is back on the parent's baseline.
    EXPECT_DOUBLE_EQ(config.chars[2].baseline_shift, 0.0);
    for (const CharStyle &c : config.chars)
        EXPECT_TRUE(c.underline);
    // Both are running state of the traverser and must be back at zero after the walk, or the next
    // text would inherit them.
    EXPECT_EQ(traverser_->underline_depth, 0);
    EXPECT_DOUBLE_EQ(traverser_->baseline_shift, 0.0);
}

TEST_F(PointRunsTest, AnchorAndFamilyComeFromTheCascade)
{
    const TextLayoutConfig &config
        = only("<g style='text-anchor:middle;font-family:Nowhere'><text>a</text></g>");
    // 1 stands for middle. The value comes from the enclosing group and is stored for the block
    // and for each character.
    EXPECT_EQ(config.anchor, 1);
    EXPECT_EQ(config.chars[0].anchor, 1);
    EXPECT_EQ(config.family, "Nowhere");
    EXPECT_FALSE(config.chars[0].positioned);
    EXPECT_TRUE(config.source_index.empty());
}

}  // namespace
