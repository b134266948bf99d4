/*
 * Pins down the values a generation settings record starts with, derives and hands on. Records are
 * built for known and unknown machine types and compared with the plotter configuration they come
 * from. Further tests cover rotation, tolerance, rapid mode, sizes and curve support, and the last
 * one moves a filled record into another. Several expected numbers are literals, so a deliberate
 * change of a default has to be made here as well.
 */
#include "gcode/GenerationSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Compares exactly, since the record should copy these values rather than compute them. Pen lift
// and install height both come from the travel height. The drawable size must already be right
// after construction, without a call to updateDrawableSize.
void expectMachineDefaults(const rv::gcode::GenerationSettings &s, const rv::settings::PlotterConfig &c)
{
    EXPECT_EQ(s.paperWidth, c.paperWidth);
    EXPECT_EQ(s.paperHeight, c.paperHeight);
    EXPECT_EQ(s.leftMargin, c.leftMargin);
    EXPECT_EQ(s.rightMargin, c.rightMargin);
    EXPECT_EQ(s.topMargin, c.topMargin);
    EXPECT_EQ(s.bottomMargin, c.bottomMargin);
    EXPECT_EQ(s.zEngage, c.writeHeight);
    EXPECT_EQ(s.penLift, c.travelHeight);
    EXPECT_EQ(s.zInstall, c.travelHeight);
    EXPECT_EQ(s.xyFeedrate, c.xyFeedrate);
    EXPECT_EQ(s.zFeedrate, c.zFeedrate);
    EXPECT_EQ(s.xyAccel, static_cast<float>(c.xyAccel));
    EXPECT_EQ(s.refillDistance, c.refillDistance);
    EXPECT_EQ(s.penDebounce, c.penDebounce);
    EXPECT_EQ(s.paperXmax, c.paperXmax);
    EXPECT_EQ(s.paperYmax, c.paperYmax);
    EXPECT_EQ(s.startMacroId, c.toolChangeMacroId);
    EXPECT_EQ(s.endMacroId, c.endOfJobMacroId);
    EXPECT_EQ(s.toolChangePosition.x, c.toolChangeX);
    EXPECT_EQ(s.toolChangePosition.y, c.toolChangeY);
    EXPECT_EQ(s.toolChangePosition.present, c.hasToolChangePosition);
    EXPECT_EQ(s.drawableWidth, c.paperWidth - c.leftMargin - c.rightMargin);
    EXPECT_EQ(s.drawableHeight, c.paperHeight - c.topMargin - c.bottomMargin);
}

TEST(GenerationSettingsTest, UnknownMachineTypesHoldTheGenericBaseConfiguration)
{
    // Zero, a number past the last model and a negative one must all fall back to the default
    // configuration instead of leaving the pointer null.
    for (int type : {0, 99, -3}) {
        SCOPED_TRACE(type);
        const rv::gcode::GenerationSettings s(type);
        ASSERT_TRUE(s.machineConfig);
        EXPECT_EQ(*s.machineConfig, rv::settings::PlotterConfig());
        // This 2 is the record's own default and does not reflect the type asked for.
        EXPECT_EQ(s.machineType, 2);
        EXPECT_EQ(s.startMacroId, 0);
        EXPECT_EQ(s.endMacroId, 0);
        EXPECT_EQ(s.penLift, 5.5f);
        EXPECT_EQ(s.xyFeedrate, 2000.0);
        EXPECT_EQ(s.zFeedrate, 4000.0);
        EXPECT_EQ(s.refillDistance, 600000.0f);
        expectMachineDefaults(s, rv::settings::PlotterConfig());
        // The record's own defaults.
        EXPECT_EQ(s.curveTolerance, 0.005f);
        EXPECT_EQ(s.precision, 0.05f);
        EXPECT_EQ(s.documentWidth, -1.0f);
        // Half of the -1 a document size holds until setDocumentSize is called; the halves must
        // agree with it from the start.
        EXPECT_EQ(s.halfDocumentWidth, -0.5f);
        EXPECT_EQ(s.halfDocumentHeight, -0.5f);
        EXPECT_EQ(s.rotation, 0);
        EXPECT_EQ(s.rotationCos, 1.0f);
        EXPECT_EQ(s.rotationSin, 0.0f);
        // Stays at the largest float until a centre is assigned.
        EXPECT_EQ(s.placementCentre.x, std::numeric_limits<float>::max());
        EXPECT_EQ(s.placementCentre.y, std::numeric_limits<float>::max());
        EXPECT_EQ(s.pathReorderMode, 1);
        EXPECT_TRUE(s.minimizeToolChanges);
        EXPECT_TRUE(s.useCurves);
        EXPECT_TRUE(s.useDocumentBounds);
        EXPECT_EQ(s.artworkScale, 1.0f);
        EXPECT_TRUE(s.toolGroups.empty());
    }
}

TEST(GenerationSettingsTest, CatalogueModelsGiveTheirConfigurationValues)
{
    for (int type = 1; type <= 12; ++type) {
        SCOPED_TRACE(type);
        const rv::gcode::GenerationSettings s(type);
        ASSERT_TRUE(s.machineConfig);
        EXPECT_EQ(s.machineConfig->machineType, type);
        EXPECT_EQ(s.machineType, 2);  // until the controller sets it
        EXPECT_EQ(s.endMacroId, 1);
        // Type 8 is the one catalogue model whose configuration names a tool change macro; the
        // others hold 0.
        EXPECT_EQ(s.startMacroId, type == 8 ? 2 : 0);
        // Compared with a separately created configuration, so a record that altered its own copy
        // would be noticed.
        expectMachineDefaults(s, *rv::settings::createPlotterConfig(type));
    }
}

