// Caret geometry over hand-made engine layout records: stops, wraps,
// selections, vertical moves, ligatures, combining marks and truncation.

#include "templateeditor/StrokeEditLayout.h"

#include <rvtest/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rv::tmpl;
using namespace rv::templateeditor;

namespace {

// One drawn character of a hand-made line: x is its left edge in layout units, and out is its
// position in the source text, not in the drawn text. The ligature test has out 0, 2 and 3, as in
// source_index.
struct GlyphSpec
{
    char32_t c;
    double x;
    std::int32_t out;
};

// Glyphs 5 units apart unless placed; ascent 8, descent 2.
text_engine::PlacementLine strip(
    int firstChar, double baseline, std::uint8_t kind, std::vector<GlyphSpec> glyphs)
{
    text_engine::PlacementLine line;
    line.first_char = firstChar;
    line.end_char = firstChar + static_cast<int>(glyphs.size());
    line.baseline_y = baseline;
    // Kind 1 is read back as a wrapped line and kind 2 as one that is not.
    line.kind = kind;
    line.ascent = 8.0;
    line.descent = 2.0;
    for (const GlyphSpec &g : glyphs)
        line.glyphs.push_back({g.x, 5.0, baseline, 10.0, 1.0, true, g.out});
    return line;
}

// One text entry maps positions 0 to length onto themselves, so composition and text positions
// agree. The length has to equal that of the string handed to StrokeEditLayout: 8 against "abc" is
// reported as invalid.
TemplateCompositionMap plainMap(int length)
{
    TemplateCompositionMap map;
    map.append({0, length, 0, length, CompositionEntry::Text});
    map.setTextLength(length);
    return map;
}

// "ab cd ef" wrapped into three lines at the spaces.
ElementLayout threeLines()
{
    ElementLayout e;
    e.id = "rv-tb-1";
    e.text = U"ab cd ef";
    for (int i = 0; i < 8; ++i) {
        e.source_index.push_back(i);
        e.source_count.push_back(1);
    }
    e.lines = {strip(0, 10, 1, {{U'a', 0, 0}, {U'b', 5, 1}, {U' ', 10, 2}}),
        strip(3, 22, 1, {{U'c', 0, 3}, {U'd', 5, 4}, {U' ', 10, 5}}),
        strip(6, 34, 2, {{U'e', 0, 6}, {U'f', 5, 7}})};
    return e;
}

StrokeEditLayout threeLineLayout()
{
    // Scale 2 with no turn and no origin offset: a stop at 5 units lies at pixel 10.
    return StrokeEditLayout(threeLines(), plainMap(8), QStringLiteral("ab cd ef"), 0, 2.0, 0.0, 0.0);
}

}  // namespace

