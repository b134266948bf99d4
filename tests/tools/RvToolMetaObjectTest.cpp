/*
 * Compares the tool's compiled meta-object with handwritten lists of its signals, properties and
 * invokable methods. Each test walks the entries the class itself adds, turns them into texts and
 * compares the whole list at once, so a missing, extra, renamed or moved entry fails. Another test
 * covers casts by class name and the constructors. A deliberate change to the tool's interface
 * therefore needs the same change here, at the same position.
 */
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "tools/RvTool.h"

// The tool's QML interface as the editor panels, the list model and the
// warning wiring rely on it, written out independently of the tool's own
// table so a slip in either shows up here.
namespace {

// Left unscoped so that the table rows can use the bare words. Write means that the property has a
// setter, ReadOnly that it can only be read.
enum Access { Write, ReadOnly };

// One row of the expected property table. The texts are string literals, so plain pointers stay
// valid for the whole run.
struct ExpectedProperty
{
    const char *name;
    // The type name as the meta-object reports it, namespaces and pointer star included. Another
    // spelling of the same type would not match.
    const char *type;
    Access access;
    // The name of the notify signal without its parameter list. Several properties may name the
    // same signal.
    const char *notify;
};

// The order is the order of declaration and is part of the check. Where one signal serves several
// properties, a binding to any of them is refreshed by it: penUpHeight and displayPenUpHeight both
// use penUpHeightChanged, and the read-only custom Z values share the signals of the writable Z
// values.
const std::vector<ExpectedProperty> kProperties = {
    {"isCustom", "bool", Write, "isCustomChanged"},
    {"isEdited", "bool", Write, "isEditedChanged"},
    {"toolWidth", "float", Write, "toolWidthChanged"},
    {"refillDist", "float", Write, "refillDistChanged"},
    {"hasOffset", "bool", Write, "hasOffsetChanged"},
    {"toolXOffset", "float", Write, "toolXOffsetChanged"},
    {"toolYOffset", "float", Write, "toolYOffsetChanged"},
    {"toolMacroXOffset", "float", Write, "toolMacroXOffsetChanged"},
    {"toolMacroYOffset", "float", Write, "toolMacroYOffsetChanged"},
    {"toolMacroZOffset", "float", Write, "toolMacroZOffsetChanged"},
    {"name", "QString", Write, "nameChanged"},
    {"color", "rv::tools::RvColor*", Write, "colorChanged"},
    {"type", "rv::tools::RvTool::ToolType", Write, "typeChanged"},
    {"flowRate", "float", Write, "flowRateChanged"},
    {"xClearance", "float", Write, "xClearanceChanged"},
    {"yClearance", "float", Write, "yClearanceChanged"},
    {"manufacturer", "QString", Write, "manufacturerChanged"},
    {"date", "QString", Write, "dateChanged"},
    {"versionNumber", "QString", Write, "versionNumberChanged"},
    {"description", "QString", Write, "descriptionChanged"},
    {"uniqueID", "QString", ReadOnly, "uniqueIDChanged"},
    {"position", "int", Write, "positionChanged"},
    {"washDepth", "float", Write, "washDepthChanged"},
    {"paintingMode", "QString", Write, "paintingModeChanged"},
    {"startAction", "QString", Write, "startActionChanged"},
    {"changeAction", "QString", Write, "changeActionChanged"},
    {"holdOnToolchange", "bool", Write, "holdOnToolchangeChanged"},
    {"penUpHeight", "float", Write, "penUpHeightChanged"},
    {"setupBlockHeight", "float", Write, "setupBlockHeightChanged"},
    {"drawDepth", "float", Write, "drawDepthChanged"},
    {"zOffset", "float", Write, "zOffsetChanged"},
    {"primeActionSource", "int", Write, "primeActionSourceChanged"},
    {"preRefillActionSource", "int", Write, "preRefillActionSourceChanged"},
    {"refillActionSource", "int", Write, "refillActionSourceChanged"},
    {"postRefillActionSource", "int", Write, "postRefillActionSourceChanged"},
    {"waterDishZOffset", "float", Write, "waterDishZOffsetChanged"},
    {"paintPanZOffset", "float", Write, "paintPanZOffsetChanged"},
    {"xyFeedrate", "double", Write, "xyFeedrateChanged"},
    {"zFeedrate", "double", Write, "zFeedrateChanged"},
    {"xAccel", "int", Write, "xAccelChanged"},
    {"yAccel", "int", Write, "yAccelChanged"},
    {"zAccel", "int", Write, "zAccelChanged"},
    {"autoChangeColors", "bool", Write, "autoChangeColorsChanged"},
    {"reInkAfterDistance", "bool", Write, "reInkAfterDistanceChanged"},
    {"reInkPerStroke", "bool", Write, "reInkPerStrokeChanged"},
    {"preDipInWater", "bool", Write, "preDipInWaterChanged"},
    {"postDipInWater", "bool", Write, "postDipInWaterChanged"},
    {"reInkWithWaterOnly", "bool", Write, "reInkWithWaterOnlyChanged"},
    {"enableLeadInOut", "bool", Write, "enableLeadInOutChanged"},
    {"leadAngle", "float", Write, "leadAngleChanged"},
    {"approachAbovePaper", "float", Write, "approachAbovePaperChanged"},
    {"slowPastContact", "float", Write, "slowPastContactChanged"},
    {"touchdownSpeed", "float", Write, "touchdownSpeedChanged"},
    {"enableTwoStageLift", "bool", Write, "enableTwoStageLiftChanged"},
    {"enableTwoStageLiftVarious", "bool", Write, "enableTwoStageLiftChanged"},
    {"liftApproachHeight", "float", Write, "liftApproachHeightChanged"},
    {"liftTouchdownSpeed", "float", Write, "liftTouchdownSpeedChanged"},
    {"useCustomRefill", "bool", Write, "useCustomRefillChanged"},
    {"preRefillAction", "QString", Write, "preRefillActionChanged"},
    {"postRefillAction", "QString", Write, "postRefillActionChanged"},
    {"refillAction", "QString", Write, "refillActionChanged"},
    {"primeAction", "QString", Write, "primeActionChanged"},
    {"refillAfterInstall", "bool", Write, "refillAfterInstallChanged"},
    {"refillLocationX", "float", Write, "refillLocationXChanged"},
    {"refillLocationY", "float", Write, "refillLocationYChanged"},
    {"refillByInterval", "bool", Write, "refillByIntervalChanged"},
    {"preRefillInterval", "int", Write, "preRefillIntervalChanged"},
    {"postRefillInterval", "int", Write, "postRefillIntervalChanged"},
    {"refillInterval", "int", Write, "refillIntervalChanged"},
    {"primeActionCount", "int", Write, "primeActionCountChanged"},
    {"preRefillActionCount", "int", Write, "preRefillActionCountChanged"},
    {"refillActionCount", "int", Write, "refillActionCountChanged"},
    {"postRefillActionCount", "int", Write, "postRefillActionCountChanged"},
    {"preRefillZ", "float", Write, "preRefillZChanged"},
    {"refillZ", "float", Write, "refillZChanged"},
    {"postRefillZ", "float", Write, "postRefillZChanged"},
    {"primeZ", "float", Write, "primeZChanged"},
    {"primeCustomZ", "float", ReadOnly, "primeZChanged"},
    {"preRefillCustomZ", "float", ReadOnly, "preRefillZChanged"},
    {"refillCustomZ", "float", ReadOnly, "refillZChanged"},
    {"postRefillCustomZ", "float", ReadOnly, "postRefillZChanged"},
    {"displayPenUpHeight", "float", Write, "penUpHeightChanged"},
    {"displayPenDownHeight", "float", Write, "drawDepthChanged"},
    {"displaySetupHeight", "float", Write, "setupBlockHeightChanged"},
    {"displayWaterHeight", "float", Write, "waterDishZOffsetChanged"},
    {"displayPaintHeight", "float", Write, "paintPanZOffsetChanged"},
    {"displayPrimeZ", "float", Write, "primeZChanged"},
    {"displayPreRefillZ", "float", Write, "preRefillZChanged"},
    {"displayRefillZ", "float", Write, "refillZChanged"},
    {"displayPostRefillZ", "float", Write, "postRefillZChanged"},
    {"userCanvasZ", "float", Write, "userCanvasZChanged"},
    {"machineZMax", "float", ReadOnly, "machineZMaxChanged"},
    {"pressureDepthModel", "bool", ReadOnly, "pressureDepthGeometryChanged"},
    {"installBaseZ", "float", ReadOnly, "pressureDepthGeometryChanged"},
    {"escapeMargin", "float", ReadOnly, "pressureDepthGeometryChanged"},
    {"zGeometryOverridden", "bool", ReadOnly, "pressureDepthGeometryChanged"},
    {"effectiveAbsoluteZ", "bool", ReadOnly, "effectiveAbsoluteZChanged"},
    {"hasRefillAction", "bool", ReadOnly, "hasRefillActionChanged"},
    {"enableMacros", "bool", Write, "enableMacrosChanged"},
    {"refillMode", "int", Write, "refillModeChanged"},
    {"isBrushTool", "bool", ReadOnly, "isBrushToolChanged"},
    {"longZMoveWarning", "bool", ReadOnly, "longZMoveWarningChanged"},
    {"longZMoveWarningText", "QString", ReadOnly, "longZMoveWarningChanged"},
    {"zProfileReadout", "QVariantMap", ReadOnly, "softTouchdownStateChanged"},
    {"softTouchdownNoEffect", "bool", ReadOnly, "softTouchdownStateChanged"},
    {"slowPastContactClamped", "bool", ReadOnly, "softTouchdownStateChanged"},
    {"softLiftPaperZoneInactive", "bool", ReadOnly, "softTouchdownStateChanged"},
    {"zCeilingWarning", "bool", ReadOnly, "zCeilingWarningChanged"},
    {"zCeilingWarningText", "QString", ReadOnly, "zCeilingWarningChanged"},
};

// Also in order of declaration, which differs from the order of the property table. Three of these
// signals notify for no property in the table: toolChanged, machineIDChanged and
// paletteMacroLocationsChanged. They would go unnoticed if only the properties were checked.
const QStringList kSignals = {"nameChanged", "isCustomChanged", "isEditedChanged", "toolChanged",
    "toolWidthChanged", "refillDistChanged", "hasOffsetChanged", "toolXOffsetChanged", "toolYOffsetChanged",
    "typeChanged", "flowRateChanged", "xClearanceChanged", "yClearanceChanged", "manufacturerChanged",
    "dateChanged", "versionNumberChanged", "descriptionChanged", "positionChanged", "washDepthChanged",
    "paintingModeChanged", "startActionChanged", "changeActionChanged", "holdOnToolchangeChanged",
    "primeActionChanged", "refillActionChanged", "uniqueIDChanged", "penUpHeightChanged",
    "setupBlockHeightChanged", "drawDepthChanged", "zOffsetChanged", "waterDishZOffsetChanged",
    "paintPanZOffsetChanged", "xyFeedrateChanged", "zFeedrateChanged", "xAccelChanged", "yAccelChanged",
    "zAccelChanged", "autoChangeColorsChanged", "reInkAfterDistanceChanged", "reInkPerStrokeChanged",
    "preDipInWaterChanged", "postDipInWaterChanged", "reInkWithWaterOnlyChanged", "toolMacroXOffsetChanged",
    "toolMacroYOffsetChanged", "toolMacroZOffsetChanged", "refillAfterInstallChanged", "machineZMaxChanged",
    "enableLeadInOutChanged", "leadAngleChanged", "approachAbovePaperChanged", "slowPastContactChanged",
    "touchdownSpeedChanged", "enableTwoStageLiftChanged", "liftApproachHeightChanged",
    "liftTouchdownSpeedChanged", "useCustomRefillChanged", "preRefillActionChanged",
    "postRefillActionChanged", "refillLocationXChanged", "refillLocationYChanged", "refillByIntervalChanged",
    "preRefillIntervalChanged", "postRefillIntervalChanged", "refillIntervalChanged",
    "primeActionCountChanged", "preRefillActionCountChanged", "refillActionCountChanged",
    "postRefillActionCountChanged", "preRefillZChanged", "refillZChanged", "postRefillZChanged",
    "primeZChanged", "primeActionSourceChanged", "preRefillActionSourceChanged", "refillActionSourceChanged",
    "postRefillActionSourceChanged", "colorChanged", "hasRefillActionChanged", "enableMacrosChanged",
    "userCanvasZChanged", "refillModeChanged", "isBrushToolChanged", "longZMoveWarningChanged",
    "softTouchdownStateChanged", "machineIDChanged", "pressureDepthGeometryChanged", "zCeilingWarningChanged",
    "effectiveAbsoluteZChanged", "paletteMacroLocationsChanged"};

// Puts all that is checked about a property into one text, such as "float toolWidth WRITE
// toolWidthChanged". A single list comparison then covers type, name, access and signal, and a
// failure shows the complete row.
QString describe(const QByteArray &name, const QByteArray &type, bool writable, const QByteArray &notify)
{
    // The form of arg with several arguments replaces all markers in one pass, so a percent sign
    // inside one value could not be taken for a marker.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromLatin1(type), QString::fromLatin1(name), writable ? "WRITE" : "READ-ONLY",
            QString::fromLatin1(notify));
}

}  // namespace

