/*
 * Checks how a tool turns its draw depth, Z offset, dishes and macro actions into machine heights,
 * and how its displayed fields convert between heights relative to the paper and machine Z. The
 * tests centre on userCanvasZ(), the paper's machine Z, from which displayed heights and many of
 * the field limits are worked out. Watched pairs a tool with a recorder so that a test can compare
 * the exact sequence of notifications, while two small settings classes switch absolute display on
 * and off. Heights are compared with EXPECT_EQ, so even a rounding difference fails.
 */
#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SignalRecorder.h"
#include "ToolGeometries.h"
#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"
#include "tools/RvTool.h"

namespace {

// NaN is unequal even to itself, so it serves both as a canvas height to be ignored and as a
// geometry value that defeats an equality check.
constexpr float kZModelNaN = std::numeric_limits<float>::quiet_NaN();

// The least a settings object needs to serve a tool.
class AbsoluteZSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableAbsoluteZPositions MEMBER m_absolute NOTIFY enableAbsoluteZPositionsChanged)

public:
    explicit AbsoluteZSettings(bool absolute = true)
        : m_absolute(absolute)
    { }
    // Stores before it emits, so a slot that reads the property back gets the new value. It emits
    // on each call, even when the value stays the same.
    void setAbsolute(bool absolute)
    {
        m_absolute = absolute;
        emit enableAbsoluteZPositionsChanged(absolute);
    }

signals:
    void enableAbsoluteZPositionsChanged(bool enabled);

private:
    bool m_absolute;
};

// The same property without the change signal.
class SilentSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableAbsoluteZPositions MEMBER m_absolute)

public:
    // Public so that a test can flip the switch without any notification.
    bool m_absolute = true;
};

// The order is shared with the relative[] and absolute[] tables in DisplayedFieldsInBothModes,
// which are matched to these names by index.
const char *const kDisplayFields[]
    = {"displayPenUpHeight", "displayPenDownHeight", "displaySetupHeight", "displayWaterHeight",
        "displayPaintHeight", "displayPrimeZ", "displayPreRefillZ", "displayRefillZ", "displayPostRefillZ"};

// Watching is a separate step so that a test can set the tool up first without recording those
// signals. The names reference must stay declared after the recorder it is bound to, because
// members are initialized in declaration order.
struct Watched
{
    Watched() { recorder.ignore(kToolWarningSignals); }
    void watch() { recorder.watch(&tool); }
    rv::tools::RvTool tool;
    SignalRecorder recorder;
    QStringList &names = recorder.names;
};

}  // namespace

// The canvas takes the largest of the draw depth, the Z offset and the depth of the lowest active
// dip. With a pan 4 below the paper the canvas rises from 1 to 4, so that the refill lands at 4 -
// 4 = 0. A dip is active only while macros are enabled and its action count isn't zero; the test
// takes away one condition at a time.
TEST(RvToolZModel, PlainCanvasSitsDrawDepthAboveTheLowestActiveDip)
{
    rv::tools::RvTool tool;
    EXPECT_EQ(tool.userCanvasZ(), 1.0f);
    EXPECT_EQ(tool.displayPenDownHeight(), 1.0f);

    tool.setEnableMacros(true);
    tool.setRefillActionCount(1);
    tool.setPaintPanZOffset(-4.0f);
    EXPECT_EQ(tool.userCanvasZ(), 4.0f);
    EXPECT_EQ(tool.refillZ(), 0.0f);

    // Inactive actions still have a Z, clamped to the machine.
    tool.setRefillActionCount(0);
    EXPECT_EQ(tool.userCanvasZ(), 1.0f);
    // The canvas is back at 1, so the unclamped refill would be 1 - 4 = -3.
    EXPECT_EQ(tool.refillZ(), 0.0f);
    tool.setRefillActionCount(1);
    tool.setEnableMacros(false);
    EXPECT_EQ(tool.userCanvasZ(), 1.0f);

    // zOffset is a floor; a brush has no draw depth.
    tool.setZOffset(2.5f);
    EXPECT_EQ(tool.userCanvasZ(), 2.5f);
    tool.setZOffset(0.0f);
    tool.setType(rv::tools::RvTool::Paintbrush);
    EXPECT_EQ(tool.userCanvasZ(), 0.0f);
}