// Three glyphs give four stops, one at each left edge and one after the last: (10 + 5) * 2 = 30.
// The band is ascent and descent around the baseline: top (10 - 8) * 2 = 4, bottom (10 + 2) * 2 =
// 24.
TEST(StrokeEditLayout, LinesStopsAndBands)
{
    const StrokeEditLayout layout = threeLineLayout();
    EXPECT_TRUE(layout.isValid());
    ASSERT_EQ(layout.lines().size(), 3u);
    const StrokeEditLine &first = layout.lines()[0];
    ASSERT_EQ(first.stops.size(), 4u);
    EXPECT_EQ(first.stops[3].index, 3);
    EXPECT_DOUBLE_EQ(first.stops[3].x, 30.0);
    EXPECT_DOUBLE_EQ(first.top, 4.0);
    EXPECT_DOUBLE_EQ(first.bottom, 24.0);
    EXPECT_TRUE(first.wrapped);
    EXPECT_EQ(first.inkEnd, 2);
    EXPECT_FALSE(layout.lines()[2].wrapped);
    EXPECT_EQ(layout.caretStops(), (std::vector<std::int32_t> {0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// The flag beside the index picks the line: false is the end of the upper line, true the start of
// the lower one. Index 3 alone would name two places on screen.
TEST(StrokeEditLayout, WrapSharedIndexTellsTheTwoLinesApart)
{
    const StrokeEditLayout layout = threeLineLayout();
    EXPECT_EQ(layout.positionAt(0, 3), (StrokeCaretPosition {3, false}));
    EXPECT_EQ(layout.positionAt(1, 0), (StrokeCaretPosition {3, true}));
    EXPECT_EQ(layout.caretRect({3, false}), QRectF(30.0, 4.0, 1.0, 20.0));
    EXPECT_EQ(layout.caretRect({3, true}), QRectF(0.0, 28.0, 1.0, 20.0));
    // End on a wrapped line stops before the space the line wrapped at.
    EXPECT_EQ(layout.lineEnd({1, true}), (StrokeCaretPosition {2, false}));
    EXPECT_EQ(layout.lineEnd({7, true}), (StrokeCaretPosition {8, false}));
    EXPECT_EQ(layout.lineStart({4, true}), (StrokeCaretPosition {3, true}));
    // y 30 falls in the second line's band, 28 to 48, and x 12 is nearest to its stop at 10, index
    // 4.
    EXPECT_EQ(layout.hitTest(12.0, 30.0), (StrokeCaretPosition {4, true}));
    EXPECT_EQ(layout.hitTest(100.0, -50.0), (StrokeCaretPosition {3, false}));
}

TEST(StrokeEditLayout, SelectionAcrossThreeLines)
{
    const StrokeEditLayout layout = threeLineLayout();
    // The ends may come in either order. Each line gets one rectangle, from index 1 at x 10 down
    // to index 7 at x 10, and the trailing spaces are covered, hence 30 and not 20.
    const std::vector<QRectF> rects = layout.rangeRects({7, true}, {1, true});
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRectF(QPointF(10, 4), QPointF(30, 24)));
    EXPECT_EQ(rects[1], QRectF(QPointF(0, 28), QPointF(30, 48)));
    EXPECT_EQ(rects[2], QRectF(QPointF(0, 52), QPointF(10, 72)));
    EXPECT_TRUE(layout.rangeRects({4, true}, {4, true}).empty());
}

TEST(StrokeEditLayout, VerticalMoves)
{
    const StrokeEditLayout layout = threeLineLayout();
    // NaN means that no column is remembered yet; the first move stores the caret's x, 5 * 2 = 10,
    // and the later calls pass it on.
    double x = std::nan("");
    EXPECT_EQ(layout.verticalMove({1, true}, 1, x, false), (StrokeCaretPosition {4, true}));
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_EQ(layout.verticalMove({1, true}, -1, x, false), layout.documentStart());
    // The last argument decides what happens past the first line: false jumps to the start of the
    // text, true stays on the line at the remembered x.
    EXPECT_EQ(layout.verticalMove({1, true}, -1, x, true), (StrokeCaretPosition {1, true}));
    EXPECT_EQ(layout.verticalMove({4, true}, -5, x, true), (StrokeCaretPosition {1, true}));
    EXPECT_EQ(layout.verticalMove({7, true}, 1, x, false), layout.documentEnd());
    EXPECT_EQ(layout.verticalMove({7, true}, 0, x, false), (StrokeCaretPosition {7, true}));
}

TEST(StrokeEditLayout, NoStopInsideOneDrawnCharacterOrAGrapheme)
{
    // A ligature drawn as one character for two code points, then a letter
    // with a combining mark.
    ElementLayout e;
    e.text = U"\uFB01e\u0301";
    // The first drawn character covers two source positions, so the second starts at 2. Index 1
    // lies inside it and index 3 between the letter and its mark, and neither becomes a stop.
    e.source_index = {0, 2, 3};
    e.source_count = {2, 1, 1};
    e.lines = {strip(0, 10, 2, {{U'\uFB01', 0, 0}, {U'e', 5, 2}, {U'\u0301', 10, 3}})};
    const StrokeEditLayout layout(e, plainMap(4), QStringLiteral("fie\u0301"), 0, 1.0, 0.0, 0.0);
    EXPECT_EQ(layout.caretStops(), (std::vector<std::int32_t> {0, 2, 4}));
    std::vector<std::int32_t> stops;
    for (const CaretStop &stop : layout.lines()[0].stops)
        stops.push_back(stop.index);
    EXPECT_EQ(stops, (std::vector<std::int32_t> {0, 2, 4}));
}

// Without a line record, one line is made from the element's own caret values. The origin is taken
// off before scaling: x is (15 - 10) * 2 = 10, top (20 - 3 - 10) * 2 = 14, height (3 + 1) * 2 = 8.
TEST(StrokeEditLayout, EmptyBoxHasOneStopAtItsOrigin)
{
    ElementLayout e;
    e.caret_x = 15.0;
    e.caret_y = 20.0;
    e.ascent = 3.0;
    e.descent = 1.0;
    TemplateCompositionMap map;
    const StrokeEditLayout layout(e, map, QString(), 0, 2.0, 10.0, 10.0);
    ASSERT_EQ(layout.lines().size(), 1u);
    ASSERT_EQ(layout.lines()[0].stops.size(), 1u);
    EXPECT_EQ(layout.caretRect({5, true}), QRectF(10.0, 14.0, 1.0, 8.0));
    EXPECT_EQ(layout.hitTest(-3, 99), (StrokeCaretPosition {0, true}));
}

TEST(StrokeEditLayout, TruncatedTextLocatesToTheLastDrawnStop)
{
    ElementLayout e = threeLines();
    e.lines.pop_back();
    e.truncated = true;
    e.status = text_engine::BlockTruncated;
    e.end_index = 6;
    TemplateCompositionMap map;
    map.append({0, 6, 0, 6, CompositionEntry::Text});
    // The preedit takes 6 to 8 in the composition but no room in the text, so text 6 to 8 sits at
    // 8 to 10. It begins where the drawn part ends and so is not drawn.
    map.append({6, 8, 6, 6, CompositionEntry::Preedit});
    map.append({8, 10, 6, 8, CompositionEntry::Text});
    map.setTextLength(8);
    const StrokeEditLayout layout(e, map, QStringLiteral("ab cd ef"), 0, 1.0, 0.0, 0.0);
    EXPECT_TRUE(layout.truncated());
    EXPECT_EQ(layout.lastDrawnIndex(), 6);
    EXPECT_TRUE(layout.isWithinDrawnText(6));
    EXPECT_FALSE(layout.isWithinDrawnText(7));
    EXPECT_FALSE(layout.isPreeditDrawn());
    EXPECT_EQ(layout.caretRect({8, true}), layout.caretRect({6, true}));
}

// The stops 0 to 8 come from the element and the map, not from the three-character string.
TEST(StrokeEditLayout, TextOfAnotherLengthIsInvalidButKeepsEveryStop)
{
    const StrokeEditLayout layout(threeLines(), plainMap(8), QStringLiteral("abc"), 0, 1.0, 0.0, 0.0);
    EXPECT_FALSE(layout.isValid());
    EXPECT_EQ(layout.caretStops().size(), 9u);
}

TEST(StrokeEditLayout, WarnsOnceWhenTheElementTransformIsNoQuarterTurn)
{
    ElementLayout turned = threeLines();
    // A quarter turn, matching the turn count 1 passed below, so no warning is due.
    turned.block_transform = text_engine::Matrix(0, 1, -1, 0, 50, 0);
    {
        rv::test::MessageCapture capture;
        const StrokeEditLayout layout(turned, plainMap(8), QStringLiteral("ab cd ef"), 1, 1.0, 0.0, 0.0);
        EXPECT_TRUE(capture.messages().isEmpty()) << capture.lines().join('\n').toStdString();
        // Turned boxes start at the box's corner: no origin shift.
        EXPECT_DOUBLE_EQ(layout.lines()[0].stops[1].x, 5.0);
    }
    ElementLayout scaled = threeLines();
    scaled.block_transform = text_engine::Matrix::scale(2.0, 2.0);
    // The capture has to exist before the layout, since the constructor writes the message.
    rv::test::MessageCapture capture;
    const StrokeEditLayout layout(scaled, plainMap(8), QStringLiteral("ab cd ef"), 0, 1.0, 0.0, 0.0);
    ASSERT_EQ(capture.messages().size(), 1);
    const QString message = capture.messages().front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("StrokeEditLayout: element transform")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("is not a turn of 0 degrees"))) << message.toStdString();
    EXPECT_EQ(layout.lines().size(), 3u);
    // The element's own transform is still used after the warning: scale 2 takes (10, 4) to (20,
    // 8).
    const QPointF page = layout.boxToPageTransform().map(QPointF(10.0, 4.0));
    EXPECT_EQ(page, QPointF(20.0, 8.0));
}

TEST(StrokeEditLayout, PreeditCaretFollowsThePreeditGlyphs)
{
    ElementLayout e;
    e.text = U"axyb";
    e.source_index = {0, 1, 2, 3};
    e.source_count = {1, 1, 1, 1};
    e.lines = {strip(0, 10, 2, {{U'a', 0, 0}, {U'x', 5, 1}, {U'y', 10, 2}, {U'b', 15, 3}})};
    TemplateCompositionMap map;
    map.append({0, 1, 0, 1, CompositionEntry::Text});
    map.append({1, 3, 1, 1, CompositionEntry::Preedit});
    map.append({3, 4, 1, 2, CompositionEntry::Text});
    map.setTextLength(2);
    const StrokeEditLayout layout(e, map, QStringLiteral("ab"), 0, 1.0, 0.0, 0.0);
    ASSERT_EQ(layout.preeditGlyphs().size(), 2u);
    // The second argument counts into the preedit: 0 is before x at 5, 1 before y at 10, and 9 is
    // held at the preedit's end at 15.
    EXPECT_EQ(layout.preeditCaretRect(1, 0).x(), 5.0);
    EXPECT_EQ(layout.preeditCaretRect(1, 1).x(), 10.0);
    EXPECT_EQ(layout.preeditCaretRect(1, 9).x(), 15.0);
    EXPECT_TRUE(layout.isPreeditDrawn());
}
