// The input-method bridge between a real TextEdit and the stroke edit
// controller of its pass, with synthetic input-method events (no platform
// input method runs here).

#include "TextEditFixture.h"

#include "ExecutorTurns.h"

#include "templateeditor/StrokeEditController.h"
#include "templateeditor/StrokeImeBridge.h"
#include "text/EnginePaths.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using rv::templateeditor::StrokeEditController;
using rv::templateeditor::StrokeImeBridge;

namespace {

// Each test starts with box rv-tb-1 open for text editing and its first layout valid, and with the
// bridge wired to the same TextEdit and controller.
class ImeBridgeTest : public TextEditModeTest
{
protected:
    void SetUp() override
    {
        // The engine state and the executor are shared by the whole process, so both are put back
        // before the base class builds its objects.
        rv::text::resetForTests(std::nullopt);
        rv::text::TextEngineExecutor::instance().reset();
        TextEditModeTest::SetUp();
        window_->show();
        window_->requestActivate();
        textEdit_->forceActiveFocus();
        ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
        // With no debounce wait, runExecutorUntilIdle is enough to bring a layout pass to its end.
        s().strokeEdit()->setDebounceInterval(0);
        runExecutorUntilIdle();
        ASSERT_TRUE(s().strokeEdit()->layoutValid());
        bridge_.setTarget(textEdit_);
        bridge_.setController(s().strokeEdit());
        // Activated last, once target, controller and a valid layout are there.
        bridge_.setActive(true);
    }

    // A clause "ka" with a red background and the cursor after it.
    void compose(const QString &preedit = "ka")
    {
        QTextCharFormat clause;
        clause.setBackground(QColor(255, 0, 0));
        QList<QInputMethodEvent::Attribute> attributes {
            {QInputMethodEvent::TextFormat, 0, static_cast<int>(preedit.size()), clause},
            {QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1, QVariant()}};
        QInputMethodEvent event(preedit, attributes);
        // sendEvent delivers before it returns, so a test can look at the result without turning
        // the event loop.
        QCoreApplication::sendEvent(textEdit_, &event);
    }

    // The alpha of the preedit's background as the TextEdit would draw it; -1 for none.
    int preeditBackgroundAlpha()
    {
        for (QTextBlock block = doc()->begin(); block.isValid(); block = block.next()) {
            if (!block.layout() || block.layout()->preeditAreaText().isEmpty())
                continue;
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                // Without a background property the default brush would be read, whose opaque
                // black gives 255, the same as a visible preedit.
                if (range.format.hasProperty(QTextFormat::BackgroundBrush))
                    return range.format.background().color().alpha();
            }
        }
        return -1;
    }

    StrokeImeBridge bridge_;
};

}  // namespace

// The event takes effect in two steps: preedit text, cursor and transparent format at once,
// inputProcessed on the next turn of the event loop, and still only once after the layout pass.
TEST_F(ImeBridgeTest, InStrokeModeThePreeditIsHiddenAndTheCaretIsTheStrokeCaret)
{
    QSignalSpy processed(&bridge_, &StrokeImeBridge::inputProcessed);
    compose();
    EXPECT_EQ(s().strokeEdit()->preeditText(), "ka");
    EXPECT_EQ(preeditBackgroundAlpha(), 0) << "drawn transparent";
    EXPECT_EQ(bridge_.preedit().cursor, 2);
    EXPECT_EQ(processed.size(), 0) << "on the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(processed.size(), 1);
    runExecutorUntilIdle();
    EXPECT_EQ(processed.size(), 1);

    QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImSurroundingText);
    QCoreApplication::sendEvent(textEdit_, &query);
    // Read after the executor ran, so that the rectangle comes from a layout holding the preedit.
    // The bridge answers both rectangle queries with it.
    const QRectF cursor = bridge_.cursorRect();
    EXPECT_GT(cursor.height(), 0.0);
    EXPECT_EQ(query.value(Qt::ImCursorRectangle).toRectF(), cursor);
    EXPECT_EQ(query.value(Qt::ImAnchorRectangle).toRectF(), cursor);
    EXPECT_TRUE(query.value(Qt::ImSurroundingText).isValid()) << "the TextEdit answers the rest";

    const QVariantList decorations = bridge_.preeditDecorations();
    ASSERT_EQ(decorations.size(), 1);
    const QVariantMap clause = decorations.front().toMap();
    EXPECT_TRUE(clause.value("thick").toBool());
    // The clause keeps its colour here, as #AARRGGBB with alpha ff, though the TextEdit's own copy
    // is transparent.
    EXPECT_EQ(clause.value("background"), "#ffff0000");
    EXPECT_GT(clause.value("rect").toRectF().width(), 0.0);
}

// One composition goes through the mode changes without a second event: alpha 0 while strokes are
// shown, 255 under a forced reason, 0 again once it is cleared. The clause's real colour therefore
// has to survive the hiding.
TEST_F(ImeBridgeTest, LeavingStrokeModeShowsTheCompositionAndReturningHidesIt)
{
    ASSERT_TRUE(textEdit_->hasActiveFocus());
    compose();
    ASSERT_EQ(preeditBackgroundAlpha(), 0);
    s().strokeEdit()->setForcedReasonsForTest(StrokeEditController::Slow);
    EXPECT_EQ(preeditBackgroundAlpha(), 255);
    s().strokeEdit()->setForcedReasonsForTest(0);
    EXPECT_EQ(preeditBackgroundAlpha(), 0);

    // In native mode queries and events reach the TextEdit as they are.
    s().strokeEdit()->setForcedReasonsForTest(StrokeEditController::Failed);
    compose("kan");
    EXPECT_EQ(preeditBackgroundAlpha(), 255);
    EXPECT_EQ(s().strokeEdit()->preeditText(), "kan") << "still recorded";
}

TEST_F(ImeBridgeTest, PreeditPositionsCountCodePointsAndPlainPreeditsGetOneThinLine)
{
    // The attribute list is empty, so no cursor position is given and the caret is expected after
    // the last character: a, the emoji and b make 3.
    QInputMethodEvent event(QStringLiteral("a\U0001F600b"), {});
    QCoreApplication::sendEvent(textEdit_, &event);
    runExecutorUntilIdle();
    const auto layout = s().strokeEdit()->layout();
    EXPECT_EQ(bridge_.cursorRect(), layout->preeditCaretRect(s().strokeEdit()->caretPosition(), 3))
        << "four UTF-16 units, three code points";
    const QVariantList decorations = bridge_.preeditDecorations();
    ASSERT_EQ(decorations.size(), 1);
    const QVariantMap plain = decorations.front().toMap();
    // Without a format there is no colour to pass on, so both colour entries are empty strings.
    EXPECT_FALSE(plain.value("thick").toBool());
    EXPECT_TRUE(plain.value("background").toString().isEmpty());
    EXPECT_TRUE(plain.value("underlineColor").toString().isEmpty());
}
