// Text edit mode of the edit session, on the document of a real TextEdit in
// an offscreen window: passes, the "Edit Text" step, range formatting,
// repairs of pastes and the commit of an input-method composition.

#include "TextEditFixture.h"

#include "templateeditor/TemplateTextDocument.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <limits>

using namespace rv::tmpl;
using namespace rv::templateeditor;
namespace td = rv::templateeditor::textdoc;

// Runs text edit passes on a real TextEdit's document: beginTextEdit() loads a box into it, typing
// or range setters change it, and endTextEdit() writes the result back as one undo step. During a
// pass the live paragraphs show up in the render model, while the stored model waits for the end.
// endTextEdit() returns true when it pushed a step and false when the content is unchanged or no
// pass is running. Sizes are points in the model and pixels in the document, linked by the scale
// given at the start.
TEST_F(TextEditModeTest, TypingMakesOneEditTextStepThatUndoesAndRedoes)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.5));
    EXPECT_EQ(s().editingBoxId(), QStringLiteral("rv-tb-1"));
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("Hello"));
    type(5, QStringLiteral(" you"));
    // The live paragraphs reach the render model before the pass ends.
    EXPECT_EQ(s().renderModel().boxes[0].paragraphs[0].spans[0].text, "Hello you");
    // The stored model keeps the old text until the pass ends, so the whole pass can become one
    // step.
    EXPECT_EQ(m().boxes[0].paragraphs[0].spans[0].text, "Hello");
    EXPECT_EQ(s().textBoxForEdit(QStringLiteral("rv-tb-1"))->paragraphs[0].spans[0].text, "Hello you");

    EXPECT_TRUE(s().endTextEdit());
    EXPECT_TRUE(s().editingBoxId().isEmpty());
    EXPECT_EQ(s().undoText(), QStringLiteral("Edit Text"));
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hello you");
    // The document's own history is gone after the pass, leaving the session's stack as the one
    // place to undo the edit.
    EXPECT_FALSE(doc()->isUndoAvailable());
    s().undo();
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hello");
    s().redo();
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hello you");
}

TEST_F(TextEditModeTest, BeginRefusals)
{
    EXPECT_FALSE(s().beginTextEdit(QStringLiteral("rv-tb-1"), nullptr, 1.0));
    EXPECT_FALSE(s().beginTextEdit(QStringLiteral("rv-tb-99"), quickDocument_, 1.0));
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    // One pass at a time: the second request is refused and the first box stays in edit.
    EXPECT_FALSE(s().beginTextEdit(QStringLiteral("rv-tb-2"), quickDocument_, 1.0));
    EXPECT_EQ(s().editingBoxId(), QStringLiteral("rv-tb-1"));
    // Closing also ends the running pass, and a closed session refuses to start another.
    s().close();
    EXPECT_TRUE(s().editingBoxId().isEmpty());
    EXPECT_FALSE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
}

TEST_F(TextEditModeTest, BaseSpanComesFromTheFirstNonEmptySpanThenTheFirstSpanThenTheHost)
{
    struct Case
    {
        const char *id;
        QString family;
        double size;
    };
    // Box 4 takes its font from here, since it has no span of its own to supply one.
    host_.span = {std::string(), "HostFamily", 15.0};
    for (const Case &c : {Case {"rv-tb-2", QStringLiteral("EMSElfin"), 18.0},
             Case {"rv-tb-3", QStringLiteral("EMSNixish"), 12.0},
             Case {"rv-tb-4", QStringLiteral("HostFamily"), 15.0}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(s().beginTextEdit(QString::fromUtf8(c.id), quickDocument_, 1.0));
        // An empty block reads with the base span's family and size.
        QTextCursor cursor(doc());
        cursor.movePosition(QTextCursor::End);
        // The new block gets formats without any properties, so what is read back has to come from
        // the base span.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const QVariantMap format = s().textFormatForRange(cursor.position(), cursor.position());
        EXPECT_EQ(format.value(QStringLiteral("fontFamily")).toString(), c.family);
        EXPECT_DOUBLE_EQ(format.value(QStringLiteral("fontSizePt")).toDouble(), c.size);
        // Takes the added block away again, which makes the content equal to the start and the end
        // of the pass push nothing.
        cursor.deletePreviousChar();
        EXPECT_FALSE(s().endTextEdit());
    }
}

TEST_F(TextEditModeTest, EndingWithoutAChangePushesNothing)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    EXPECT_FALSE(s().endTextEdit());
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    // Gives "Hexllo", and the deletion at 3 removes the x again. The result is compared with the
    // original, so having typed at all is not enough for a step.
    type(2, QStringLiteral("x"));
    QTextCursor cursor(doc());
    cursor.setPosition(3);
    cursor.deletePreviousChar();
    QCoreApplication::processEvents();
    EXPECT_FALSE(s().endTextEdit());
    EXPECT_FALSE(s().canUndo());
    EXPECT_FALSE(s().endTextEdit());
}