TEST(RvToolMetaObject, DeclaresEverySignalInOrderWithoutArguments)
{
    // The static meta-object describes the class itself, so no tool has to be created.
    const QMetaObject &meta = rv::tools::RvTool::staticMetaObject;
    QStringList declared;
    // Starting at the offset skips the methods inherited from QObject. Starting at zero would put
    // signals such as destroyed in front of the list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Methods of all kinds share one index range, so the invokable ones have to be filtered
        // out here. They are checked in a test of their own.
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // A non-fatal check, so a signal with arguments is reported by its signature and the loop
        // still collects the rest for the comparison.
        EXPECT_EQ(method.parameterCount(), 0) << method.methodSignature().constData();
        declared.append(QString::fromLatin1(method.name()));
    }
    // Guards the handwritten list. Without a fixed number, dropping a signal from both the class
    // and the list would pass unnoticed. Adding or removing a signal means changing this number as
    // well.
    ASSERT_EQ(kSignals.size(), 90);
    EXPECT_EQ(declared, kSignals);
}

TEST(RvToolMetaObject, DeclaresThePropertiesInOrderWithReadWriteAndNotify)
{
    // Guards the table in the same way. The number is unsigned because the vector's size is, which
    // avoids a comparison between signed and unsigned values.
    ASSERT_EQ(kProperties.size(), 109u);
    QStringList expected;
    // The comparison turns the access word into the flag that describe expects, so expected and
    // declared rows are built by the same function and can differ only in content.
    for (const ExpectedProperty &p : kProperties)
        expected.append(describe(p.name, p.type, p.access == Write, p.notify));

    const QMetaObject &meta = rv::tools::RvTool::staticMetaObject;
    QStringList declared;
    // The offset leaves out QObject's own objectName property, which would otherwise be the first
    // row.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        EXPECT_TRUE(property.isReadable()) << property.name();
        // Asking for the name of a missing signal would give an empty text. The word none makes
        // such a row readable, and it fails the comparison because each expected row names a
        // signal.
        const QByteArray notify = property.hasNotifySignal() ? property.notifySignal().name() : "none";
        // The access flag comes from isWritable, so a property that loses its setter turns from
        // WRITE to READ-ONLY and fails here, before an editor tries to assign to it.
        declared.append(describe(property.name(), property.typeName(), property.isWritable(), notify));
    }
    EXPECT_EQ(declared, expected);
}