// With draw depth 2 the canvas is at 2. Prime and pre-refill follow the water dish, 2 - 0.5 = 1.5;
// refill follows the pan, 2 + 10 = 12, held to the machine's 5. An action with its own source
// keeps its height relative to the canvas: 2.75 - 2 = 0.75.
TEST(RvToolZModel, ActionZFollowsItsSourceAndClampsToTheMachine)
{
    rv::tools::RvTool tool;
    tool.setDrawDepth(2.0f);
    tool.setMachineZMax(5.0f);
    tool.setWaterDishZOffset(-0.5f);
    tool.setPaintPanZOffset(10.0f);
    tool.setPostRefillActionSource(rv::tools::MacroZSource::Own);
    tool.setPostRefillZ(2.75f);
    EXPECT_EQ(tool.primeZ(), 1.5f);
    EXPECT_EQ(tool.preRefillZ(), 1.5f);
    EXPECT_EQ(tool.refillZ(), 5.0f);
    EXPECT_EQ(tool.postRefillZ(), 2.75f);
    EXPECT_EQ(tool.postRefillCustomZ(), 0.75f);

    // Water- and paint-sourced actions are edited through the dish and pan.
    Watched w;
    w.watch();
    w.tool.setPrimeZ(3.0f);
    w.tool.setDisplayPrimeZ(3.0f);
    w.tool.setPostRefillActionSource(rv::tools::MacroZSource::Own);
    // Changing the source may notify too, so the list is emptied to leave just the effect of the
    // two Various writes.
    w.names.clear();
    w.tool.setPostRefillZ(rv::tools::kVariousValue);
    w.tool.setDisplayPostRefillZ(rv::tools::kVariousValue);
    EXPECT_EQ(w.names, QStringList());
    EXPECT_EQ(w.tool.primeCustomZ(), 0.0f);

    // The same custom Z again is no change.
    w.tool.setPostRefillZ(2.0f);
    EXPECT_EQ(w.tool.postRefillCustomZ(), 1.0f);
    EXPECT_EQ(w.names, QStringList({"postRefillZChanged"}));
    w.tool.setPostRefillZ(2.0f);
    // Without settings the display is relative, so 1 above the canvas at 1 is the same position as
    // machine Z 2.
    w.tool.setDisplayPostRefillZ(1.0f);
    EXPECT_EQ(w.names, QStringList({"postRefillZChanged"}));
}

