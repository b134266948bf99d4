/*
 * Checks which labels six height fields get, which fields are hidden and what values they show, at
 * three levels: the plain lookup zFieldLabelsFor, the bridge that takes the park height source
 * from a JSettings, and zFieldLabelMapForTool, which adds formatted values. The first two levels
 * share one set of label constants: expected() turns a constant into the lookup's struct and
 * labelMap() into the bridge's variant map. The tool map tests spell out their expectations
 * instead, as their keys differ and carry values. Tests that change settings run in a fixture that
 * resets the stores around them.
 */
#include "settings/ZFieldLabels.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

#include "SettingsTestSupport.h"
#include "settings/JSettings.h"

namespace {

// Labels in field order penUp, drawDepth, setupBlockHeight, zOffset, water,
// paint; an empty text is a hidden field.
using Labels = std::array<const char *, 6>;

rv::settings::ZFieldLabels expected(const Labels &labels)
{
    // Visibility comes from the text alone, so these constants can't describe a hidden field that
    // keeps a label or a visible one without a label.
    const auto field = [](const char *label) {
        return rv::settings::ZFieldLabel {QString::fromLatin1(label), *label != '\0'};
    };
    return {field(labels[0]), field(labels[1]), field(labels[2]), field(labels[3]), field(labels[4]),
        field(labels[5])};
}

const Labels kAquellon {"Travel/Park Height", "", "", "", "Water dip offset", "Paint dip offset"};
const Labels kAquellonAbsolute {
    "Pen Up/Park Height", "", "", "Painting height (fixed)", "Water dip height", "Paint dip height"};
const Labels kOvoline {"Travel/Park Height", "Draw Depth", "", "Z Offset", "", ""};
// Shared by machines 4, 7 and 9 in absolute mode, where the Z offset field of their relative sets
// goes away.
const Labels kPenDownOnly {"Pen Up/Park Height", "Pen Down Height", "", "", "", ""};
const Labels kPressure {"Pen Up/Park Height", "Pressure Depth", "", "", "", ""};
// Differs from kOvoline only in the first label.
const Labels kDesktop {"Pen Up/Park Height", "Draw Depth", "", "Z Offset", "", ""};
const Labels kBrush {
    "Pen Up/Park", "", "Setup Tool Height", "Painting height", "Water dip offset", "Paint dip offset"};
const Labels kBrushAbsolute {
    "Pen Up/Park", "", "Setup Height", "Painting height", "Water dip height", "Paint dip height"};
// Compared with kPen, park source 1 moves the word "Park" from the pen-up label to the setup
// block's.
const Labels kPenParkSetup {"Pen Up Height", "Draw Depth", "Setup Block/Park Height", "Z Offset", "", ""};
const Labels kPen {"Pen Up/Park Height", "Draw Depth", "Setup Block Height", "Z Offset", "", ""};
// The absolute pen sets hide the Z offset, while kBrushAbsolute still shows that field as
// "Painting height".
const Labels kPenAbsoluteParkSetup {"Pen Up Height", "Pen Down Height", "Setup/Park Height", "", "", ""};
const Labels kPenAbsolute {"Pen Up/Park Height", "Pen Down Height", "Setup Height", "", "", ""};

TEST(ZFieldLabels, EachCaseGivesItsLabels)
{
    struct Case
    {
        int machine;
        bool brush;
        bool absolute;
        int park;
        const Labels &labels;
    };
    // Machines 4, 7, 8, 9 and 11 have sets of their own; the other numbers fall into the general
    // group. There the tool kind matters as well, and a relative brush gets kBrush with park
    // source 0 and 1 alike.
    const Case cases[] = {
        {11, false, false, 0, kAquellon},
        {11, true, false, 1, kAquellon},  // named machines ignore brush and park source
        {11, false, true, 0, kAquellonAbsolute},
        {4, false, false, 0, kOvoline},
        {4, true, false, 1, kOvoline},
        {4, false, true, 0, kPenDownOnly},
        {8, false, false, 0, kPressure},
        {8, true, true, 1, kPressure},  // absolute changes nothing either
        {7, false, false, 0, kDesktop},
        {9, true, false, 1, kDesktop},
        {7, false, true, 0, kPenDownOnly},
        {9, false, true, 1, kPenDownOnly},
        {2, true, false, 0, kBrush},
        {2, true, false, 1, kBrush},
        {2, true, true, 0, kBrushAbsolute},
        {2, false, false, 1, kPenParkSetup},
        {2, false, false, 0, kPen},
        {1, false, false, 2, kPen},  // only park source 1 changes labels
        {2, false, true, 1, kPenAbsoluteParkSetup},
        {2, false, true, 0, kPenAbsolute},
        {0, false, false, 0, kPen},  // out of range: the general group
        {13, true, true, 0, kBrushAbsolute},
        {-4, false, true, 1, kPenAbsoluteParkSetup},
    };
    for (const Case &c : cases) {
        // Several rows expect the same constant, so a failure has to name its row.
        SCOPED_TRACE(testing::Message() << "machine " << c.machine << " brush " << c.brush << " absolute "
                                        << c.absolute << " park " << c.park);
        EXPECT_EQ(rv::settings::zFieldLabelsFor(c.machine, c.brush, c.absolute, c.park), expected(c.labels));
    }
}

// Six fields give 12 entries: "penUp" becomes "penUpLabel" and "penUpVisible". A hidden field
// keeps both keys, with an empty text and false. The names must stay in the order of Labels, since
// they are matched by index.
QVariantMap labelMap(const Labels &labels)
{
    const char *names[] = {"penUp", "drawDepth", "setupBlockHeight", "zOffset", "water", "paint"};
    QVariantMap map;
    for (int i = 0; i < 6; ++i) {
        map.insert(QString::fromLatin1(names[i]) + QStringLiteral("Label"), QString::fromLatin1(labels[i]));
        map.insert(QString::fromLatin1(names[i]) + QStringLiteral("Visible"), *labels[i] != '\0');
    }
    return map;
}

// Both tests expect park height source 0 at the start and leave it at 1, so the stores are reset
// on either side.
class ZFieldBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }
    void TearDown() override { rv::test::resetSettingsStores(); }
};

