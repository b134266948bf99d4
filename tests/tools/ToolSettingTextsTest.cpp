/*
 * Pins the exact wording given for fixed inputs: labels by setting key, labels for keys that begin
 * with an underscore, values with their units, and depth and location phrases. The tests call free
 * functions directly and share no state, so they can run in any order. Where inches are expected,
 * the input is still in millimetres and the text shows it divided by 25.4.
 */
#include <QVariant>

#include <gtest/gtest.h>

#include "rvtest/QtPrinters.h"
#include "settings/ZFieldLabels.h"
#include "tools/RvToolRecords.h"
#include "tools/ToolSettingTexts.h"

using namespace rv::tools::ToolSettingTexts;

namespace {

TEST(ToolSettingTexts, LabelTableHoldsFortyOneEntries)
{
    // The size is exact, so adding or removing a label means changing this number too.
    EXPECT_EQ(settingLabels().size(), 41);
    EXPECT_EQ(settingLabels().value("holdOnToolchange"), "Hold Position on Tool Change");
    EXPECT_EQ(settingLabels().value("liftTouchdownSpeed"), "Soft Lift Top-Zone Speed");
}

TEST(ToolSettingTexts, Labels)
{
    // With the third argument true, X and Y read as A and B. With only the fourth true they read
    // as A and X, so the key yAccel is then labelled "X Acceleration".
    EXPECT_EQ(settingLabelFor("xyFeedrate", {}, true, true), "AB Feedrate");
    EXPECT_EQ(settingLabelFor("yAccel", {}, true, true), "B Acceleration");
    EXPECT_EQ(settingLabelFor("xyFeedrate", {}, false, true), "AX Feedrate");
    EXPECT_EQ(settingLabelFor("yAccel", {}, false, true), "X Acceleration");
    EXPECT_EQ(settingLabelFor("xAccel", {}, false, false), "X Acceleration");
    EXPECT_EQ(axisSettingLabel("zAccel", true, false), QString());

    rv::settings::ZFieldLabels z;
    z.penUp.label = "Park Height";
    const LabelMap zLabels = zFieldLabelMap(z);
    EXPECT_EQ(settingLabelFor("penUpHeight", zLabels, false, false), "Park Height");
    EXPECT_EQ(settingLabelFor("waterDishZOffset", zLabels, false, false), "Water Dish Z Offset");
    // A key found in no table comes back as it is, so a row is never left without a label.
    EXPECT_EQ(settingLabelFor("noSuchKey", zLabels, false, false), "noSuchKey");
}

TEST(ToolSettingTexts, SyntheticLabels)
{
    const PaletteNames names = {{"{a}", "Tray"}, {"{b}", "Pans"}};
    EXPECT_EQ(syntheticKeyLabel("_color", names), "Color");
    EXPECT_EQ(syntheticKeyLabel("_depth_preRefill", names), "Pre-Refill Depth");
    EXPECT_EQ(syntheticKeyLabel("_depth_other", names), "_depth_other");
    EXPECT_EQ(syntheticKeyLabel("_loc_{b}_postRefill", names), "Post-Refill Location (Pans)");
    // {c} has no name among the two given, so a numbered palette stands in for it.
    EXPECT_EQ(syntheticKeyLabel("_loc_{c}_prime", names), "Prime/Wash Location (Palette 3)");
    EXPECT_EQ(syntheticKeyLabel("_loc_{a}_rinse_x", names), "rinse_x Location (Tray)");
}

TEST(ToolSettingTexts, Values)
{
    struct Case
    {
        QVariant value;
        const char *key;
        bool mm;
        QString text;
    };
    // The decimals depend on the key: 3000 / 25.4 gives 118.1 and 500 / 25.4 gives 19.7 with one
    // decimal, while 1.5 / 25.4 gives 0.059 with three.
    const Case cases[] = {
        {3000, "xyFeedrate", true, "3000 mm/min"},
        {3000.0, "touchdownSpeed", false, "118.1 in/min"},
        {500.0f, "zAccel", true, "500 mm/s²"},
        {500, "zAccel", false, "19.7 in/s²"},
        {12.5, "leadAngle", true, "12.50"},
        {12.0, "leadAngle", true, "12"},
        {10, "refillInterval", true, "10"},
        {7, "type", true, "Unknown (7)"},
        {4, "type", true, "Paintbrush"},
        {99, "type", true, "Other"},
        {5, "refillMode", true, "5"},
        {2, "refillMode", true, "By Stroke"},
        {QString(), "manufacturer", true, "-"},
        {QVariant(), "manufacturer", true, "-"},
        {QString("Acme"), "manufacturer", true, "Acme"},
        {true, "holdOnToolchange", true, "Yes"},
        {false, "enableTwoStageLift", true, "No"},
        {3, "preRefillInterval", true, "3 refills"},
        {2, "primeActionCount", true, "2 times"},
        {1.5f, "penUpHeight", true, "1.50 mm"},
        {1.5f, "penUpHeight", false, "0.059 in"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatSettingValue(c.value, c.key, c.mm), c.text) << c.key;
}

TEST(ToolSettingTexts, DepthAndLocationTexts)
{
    // The third argument chooses between a height above the paper and an absolute Z, which adds
    // the last argument: 2 + 5 = 7.0 mm, or 7 / 25.4 = 0.28 in.
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Own, true, false, 2.0f, 5.0f),
        "2.0 mm above paper surface");
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Own, false, false, 2.0f, 5.0f),
        "0.08 in. above paper surface");
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Own, true, true, 2.0f, 5.0f), "Z 7.0 mm");
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Own, false, true, 2.0f, 5.0f), "Z 0.28 in.");
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Paint, true, false, 1.0f, 5.0f), "Paint");
    EXPECT_EQ(locationDepthText(rv::tools::MacroZSource::Water, true, true, -1.0f, 5.0f), "Water Z (4.0 mm)");
    EXPECT_EQ(dipHeightText(rv::tools::MacroZSource::Water, true, false, 0.0f, 0.0f, DipWording::Narrative),
        "Water depth");

    // The wells are listed in rising order, whatever order they were stored in.
    EXPECT_EQ(locationListText({3, 1, 2}), "1, 2, 3");
    EXPECT_EQ(locationListText({}), "None");
}

}  // namespace
