/*
 * Checks how text is cut into paragraphs and lines, placed in a box and measured. A test builds a
 * config with block, runs it through flow, which draws into the shared document_, and reads the
 * returned lines, metrics and word count. The expected numbers follow from 10 px text with 12.5 px
 * lines. Drawn groups add up in document_ over several calls, so a test that counts them must do
 * so before it flows again, or start with a fresh document.
 */
#include "FlowedText.h"
#include "BlockLayoutFixture.h"
#include "text_engine/LayoutEntry.h"
#include "text_engine/WordBreaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;

namespace {

using Lines = std::vector<std::string>;

class FlowedTextTest : public BlockLayoutFixture
{
protected:
    void SetUp() override
    {
        BlockLayoutFixture::SetUp();
        settings_.report_metrics = true;
    }

    LayoutResult flow(const TextLayoutConfig &config, TextHandling handling = FlowRegion)
    {
        auto ctx = context();
        return layoutFlow(*ctx, document_, config, handling);
    }

    std::size_t rootGroups() const { return document_.root().children("g").size(); }
};

TEST(SplitParagraphs, EveryBreakEndsAParagraph)
{
    struct Case
    {
        std::u32string text;
        std::vector<std::u32string> plain;
        std::vector<std::u32string> kept;
    };
    // A break ends the paragraph before it, so a final one opens no new paragraph, while empty
    // text still gives one empty paragraph. A carriage return and line feed together count as a
    // single break. The kept parts joined together give the input back.
    const Case cases[] = {
        {U"", {U""}, {U""}},
        {U"\n", {U""}, {U"\n"}},
        {U"a\n", {U"a"}, {U"a\n"}},
        {U"a\n\nb", {U"a", U"", U"b"}, {U"a\n", U"\n", U"b"}},
        {U"a\r\nb\rc", {U"a", U"b", U"c"}, {U"a\r\n", U"b\r", U"c"}},
        {U"a\u2028b\u0085c\u000Bd", {U"a", U"b", U"c", U"d"}, {U"a\u2028", U"b\u0085", U"c\u000B", U"d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(encodeUtf8(c.text));
        EXPECT_EQ(splitParagraphs(c.text, false), c.plain);
        EXPECT_EQ(splitParagraphs(c.text, true), c.kept);
    }
}

// Letters are 5 px and blanks 2.5 px wide, so the box widths below decide
// exactly which words still fit.
TEST_F(FlowedTextTest, LinesBreakWhereTheWordsEnd)
{
    struct Case
    {
        std::string text;
        double width;
        Lines lines;
    };
    // The last case shows that blanks at a line's end may hang over: 10 + 2 × 2.5 = 15 px stay on
    // a 12 px line. The no-break space holds a and b together, while a hyphen or a parenthesis
    // opens a place to break.
    const Case cases[] = {
        {"well-known", 30.0, {"well-", "known"}},
        {"f(x)y", 16.0, {"f", "(x)", "y"}},
        {"a\xC2\xA0"
         "b c",
            16.0,
            {"a\xC2\xA0"
             "b ",
                "c"}},
        {"ab cd", 30.0, {"ab cd"}},
        {"ab  cd", 12.0, {"ab  ", "cd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayoutConfig config = block(c.text, c.width);
        const LayoutResult result = flow(config);
        EXPECT_EQ(lineTexts(config, result.metrics), c.lines);
        EXPECT_EQ(result.lines.size(), c.lines.size());
    }
}

TEST_F(FlowedTextTest, AWordWiderThanTheBoxGetsItsOwnSqueezedLine)
{
    // abcdef needs 30 px and the box has 26, so it goes to its own line and has to shrink to 26 /
    // 30, about 0.87, or less. The line before it keeps its full width.
    const TextLayoutConfig config = block("ab abcdef", 26.0);
    const LayoutResult result = flow(config);
    ASSERT_EQ(lineTexts(config, result.metrics), (Lines {"ab ", "abcdef"}));
    const GlyphMetrics &last = result.metrics[1].glyphs.back();
    EXPECT_LT(last.squeeze, 1.0);
    EXPECT_LE(last.x + last.advance, 26.0);
    EXPECT_DOUBLE_EQ(result.metrics[0].glyphs[0].squeeze, 1.0);
}

TEST_F(FlowedTextTest, AnEmptyParagraphTakesItsStylesAlternateLineHeight)
{
    TextLayoutConfig config = block("a\n\nb", 100.0);
    // Index 2 is the second line feed, which belongs to the empty paragraph. 20 × 1.5 gives that
    // paragraph 30 px in place of the usual 12.5.
    config.chars[2].line_height_size = 20.0;
    config.chars[2].line_height_alt = 1.5;
    const LayoutResult result = flow(config);
    ASSERT_EQ(result.metrics.size(), 3u);
    EXPECT_EQ(result.metrics[1].empty, 1);
    EXPECT_EQ(result.metrics[1].first_char, 2u);
    EXPECT_DOUBLE_EQ(result.metrics[1].height, 30.0);
    EXPECT_EQ(result.metrics[0].kind, 0);
    EXPECT_EQ(result.metrics[2].kind, 2);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(result.lines[1].bottom - result.lines[0].bottom, 30.0 + 12.5);
    EXPECT_DOUBLE_EQ(result.height, 12.5 + 30.0 + 12.5);
}

TEST_F(FlowedTextTest, LineBoxesUseTheAlternateHeightInFlowRegions)
{
    TextLayoutConfig config = block("ab", 100.0);
    // One marked character is enough to raise the whole line from 12.5 to 34 px, and only in a
    // flow region: ShapeInside ignores the mark.
    config.chars.back().use_alt_line_height = true;
    config.chars.back().line_height_size = 24.0;
    // H = 1.25 × 24 + |24 − 10| / 3.5, baseline 0.5 H − 10 / 8 − 24 / 7.
    const double alternate = 30.0 + 4.0;
    EXPECT_DOUBLE_EQ(flow(config, FlowRegion).height, alternate);
    EXPECT_DOUBLE_EQ(flow(config, FlowRegion).first_baseline, 0.5 * alternate - 1.25 - 24.0 / 7.0);
    EXPECT_DOUBLE_EQ(flow(config, ShapeInside).height, 12.5);
    EXPECT_DOUBLE_EQ(flow(config, ShapeInside).first_baseline, 6.25 - 10.0 / 6.0);
}

TEST_F(FlowedTextTest, AlignmentPlacesEachLineInTheBox)
{
    // The text is 22.5 px wide, which leaves 77.5 px: half of that goes to the left of a centred
    // line, all of it when the line sits at the far end.
    for (const auto &[anchor, x] : {std::pair {0, 0.0}, {1, 38.75}, {2, 77.5}}) {
        TextLayoutConfig config = block("ab cd", 100.0);
        for (CharStyle &style : config.chars)
            style.anchor = static_cast<std::uint8_t>(anchor);
        const LayoutResult result = flow(config);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(result.lines[0].x, x) << anchor;
        EXPECT_DOUBLE_EQ(result.width, 22.5);
    }
}

TEST_F(FlowedTextTest, HideDropsEveryLinePastTheBoxBottom)
{
    const TextLayoutConfig tall = [&] {
        // Two words need 22.5 px, so a 16 px box takes one per line. Two lines end at 25 px, the
        // third at 37.5 and so past the bottom at 30.
        TextLayoutConfig config = block("aa bb cc dd", 16.0, 30.0);
        config.overflow = OverflowHide;
        return config;
    }();
    const LayoutResult cut = flow(tall);
    EXPECT_EQ(lineTexts(tall, cut.metrics), (Lines {"aa ", "bb "}));
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(rootGroups(), 2u);

    TextLayoutConfig low = tall;
    // Hiding drops even the first line when it does not fit, unlike flow-on. words_fitting is -1
    // here, which is no count.
    low.height = 5.0;
    const LayoutResult none = flow(low);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.truncated);
    EXPECT_EQ(none.words_fitting, -1);
}

TEST_F(FlowedTextTest, FlowOnCountsTheWordsThatFit)
{
    struct Case
    {
        std::string text;
        double height;
        std::int32_t policy;
        int words;
        Lines lines;
    };
    // Three lines end at 37.5 px and a fourth at 50, so a 45 px box holds three. With policy 1 the
    // kept part then ends before cc, because the paragraph that starts there does not fit whole.
    const Case cases[] = {
        // The first line is kept even when it alone passes the bottom.
        {"aa bb cc dd", 5.0, 0, 1, {"aa "}},
        {"aa bb cc dd", 30.0, 0, 2, {"aa ", "bb "}},
        {"aa bb cc dd", 100.0, 0, 4, {"aa ", "bb ", "cc ", "dd"}},
        // Policy 1 goes back to the paragraph start when words remain before it.
        {"aa bb\ncc dd ee", 45.0, 0, 3, {"aa ", "bb", "cc "}},
        {"aa bb\ncc dd ee", 45.0, 1, 2, {"aa ", "bb"}},
        // Not possible in the first paragraph: policy 2 goes back one line.
        {"aa bb cc dd", 30.0, 1, 2, {"aa ", "bb "}},
        {"aa bb cc dd", 30.0, 2, 1, {"aa "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.height) + " / " + std::to_string(c.policy));
        // Starts empty in each round, since rootGroups would otherwise also count the groups of
        // earlier cases.
        document_ = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        settings_.break_policy = c.policy;
        TextLayoutConfig config = block(c.text, 16.0, c.height);
        config.overflow = OverflowFlowOn;
        const LayoutResult result = flow(config);
        EXPECT_EQ(result.words_fitting, c.words);
        EXPECT_FALSE(result.truncated);
        EXPECT_EQ(lineTexts(config, result.metrics), c.lines);
        EXPECT_EQ(result.lines.size(), c.lines.size());
        EXPECT_EQ(rootGroups(), c.lines.size());
    }
}

// Whatever the text and the break policy, the words after the count that fit
// are exactly the words left after the last kept line, so text resumed at
// that word in another box continues where this one stopped.
TEST_F(FlowedTextTest, TheWordsThatFitEndWhereTheKeptLinesEnd)
{
    const std::string pieces[]
        = {"ab", "c", " ", " ", "-", "(x)", "[", "}", "\n", "\xC2\xA0", "well-", "abcdefghij"};
    std::uint32_t state = 99;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        // The unsigned product wraps by definition. The low bits of such a sequence repeat after a
        // few steps, and the lowest one simply alternates, so they are shifted out.
        return state >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::uint32_t length = 1 + next() % 30;
        for (std::uint32_t i = 0; i < length; ++i)
            text += pieces[next() % std::size(pieces)];
        settings_.break_policy = static_cast<std::int32_t>(round % 3);
        SCOPED_TRACE(testing::PrintToString(text) + " policy " + std::to_string(settings_.break_policy));
        // Three 12.5 px lines fit into 40, and abcdefghij with its 50 px is wider than the box, so
        // squeezed lines come up as well.
        TextLayoutConfig config = block(text, 22.0, 40.0);
        config.overflow = OverflowFlowOn;
        const LayoutResult result = flow(config);
        const std::vector<std::string> all = splitWords(text);
        // Both bounds are checked before the count serves as an iterator offset. The lower one
        // goes first, because a negative value would turn into a huge size_t.
        ASSERT_GE(result.words_fitting, 0);
        ASSERT_LE(static_cast<std::size_t>(result.words_fitting), all.size());
        std::size_t keptEnd = 0;
        for (const LineMetrics &line : result.metrics)
            keptEnd = std::max<std::size_t>(keptEnd, line.end_char);
        // end_char counts code points, not bytes, and the no-break space takes two bytes in UTF-8,
        // so the text is cut in its decoded form.
        const std::u32string decoded = decodeUtf8(text);
        const std::vector<std::string> rest = splitWords(encodeUtf8(decoded.substr(keptEnd)));
        EXPECT_EQ(rest, std::vector<std::string>(all.begin() + result.words_fitting, all.end()));
    }
}

TEST_F(FlowedTextTest, MetricsDescribeEachLineAndGlyph)
{
    TextLayoutConfig config = block("ab c\n", 100.0);
    // Only c is 20 px: it advances 10 instead of 5, and the ascent and descent of the line follow
    // this largest size.
    config.chars[3].font_size = 20.0;
    const LayoutResult result = flow(config, ShapeInside);
    ASSERT_EQ(result.metrics.size(), 2u);
    const LineMetrics &line = result.metrics[0];
    EXPECT_EQ(line.kind, 0);
    EXPECT_EQ(line.end_char, 4u);
    EXPECT_DOUBLE_EQ(line.ascent, 0.8 * 20.0);
    EXPECT_DOUBLE_EQ(line.descent, -0.2 * 20.0);
    ASSERT_EQ(line.glyphs.size(), 4u);
    const double x[] = {0.0, 5.0, 10.0, 12.5};
    const double advance[] = {5.0, 5.0, 2.5, 10.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(line.glyphs[i].x, x[i]) << i;
        EXPECT_DOUBLE_EQ(line.glyphs[i].advance, advance[i]) << i;
        EXPECT_EQ(line.glyphs[i].drawn, i != 2) << i;
    }
    // The text ends in a break: an empty last line after it.
    EXPECT_EQ(result.metrics[1].kind, 2);
    EXPECT_EQ(result.metrics[1].first_char, 5u);
    // The empty last line lies below result.height, which does not include it.
    EXPECT_DOUBLE_EQ(result.metrics[1].bottom, result.height + 12.5);

    // In a flow region the closing line feed adds no empty line.
    EXPECT_EQ(flow(config, FlowRegion).metrics.size(), 1u);
    settings_.report_metrics = false;
    EXPECT_TRUE(flow(config, ShapeInside).metrics.empty());
}

}  // namespace
