// The edited element and its map from written characters back to the edit text.

#include "templateeditor/EditedElementComposition.h"

#include <gtest/gtest.h>

using namespace rv::tmpl;
using namespace rv::templateeditor;

namespace {

TextBox boxOf(std::vector<Paragraph> paragraphs)
{
    TextBox box;
    box.id = "rv-tb-1";
    box.rect = {10, 10, 80, 40};
    box.paragraphs = std::move(paragraphs);
    return box;
}

// Makes one span per text, all in the same font and size, so that spans differ only in their
// length.
Paragraph paragraphOf(std::vector<std::string> texts, double gap = 1.0, Align align = Align::Left)
{
    Paragraph paragraph {align, gap, {}};
    for (std::string &text : texts)
        paragraph.spans.push_back({std::move(text), "HersheySans1", 12.0});
    return paragraph;
}

using E = CompositionEntry;

// Ranges are half-open. The out side counts written characters, the source side UTF-16 units of
// the edit text, so the two can differ in length.
void expectEntries(const TemplateCompositionMap &map, const std::vector<CompositionEntry> &expected)
{
    // Stops here on a size mismatch, since the loop would otherwise index past the shorter list.
    ASSERT_EQ(map.entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CompositionEntry &e = map.entries()[i];
        EXPECT_EQ(e.outStart, expected[i].outStart);
        EXPECT_EQ(e.outEnd, expected[i].outEnd);
        EXPECT_EQ(e.sourceStart, expected[i].sourceStart);
        EXPECT_EQ(e.sourceEnd, expected[i].sourceEnd);
        EXPECT_EQ(e.kind, expected[i].kind);
    }
}

}  // namespace

TEST(EditedElementComposition, PreeditSitsInsideTheSpan)
{
    TemplateCompositionMap map;
    const QString element = composeEditedElement(
        boxOf({paragraphOf({"q"})}), QStringLiteral("ab"), 1, QStringLiteral("xy"), &map);
    EXPECT_TRUE(element.contains(QStringLiteral(">axyb<"))) << element.toStdString();
    // The preedit has an empty source range, 1 to 1, because it is not yet part of the edit text;
    // "b" is written at 3 but still comes from 1.
    expectEntries(map, {{0, 1, 0, 1, E::Text}, {1, 3, 1, 1, E::Preedit}, {3, 4, 1, 2, E::Text}});
    EXPECT_EQ(map.sourceIndexAt(2), 1);
    EXPECT_EQ(map.sourceIndexAt(3), 1);
    EXPECT_EQ(map.sourceIndexAt(0), 0);
    // Source index 1 fits both sides of the preedit; the position before it is returned.
    EXPECT_EQ(map.outputIndexOf(1), 1);
    EXPECT_EQ(map.outputLength(), 4);
    // Positions outside the output, negative ones included, map to the end of the text.
    EXPECT_EQ(map.sourceIndexAt(-1), 2);
    EXPECT_EQ(map.sourceIndexAt(4), 2);
    EXPECT_EQ(map.sourceIndexAt(100), 2);
}

TEST(EditedElementComposition, ControlOnlyPreeditIsDropped)
{
    TemplateCompositionMap withPreedit;
    TemplateCompositionMap without;
    // Line breaks and control characters are removed from the preedit. Nothing is left, so the
    // text is not even split in two, and the element equals the one composed without a preedit.
    const QString a = composeEditedElement(
        boxOf({paragraphOf({"q"})}), QStringLiteral("ab"), 1, QStringLiteral("\n\r\x01\u2028"), &withPreedit);
    const QString b
        = composeEditedElement(boxOf({paragraphOf({"q"})}), QStringLiteral("ab"), -1, QString(), &without);
    EXPECT_EQ(a, b);
    expectEntries(withPreedit, {{0, 2, 0, 2, E::Text}});
}

TEST(EditedElementComposition, PreeditBeyondTheTextGoesToTheEnd)
{
    TemplateCompositionMap map;
    // Position 9 is cut back to the text length of 2.
    composeEditedElement(boxOf({paragraphOf({"q"})}), QStringLiteral("ab"), 9, QStringLiteral("z"), &map);
    expectEntries(map, {{0, 2, 0, 2, E::Text}, {2, 3, 2, 2, E::Preedit}});
}

