// The layout undo history against a small in-memory layout owner.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "document/LayoutHistory.h"

using rv::document::LayoutHistory;

using rv::document::LayoutState;
namespace Field = rv::document::LayoutField;

namespace {

// Pages with their own placement plus shared paper and margins.
class FakeLayout : public rv::document::ILayoutState
{
public:
    struct Placement
    {
        float scale = 1.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
        int rotation = 0;
    };

    // The state starts as a copy of the shared document values, and the active page's placement is
    // laid over it. With no page active the placement fields stay as they are in the document
    // member. An active id that isn't in the map makes at() throw.
    LayoutState captureState() const override
    {
        LayoutState s = document;
        s.contextId = active;
        s.multipageFlow = multipageFlow;
        if (active >= 0) {
            const Placement &p = pages.at(active);
            s.scale = p.scale;
            s.xOffset = p.xOffset;
            s.yOffset = p.yOffset;
            s.rotation = p.rotation;
        }
        return s;
    }
    // Shared values are written first, whatever page the state belongs to. The placement then goes
    // to the page named in the state, which needn't be the active one, and is dropped when that
    // page is unknown. Only paperX and xMargin are restored among the document fields, so a test
    // using another one must add it here.
    void applyState(const LayoutState &s, std::uint32_t mask) override
    {
        ++applyCount;
        // The hook runs before any value is written, so a callback sees the layout as it was and
        // the history in the middle of an undo or redo.
        if (onApply)
            onApply();
        if (mask & Field::PaperX)
            document.paperX = s.paperX;
        if (mask & Field::XMargin)
            document.xMargin = s.xMargin;
        if (s.contextId < 0 || !pages.count(s.contextId))
            return;
        Placement &p = pages[s.contextId];
        if (mask & Field::Scale)
            p.scale = s.scale;
        if (mask & Field::XOffset)
            p.xOffset = s.xOffset;
        if (mask & Field::YOffset)
            p.yOffset = s.yOffset;
        if (mask & Field::Rotation)
            p.rotation = s.rotation;
    }
    bool isLayoutBusy() const override { return busy; }
    std::int32_t activeContextId() const override { return active; }

    // Indexing the map creates a missing entry, so call this only while a page is active; with -1
    // it would add a page of that id.
    Placement &page() { return pages[active]; }

    std::map<int, Placement> pages {{1, {}}, {2, {}}};
    LayoutState document;
    int active = 1;
    bool busy = false;
    bool multipageFlow = false;
    int applyCount = 0;
    std::function<void()> onApply;
};

class LayoutHistoryTest : public testing::Test
{
protected:
    // Gives the history its baseline, the untouched page 1, against which the first move is
    // measured.
    void SetUp() override { history.activeContextChanged(); }

    // The owner has to name the new page before the history is told, since the history asks it for
    // the active page and its placement.
    void switchTo(int context)
    {
        layout.active = context;
        history.activeContextChanged();
    }
    // The layout changes first and is recorded after. The step runs from the history's baseline to
    // the present state, so no call is needed before the change.
    void move(float x, const char *label = "Move")
    {
        layout.page().xOffset = x;
        history.recordChange(label);
    }
    // A gesture takes its start state at the beginning, so the paper must change between the two
    // calls. Its step belongs to the document and is seen from both pages.
    void paperGesture(float paperX, const char *label = "Paper Size")
    {
        history.beginGesture(label);
        layout.document.paperX = paperX;
        history.endGesture();
    }

