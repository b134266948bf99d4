// The edits of a session: commands and gestures, item and page edits, box
// properties and rotation, align and distribute, over an in-memory host.
#include "EditSessionFixture.h"

#include "templateeditor/AlignDistribute.h"
#include "templateeditor/EditCommands.h"

#include "rvtest/SignalLog.h"

#include <QUndoStack>

#include <functional>
#include <limits>

namespace {

using rv::tmpl::RectMm;
using rv::tmpl::TemplateModel;
using Session = TemplateEditSession;

// Passed to edits as a coordinate or size, to check that they refuse it instead of storing it in
// the model.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares in millimetres with room for rounding only; the positions under test come from sums and
// halves that need not be exact in binary.
void expectRect(const QRectF &actual, const RectMm &expected)
{
    EXPECT_NEAR(actual.x(), expected.x, 1e-9);
    EXPECT_NEAR(actual.y(), expected.y, 1e-9);
    EXPECT_NEAR(actual.width(), expected.w, 1e-9);
    EXPECT_NEAR(actual.height(), expected.h, 1e-9);
}

// Two boxes, an object of native 40 × 20, everything selected.
TemplateModel richModel()
{
    // The items lie apart and well inside the page, also after it is turned to 297 × 210, so a
    // swap moves none of them. Three items are enough for a distribute with a middle one.
    TemplateModel model = a4Model();
    model.boxes = {makeBox("rv-tb-1", {20, 20, 50, 20}), makeBox("rv-tb-2", {100, 60, 40, 30})};
    model.objects = {makeObject("rv-obj-1", {60, 150, 40, 20}, 40, 20)};
    return model;
}

struct EditCase
{
    const char *label;
    std::function<bool(Session &)> edit;
    // How far the edit must raise the revision. It is 1 unless a page step also changes items.
    quint64 notifications = 1;
};

// Every edit pushes one step with its label; undo and redo restore the model
// exactly and raise the revision as much as the edit did (a page step with
// item changes notifies for the page and for the items).
TEST_F(EditSessionTest, EveryEditIsOneExactlyUndoableStep)
{
    // The labels are what the undo menu text must read, and several edits share one.
    // setPageSize(80, 100) leaves items outside the new page, so they change as well and the step
    // notifies twice. Swapping the orientation keeps every item on the page and notifies once.
    const EditCase cases[] = {
        {"Add Text Box", [](Session &s) { return !s.addTextBox(QRectF(5, 5, 30, 10)).isEmpty(); }},
        {"Add Text Box", [](Session &s) { return !s.addTextBoxAt(200, 290).isEmpty(); }},
        {"Add Text Box", [](Session &s) { return !s.addDefaultTextBox().isEmpty(); }},
        {"Move", [](Session &s) { return s.moveItem("rv-tb-1", 30, 40); }},
        {"Move", [](Session &s) { return s.nudgeSelected(1, 2); }},
        {"Move", [](Session &s) { return s.setSelectedX(12); }},
        {"Move", [](Session &s) { return s.setSelectedY(12); }},
        {"Resize",
            [](Session &s) {
                return s.resizeItem("rv-obj-1", QRectF(0, 0, 80, 10), Session::AnchorTopLeft);
            }},
        {"Resize", [](Session &s) { return s.setSelectedW(33); }},
        {"Resize", [](Session &s) { return s.setSelectedH(33); }},
        {"Delete", [](Session &s) { return s.deleteItem("rv-tb-1"); }},
        {"Delete", [](Session &s) { return s.deleteSelected(); }},
        {"Page Size", [](Session &s) { return s.setPageSize(80, 100); }, 2},
        {"Page Size", [](Session &s) { return s.swapPageOrientation(); }},
        {"Font face", [](Session &s) { return s.setBoxFontFamily("rv-tb-1", "EMSAllure"); }},
        {"Font face", [](Session &s) { return s.setSelectedFontFamily("EMSAllure"); }},
        {"Font size", [](Session &s) { return s.setBoxFontSize("rv-tb-1", 20); }},
        {"Font size", [](Session &s) { return s.setSelectedFontSize(20); }},
        {"Alignment", [](Session &s) { return s.setBoxAlignment("rv-tb-1", Session::AlignRight); }},
        {"Alignment", [](Session &s) { return s.setSelectedAlignment(Session::AlignCenter); }},
        {"Text overflow", [](Session &s) { return s.setBoxOverflow("rv-tb-1", Session::OverflowAllow); }},
        {"Text overflow", [](Session &s) { return s.setSelectedOverflow(Session::OverflowAllow); }},
        {"Pen", [](Session &s) { return s.setPenColor("rv-tb-1", "#FF0000"); }},
        {"Pen", [](Session &s) { return s.setSelectedPenColor("#00ff00"); }},
        {"Rotate", [](Session &s) { return s.rotateItem("rv-tb-1", -1); }},
        {"Rotate", [](Session &s) { return s.rotateObject("rv-obj-1", 1); }},
        {"Rotate", [](Session &s) { return s.rotateSelected(1); }},
        {"Use One Pen", [](Session &s) { return s.setObjectOnePen("rv-obj-1", true, "#00AA00"); }},
        {"Align", [](Session &s) { return s.alignSelected(Session::Right); }},
        {"Distribute", [](Session &s) { return s.distributeSelected(Session::Vertical); }},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.label);
        // A new document for each case, so that its step is the only one on the stack and the
        // refusal or result of one edit can't affect the next.
        open(richModel());
        // The edits on the selection need something selected, and aligning or distributing without
        // an explicit reference needs several items.
        s().selectAll();
        const TemplateModel before = m();
        ASSERT_TRUE(c.edit(s()));
        EXPECT_EQ(s().undoText(), c.label);
        const quint64 delta = s().revision() - before.revision;
        EXPECT_EQ(delta, c.notifications);
        const TemplateModel after = m();
        EXPECT_FALSE(sameModel(before, after));
        s().undo();
        // The model is compared apart from its revision: undo brings the content back but keeps
        // counting upwards, as the last check of the loop shows.
        EXPECT_TRUE(sameModel(m(), before));
        // Undoing back to the opened state also makes the document count as unchanged again.
        EXPECT_FALSE(s().hasUnappliedChanges());
        s().redo();
        EXPECT_TRUE(sameModel(m(), after));
        // The edit, the undo and the redo each raise the revision by the same amount. For the page
        // step with item changes that is 3 × 2 = 6.
        EXPECT_EQ(s().revision(), before.revision + 3 * delta);
    }
}

