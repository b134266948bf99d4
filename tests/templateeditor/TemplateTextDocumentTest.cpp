// The template text document form: loading, reading, normalising, rescaling
// and the repair of pasted foreign formatting, on real QTextDocuments.

#include "templateeditor/TemplateTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rv::tmpl;
using namespace rv::templateeditor;
namespace td = rv::templateeditor::textdoc;

namespace {

// The defaults matter to the tests: at a scale of 1.0 a default span loads at 12 pixels, the size
// several checks expect.
Span span(const std::string &text, const std::string &family = "HersheySans1", double size = 12.0)
{
    return {text, family, size};
}

// A gap of 1.0 is the neutral default, since topMarginFor gives it no top margin.
Paragraph paragraph(std::vector<Span> spans, Align align = Align::Left, double gap = 1.0)
{
    return {align, gap, std::move(spans)};
}

// Family and size both differ from span()'s defaults, so a result of EMSAllure at 14 pt shows that
// the base was used and not a span's own format.
const Span kBase {std::string(), "EMSAllure", 14.0};

}  // namespace

// The pixel size is points times scale, rounded, then raised to at least 1: 12 x 1.5 gives 18,
// while 0.4 would round to 0 and becomes 1. The 2.5 case must give 3, which rules out rounding
// halves to the even neighbour. A negative size also ends at 1.
TEST(TemplateTextDocument, PixelSizeRoundsHalfAwayFromZeroWithAFloorOfOne)
{
    struct Case
    {
        double pt;
        double scale;
        int expected;
    };
    const Case cases[] = {{12.0, 1.5, 18}, {0.5, 1.0, 1}, {0.4, 1.0, 1}, {1.4, 1.0, 1}, {1.5, 1.0, 2},
        {2.5, 1.0, 3}, {-7.0, 1.0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt << " pt at " << c.scale);
        EXPECT_EQ(td::pixelSizeFor(c.pt, c.scale), c.expected);
    }
    // The margin is (gap - 1) x 1.25 x points x scale, so a gap of 1 adds nothing and a gap of 2
    // at 12 pt and scale 2 gives 1 x 1.25 x 12 x 2 = 30.
    EXPECT_DOUBLE_EQ(td::topMarginFor(1.0, 12.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(td::topMarginFor(2.0, 12.0, 2.0), 30.0);
}

// Alignment is passed as an integer. No flags read as 0, centre wins when centre and right are
// both set, and an integer outside the known range, such as 7, falls back to left.
TEST(TemplateTextDocument, AlignmentAndGapReadBack)
{
    EXPECT_EQ(td::fromQtAlignment(Qt::Alignment()), 0);
    EXPECT_EQ(td::fromQtAlignment(Qt::AlignHCenter | Qt::AlignRight), 1);
    EXPECT_EQ(td::fromQtAlignment(Qt::AlignRight), 2);
    EXPECT_EQ(td::toQtAlignment(7), Qt::AlignLeft);
    QTextBlockFormat format;
    // A block without the property reads as 1.0. A negative ratio is kept as stored, but an
    // infinite one is replaced by 1.0, so margins computed from it stay finite.
    EXPECT_DOUBLE_EQ(td::gapRatioOf(format), 1.0);
    format.setProperty(td::kGapProperty, -0.5);
    EXPECT_DOUBLE_EQ(td::gapRatioOf(format), -0.5);
    format.setProperty(td::kGapProperty, std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(td::gapRatioOf(format), 1.0);
}

TEST(TemplateTextDocument, LoadsTheDocumentFormAndReadsItBack)
{
    QTextDocument document;
    const std::vector<Paragraph> paragraphs {
        paragraph({span("Hello "), span("world", "EMSFelix", 18.0)}, Align::Center, 1.5),
        paragraph({span("", "EMSElfin", 9.0)}, Align::Right), paragraph({span("x", "No Such Family", 12.0)})};
    td::loadParagraphs(&document, paragraphs, kBase, 1.5);

    // Loading must leave no undo step, or the user could undo back past the loaded text.
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_DOUBLE_EQ(document.property(td::kPxPerPtProperty).toDouble(), 1.5);
    const QTextBlock first = document.begin();
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    // The size in the margin is that of the paragraph's first span, 12 pt, although the second
    // span is 18 pt: 0.5 x 1.25 x 12 x 1.5 = 11.25.
    EXPECT_DOUBLE_EQ(first.blockFormat().topMargin(), 0.5 * 1.25 * 12.0 * 1.5);
    // Qt splits a block into fragments where the character format changes, so the second fragment
    // is "world".
    QTextBlock::iterator last = first.begin();
    ++last;
    const QTextCharFormat world = last.fragment().charFormat();
    // Qt is given the display family, while the span's own family travels in kFamilyProperty. That
    // is how a family name can survive the round trip whatever font draws it on screen.
    EXPECT_EQ(world.property(QTextFormat::FontFamilies).toStringList(), QStringList {td::kDisplayFamily});
    EXPECT_EQ(world.intProperty(QTextFormat::FontPixelSize), 27);
    EXPECT_FALSE(td::isForeignFormat(world));
    // The empty paragraph keeps its first span's family and size in the block.
    EXPECT_EQ(first.next().charFormat().property(td::kFamilyProperty).toString(), QStringLiteral("EMSElfin"));

    // Spans are normalised before the comparison, because reading may split or pad them
    // differently from the list that was loaded.
    const std::vector<Paragraph> read = td::normalizeParagraphs(td::readParagraphs(&document, kBase), kBase);
    EXPECT_TRUE(td::paragraphsEquivalent(read, paragraphs));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].spans.front().fontFamily, "EMSElfin");
    EXPECT_DOUBLE_EQ(read[1].spans.front().fontSizePt, 9.0);
    // An unknown family is kept by name and not replaced by the base.
    EXPECT_EQ(read[2].spans.front().fontFamily, "No Such Family");
    EXPECT_TRUE(td::readParagraphs(nullptr, kBase).empty());
}

// A QTextDocument holds at least one block, so an empty list comes back as one paragraph with one
// empty span and not as an empty list.
TEST(TemplateTextDocument, EmptyListLoadsOneBlockOfTheBaseSpan)
{
    QTextDocument document;
    td::loadParagraphs(&document, {}, kBase, 1.0);
    const std::vector<Paragraph> read = td::normalizeParagraphs(td::readParagraphs(&document, kBase), kBase);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].spans.size(), 1u);
    EXPECT_EQ(read[0].spans[0].text, "");
    EXPECT_EQ(read[0].spans[0].fontFamily, "EMSAllure");
    EXPECT_DOUBLE_EQ(read[0].spans[0].fontSizePt, 14.0);
}

