/*
 * Checks the text blocks the generator writes about a finished program, and the time estimates
 * that feed them. The tests process no drawing: they fill the generator's settings, operations and
 * travel distance by hand, call one writer, and compare the text. Whole blocks are compared
 * exactly where layout matters, while variations look for a single line. The fixture supplies a
 * known machine and an in-memory tool library, and the last tests compare estimates read from a
 * file with estimates fed piece by piece.
 */
#include "gcode/GCodeGenerator.h"

#include "GCodeTestFolder.h"
#include "settings/PlotterConfig.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Tools by ID and no palette.
class FakeToolLibrary : public rv::tools::IRvToolLibrary
{
public:
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override { return &m_manager; }
    // An unknown ID gives null, which the tests use to stand for a tool that has left the library.
    rv::tools::RvTool *getToolByID(const QString &id) override { return m_tools.value(id, nullptr); }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override { return nullptr; }

    // The new tool is a child of m_owner, which deletes it with the library, so callers must not
    // delete the returned pointer. The map holds plain pointers under each tool's own ID, the same
    // ID a record carries in toolId.
    rv::tools::RvTool *addTool()
    {
        auto *tool = new rv::tools::RvTool(&m_owner);
        m_tools.insert(tool->uniqueID(), tool);
        return tool;
    }

private:
    QObject m_owner;
    rv::tools::RvToolAssignmentManager m_manager;
    QMap<QString, rv::tools::RvTool *> m_tools;
};

// Builds a record with just the number, the drawn length and the seconds; everything else keeps
// its default, so a test sets hasTool and the tool fields itself when it wants a tool entry.
rv::gcode::OperationRecord operation(std::int32_t toolNumber, double drawn, double seconds)
{
    rv::gcode::OperationRecord record;
    record.toolNumber = toolNumber;
    record.drawnDistance = drawn;
    record.estimatedTime = seconds;
    return record;
}

// library is declared before generator, so it is destroyed after it and the generator's library
// pointer stays valid throughout. GoogleTest makes a new fixture for each test, so nothing carries
// over between them.
class SummaryBlocksTest : public testing::Test
{
protected:
    // Replaces the whole settings record, so any setting a test changes must be set after this
    // call. Operations and travel distance are not part of the record and survive it. The fixed
    // name keeps the expected text independent of the real machine's name.
    void useMachine(int machineType)
    {
        generator.settings = rv::gcode::GenerationSettings(machineType);
        generator.settings.machineConfig->machineName = "Test Machine";
        generator.settings.machineConfig->enablePalettes = false;
    }

    SummaryBlocksTest()
    {
        useMachine(rv::settings::Machine::Canvero2436);
        generator.toolLibrary = &library;
    }

    FakeToolLibrary library;
    rv::gcode::GCodeGenerator generator;
};

const std::string kToolHeading = ";  ----------------------------\n"
                                 ";         TOOL SETTINGS\n"
                                 ";  ----------------------------\n"
                                 "\n";
// This closing part comes after the last tool entry, and follows the heading directly when there
// are no entries.
const std::string kClosing = ";  ----------------------------\n"
                             ";           END FILE\n"
                             ";  ----------------------------\n";

}  // namespace

// With nothing drawn the distances and counts still appear as zeros, but the estimated time line
// is missing altogether.
TEST_F(SummaryBlocksTest, NoOperations)
{
    EXPECT_EQ(generator.writeStatistics(),
        "\n"
        ";  ----------------------------\n"
        ";       FILE STATISTICS\n"
        ";  ----------------------------\n"
        "\n"
        "; Total pen-down distance: 0.00 m\n"
        "; Pen-up travel distance: 0.00 m\n"
        "; Number of tools used: 0\n"
        "; Number of operations: 0\n"
        "\n");
    EXPECT_EQ(generator.writeToolSettings(), kToolHeading + kClosing);
}