// Bad arguments refuse and leave model, selection and stack alone.
TEST_F(EditSessionTest, RefusalsChangeNothing)
{
    // The groups are values that aren't numbers, ids that don't exist, edits for the wrong kind of
    // item (a font size on an object, rotateObject on a text box), constants out of range, and
    // edits too small or without effect. moveSelectedTo() is refused because no gesture is open. A
    // width of 210.0005 is only 0.0005 mm from the present one, and 21.9 is too narrow for a page.
    const std::function<bool(Session &)> refusals[] = {
        [](Session &s) { return !s.addTextBox(QRectF(kNaN, 0, 10, 10)).isEmpty(); },
        [](Session &s) { return !s.addTextBoxAt(0, kNaN).isEmpty(); },
        [](Session &s) { return s.moveItem("rv-tb-9", 1, 1); },
        [](Session &s) { return s.moveItem("rv-tb-1", kNaN, 1); },
        [](Session &s) { return s.nudgeSelected(kNaN, 0); },
        [](Session &s) { return s.moveSelectedTo(1, 1); },
        [](Session &s) { return s.resizeItem("rv-obj-1", QRectF(0, 0, 10, 10), 4); },
        [](Session &s) { return s.resizeItem("rv-obj-1", QRectF(0, 0, 10, 10), -1); },
        [](Session &s) { return s.setSelectedW(0); },
        [](Session &s) { return s.setSelectedH(-3); },
        [](Session &s) { return s.deleteItem(""); },
        [](Session &s) { return s.setPageSize(210.0005, 297); },
        [](Session &s) { return s.setPageSize(21.9, 297); },
        [](Session &s) { return s.setBoxFontFamily("rv-tb-1", ""); },
        [](Session &s) { return s.setBoxFontFamily("rv-tb-1", "HersheySans1"); },
        [](Session &s) { return s.setBoxFontSize("rv-tb-1", 1000.5); },
        [](Session &s) { return s.setBoxFontSize("rv-tb-1", 0); },
        [](Session &s) { return s.setBoxFontSize("rv-tb-1", -1); },
        [](Session &s) { return s.setBoxFontSize("rv-tb-1", kNaN); },
        [](Session &s) { return s.setBoxFontSize("rv-obj-1", 10); },
        [](Session &s) { return s.setBoxAlignment("rv-tb-1", 3); },
        [](Session &s) { return s.setSelectedOverflow(2); },
        [](Session &s) { return s.setPenColor("rv-tb-1", "red"); },
        [](Session &s) { return s.setPenColor("rv-tb-1", "#12345"); },
        [](Session &s) { return s.setPenColor("rv-tb-1", "#1234567"); },
        [](Session &s) { return s.setPenColor("rv-tb-1", "#000000"); },
        [](Session &s) { return s.setPenColor("rv-obj-1", "#ff0000"); },
        [](Session &s) { return s.rotateItem("rv-tb-1", 4); },
        [](Session &s) { return s.rotateItem("rv-tb-1", 0); },
        [](Session &s) { return s.rotateObject("rv-tb-1", 1); },
        [](Session &s) { return s.setObjectOnePen("rv-obj-1", false, ""); },
        [](Session &s) { return s.setObjectOnePen("rv-tb-1", true, "#000000"); },
        [](Session &s) { return s.alignSelected(6, 0); },
        [](Session &s) { return s.alignSelected(-1, 0); },
        [](Session &s) { return s.alignSelected(0, 3); },
        [](Session &s) { return s.distributeSelected(2, 0); },
    };
    for (std::size_t i = 0; i < std::size(refusals); ++i) {
        // The cases have no names, so a failure is identified by its index in the list.
        SCOPED_TRACE(i);
        open(richModel());
        // Just one of the three items is selected, so that a refusal which changed the selection
        // would show.
        s().select("rv-tb-1");
        const TemplateModel before = m();
        EXPECT_FALSE(refusals[i](s()));
        EXPECT_TRUE(sameModel(m(), before));
        // The revision must stand still too: a refused edit sends observers no news.
        EXPECT_EQ(s().revision(), before.revision);
        EXPECT_EQ(s().selectedIds(), QStringList {"rv-tb-1"});
        EXPECT_FALSE(s().canUndo());
    }
}