// The canvas is the install base plus the pressure depth, held to the lower of the escape limit
// and the Z maximum less pen up. For pen up 1.5 and depth 4 that is 2 + 4 = 6, held to 6 - 1.5 =
// 4.5. For pen up 0.5 the second bound is 5.5, so the limit of 5 decides.
TEST(RvToolZModel, PressureDepthCanvasIsCappedByTheCeiling)
{
    struct Case
    {
        float penUp;
        float depth;
        float expected;
    };
    const Case cases[] = {
        {1.5f, 1.0f, 3.0f},
        {1.5f, 4.0f, 4.5f},  // 6 - pen up
        {0.5f, 4.0f, 5.0f},  // the escape limit
        {rv::tools::kVariousValue, 1.0f, 3.0f},  // Various counts as 0
        {1.5f, rv::tools::kVariousValue, 2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        rv::tools::RvTool tool;
        // Stamping also sets pen up and draw depth, so it has to come before the case's own
        // values.
        stampPressureDepthHead(tool);
        tool.setPenUpHeight(c.penUp);
        tool.setDrawDepth(c.depth);
        EXPECT_EQ(tool.userCanvasZ(), c.expected);
    }
    rv::tools::RvTool brush;
    stampPressureDepthHead(brush);
    brush.setType(rv::tools::RvTool::Paintbrush);
    // A brush adds no pressure depth, which leaves the install base of 2.
    EXPECT_EQ(brush.userCanvasZ(), 2.0f);

    // The canvas follows the geometry; writes are ignored.
    brush.setUserCanvasZ(4.0f);
    EXPECT_EQ(brush.userCanvasZ(), 2.0f);
    EXPECT_EQ(brush.zOffset(), 0.0f);
}

TEST(RvToolZModel, DisplayedFieldsInBothModes)
{
    rv::tools::RvTool tool;
    tool.setWaterDishZOffset(-0.5f);
    tool.setPaintPanZOffset(-2.0f);
    tool.setPostRefillActionSource(rv::tools::MacroZSource::Own);
    tool.setPostRefillZ(2.0f);  // custom Z 1 above the paper
    // The canvas is at 1, so each absolute value is the relative one plus 1, except pen down,
    // which is 1 - 1 = 0. The displayed pan and refill heights aren't clamped: -2 + 1 gives -1,
    // although refillZ() itself stops at 0.
    const float relative[] = {5.0f, 1.0f, 3.0f, -0.5f, -2.0f, -0.5f, -0.5f, -2.0f, 1.0f};
    const float absolute[] = {6.0f, 0.0f, 4.0f, 0.5f, -1.0f, 0.5f, 0.5f, -1.0f, 2.0f};

    AbsoluteZSettings settings(false);
    tool.setSettings(&settings);
    for (size_t i = 0; i < std::size(kDisplayFields); ++i)
        EXPECT_EQ(tool.property(kDisplayFields[i]).toFloat(), relative[i]) << kDisplayFields[i];
    settings.setAbsolute(true);
    EXPECT_TRUE(tool.effectiveAbsoluteZ());
    for (size_t i = 0; i < std::size(kDisplayFields); ++i)
        EXPECT_EQ(tool.property(kDisplayFields[i]).toFloat(), absolute[i]) << kDisplayFields[i];

    // Various is a marker and not a height, so it must come through unchanged in both modes
    // instead of having the canvas height added.
    tool.setPenUpHeight(rv::tools::kVariousValue);
    EXPECT_EQ(tool.displayPenUpHeight(), rv::tools::kVariousValue);
    settings.setAbsolute(false);
    EXPECT_EQ(tool.displayPenUpHeight(), rv::tools::kVariousValue);
}

TEST(RvToolZModel, DisplayedFieldWritesConvertFromMachineZ)
{
    AbsoluteZSettings settings;
    Watched w;
    w.tool.setSettings(&settings);
    w.tool.setZOffset(2.0f);  // canvas 2
    w.tool.setPrimeActionSource(rv::tools::MacroZSource::Own);
    w.watch();

    // Each write has the canvas height of 2 taken off before it is stored: 7 - 2 = 5, 4.5 - 2 =
    // 2.5, 1 - 2 = -1, 0.5 - 2 = -1.5 and 3 - 2 = 1.
    w.tool.setDisplayPenUpHeight(7.0f);
    w.tool.setDisplaySetupHeight(4.5f);
    w.tool.setDisplayWaterHeight(1.0f);
    w.tool.setDisplayPaintHeight(0.5f);
    w.tool.setDisplayPrimeZ(3.0f);
    EXPECT_EQ(w.tool.penUpHeight(), 5.0f);
    EXPECT_EQ(w.tool.setupBlockHeight(), 2.5f);
    EXPECT_EQ(w.tool.waterDishZOffset(), -1.0f);
    EXPECT_EQ(w.tool.paintPanZOffset(), -1.5f);
    EXPECT_EQ(w.tool.primeCustomZ(), 1.0f);
    // A dish announces the actions that take their height from it. Prime has its own source here,
    // so primeZChanged comes last, from its own write, and not with the water dish. Pen up is
    // announced although 5 is also what a new tool starts with.
    EXPECT_EQ(w.names,
        QStringList(
            {"penUpHeightChanged", "setupBlockHeightChanged", "waterDishZOffsetChanged", "preRefillZChanged",
                "postRefillZChanged", "paintPanZOffsetChanged", "refillZChanged", "primeZChanged"}));

    // Pen down counts downward from the canvas.
    w.tool.setDisplayPenDownHeight(1.5f);
    // 2 - 1.5 = 0.5; the canvas itself stays at 2 because the Z offset holds it there.
    EXPECT_EQ(w.tool.drawDepth(), 0.5f);

    // Relative display stores what is written, with no comparison.
    settings.setAbsolute(false);
    w.names.clear();
    w.tool.setDisplayPenUpHeight(5.0f);
    EXPECT_EQ(w.tool.penUpHeight(), 5.0f);
    EXPECT_EQ(w.names, QStringList({"penUpHeightChanged"}));
}

TEST(RvToolZModel, MovingTheCanvasInAbsoluteDisplayKeepsEveryPosition)
{
    AbsoluteZSettings settings;
    Watched w;
    w.tool.setSettings(&settings);
    // Starts unedited so that the move has to announce isEditedChanged, the first entry of the
    // expected list.
    w.tool.setIsEdited(false);
    float before[std::size(kDisplayFields)];
    for (size_t i = 0; i < std::size(kDisplayFields); ++i)
        before[i] = w.tool.property(kDisplayFields[i]).toFloat();
    ASSERT_EQ(w.tool.userCanvasZ(), 1.0f);
    w.watch();

    // Moving the canvas from 1 to 3 adds 2 to the Z offset and the draw depth and takes 2 off the
    // heights stored relative to the canvas. Pen up becomes 5 - 2 = 3, which still shows as 3 + 3
    // = 6, and pen down still shows as 3 - 3 = 0.
    w.tool.setUserCanvasZ(3.0f);
    EXPECT_EQ(w.tool.userCanvasZ(), 3.0f);
    EXPECT_EQ(w.tool.zOffset(), 2.0f);
    EXPECT_EQ(w.tool.drawDepth(), 3.0f);
    for (size_t i = 0; i < std::size(kDisplayFields); ++i)
        EXPECT_EQ(w.tool.property(kDisplayFields[i]).toFloat(), before[i]) << kDisplayFields[i];
    EXPECT_EQ(w.names,
        QStringList({"isEditedChanged", "zOffsetChanged", "penUpHeightChanged", "setupBlockHeightChanged",
            "drawDepthChanged", "waterDishZOffsetChanged", "paintPanZOffsetChanged", "primeZChanged",
            "preRefillZChanged", "refillZChanged", "postRefillZChanged", "userCanvasZChanged"}));

    // Too small a move, or none at all, changes nothing.
    w.names.clear();
    w.tool.setUserCanvasZ(3.000005f);
    w.tool.setUserCanvasZ(kZModelNaN);
    EXPECT_EQ(w.names, QStringList());
    EXPECT_EQ(w.tool.zOffset(), 2.0f);
}

TEST(RvToolZModel, CanvasWriteInRelativeDisplaySetsTheOffset)
{
    Watched w;
    w.watch();
    // No settings are attached, so the display is relative and the write goes to the Z offset
    // alone. The canvas stays at the larger of 1 and 0.5, yet userCanvasZChanged is still emitted.
    w.tool.setUserCanvasZ(0.5f);
    EXPECT_EQ(w.tool.zOffset(), 0.5f);
    EXPECT_EQ(w.tool.userCanvasZ(), 1.0f);  // the draw depth still rules
    EXPECT_EQ(w.names, QStringList({"isEditedChanged", "zOffsetChanged", "userCanvasZChanged"}));
}

TEST(RvToolZModel, SettingsRelayTheirSwitchOnlyWhenTheyDeclareIt)
{
    Watched w;
    w.watch();
    AbsoluteZSettings first;
    w.tool.setSettings(&first);
    // Setting the same object again must neither notify nor connect a second time; a double
    // connection would make the count below 3 instead of 2.
    w.tool.setSettings(&first);
    EXPECT_EQ(w.names, QStringList({"effectiveAbsoluteZChanged"}));
    first.setAbsolute(false);
    EXPECT_FALSE(w.tool.effectiveAbsoluteZ());
    EXPECT_EQ(w.names.count("effectiveAbsoluteZChanged"), 2);

    SilentSettings silent;
    w.names.clear();
    w.tool.setSettings(&silent);
    EXPECT_TRUE(w.tool.effectiveAbsoluteZ());
    first.setAbsolute(true);  // the previous object is disconnected
    silent.m_absolute = false;  // read on every call
    EXPECT_FALSE(w.tool.effectiveAbsoluteZ());
    // The one entry comes from setSettings(). Neither the old object's signal nor the silent
    // change adds another, so a view bound to the signal won't learn of a switch that has no
    // notifier.
    EXPECT_EQ(w.names, QStringList({"effectiveAbsoluteZChanged"}));

    w.tool.setSettings(nullptr);
    EXPECT_FALSE(w.tool.effectiveAbsoluteZ());

    // The application's own settings serve the same way.
    rv::settings::JSettings settings;
    settings.setEnableAbsoluteZPositions(false);
    w.tool.setSettings(&settings);
    w.names.clear();
    settings.setEnableAbsoluteZPositions(true);
    EXPECT_TRUE(w.tool.effectiveAbsoluteZ());
    EXPECT_EQ(w.names, QStringList({"effectiveAbsoluteZChanged"}));
    settings.setEnableAbsoluteZPositions(false);
}

TEST(RvToolZModel, PressureDepthGeometryAnnouncesEveryHeight)
{
    AbsoluteZSettings settings;
    Watched w;
    w.tool.setSettings(&settings);
    w.watch();
    // A geometry equal to the tool's current one is dropped without a signal.
    w.tool.setPressureDepthGeometry(rv::tools::PressureDepthGeometry());
    EXPECT_EQ(w.names, QStringList());

    rv::tools::PressureDepthGeometry geometry;
    geometry.pressureDepthModel = true;
    w.tool.setPressureDepthGeometry(geometry);
    const QStringList heights {"pressureDepthGeometryChanged", "drawDepthChanged", "penUpHeightChanged",
        "setupBlockHeightChanged", "waterDishZOffsetChanged", "paintPanZOffsetChanged", "primeZChanged",
        "preRefillZChanged", "refillZChanged", "postRefillZChanged", "userCanvasZChanged"};
    // A pressure-depth head turns absolute display off even though the settings ask for it, hence
    // the extra signal at the end. Taking on a geometry doesn't count as an edit of the tool.
    EXPECT_EQ(w.names, heights + QStringList("effectiveAbsoluteZChanged"));
    EXPECT_FALSE(w.tool.effectiveAbsoluteZ());
    EXPECT_FALSE(w.tool.isEdited());

    w.names.clear();
    geometry.installBaseZ = kZModelNaN;  // never equal
    w.tool.setPressureDepthGeometry(geometry);
    w.tool.setPressureDepthGeometry(geometry);
    // Both calls announce the heights because NaN makes the geometry differ from itself.
    // effectiveAbsoluteZChanged isn't repeated, since the value stays false.
    EXPECT_EQ(w.names, heights + heights);
}

// The limits keep the whole tool within Z 0 to 20. The highest reach is the dish, 7 above the
// canvas, so the offset may go to 20 - 7 = 13, and relative pen up to 20 - 4 = 16. Lowering a dish
// raises the canvas: the pan may go down to -13 before the dish reaches 20, and the dish to -15
// before pen up does. Raising the pan lets the canvas fall to the draw depth, so its maximum is 20
// - 1 = 19.
TEST(RvToolZModel, FieldLimits)
{
    struct Case
    {
        const char *name;
        bool absolute;
        const char *field;
        float min;
        float max;
    };
    // Z maximum 20, pen up 5, setup 3, draw depth 1, an active refill on a
    // pan 4 mm below the paper (canvas 4), and an active prime on a water
    // dish 7 mm above it.
    const Case cases[] = {
        {"offset", false, "zOffset", 0.0f, 13.0f},
        {"canvas", false, "userCanvasZ", 0.0f, 13.0f},
        {"canvasAbsolute", true, "userCanvasZ", 0.0f, 9.0f},
        {"penUp", false, "displayPenUpHeight", 0.0f, 16.0f},
        {"setupAbsolute", true, "displaySetupHeight", 4.0f, 20.0f},
        {"penDown", false, "displayPenDownHeight", 0.0f, 13.0f},
        {"penDownAbsolute", true, "displayPenDownHeight", 0.0f, 4.0f},
        {"water", false, "displayWaterHeight", -15.0f, 16.0f},
        {"paint", false, "displayPaintHeight", -13.0f, 19.0f},
        {"refill", false, "displayRefillZ", -13.0f, 19.0f},
        {"otherAbsolute", true, "displayPaintHeight", 0.0f, 20.0f},
        {"slowPastContact", false, "slowPastContact", 0.0f, 1.0f},
        {"touchdownSpeed", false, "touchdownSpeed", 0.0f, 1000.0f},
        {"unknown", false, "noSuchField", -13.0f, 16.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AbsoluteZSettings settings(c.absolute);
        rv::tools::RvTool tool;
        tool.setSettings(&settings);
        tool.setMachineID(1);
        tool.setMachineZMax(20.0f);
        tool.setEnableMacros(true);
        tool.setRefillActionCount(1);
        tool.setPaintPanZOffset(-4.0f);
        tool.setPrimeActionCount(1);
        tool.setWaterDishZOffset(7.0f);
        // The expected limits hold only for this canvas height, so a wrong setup stops the test
        // here.
        ASSERT_EQ(tool.userCanvasZ(), 4.0f);
        EXPECT_EQ(tool.displayFieldMin(c.field), c.min);
        EXPECT_EQ(tool.displayFieldMax(c.field), c.max);
    }
}

TEST(RvToolZModel, SetupBlockCountsOnlyOnMachinesThatUseOne)
{
    struct Case
    {
        int machine;
        float offsetMax;
    };
    // Setup 8 above pen up 5: the top reach is 8 with a setup block, 5 without.
    const Case cases[]
        = {{0, 12.0f}, {1, 12.0f}, {7, 15.0f}, {8, 15.0f}, {9, 15.0f}, {10, 12.0f}, {11, 15.0f}};
    for (const Case &c : cases) {
        rv::tools::RvTool tool;
        tool.setMachineID(c.machine);
        tool.setMachineZMax(20.0f);
        tool.setSetupBlockHeight(8.0f);
        // The offset may use what the top reach leaves of the Z maximum: 20 - 8 = 12 or 20 - 5 =
        // 15.
        EXPECT_EQ(tool.displayFieldMax("zOffset"), c.offsetMax) << "machine " << c.machine;
    }
}

TEST(RvToolZModel, PressureDepthLimits)
{
    rv::tools::RvTool tool;
    stampPressureDepthHead(tool);
    EXPECT_EQ(tool.displayFieldMax("zOffset"), 6.0f);
    EXPECT_EQ(tool.displayFieldMax("userCanvasZ"), 6.0f);
    EXPECT_EQ(tool.displayFieldMax("slowPastContact"), 0.75f);
    EXPECT_EQ(tool.displayFieldMax("displayPenUpHeight"), 4.0f);
    EXPECT_EQ(tool.displayFieldMax("displayPenDownHeight"), 2.5f);  // min(5, 4.5) - 2
    tool.setPenUpHeight(rv::tools::kVariousValue);
    // With pen up counted as 0 the Z maximum leaves 6, so the escape limit decides: 5 - 2 = 3.
    EXPECT_EQ(tool.displayFieldMax("displayPenDownHeight"), 3.0f);
    EXPECT_EQ(tool.escapeLimit(), 5.0f);
}

TEST(RvToolZModel, SlowPastContactAndTouchdownSpeedMaxima)
{
    rv::tools::RvTool tool;
    tool.setDrawDepth(0.8f);
    EXPECT_EQ(tool.displayFieldMax("slowPastContact"), 0.8f);
    tool.setDrawDepth(-1.0f);
    // A negative draw depth gives no usable bound, so the field is left practically unlimited; a
    // brush, in contrast, gets 0.
    EXPECT_EQ(tool.displayFieldMax("slowPastContact"), std::numeric_limits<float>::max());
    tool.setType(rv::tools::RvTool::Paintbrush);
    EXPECT_EQ(tool.displayFieldMax("slowPastContact"), 0.0f);

    // The fast feed, or the machine's Z speed limit while it is unknown.
    tool.setZFeedrate(1000.0);
    tool.setEnableLeadInOut(true);
    tool.setLeadAngle(45.0f);
    tool.setXyFeedrate(500.0);
    // The lead-in descends at the XY feed times the tangent of the lead angle, held to the Z feed.
    // At 45 degrees that is 500 * 1 = 500; at 89 degrees it is over 28000, so the Z feed of 1000
    // applies.
    EXPECT_EQ(tool.displayFieldMax("touchdownSpeed"), 500.0f);
    tool.setLeadAngle(89.0f);
    EXPECT_EQ(tool.displayFieldMax("touchdownSpeed"), 1000.0f);
    tool.setXyFeedrate(rv::tools::kVariousValue);
    EXPECT_EQ(tool.displayFieldMax("touchdownSpeed"), 40000.0f);
    tool.setXyFeedrate(500.0);
    tool.setZFeedrate(0.0);
    tool.setMachineID(8);
    EXPECT_EQ(tool.displayFieldMax("touchdownSpeed"), 35000.0f);
}

TEST(RvToolZModel, VariousFieldsAndRangeText)
{
    rv::tools::RvTool tool;
    // A name that matches no property counts as Various, and so does a missing color.
    EXPECT_TRUE(tool.isFieldVarious("noSuchProperty"));
    EXPECT_FALSE(tool.isFieldVarious("name"));
    EXPECT_FALSE(tool.isFieldVarious("toolWidth"));
    tool.setToolWidth(rv::tools::kVariousValue);
    EXPECT_TRUE(tool.isFieldVarious("toolWidth"));
    EXPECT_FALSE(tool.isFieldVarious("color"));
    tool.setColorPointer(nullptr);
    EXPECT_TRUE(tool.isFieldVarious("color"));
    tool.setPenUpHeight(rv::tools::kVariousValue);
    EXPECT_TRUE(tool.isFieldVarious("displayPenUpHeight"));

    EXPECT_EQ(tool.formatAvailableRange(0, 12.5, 1), "Available range: 0.0 to 12.5");
    // The double nearest to -1.005 lies slightly closer to zero, so two decimals give -1.00 and
    // not -1.01.
    EXPECT_EQ(tool.formatAvailableRange(-1.005, 3, 2), "Available range: -1.00 to 3.00");
}

#include "RvToolZModelTest.moc"