TEST_F(ZFieldBridgeTest, GetLabelsFollowTheMachinesCatalogueEntry)
{
    rv::settings::JSettings settings;
    const rv::settings::ZFieldBridge bridge(&settings);
    // Without a machine type the bridge answers with the general group's labels.
    EXPECT_EQ(bridge.getLabels(false, false), labelMap(kPen));
    EXPECT_EQ(bridge.getLabels(false, false).size(), 12);
    EXPECT_EQ(bridge.getLabels(false, false, 11), labelMap(kAquellon));
    EXPECT_EQ(bridge.getLabels(false, true, 11), labelMap(kAquellonAbsolute));
    EXPECT_EQ(bridge.getLabels(false, false, 4), labelMap(kOvoline));
    EXPECT_EQ(bridge.getLabels(false, false, 7), labelMap(kDesktop));
    EXPECT_EQ(bridge.getLabels(false, false, 8), labelMap(kPressure));
    // A type outside the catalogue gets the general labels.
    EXPECT_EQ(bridge.getLabels(false, false, 13), labelMap(kPen));

    // The bridge was made before this change, so the new labels show that it follows the settings
    // object and not a value taken at construction.
    settings.setParkHeightSource(1);
    EXPECT_EQ(bridge.getLabels(false, false), labelMap(kPenParkSetup));
    EXPECT_EQ(bridge.getLabels(false, true), labelMap(kPenAbsoluteParkSetup));
    EXPECT_EQ(bridge.getLabels(true, false), labelMap(kBrush));
}

