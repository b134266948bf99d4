/*
 * Checks the texts that zFieldLabelMapForTool() gives for one tool as the display switch and the
 * tool type change. The tool reads the switch from the settings object, and the map is asked for
 * again after each change because it is a returned value that doesn't follow the tool. The steps
 * build on one another: the brush part still runs with absolute display on.
 */
#include "tools/RvToolZFieldLabels.h"

#include <gtest/gtest.h>

#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"
#include "tools/RvTool.h"

namespace {

// A fresh tool: pen-up 5, draw depth 1, setup block 3, no Z offset, no dips;
// its paper surface sits its draw depth above machine Z 0.
TEST(RvToolZFieldLabels, SetupSheetBlockFollowsTheToolsZModel)
{
    rv::settings::JSettings settings;
    settings.setEnableAbsoluteZPositions(false);
    rv::tools::RvTool tool;
    tool.setMachineID(2);
    tool.setSettings(&settings);

    QVariantMap map = rv::tools::zFieldLabelMapForTool(tool, false, 0);
    EXPECT_EQ(map.size(), 18);
    EXPECT_EQ(map["penUpValue"], QStringLiteral("5.00 mm"));
    EXPECT_EQ(map["drawDepthLabel"], QStringLiteral("Draw Depth"));
    EXPECT_EQ(map["drawDepthValue"], QStringLiteral("1.00 mm"));
    EXPECT_EQ(map["setupBlockLabel"], QStringLiteral("Setup Block Height"));
    EXPECT_EQ(map["setupBlockValue"], QStringLiteral("3.00 mm"));

    // Absolute display adds the surface's machine Z of 1 to the heights above it: pen up 5 + 1 =
    // 6, setup 3 + 1 = 4. The draw depth is taken off instead: 1 - 1 = 0.
    settings.setEnableAbsoluteZPositions(true);
    map = rv::tools::zFieldLabelMapForTool(tool, false, 1);
    EXPECT_EQ(map["penUpLabel"], QStringLiteral("Pen Up Height"));
    EXPECT_EQ(map["penUpValue"], QStringLiteral("6.00 mm"));
    EXPECT_EQ(map["drawDepthLabel"], QStringLiteral("Pen Down Height"));
    EXPECT_EQ(map["drawDepthValue"], QStringLiteral("0.00 mm"));
    EXPECT_EQ(map["setupBlockLabel"], QStringLiteral("Setup/Park Height"));
    EXPECT_EQ(map["setupBlockValue"], QStringLiteral("4.00 mm"));

    // A brush ignores its draw depth: the surface sits at its Z offset.
    tool.setType(rv::tools::RvTool::Paintbrush);
    // With the surface at 2, pen up reads 5 + 2 = 7 and the water dish, which has no offset of its
    // own, 0 + 2 = 2.
    tool.setZOffset(2);
    map = rv::tools::zFieldLabelMapForTool(tool, false, 0);
    EXPECT_EQ(map["penUpLabel"], QStringLiteral("Pen Up/Park"));
    EXPECT_EQ(map["penUpValue"], QStringLiteral("7.00 mm"));
    EXPECT_EQ(map["drawDepthVisible"], false);
    EXPECT_EQ(map["zOffsetLabel"], QStringLiteral("Painting height"));
    EXPECT_EQ(map["zOffsetValue"], QStringLiteral("2.00 mm"));
    EXPECT_EQ(map["waterLabel"], QStringLiteral("Water dip height"));
    EXPECT_EQ(map["waterValue"], QStringLiteral("2.00 mm"));

    settings.setEnableAbsoluteZPositions(false);
}

}  // namespace
