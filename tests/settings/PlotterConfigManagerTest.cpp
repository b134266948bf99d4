/*
 * Drives the plotter configuration manager against a settings object and checks what a machine
 * selection leaves there: paper, margins, heights, feeds, units and preview switches. The fixture
 * attaches fresh settings to a manager whose subclass exposes replaceConfig, so tests can install
 * descriptions with limits of their own. Selections inside one test build on each other, because
 * the state left by one is the input of the next. The static paper function is also called
 * directly, and separate tests record the order of signals and run a manager that has no settings.
 */
#include "settings/PlotterConfigManager.h"

#include <QLocale>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "SettingsTestSupport.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"

namespace {

// Puts descriptions with made-up minimums and overrides in place.
class ConfigurableManager : public rv::settings::PlotterConfigManager
{
public:
    using rv::settings::PlotterConfigManager::replaceConfig;
};

// Selects no machine itself, so the first setMachineType call in a test is also the manager's
// first selection. That matters because a first selection keeps choices of the user that a later
// switch resets.
class CurrentMachine : public ::testing::Test
{
protected:
    CurrentMachine() { manager.setSettings(&settings); }

    // Installs a private copy of the description without going through setMachineType. A test can
    // therefore set margins or units first and then call one manager operation on its own. Later
    // changes to the caller's config do not reach the manager.
    void useConfig(const rv::settings::PlotterConfig &config)
    {
        manager.replaceConfig(std::make_shared<rv::settings::PlotterConfig>(config));
    }

    // Takes the sides in the order left, right, top, bottom, as the other margin helpers do. The
    // settings call the left side xMargin and the top side yMargin, and only the opposite sides
    // carry a name of their own.
    void setMargins(float left, float right, float top, float bottom)
    {
        settings.setXMargin(left);
        settings.setXMarginRight(right);
        settings.setYMargin(top);
        settings.setYMarginBottom(bottom);
    }

    // EXPECT_FLOAT_EQ accepts a difference of a few units in the last place, so values such as
    // 12.7 need not match bit for bit.
    void expectMargins(float left, float right, float top, float bottom)
    {
        EXPECT_FLOAT_EQ(settings.xMargin(), left);
        EXPECT_FLOAT_EQ(settings.xMarginRight(), right);
        EXPECT_FLOAT_EQ(settings.yMargin(), top);
        EXPECT_FLOAT_EQ(settings.yMarginBottom(), bottom);
    }

    // Sets the floors only. The default margins keep the 0 of the plain description, so a test
    // that needs other defaults has to add them, as MarginFloors does.
    static rv::settings::PlotterConfig withMinimums(float left, float right, float top, float bottom)
    {
        rv::settings::PlotterConfig config;
        config.leftMarginMin = left;
        config.rightMarginMin = right;
        config.topMarginMin = top;
        config.bottomMarginMin = bottom;
        return config;
    }