// Zero, negative, infinite and NaN scales are replaced by 1.0, both in the property stored on the
// document and in the font size: the 12 pt span loads at 12 pixels.
TEST(TemplateTextDocument, UnusableScalesLoadAtOne)
{
    for (const double scale : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(scale);
        QTextDocument document;
        td::loadParagraphs(&document, {paragraph({span("a")})}, kBase, scale);
        EXPECT_DOUBLE_EQ(document.property(td::kPxPerPtProperty).toDouble(), 1.0);
        EXPECT_EQ(
            document.begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 12);
    }
}

// U+2028 breaks a line inside one block, so one loaded paragraph reads back as two. The second
// part inherits the alignment but not the gap: it reads 1.0 although the paragraph was loaded with
// 2.0.
TEST(TemplateTextDocument, LineSeparatorReadsAsAParagraphBreak)
{
    QTextDocument document;
    td::loadParagraphs(&document, {paragraph({span("a\u2028b")}, Align::Right, 2.0)}, kBase, 1.0);
    std::vector<Paragraph> read = td::readParagraphs(&document, kBase);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].spans.front().text, "a");
    EXPECT_EQ(read[1].spans.front().text, "b");
    EXPECT_EQ(read[1].align, Align::Right);
    EXPECT_DOUBLE_EQ(read[1].gapBeforeRatio, 1.0);

    // A separator at the very end still opens a paragraph, which holds one empty span so that its
    // format is not lost.
    td::loadParagraphs(&document, {paragraph({span("a\u2028")})}, kBase, 1.0);
    read = td::readParagraphs(&document, kBase);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(read[1].spans.size(), 1u);
    EXPECT_EQ(read[1].spans[0].text, "");
}