TEST_F(TextEditModeTest, ADocumentThatGoesAwayLeavesTheLastLiveParagraphs)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    type(0, QStringLiteral("Oh "));
    // The document goes with the TextEdit that owns it, while the pass is still open. From here on
    // the session can rely just on the paragraphs it took over after the last change.
    delete textEdit_;
    // With no document left to change, a setter fails and the format query is empty, but the pass
    // can still be ended.
    EXPECT_FALSE(s().setAlignmentForRange(0, 1, 1));
    EXPECT_TRUE(s().textFormatForRange(0, 1).isEmpty());
    EXPECT_TRUE(s().endTextEdit());
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Oh Hello");
}

TEST_F(TextEditModeTest, UndoDuringAPassEndsItFirst)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    type(0, QStringLiteral(">"));
    // Ending the pass pushes "Edit Text", and the undo then takes back that very step. The typed
    // text is not lost, as it can be redone.
    s().undo();
    EXPECT_TRUE(s().editingBoxId().isEmpty());
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hello");
    EXPECT_EQ(s().redoText(), QStringLiteral("Edit Text"));
}

TEST_F(TextEditModeTest, FormatOfARange)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-2"), quickDocument_, 1.0));
    // "Big" (18 pt, left) then "Small" (12 pt, centred).
    const auto format = [this](int a, int b) { return s().textFormatForRange(a, b); };
    // The range covers both paragraphs: "Big" is 0 to 3 and "Small" 4 to 9. The family is common
    // to both; a mixed size reads as 0 and a mixed alignment as -1.
    QVariantMap mixed = format(0, 9);
    EXPECT_EQ(mixed.value(QStringLiteral("fontFamily")).toString(), QStringLiteral("EMSElfin"));
    EXPECT_DOUBLE_EQ(mixed.value(QStringLiteral("fontSizePt")).toDouble(), 0.0);
    EXPECT_EQ(mixed.value(QStringLiteral("alignment")).toInt(), -1);
    // The ends may come in either order: 3 and 1 are read as 1 to 3, inside "Big".
    QVariantMap same = format(3, 1);
    EXPECT_DOUBLE_EQ(same.value(QStringLiteral("fontSizePt")).toDouble(), 18.0);
    EXPECT_EQ(same.value(QStringLiteral("alignment")).toInt(), 0);
    QVariantMap caret = format(6, 6);
    EXPECT_DOUBLE_EQ(caret.value(QStringLiteral("fontSizePt")).toDouble(), 12.0);
    EXPECT_EQ(caret.value(QStringLiteral("alignment")).toInt(), 1);
    s().endTextEdit();
    EXPECT_TRUE(s().textFormatForRange(0, 1).isEmpty());
}

TEST_F(TextEditModeTest, RangeSetters)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-2"), quickDocument_, 2.0));
    for (const double bad : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(s().setSizeForRange(0, 2, bad)) << bad;
    // Size and font need at least one character to work on. Alignment belongs to the paragraph and
    // accepts the bare caret at 5 further down.
    EXPECT_FALSE(s().setSizeForRange(2, 2, 10.0));
    EXPECT_FALSE(s().setFontForRange(2, 2, QStringLiteral("EMSFelix")));
    EXPECT_FALSE(s().setFontForRange(0, 2, QString()));
    EXPECT_FALSE(s().setAlignmentForRange(0, 1, 3));
    EXPECT_FALSE(s().setAlignmentForRange(0, 1, -1));

    // Reversed ends again. At a scale of 2 pixels per point, 10 pt becomes 20 px in the document
    // and returns to 10 pt in the model.
    EXPECT_TRUE(s().setSizeForRange(3, 0, 10.0));
    EXPECT_EQ(doc()->begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 20);
    EXPECT_TRUE(s().setFontForRange(4, 9, QStringLiteral("EMSFelix")));
    // Position 5 is in "Small", so the second paragraph becomes right-aligned and the first stays
    // left.
    EXPECT_TRUE(s().setAlignmentForRange(5, 5, 2));
    EXPECT_TRUE(s().endTextEdit());
    const TextBox &edited = box("rv-tb-2");
    ASSERT_EQ(edited.paragraphs.size(), 2u);
    EXPECT_DOUBLE_EQ(edited.paragraphs[0].spans[0].fontSizePt, 10.0);
    EXPECT_EQ(edited.paragraphs[0].align, Align::Left);
    EXPECT_EQ(edited.paragraphs[1].align, Align::Right);
    EXPECT_EQ(edited.paragraphs[1].spans[0].fontFamily, "EMSFelix");
}