    // Declaration order matters here: the stores are in place before the settings and the manager
    // are constructed, and are destroyed after both. The manager is last because its setSettings
    // call receives the address of settings, which must still exist while the manager lives.
    rv::test::ScopedEmptySettingsStores stores;
    rv::settings::JSettings settings;
    ConfigurableManager manager;
};

TEST(PlotterConfigManagerProperties, EightyReadOnlyPropertiesInDeclarationOrder)
{
    // Each pair holds the property name and the type name that Qt's meta-object records. Types are
    // compared as text, so turning a float property into a double fails here even though its
    // values would still convert.
    const char *expected[][2] = {
        {"machineName", "QString"},
        {"machineType", "rv::settings::Machine::MachineID"},
        {"paperXmax", "float"},
        {"paperYmax", "float"},
        {"paperXmin", "float"},
        {"paperYmin", "float"},
        {"paperWidth", "float"},
        {"paperHeight", "float"},
        {"paperReconfigInProgress", "bool"},
        {"leftMargin", "float"},
        {"rightMargin", "float"},
        {"topMargin", "float"},
        {"bottomMargin", "float"},
        {"leftMarginMin", "float"},
        {"rightMarginMin", "float"},
        {"topMarginMin", "float"},
        {"bottomMarginMin", "float"},
        {"writeHeight", "float"},
        {"travelHeight", "float"},
        {"refillDistance", "float"},
        {"xyFeedrate", "double"},
        {"zFeedrate", "double"},
        {"xyAccel", "int"},
        {"configurableZAccel", "bool"},
        {"penDebounce", "bool"},
        {"nAxis", "int"},
        {"axis1", "QString"},
        {"axis2", "QString"},
        {"axis3", "QString"},
        {"canHome", "bool"},
        {"fixedMediaSize", "bool"},
        {"showPreview", "bool"},
        {"enablePalettes", "bool"},
        {"supportsCurves", "bool"},
        {"svgFile", "QString"},
        {"svgFileTop", "QString"},
        {"svgWidth", "float"},
        {"svgHeight", "float"},
        {"bottomIndent", "float"},
        {"leftIndent", "float"},
        {"useTopIndent", "bool"},
        {"blockHeight", "float"},
        {"penDepth", "float"},
        {"zOffset", "float"},
        {"defaultMaterialExtentIndex", "int"},
        {"useInstallHeight", "bool"},
        {"parkSourceUserSelectable", "bool"},
        {"installHeightOnWorkSurface", "bool"},
        {"defaultToolsetName", "QString"},
        {"defaultPaletteUUID", "QString"},
        {"useDefaultPaperSize", "bool"},
        {"defaultPaperWidth", "float"},
        {"defaultPaperHeight", "float"},
        {"defaultUnitText", "QString"},
        {"unitTypeOverride", "int"},
        {"useMaterialOffsets", "bool"},
        {"defaultXMaterialOffset", "float"},
        {"defaultYMaterialOffset", "float"},
        {"defaultPaletteXOffset", "float"},
        {"defaultPaletteYOffset", "float"},
        {"palettePositionXMin", "float"},
        {"palettePositionYMin", "float"},
        {"palettePreviewHorizontalOffset", "float"},
        {"palettePreviewVerticalOffset", "float"},
        {"motionAxis1SpeedMax", "int"},
        {"motionAxis2SpeedMax", "int"},
        {"motionAxis1AccelMax", "int"},
        {"motionAxis2AccelMax", "int"},
        {"zSpeedMax", "int"},
        {"zAccelMax", "int"},
        {"zMin", "float"},
        {"zMax", "float"},
        {"feedsPaper", "bool"},
        {"ejectsPaper", "bool"},
        {"motionAxisLetters", "QString"},
        {"eggPreview", "bool"},
        {"plotterPictureOptional", "bool"},
        {"toolTerm", "QString"},
        {"mediaSizeInDegrees", "bool"},
        {"rulersInDegrees", "bool"},
        {"drawsOnRotaryAxes", "bool"},
        {"drawsOnBottle", "bool"},
    };
    const QMetaObject &meta = rv::settings::PlotterConfigManager::staticMetaObject;
    // Skips the properties inherited from QObject, so index 0 of the table is the first property
    // the manager itself declares.
    const int first = meta.propertyOffset();
    ASSERT_EQ(meta.propertyCount() - first, 82);
    for (int i = 0; i < 82; ++i) {
        const QMetaProperty property = meta.property(first + i);
        SCOPED_TRACE(property.name());
        EXPECT_STREQ(property.name(), expected[i][0]);
        EXPECT_STREQ(property.typeName(), expected[i][1]);
        EXPECT_FALSE(property.isWritable());
        EXPECT_FALSE(property.isConstant());
        // Index 8 is paperReconfigInProgress, the one property with its own notify signal. The
        // others share configChanged, so a single emission refreshes every QML binding that reads
        // the description.
        const char *notify = i == 8 ? "paperReconfigInProgressChanged" : "configChanged";
        EXPECT_EQ(property.notifySignal().name(), QByteArray(notify));
    }
}

TEST_F(CurrentMachine, PropertiesReadTheCurrentDescription)
{
    // No machine has been selected yet, so these values show the starting description: machine 2,
    // the Canvero 2436.
    EXPECT_EQ(manager.property("machineName").toString(), QStringLiteral("Rivvel Canvero 2436"));
    EXPECT_EQ(
        manager.property("machineType").value<rv::settings::MachineID>(), rv::settings::Machine::Canvero2436);
    EXPECT_FLOAT_EQ(manager.property("paperXmax").toFloat(), 914.5f);
    // The selected type counts from 0 while MachineID counts from 1, so machine 2 reads as 1 here
    // and machine 4 reads as 3 below.
    EXPECT_EQ(manager.getSelectedMachineType(), 1);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("plotterVersion")));  // the constructor writes nothing

    manager.setMachineType(4);
    EXPECT_EQ(manager.property("machineName").toString(), QStringLiteral("Rivvel Ovoline"));
    EXPECT_EQ(manager.property("axis1").toString(), QStringLiteral("A"));
    EXPECT_EQ(manager.property("defaultUnitText").toString(), QString::fromUtf8("°"));
    EXPECT_EQ(manager.property("fixedMediaSize").toBool(), true);
    EXPECT_EQ(manager.property("motionAxis2SpeedMax").toInt(), 9500);
    EXPECT_FLOAT_EQ(manager.property("zMax").toFloat(), 20.25f);
    EXPECT_EQ(manager.property("paperReconfigInProgress").toBool(), false);
    EXPECT_EQ(manager.getSelectedMachineType(), 3);
    // Selecting a machine also saves it, which constructing the manager does not do. For the
    // Ovoline the id and the storedVersionNumber are both 4.
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 4);
}

