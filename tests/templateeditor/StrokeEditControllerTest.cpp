// The stroke edit controller of a text edit pass, over the real text engine
// and a real TextEdit's document: renders that follow the edit, stale
// results, queued input, the fallback reasons and the layout scale.

#include "TextEditFixture.h"

#include "ExecutorTurns.h"

#include "templateeditor/StrokeEditController.h"
#include "text/EnginePaths.h"

#include <QKeySequence>
#include <QSignalSpy>

#include <cstdint>

using rv::templateeditor::StrokeEditController;
using rv::templateeditor::TemplateEditSession;

namespace {

// Adds to the text edit fixture a fresh engine set-up and helpers that wait for renders, so that
// tests can tell stale geometry from current.
class StrokeEditTest : public TextEditModeTest
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        // The executor is one instance for the whole process, so it is reset before the base
        // fixture sets up its session.
        rv::text::TextEngineExecutor::instance().reset();
        TextEditModeTest::SetUp();
    }

    // Begins a pass over box 1 holding text and waits for its first result.
    StrokeEditController &begin(const QString &text = "Hello")
    {
        EXPECT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
        StrokeEditController *controller = s().strokeEdit();
        EXPECT_NE(controller, nullptr);
        // Set before the text changes: settle() counts pending jobs, not running timers, so it
        // could return during a longer debounce with nothing rendered.
        controller->setDebounceInterval(0);
        doc()->setPlainText(text);
        settle();
        return *controller;
    }
    void settle() { runExecutorUntilIdle(); }
    // Usable just while a pass is open, since strokeEdit() is null once the pass has ended.
    StrokeEditController &c() { return *s().strokeEdit(); }
    // The centre of the caret before a position, in layout pixels.
    QPointF at(int position) { return c().layout()->caretRect({position, true}).center(); }
};

}  // namespace

TEST_F(StrokeEditTest, APassRendersItsBoxAndFollowsTheEdit)
{
    // Connected before the pass begins, to record whether the controller already exists when
    // handlers of editingChanged run.
    bool controllerBeforeSignal = false;
    QObject::connect(
        &s(), &TemplateEditSession::editingChanged, [&] { controllerBeforeSignal = s().strokeEdit(); });
    StrokeEditController &controller = begin();
    EXPECT_TRUE(controllerBeforeSignal);
    EXPECT_EQ(controller.parent(), &s());
    EXPECT_TRUE(controller.jobKey().startsWith("rv-stroke-edit-"));
    ASSERT_TRUE(controller.geometryCurrent());
    ASSERT_TRUE(controller.layoutValid());
    EXPECT_FALSE(controller.nativeMode());
    EXPECT_TRUE(controller.statusText().isEmpty());
    EXPECT_GT(controller.caretRect().height(), 0.0);

    // Created after the first render, so it counts just the signals of this edit, in which the
    // geometry goes stale and becomes current again.
    QSignalSpy geometry(&controller, &StrokeEditController::geometryChanged);
    type(5, " you");
    EXPECT_FALSE(controller.geometryCurrent());
    settle();
    EXPECT_TRUE(controller.geometryCurrent());
    EXPECT_GE(geometry.size(), 2);

    // In stroke mode the field rectangles come from the stroke layout, and
    // none while it is stale.
    const QVariantList rects = s().rangeRects(0, 3);
    ASSERT_EQ(rects.size(), 1);
    type(0, "x");
    EXPECT_TRUE(s().rangeRects(0, 3).isEmpty());
    settle();

    // Ending the pass stops the controller at once but deletes it later, so the guard can still be
    // read in between. The reference from begin() must not be used after the deletion.
    QPointer<StrokeEditController> guard = &controller;
    s().endTextEdit();
    EXPECT_EQ(s().strokeEdit(), nullptr);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->isStopped());
    EXPECT_TRUE(guard->nativeMode());
    // Deferred deletes wait for an event loop, so the test delivers them itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(StrokeEditTest, AResultForAnOlderRevisionIsDroppedAndAnotherRenderFollows)
{
    StrokeEditController &controller = begin();
    const int dispatched = controller.dispatchCount();
    type(5, "a");
    // Waits until the render for "a" is under way, so that typing "b" makes its result one for an
    // older revision.
    while (!controller.renderInFlight())
        QCoreApplication::processEvents();
    type(6, "b");
    controller.afterInputProcessed();
    EXPECT_TRUE(controller.redispatchPending());
    settle();
    EXPECT_EQ(controller.droppedCount(), 1);
    // One dispatch for "a", whose result is dropped, and one for the text with both letters.
    EXPECT_EQ(controller.dispatchCount(), dispatched + 2);
    EXPECT_TRUE(controller.geometryCurrent());
}