TEST(GenerationSettingsTest, QuarterTurnsGiveNonPositiveRotations)
{
    struct Case
    {
        int quarterTurns;
        int rotation;
        float cosine;
        float sine;
    };
    // Each turn takes away 90 degrees, starting at -180, and the result stays above -360: two
    // turns would give -360, which becomes 0, and three would give -450, which becomes -90.
    const Case cases[] = {{0, -180, -1, 0}, {1, -270, 0, 1}, {2, 0, 1, 0}, {3, -90, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quarterTurns);
        rv::gcode::GenerationSettings s;
        s.setRotation(rv::gcode::GenerationSettings::rotationFromQuarterTurns(c.quarterTurns));
        EXPECT_EQ(s.rotation, c.rotation);
        // Sine and cosine of a float angle in radians miss 0 and 1 by a tiny amount, hence the
        // tolerance.
        EXPECT_NEAR(s.rotationCos, c.cosine, 1e-6);
        EXPECT_NEAR(s.rotationSin, c.sine, 1e-6);
    }
}

TEST(GenerationSettingsTest, DerivedOptions)
{
    // A coarse precision of 0.05 is held to 0.01, while a finer one of 0.004 is used as it is.
    EXPECT_EQ(rv::gcode::GenerationSettings::curveToleranceFor(0.05f), 0.01f);
    EXPECT_EQ(rv::gcode::GenerationSettings::curveToleranceFor(0.004f), 0.004f);

    // The first option decides alone when set; the second counts only without it.
    EXPECT_EQ(rv::gcode::GenerationSettings::rapidModeFor(true, true), 2);
    EXPECT_EQ(rv::gcode::GenerationSettings::rapidModeFor(true, false), 2);
    EXPECT_EQ(rv::gcode::GenerationSettings::rapidModeFor(false, true), 1);
    EXPECT_EQ(rv::gcode::GenerationSettings::rapidModeFor(false, false), 0);

    rv::gcode::GenerationSettings s;
    s.setDocumentSize(100, 50);
    EXPECT_EQ(s.halfDocumentWidth, 50.0f);
    EXPECT_EQ(s.halfDocumentHeight, 25.0f);

    // Paper and margins are plain fields, so the drawable size follows only on the update call:
    // 300 - 10 - 20 = 270 and 200 - 5 - 15 = 180.
    s.paperWidth = 300;
    s.paperHeight = 200;
    s.leftMargin = 10;
    s.rightMargin = 20;
    s.topMargin = 5;
    s.bottomMargin = 15;
    s.updateDrawableSize();
    EXPECT_EQ(s.drawableWidth, 270.0f);
    EXPECT_EQ(s.drawableHeight, 180.0f);
}

TEST(GenerationSettingsTest, CurvesOnlyWhereTheMachineDrawsThem)
{
    // The Ovoline (4) and the Flaskette (5) have no arc moves.
    for (int type : {1, 4, 5, 8}) {
        SCOPED_TRACE(type);
        rv::gcode::GenerationSettings s(type);
        const bool supported = type != 4 && type != 5;
        // Asking for curves is a request: a machine without arc moves keeps the option off, and no
        // error is raised. Switching it off works on each machine tried.
        s.setUseCurves(true);
        EXPECT_EQ(s.useCurves, supported);
        s.setUseCurves(false);
        EXPECT_FALSE(s.useCurves);
    }
}

TEST(GenerationSettingsTest, MoveLeavesTheSourceEmpty)
{
    // Machine 8 has a start macro of 2 where a default record has 0, so the check on the target
    // proves that plain numbers travel too.
    rv::gcode::GenerationSettings source(8);
    source.toolsetName = "Inks";
    source.mediaSizeText = "A4";
    source.firmwareVersion = "v2.11.5";
    source.outputPath = "/tmp/out.gcode";
    source.splitFolder = "/tmp";
    source.inputPath = "/tmp/in.svg";
    source.toolGroups = {{{0xff0000, 0x00ff00}, 1}, {{0x0000ff}, 2}};
    source.precision = 0.2f;

    rv::gcode::GenerationSettings target;
    target = std::move(source);
    ASSERT_TRUE(target.machineConfig);
    EXPECT_EQ(target.machineConfig->machineType, 8);
    EXPECT_EQ(target.toolsetName, "Inks");
    EXPECT_EQ(target.outputPath, "/tmp/out.gcode");
    EXPECT_EQ(target.toolGroups.size(), 2u);
    EXPECT_EQ(target.toolGroups[1].penNumber, 2);
    EXPECT_EQ(target.precision, 0.2f);
    EXPECT_EQ(target.startMacroId, 2);

    // The language only promises that a moved-from string is valid, not that it is empty. The
    // record gives the stronger guarantee, and the missing configuration means a moved-from record
    // must be assigned again before its machine is used.
    EXPECT_FALSE(source.machineConfig);
    EXPECT_TRUE(source.toolsetName.empty());
    EXPECT_TRUE(source.mediaSizeText.empty());
    EXPECT_TRUE(source.firmwareVersion.empty());
    EXPECT_TRUE(source.outputPath.empty());
    EXPECT_TRUE(source.splitFolder.empty());
    EXPECT_TRUE(source.inputPath.empty());
    EXPECT_TRUE(source.toolGroups.empty());
}

}  // namespace