TEST_F(CurrentMachine, MachineTypeOutsideTheCatalogueMakesThePlainDescriptionCurrent)
{
    // 13 is the first id past the catalogue.
    manager.setMachineType(13);
    EXPECT_EQ(
        manager.property("machineType").value<rv::settings::MachineID>(), rv::settings::Machine::NoMachine);
    EXPECT_EQ(manager.property("machineName").toString(), QStringLiteral("Unknown Machine Name"));
    // The selected type follows the requested id, 13 - 1 = 12, and not the NoMachine id of the
    // description that became current.
    EXPECT_EQ(manager.getSelectedMachineType(), 12);
    EXPECT_FLOAT_EQ(settings.paperXmax(), 99999.f);
}

TEST_F(CurrentMachine, FirstSelectionKeepsTheUsersChoicesAndARealSwitchResetsThem)
{
    // These choices differ from the Scriveno's own defaults, which are park source 0, grouping on
    // and reorder mode 0. If they are still there after the selection, no reset has run.
    settings.setParkHeightSource(1);
    // The Scriveno's minimums are 3, 3, 3 and 25.5. Left 30 and bottom 26 lie above theirs, right
    // 3 is exactly at its minimum, and only top 2 is too small.
    setMargins(30, 3, 2, 26);
    settings.setGroupByColor(false);
    settings.setPathReorderMode(2);

    manager.setMachineType(8);
    EXPECT_EQ(settings.parkHeightSource(), 1);
    // Sides at or above their new minimum stay; the top (below 3) takes its default.
    expectMargins(30, 3, 6, 26);
    EXPECT_FALSE(settings.groupByColor());
    EXPECT_EQ(settings.pathReorderMode(), 2);
    // Heights belong to the machine and not to the user's choices, so even a first selection
    // writes the Scriveno's engage height of -2.
    EXPECT_FLOAT_EQ(settings.zEngage(), -2);
    EXPECT_EQ(settings.quality(), 1);

    manager.setMachineType(8);  // a re-selection skips the resets too
    EXPECT_EQ(settings.pathReorderMode(), 2);
    expectMargins(30, 3, 6, 26);

    // The first real change of machine, from 8 to 2. The margins go to the Canvero's zeros, and
    // grouping and reorder mode to its defaults, true and 1.
    manager.setMachineType(2);
    EXPECT_EQ(settings.parkHeightSource(), 1);
    expectMargins(0, 0, 0, 0);
    EXPECT_TRUE(settings.groupByColor());
    EXPECT_EQ(settings.pathReorderMode(), 1);
    EXPECT_FLOAT_EQ(settings.zEngage(), 0);
    EXPECT_FLOAT_EQ(settings.penLift(), 5.5f);

    // The Aquellon's defaults differ from the values just checked in all four respects: park
    // source 1 becomes 0, the margins go from 0 to 12.7, grouping is switched off and the reorder
    // mode drops from 1 to 0. Each must therefore have been written by this switch.
    manager.setMachineType(11);
    EXPECT_EQ(settings.parkHeightSource(), 0);
    expectMargins(12.7f, 12.7f, 12.7f, 12.7f);
    EXPECT_FALSE(settings.groupByColor());
    EXPECT_EQ(settings.pathReorderMode(), 0);
}

