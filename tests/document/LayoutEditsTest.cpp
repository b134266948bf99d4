// Undoable layout commands of the document controller and the undoable paper
// and margin properties, over real settings, a machine and SVG pages.
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "OpenTestSupport.h"
#include "PageStoreSupport.h"
#include "document/ControllerConcerns.h"
#include "document/LayoutEdits.h"
#include "document/LayoutHistory.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "tools/RvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::LayoutEdits;
using rv::document::LayoutHistory;
using rv::document::PageSnapshot;
using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

namespace Field = rv::document::LayoutField;

// A machine whose four minimum margins are all the same.
class TestMachine : public rv::settings::PlotterConfigManager
{
public:
    // The current configuration is copied, changed and then put in place as a whole, so the object
    // other holders may share isn't altered under them.
    explicit TestMachine(float minimum)
    {
        auto config = std::make_shared<rv::settings::PlotterConfig>(*currentConfig());
        config->leftMarginMin = config->rightMarginMin = config->topMarginMin = config->bottomMarginMin
            = minimum;
        replaceConfig(config);
    }
};

class LayoutEditsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The settings store outlives each test: every value used is set here.
        settings.setPaperXmin(10);
        // Together with the line above, these limits allow paper from 10 by 10 to 220 by 320.
        // Tests below that expect 220, 320 or 10 after a request out of range depend on them.
        settings.setPaperYmin(10);
        settings.setPaperXmax(220);
        settings.setPaperYmax(320);
        // The user pair holds the size that was asked for, and paperX and paperY the size in
        // effect after clamping. They start equal, so a later difference comes from the edit under
        // test.
        settings.setPaperXuser(200);
        settings.setPaperYuser(300);
        settings.setPaperX(200);
        settings.setPaperY(300);
        settings.setLinkMargins(false);
        margins(20, 20, 20, 20);
        settings.setSvgScale(1);
        settings.setSvgXoffset(0);
        settings.setSvgYoffset(0);
        settings.setSvgRotation(0);
        settings.setTextOverflow(0);
        settings.setCenterOnMaterial(false);
        settings.setCenterToPage(false);
        machine.setSettings(&settings);
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        converter.setPlotterConfigManager(&machine);
        // Clearing comes last, so that the settings written above and the wiring of the converter
        // leave no step behind.
        history().clearAll();
    }
    // The fixture's members are destroyed after this returns, so the converter and its pages still
    // exist while the cache shuts down.
    void TearDown() override { SessionCache::shutdown(); }

    // These writes go straight to the settings and not through LayoutEdits, so they make no undo
    // step and clear the steps there are. Use them to set up a start state, not in the middle of a
    // history check.
    void margins(float left, float right, float top, float bottom)
    {
        settings.setXMargin(left);
        settings.setXMarginRight(right);
        settings.setYMargin(top);
        settings.setYMarginBottom(bottom);
    }
    std::array<float, 4> currentMargins() const
    {
        return {settings.xMargin(), settings.xMarginRight(), settings.yMargin(), settings.yMarginBottom()};
    }
    // Page i is 100 + 10 * i wide and 50 high, so pages can be told apart by width, and page 0 is
    // the 100 by 50 document that the document size test expects. The history is cleared
    // afterwards so that a test counts its own steps alone.
    void openPages(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("p%1.svg").arg(i));
            rv::test::writeFileBytes(path, svgDrawing(100 + 10 * i, 50));
            paths << path;
        }
        buildPageStore(converter, paths);
        history().clearAll();
    }
    LayoutHistory &history() { return *converter.layoutHistory(); }

    // Members are destroyed in reverse order: edits goes before the converter, and the converter
    // before the machine, library, settings and grouping it was given pointers to. Keep that order
    // when adding one.
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    TestMachine machine {5.0f};
    svgConverter converter {&live};
    LayoutEdits edits {&settings, &converter};
};

TEST_F(LayoutEditsTest, MoveThenPaperChangeUndoAndRedo)
{
    openPages(1);
    // An offset written directly doesn't clear the history, unlike a margin or paper size. It
    // becomes a step when recordChange compares the layout with its baseline, so the write must
    // come first.
    settings.setSvgXoffset(12);
    history().recordChange("Move");
    converter.userSetStandardPaperSize(210, 297);
    EXPECT_EQ(history().undoText(), "Paper Size");

    history().undo();
    EXPECT_FLOAT_EQ(settings.paperX(), 200);
    EXPECT_FLOAT_EQ(settings.paperXuser(), 200);
    // The paper step must leave the earlier move alone: the offset stays at 12 until the second
    // undo.
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 12);
    EXPECT_EQ(history().undoText(), "Move");
    EXPECT_EQ(history().redoText(), "Paper Size");

    history().redo();
    EXPECT_FLOAT_EQ(settings.paperX(), 210);
    EXPECT_FLOAT_EQ(settings.paperY(), 297);
    history().undo();
    history().undo();
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 0);
}