TEST_F(EditSessionTest, AddedBoxesOnAnA4Page)
{
    open(a4Model());
    // The default box fills the area inside the 10 mm margins: 210 - 20 = 190 wide and 297 - 20 =
    // 277 high.
    expectRect(s().itemRectMm(s().addDefaultTextBox()), {10, 10, 190, 277});
    // A box placed near the corner is moved back onto the page: 96 + 114 = 210 and 281.125 +
    // 15.875 = 297.
    expectRect(s().itemRectMm(s().addTextBoxAt(200, 290)), {96, 281.125, 114, 15.875});
    // A rectangle dragged up and to the left has negative sizes; it is turned round so that (60,
    // 50) becomes its bottom right corner.
    expectRect(s().itemRectMm(s().addTextBox(QRectF(60, 50, -50, -30))), {10, 20, 50, 30});
    // Drawn entirely to the right of the page, the box ends up as a strip 2 mm wide along the
    // edge, 208 + 2 = 210.
    expectRect(s().itemRectMm(s().addTextBox(QRectF(300, 10, 20, 50))), {208, 10, 2, 50});
    const rv::tmpl::TextBox &box = m().boxes.front();
    ASSERT_EQ(box.paragraphs.size(), 1u);
    EXPECT_EQ(box.paragraphs[0].spans[0].fontFamily, "HersheySans1");
    EXPECT_EQ(box.penColor, "#000000");

    TemplateModel narrow = a4Model();
    // Leaves 210 - 209 = 1 mm between the margins, too narrow for a default box. The add then
    // returns an empty id, which is how these methods report a refusal.
    narrow.page.marginL = narrow.page.marginR = 104.5;
    open(narrow);
    EXPECT_FALSE(s().canAddDefaultTextBox());
    EXPECT_EQ(s().addDefaultTextBox(), "");
}