TEST_F(CurrentMachine, RewriteWritesTheMachinesHeightsFeedsAndDerivedHeights)
{
    manager.setMachineType(11);  // Aquellon: engages at 3, lifts to 15
    EXPECT_FLOAT_EQ(settings.zEngage(), 3);
    EXPECT_FLOAT_EQ(settings.penLift(), 15);
    EXPECT_FLOAT_EQ(settings.zInstall(), 15);
    EXPECT_FLOAT_EQ(settings.zBlockHeight(), 3.5f);
    // The pen-down height is the lift height less the block height: 15 - 3.5 = 11.5. The pen-up
    // height over the paper is what lies between the two, 15 - 11.5 = 3.5.
    EXPECT_FLOAT_EQ(settings.zPenDown(), 11.5f);
    EXPECT_FLOAT_EQ(settings.zPenUpOverPaper(), 3.5f);
    // The speed for drawing sits in the combined feedrate, and the separate X and Y feedrates are
    // set to 0. The one xyAccel value of 500 goes to both axes.
    EXPECT_EQ(settings.xyFeedrate(), 2000);
    EXPECT_EQ(settings.xFeedrate(), 0);
    EXPECT_EQ(settings.yFeedrate(), 0);
    EXPECT_EQ(settings.zFeedrate(), 4000);
    EXPECT_EQ(settings.xAccel(), 500);
    EXPECT_EQ(settings.yAccel(), 500);

    // Torvin lifts to 0, below the Aquellon's engage height: taken only
    // because the new engage height is written first.
    manager.setMachineType(10);
    EXPECT_FLOAT_EQ(settings.zEngage(), -10);
    EXPECT_FLOAT_EQ(settings.penLift(), 0);
    // The same derivation with a lift height of 0 gives 0 - 3.5 = -3.5, so a negative pen-down
    // height is a normal result and must not be cut off at 0.
    EXPECT_FLOAT_EQ(settings.zPenDown(), -3.5f);
    EXPECT_FLOAT_EQ(settings.zPenUpOverPaper(), 3.5f);
}

// Records the manager's signals and a few of the settings' in one sequence.
QStringList recordSwitch(
    rv::settings::PlotterConfigManager &manager, rv::settings::JSettings &settings, int machine)
{
    QStringList order;
    // Builds a slot that appends a fixed name. The name is captured by value because the argument
    // is gone by the time a signal fires, while the list is captured by reference so that all
    // slots write to one sequence.
    const auto note = [&order](const QString &name) { return [&order, name] { order << name; }; };
    // Context object for the connections below. The manager and the settings outlive this function
    // but the list does not, so the connections have to end with it. Being declared after the
    // list, scope is destroyed first and disconnects the slots while the list still exists.
    QObject scope;
    QObject::connect(
        &manager, &rv::settings::PlotterConfigManager::currentConfigSwitched, &scope, note("switched"));
    QObject::connect(&manager, &rv::settings::PlotterConfigManager::configChanged, &scope, note("config"));
    QObject::connect(
        &manager, &rv::settings::PlotterConfigManager::machineTypeChanged, &scope, note("machineType"));
    // Reads the flag from inside the slot, so this also checks that the flag already has its new
    // value when its signal is emitted.
    QObject::connect(&manager, &rv::settings::PlotterConfigManager::paperReconfigInProgressChanged, &scope,
        [&] { order << (manager.paperReconfigInProgress() ? "reconfig on" : "reconfig off"); });
    QObject::connect(&settings, &rv::settings::JSettings::zEngageChanged, &scope, note("zEngage"));
    QObject::connect(&settings, &rv::settings::JSettings::paperXChanged, &scope, note("paperX"));
    QObject::connect(&settings, &rv::settings::JSettings::xMarginChanged, &scope, note("xMargin"));
    QObject::connect(&settings, &rv::settings::JSettings::groupByColorChanged, &scope, note("groupByColor"));
    QObject::connect(
        &settings, &rv::settings::JSettings::pathReorderModeChanged, &scope, note("pathReorderMode"));
    manager.setMachineType(machine);
    return order;
}

TEST_F(CurrentMachine, SwitchSignalsComeInOrder)
{
    // Makes the recorded selection a real switch and not a first one, since the resets of grouping
    // and reorder mode happen only on a switch.
    manager.setMachineType(2);
    // The heights, paper and margins are written while the flag is up, and configChanged is
    // emitted once before it drops. Grouping and reorder mode follow with the flag already down,
    // then machineTypeChanged and a second configChanged. A listener that ignores settings changes
    // during a reconfiguration therefore still sees the last two resets.
    EXPECT_EQ(recordSwitch(manager, settings, 11),
        QStringList({"switched", "reconfig on", "zEngage", "paperX", "xMargin", "config", "reconfig off",
            "groupByColor", "pathReorderMode", "machineType", "config"}));
}