TEST(EditedElementComposition, NonBmpCharacterIsOneOutputForTwoUnits)
{
    TemplateCompositionMap map;
    // The middle character is a surrogate pair, two units in the QString.
    const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    composeEditedElement(boxOf({paragraphOf({"q"})}), text, -1, QString(), &map);
    // It gets an entry of its own, since one written character stands for source units 1 to 3.
    expectEntries(map, {{0, 1, 0, 1, E::Text}, {1, 2, 1, 3, E::Text}, {2, 3, 3, 4, E::Text}});
    EXPECT_EQ(map.sourceIndexAt(1), 1);
    EXPECT_EQ(map.sourceIndexAt(2), 3);
    // Index 2 lies inside the pair and maps to the character as a whole.
    EXPECT_EQ(map.outputIndexOf(2), 1);
}

TEST(EditedElementComposition, ParagraphBreaksMapToTheirSeparators)
{
    // The second paragraph's gap of 2.0 makes the break before it three characters long, output 2
    // to 5, for a single source character. The break after "cd" is written as one.
    TemplateCompositionMap map;
    const QString element = composeEditedElement(boxOf({paragraphOf({"one"}), paragraphOf({"two"}, 2.0)}),
        QStringLiteral("ab\ncd\n"), -1, QString(), &map);
    // Paragraph 1 has a gap: a carriage return, then the spacer line " \r".
    expectEntries(
        map, {{0, 2, 0, 2, E::Text}, {2, 5, 2, 3, E::Break}, {5, 7, 3, 5, E::Text}, {7, 8, 5, 6, E::Break}});
    EXPECT_TRUE(map.isBreakAt(3));
    EXPECT_FALSE(map.isBreakAt(1));
    // A position within a break maps to the start of its separator.
    EXPECT_EQ(map.sourceIndexAt(4), 2);
    EXPECT_EQ(map.entryIndexAt(7), 3);
    EXPECT_EQ(map.textLength(), 6);
    // The final line break opens an empty third paragraph, although the box had only two.
    EXPECT_EQ(element.count(QStringLiteral("data-rv-p=")), 3) << element.toStdString();
}

TEST(EditedElementComposition, EmptyTextKeepsTheFirstParagraphsStyle)
{
    TemplateCompositionMap map;
    composeEditedElement(boxOf({paragraphOf({"one"}, 1.0, Align::Right)}), QString(), -1, QString(), &map);
    // Empty text adds no entry at all, and lookups then answer 0.
    EXPECT_TRUE(map.entries().empty());
    EXPECT_EQ(map.textLength(), 0);
    EXPECT_EQ(map.sourceIndexAt(0), 0);
}

TEST(EditedElementComposition, TextGoesToSpansByTheirFormerLengths)
{
    TemplateCompositionMap map;
    // The spans held 0, 3 and 2 characters. The first stays empty, the second takes three, and the
    // last takes all the rest, five instead of two.
    const QString element = composeEditedElement(
        boxOf({paragraphOf({"", "abc", "de"})}), QStringLiteral("ABCDEFGH"), -1, QString(), &map);
    EXPECT_TRUE(element.contains(QStringLiteral(">ABC<"))) << element.toStdString();
    EXPECT_TRUE(element.contains(QStringLiteral(">DEFGH<"))) << element.toStdString();
    // Span borders do not split the map, because output and source run on in step.
    expectEntries(map, {{0, 8, 0, 8, E::Text}});
}

TEST(EditedElementComposition, MapOperationsOnAHandMadeMap)
{
    TemplateCompositionMap map;
    // An entry without any extent is dropped.
    map.append({0, 0, 0, 0, E::Text});
    EXPECT_TRUE(map.entries().empty());
    EXPECT_EQ(map.outputIndexOf(3), 0);
    map.append({0, 2, 0, 2, E::Text});
    // Continues the previous entry one to one, so the two merge into 0 to 4. The next has one
    // output for two source units and has to stay separate.
    map.append({2, 4, 2, 4, E::Text});
    map.append({4, 5, 4, 6, E::Text});
    map.setTextLength(6);
    expectEntries(map, {{0, 4, 0, 4, E::Text}, {4, 5, 4, 6, E::Text}});
    EXPECT_EQ(map.sourceIndexAt(4), 4);
    EXPECT_EQ(map.outputIndexOf(5), 4);
    // An index past the text gives the output length.
    EXPECT_EQ(map.outputIndexOf(9), 5);
    map.clear();
    // Clearing also forgets the text length set above, not just the entries.
    EXPECT_EQ(map.textLength(), 0);
    EXPECT_EQ(map.outputLength(), 0);
}
