/*
 * Covers three ways in which a tool takes over values. copyFrom applies an edit copy to an
 * existing tool and passes over fields that stand for differing values; clone makes a new tool
 * with its own identity; setColor copies a colour value into the tool's own colour object. A
 * recorder watches the tool and, under the prefix "color.", its colour object, so the tests fix
 * the exact order of signals. The colour object reports its changes itself, and the tool marks
 * itself edited on them.
 */
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "SignalRecorder.h"
#include "app/AppContext.h"
#include "rvtest/MessageCapture.h"
#include "tools/RvTool.h"

using rv::test::MessageCapture;

namespace {

// What the tool itself emits at the end of copyFrom, in this order. The list doesn't depend on
// which fields changed: a copy from a fresh tool with another colour sends the same five.
const QStringList kCopyFromSignals = {"toolChanged", "nameChanged", "isEditedChanged",
    "holdOnToolchangeChanged", "paletteMacroLocationsChanged"};

void setColorValue(
    rv::tools::RvColor &color, float a, float b, float c, float alpha, rv::tools::RvColor::ColorSpace space)
{
    color.setA(a);
    color.setB(b);
    color.setC(c);
    color.setAlpha(alpha);
    color.setSpace(space);
}

// Exact comparison of floats is right here, because the values are copied and not computed.
void expectColorValue(const rv::tools::RvColor &color, float a, float b, float c, float alpha,
    rv::tools::RvColor::ColorSpace space)
{
    EXPECT_EQ(color.a(), a);
    EXPECT_EQ(color.b(), b);
    EXPECT_EQ(color.c(), c);
    EXPECT_EQ(color.alpha(), alpha);
    EXPECT_EQ(color.space(), space);
}

}  // namespace

// An edit copy standing for several tools: a Various width, no common name
// and no common colour. Those stay; the rest of the copy groups is applied.
TEST(RvToolCopyFrom, AppliesAnEditCopyAndSkipsItsVariousFields)
{
    // The target gets values that differ from those of the source, so a kept field can be told
    // from a copied one.
    rv::tools::RvTool target;
    target.setToolWidth(2.0f);
    target.setName("Target");
    target.setPaintingMode("Tempera");
    target.setRefillAction("R1");
    target.setRefillMode(rv::tools::RefillMode::ByStroke);
    target.setRefillLocationX(5.0f);
    target.setRefillInterval(5);
    target.setIsCustom(false);
    target.setEnableTwoStageLiftVarious(true);
    target.setMachineID(8);
    target.setMachineZMax(40.0f);
    setColorValue(*target.color(), 10, 20, 30, 255, rv::tools::RvColor::SRGB);
    // The setters above may have marked the tool as edited; the mark is reset so that the copy has
    // to set it and send isEditedChanged.
    target.setIsEdited(false);
    const QString identity = target.uniqueID();

    rv::tools::RvTool source;
    source.setToolWidth(rv::tools::kVariousValue);
    source.setName("");
    source.setColorPointer(nullptr);
    source.setPaintingMode("");
    source.setManufacturer("Acme");
    source.setRefillDist(1234.0f);
    source.setPenUpHeight(7.0f);
    source.setType(rv::tools::RvTool::Paintbrush);
    source.setXAccel(500);
    source.setXyFeedrate(rv::tools::kVariousValue);
    source.setStartAction("M3");
    source.setHoldOnToolchange(true);
    source.setPrimeActionSource(rv::tools::MacroZSource::Own);
    source.setLeadAngle(45.0f);
    // The same number is held back for the refill mode but taken over for the tool's x offset,
    // which has no such check.
    source.setRefillMode(-999000);
    source.setRefillInterval(rv::tools::kVariousValue);
    source.setToolXOffset(-999000.0f);
    source.setEnableTwoStageLift(true);
    source.setPosition(3);
    // The refill location and the machine id differ from the target's, to show that copyFrom
    // leaves both alone.
    source.setRefillLocationX(99.0f);
    source.setMachineID(3);

    SignalRecorder recorder;
    recorder.watch(&target);
    recorder.watch(target.color(), "color.");
    recorder.ignore(kToolWarningSignals);
    target.copyFrom(&source);

    // There is no "color." signal in the list, because a source without a colour object leaves the
    // target's colour untouched.
    EXPECT_EQ(recorder.names, kCopyFromSignals);
    EXPECT_TRUE(target.isEdited());
    // The block that copyFrom puts on the tool's signals must be lifted again, or later changes
    // would go unheard.
    EXPECT_FALSE(target.signalsBlocked());
    // Skipped: Various, empty text, no colour; refillMode only above the marker.
    EXPECT_EQ(target.toolWidth(), 2.0f);
    // The target's feedrate was not set in this test, so this is its starting value, kept because
    // the source has Various.
    EXPECT_EQ(target.xyFeedrate(), 3000.0);
    EXPECT_EQ(target.name(), "Target");
    EXPECT_EQ(target.paintingMode(), "Tempera");
    expectColorValue(*target.color(), 10, 20, 30, 255, rv::tools::RvColor::SRGB);
    EXPECT_EQ(target.refillMode(), rv::tools::RefillMode::ByStroke);
    EXPECT_EQ(target.refillInterval(), 5);
    // Copied.
    EXPECT_EQ(target.manufacturer(), "Acme");
    EXPECT_EQ(target.refillDist(), 1234.0f);
    EXPECT_EQ(target.penUpHeight(), 7.0f);
    EXPECT_EQ(target.type(), rv::tools::RvTool::Paintbrush);
    EXPECT_EQ(target.xAccel(), 500);
    EXPECT_EQ(target.storedStartAction(), "M3");
    // Action texts are copied even when empty, so R1 is gone; the name and the painting mode keep
    // their old text in that case.
    EXPECT_EQ(target.storedRefillAction(), "");
    EXPECT_TRUE(target.holdOnToolchange());
    EXPECT_EQ(target.primeActionSource(), rv::tools::MacroZSource::Own);
    EXPECT_EQ(target.leadAngle(), 45.0f);
    EXPECT_EQ(target.toolXOffset(), -999000.0f);
    EXPECT_TRUE(target.enableTwoStageLift());
    EXPECT_EQ(target.position(), 3);
    // Never touched.
    EXPECT_EQ(target.uniqueID(), identity);
    EXPECT_FALSE(target.isCustom());
    EXPECT_EQ(target.refillLocationX(), 5.0f);
    EXPECT_TRUE(target.enableTwoStageLiftVarious());
    EXPECT_EQ(target.machineID(), 8);
    EXPECT_EQ(target.machineZMax(), 40.0f);
}