    FakeLayout layout;
    // Holds a pointer to the layout, so it is declared after it and destroyed before it.
    LayoutHistory history {&layout};
};

TEST(LayoutStateDiff, FieldsTolerancesAndIgnoredMembers)
{
    struct Case
    {
        const char *name;
        std::function<void(LayoutState &)> change;
        std::uint32_t mask;
    };
    // Tolerance grows with the value: at 100 a change of 0.00005 is ignored and one of 0.0002
    // counts. Near zero that would leave no tolerance at all, so an absolute one takes over and
    // 0.0000005 is ignored too.
    const Case cases[] = {
        {"scale within tolerance", [](LayoutState &s) { s.scale = 100.00005f; }, 0},
        {"scale beyond tolerance", [](LayoutState &s) { s.scale = 100.0002f; }, Field::Scale},
        {"NaN on one side", [](LayoutState &s) { s.xOffset = NAN; }, Field::XOffset},
        {"small values use an absolute tolerance", [](LayoutState &s) { s.yOffset = 0.0000005f; }, 0},
        {"rotation", [](LayoutState &s) { s.rotation = 3; }, Field::Rotation},
        {"art centred flag", [](LayoutState &s) { s.artWasJustCentered = true; }, Field::ArtWasJustCentered},
        {"paper and link",
            [](LayoutState &s) {
                s.paperYuser = 10;
                s.linkMargins = true;
            },
            Field::PaperYuser | Field::LinkMargins},
        {"context and document flags take no part",
            [](LayoutState &s) {
                s.contextId = 9;
                s.isTextDocument = true;
                s.multipageFlow = true;
            },
            0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutState a;
        a.scale = 100.0f;
        LayoutState b = a;
        c.change(b);
        EXPECT_EQ(rv::document::diffLayoutStates(a, b), c.mask);
    }
    LayoutState nan;
    // NaN never compares equal, not even to itself, so the field is reported as changed although
    // both states are the same object.
    nan.paperX = NAN;
    EXPECT_EQ(rv::document::diffLayoutStates(nan, nan), std::uint32_t(Field::PaperX));
    // Page fields fill bits 0 to 7 and document fields bits 8 to 16. The two sets must not
    // overlap, since the history sorts a step into a page or the document by them.
    EXPECT_EQ(Field::PageFields, 0xFFu);
    EXPECT_EQ(Field::DocumentFields, 0x1FF00u);
}

TEST_F(LayoutHistoryTest, ChangeWithinToleranceRebasesWithoutAStep)
{
    layout.page().scale = 100.0f;
    // Takes the scale of 100 as the starting point without making a step of it.
    history.resyncBaseline();
    QSignalSpy changed(&history, &LayoutHistory::stateChanged);

    layout.page().scale = 100.00005f;
    history.recordChange("Scale");
    EXPECT_FALSE(history.canUndo());
    // The signal is sent even though no step was recorded.
    EXPECT_EQ(changed.count(), 1);

    // The baseline moved with it: the next comparison starts from 100.00005.
    layout.page().scale = 100.0002f;
    history.recordChange("Scale");
    EXPECT_TRUE(history.canUndo());
    history.undo();
    // The undo must end at 100.00005 and not at 100. The float comparison is fine enough to tell
    // them apart, as the two are more than four representable values from each other.
    EXPECT_FLOAT_EQ(layout.page().scale, 100.00005f);
}

TEST_F(LayoutHistoryTest, PageStepsStayOnTheirPageDocumentStepsEverywhere)
{
    move(5);
    switchTo(2);
    move(7, "Scale");
    // Made while page 2 is active, yet it goes into the shared list, so it can be undone here and
    // redone from page 1 below.
    paperGesture(300);
    EXPECT_EQ(history.undoText(), "Paper Size");
    history.undo();
    EXPECT_FLOAT_EQ(layout.document.paperX, 0);
    EXPECT_EQ(history.undoText(), "Scale");
    EXPECT_EQ(history.redoText(), "Paper Size");

    switchTo(1);
    EXPECT_EQ(history.undoText(), "Move");
    EXPECT_EQ(history.redoText(), "Paper Size");
    history.redo();
    EXPECT_FLOAT_EQ(layout.document.paperX, 300);
    history.undo();  // the paper change again, reachable from page 1 too
    history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 0);
    // Both undos ran on page 1, so page 2 keeps its move. That step is still in the history, but
    // page 1 can't reach it.
    EXPECT_FLOAT_EQ(layout.pages[2].xOffset, 7);
    EXPECT_FALSE(history.canUndo());
}

TEST_F(LayoutHistoryTest, NewStepsDropOnlyTheRedoStepsTheyInvalidate)
{
    move(1);
    switchTo(2);
    move(2);
    paperGesture(300);
    history.undo();  // paper
    history.undo();  // page 2 move
    switchTo(1);
    history.undo();  // page 1 move
    // An undone step still counts until a newer one drops it.
    EXPECT_EQ(history.pageStepCount(1), 1);

    // A page step on page 1 drops its own redo and the document redo, not page 2's.
    move(3);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.globalStepCount(), 0);
    switchTo(2);
    EXPECT_EQ(history.redoText(), "Move");

    // A document step drops every redo step.
    paperGesture(250);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.pageStepCount(2), 0);
    // The move to 3 on page 1 was never undone, so it is no redo step and survives.
    EXPECT_EQ(history.pageStepCount(1, true), 1);
}

TEST_F(LayoutHistoryTest, FiftyStepsPerScopeDropTheOldestOfThatScopeOnly)
{
    switchTo(2);
    move(-1);
    switchTo(1);
    paperGesture(100);
    // The 51 moves run from 0 to 1, 1 to 2 and on to 51. The limit of 50 drops the first, so 50
    // undos lead back to 1. The paper step is older than all of them but counts in its own list,
    // and so it is the next to undo.
    for (int i = 1; i <= 51; ++i)
        move(float(i));
    EXPECT_EQ(history.pageStepCount(1), 50);
    EXPECT_EQ(history.pageStepCount(2), 1);
    EXPECT_EQ(history.globalStepCount(), 1);
    for (int i = 0; i < 50; ++i)
        history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 1);  // the step from 0 to 1 was the one dropped
    EXPECT_EQ(history.undoText(), "Paper Size");

    // With the earlier paper step this makes 52 document steps, of which two are dropped. Page 2's
    // single step is the oldest in the history and stays, as its list isn't full.
    for (int i = 0; i < 51; ++i)
        paperGesture(200.0f + i);
    EXPECT_EQ(history.globalStepCount(), 50);
    EXPECT_EQ(history.pageStepCount(2), 1);
}