// Each case gives operations and a travel total, and expects the pen-up distance to be that total
// less the drawn sum.
TEST_F(SummaryBlocksTest, StatisticsLines)
{
    struct Case
    {
        const char *name;
        int machine;
        std::vector<rv::gcode::OperationRecord> operations;
        double travel;
        std::string lines;  // between the heading and the closing empty line
    };
    // Stands for an estimate without a bound; one such operation is enough to drop the time line.
    const double inf = std::numeric_limits<double>::infinity();
    // First case: 1000 + 230 = 1230 mm prints as 1.23 m, 2000 - 1230 leaves 0.77 m of pen-up
    // travel, and 65 seconds print as 1:05. In the second, 1100 mm drawn exceeds 1000 mm of
    // travel, so pen-up stops at 0.00 instead of going negative, and tool number 0 counts as a
    // tool of its own. The egg machine prints degrees without dividing by 1000: 2000 - 1234.5 =
    // 765.50.
    const Case cases[] = {
        {"two operations of one tool", rv::settings::Machine::Canvero2436,
            {operation(1, 1000, 60), operation(1, 230, 5)}, 2000,
            "; Total pen-down distance: 1.23 m\n"
            "; Pen-up travel distance: 0.77 m\n"
            "; Total estimated time: 1:05 (Minutes, seconds)\n"
            "; Number of tools used: 1\n"
            "; Number of operations: 2\n"},
        {"drawn beyond the travel; a toolless operation counts", rv::settings::Machine::Canvero2436,
            {operation(1, 500, 2.5), operation(0, 600, 0)}, 1000,
            "; Total pen-down distance: 1.10 m\n"
            "; Pen-up travel distance: 0.00 m\n"
            "; Total estimated time: 2.500 Seconds\n"
            "; Number of tools used: 2\n"
            "; Number of operations: 2\n"},
        {"egg machine in degrees", rv::settings::Machine::Ovoline, {operation(3, 1234.5, 0)}, 2000,
            "; Total pen-down distance: 1234.50 degrees\n"
            "; Pen-up travel distance: 765.50 degrees\n"
            "; Number of tools used: 1\n"
            "; Number of operations: 1\n"},
        {"an unbounded time is left out", rv::settings::Machine::Canvero2436, {operation(1, 10, inf)}, 10,
            "; Total pen-down distance: 0.01 m\n"
            "; Pen-up travel distance: 0.00 m\n"
            "; Number of tools used: 1\n"
            "; Number of operations: 1\n"},
    };
    const std::string heading = "\n;  ----------------------------\n;       FILE STATISTICS\n"
                                ";  ----------------------------\n\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases differ in machine, so the settings are rebuilt each time; operations and travel
        // are then overwritten, leaving nothing from the case before.
        useMachine(c.machine);
        generator.operations = c.operations;
        generator.totalTravelDistance = c.travel;
        EXPECT_EQ(generator.writeStatistics(), heading + c.lines + "\n");
    }
}

