/*
 * Drives a tool object through its setters and Qt properties, then checks the stored value, the
 * edited mark and the signals that came out. Signal names collect in one list in the order they
 * were emitted, and the tests compare that list whole, so an extra, missing or reordered signal
 * fails. The list keeps growing until a test clears it, which is why multi-step tests clear it
 * between steps. Three kinds of setter are told apart: those that mark and emit on each write,
 * those that first compare with the stored value, and the machine context, which emits on change
 * but leaves the edited mark alone.
 */
#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SignalRecorder.h"
#include "tools/RvTool.h"

namespace {

// NaN compares unequal even to itself. It serves here as input to the clamps and on-change
// setters, and could not be an expected value in EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The order of the members matters. The tool is built before the recorder and destroyed after it,
// and names refers into the recorder, so it has to come last.
struct Recorded
{
    Recorded()
    {
        recorder.watch(&tool);
        // The prefix keeps the colour object's own colorChanged ("color.colorChanged") apart from
        // the tool's colorChanged, which reports a swapped pointer.
        recorder.watch(tool.color(), "color.");
        // Many tool signals also trigger the warning notifications. Left in, they would appear
        // between the names that the tests list, and no exact comparison here would hold.
        recorder.ignore(kToolWarningSignals);
    }
    rv::tools::RvTool tool;
    SignalRecorder recorder;
    QStringList &names = recorder.names;
};

}  // namespace

TEST(RvTool, DefaultToolHoldsTheRecordDefaults)
{
    const rv::tools::RvTool tool;
    // QVariant lets one table hold booleans, numbers and strings. Other tests build on these
    // defaults: the action sources 1, 1, 2, 1, for example, decide which Z signals a dish or pan
    // height sets off.
    const struct
    {
        const char *property;
        QVariant expected;
    } cases[] = {
        {"isCustom", true},
        {"isEdited", false},
        {"toolWidth", 1.0f},
        {"refillDist", 600000.0f},
        {"hasOffset", false},
        {"toolXOffset", 0.0f},
        {"toolMacroZOffset", 0.0f},
        {"flowRate", 1.0f},
        {"xyFeedrate", 3000.0},
        {"zFeedrate", 1000.0},
        {"xAccel", 1000},
        {"yAccel", 1000},
        {"zAccel", 1000},
        {"enableMacros", false},
        {"penUpHeight", 5.0f},
        {"setupBlockHeight", 3.0f},
        {"drawDepth", 1.0f},
        {"zOffset", 0.0f},
        {"primeActionSource", 1},
        {"preRefillActionSource", 1},
        {"refillActionSource", 2},
        {"postRefillActionSource", 1},
        {"name", "New Tool"},
        {"position", -1},
        {"paintingMode", "Manual"},
        {"refillMode", 1},
        {"refillInterval", 0},
        {"leadAngle", 90.0f},
        {"approachAbovePaper", 0.0f},
        {"slowPastContact", 0.3f},
        {"touchdownSpeed", 2400.0f},
        {"enableTwoStageLift", false},
        {"enableTwoStageLiftVarious", false},
        {"liftApproachHeight", -1.0f},
        {"liftTouchdownSpeed", -1.0f},
        {"machineZMax", std::numeric_limits<float>::max()},
        {"pressureDepthModel", false},
        {"hasRefillAction", false},
        {"isBrushTool", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property);
        // property() returns an invalid QVariant for an unknown name, so a renamed property shows
        // up here as a mismatch.
        EXPECT_EQ(tool.property(c.property), c.expected);
    }
    EXPECT_EQ(tool.type(), 99);
    EXPECT_EQ(tool.getRefillMode(), 1);
    EXPECT_EQ(tool.machineID(), 0);
    EXPECT_EQ(tool.pressureDepthGeometry(), rv::tools::PressureDepthGeometry());
    EXPECT_EQ(tool.pressureDepthGeometry().escapeLimit, std::numeric_limits<float>::max());
    EXPECT_TRUE(tool.getAllPaletteMacroLocations().isEmpty());
    EXPECT_TRUE(tool.compatibleMachines().isEmpty());
    EXPECT_TRUE(tool.toolVersion() == rv::tools::RvVersionNumber(0, 0, 0));

    const rv::tools::RvColor *color = tool.color();
    ASSERT_NE(color, nullptr);
    // As a QObject child the colour is deleted together with the tool, so nobody else may delete
    // it.
    EXPECT_EQ(color->parent(), &tool);
    EXPECT_EQ(color->a(), 0.0f);
    EXPECT_EQ(color->b(), 0.0f);
    EXPECT_EQ(color->c(), 0.0f);
    EXPECT_EQ(color->alpha(), 0.0f);
    EXPECT_EQ(color->space(), rv::tools::RvColor::SRGB);
}