TEST_F(CurrentMachine, ReconfigFlagIsClearedWhenASlotThrowsDuringTheRewrite)
{
    manager.setMachineType(2);
    // Attached after the first selection, so the spy counts only what the failing switch emits.
    QSignalSpy flag(&manager, &rv::settings::PlotterConfigManager::paperReconfigInProgressChanged);
    QObject scope;
    // The connection is direct, so the slot runs inside the setter's emission and its exception
    // passes up through the rewrite to the caller of setMachineType.
    QObject::connect(&settings, &rv::settings::JSettings::zEngageChanged, &scope,
        [] { throw std::runtime_error("slot"); });
    EXPECT_THROW(manager.setMachineType(8), std::runtime_error);
    EXPECT_FALSE(manager.paperReconfigInProgress());
    // One emission for raising the flag and one for clearing it. The clearing has to notify on the
    // way out of the exception too, or listeners would go on believing that a reconfiguration is
    // running.
    EXPECT_EQ(flag.count(), 2);
}

TEST_F(CurrentMachine, PaperLimitsOnTheirOwnRaiseAndClearTheFlag)
{
    QStringList flags;
    QObject::connect(&manager, &rv::settings::PlotterConfigManager::paperReconfigInProgressChanged, &manager,
        [&] { flags << (manager.paperReconfigInProgress() ? "on" : "off"); });
    // Uses the limits of the starting machine, the Canvero 2436, because nothing has been
    // selected.
    manager.applyPaperLimits();
    EXPECT_EQ(flags, QStringList({"on", "off"}));
    EXPECT_FLOAT_EQ(settings.paperXmax(), 914.5f);
    EXPECT_FLOAT_EQ(settings.paperYmax(), 609.7f);
}

TEST_F(CurrentMachine, PaperLimitsKeepTheRequestedSize)
{
    settings.setPaperXuser(1000);
    settings.setPaperYuser(5);
    // The arguments after the machine id are minimum and maximum width, then minimum and maximum
    // height. The width 1000 is cut to 457.2 and the height 5 is raised to 10, but only in the
    // effective size. The requested size stays at 1000 by 5.
    rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(&settings, 2, 10, 457.2f, 10, 609.6f);
    EXPECT_FLOAT_EQ(settings.paperX(), 457.2f);
    EXPECT_FLOAT_EQ(settings.paperY(), 10);
    EXPECT_FLOAT_EQ(settings.paperXuser(), 1000);
    EXPECT_FLOAT_EQ(settings.paperYuser(), 5);
    EXPECT_FLOAT_EQ(settings.paperXmin(), 10);
    EXPECT_FLOAT_EQ(settings.paperYmax(), 609.6f);

    // A larger machine restores the requested width.
    rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(&settings, 3, 10, 1828.8f, 10, 609.7f);
    EXPECT_FLOAT_EQ(settings.paperX(), 1000);

    // Null settings are accepted and ignored; the call passes by returning.
    rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(nullptr, 2, 10, 457.2f, 10, 609.6f);
}

// For machines 4 and 5 the width is no choice of the user: the requested 100 is itself overwritten
// with the maximum 360. Only the height remains adjustable, and it has an upper limit but no lower
// one.
TEST_F(CurrentMachine, FixedMediaMachinesTakeTheirFullWidth)
{
    for (const int machine : {4, 5}) {
        SCOPED_TRACE(machine);
        settings.setPaperXuser(100);
        settings.setPaperYuser(5);  // below the minimum: taken unchanged
        rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(&settings, machine, 10, 360, 10, 140);
        EXPECT_FLOAT_EQ(settings.paperXuser(), 360);
        EXPECT_FLOAT_EQ(settings.paperX(), 360);
        EXPECT_FLOAT_EQ(settings.paperY(), 5);
        EXPECT_FLOAT_EQ(settings.paperYuser(), 5);

        // 200 lies above the maximum height and is cut to 140.
        settings.setPaperYuser(200);
        rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(&settings, machine, 10, 360, 10, 140);
        EXPECT_FLOAT_EQ(settings.paperY(), 140);
        // NaN compares false with both bounds, so a plain pair of comparisons would let it
        // through. It has to end at the maximum, and that is 90 in this call so that the 140 left
        // by the previous one cannot pass for the result.
        settings.setPaperYuser(std::numeric_limits<float>::quiet_NaN());
        rv::settings::PlotterConfigManager::applyPaperLimitsToSettings(&settings, machine, 10, 360, 10, 90);
        EXPECT_FLOAT_EQ(settings.paperY(), 90);
    }
}