// "+ New Text Box" on a page whose text already fills the margins: each new
// box keeps clear of the text, the object and the boxes added before it.
TEST_F(EditSessionTest, NewBoxesOverlapNoItem)
{
    TemplateModel model = a4Model();
    // Text reaches down to y = 260 and the object covers the left part below it, so little room is
    // left inside the margins for two more boxes.
    model.boxes = {makeBox("rv-tb-1", {10, 10, 190, 250})};
    model.objects = {makeObject("rv-obj-1", {10, 262, 60, 20}, 60, 20)};
    open(model);
    ASSERT_FALSE(s().addDefaultTextBox().isEmpty());
    ASSERT_FALSE(s().addDefaultTextBox().isEmpty());
    std::vector<QRectF> rects;
    for (const QString &id : s().itemIds())
        rects.push_back(s().itemRectMm(id));
    // Two items from the model and two added. Without this check a missing rectangle would make
    // the comparison below pass too easily.
    ASSERT_EQ(rects.size(), 4u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Each pair is compared once. QRectF::intersects() does not count a shared edge, so boxes
        // may touch.
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " and " << j;
    }
}

TEST_F(EditSessionTest, NewIdsFollowTheLargestNumber)
{
    TemplateModel model = a4Model();
    for (const char *id : {"rv-tb-1", "rv-tb-2", "rv-tb-5"})
        model.boxes.push_back(makeBox(id, {10, 10, 10, 10}));
    open(model);
    // The gap at 3 and 4 is not filled: the largest number is 5, so the next is 6.
    EXPECT_EQ(s().addTextBox(QRectF(0, 0, 5, 5)), "rv-tb-6");
    s().undo();
    ASSERT_TRUE(s().deleteItem("rv-tb-5"));
    // The number is taken from the boxes present now. With 5 deleted and the added 6 undone, the
    // largest is 2, so ids that are gone can be given out again.
    EXPECT_EQ(s().addTextBox(QRectF(0, 0, 5, 5)), "rv-tb-3");
}

TEST_F(EditSessionTest, GesturesBecomeOneStepOrNone)
{
    open(richModel());
    s().select("rv-tb-1");

    s().beginGesture("");
    // Inside a gesture the arguments are offsets from where it began, not from the last move, so
    // (0, 0) puts the box back at its start.
    ASSERT_TRUE(s().moveSelectedTo(10, 0));
    ASSERT_TRUE(s().moveSelectedTo(0, 0));
    s().endGesture();
    EXPECT_FALSE(s().canUndo()) << "a move that ends where it began";

    const TemplateModel start = m();
    s().beginGesture("Resize");
    // Nine accepted resizes, with widths 51 to 59, must become one step; a single undo then
    // returns to 50.
    for (int w = 51; w < 60; ++w)
        ASSERT_TRUE(s().resizeItem("rv-tb-1", QRectF(20, 20, w, 20), Session::AnchorTopLeft));
    s().endGesture();
    EXPECT_EQ(s().undoText(), "Resize");
    s().undo();
    EXPECT_TRUE(sameModel(m(), start));
    EXPECT_FALSE(s().canUndo());

    s().beginGesture("Move");
    ASSERT_TRUE(s().moveItem("rv-tb-1", 90, 90));
    ASSERT_TRUE(s().moveItem("rv-tb-1", 95, 95));
    // Attached only after the moves, so the log holds just what the cancel sends: one revision
    // change, although two moves are taken back.
    rv::test::SignalLog log(&s());
    s().cancelGesture();
    EXPECT_EQ(log.names().filter("revisionChanged").size(), 1);
    EXPECT_TRUE(sameModel(m(), start));
    EXPECT_FALSE(s().canUndo());

    // Undo inside a gesture pushes it, then undoes it.
    s().beginGesture("Move");
    ASSERT_TRUE(s().moveItem("rv-tb-1", 90, 90));
    // The open gesture must not be lost: its step ends up on the redo side under the gesture's own
    // label.
    s().undo();
    EXPECT_TRUE(sameModel(m(), start));
    EXPECT_TRUE(s().canRedo());
    EXPECT_EQ(s().redoText(), "Move");
}