TEST(RvTool, IdentityIsBracedLowerCaseTextAndFreshPerTool)
{
    const rv::tools::RvTool first;
    const rv::tools::RvTool second;
    // The anchors reject text around the identifier, and the a-f ranges reject upper-case digits.
    // QUuid parsing accepts upper case too, so the round trip below would not notice a change of
    // case.
    const QRegularExpression form("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
    EXPECT_TRUE(form.match(first.uniqueID()).hasMatch()) << first.uniqueID().toStdString();
    EXPECT_TRUE(form.match(second.uniqueID()).hasMatch());
    EXPECT_NE(first.uniqueID(), second.uniqueID());
    EXPECT_EQ(QUuid::fromString(first.uniqueID()), first.uuid());
}

// Plain setters never compare: the current value again still marks the
// tool edited (announced first) and emits.
TEST(RvTool, PlainSettersMarkAndEmitEvenForTheCurrentValue)
{
    // The loop derives the signal name by adding "Changed" to the property name, so a property
    // belongs here if its notify signal follows that pattern and its setter does not compare.
    const char *plain[] = {"isCustom", "toolWidth", "refillDist", "hasOffset", "toolXOffset", "toolYOffset",
        "toolMacroXOffset", "toolMacroYOffset", "toolMacroZOffset", "name", "flowRate", "xClearance",
        "yClearance", "manufacturer", "date", "versionNumber", "description", "position", "washDepth",
        "holdOnToolchange", "penUpHeight", "setupBlockHeight", "drawDepth", "zOffset", "xyFeedrate",
        "zFeedrate", "xAccel", "yAccel", "zAccel", "autoChangeColors", "reInkAfterDistance", "reInkPerStroke",
        "preDipInWater", "postDipInWater", "reInkWithWaterOnly", "useCustomRefill", "refillAfterInstall",
        "refillLocationX", "refillLocationY", "refillByInterval", "enableMacros", "preRefillInterval",
        "postRefillInterval", "refillInterval", "primeActionCount", "preRefillActionCount",
        "refillActionCount", "postRefillActionCount"};
    for (const char *property : plain) {
        SCOPED_TRACE(property);
        // Each property needs a fresh tool. The edited mark stays set after the first write, so on
        // a shared tool isEditedChanged would appear for the first property and then be missing
        // for the next.
        Recorded r;
        ASSERT_TRUE(r.tool.setProperty(property, r.tool.property(property)));
        EXPECT_TRUE(r.tool.isEdited());
        EXPECT_EQ(r.names, QStringList({"isEditedChanged", QString(property) + "Changed"}));
        r.names.clear();
        // On the second write the tool is already marked, so the property's own signal comes
        // alone.
        ASSERT_TRUE(r.tool.setProperty(property, r.tool.property(property)));
        EXPECT_EQ(r.names, QStringList(QString(property) + "Changed"));
    }
}

TEST(RvTool, MacroTextsAreStoredAsWrittenWithPlainSetters)
{
    using Setter = void (rv::tools::RvTool::*)(QString);
    using Getter = QString (rv::tools::RvTool::*)() const;
    // Member pointers are used because the stored text is read through separate stored...()
    // getters, which must return placeholders such as {zTravel} unexpanded. The refill row has a
    // third signal because the presence flag depends on that text.
    const struct
    {
        Setter set;
        Getter stored;
        QStringList signalNames;
    } cases[] = {
        {&rv::tools::RvTool::setStartAction, &rv::tools::RvTool::storedStartAction,
            {"isEditedChanged", "startActionChanged"}},
        {&rv::tools::RvTool::setChangeAction, &rv::tools::RvTool::storedChangeAction,
            {"isEditedChanged", "changeActionChanged"}},
        {&rv::tools::RvTool::setPrimeAction, &rv::tools::RvTool::storedPrimeAction,
            {"isEditedChanged", "primeActionChanged"}},
        {&rv::tools::RvTool::setPreRefillAction, &rv::tools::RvTool::storedPreRefillAction,
            {"isEditedChanged", "preRefillActionChanged"}},
        {&rv::tools::RvTool::setPostRefillAction, &rv::tools::RvTool::storedPostRefillAction,
            {"isEditedChanged", "postRefillActionChanged"}},
        {&rv::tools::RvTool::setRefillAction, &rv::tools::RvTool::storedRefillAction,
            {"isEditedChanged", "refillActionChanged", "hasRefillActionChanged"}},
    };
    for (const auto &c : cases) {
        // Index 0 is isEditedChanged in each row, so index 1 is the name that identifies the case.
        SCOPED_TRACE(c.signalNames.at(1).toStdString());
        Recorded r;
        (r.tool.*c.set)(QString());
        // A default tool has no refill action, so the empty text leaves hasRefillAction false. Its
        // signal is expected all the same: it follows the write, not a change of the flag.
        EXPECT_EQ(r.names, c.signalNames);
        (r.tool.*c.set)("G0 Z{zTravel}\nG1 Z{ZENGAGE}");
        EXPECT_EQ((r.tool.*c.stored)(), "G0 Z{zTravel}\nG1 Z{ZENGAGE}");
    }
}

TEST(RvTool, RefillActionIsPresentForAnyStoredText)
{
    rv::tools::RvTool tool;
    // The text holds nothing but placeholders and no command, and still counts as an action.
    // Storing an empty text takes the flag back to false.
    tool.setRefillAction("{zRefill}{xPos}{yPos}");
    EXPECT_TRUE(tool.hasRefillAction());
    tool.setRefillAction("");
    EXPECT_FALSE(tool.hasRefillAction());
}

TEST(RvTool, ClampsLetTheVariousMarkerThrough)
{
    // The marker -999999 lies outside the allowed ranges but has to survive the write. A plain
    // clamp would turn a lead angle of -999999 into 30. For approachAbovePaper the result is
    // either 0 or at least 0.25: -0.5 becomes 0, 0.1 is raised to 0.25, 0.3 stays, and NaN becomes
    // 0. The lift values stop at -1 rather than 0, because -1 is their default and has a meaning
    // of its own.
    const struct
    {
        const char *property;
        QVariant written;
        QVariant stored;
    } cases[] = {
        {"approachAbovePaper", -0.5f, 0.0f},
        {"approachAbovePaper", 0.1f, 0.25f},
        {"approachAbovePaper", 0.3f, 0.3f},
        {"approachAbovePaper", 0.25f, 0.25f},
        {"approachAbovePaper", kNaN, 0.0f},
        {"approachAbovePaper", -999999.0f, -999999.0f},
        {"leadAngle", 10.0f, 30.0f},
        {"leadAngle", 120.0f, 90.0f},
        {"leadAngle", 45.0f, 45.0f},
        {"leadAngle", -999999.0f, -999999.0f},
        {"liftApproachHeight", -5.0f, -1.0f},
        {"liftApproachHeight", -0.5f, -0.5f},
        {"liftApproachHeight", -999999.0f, -999999.0f},
        {"liftTouchdownSpeed", -1.5f, -1.0f},
        {"touchdownSpeed", -10.0f, 0.0f},
        {"touchdownSpeed", -999999.0f, -999999.0f},
        {"slowPastContact", -0.1f, 0.0f},
        {"refillInterval", -3, 0},
        {"refillInterval", -999999, -999999},
        {"primeActionCount", -1, 0},
        {"postRefillActionCount", 4, 4},
    };
    for (const auto &c : cases) {
        // Property names repeat across rows, so the trace label needs the written value as well.
        SCOPED_TRACE(std::string(c.property) + " = " + c.written.toString().toStdString());
        rv::tools::RvTool tool;
        ASSERT_TRUE(tool.setProperty(c.property, c.written));
        EXPECT_EQ(tool.property(c.property), c.stored);
    }

    // A count clamped to the value it already has still marks and emits.
    Recorded r;
    r.tool.setRefillInterval(-3);
    EXPECT_EQ(r.tool.refillInterval(), 0);
    EXPECT_EQ(r.names, QStringList({"isEditedChanged", "refillIntervalChanged"}));
}

// On-change setters do nothing at all for an equal value, but a NaN is
// never equal, even to a stored NaN.
TEST(RvTool, OnChangeSettersCompareExactly)
{
    // The extra column lists signals that follow the property's own. Choosing another source for
    // an action can move that action's Z, so the matching Z signal comes after it.
    const struct
    {
        const char *property;
        QVariant changed;
        QStringList extra;
    } cases[] = {
        {"refillMode", 2, {}},
        {"enableLeadInOut", true, {}},
        {"leadAngle", 60.0f, {}},
        {"approachAbovePaper", 1.0f, {}},
        {"slowPastContact", 0.5f, {}},
        {"touchdownSpeed", 100.0f, {}},
        {"liftApproachHeight", 2.0f, {}},
        {"liftTouchdownSpeed", 300.0f, {}},
        {"primeActionSource", 0, {"primeZChanged"}},
        {"preRefillActionSource", 2, {"preRefillZChanged"}},
        {"refillActionSource", 1, {"refillZChanged"}},
        {"postRefillActionSource", 0, {"postRefillZChanged"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property);
        Recorded r;
        // Writing back the current value must leave no trace: no signal and no edited mark. The
        // write of a different value below then starts from an untouched tool.
        ASSERT_TRUE(r.tool.setProperty(c.property, r.tool.property(c.property)));
        EXPECT_EQ(r.names, QStringList());
        EXPECT_FALSE(r.tool.isEdited());

        ASSERT_TRUE(r.tool.setProperty(c.property, c.changed));
        EXPECT_EQ(r.names, QStringList({"isEditedChanged", QString(c.property) + "Changed"}) + c.extra);
        EXPECT_EQ(r.tool.property(c.property), c.changed);
    }

    Recorded r;
    r.tool.setTouchdownSpeed(kNaN);
    r.tool.setTouchdownSpeed(kNaN);
    r.tool.setMachineZMax(kNaN);
    r.tool.setMachineZMax(kNaN);
    // Each NaN write emits, giving two signals per property, while isEditedChanged appears once
    // because the first write already set the mark.
    EXPECT_EQ(r.names,
        QStringList({"isEditedChanged", "touchdownSpeedChanged", "touchdownSpeedChanged",
            "machineZMaxChanged", "machineZMaxChanged"}));
}

TEST(RvTool, TypeComparesAndPaintingModeDoesNotAndBothAnnounceTheBrushFlag)
{
    Recorded r;
    // Other is the default type, 99, so the comparing setter stays silent.
    r.tool.setType(rv::tools::RvTool::Other);
    EXPECT_EQ(r.names, QStringList());
    EXPECT_FALSE(r.tool.isEdited());

    r.tool.setType(rv::tools::RvTool::ToolType(7));
    EXPECT_EQ(r.tool.type(), 7);
    // "Manual" is already the stored mode, yet both paintingModeChanged and isBrushToolChanged are
    // emitted. isEditedChanged is not repeated, since the type change has already marked the tool.
    r.tool.setPaintingMode("Manual");
    EXPECT_EQ(r.names,
        QStringList({"isEditedChanged", "typeChanged", "isBrushToolChanged", "paintingModeChanged",
            "isBrushToolChanged"}));
}

// A dish or pan height moves the Z of exactly the actions that take their
// Z from it, in the order prime, pre-refill, refill, post-refill.
TEST(RvTool, DishAndPanHeightsAnnounceTheActionsUsingThem)
{
    Recorded r;
    // By default prime, pre-refill and post-refill have source 1, the water dish, and refill has
    // source 2, the paint pan. A dish height therefore announces three actions and a pan height
    // one.
    r.tool.setWaterDishZOffset(-2.0f);
    EXPECT_EQ(r.names,
        QStringList({"isEditedChanged", "waterDishZOffsetChanged", "primeZChanged", "preRefillZChanged",
            "postRefillZChanged"}));

    r.names.clear();
    r.tool.setPaintPanZOffset(-4.0f);
    EXPECT_EQ(r.names, QStringList({"paintPanZOffsetChanged", "refillZChanged"}));

    r.names.clear();
    // Both heights are already stored, so these setters compare and stay silent, dependent Z
    // signals included.
    r.tool.setPaintPanZOffset(-4.0f);
    r.tool.setWaterDishZOffset(-2.0f);
    EXPECT_EQ(r.names, QStringList());

    // Prime now follows the pan and post-refill follows neither height. The pan then announces
    // prime and refill, the dish announces pre-refill alone, and post-refill is not announced.
    r.tool.setPrimeActionSource(rv::tools::MacroZSource::Paint);
    r.tool.setPostRefillActionSource(rv::tools::MacroZSource::Own);
    r.names.clear();
    r.tool.setPaintPanZOffset(-3.0f);
    r.tool.setWaterDishZOffset(-1.0f);
    EXPECT_EQ(r.names,
        QStringList({"paintPanZOffsetChanged", "primeZChanged", "refillZChanged", "waterDishZOffsetChanged",
            "preRefillZChanged"}));
}

TEST(RvTool, TwoStageLiftWriteClearsTheVariousMark)
{
    Recorded r;
    // The Various mark shares its signal with the value itself. Setting it twice emits once, and
    // it does not mark the tool edited.
    r.tool.setEnableTwoStageLiftVarious(true);
    r.tool.setEnableTwoStageLiftVarious(true);
    EXPECT_EQ(r.names, QStringList("enableTwoStageLiftChanged"));
    EXPECT_FALSE(r.tool.isEdited());

    r.names.clear();
    // The value is already false, but the write still clears the mark and has to emit. Since the
    // value stays the same, the tool is not marked edited.
    r.tool.setEnableTwoStageLift(false);
    EXPECT_FALSE(r.tool.enableTwoStageLiftVarious());
    EXPECT_FALSE(r.tool.isEdited());
    EXPECT_EQ(r.names, QStringList("enableTwoStageLiftChanged"));

    r.names.clear();
    r.tool.setEnableTwoStageLift(false);
    EXPECT_EQ(r.names, QStringList());

    r.tool.setEnableTwoStageLiftVarious(true);
    r.names.clear();
    // Value and mark both change here, yet the shared signal is emitted once. The real change of
    // value is what sets the edited mark.
    r.tool.setEnableTwoStageLift(true);
    EXPECT_FALSE(r.tool.enableTwoStageLiftVarious());
    EXPECT_TRUE(r.tool.enableTwoStageLift());
    EXPECT_EQ(r.names, QStringList({"isEditedChanged", "enableTwoStageLiftChanged"}));
}

TEST(RvTool, IsEditedComparesWithoutMarkingAnythingElse)
{
    Recorded r;
    // The first and third writes repeat the current state, so four calls give two signals.
    r.tool.setIsEdited(false);
    r.tool.setIsEdited(true);
    r.tool.setIsEdited(true);
    r.tool.setIsEdited(false);
    EXPECT_EQ(r.names, QStringList({"isEditedChanged", "isEditedChanged"}));
    EXPECT_FALSE(r.tool.isEdited());
}

TEST(RvTool, BrushToolByTypeOrByExactPaintingMode)
{
    // The type is asked first. Type 4 is a brush even with "Manual", while 0 and 5 are not, even
    // with modes that make type 99 a brush. For 99 the mode text decides and must match exactly,
    // so "WaterColor" counts and "watercolor" does not.
    const struct
    {
        int type;
        const char *mode;
        bool brush;
    } cases[] = {
        {4, "Manual", true},
        {4, "WaterColor", true},
        {0, "WaterColor", false},
        {5, "Tempera", false},
        {99, "Tempera", true},
        {99, "WaterColor", true},
        {99, "WaterColor + Post-Dip", true},
        {99, "Dip Pen", true},
        {99, "watercolor", false},
        {99, "Manual", false},
        {7, "WaterColor", true},
        {-999999, "Dip Pen", true},
        {6, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.mode);
        rv::tools::RvTool tool;
        tool.setType(rv::tools::RvTool::ToolType(c.type));
        tool.setPaintingMode(c.mode);
        EXPECT_EQ(tool.isBrushTool(), c.brush);
    }
}

TEST(RvTool, MachineContextEmitsOnlyOnChangeAndNeverMarks)
{
    Recorded r;
    // These are the defaults, so nothing is emitted. Repeating machine 8 below is silent for the
    // same reason.
    r.tool.setMachineID(0);
    r.tool.setMachineZMax(std::numeric_limits<float>::max());
    EXPECT_EQ(r.names, QStringList());

    r.tool.setMachineID(8);
    r.tool.setMachineID(8);
    r.tool.setMachineZMax(40.0f);
    EXPECT_EQ(r.names, QStringList({"machineIDChanged", "machineZMaxChanged"}));
    EXPECT_EQ(r.tool.machineID(), 8);
    EXPECT_EQ(r.tool.machineZMax(), 40.0f);
    EXPECT_FALSE(r.tool.isEdited());
}

TEST(RvTool, OwnColourEditsMarkTheToolEdited)
{
    Recorded r;
    // setB emits bChanged and then colorChanged. The tool reacts to colorChanged, and Qt calls
    // direct connections in the order they were made, so isEditedChanged is recorded before the
    // recorder's own color.colorChanged. The second edit finds the mark already set.
    r.tool.color()->setB(128.0f);
    r.tool.color()->setC(64.0f);
    EXPECT_TRUE(r.tool.isEdited());
    // The tool listens to its colour before the recorder does.
    EXPECT_EQ(r.names,
        QStringList({"color.bChanged", "isEditedChanged", "color.colorChanged", "color.cChanged",
            "color.colorChanged"}));
}

// The colour property swaps only the pointer: no ownership, no edit mark.
TEST(RvTool, ColorPropertyReplacesThePointerOnly)
{
    Recorded r;
    // Kept because the tool no longer hands out this pointer after the swap, while the parent
    // check below still needs it.
    rv::tools::RvColor *own = r.tool.color();
    // The explicit template argument gives the variant the type RvColor*. A bare nullptr would
    // produce a variant of another type.
    ASSERT_TRUE(r.tool.setProperty("color", QVariant::fromValue<rv::tools::RvColor *>(nullptr)));
    EXPECT_EQ(r.tool.color(), nullptr);
    r.tool.setColorPointer(nullptr);
    EXPECT_EQ(r.names, QStringList("colorChanged"));
    EXPECT_FALSE(r.tool.isEdited());
    // The replaced colour remains a child of the tool and is deleted with it, so the swap does not
    // leak it.
    EXPECT_EQ(own->parent(), &r.tool);

    rv::tools::RvColor borrowed;
    r.tool.setColorPointer(&borrowed);
    EXPECT_EQ(r.tool.color(), &borrowed);
    EXPECT_EQ(borrowed.parent(), nullptr);
    // The borrowed colour is not connected to the edited mark, unlike the colour the tool was
    // built with.
    borrowed.setA(10.0f);
    EXPECT_FALSE(r.tool.isEdited());
    // borrowed is declared after r and so is destroyed first. Resetting the pointer keeps the tool
    // from holding a dangling one in the meantime.
    r.tool.setColorPointer(nullptr);
}
