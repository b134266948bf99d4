// The edit session itself: change notification, coalesced renders,
// selection, queries, host slots, leaving, and a render through the real
// text engine.
#include "EditSessionFixture.h"
#include "ExecutorTurns.h"

#include "text/EnginePaths.h"
#include "text/TextRender.h"

#include "rvtest/SignalLog.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

using rv::templateeditor::TemplateBoxRenderCache;
using rv::templateeditor::TemplateEditSession;

namespace {

using rv::tmpl::TemplateModel;

// Exercises the session as a whole: edits on a small A4 model raise the revision and emit signals
// in a fixed order, and renders are gathered until the executor runs. Most tests open a model,
// attach a signal log after that so opening leaves no entries, then compare names and state. Host
// values are changed first and announced through a slot afterwards, since the session compares the
// new value with the one it holds. The last test swaps the recording render function for the real
// text engine.
TemplateModel twoBoxesAndObject()
{
    TemplateModel model = a4Model();
    model.boxes = {makeBox("rv-tb-1", {20, 20, 50, 20}), makeBox("rv-tb-2", {40, 30, 50, 20})};
    model.objects = {makeObject("rv-obj-1", {30, 25, 40, 20}, 40, 20)};
    return model;
}

TEST_F(EditSessionTest, AddingABoxAnnouncesInOrderThenTheUndoState)
{
    open(a4Model());
    rv::test::SignalLog log(&s());
    // The page has no items yet, so numbering starts at 1.
    const QString id = s().addTextBox(QRectF(10, 10, 50, 20));
    EXPECT_EQ(id, "rv-tb-1");
    // alignAvailabilityChanged follows selectionChanged through a connection.
    QStringList names = log.names();
    names.removeAll("alignAvailabilityChanged");
    ASSERT_GT(names.size(), 5);
    EXPECT_EQ(names.mid(0, 5),
        QStringList({"revisionChanged", "itemChanged", "itemsChanged", "selectionChanged",
            "hasUnappliedChangesChanged"}));
    EXPECT_TRUE(log.entries().contains("itemChanged(rv-tb-1)"));
    // The undo state may be announced several times, but nothing else may follow the five signals
    // above.
    for (const QString &name : names.mid(5))
        EXPECT_EQ(name, "undoStateChanged");
    EXPECT_EQ(s().selectedIds(), QStringList {"rv-tb-1"});
    // The A4 model starts at revision 7, and adding the box is one change.
    EXPECT_EQ(s().revision(), 8u);
    EXPECT_TRUE(s().hasUnappliedChanges());
}

TEST_F(EditSessionTest, ChangesOfOneTurnMakeOneRenderWithTheFinalState)
{
    open(twoBoxesAndObject());
    // Opening asks for renders of its own. They are run and dropped here so that the count below
    // belongs to the edits alone.
    runExecutorUntilIdle();
    renders_.clear();
    EXPECT_TRUE(s().setBoxFontSize("rv-tb-1", 20));
    EXPECT_TRUE(s().setBoxFontSize("rv-tb-1", 30));
    // Undoes 30 and then 20, so the size is back at its start before 40 is set. None of these
    // steps in between may reach the renderer.
    s().undo();
    s().undo();
    EXPECT_TRUE(s().setBoxFontSize("rv-tb-1", 40));
    runExecutorUntilIdle();
    ASSERT_EQ(renders_.size(), 1u);
    // 40 pt in millimetres.
    EXPECT_NE(renders_[0].find("font-size: 14.11"), std::string::npos) << renders_[0];

    // A closed session asks for nothing more but still answers.
    s().close();
    renders_.clear();
    runExecutorUntilIdle();
    EXPECT_TRUE(renders_.empty());
}

TEST_F(EditSessionTest, UndoAndRedoRaiseTheRevisionAndFollowTheBaseline)
{
    open(twoBoxesAndObject());
    const TemplateModel start = m();
    ASSERT_TRUE(s().moveItem("rv-tb-1", 100, 100));
    EXPECT_EQ(s().revision(), 8u);
    EXPECT_TRUE(s().hasUnappliedChanges());
    s().undo();
    // Undo counts up from 8 to 9 instead of returning to 7, so a revision number is not used twice
    // for different states. Whether there are unapplied changes is therefore not decided by
    // comparing revisions.
    EXPECT_EQ(s().revision(), 9u);
    EXPECT_FALSE(s().hasUnappliedChanges());
    // Holds although the session's revision has gone from 7 to 9.
    EXPECT_TRUE(sameModel(m(), start));
    s().redo();
    EXPECT_EQ(s().revision(), 10u);
    EXPECT_TRUE(s().hasUnappliedChanges());
}

TEST_F(EditSessionTest, ItemAtPrefersObjectsThenLaterItems)
{
    open(twoBoxesAndObject());
    // The point is inside box 1 (20 to 70 by 20 to 40) and the object (30 to 70 by 25 to 45), and
    // the object wins.
    EXPECT_EQ(s().itemAt(35, 30), "rv-obj-1");
    // The shared edge x = 70 of the two boxes, outside the object's height.
    EXPECT_EQ(s().itemAt(70, 48), "rv-tb-2");
    EXPECT_EQ(s().itemAt(25, 22), "rv-tb-1");
    EXPECT_EQ(s().itemAt(200, 200), "");
}

TEST_F(EditSessionTest, SelectInRectNormalisesAndTakesWhollyInsideItems)
{
    open(twoBoxesAndObject());
    // The negative size is turned round to x 19 to 71 and y 19 to 41. Box 1 fits in; the object
    // reaches y = 45 and box 2 reaches x = 90, so they stay out.
    s().selectInRect(QRectF(71, 41, -52, -22), false);
    EXPECT_EQ(s().selectedIds(), QStringList {"rv-tb-1"});
    // This is exactly the object's rectangle, so touching edges count as inside. With true the hit
    // is added to the selection instead of replacing it.
    s().selectInRect(QRectF(30, 25, 40, 20), true);
    EXPECT_EQ(s().selectedIds(), QStringList({"rv-tb-1", "rv-obj-1"}));
    // The left edge is now 0.01 mm past the object's, which is enough to lose it. Without adding,
    // an empty result clears the selection.
    s().selectInRect(QRectF(30.01, 25, 40, 20), false);
    EXPECT_TRUE(s().selectedIds().isEmpty());
}

TEST_F(EditSessionTest, SelectionFormsAndQueries)
{
    TemplateModel model = twoBoxesAndObject();
    // The two pen colours differ in letter case alone, so they still count as one common value,
    // reported in lower case.
    model.boxes[1].penColor = "#AABBCC";
    model.boxes[0].penColor = "#aabbcc";
    // Close enough to 12 to count as the same size, so the selection reports 12 and not a mixed
    // value.
    model.boxes[1].paragraphs[0].spans[0].fontSizePt = 12.0000001;
    // A centred paragraph beside left-aligned ones makes the alignment mixed, which is reported as
    // -1.
    model.boxes[1].paragraphs.push_back({rv::tmpl::Align::Center, 1.0, {{"x", "HersheySans1", 12.0}}});
    open(model);

    s().select("rv-nothing");
    EXPECT_EQ(s().selectionCount(), 0);
    s().setSelection({"rv-tb-1", "rv-obj-1", "rv-tb-2"});
    EXPECT_EQ(s().selectedTextBoxCount(), 2);
    // With more than one item selected there is no single id, and the rectangle is a zero one.
    EXPECT_EQ(s().selectedId(), "");
    EXPECT_EQ(s().selectedRectMm(), QRectF(0, 0, 0, 0));
    QVariantMap p = s().selectionProperties();
    EXPECT_EQ(p["textBoxCount"].toInt(), 2);
    EXPECT_EQ(p["penColor"].toString(), "#aabbcc");
    EXPECT_DOUBLE_EQ(p["fontSizePt"].toDouble(), 12.0);
    EXPECT_EQ(p["fontFamily"].toString(), "HersheySans1");
    EXPECT_EQ(p["alignment"].toInt(), -1);

    s().toggleSelected("rv-tb-1");
    s().toggleSelected("rv-tb-2");
    EXPECT_EQ(s().selectedIds(), QStringList {"rv-obj-1"});
    // Without a text box in the selection the map holds just the count, so a reader must not
    // expect the other keys.
    EXPECT_EQ(s().selectionProperties(), QVariantMap({{"textBoxCount", 0}}));
    EXPECT_EQ(s().selectedKind(), "svg");
    const QVariantMap object = s().itemProperties("rv-obj-1");
    // The native size of 40 is converted at 96 units per inch: 40 × 25.4 / 96 is about 10.58 mm,
    // independent of the 40 mm the object takes up on the page.
    EXPECT_NEAR(object["nativeWidthMm"].toDouble(), 40 * 25.4 / 96, 1e-12);
    EXPECT_EQ(object["onePen"].toBool(), false);

    // An unknown id gets the same answer as a box that has not been rendered yet, not an error.
    EXPECT_EQ(s().renderStatus("rv-unknown"),
        QVariantMap({{"state", "pending"}, {"fit", "fits"}, {"appliedScale", 1.0}, {"error", ""}}));
    EXPECT_EQ(s().itemRectMm(""), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(s().itemProperties("").isEmpty());
}

TEST_F(EditSessionTest, DeletingSelectedItemsPrunesAndUndoReselects)
{
    TemplateModel model = a4Model();
    for (int i = 1; i <= 5; ++i)
        model.boxes.push_back(makeBox("rv-tb-" + std::to_string(i), {10.0 * i, 10, 5, 5}));
    open(model);
    // Two items that are not neighbours, so undo has to put each back at its own place in the
    // order and not at the end.
    s().setSelection({"rv-tb-2", "rv-tb-4"});
    rv::test::SignalLog log(&s());
    ASSERT_TRUE(s().deleteSelected());
    EXPECT_TRUE(log.names().contains("selectionChanged"));
    EXPECT_TRUE(s().selectedIds().isEmpty());
    EXPECT_EQ(s().itemIds(), QStringList({"rv-tb-1", "rv-tb-3", "rv-tb-5"}));
    s().undo();
    EXPECT_EQ(s().itemIds(), QStringList({"rv-tb-1", "rv-tb-2", "rv-tb-3", "rv-tb-4", "rv-tb-5"}));
    EXPECT_EQ(s().selectedIds(), QStringList({"rv-tb-2", "rv-tb-4"}));
}

TEST_F(EditSessionTest, PaperReportsAndPageMatchesPaper)
{
    TemplateModel model = a4Model();
    model.page.widthMm = 210.4;
    open(model);
    EXPECT_TRUE(s().pageMatchesPaper());
    // Page and paper need not be equal to match: against 210 mm, a page of 210.4 mm passes and one
    // of 210.6 mm does not.
    host_.paper = QSizeF(210, 297);
    rv::test::SignalLog log(&s());
    s().onHostPaperChanged();
    EXPECT_EQ(log.names(), QStringList {"pageChanged"});
    EXPECT_TRUE(s().pageMatchesPaper());
    ASSERT_TRUE(s().setPageSize(210.6, 297));
    EXPECT_FALSE(s().pageMatchesPaper());

    log.clear();
    // A difference of 1e-13 is treated as no change, while 0.01 is announced. That limit is far
    // finer than the one for matching the page.
    host_.paper = QSizeF(210 + 1e-13, 297);
    s().onHostPaperChanged();
    EXPECT_TRUE(log.names().isEmpty());
    host_.paper = QSizeF(210.01, 297);
    s().onHostPaperChanged();
    EXPECT_EQ(log.names(), QStringList {"pageChanged"});
}

TEST_F(EditSessionTest, ToolsetColoursAreCleanedAndAnnouncedOnChange)
{
    // The first entry is trimmed and put in lower case, which makes the third its duplicate. "red"
    // and the five-digit value are dropped, as they are not in the six-digit form.
    host_.penColors = {" #AA0000 ", "red", "#aa0000", "#00bb00", "#12345"};
    open(a4Model());
    EXPECT_EQ(s().toolsetPenColors(), QStringList({"#aa0000", "#00bb00"}));
    rv::test::SignalLog log(&s());
    // The host list is the same, so its cleaned form equals the one held and no signal is sent.
    s().onHostToolsetChanged();
    EXPECT_TRUE(log.names().isEmpty());
    host_.penColors = {"#00bb00"};
    s().onHostToolsetChanged();
    EXPECT_EQ(log.names(), QStringList {"toolsetPenColorsChanged"});
}

TEST_F(EditSessionTest, AlignReferenceAndAvailability)
{
    open(twoBoxesAndObject());
    s().select("rv-tb-1");
    EXPECT_FALSE(s().canAlign());
    rv::test::SignalLog log(&s());
    for (int bad : {3, -1, 0})
        s().setAlignReference(bad);
    EXPECT_TRUE(log.names().isEmpty());
    // The margins give a single item something to align to. Distributing still isn't possible with
    // one item.
    s().setAlignReference(TemplateEditSession::AlignToMargins);
    EXPECT_EQ(log.names(), QStringList({"alignReferenceChanged", "alignAvailabilityChanged"}));
    EXPECT_TRUE(s().canAlign());
    EXPECT_FALSE(s().canDistribute());
}

TEST_F(EditSessionTest, CancelAndCloseLeaveOnce)
{
    for (bool useCancel : {true, false}) {
        SCOPED_TRACE(useCancel);
        open(twoBoxesAndObject());
        // Left open on purpose: leaving has to finish the gesture, or the move would not be on the
        // undo stack under its name.
        s().beginGesture("Move");
        ASSERT_TRUE(s().moveItem("rv-tb-1", 80, 80));
        rv::test::SignalLog log(&s());
        useCancel ? s().cancel() : s().close();
        // Repeated to show that a second call on a closed session adds no signals.
        useCancel ? s().cancel() : s().close();
        const QStringList names = log.names();
        EXPECT_EQ(names.filter("openChanged").size(), 1);
        EXPECT_EQ(names.filter("closed").size(), 1);
        EXPECT_LT(names.indexOf("openChanged"), names.indexOf("closed"));
        // The open gesture landed on the stack first.
        EXPECT_EQ(s().undoText(), "Move");
        EXPECT_FALSE(s().isOpen());
        EXPECT_EQ(s().itemKind("rv-tb-1"), "text");
        // Leaving doesn't destroy the session at once, which is why it could still answer above.
        // The deletion is posted, and this call carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(session_.isNull());
    }
}

TEST_F(EditSessionTest, PreviewRowFollowsTheMergeContext)
{
    open(a4Model());
    rv::test::SignalLog log(&s());
    // Without a merge there are no rows to preview, so the request is dropped and the row stays 0.
    s().setPreviewRow(3);
    EXPECT_EQ(s().previewRow(), 0);
    EXPECT_TRUE(log.names().isEmpty());

    host_.context.options.dataMergeEnabled = true;
    host_.context.options.csvFilePath = "/tmp/data.csv";
    host_.context.seed = 99;
    s().onHostRenderContextChanged();
    EXPECT_TRUE(s().rowPreviewAvailable());
    EXPECT_EQ(s().renderContext().seed, 2) << "the session keeps its own seed";
    s().setPreviewRow(2);
    EXPECT_EQ(s().previewRow(), 2);

    log.clear();
    // Losing the merge also takes the chosen row away: it falls from 2 to 0, after the
    // availability has been announced.
    host_.context.options.dataMergeEnabled = false;
    s().onHostRenderContextChanged();
    EXPECT_EQ(s().previewRow(), 0);
    EXPECT_EQ(log.names(), QStringList({"rowPreviewAvailableChanged", "previewRowChanged"}));
}

TEST_F(EditSessionTest, BackgroundStaysOutOfTheWorkingModel)
{
    TemplateModel model = twoBoxesAndObject();
    model.background = rv::tmpl::Background {
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0L1 1\"/></svg>", {}, {}, {}};
    open(model, {3, 2});
    EXPECT_TRUE(s().hasBackground());
    // The working model has no background, and renderModel() puts it back for drawing.
    EXPECT_FALSE(m().background.has_value());
    EXPECT_TRUE(s().renderModel().background.has_value());
    EXPECT_EQ(s().sourceKind(), "textDocument");
    EXPECT_EQ(s().unliftableTextCount(), 3);
    EXPECT_EQ(s().docId(), "doc-1");
}

// Through the real engine and the box render cache.
TEST_F(EditSessionTest, BoxesRenderThroughTheRealEngine)
{
    rv::text::resetForTests(std::nullopt);
    host_.context.options.fontSelection = "HersheySans1";
    host_.context.settingsFingerprint = "0123abcd";
    TemplateModel model = a4Model();
    model.boxes
        = {makeBox("rv-tb-1", {20, 20, 60, 20}, "Hello"), makeBox("rv-tb-2", {20, 60, 60, 20}, "World")};
    open(model);
    // Has to be set before the executor runs, so that the renders requested by opening and moving
    // go to the engine.
    s().renderCache().setRenderFunction(
        [](const std::string &svg, const rv::text::TextRenderRequest &options) {
            return rv::text::renderText(svg, options, false);
        });
    ASSERT_TRUE(s().moveItem("rv-tb-2", 100, 150));
    runExecutorUntilIdle();
    // Brings the box back to where it was opened, and the cache must still end with a finished
    // entry for it.
    s().undo();
    runExecutorUntilIdle();
    for (const char *id : {"rv-tb-1", "rv-tb-2"}) {
        SCOPED_TRACE(id);
        const TemplateBoxRenderCache::Entry *entry = s().renderCache().entryFor(id);
        // Stops the test here if there is no entry, as the following lines dereference the
        // pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, TemplateBoxRenderCache::Ready) << entry->error.toStdString();
        EXPECT_FALSE(entry->strokes.empty());
        EXPECT_EQ(s().renderStatus(id)["state"], "ready");
    }
}

}  // namespace