// Compares the complete block, so any change in line order, spacing or wording fails here. The
// values are chosen to differ from each other, so that two swapped margins or offsets would show.
TEST_F(SummaryBlocksTest, SettingsBlock)
{
    rv::gcode::GenerationSettings &s = generator.settings;
    // The scale is a factor and prints as a percentage: 0.5 becomes 50 %.
    s.artworkScale = 0.5f;
    s.svgXoffset = 12.5f;
    // A whole number prints without decimals, so -3.0 appears as -3 while 12.5 keeps its one
    // digit.
    s.svgYoffset = -3.0f;
    // One quarter turn prints as 270 degrees and three print as 90, since the text counts the
    // other way round from the setting.
    s.setRotation(rv::gcode::GenerationSettings::rotationFromQuarterTurns(1));
    s.leftMargin = 10.0f;
    s.rightMargin = 12.5f;
    s.topMargin = 15.0f;
    s.bottomMargin = 20.0f;
    s.paperWidth = 215.9f;
    s.paperHeight = 279.4f;
    // With no size text the line falls back to paperWidth x paperHeight, here 215.9 mm x 279.4 mm.
    s.mediaSizeText.clear();
    // An empty toolset name prints as Ungrouped Tools.
    s.toolsetName.clear();
    s.hiddenLineRemoval = false;
    s.connectNearbyEnds = true;
    // The seed itself is not printed; the nonzero 7 shows up as closed path randomizing being
    // true.
    s.randomSeed = 7;
    s.pathReorderMode = 2;
    // Prints as Flexible only because hiddenLineRemoval is false here; with it on, the orientation
    // line reads N/A.
    s.keepOrientation = false;
    s.minimizeToolChanges = true;
    s.useCurves = false;
    s.splitByToolset = false;
    s.splitLongMoves = true;
    // Mode 1 disables just the Z rapids, so the two rapids lines read false for all and true for
    // Z. Mode 2 is the one that turns the first line true.
    s.rapidMode = 1;
    s.precision = 0.05f;
    EXPECT_EQ(generator.writeSettingsBlock(),
        ";  ----------------------------\n"
        ";  RIVVEL VANTOR SETTINGS\n"
        ";  ----------------------------\n"
        "\n"
        "; Machine type: Test Machine\n"
        "\n"
        "; Document Setup:\n"
        ";   Artwork scale: 50 %\n"
        ";   Artwork offsets: X 12.5 mm, Y -3 mm\n"
        ";   Artwork rotation: 270 degrees\n"
        ";   Margins: Left 10 mm, Right 12.5 mm, Top 15 mm, Bottom 20 mm\n"
        ";   Media Size: 215.9 mm x 279.4 mm\n"
        ";   Toolset: Ungrouped Tools\n"
        "\n"
        "; Path Processing Options:\n"
        ";   Hidden line removal: false\n"
        ";   Connect nearby ends: true\n"
        ";   Randomize closed paths: true\n"
        ";   Reordering: Speed Only\n"
        ";   Path orientation: Flexible\n"
        "\n"
        "; G-Code Generation Options:\n"
        ";   Minimize toolchanges: true\n"
        ";   Use curves: false\n"
        ";   Split by toolset: false\n"
        ";   Split long moves: true\n"
        ";   Disable rapids (all): false\n"
        ";   Disable rapids (Z): true\n"
        ";   Precision: 0.05 mm\n"
        "\n");
}