TEST_F(TextEditModeTest, ScaleChangesOnlyBeforeTheFirstKeystroke)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    // Nothing has been typed yet, so the document is laid out anew: 12 pt × 2 = 24 px.
    s().setTextEditScale(2.0);
    const auto pixelSize = [this] {
        return doc()->begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize);
    };
    EXPECT_EQ(pixelSize(), 24);
    type(0, QStringLiteral("x"));
    // Ignored after a keystroke: the text stays at 24 px instead of going to 36, and the stored
    // scale stays 2, so pixels still convert back to the right points.
    s().setTextEditScale(3.0);
    EXPECT_EQ(pixelSize(), 24);
    EXPECT_DOUBLE_EQ(doc()->property(td::kPxPerPtProperty).toDouble(), 2.0);
}

TEST_F(TextEditModeTest, PastedRichTextIsRepairedOnTheNextTurnAndUndoneWithThePaste)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    QTextCursor cursor(doc());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(QStringLiteral("<b>bold</b>"));
    // The repair runs on a later turn of the event loop, so it has to get one before the formats
    // are checked.
    QCoreApplication::processEvents();
    for (QTextBlock::iterator it = doc()->begin().begin(); !it.atEnd(); ++it)
        EXPECT_FALSE(td::isForeignFormat(it.fragment().charFormat()));
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("Hellobold"));
    // A single undo takes away the paste and its repair together, so the unrepaired state never
    // shows up as a step in between.
    doc()->undo();
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("Hello"));
    doc()->redo();
    EXPECT_TRUE(s().endTextEdit());
    // After the repair the pasted text has the same format as its surroundings, so both join into
    // one span.
    ASSERT_EQ(box("rv-tb-1").paragraphs[0].spans.size(), 1u);
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hellobold");
}

TEST_F(TextEditModeTest, EndingWhileComposingCommitsTheCompositionFirst)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    textEdit_->setProperty("cursorPosition", 5);
    // Holds preedit text and no commit string, so the characters are shown in the layout but are
    // not yet part of the document's text.
    QInputMethodEvent composing(QStringLiteral("\u00e9t\u00e9"), {});
    QCoreApplication::sendEvent(textEdit_, &composing);
    // Makes sure a composition is really pending, as otherwise the end of the pass would have
    // nothing to commit.
    ASSERT_FALSE(doc()->begin().layout()->preeditAreaText().isEmpty());
    EXPECT_TRUE(s().endTextEdit());
    EXPECT_EQ(box("rv-tb-1").paragraphs[0].spans[0].text, "Hello\xc3\xa9t\xc3\xa9");
}

TEST_F(TextEditModeTest, StrokeEditRequestDescribesTheLiveBox)
{
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    const StrokeEditRequest before = s().strokeEditRequest(2, QStringLiteral("rv-tb-1"), 1, 0);
    type(0, QStringLiteral("x"));
    const StrokeEditRequest after = s().strokeEditRequest(2, QStringLiteral("rv-tb-1"), 2, 0);
    EXPECT_EQ(after.boxId, QStringLiteral("rv-tb-1"));
    EXPECT_EQ(after.serial, 2u);
    EXPECT_EQ(after.documentRevision, 2u);
    // The typed character changes the hash of the box but not that of its style, so a change of
    // text can be told from a change of look.
    EXPECT_NE(after.boxHash, before.boxHash);
    EXPECT_EQ(after.boxStyleHash, before.boxStyleHash);
    // An unknown box gives a request with an empty id, which a caller can test for.
    EXPECT_TRUE(s().strokeEditRequest(2, QStringLiteral("rv-tb-99"), 1, 0).boxId.isEmpty());
}