TEST(TemplateTextDocument, NormalisingMergesSpansWithinATolerance)
{
    // Empty spans are dropped first, which makes "ab" and "cd" neighbours. Their sizes differ by
    // 0.0005 pt, within the tolerance, so they merge and the first one's 12.0 is kept.
    std::vector<Paragraph> merged = td::normalizeParagraphs(
        {paragraph(
            {span("", "A", 8.0), span("ab", "F", 12.0), span("", "B", 9.0), span("cd", "F", 12.0005)})},
        kBase);
    ASSERT_EQ(merged[0].spans.size(), 1u);
    EXPECT_EQ(merged[0].spans[0].text, "abcd");
    EXPECT_DOUBLE_EQ(merged[0].spans[0].fontSizePt, 12.0);

    // A difference of 0.002 pt is beyond the tolerance, so the spans stay apart.
    const std::vector<Paragraph> apart
        = td::normalizeParagraphs({paragraph({span("ab", "F", 12.0), span("cd", "F", 12.002)})}, kBase);
    EXPECT_EQ(apart[0].spans.size(), 2u);

    // With nothing but empty spans the first is kept for its format; with no spans at all the base
    // span fills in.
    const std::vector<Paragraph> empty
        = td::normalizeParagraphs({paragraph({span("", "A", 8.0), span("", "B", 9.0)})}, kBase);
    ASSERT_EQ(empty[0].spans.size(), 1u);
    EXPECT_EQ(empty[0].spans[0].fontFamily, "A");
    EXPECT_EQ(td::normalizeParagraphs({paragraph({})}, kBase)[0].spans[0].fontFamily, "EMSAllure");
}

TEST(TemplateTextDocument, EquivalenceToleratesTinyGapDifferences)
{
    const auto withGap
        = [](double gap) { return std::vector<Paragraph> {paragraph({span("a")}, Align::Left, gap)}; };
    // Gaps 0.0000005 apart count as equal and gaps 0.00001 apart do not. Alignment and family have
    // to match.
    EXPECT_TRUE(td::paragraphsEquivalent(withGap(1.0), withGap(1.0000005)));
    EXPECT_FALSE(td::paragraphsEquivalent(withGap(1.0), withGap(1.00001)));
    EXPECT_FALSE(td::paragraphsEquivalent({paragraph({span("a")})}, {paragraph({span("a")}, Align::Center)}));
    EXPECT_FALSE(td::paragraphsEquivalent({paragraph({span("a")})}, {paragraph({span("a", "Other")})}));
}

TEST(TemplateTextDocument, RescaleKeepsHistoryButAddsNone)
{
    QTextDocument fresh;
    td::loadParagraphs(&fresh, {paragraph({span("ab", "F", 10.0)}, Align::Left, 2.0)}, kBase, 1.0);
    td::rescaleDocument(&fresh, 2.0);
    EXPECT_FALSE(fresh.isUndoAvailable());
    EXPECT_EQ(fresh.begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 20);
    // The block's own character format must be rescaled along with the fragments, because an empty
    // block has no fragment to carry the size.
    EXPECT_EQ(fresh.begin().charFormat().intProperty(QTextFormat::FontPixelSize), 20);
    EXPECT_DOUBLE_EQ(fresh.begin().blockFormat().topMargin(), 1.25 * 10.0 * 2.0);
    EXPECT_DOUBLE_EQ(fresh.property(td::kPxPerPtProperty).toDouble(), 2.0);

    QTextDocument typed;
    td::loadParagraphs(&typed, {paragraph({span("ab")})}, kBase, 1.0);
    // A new cursor stands at position 0, so the text becomes "xab" and the document has history
    // that the rescale must not drop.
    QTextCursor(&typed).insertText(QStringLiteral("x"));
    ASSERT_TRUE(typed.isUndoAvailable());
    td::rescaleDocument(&typed, 2.0);
    EXPECT_TRUE(typed.isUndoAvailable());
    // Two undos must end at the loaded text and go no further, since loading left no step to undo.
    typed.undo();
    typed.undo();
    EXPECT_EQ(typed.toPlainText(), QStringLiteral("ab"));
}

// A single departure from the clean format is enough to make it foreign, and so is a missing
// stroke family.
TEST(TemplateTextDocument, ForeignFormats)
{
    const QTextCharFormat clean = td::charFormatFor(span("a"), 1.0);
    EXPECT_FALSE(td::isForeignFormat(clean));
    struct Case
    {
        const char *name;
        void (*spoil)(QTextCharFormat &);
    };
    const Case cases[] = {
        {"bold", [](QTextCharFormat &f) { f.setFontWeight(700); }},
        {"italic", [](QTextCharFormat &f) { f.setFontItalic(true); }},
        {"underline", [](QTextCharFormat &f) { f.setFontUnderline(true); }},
        {"link", [](QTextCharFormat &f) { f.setAnchorHref(QStringLiteral("https://example.org")); }},
        {"colour", [](QTextCharFormat &f) { f.setForeground(Qt::red); }},
        {"other family", [](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("Serif")}); }},
        {"no stroke family", [](QTextCharFormat &f) { f.clearProperty(td::kFamilyProperty); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Working on a copy keeps one case's change out of the next.
        QTextCharFormat format = clean;
        c.spoil(format);
        EXPECT_TRUE(td::isForeignFormat(format));
    }
}