// Each case changes one aspect of otherwise fresh settings and looks for the line it affects,
// leaving the rest of the block to SettingsBlock.
TEST_F(SummaryBlocksTest, SettingsLinesThatVary)
{
    struct Case
    {
        const char *name;
        std::function<void(rv::gcode::GenerationSettings &)> change;
        std::string line;
    };
    const auto quarterTurns = [](int turns) {
        // Captures turns by value because the lambda runs later, after the outer call and its
        // argument are gone.
        return [turns](rv::gcode::GenerationSettings &s) {
            s.setRotation(rv::gcode::GenerationSettings::rotationFromQuarterTurns(turns));
        };
    };
    // In the two cleaned cases control characters vanish without a space in their place, so
    // "Inks\n; M2" becomes "Inks; M2". A line break kept in the text would end the comment line
    // and leave the rest on a line of its own in the program.
    const Case cases[] = {
        {"no turn", quarterTurns(0), ";   Artwork rotation: 0 degrees\n"},
        {"two turns", quarterTurns(2), ";   Artwork rotation: 180 degrees\n"},
        {"three turns", quarterTurns(3), ";   Artwork rotation: 90 degrees\n"},
        {"reordering off", [](rv::gcode::GenerationSettings &s) { s.pathReorderMode = 0; },
            ";   Reordering: Off\n"},
        {"reordering 1", [](rv::gcode::GenerationSettings &s) { s.pathReorderMode = 1; },
            ";   Reordering: Speed & Quality\n"},
        {"hidden lines removed",
            [](rv::gcode::GenerationSettings &s) {
                s.hiddenLineRemoval = true;
                // Set on purpose although it would otherwise print Preserve: hidden line removal
                // takes precedence and the line reads N/A.
                s.keepOrientation = true;
            },
            ";   Path orientation: N/A\n"},
        {"orientation kept", [](rv::gcode::GenerationSettings &s) { s.keepOrientation = true; },
            ";   Path orientation: Preserve\n"},
        {"no rapids", [](rv::gcode::GenerationSettings &s) { s.rapidMode = 2; },
            ";   Disable rapids (all): true\n"},
        {"media size text, cleaned",
            [](rv::gcode::GenerationSettings &s) { s.mediaSizeText = "Letter\r\n(8.5\tx 11)"; },
            ";   Media Size: Letter(8.5x 11)\n"},
        {"toolset name, cleaned", [](rv::gcode::GenerationSettings &s) { s.toolsetName = "Inks\n; M2"; },
            ";   Toolset: Inks; M2\n"},
        {"egg machine units",
            [](rv::gcode::GenerationSettings &s) {
                // Changing the type in the machine config is enough to switch the precision unit
                // from mm to degrees.
                s.machineConfig->machineType = rv::settings::Machine::Ovoline;
                s.precision = 0.25f;
            },
            ";   Precision: 0.25 degrees\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the settings undoes the previous case's change, so cases do not depend on
        // their order.
        useMachine(rv::settings::Machine::Canvero2436);
        c.change(generator.settings);
        // The trailing line break in the expected text pins the end of the value, so "0 degrees"
        // followed by more text would not match.
        EXPECT_NE(generator.writeSettingsBlock().find(c.line), std::string::npos)
            << generator.writeSettingsBlock();
    }
}

// Operations with the same tool number merge into one entry: distances and times add up, and the
// other values come from the first of them. Refill, lead and behaviour lines come from the
// library's tool, found through toolId.
TEST_F(SummaryBlocksTest, ToolEntriesGatherOperationsByToolNumber)
{
    rv::tools::RvTool *pen = library.addTool();
    pen->setRefillMode(0);
    rv::tools::RvTool *brush = library.addTool();
    // This removes the line about not holding position from the brush's Behavior list; the pen,
    // left at its default, has it.
    brush->setHoldOnToolchange(true);
    // Mode 2 counts strokes, so the interval of 5 appears both in the Refill mode line and in the
    // refill action.
    brush->setRefillMode(2);
    brush->setRefillInterval(5);

    rv::gcode::OperationRecord first = operation(2, 1500, 30);
    first.hasTool = true;
    first.toolId = pen->uniqueID().toStdString();
    // The line break is dropped, giving "FinePen" in the entry's heading.
    first.toolName = "Fine\nPen";
    first.groupLabel = "Red";
    first.colorHex = "#FF0000";
    first.xyFeedrate = 3000;
    first.xAccel = 1000;
    first.penUpHeight = 5;
    // The setup block line needs this flag; the brush record leaves it unset and has no such line.
    first.setupBlockApplies = true;
    first.setupBlockHeight = 3;
    first.drawDepth = 1;
    first.zOffset = 0.5;
    first.zFeedrate = 1000;
    // Lets the Z Acceleration line appear with zAccel; the brush entry, without the flag, goes
    // straight from Z Feedrate to Refill mode.
    first.zAccelConfigurable = true;
    first.zAccel = 800;
    rv::gcode::OperationRecord again = first;  // the first operation's values win
    // Added to the first record: 1500 + 500 = 2000 mm prints as 2.0 m, and 30 + 45 = 75 seconds
    // print as 1:15.
    again.drawnDistance = 500;
    again.estimatedTime = 45;
    // Must not show up: the entry keeps the first record's 3000.
    again.xyFeedrate = 9999;
    // Has no tool, so it gets no entry even though its number is the lowest. Placed between the
    // two records of tool 2, it also shows that records need not be adjacent to merge.
    rv::gcode::OperationRecord toolless = operation(1, 100, 3);
    // 250 mm is 0.25 m and prints as 0.2 with one decimal. Zero seconds leave out the estimated
    // time line.
    rv::gcode::OperationRecord pressure = operation(3, 250, 0);
    pressure.hasTool = true;
    pressure.toolId = brush->uniqueID().toStdString();
    pressure.toolName = "Brush";
    pressure.groupLabel = "Layer 2";
    pressure.colorHex = "#00FF00";
    pressure.xyFeedrate = 1500;
    pressure.xAccel = 500;
    pressure.penUpHeight = 2;
    // Replaces the Draw depth and Z Offset lines with Pressure depth, Install base Z and Escape
    // margin, which print two decimals, so 1.234 becomes 1.23.
    pressure.pressureDepthModel = true;
    pressure.drawDepth = 1.234;
    pressure.installBaseZ = 10;
    // Adds "(override)" after the install base.
    pressure.zGeometryOverridden = true;
    pressure.escapeMargin = 0.5;
    pressure.zCeilingWarning = true;
    // Below installBaseZ (9.5 against 10), so the warning names the height where the tool
    // installs. At a reach equal to the base the text gives the reduced depth instead, as the egg
    // machine test shows.
    pressure.pressReach = 9.5;
    pressure.zFeedrate = 600;
    generator.operations = {first, toolless, again, pressure};

    EXPECT_EQ(generator.writeToolSettings(),
        kToolHeading
            + "; Tool 2: FinePen\n"
              ";   Color:          Red (Hex value #FF0000)\n"
              ";   Distance:       2.0 m\n"
              ";   Estimated time: 1:15 (Minutes, seconds)\n"
              ";   XY Feedrate:    3000.0 mm/min\n"
              ";   Acceleration:   1000.0 mm/s^2\n"
              ";   Pen Up:         5.0 mm\n"
              ";   Setup Block:    3.0 mm\n"
              ";   Draw depth:     1.0 mm\n"
              ";   Z Offset:       0.5 mm\n"
              ";   Z Feedrate:     1000.0 mm/min\n"
              ";   Z Acceleration: 800.0 mm/s^2\n"
              ";   Refill mode:    No Refills\n"
              ";   Lead in/out:    Disabled\n"
              ";   Lead angle:     90.0 deg\n"
              ";   Soft touchdown: off\n"
              ";   Soft lift:      off\n"
              ";   Behavior:\n"
              ";     Do not hold position during tool changes.\n"
              ";     Refill actions disabled.\n"
              "\n"
              "; Tool 3: Brush\n"
              ";   Color:          Layer 2 (Hex value #00FF00)\n"
              ";   Distance:       0.2 m\n"
              ";   XY Feedrate:    1500.0 mm/min\n"
              ";   Acceleration:   500.0 mm/s^2\n"
              ";   Pen Up:         2.0 mm\n"
              ";   Pressure depth: 1.23 mm\n"
              ";   Install base Z: 10.00 mm (override)\n"
              ";   Escape margin:  0.50 mm\n"
              ";   Pressure depth reduced: installs at Z9.50 mm, below the install base (Z ceiling)\n"
              ";   Z Feedrate:     600.0 mm/min\n"
              ";   Refill mode:    By stroke count: 5\n"
              ";   Lead in/out:    Disabled\n"
              ";   Lead angle:     90.0 deg\n"
              ";   Soft touchdown: off\n"
              ";   Soft lift:      off\n"
              ";   Behavior:\n"
              ";     Refill action: Every 5 strokes,\n"
              ";           return to loading position and pause for refill.\n"
              "\n"
            + kClosing);
}

// Runs one record through two machines to show which lines depend on the machine and not on the
// record, then repeats it with a tool ID the library cannot find.
TEST_F(SummaryBlocksTest, ToolEntriesOnTheEggAndWatercolourMachines)
{
    rv::tools::RvTool *tool = library.addTool();
    // Mode 1 refills by distance, so the 250 below prints in the machine's distance unit, degrees
    // on the egg machine.
    tool->setRefillMode(1);
    tool->setRefillDist(250);
    tool->setPaintPanZOffset(1.5f);
    tool->setWaterDishZOffset(-2.0f);
    rv::gcode::OperationRecord record = operation(1, 1234.5, 0);
    record.hasTool = true;
    record.toolId = tool->uniqueID().toStdString();
    record.toolName = "Egg pen";
    record.zCeilingWarning = true;  // reduced depth only matters with the pressure model
    record.pressureDepthModel = true;
    record.pressDepth = 0.75;
    record.installBaseZ = 4;
    // Equal to installBaseZ, so the warning prints pressDepth: reduced to 0.75 mm.
    record.pressReach = 4;
    generator.operations = {record};

    // Replaces only the settings, so the operations set above stay. The axis names must follow it
    // or they would be lost.
    useMachine(rv::settings::Machine::Ovoline);
    // The feedrate label is built from the axis names in order, so Y then X gives "YX Feedrate".
    generator.settings.machineConfig->axis1 = "Y";
    generator.settings.machineConfig->axis2 = "X";
    const std::string egg = generator.writeToolSettings();
    EXPECT_NE(egg.find(";   Distance:       1234.5 degrees\n"), std::string::npos) << egg;
    EXPECT_NE(egg.find(";   YX Feedrate:    0.0 degrees/min\n"), std::string::npos);
    EXPECT_NE(egg.find(";   Acceleration:   0.0 degrees/s^2\n"), std::string::npos);
    EXPECT_NE(egg.find(";   Refill mode:    By distance: 250.0 degrees\n"), std::string::npos);
    EXPECT_NE(egg.find(";   Pressure depth reduced to 0.75 mm (Z ceiling)\n"), std::string::npos);
    // The egg machine's entry has no lead or touchdown lines at all, as opposed to printing them
    // as Disabled or off.
    EXPECT_EQ(egg.find("Lead in/out"), std::string::npos);
    EXPECT_EQ(egg.find("Soft touchdown"), std::string::npos);

    useMachine(rv::settings::Machine::Aquellon);
    // Set so that the missing Setup Block line below is due to the machine and not to the flag.
    record.setupBlockApplies = true;
    // generator.operations holds copies, so a changed record has to be assigned again before the
    // next write.
    generator.operations = {record};
    const std::string watercolour = generator.writeToolSettings();
    // One search across four lines, which also proves that paint and water height sit between Pen
    // Up and Z Feedrate with nothing else there.
    EXPECT_NE(watercolour.find(";   Pen Up:         0.0 mm\n"
                               ";   Paint height:   1.5 mm\n"
                               ";   Water height:   -2.0 mm\n"
                               ";   Z Feedrate:     0.0 mm/min\n"),
        std::string::npos)
        << watercolour;
    EXPECT_EQ(watercolour.find("Setup Block"), std::string::npos);
    // The record still has pressureDepthModel and the ceiling warning set, yet this machine prints
    // neither the depth nor the reduction.
    EXPECT_EQ(watercolour.find("Pressure depth"), std::string::npos);
    EXPECT_EQ(watercolour.find("Lead in/out"), std::string::npos);

    // A tool the library no longer has: the record's values only.
    record.toolId = "{00000000-0000-0000-0000-000000000001}";
    generator.operations = {record};
    const std::string missing = generator.writeToolSettings();
    EXPECT_EQ(missing.find("Paint height"), std::string::npos);
    EXPECT_EQ(missing.find("Refill mode"), std::string::npos);
    // The empty line right after Z Feedrate shows that the entry ends there when no library tool
    // can supply the refill and behaviour lines.
    EXPECT_NE(missing.find(";   Z Feedrate:     0.0 mm/min\n\n"), std::string::npos);
}

// Two decimals are printed even for whole values, and a negative sign is kept.
TEST(SummaryBlocksText, FormatMillimetres)
{
    EXPECT_EQ(rv::gcode::GCodeGenerator::formatMillimetres(12.345), "12.35 mm");
    EXPECT_EQ(rv::gcode::GCodeGenerator::formatMillimetres(0), "0.00 mm");
    EXPECT_EQ(rv::gcode::GCodeGenerator::formatMillimetres(-1.5), "-1.50 mm");
}

// The text appears only when the touchdown is slower than the vertical feed and the paper height,
// approach and speed are all usable; otherwise it is "off".
TEST(SummaryBlocksText, SoftTouchdown)
{
    // Travel 5 over a paper at 0, engage at -1: slow from 1 above to 0.3 below.
    rvsvgcore::ToolParams base;
    base.zTravel = 5.0f;
    base.zEngage = -1.0f;
    base.canvasZ = 0.0f;
    base.approachAbovePaper = 1.0f;
    base.slowPastContact = 0.3f;
    // Below zFeed, which is what makes the touchdown count as soft: at 1000, equal to zFeed, the
    // text is "off".
    base.touchdownSpeed = 300;
    base.zFeed = 1000;
    base.xyFeed = 3000;

    struct Case
    {
        const char *name;
        std::function<void(rvsvgcore::ToolParams &)> change;
        std::string text;
    };
    // With travel at 0.5 the pen starts inside the 1.00 mm approach, so the printed start is the
    // travel height, 0.50. A NaN paper height means there is no known paper to measure from and
    // gives "off".
    const Case cases[] = {
        {"plain", [](rvsvgcore::ToolParams &) {}, "1.00 above to 0.30 below paper @ 300 mm/min (fast 1000)"},
        {"lead ramps",
            [](rvsvgcore::ToolParams &p) {
                // Lead ramps split the fast part in two: the lead runs at the XY feed of 800 and
                // the vertical part at 1000.
                p.enableLeadInOut = true;
                p.leadAngle = 45;
                p.xyFeed = 800;
            },
            "1.00 above to 0.30 below paper @ 300 mm/min (fast: lead 800, vertical 1000)"},
        // Not slower than the lead feed: the vertical feed decides.
        {"lead faster than the touchdown",
            [](rvsvgcore::ToolParams &p) {
                p.enableLeadInOut = true;
                p.leadAngle = 45;
                p.xyFeed = 800;
                p.touchdownSpeed = 900;
            },
            "1.00 above to 0.30 below paper @ 900 mm/min (fast: lead 800, vertical 1000)"},
        {"starting inside the slow zone", [](rvsvgcore::ToolParams &p) { p.zTravel = 0.5f; },
            "0.50 above to 0.30 below paper @ 300 mm/min (fast 1000)"},
        {"touchdown not slower", [](rvsvgcore::ToolParams &p) { p.touchdownSpeed = 1000; }, "off"},
        {"no paper height", [](rvsvgcore::ToolParams &p) { p.canvasZ = std::nanf(""); }, "off"},
        {"no approach", [](rvsvgcore::ToolParams &p) { p.approachAbovePaper = 0; }, "off"},
        {"no touchdown speed", [](rvsvgcore::ToolParams &p) { p.touchdownSpeed = 0; }, "off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy, so base stays the same for the next one.
        rvsvgcore::ToolParams p = base;
        c.change(p);
        EXPECT_EQ(rv::gcode::GCodeGenerator::softTouchdownText(p), c.text);
    }
}

// The file is split at the Begin Operation markers, and each section's time goes to the operation
// in the same position. The preset 7 seconds reveal which estimates were overwritten.
TEST_F(SummaryBlocksTest, EstimateTimesReadsTheFileBackBySection)
{
    const std::filesystem::path folder = rv::test::freshTestFolder();
    const std::string path = (folder / "program.gcode").string();
    rv::test::writeText(
        path, "; header\nG0 Z5\n;  Begin Operation 1\nG1 X100 F6000\n;  Begin Operation 2\nG1 X200 F6000\n");
    // Three operations for two markers, so the last one has no section.
    generator.operations = {operation(1, 100, 7), operation(2, 100, 7), operation(3, 0, 7)};
    generator.estimateTimes(path, rv::settings::Machine::Canvero2436);
    // 100 mm at 100 mm/s with 2000 mm/s² flowing into the next stroke, scaled by 1.012;
    // the first section also holds the Z rapid before the first marker.
    ASSERT_EQ(generator.operations.size(), 3u);
    // Reaching 100 mm/s takes 0.05 s and 2.5 mm, leaving 97.5 mm or 0.975 s at full speed, with no
    // braking because the next stroke continues in line. The square root term is the 5 mm Z rapid,
    // speeding up for half the way and braking for the other half at 10000 mm/s².
    EXPECT_NEAR(
        generator.operations[0].estimatedTime, 1.012 * (0.05 + 0.975 + 2 * std::sqrt(5.0 / 10000)), 1e-9);
    // The same sum reversed: this stroke starts at full speed and spends the 0.05 s braking at the
    // end.
    EXPECT_NEAR(generator.operations[1].estimatedTime, 1.012 * (0.05 + 0.975), 1e-9);
    EXPECT_EQ(generator.operations[2].estimatedTime, 7.0);  // no section of its own
    // Just the two 100 mm strokes; the 5 mm Z move is not counted as travel.
    EXPECT_EQ(generator.totalTravelDistance, 200.0);
    EXPECT_GT(generator.phaseTimes.estimate, 0.0);

    // Without markers the first operation gets the whole time.
    rv::test::writeText(path, "G1 X100 F6000\n");
    generator.operations = {operation(1, 100, 7), operation(2, 100, 7)};
    generator.estimateTimes(path, rv::settings::Machine::Canvero2436);
    // A lone stroke both speeds up and brakes, 2.5 mm each, so 95 mm remain at full speed: 0.05 +
    // 0.95 + 0.05 = 1.05 s.
    EXPECT_NEAR(generator.operations[0].estimatedTime, 1.012 * 1.05, 1e-9);
    EXPECT_EQ(generator.operations[1].estimatedTime, 7.0);

    // An unreadable file changes nothing.
    generator.estimateTimes((folder / "missing.gcode").string(), rv::settings::Machine::Canvero2436);
    EXPECT_NEAR(generator.operations[0].estimatedTime, 1.012 * 1.05, 1e-9);
    // Still the value from the one-stroke file, which had replaced the earlier 200 instead of
    // adding to it.
    EXPECT_EQ(generator.totalTravelDistance, 100.0);
}

// Feeding the program in pieces must give the same numbers as reading the finished file, wherever
// the cuts fall.
TEST_F(SummaryBlocksTest, TheRunEstimateTakesTextCutAnywhereAsTheReadBackDoes)
{
    // The turn in the second section makes the speed at the corner matter, and the unended last
    // line must still be counted.
    const std::string program = "; header\nG0 Z5\n(AccelX: 500)\n;  Begin Operation 1\nG1 X100 F6000\n"
                                ";  Begin Operation 2\nG1 X200 Y30 F6000\nG1 X210";  // the last line unended
    const std::string path = (rv::test::freshTestFolder() / "program.gcode").string();
    rv::test::writeText(path, program);
    // startRunEstimate takes no machine argument, so the settings must name the same machine that
    // is passed to estimateTimes.
    generator.settings.machineType = rv::settings::Machine::Canvero2436;
    generator.operations = {operation(1, 100, 7), operation(2, 100, 7)};
    generator.estimateTimes(path, rv::settings::Machine::Canvero2436);
    // Copied out because the loop below replaces the operations.
    const std::vector<double> expected {
        generator.operations[0].estimatedTime, generator.operations[1].estimatedTime};
    const double travel = generator.totalTravelDistance;

    // A cut of 1 splits every marker, number and line break, while 40 can put several lines into
    // one piece.
    for (const std::size_t cut : {std::size_t {1}, std::size_t {4}, std::size_t {9}, std::size_t {40}}) {
        SCOPED_TRACE(cut);
        // Back to 7 seconds and zero travel, so results left from the file estimate or an earlier
        // cut cannot pass as new ones.
        generator.operations = {operation(1, 100, 7), operation(2, 100, 7)};
        generator.totalTravelDistance = 0.0;
        generator.startRunEstimate();
        // substr shortens the final piece when fewer than cut characters remain.
        for (std::size_t at = 0; at < program.size(); at += cut)
            generator.feedRunEstimate(std::string_view(program).substr(at, cut));
        // Needed before checking the results: the last stroke has no line break, so its end is
        // only known once feeding stops.
        generator.finishRunEstimate();
        // Compared exactly and not within a tolerance, so both ways must do the same arithmetic in
        // the same order.
        EXPECT_EQ(generator.operations[0].estimatedTime, expected[0]);
        EXPECT_EQ(generator.operations[1].estimatedTime, expected[1]);
        EXPECT_EQ(generator.totalTravelDistance, travel);
        // Finishing clears the estimator, so the next startRunEstimate begins without state from
        // this run.
        EXPECT_FALSE(generator.runEstimator.has_value());
    }
}