// The tool has two bases, QObject and RvSerializable, and must be reachable through either one
// when only a QObject pointer is at hand.
TEST(RvToolMetaObject, AnswersCastsForBothBasesAndHasTwoConstructors)
{
    rv::tools::RvTool tool;
    QObject *object = &tool;
    EXPECT_EQ(qobject_cast<rv::tools::RvTool *>(object), &tool);
    // qt_metacast looks classes up by name and returns an untyped pointer, so the names must match
    // exactly: the tool with its namespaces, the serializable base without them.
    EXPECT_EQ(object->qt_metacast("rv::tools::RvTool"), static_cast<void *>(&tool));
    // With several bases, the second one usually lies at another address than the object itself.
    // The expected pointer is therefore converted to the base first and to void afterwards.
    // Converting the tool directly to void would compare the wrong address.
    EXPECT_EQ(object->qt_metacast("RvSerializable"),
        static_cast<void *>(static_cast<rv::tools::RvSerializable *>(&tool)));

    const QMetaObject &meta = rv::tools::RvTool::staticMetaObject;
    // Fatal, because the two lookups by index below need both entries to exist.
    ASSERT_EQ(meta.constructorCount(), 2);
    // In Qt's meta-object a constructor with a defaulted parameter appears as two signatures, the
    // full one first and the shortened one after it. Creating a tool by meta-object works with or
    // without a parent because of this.
    EXPECT_EQ(meta.constructor(0).methodSignature(), "RvTool(QObject*)");
    EXPECT_EQ(meta.constructor(1).methodSignature(), "RvTool()");
}