TEST_F(LayoutHistoryTest, UndoingAPaperChangeKeepsALaterMoveOfThePage)
{
    // The paper change re-centred the artwork; the user then moved it.
    history.beginGesture("Paper Size");
    // One gesture changes a shared field and a page field, so its step holds paper 0 to 300 and
    // offset 0 to 50.
    layout.document.paperX = 300;
    layout.page().xOffset = 50;
    history.endGesture();
    move(80);
    switchTo(2);
    history.undo();  // only the paper change is visible from page 2
    switchTo(1);
    EXPECT_FLOAT_EQ(layout.document.paperX, 0);
    // Undoing the paper step would put the offset back to 0, but a later step of page 1 has since
    // set it to 80. The offset is left out, so the page keeps what the user did last and its own
    // step still starts from a fitting state.
    EXPECT_FLOAT_EQ(layout.page().xOffset, 80);
    EXPECT_EQ(history.undoText(), "Move");
}

TEST_F(LayoutHistoryTest, SettingsWrittenOutsideAGestureClearEverything)
{
    move(1);
    paperGesture(300);
    history.undo();

    history.beginGesture("Margins");
    // The call is ignored while a gesture is open. Otherwise each paper or margin edit would clear
    // the history with its own write.
    history.documentFieldChanged();  // inside a gesture: part of it
    layout.document.xMargin = 12;
    history.endGesture();
    EXPECT_EQ(history.undoText(), "Margins");

    // Nothing has changed since the gesture ended; the notice alone clears undo and redo. Old
    // steps could no longer be trusted to fit settings written by someone else.
    history.documentFieldChanged();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST_F(LayoutHistoryTest, GesturesThatCannotBeRecorded)
{
    struct Case
    {
        const char *name;
        bool changePage;
        bool changePaper;
        bool multipageFlow;
        bool clearsEverything;
    };
    // The move recorded before the gesture shows what happens. If only placement changed, the
    // gesture is dropped and that move stays. If shared values changed as well but the page is
    // another one, or a flow covers several pages, the change can't be undone, so the older step
    // goes too.
    const Case cases[] = {
        {"page changed, placement only", true, false, false, false},
        {"page changed, paper too", true, true, false, true},
        {"margins on a multi-page flow", false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayout owner;
        LayoutHistory h(&owner);
        h.activeContextChanged();
        owner.page().xOffset = 4;
        h.recordChange("Move");
        // Set after the move has been recorded, so that the move is an ordinary step in every row.
        owner.multipageFlow = c.multipageFlow;

        h.beginGesture("Margins");
        owner.page().xOffset = 9;
        if (c.changePaper)
            owner.document.xMargin = 30;
        if (c.changePage) {
            owner.active = 2;
            h.activeContextChanged();
        }
        h.endGesture();
        owner.active = 1;
        h.activeContextChanged();
        EXPECT_EQ(h.pageStepCount(1), c.clearsEverything ? 0 : 1);
        EXPECT_EQ(h.globalStepCount(), 0);
    }
}

TEST_F(LayoutHistoryTest, RecordChangeAcrossAPageSwitchOnlyRebases)
{
    layout.busy = true;
    switchTo(2);  // busy: the baseline still describes page 1
    layout.busy = false;
    layout.page().xOffset = 3;
    // The baseline carries page 1's id and the layout page 2's. The difference would mix two
    // pages, so it only becomes the new baseline, at offset 3; the move to 6 is then a normal
    // step.
    history.recordChange("Move");
    EXPECT_FALSE(history.canUndo());
    move(6);
    EXPECT_EQ(history.undoText(), "Move");
}

TEST_F(LayoutHistoryTest, WithoutAPageOnlyDocumentChangesAreRecorded)
{
    layout.active = -1;
    history.activeContextChanged();
    // The fake reports the scale of 4 with id -1. A placement change without a page has no list to
    // go into, so it is left out, while the margin change below is recorded as usual.
    history.beginGesture("Move");
    layout.document.scale = 4;  // no page: the owner reports no placement anyway
    history.endGesture();
    EXPECT_FALSE(history.canUndo());

    history.beginGesture("Margins");
    layout.document.xMargin = 15;
    history.endGesture();
    EXPECT_EQ(history.globalStepCount(), 1);
    history.undo();
    EXPECT_FLOAT_EQ(layout.document.xMargin, 0);
}

TEST_F(LayoutHistoryTest, UndoWaitsForOpenGesturesAndBusyOwners)
{
    move(5);
    history.beginGesture("Margins");
    history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 5);
    // Nothing changed during the gesture, so no step is added. The refused undo isn't made up for
    // now either, as the offset of 5 after the next try shows.
    history.endGesture();

    layout.busy = true;
    history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 5);
    layout.busy = false;
    history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 0);
}