// The flag guards its field: the source has the lift switched on, but the value counts as Various
// and isn't applied. The flag itself isn't copied either.
TEST(RvToolCopyFrom, KeepsTheTwoStageLiftThatTheSourceMarksVarious)
{
    rv::tools::RvTool target;
    rv::tools::RvTool source;
    source.setEnableTwoStageLift(true);
    source.setEnableTwoStageLiftVarious(true);
    target.copyFrom(&source);
    EXPECT_FALSE(target.enableTwoStageLift());
    EXPECT_FALSE(target.enableTwoStageLiftVarious());
}

// The tool's own signals are held back, its colour object's are not.
TEST(RvToolCopyFrom, CopiesTheColourThroughTheColourObjectsSignals)
{
    rv::tools::RvTool target;
    rv::tools::RvTool source;
    setColorValue(*source.color(), 255, 0, 10, 255, rv::tools::RvColor::XYZ);

    SignalRecorder recorder;
    recorder.watch(&target);
    recorder.watch(target.color(), "color.");
    recorder.ignore(kToolWarningSignals);
    target.copyFrom(&source);

    expectColorValue(*target.color(), 255, 0, 10, 255, rv::tools::RvColor::XYZ);
    // Only components that differ report: the second one is 0 on both sides and sends nothing, and
    // the changed space has no signal here. The tool's own signals follow once the whole copy is
    // done.
    EXPECT_EQ(recorder.names,
        QStringList({"color.aChanged", "color.colorChanged", "color.cChanged", "color.colorChanged",
            "color.alphaChanged", "color.colorChanged"})
            + kCopyFromSignals);
}

TEST(RvToolCopyFrom, NullSourceWarnsAndChangesNothing)
{
    rv::tools::RvTool target;
    SignalRecorder recorder;
    recorder.watch(&target);
    MessageCapture messages;
    target.copyFrom(nullptr);
    EXPECT_EQ(messages.lines(), QStringList("rivvel.tools: copyFrom: other tool is null"));
    EXPECT_EQ(recorder.names, QStringList());
    EXPECT_FALSE(target.isEdited());
}