// The expected list is built in order of declaration from single names and from families of four
// that differ only in the action. It comes to 66 signatures, so the order of the statements below
// matters as much as their content.
TEST(RvToolMetaObject, DeclaresTheInvokableMethodsInOrder)
{
    QStringList expected = {"storedStartAction()", "storedChangeAction()", "storedPreRefillAction()",
        "storedPostRefillAction()", "storedRefillAction()", "storedPrimeAction()", "deleteFromDisk()",
        "printTool()", "fileName()", "toJsonString()", "copyFrom(const RvTool*)"};
    // Two orders are needed because the families are not declared alike: the set, get, add and
    // remove families put Prime last, the later ones put it first. Using the wrong list would give
    // the right names in the wrong places.
    const QStringList recordOrder = {"PreRefill", "Refill", "PostRefill", "Prime"};
    const QStringList primeFirst = {"Prime", "PreRefill", "Refill", "PostRefill"};
    // Appends one signature per action by putting the action in place of %1. The first family call
    // starts with setPalettePreRefillLocations(QUuid,QList<size_t>). It changes expected through
    // the captured reference, so calls and direct appends can be mixed freely.
    const auto family = [&](const QStringList &actions, const QString &pattern) {
        for (const QString &action : actions)
            expected.append(pattern.arg(action));
    };
    // Signatures use Qt's normalized form: no spaces after commas, and no const or reference for
    // parameters passed by constant reference. A name written as in a header would not match.
    family(recordOrder, "setPalette%1Locations(QUuid,QList<size_t>)");
    family(recordOrder, "getPalette%1Locations(QUuid)");
    expected << "clearPaletteMacroLocations(QUuid)"
             << "hasPaletteMacroLocations(QUuid)"
             << "getPalettesWithMacroLocations()";
    // These families take the location as size_t, while the toggle and uses families take int. The
    // parameter types are part of the signature, so exchanging them fails the test.
    family(recordOrder, "addPalette%1Location(QUuid,size_t)");
    family(recordOrder, "removePalette%1Location(QUuid,size_t)");
    family(primeFirst, "togglePalette%1Location(QUuid,int,int)");
    family(primeFirst, "usesPalette%1Location(QUuid,int)");
    expected << "usesAnyPaletteLocation(QUuid,int)"
             << "clearPaletteLocation(QUuid,int)";
    // These names differ from the earlier remove and set families by the ending At and by their
    // int parameters. Both sets exist side by side and must not be merged.
    family(primeFirst, "removePalette%1LocationAt(QUuid,int)");
    family(primeFirst, "setPalette%1LocationAt(QUuid,int,int,int)");
    family(primeFirst, "movePalette%1Location(QUuid,int,int)");
    // The const stays in this signature because it belongs to the object pointed to. Normalizing
    // drops it only for values and constant references.
    family(primeFirst, "hasSamePalette%1Locations(QUuid,const RvTool*)");
    family(primeFirst, "clearPalette%1Locations(QUuid)");
    // The narrative method is listed twice, with and without its last flag, because the
    // meta-object holds a separate entry for each way to call it.
    expected << "generateBehaviorNarrative(QUuid,bool,bool)"
             << "generateBehaviorNarrative(QUuid,bool)"
             << "isFieldVarious(QString)"
             << "displayFieldMin(QString)"
             << "displayFieldMax(QString)"
             << "formatAvailableRange(double,double,int)";

    const QMetaObject &meta = rv::tools::RvTool::staticMetaObject;
    QStringList declared;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and slots have method types of their own, so this keeps just the plain invokable
        // methods. Turning one of them into a slot would remove it from the list and fail the
        // test.
        if (method.methodType() == QMetaMethod::Method)
            declared.append(QString::fromLatin1(method.methodSignature()));
    }
    EXPECT_EQ(declared, expected);
}