TEST_F(StrokeEditTest, QueuedInputMergesAndReplaysWhenTheGeometryIsCurrent)
{
    // The lines start at 0, 4, 8, 14 and 19, and the text ends at 23; the positions expected below
    // follow from that.
    begin("one\ntwo\nthree\nfour\nfive");
    QList<QPair<int, int>> requested;
    // Reports each requested cursor back to the controller, as an editor would, so that the next
    // replayed input starts from there.
    QObject::connect(&c(), &StrokeEditController::setCursorRequested, [&](int pos, int anchor) {
        requested.append({pos, anchor});
        c().cursorChanged(pos, anchor);
    });

    // Three stale moves down are one move of three lines.
    c().cursorChanged(0, 0);
    // Setting the same text again makes the geometry stale while all positions keep their meaning.
    doc()->setPlainText(doc()->toPlainText());
    ASSERT_FALSE(c().geometryCurrent());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c().queueNavigation(QKeySequence::MoveToNextLine, false));
    settle();
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.front().first, 14) << "start of \"four\"";

    // Down then up is a move of none.
    requested.clear();
    doc()->setPlainText(doc()->toPlainText());
    c().cursorChanged(4, 4);
    c().queueNavigation(QKeySequence::MoveToNextLine, false);
    c().queueNavigation(QKeySequence::MoveToPreviousLine, false);
    settle();
    // Moves that cancel out still lead to one request, for the place where the caret already is.
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.front().first, 4);

    // Repeated ends of line are one.
    requested.clear();
    doc()->setPlainText(doc()->toPlainText());
    c().cursorChanged(0, 0);
    for (int i = 0; i < 3; ++i)
        c().queueNavigation(QKeySequence::MoveToEndOfLine, false);
    settle();
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.front().first, 3);

    // A second press replaces the first; navigations keep their order.
    requested.clear();
    // The points are taken while the layout is current, before the text is set again.
    const QPointF onTwo = at(5);
    const QPointF onThree = at(9);
    doc()->setPlainText(doc()->toPlainText());
    c().queueNavigation(QKeySequence::MoveToEndOfDocument, false);
    c().queuePress(onTwo, 0, 1);
    c().queuePress(onThree, 0, 1);
    c().queueNavigation(QKeySequence::SelectEndOfLine, false);
    settle();
    // Four inputs give three requests: the end of the document at 23, the second press at 9, then
    // the selection from 9 to the end of "three" at 13.
    ASSERT_EQ(requested.size(), 3);
    EXPECT_EQ(requested[0].first, 23);
    EXPECT_EQ(requested[1], qMakePair(9, 9));
    EXPECT_EQ(requested[2], qMakePair(13, 9)) << "the Select key extends";

    // Copy is no navigation, so the controller doesn't take the key.
    EXPECT_FALSE(c().queueNavigation(QKeySequence::Copy, false));
}

TEST_F(StrokeEditTest, DoubleClickSelectsTheWordTripleTheParagraph)
{
    begin("alpha beta\ngamma");
    QPair<int, int> last {-1, -1};
    QObject::connect(&c(), &StrokeEditController::setCursorRequested, [&](int pos, int anchor) {
        last = {pos, anchor};
    });
    // The geometry is current, so a press acts at once without settle(). Position 7 lies in
    // "beta", which runs from 6 to 10; the paragraph runs from 0 to 10, without its line break.
    c().queuePress(at(7), 0, 2);
    EXPECT_EQ(last, qMakePair(10, 6));
    c().queuePress(at(7), 0, 3);
    EXPECT_EQ(last, qMakePair(10, 0));
    c().queuePress(at(13), 0, 1);
    EXPECT_EQ(last, qMakePair(13, 13));
    // This handler doesn't report the cursor back, so the test does; the Shift press then keeps 13
    // as its anchor.
    c().cursorChanged(13, 13);
    c().queuePress(at(15), Qt::ShiftModifier, 1);
    EXPECT_EQ(last, qMakePair(15, 13));
}