TEST_F(CurrentMachine, ScrivenoReplacesAnOutsidePaperWithTheUsersStandardSheet)
{
    struct Case
    {
        bool metric;
        float width;
        float height;
    };
    for (const Case c : {Case {true, 210, 297}, Case {false, 215.9f, 279.4f}}) {
        SCOPED_TRACE(c.metric);
        settings.setUnitsInMM(c.metric);
        // 457.2 by 609.6 exceeds the Scriveno's 215.99 by 356 in both directions. The replacement
        // depends on the user's unit: 210 by 297 for metric, 215.9 by 279.4 for inches. The second
        // round selects machine 8 again, so a re-selection checks the paper as well.
        settings.setPaperXuser(457.2f);
        settings.setPaperYuser(609.6f);
        manager.setMachineType(8);
        EXPECT_FLOAT_EQ(settings.paperXuser(), c.width);
        EXPECT_FLOAT_EQ(settings.paperYuser(), c.height);
        EXPECT_FLOAT_EQ(settings.paperX(), c.width);
        EXPECT_FLOAT_EQ(settings.paperY(), c.height);
        // Picking the sheet reads the unit but must leave it as the user set it.
        EXPECT_EQ(settings.unitsInMM(), c.metric);
    }
    // Inside the limits the paper stays.
    settings.setPaperXuser(200);
    settings.setPaperYuser(100);
    manager.setMachineType(8);
    // The width 200 lies between 192 and 215.99 and the height 100 between 45 and 356, so neither
    // value is touched.
    EXPECT_FLOAT_EQ(settings.paperX(), 200);
    EXPECT_FLOAT_EQ(settings.paperY(), 100);
}

TEST_F(CurrentMachine, AquellonFitsThePaperAndFallsBackToArchA)
{
    settings.setPaperXuser(200);
    settings.setPaperYuser(150);
    manager.setMachineType(11);
    EXPECT_FLOAT_EQ(settings.paperX(), 200);
    EXPECT_FLOAT_EQ(settings.paperY(), 150);

    // Only the height is too large, 300 against 228.6, yet both dimensions are replaced. The paper
    // changes to a whole sheet and is not cut on one side.
    settings.setPaperYuser(300);
    manager.setMachineType(11);
    EXPECT_FLOAT_EQ(settings.paperXuser(), 304.8f);
    EXPECT_FLOAT_EQ(settings.paperYuser(), 228.6f);
    EXPECT_FLOAT_EQ(settings.paperX(), 304.8f);
    EXPECT_FLOAT_EQ(settings.paperY(), 228.6f);
}

TEST_F(CurrentMachine, UnitOverrideAndPreviewSwitches)
{
    // Starts from inches so that the change to metric can only come from the Ovoline's unit
    // override of 3.
    settings.setUnitsInMM(false);
    manager.setMachineType(4);  // Ovoline: degrees count as metric; no preview axes
    EXPECT_TRUE(settings.unitsInMM());
    EXPECT_FALSE(settings.showPreviewAxes());
    EXPECT_FALSE(settings.showPlotter());

    // Set again although it is already false, so that the true read below comes from selecting the
    // Aquellon.
    settings.setShowPlotter(false);
    manager.setMachineType(11);  // shows the plotter when selected
    EXPECT_TRUE(settings.showPlotter());
    // Switched off by hand, because the next check is that the Canvero does not switch it on
    // although it has a preview.
    settings.setShowPlotter(false);
    manager.setMachineType(2);  // a preview, but only on request
    EXPECT_FALSE(settings.showPlotter());

    rv::settings::PlotterConfig inches;
    // Override 2 forces inches. It is applied once by the direct call and once as part of
    // updateSettingsForConfig, with the unit put back to metric in between so that each has
    // something to change.
    inches.unitTypeOverride = 2;
    useConfig(inches);
    settings.setUnitsInMM(true);
    manager.applyUnitOverride();
    EXPECT_FALSE(settings.unitsInMM());
    settings.setUnitsInMM(true);
    manager.updateSettingsForConfig();
    EXPECT_FALSE(settings.unitsInMM());

    // The plain description has override 0, which leaves the user's unit alone in both calls.
    useConfig(rv::settings::PlotterConfig());
    settings.setUnitsInMM(true);
    manager.setDefaultsForCurrentPlotter();
    manager.applyUnitOverride();
    EXPECT_TRUE(settings.unitsInMM());
}