class TextRepair : public ::testing::Test
{
protected:
    void load(const std::vector<Paragraph> &paragraphs)
    {
        td::loadParagraphs(&document_, paragraphs, kBase, 1.5);
    }

    QTextDocument document_;
};

TEST_F(TextRepair, NothingToRepairLeavesTheDocumentAlone)
{
    load({paragraph({span("clean text")})});
    // The inserted format is built at 1.5, the scale load() uses, so the new text matches its
    // surroundings.
    QTextCursor(&document_).insertText(QStringLiteral("more "), td::charFormatFor(span(""), 1.5));
    const QString before = document_.toHtml();
    EXPECT_FALSE(td::repairRange(&document_, 0, 0));
    EXPECT_FALSE(td::repairRange(&document_, 0, 5));
    EXPECT_FALSE(td::repairRange(nullptr, 0, 5));
    EXPECT_EQ(document_.toHtml(), before);
}

TEST_F(TextRepair, PastedBoldTakesTheCleanFormatBeforeItAndUndoesWithThePaste)
{
    load({paragraph({span("Hello ", "EMSFelix", 16.0)}, Align::Center)});
    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(QStringLiteral("<b>bold</b>"));
    // "Hello " takes positions 0 to 5, so the paste starts at 6 and "bold" is 4 characters long.
    ASSERT_TRUE(td::repairRange(&document_, 6, 4));

    const std::vector<Paragraph> read = td::normalizeParagraphs(td::readParagraphs(&document_, kBase), kBase);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].spans.size(), 1u);
    EXPECT_EQ(read[0].spans[0].text, "Hello bold");
    EXPECT_EQ(read[0].spans[0].fontFamily, "EMSFelix");
    EXPECT_DOUBLE_EQ(read[0].spans[0].fontSizePt, 16.0);
    EXPECT_EQ(read[0].align, Align::Center);
    // The fragments are checked directly, because a Span holds just text, family and size and
    // would not show leftover bold.
    for (QTextBlock::iterator it = document_.begin().begin(); !it.atEnd(); ++it)
        EXPECT_FALSE(td::isForeignFormat(it.fragment().charFormat()));

    // One undo has to take back paste and repair together; a separate repair step would leave the
    // pasted text in place.
    document_.undo();
    EXPECT_EQ(document_.toPlainText(), QStringLiteral("Hello "));
}

TEST_F(TextRepair, RichPasteBecomesPlainLinesWithoutFillerBlocks)
{
    load({paragraph({span("Start")})});
    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    // Inserting moves the cursor to the end of the new content, so the positions before and after
    // it bound the paste.
    const int from = cursor.position();
    cursor.insertHtml(QStringLiteral("<p><a href=\"https://example.org\">link</a><img src=\"x.png\"/></p>"
                                     "<table><tr><td>r1</td></tr><tr><td>r2</td></tr></table>"));
    const int to = cursor.position();
    ASSERT_TRUE(td::repairRange(&document_, from, to - from));

    // Qt keeps a table as a child frame of the root frame, so a count of zero shows that the table
    // itself is gone and not just its formatting.
    EXPECT_EQ(document_.rootFrame()->childFrames().size(), 0);
    QStringList lines;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
        lines << block.text();
    // The link's text joins the line it was pasted into, the image disappears and each cell
    // becomes its own line. Empty blocks would show up here as empty strings.
    EXPECT_EQ(lines, (QStringList {QStringLiteral("Startlink"), QStringLiteral("r1"), QStringLiteral("r2")}));
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(td::isForeignFormat(it.fragment().charFormat())) << block.text().toStdString();
    }
}

TEST_F(TextRepair, ReplacingTheFirstParagraphTakesItsSnapshot)
{
    const Paragraph first = paragraph({span("first")}, Align::Right, 1.5);
    load({first, paragraph({span("second")})});
    QTextCursor cursor(&document_);
    // The selection covers the first paragraph, so the insertion replaces its text and leaves
    // "second" alone.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertHtml(QStringLiteral("<i>new</i>"));
    // This guards the test's premise: the paste has wiped the block's gap, so the 1.5 read below
    // has to come from the snapshot passed to the repair.
    ASSERT_FALSE(document_.begin().blockFormat().hasProperty(td::kGapProperty));
    ASSERT_TRUE(td::repairRange(&document_, 0, 3, first));
    const std::vector<Paragraph> read = td::readParagraphs(&document_, kBase);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].spans.front().text, "new");
    EXPECT_EQ(read[0].align, Align::Right);
    EXPECT_DOUBLE_EQ(read[0].gapBeforeRatio, 1.5);
}