TEST_F(StrokeEditTest, SlowRendersFallBackToPlainTextWithHysteresis)
{
    // Each reading of the clock moves it on by one step, here 20 ms, so durations don't depend on
    // the machine. The clock captures step by reference, so later assignments change the speed of
    // the renders that follow.
    std::int64_t now = 0;
    std::int64_t step = 20'000'000;
    s().setRenderClock([&] { return now += step; });
    StrokeEditController &controller = begin();
    QSignalSpy mode(&controller, &StrokeEditController::modeChanged);
    EXPECT_TRUE(controller.renderDurations().isEmpty()) << "the first result of a setup adds no sample";

    int typed = 5;
    const auto typeOne = [&] {
        type(typed++, "a");
        settle();
    };
    for (int i = 0; i < 3; ++i)
        typeOne();
    EXPECT_EQ(controller.renderDurations().size(), 3);
    EXPECT_FALSE(controller.nativeMode()) << "three samples never decide";
    // The fourth slow sample switches to plain text.
    typeOne();
    EXPECT_TRUE(controller.nativeMode());
    EXPECT_EQ(controller.statusText(), "Showing plain text while this box renders.");
    EXPECT_EQ(mode.size(), 1);

    // Eight fast samples push the slow ones out.
    step = 2'000'000;
    // Leaving plain text takes longer than entering it: seven fast samples aren't enough, the
    // eighth is. This keeps the display from flickering between the two modes.
    for (int i = 0; i < 7; ++i)
        typeOne();
    EXPECT_TRUE(controller.nativeMode());
    typeOne();
    EXPECT_FALSE(controller.nativeMode());
    EXPECT_TRUE(controller.statusText().isEmpty());

    // With three fast samples, one of 40 ms sets it through the maximum.
    step = 40'000'000;
    typeOne();
    EXPECT_TRUE(controller.nativeMode());
}

TEST_F(StrokeEditTest, ForcedReasonsScaleAndStop)
{
    StrokeEditController &controller = begin();
    QSignalSpy mode(&controller, &StrokeEditController::modeChanged);
    // Not every reason bit leads to plain text: this one leaves the mode as it was and sends no
    // signal.
    controller.setForcedReasonsForTest(8);
    EXPECT_FALSE(controller.nativeMode());
    EXPECT_EQ(mode.size(), 0);
    controller.setForcedReasonsForTest(StrokeEditController::Failed);
    EXPECT_TRUE(controller.nativeMode());
    EXPECT_EQ(
        controller.statusText(), "This box's text doesn't fit or couldn't be drawn. Showing plain text.");
    EXPECT_FALSE(controller.queueNavigation(QKeySequence::MoveToNextLine, false)) << "native mode";
    controller.setForcedReasonsForTest(0);
    // One signal for going to plain text and one for coming back.
    EXPECT_EQ(mode.size(), 2);

    // A zoom rebuilds the layout without rendering.
    const auto layout = controller.layout();
    const int dispatched = controller.dispatchCount();
    const QRectF caret = controller.caretRect();
    // Zero, negative, NaN and infinite scales are ignored and the layout stays the same one.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        controller.setLayoutPxPerMm(bad);
    EXPECT_EQ(controller.layout(), layout);
    s().setTextEditScale(2.0);
    EXPECT_NE(controller.layout(), layout);
    // At 72 pixels to the inch of 25.4 mm, a scale of 2 gives about 5.67 pixels per millimetre.
    EXPECT_NEAR(controller.layout()->pxPerMm(), 2.0 * 72.0 / 25.4, 1e-9);
    EXPECT_GT(controller.caretRect().height(), caret.height());
    // Gives a render that the zoom might have started time to be counted before the comparison.
    settle();
    EXPECT_EQ(controller.dispatchCount(), dispatched);
}