TEST_F(EditSessionTest, PageGestures)
{
    open(richModel());
    s().beginGesture("Page Size");
    // The change of 0.0015 mm is accepted, but the gesture ends 0.0005 mm from the starting width.
    // That is as small as the change refused in RefusalsChangeNothing, so no step remains.
    ASSERT_TRUE(s().setPageSize(210.0015, 297));
    ASSERT_TRUE(s().setPageSize(210.0005, 297));
    s().endGesture();
    EXPECT_FALSE(s().canUndo());

    // Page and items in one step; undo restores the items, then the page.
    open(richModel());
    const TemplateModel start = m();
    s().beginGesture("Page Size");
    // Box 2 and the object reach beyond 80 and 70 mm, so the page takes items along each time; the
    // gesture still has to merge everything into one step.
    ASSERT_TRUE(s().setPageSize(80, 297));
    ASSERT_TRUE(s().setPageSize(70, 297));
    s().endGesture();
    const TemplateModel after = m();
    EXPECT_EQ(s().undoText(), "Page Size");
    // Records the page width seen at each notification, which reveals the order inside the undo:
    // the first comes with the page still at 70, once the items are back, and the second with 210.
    QList<double> pageWidthAtNotification;
    QObject::connect(&s(), &Session::revisionChanged, &s(),
        [this, &pageWidthAtNotification] { pageWidthAtNotification.append(m().page.widthMm); });
    s().undo();
    EXPECT_EQ(pageWidthAtNotification, QList<double>({70.0, 210.0}));
    EXPECT_TRUE(sameModel(m(), start));
    EXPECT_FALSE(s().canUndo());
    s().redo();
    EXPECT_TRUE(sameModel(m(), after));
}

TEST_F(EditSessionTest, ItemEdits)
{
    TemplateModel model = richModel();
    model.boxes[0].rect = {3, 20, 50, 20};
    model.boxes[1].rect = {150, 60, 40, 30};
    open(model);

    s().select("rv-tb-1");
    // The box is at x = 3, so a nudge by -5 stops at the page edge after 3 mm. The next one can't
    // move it at all and is refused without adding a step.
    ASSERT_TRUE(s().nudgeSelected(-5, 0));
    EXPECT_DOUBLE_EQ(m().boxes[0].rect.x, 0.0);
    EXPECT_FALSE(s().nudgeSelected(-5, 0));
    EXPECT_EQ(s().undoText(), "Move");
    // Works only inside a gesture; none is open here.
    EXPECT_FALSE(s().moveSelectedTo(5, 5));
    // Only x is stopped at the edge. The move from y = 20 to y = 10 is still a change, so the edit
    // succeeds.
    ASSERT_TRUE(s().moveItem("rv-tb-1", -20, 10));
    EXPECT_DOUBLE_EQ(m().boxes[0].rect.x, 0.0);

    s().select("rv-tb-2");
    // The box starts at x = 150 on a page 210 wide, so the requested 80 is cut to 60 and the
    // position stays.
    ASSERT_TRUE(s().setSelectedW(80));
    expectRect(s().itemRectMm("rv-tb-2"), {150, 60, 60, 30});

    // Native 40 × 20 (2:1) at (60, 150, 40, 20); the bottom right stays at (100, 170).
    ASSERT_TRUE(s().resizeItem("rv-obj-1", QRectF(0, 0, 10, 30), Session::AnchorBottomRight));
    expectRect(s().itemRectMm("rv-obj-1"), {40, 140, 60, 30});
    // Turned once, the aspect is 1:2.
    ASSERT_TRUE(s().rotateItem("rv-obj-1", 1));
    // A square request can't be met exactly by an object with a fixed aspect, so only the ratio is
    // checked.
    ASSERT_TRUE(s().resizeItem("rv-obj-1", QRectF(0, 0, 10, 10), Session::AnchorTopLeft));
    const QRectF turned = s().itemRectMm("rv-obj-1");
    EXPECT_NEAR(turned.height() / turned.width(), 2.0, 1e-9);
}

TEST_F(EditSessionTest, PageEdits)
{
    TemplateModel model = a4Model();
    model.boxes = {makeBox("rv-tb-1", {10, 10, 150, 20})};
    model.objects = {makeObject("rv-obj-1", {50, 50, 100, 50}, 100, 50)};
    open(model);
    EXPECT_EQ(s().pageOrientation(), Session::PagePortrait);
    ASSERT_TRUE(s().swapPageOrientation());
    EXPECT_EQ(s().undoText(), "Page Size");
    EXPECT_DOUBLE_EQ(s().pageWidthMm(), 297);
    EXPECT_DOUBLE_EQ(s().pageHeightMm(), 210);
    EXPECT_EQ(s().pageOrientation(), Session::PageLandscape);

    // The box is wider than the new page and is cut to its 80 mm, starting at x = 0. The object
    // has to shrink as a whole, so its ratio of 2:1 is checked along with the page limits.
    ASSERT_TRUE(s().setPageSize(80, 80));
    EXPECT_EQ(s().pageOrientation(), Session::PageSquare);
    // With equal sides a swap would change nothing, so it is refused and adds no step.
    EXPECT_FALSE(s().canSwapPageOrientation());
    EXPECT_FALSE(s().swapPageOrientation());
    expectRect(s().itemRectMm("rv-tb-1"), {0, 10, 80, 20});
    const QRectF object = s().itemRectMm("rv-obj-1");
    EXPECT_NEAR(object.width() / object.height(), 2.0, 1e-9);
    EXPECT_LE(object.right(), 80 + 1e-9);
    EXPECT_LE(object.bottom(), 80 + 1e-9);
    // One step undoes the page and the items.
    s().undo();
    // Back to the turned page from before the resize, not to the original portrait one: the swap
    // is a step of its own.
    EXPECT_DOUBLE_EQ(s().pageWidthMm(), 297);
    expectRect(s().itemRectMm("rv-tb-1"), {10, 10, 150, 20});
}