TEST_F(ZFieldBridgeTest, LabelsChangedFollowsTheParkHeightSource)
{
    rv::settings::JSettings settings;
    rv::settings::ZFieldBridge bridge(&settings);
    QSignalSpy changed(&bridge, &rv::settings::ZFieldBridge::labelsChanged);
    EXPECT_EQ(bridge.parkHeightSource(), 0);

    settings.setParkHeightSource(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(bridge.parkHeightSource(), 1);
    // Setting the value it already has must not announce a change, so the count stays at 1.
    settings.setParkHeightSource(1);
    EXPECT_EQ(changed.count(), 1);
    settings.setParkHeightSource(0);
    EXPECT_EQ(changed.count(), 2);

    // A bridge without a settings object stays at source 0 and silent, even while a JSettings in
    // the same process changes.
    rv::settings::ZFieldBridge alone;
    QSignalSpy aloneChanged(&alone, &rv::settings::ZFieldBridge::labelsChanged);
    settings.setParkHeightSource(1);
    EXPECT_EQ(alone.parkHeightSource(), 0);
    EXPECT_EQ(aloneChanged.count(), 0);
}

// These facts need no settings object, so the bridge is made without one. Machine 8 is the one
// type here with a pressure depth; the others, including the out-of-range 13 and -1, give false
// and zeros.
TEST(ZFieldBridgeFacts, PressureDepthFactsComeFromTheMachineType)
{
    const rv::settings::ZFieldBridge bridge;
    EXPECT_TRUE(bridge.usesPressureDepth(8));
    for (const int machine : {0, 7, 2, 11, 13, -1}) {
        SCOPED_TRACE(machine);
        EXPECT_FALSE(bridge.usesPressureDepth(machine));
        EXPECT_EQ(bridge.compiledInstallBaseZ(machine), 0.0);
        EXPECT_EQ(bridge.compiledEscapeMargin(machine), 0.0);
        EXPECT_EQ(bridge.installBaseZMax(machine), 0.0);
    }
    EXPECT_TRUE(rv::settings::machineUsesPressureDepth(8));
    EXPECT_FALSE(rv::settings::machineUsesPressureDepth(9));
    EXPECT_DOUBLE_EQ(bridge.compiledInstallBaseZ(8), 2.0);
    EXPECT_DOUBLE_EQ(bridge.compiledEscapeMargin(8), 0.75);
    EXPECT_DOUBLE_EQ(bridge.installBaseZMax(8), 5.0);
    EXPECT_DOUBLE_EQ(bridge.escapeMarginMax(), 3.0);

    // Calls the method by name through the meta-object, which works only while it stays invokable.
    // The const_cast is needed because invokeMethod takes a non-const object.
    double value = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<rv::settings::ZFieldBridge *>(&bridge),
        "installBaseZMax", Q_RETURN_ARG(double, value), Q_ARG(int, 8)));
    EXPECT_DOUBLE_EQ(value, 5.0);
}

// The heights all differ, so a value that ends up under the wrong key shows. The fractions 0.5 and
// 1.25 are exact in a float.
rv::settings::ZFieldToolFacts brushOnCanvero(bool absolute)
{
    rv::settings::ZFieldToolFacts tool;
    tool.machineType = 2;
    tool.isBrushTool = true;
    tool.effectiveAbsoluteZ = absolute;
    tool.userCanvasZ = 10;
    tool.penUpHeight = 5;
    tool.drawDepth = 1;
    tool.setupBlockHeight = 3;
    tool.zOffset = 0.5f;
    tool.waterDishZOffset = 2;
    tool.paintPanZOffset = -1.25f;
    return tool;
}