TEST_F(CurrentMachine, MarginFloors)
{
    rv::settings::PlotterConfig config = withMinimums(5, 1, 5, 1);
    config.leftMargin = 7;
    config.rightMargin = 8;
    config.topMargin = 9;
    config.bottomMargin = 0.5f;  // a default below its own floor is raised
    useConfig(config);

    // Against the floors 5, 1, 5, 1, left 4 and bottom 0 are too small and take their defaults, 7
    // and 0.5. Right 4 and top 6 stay.
    setMargins(4, 4, 6, 0);
    manager.resetMarginsBelowMinimums();
    expectMargins(7, 4, 6, 0.5f);
    // The reset above can leave a default that is itself below its floor, here 0.5 under 1.
    // Raising the margins afterwards repairs exactly that side, so the two steps belong in this
    // order.
    manager.raiseMarginsToMinimums();
    expectMargins(7, 4, 6, 1);

    setMargins(20, 20, 20, 20);
    // This reset takes the defaults whatever the present values are, and it raises a low default
    // itself: 0.5 becomes 1 with no further call.
    manager.resetMarginsToMachineDefaults();
    expectMargins(7, 8, 9, 1);
}

TEST_F(CurrentMachine, LinkedMarginsTakeOneValueHeldAtTheMinimums)
{
    settings.setLinkMargins(true);
    settings.setPaperX(100);
    settings.setPaperY(200);
    QSignalSpy clamped(&manager, &rv::settings::PlotterConfigManager::linkedMarginClamped);

    useConfig(withMinimums(1, 1, 1, 1));
    // The shorter side is 100, so 60 is cut to 0.475 x 100 = 47.5. Two opposite margins then cover
    // at most 95 percent of that side and some drawing area is left.
    manager.applyLinkedMargins(60);  // at most 0.475 of the shorter side
    expectMargins(47.5f, 47.5f, 47.5f, 47.5f);
    // The signal reports sides held at a machine minimum. A cut caused by the paper size stays
    // silent.
    EXPECT_EQ(clamped.count(), 0);

    useConfig(withMinimums(5, 1, 5, 1));
    // Left and top have floors of 5 and cannot follow down to 2; the other two can. Linked margins
    // may therefore end up unequal.
    manager.applyLinkedMargins(2);
    expectMargins(5, 2, 5, 2);
    // A fatal check, because takeFirst on an empty list is not allowed. Taking the entry also
    // empties the spy, so the count starts from 0 in each step that follows.
    ASSERT_EQ(clamped.count(), 1);
    EXPECT_EQ(clamped.takeFirst().at(0).toString(),
        QStringLiteral("Left and Top margins held at machine minimums"));

    useConfig(withMinimums(12.7f, 1, 1, 1));
    manager.applyLinkedMargins(2);
    // With one side held the message gives its minimum; with several it names the sides only.
    ASSERT_EQ(clamped.count(), 1);
    EXPECT_EQ(clamped.takeFirst().at(0).toString(), QStringLiteral("Left margin held at 12.7 mm minimum"));

    // The left floor lies just 0.0005 above the requested 2 and is not reported, which leaves the
    // bottom side alone in the message.
    useConfig(withMinimums(2.0005f, 1, 1, 25.5f));  // a floor within the tolerance does not hold
    manager.applyLinkedMargins(2);
    ASSERT_EQ(clamped.count(), 1);
    EXPECT_EQ(clamped.takeFirst().at(0).toString(), QStringLiteral("Bottom margin held at 25.5 mm minimum"));

    useConfig(withMinimums(5, 5, 1, 5));
    manager.applyLinkedMargins(2);
    ASSERT_EQ(clamped.count(), 1);
    // Joined by the system locale in the same way as the expected message, so the test does not
    // depend on the separators of the language it runs under.
    const QString threeSides = QLocale::system().createSeparatedList({"Left", "Right", "Bottom"});
    EXPECT_EQ(clamped.takeFirst().at(0).toString(),
        threeSides + QStringLiteral(" margins held at machine minimums"));

    settings.setLinkMargins(false);
    setMargins(9, 9, 9, 9);
    // With linking off the call changes no margin and sends no signal, even though three floors of
    // the current description lie above 2.
    manager.applyLinkedMargins(2);
    expectMargins(9, 9, 9, 9);
    EXPECT_EQ(clamped.count(), 0);
}