TEST_F(EditSessionTest, BoxProperties)
{
    TemplateModel model = richModel();
    // A box without paragraphs has no span that could carry a font.
    model.boxes[1].paragraphs.clear();
    open(model);

    ASSERT_TRUE(s().setPenColor("rv-tb-1", "#FF0000"));
    EXPECT_EQ(m().boxes[0].penColor, "#ff0000");
    // Colours are stored in lower case, so this is the value already set and the edit is refused
    // as no change.
    EXPECT_FALSE(s().setPenColor("rv-tb-1", "#ff0000"));
    // The largest size allowed; RefusalsChangeNothing has 1000.5 refused.
    EXPECT_TRUE(s().setBoxFontSize("rv-tb-1", 1000));

    ASSERT_TRUE(s().setBoxFontFamily("rv-tb-2", "EMSAllure"));
    // Setting a font on the empty box creates one left-aligned paragraph with one span to hold it,
    // at a size of 12 pt.
    ASSERT_EQ(m().boxes[1].paragraphs.size(), 1u);
    EXPECT_EQ(m().boxes[1].paragraphs[0].align, rv::tmpl::Align::Left);
    ASSERT_EQ(m().boxes[1].paragraphs[0].spans.size(), 1u);
    EXPECT_EQ(m().boxes[1].paragraphs[0].spans[0].fontFamily, "EMSAllure");
    EXPECT_EQ(m().boxes[1].paragraphs[0].spans[0].fontSizePt, 12.0);

    ASSERT_TRUE(s().setObjectOnePen("rv-obj-1", true, "#00AA00"));
    EXPECT_EQ(m().objects[0].onePenColor, std::optional<std::string>("#00aa00"));
    // Switching off removes the stored colour altogether, and doing it twice is no change. The
    // empty colour string is accepted here because there is nothing to set.
    ASSERT_TRUE(s().setObjectOnePen("rv-obj-1", false, ""));
    EXPECT_FALSE(m().objects[0].onePenColor.has_value());
    EXPECT_FALSE(s().setObjectOnePen("rv-obj-1", false, ""));

    // A text box and an object selected: only the box changes, in one step.
    s().setSelection({"rv-tb-1", "rv-obj-1"});
    ASSERT_TRUE(s().setSelectedFontSize(14));
    EXPECT_EQ(m().boxes[0].paragraphs[0].spans[0].fontSizePt, 14.0);
}