// With the canvas at 10, heights are added to it: pen up 10 + 5 = 15, setup 10 + 3 = 13, water 10
// + 2 = 12, paint 10 - 1.25 = 8.75. The draw depth goes down from it, 10 - 1 = 9, and the Z offset
// stays 0.50.
TEST(ZFieldLabelMapForTool, AbsoluteToolsShowHeightsOverThePaperSurface)
{
    const QVariantMap map = rv::settings::zFieldLabelMapForTool(brushOnCanvero(true), false, 0);
    // The whole map is compared, so an extra or missing key fails too. The hidden draw depth still
    // carries a value.
    const QVariantMap expectedMap {
        {"penUpLabel", QStringLiteral("Pen Up/Park")},
        {"penUpValue", QStringLiteral("15.00 mm")},
        {"penUpVisible", true},
        {"drawDepthLabel", QString()},
        {"drawDepthValue", QStringLiteral("9.00 mm")},
        {"drawDepthVisible", false},
        {"setupBlockLabel", QStringLiteral("Setup Height")},
        {"setupBlockValue", QStringLiteral("13.00 mm")},
        {"setupBlockVisible", true},
        {"zOffsetLabel", QStringLiteral("Painting height")},
        {"zOffsetValue", QStringLiteral("0.50 mm")},
        {"zOffsetVisible", true},
        {"waterLabel", QStringLiteral("Water dip height")},
        {"waterValue", QStringLiteral("12.00 mm")},
        {"waterVisible", true},
        {"paintLabel", QStringLiteral("Paint dip height")},
        {"paintValue", QStringLiteral("8.75 mm")},
        {"paintVisible", true},
    };
    EXPECT_EQ(map, expectedMap);
}

// The canvas height of 10 plays no part here: 25.4 mm is 1.00 in, 1 / 25.4 rounds to 0.04, 3 /
// 25.4 to 0.12 and -1.25 / 25.4 to -0.05.
TEST(ZFieldLabelMapForTool, RelativeToolsShowStoredHeightsInTheChosenUnit)
{
    rv::settings::ZFieldToolFacts tool = brushOnCanvero(false);
    tool.isBrushTool = false;
    tool.penUpHeight = 25.4f;
    const QVariantMap map = rv::settings::zFieldLabelMapForTool(tool, true, 1);
    // Six fields with a label, a value and a visible flag each.
    EXPECT_EQ(map.size(), 18);
    EXPECT_EQ(map["penUpLabel"], QStringLiteral("Pen Up Height"));
    EXPECT_EQ(map["penUpValue"], QStringLiteral("1.00 in"));
    EXPECT_EQ(map["drawDepthValue"], QStringLiteral("0.04 in"));
    EXPECT_EQ(map["setupBlockLabel"], QStringLiteral("Setup Block/Park Height"));
    EXPECT_EQ(map["setupBlockValue"], QStringLiteral("0.12 in"));
    EXPECT_EQ(map["waterVisible"], false);
    EXPECT_EQ(map["waterLabel"], QString());
    EXPECT_EQ(map["paintValue"], QStringLiteral("-0.05 in"));
}

// A height below -999000 counts as unset and shows as -999999.00, whatever was stored: -999001
// gives the same text as -999999. The canvas height must not be mixed in, or the absolute pen-up
// height would read -999989.00.
TEST(ZFieldLabelMapForTool, UnsetHeightsShowTheMarkerInBothForms)
{
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute);
        rv::settings::ZFieldToolFacts tool = brushOnCanvero(absolute);
        tool.penUpHeight = -999999;
        tool.drawDepth = -999001;
        tool.waterDishZOffset = -999000;  // not below the bound: a real value
        tool.zOffset = -999500.5f;  // the Z offset is shown as stored
        const QVariantMap map = rv::settings::zFieldLabelMapForTool(tool, false, 0);
        EXPECT_EQ(map["penUpValue"], QStringLiteral("-999999.00 mm"));
        EXPECT_EQ(map["drawDepthValue"], QStringLiteral("-999999.00 mm"));
        EXPECT_EQ(map["zOffsetValue"], QStringLiteral("-999500.50 mm"));
        // The bound itself is still a height, so the absolute form adds the canvas: -999000 + 10 =
        // -998990.
        EXPECT_EQ(
            map["waterValue"], absolute ? QStringLiteral("-998990.00 mm") : QStringLiteral("-999000.00 mm"));
    }
}

}  // namespace