TEST_F(CurrentMachine, IntendedLinkedMarginIsTheLargestAboveItsFloor)
{
    useConfig(withMinimums(5, 3, 4, 5));
    setMargins(5, 3, 4, 5);
    // No side is above its floor, so the answer is the smallest margin, 3. Linking at 3 against
    // the floors 5, 3, 4, 5 gives back exactly these margins.
    EXPECT_FLOAT_EQ(manager.userIntendedLinkedMargin(), 3);
    setMargins(10, 3, 4, 20);
    // Left 10 and bottom 20 are above their floors, and the larger one wins. A side resting on its
    // floor says nothing about what the user wanted.
    EXPECT_FLOAT_EQ(manager.userIntendedLinkedMargin(), 20);
    setMargins(5.0005f, 3, 4, 5);
    // 5.0005 is too close to the floor of 5 to count as above it, so the smallest margin is
    // returned again. The 5.01 below is far enough away.
    EXPECT_FLOAT_EQ(manager.userIntendedLinkedMargin(), 3);
    setMargins(5.01f, 3, 4, 5);
    EXPECT_FLOAT_EQ(manager.userIntendedLinkedMargin(), 5.01f);

    rv::settings::PlotterConfigManager unattached;
    // Without settings there are no margins to read, and the result is 0.
    EXPECT_EQ(unattached.userIntendedLinkedMargin(), 0);
}

TEST_F(CurrentMachine, ParameterTextsComeFromTheCurrentMachineWhateverTypeIsAsked)
{
    manager.setMachineType(8);
    const auto scriveno = rv::settings::createPlotterConfig(8);
    const auto aquellon = rv::settings::createPlotterConfig(11);
    const rv::settings::PlotterParamInfo &refill = scriveno->paramInfo.at("refillDist");
    // Guards the next check: if the two machines shared this text, asking for type 11 could not
    // show whose text came back.
    ASSERT_NE(refill.contextInfo, aquellon->paramInfo.at("refillDist").contextInfo);
    EXPECT_EQ(
        manager.getContextInfo(QStringLiteral("refillDist"), 11), QString::fromStdString(refill.contextInfo));
    EXPECT_EQ(manager.getLabel(QStringLiteral("refillDist"), 3), QString::fromStdString(refill.label));
    EXPECT_EQ(manager.getTooltip(QStringLiteral("refillDist"), 3), QString::fromStdString(refill.tooltip));
    EXPECT_EQ(manager.getUnits(QStringLiteral("refillDist"), 3), QString::fromStdString(refill.units));
    // Makes sure the label comparison above did not merely match two empty strings.
    EXPECT_FALSE(refill.label.empty());
    EXPECT_EQ(manager.getLabel(QStringLiteral("noSuchParameter"), 8), QString());
    EXPECT_EQ(manager.getLabel(QStringLiteral("RefillDist"), 8), QString());  // case-sensitive
}

TEST(PlotterConfigManagerUnattached, OperationsWithoutSettingsDoNothing)
{
    rv::settings::PlotterConfigManager manager;
    QSignalSpy clamped(&manager, &rv::settings::PlotterConfigManager::linkedMarginClamped);
    QSignalSpy flag(&manager, &rv::settings::PlotterConfigManager::paperReconfigInProgressChanged);
    manager.applyLinkedMargins(1);
    manager.applyUnitOverride();
    manager.resetMarginsToMachineDefaults();
    manager.raiseMarginsToMinimums();
    manager.resetMarginsBelowMinimums();
    manager.applyPaperLimits();
    // An attached manager would raise and clear the flag in applyPaperLimits. Here not even that
    // signal appears, so the check for missing settings comes before the flag is touched.
    EXPECT_EQ(clamped.count(), 0);
    EXPECT_EQ(flag.count(), 0);
}

}  // namespace