TEST_F(EditSessionTest, Rotation)
{
    open(richModel());
    ASSERT_TRUE(s().rotateItem("rv-tb-1", -1));
    // Turns are kept in the range 0 to 3, so one turn back from 0 is stored as 3.
    EXPECT_EQ(m().boxes[0].quarterTurns, 3);
    // (20, 20, 50, 20) about its centre (45, 30).
    expectRect(s().itemRectMm("rv-tb-1"), {35, 5, 20, 50});
    s().undo();

    s().selectAll();
    // A half turn keeps each rectangle where it is and changes only the turn count. All three
    // items turn in one step, so a single undo empties the stack.
    ASSERT_TRUE(s().rotateSelected(2));
    EXPECT_EQ(s().undoText(), "Rotate");
    EXPECT_EQ(m().boxes[0].quarterTurns, 2);
    EXPECT_EQ(m().objects[0].quarterTurns, 2);
    expectRect(s().itemRectMm("rv-tb-2"), {100, 60, 40, 30});
    s().undo();
    EXPECT_FALSE(s().canUndo());

    // A 200 × 20 box turned once: 20 × 200 about its old centre (105, 285), moved onto the page.
    TemplateModel low = a4Model();
    low.boxes = {makeBox("rv-tb-1", {5, 275, 200, 20})};
    open(low);
    ASSERT_TRUE(s().rotateItem("rv-tb-1", 1));
    // About its centre the turned box would run from y = 185 to 385. It is moved up until it ends
    // at 297, which gives y = 97 and keeps its full length.
    expectRect(s().itemRectMm("rv-tb-1"), {95, 97, 20, 200});

    // A wide object turned on a page too narrow for its new width.
    TemplateModel narrow = a4Model();
    narrow.page = {60, 297, 0, 0, 0, 0};
    narrow.objects = {makeObject("rv-obj-1", {0, 100, 40, 200}, 40, 200)};
    open(narrow);
    // Turned, the object would be 200 × 40 on a page 60 wide. Moving can't help, so it has to
    // shrink while keeping the new ratio of 5:1.
    ASSERT_TRUE(s().rotateItem("rv-obj-1", 1));
    const QRectF r = s().itemRectMm("rv-obj-1");
    EXPECT_NEAR(r.width() / r.height(), 5.0, 1e-9);
    EXPECT_LE(r.right(), 60 + 1e-9);
    EXPECT_GE(r.left(), -1e-9);
}

struct AlignCase
{
    const char *name;
    std::vector<RectMm> rects;
    std::function<bool(Session &)> op;
    // One x per rectangle, in the order of rects; the other coordinates are not checked.
    std::vector<double> expectedX;
};

TEST_F(EditSessionTest, AlignAndDistribute)
{
    // Against the page 210 - 50 = 160, against the margins 200 - 50 = 150, centred 10 + (190 - 50)
    // / 2 = 80. An item wider than the margin box starts at its left edge. For the centres, the
    // first box would stay at -20, so both are shifted by 20 together and keep a common centre at
    // 50. Distributing three boxes within 0 to 110 leaves (110 - 30) / 2 = 40 between them; two
    // boxes on the page go to its edges, the second at 210 - 20 = 190.
    const AlignCase cases[] = {
        {"right to the page", {{30, 10, 50, 10}},
            [](Session &s) { return s.alignSelected(Session::Right, Session::AlignToPage); }, {160}},
        {"right to the margins", {{30, 10, 50, 10}},
            [](Session &s) { return s.alignSelected(Session::Right, Session::AlignToMargins); }, {150}},
        {"centre to the margins", {{30, 10, 50, 10}},
            [](Session &s) { return s.alignSelected(Session::HCenter, Session::AlignToMargins); }, {80}},
        {"wider than the margin box", {{30, 10, 200, 10}},
            [](Session &s) { return s.alignSelected(Session::Left, Session::AlignToMargins); }, {10}},
        {"left to the selection", {{10, 10, 20, 10}, {50, 30, 30, 10}},
            [](Session &s) { return s.alignSelected(Session::Left); }, {10, 10}},
        {"centres kept on the page", {{-20, 10, 100, 10}, {20, 30, 20, 10}},
            [](Session &s) { return s.alignSelected(Session::HCenter); }, {0, 40}},
        {"distribute the middle", {{0, 10, 10, 10}, {20, 30, 10, 10}, {100, 50, 10, 10}},
            [](Session &s) { return s.distributeSelected(Session::Horizontal); }, {0, 50, 100}},
        {"distribute to the page", {{30, 10, 10, 10}, {60, 30, 20, 10}},
            [](Session &s) { return s.distributeSelected(Session::Horizontal, Session::AlignToPage); },
            {0, 190}},
    };
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateModel model = a4Model();
        QStringList ids;
        for (std::size_t i = 0; i < c.rects.size(); ++i) {
            model.boxes.push_back(makeBox("rv-tb-" + std::to_string(i + 1), c.rects[i]));
            ids.append(QString::fromStdString(model.boxes.back().id));
        }
        open(model);
        s().setSelection(ids);
        ASSERT_TRUE(c.op(s()));
        for (std::size_t i = 0; i < c.expectedX.size(); ++i)
            EXPECT_NEAR(m().boxes[i].rect.x, c.expectedX[i], 1e-9) << i;
        // Running the same operation again finds every item in place, so it must be refused and
        // leave the step's label as it was.
        EXPECT_FALSE(c.op(s())) << "already there";
        // The expected label is taken from the first letter of the case's name: a distribute case
        // must begin with "d", and an align case must not.
        EXPECT_EQ(s().undoText(), c.name[0] == 'd' ? "Distribute" : "Align");
    }
    // One item: nothing to align to but itself, whatever the session's reference.
    open(richModel());
    s().select("rv-tb-1");
    s().setAlignReference(Session::AlignToPage);
    EXPECT_FALSE(s().alignSelected(Session::Left));
    EXPECT_FALSE(s().distributeSelected(Session::Horizontal));
}