TEST_F(LayoutHistoryTest, AnAbandonedScopeNeverEndsALaterGesture)
{
    // Held by pointer so that the scope can be ended at a chosen moment, after another gesture has
    // begun.
    auto outer = std::make_unique<LayoutHistory::GestureScope>(&history, "Paper Size");
    layout.document.paperX = 310;
    history.clearAll();  // the gesture is abandoned
    history.beginGesture("Move");
    // If the old scope closed the open gesture, the offset of 20 would come too late to be part of
    // "Move". The paper change of 310 isn't recorded either, since it belonged to the abandoned
    // gesture.
    outer.reset();  // must not close "Move"
    layout.page().xOffset = 20;
    history.endGesture();
    EXPECT_EQ(history.undoText(), "Move");
    EXPECT_EQ(history.pageStepCount(1), 1);
    EXPECT_EQ(history.globalStepCount(), 0);
}

TEST_F(LayoutHistoryTest, DroppingPagesWithoutStepsIsSilent)
{
    move(5);
    switchTo(2);
    move(6);
    QSignalSpy changed(&history, &LayoutHistory::stateChanged);
    // Neither page has steps, so nothing is removed and listeners aren't told. An empty list is
    // treated the same way.
    history.dropPageSteps({7, 8});
    history.dropPageSteps({});
    EXPECT_EQ(changed.count(), 0);

    history.dropPageSteps({1});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(history.pageStepCount(1), 0);
    EXPECT_EQ(history.undoText(), "Move");

    paperGesture(300);
    // Removes the steps of every page but leaves the shared list, so the paper change can still be
    // undone.
    history.dropAllPageSteps();
    EXPECT_EQ(history.undoText(), "Paper Size");
    EXPECT_EQ(history.contextsWithPageSteps(), 0);
}

TEST_F(LayoutHistoryTest, RequestsDuringAnApplyRunAfterItByPrecedence)
{
    move(5);
    switchTo(2);
    move(6);
    paperGesture(300);
    switchTo(1);

    // While applying, the owner's re-render asks to drop page 2 and to clear the active page.
    layout.onApply = [&] {
        EXPECT_EQ(history.pageStepCount(2), 1);  // the list never changes mid-apply
        history.dropPageSteps({2});
        history.clearActive();
    };
    history.undo();
    layout.onApply = {};
    EXPECT_EQ(history.pageStepCount(1), 0);
    EXPECT_EQ(history.pageStepCount(2), 0);
    // Clearing the active page took page 1's move and the drop took page 2's, but neither touches
    // the shared step that was just undone.
    EXPECT_EQ(history.redoText(), "Paper Size");

    // Clear-all wins over everything else requested with it.
    layout.onApply = [&] {
        history.dropAllPageSteps();
        history.clearAll();
        history.documentFieldChanged();  // a no-op while applying
    };
    history.redo();
    layout.onApply = {};
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST_F(LayoutHistoryTest, DeferredRebaseWaitsForTheOwnerToSettle)
{
    switchTo(2);
    // The page is re-activated: its placement is restored while the owner is busy.
    layout.busy = true;
    history.activeContextChanged();
    layout.page().xOffset = 30;
    // qWait runs the event loop, which lets the delayed try happen. A plain sleep would block it.
    QTest::qWait(20);  // the first try finds the owner busy and re-arms
    layout.busy = false;
    QTest::qWait(120);
    // The settled placement is the baseline, so the restore itself is no step.
    history.recordChange("Move");
    // Had the baseline been taken while the owner was busy, the restored offset of 30 would differ
    // from it and show up as a step the user never made.
    EXPECT_FALSE(history.canUndo());
    move(40);
    history.undo();
    EXPECT_FLOAT_EQ(layout.page().xOffset, 30);
}

TEST(LayoutHistoryLifetime, DestructionEmitsNothingAndScopesSurviveIt)
{
    FakeLayout layout;
    // The history is destroyed by hand while a gesture is open. The layout is declared first and
    // so outlives both it and the scope.
    auto history = std::make_unique<LayoutHistory>(&layout);
    LayoutHistory::GestureScope scope(history.get(), "Margins");
    QSignalSpy changed(history.get(), &LayoutHistory::stateChanged);
    layout.document.xMargin = 3;
    history.reset();
    EXPECT_EQ(changed.count(), 0);
}  // the scope's destructor finds the history gone

}  // namespace