TEST_F(LayoutEditsTest, MarginsThroughLayoutEditsAreOneStepWrittenDirectlyTheyClearTheHistory)
{
    openPages(1);
    // The property opens and closes its own gesture around the write, so the settings signal it
    // causes counts as part of a step. The same write without a gesture, further down, wipes that
    // step.
    edits.setXMargin(25);
    EXPECT_EQ(history().undoText(), "Margins");
    EXPECT_EQ(history().globalStepCount(), 1);

    settings.setXMargin(30);
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(history().canRedo());
}

// Unlinked, a margin is held between the machine minimum of 5 and what the paper leaves: 190 on
// 200 mm paper with a right margin of 20 ends at 170. Linked, the largest of the four wins, so 30
// on the left moves all to 30, and 10 at the bottom falls back to the 20 of the others. Switching
// the link on applies the same rule: 10, 12, 10, 10 become 12.
TEST_F(LayoutEditsTest, MarginRulesAreOneUndoStepEach)
{
    struct Case
    {
        const char *name;
        std::array<float, 4> start;
        bool linked;
        std::function<void(LayoutEdits &)> edit;
        std::array<float, 4> expected;
        bool records = true;  // an edit that ends where it started is no step
    };
    const Case cases[] = {
        {"left below the machine minimum", {20, 20, 20, 20}, false, [](LayoutEdits &e) { e.setXMargin(2); },
            {5, 20, 20, 20}},
        {"left too large for 200 mm paper", {20, 20, 20, 20}, false,
            [](LayoutEdits &e) { e.setXMargin(190); }, {170, 20, 20, 20}},
        {"linked left", {20, 20, 20, 20}, true, [](LayoutEdits &e) { e.setXMargin(30); }, {30, 30, 30, 30}},
        {"linked bottom below the others", {20, 20, 20, 20}, true,
            [](LayoutEdits &e) { e.setYMarginBottom(10); }, {20, 20, 20, 20}, false},
        {"linked bottom above the others", {20, 20, 20, 20}, true,
            [](LayoutEdits &e) { e.setYMarginBottom(25); }, {25, 25, 25, 25}},
        {"switching the link on", {10, 12, 10, 10}, false, [](LayoutEdits &e) { e.setLinkMargins(true); },
            {12, 12, 12, 12}},
    };
    openPages(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setLinkMargins(c.linked);
        margins(c.start[0], c.start[1], c.start[2], c.start[3]);
        // The direct writes above belong to the start state, so the history is emptied after them
        // and the count below begins at zero.
        history().clearAll();

        c.edit(edits);
        EXPECT_EQ(currentMargins(), c.expected);
        EXPECT_EQ(history().globalStepCount(), c.records ? 1 : 0);
        if (c.records)
            EXPECT_EQ(history().undoText(), "Margins");

        // For the row that records nothing, this undo finds no step and must leave the margins as
        // they are. For the others one undo has to bring back all four margins, including those
        // the link changed.
        history().undo();
        EXPECT_EQ(currentMargins(), c.start);
        EXPECT_FALSE(history().canUndo());
    }
}

// A request of 400 is kept as asked while the paper in effect stops at the limit of 220. Both
// values change in one step, so a single undo returns both to 200. No page is open here, which
// paper steps don't need.
TEST_F(LayoutEditsTest, PaperBeyondTheMachineKeepsTheRequest)
{
    QSignalSpy notified(&edits, &LayoutEdits::paperXuserChanged);
    edits.setPaperXuser(400);
    EXPECT_FLOAT_EQ(settings.paperXuser(), 400);
    EXPECT_FLOAT_EQ(settings.paperX(), 220);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(history().undoText(), "Paper Size");

    history().undo();
    EXPECT_FLOAT_EQ(settings.paperXuser(), 200);
    EXPECT_FLOAT_EQ(settings.paperX(), 200);
}