TEST(AlignDistributeTest, EqualPositionsSortByIdBytes)
{
    // rv-tb-10 sorts before rv-tb-2, so it stays first and rv-tb-2 is the middle item.
    const std::vector<RectMm> rects {{0, 0, 10, 10}, {0, 0, 10, 10}, {100, 0, 10, 10}};
    // Results come back in the order of the input, not of the sort: out[1] is rv-tb-10, which
    // stays at 0, and out[0] is rv-tb-2 in the middle. The bounds of 110 less three widths of 10
    // leave gaps of 40, so the middle one starts at 50.
    const auto out
        = rv::templateeditor::distributeRectsInBounds(rects, {"rv-tb-2", "rv-tb-10", "rv-tb-9"}, 0);
    EXPECT_DOUBLE_EQ(out[1].x, 0.0);
    EXPECT_DOUBLE_EQ(out[0].x, 50.0);
    EXPECT_DOUBLE_EQ(out[2].x, 100.0);
    // Too wide for the page: spaced as in their bounds, then the first starts at the reference.
    const auto wide = rv::templateeditor::distributeRectsInRect(
        {{20, 0, 120, 10}, {60, 0, 120, 10}}, {"a", "b"}, 0, {0, 0, 210, 297});
    // The bounds run from 20 to 180, so two widths of 120 give a gap of 160 - 240 = -80 and the
    // items start 40 apart. Moved to the reference's left edge they are at 0 and 40, still
    // overlapping.
    EXPECT_DOUBLE_EQ(wide[0].x, 0.0);
    EXPECT_DOUBLE_EQ(wide[1].x, 40.0);
}

TEST(EditCommandsTest, RestoreReturnsItemsToTheirIndexesAndAppendsNegativeOrders)
{
    TemplateModel model = a4Model();
    for (const char *id : {"rv-tb-1", "rv-tb-2", "rv-tb-3"})
        model.boxes.push_back(makeBox(id, {0, 0, 5, 5}));
    using rv::templateeditor::edit::ItemEntry;
    // An entry is an id, the item or nothing, and its index. No item in before and one in after
    // means an addition, and undo takes it out again.
    std::vector<ItemEntry> before {{"rv-tb-8", std::nullopt, -1}, {"rv-tb-9", std::nullopt, 1}};
    std::vector<ItemEntry> after {
        {"rv-tb-8", makeBox("rv-tb-8", {0, 0, 5, 5}), -1}, {"rv-tb-9", makeBox("rv-tb-9", {0, 0, 5, 5}), 1}};
    QList<QString> selected;
    QUndoStack stack;
    // QUndoStack::push() takes ownership of the command and runs its redo at once, which is why
    // the model has changed by the next line.
    stack.push(new rv::templateeditor::edit::ItemChangeCommand(
        &model, "Add", before, after,
        [&selected](const QList<QString> &, const QList<QString> &select) { selected = select; }, false));
    std::vector<std::string> ids;
    for (const auto &box : model.boxes)
        ids.push_back(box.id);
    // rv-tb-9 goes in at index 1, between the first two old boxes. rv-tb-8, with -1, goes to the
    // end although it is listed first.
    EXPECT_EQ(ids, (std::vector<std::string> {"rv-tb-1", "rv-tb-9", "rv-tb-2", "rv-tb-3", "rv-tb-8"}));
    EXPECT_EQ(selected, QList<QString>({"rv-tb-8", "rv-tb-9"}));
    stack.undo();
    EXPECT_EQ(model.boxes.size(), 3u);
    // After the undo the added items no longer exist, so the callback must receive an empty list
    // to select.
    EXPECT_TRUE(selected.isEmpty());
}

}  // namespace