// copyFrom has to put back the block state it found. Unblocking outright would end the caller's
// block early. The data is still copied and the tool still marked, just without signals.
TEST(RvToolCopyFrom, LeavesACallersSignalBlockInPlace)
{
    rv::tools::RvTool target;
    rv::tools::RvTool source;
    SignalRecorder recorder;
    recorder.watch(&target);
    target.blockSignals(true);
    target.copyFrom(&source);
    EXPECT_TRUE(target.signalsBlocked());
    EXPECT_EQ(recorder.names, QStringList());
    EXPECT_TRUE(target.isEdited());
}

TEST(RvToolClone, CopiesTheToolUnderANewIdentityWithoutLibraryContext)
{
    rv::tools::RvTool source;
    source.setName("Brush");
    source.setType(rv::tools::RvTool::Paintbrush);
    source.setToolWidth(rv::tools::kVariousValue);
    source.setStartAction("G1 Z{zEngage}");
    source.setRefillMode(rv::tools::RefillMode::NoRefills);
    source.setRefillLocationX(12.0f);
    source.setRefillLocationY(3.0f);
    source.setEnableTwoStageLiftVarious(true);
    source.setIsCustom(false);
    source.setMachineID(8);
    source.setMachineZMax(40.0f);
    setColorValue(*source.color(), 1, 2, 3, 4, rv::tools::RvColor::CIELAB);
    // Reset on the source, so the edited mark found on the copy comes from clone and wasn't
    // carried over.
    source.setIsEdited(false);

    SignalRecorder recorder;
    recorder.watch(&source);
    recorder.watch(source.color(), "color.");
    const std::unique_ptr<rv::tools::RvTool> copy = source.clone();
    // Cloning must not disturb the source: neither the tool nor its colour sends a signal.
    EXPECT_EQ(recorder.names, QStringList());

    ASSERT_TRUE(copy);
    // The copy has no parent, so the unique_ptr is its sole owner; a parent would delete it as
    // well.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_NE(copy->uniqueID(), source.uniqueID());
    EXPECT_TRUE(copy->isCustom());
    EXPECT_TRUE(copy->isEdited());
    EXPECT_EQ(copy->name(), "Brush");
    EXPECT_EQ(copy->type(), rv::tools::RvTool::Paintbrush);
    // Unlike copyFrom, clone takes Various values and flags as they stand, and the machine id and
    // height limit too.
    EXPECT_EQ(copy->toolWidth(), rv::tools::kVariousValue);
    EXPECT_EQ(copy->storedStartAction(), "G1 Z{zEngage}");
    EXPECT_EQ(copy->refillMode(), rv::tools::RefillMode::NoRefills);
    EXPECT_TRUE(copy->enableTwoStageLiftVarious());
    EXPECT_EQ(copy->machineID(), 8);
    EXPECT_EQ(copy->machineZMax(), 40.0f);
    // The refill location isn't carried over and starts from 0, although the source has 12 and 3.
    EXPECT_EQ(copy->refillLocationX(), 0.0f);
    EXPECT_EQ(copy->refillLocationY(), 0.0f);
    EXPECT_TRUE(copy->compatibleMachines().isEmpty());
    EXPECT_TRUE(copy->toolVersion() == rv::tools::RvVersionNumber());
    EXPECT_EQ(copy->getAllPaletteMacroLocations(), source.getAllPaletteMacroLocations());

    // The copy needs a colour object of its own, parented to it so that both are deleted together.
    // A shared one would let an edit of the copy change the source.
    ASSERT_NE(copy->color(), source.color());
    EXPECT_EQ(copy->color()->parent(), copy.get());
    expectColorValue(*copy->color(), 1, 2, 3, 4, rv::tools::RvColor::CIELAB);

    // The copy's own colour still marks it edited.
    copy->setIsEdited(false);
    copy->color()->setA(9);
    EXPECT_TRUE(copy->isEdited());
}