TEST_F(LayoutEditsTest, WithoutSettingsOrControllerNothingHappens)
{
    // With no settings the getters answer 0 and false, and the setter does nothing.
    LayoutEdits detached(nullptr, &converter);
    detached.setXMargin(50);
    EXPECT_FLOAT_EQ(detached.xMargin(), 0);
    EXPECT_FALSE(detached.linkMargins());
    // Settings alone aren't enough to write: without a controller there is no history to record
    // the step in, so the margin keeps the 20 from SetUp.
    LayoutEdits noController(&settings, nullptr);
    noController.setXMargin(50);
    EXPECT_FLOAT_EQ(settings.xMargin(), 20);
}

// Rotation counts from 0 to 3, so one turn back from 0 gives 3 and one forward from 3 gives 0. The
// two turns are separate steps even though together they end at the start, so undoing the last
// returns to 3.
TEST_F(LayoutEditsTest, RotateWrapsBothWays)
{
    openPages(1);
    converter.userRotate(-1);
    EXPECT_EQ(settings.svgRotation(), 3);
    converter.userRotate(1);
    EXPECT_EQ(settings.svgRotation(), 0);
    EXPECT_EQ(history().undoText(), "Rotate");
    history().undo();
    EXPECT_EQ(settings.svgRotation(), 3);
}

TEST_F(LayoutEditsTest, StandardPaperSizesTurnWhenOnlyTurnedTheyFit)
{
    struct Case
    {
        float w, h;
        float paperXuser, paperYuser, paperX, paperY;
    };
    // The limit is 220 by 320. A width of 300 is too much, but turned to 200 by 300 the sheet
    // fits. 400 by 500 fits neither way, so it keeps its orientation, and the clamp brings the
    // paper to 220 by 320.
    const Case cases[] = {
        {300, 200, 200, 300, 200, 300},  // turned
        {210, 297, 210, 297, 210, 297},  // fits as it is
        {400, 500, 400, 500, 220, 320},  // fits neither way: passed on, then clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        converter.userSetStandardPaperSize(c.w, c.h);
        EXPECT_FLOAT_EQ(settings.paperXuser(), c.paperXuser);
        EXPECT_FLOAT_EQ(settings.paperYuser(), c.paperYuser);
        EXPECT_FLOAT_EQ(settings.paperX(), c.paperX);
        EXPECT_FLOAT_EQ(settings.paperY(), c.paperY);
    }
    // The last row left a request of 400 by 500. The swap works on that request and not on the
    // clamped size, hence 500 and not 320.
    converter.userSwapPaperOrientation();
    EXPECT_FLOAT_EQ(settings.paperXuser(), 500);
    EXPECT_EQ(history().undoText(), "Orientation");
}

TEST_F(LayoutEditsTest, UseDocumentSizeNeedsADocument)
{
    // With no page open there is no size to take, so the command changes nothing and records
    // nothing.
    converter.userUseDocumentSize();
    EXPECT_FALSE(history().canUndo());
    EXPECT_FLOAT_EQ(settings.paperXuser(), 200);

    openPages(1);
    settings.setSvgScale(2);
    // The scale was written directly. Taking it into the baseline keeps it out of the next step,
    // which then holds just what the command does: paper of 100 by 50 and a scale back at 1.
    history().resyncBaseline();
    converter.userUseDocumentSize();
    EXPECT_FLOAT_EQ(settings.paperXuser(), 100);
    EXPECT_FLOAT_EQ(settings.paperYuser(), 50);
    EXPECT_FLOAT_EQ(settings.svgScale(), 1);
    EXPECT_EQ(history().undoText(), "Use Document Size");
}

TEST_F(LayoutEditsTest, TextOverflowToOrFromMultiplePagesIsNotUndoable)
{
    openPages(1);
    settings.setTextOverflow(2);
    // This turn gives the history an older step. After the undo below it is still there, with a
    // redo step for the overflow, so the switch to 4 has something to clear in both directions.
    converter.userRotate(1);
    converter.userSetTextOverflow(3);
    EXPECT_EQ(history().undoText(), "Text overflow");
    history().undo();
    EXPECT_EQ(settings.textOverflow(), 2);

    // Going from 2 to 3 was an ordinary step, but 4 spreads the text over several pages. The
    // setting takes effect and the whole history goes, the earlier turn included.
    converter.userSetTextOverflow(4);
    EXPECT_EQ(settings.textOverflow(), 4);
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(history().canRedo());
}

TEST_F(LayoutEditsTest, ReplacedSettingsAndAnotherMachineClearTheHistory)
{
    openPages(1);
    struct Case
    {
        const char *name;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"settings replaced", [&] { converter.onLayoutSettingsReplaced(); }},
        {"machine changed", [&] { machine.setMachineType(3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a step of its own to lose, because the row before has emptied the
        // history. The assertion after it keeps a row from passing on a history that was empty
        // from the start.
        converter.userRotate(1);
        ASSERT_TRUE(history().canUndo());
        c.action();
        EXPECT_FALSE(history().canUndo());
    }
}

TEST_F(LayoutEditsTest, ControllerReportsItsPageAndBusyState)
{
    // With no page active the id is -1, and the captured state carries the same value. The history
    // relies on the two agreeing.
    EXPECT_EQ(converter.activeContextId(), -1);
    EXPECT_EQ(converter.captureState().contextId, -1);
    openPages(3);
    EXPECT_EQ(converter.activeContextId(), converter.pages()[0]->contextId);

    EXPECT_FALSE(converter.isLayoutBusy());
    // Each of these flags alone must make the layout busy. One that stayed on after being switched
    // off would go unnoticed inside the loop, since the next flag expects busy anyway; the check
    // after the loop catches it.
    const std::function<void(bool)> flags[] = {
        [&](bool on) { converter.setBatchLoadInProgress(on); },
        [&](bool on) { converter.setProjectFileLoadInProgress(on); },
        [&](bool on) {
            on ? converter.beginFlowModeSettingsApply() : converter.clearFlowModeSettingsLatch();
        },
        [&](bool on) { PageStoreProbe::setActivating(converter, on); },
    };
    for (const auto &flag : flags) {
        flag(true);
        EXPECT_TRUE(converter.isLayoutBusy());
        flag(false);
    }
    EXPECT_FALSE(converter.isLayoutBusy());
}

TEST_F(LayoutEditsTest, OlderStatesOfOtherPages)
{
    openPages(2);
    // Captured while page 0 is active, so the state carries that page's id. It must be taken
    // before the switch to page 1, which parks page 0.
    rv::document::LayoutState older = converter.captureState();
    older.xOffset = 33;
    older.rotation = 2;
    converter.setActiveFileIndex(1);
    const PageSnapshot &parked = *converter.pages()[0];
    ASSERT_EQ(parked.state, PageSnapshot::Parked);
    // The path is copied because applying the state empties it in the snapshot, and the test still
    // has to check that the file itself is gone.
    const QString cacheFile = parked.cacheFilePath;
    ASSERT_TRUE(QFileInfo::exists(cacheFile));

    // A page-only state of a page that isn't active is ignored.
    QSignalSpy restored(&converter, &svgConverter::layoutRestored);
    // The mask decides what is restored. It holds page fields alone here, so the changed values in
    // the state don't reach the parked page and no signal is sent.
    converter.applyState(older, Field::XOffset | Field::Rotation);
    EXPECT_FLOAT_EQ(parked.xOffset, 0);
    EXPECT_EQ(restored.count(), 0);

    // With a document field it reaches the parked page, which loses its cache file.
    older.paperX = 180;
    converter.applyState(older, Field::XOffset | Field::Rotation | Field::PaperX);
    EXPECT_FLOAT_EQ(settings.paperX(), 180);
    EXPECT_FLOAT_EQ(parked.xOffset, 33);
    EXPECT_EQ(parked.rotation, 2);
    // The cached result was made with the old placement, so it can't be used again. The page goes
    // back to Empty and its file is deleted.
    EXPECT_EQ(parked.state, PageSnapshot::Empty);
    EXPECT_TRUE(parked.cacheFilePath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
    EXPECT_EQ(restored.count(), 1);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 0) << "the active page keeps its placement";
}

// Restoring a state goes through the same limits as a user edit: 500 comes down to 220 and 1 goes
// up to 10. A state kept from other limits therefore can't bring back paper outside the present
// ones.
TEST_F(LayoutEditsTest, PaperLimitsApplyWhenAStateIsRestored)
{
    rv::document::LayoutState state = converter.captureState();
    state.paperX = 500;
    state.paperY = 1;
    converter.applyState(state, Field::PaperX | Field::PaperY);
    EXPECT_FLOAT_EQ(settings.paperX(), 220);
    EXPECT_FLOAT_EQ(settings.paperY(), 10);
}

}  // namespace