TEST(RvToolClone, SourceWithoutColourGivesTheDefaultColour)
{
    rv::tools::RvTool source;
    source.setColorPointer(nullptr);
    const std::unique_ptr<rv::tools::RvTool> copy = source.clone();
    ASSERT_NE(copy->color(), nullptr);
    expectColorValue(*copy->color(), 0, 0, 0, 0, rv::tools::RvColor::SRGB);
}

TEST(RvToolSetColor, CopiesTheValueAndMarksOnlyWhenSomethingDiffers)
{
    rv::tools::RvTool tool;
    SignalRecorder recorder;
    recorder.watch(&tool);
    recorder.watch(tool.color(), "color.");

    // Equals the tool's starting colour, so nothing is copied, reported or marked.
    const rv::tools::RvColor same;
    tool.setColor(&same);
    EXPECT_EQ(recorder.names, QStringList());
    EXPECT_FALSE(tool.isEdited());

    rv::tools::RvColor red;
    setColorValue(red, 255, 0, 0, 255, rv::tools::RvColor::SRGB);
    tool.setColor(&red);
    expectColorValue(*tool.color(), 255, 0, 0, 255, rv::tools::RvColor::SRGB);
    // Two components change, but isEditedChanged comes once: the first change sets the mark and
    // the second finds it set. It arrives in the middle because nothing is blocked here, unlike in
    // copyFrom. The tool's own colorChanged closes the call.
    EXPECT_EQ(recorder.names,
        QStringList({"color.aChanged", "isEditedChanged", "color.colorChanged", "color.alphaChanged",
            "color.colorChanged", "colorChanged"}));

    // A space of its own is stored quietly, yet still counts as a change.
    tool.setIsEdited(false);
    recorder.names.clear();
    red.setSpace(rv::tools::RvColor::XYZ);
    tool.setColor(&red);
    EXPECT_EQ(tool.color()->space(), rv::tools::RvColor::XYZ);
    EXPECT_EQ(recorder.names, QStringList({"isEditedChanged", "colorChanged"}));

    // NaN never equals, so it is copied every time.
    recorder.names.clear();
    red.setB(std::numeric_limits<float>::quiet_NaN());
    tool.setColor(&red);
    tool.setColor(&red);
    // Counts whole names, so the colour object's "color.colorChanged" isn't included: 2 means one
    // report from the tool for each call.
    EXPECT_EQ(recorder.names.count("colorChanged"), 2);
}

TEST(RvToolSetColor, WarnsWithoutAColourOnEitherSide)
{
    rv::tools::RvTool tool;
    rv::tools::RvColor red("#ff0000");
    MessageCapture messages;
    tool.setColor(nullptr);
    // Taking the colour away neither warns nor marks the tool as edited; the second message comes
    // from the setColor call after it.
    tool.setColorPointer(nullptr);
    tool.setColor(&red);
    EXPECT_EQ(messages.lines(),
        QStringList({"rivvel.tools: setColor called with null color pointer",
            "rivvel.tools: Error in setColor in rvtool: tool has no RvColor instance"}));
    EXPECT_FALSE(tool.isEdited());
}

TEST(RvToolQml, CreatesToolsWithoutArgumentsAndAppliesCopies)
{
    // The types must be registered before the component is loaded, or its import would fail.
    rv::app::AppContext::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The inner tool plays the edit copy. The copy runs in onCompleted, when the properties
    // written here have been set, and the null colour makes it a source without a colour.
    component.setData(R"(
        import QtQml
        import RivvelVantor
        RvTool {
            property RvTool edited: RvTool {
                name: "From QML"
                toolWidth: 2.5
                type: RvTool.Paintbrush
                leadAngle: 10
                color: null
            }
            Component.onCompleted: copyFrom(edited)
        })",
        QUrl());
    // The caller owns what create returns. Declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *tool = qobject_cast<rv::tools::RvTool *>(object.get());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name(), "From QML");
    EXPECT_EQ(tool->toolWidth(), 2.5f);
    EXPECT_EQ(tool->type(), rv::tools::RvTool::Paintbrush);
    // The 10 written in QML ends up as 30, while the 45 in the first copy test comes through
    // unchanged.
    EXPECT_EQ(tool->leadAngle(), 30.0f);
    // The target keeps its own colour object when the edit copy has none.
    EXPECT_NE(tool->color(), nullptr);
    EXPECT_TRUE(tool->isEdited());
}
