/*
 * Runs the generator's loop over groups of shapes and checks what it drew, from the moves in the
 * written program and from the operation records. Neighbouring shapes with the same key form one
 * group; sorting, hidden-line removal and cancellation decide which groups get drawn. The first
 * tests go through StandaloneGeneration, from SVG text to a finished file, and adjust the settings
 * in a callback. Those on LoopOnDrawing fill a generator by hand and call generateGCode(), or the
 * functions that prepare a pass, directly.
 */
#include "DrawingFixtures.h"
#include "GCodeTestFolder.h"
#include "GroupingFixtures.h"
#include "StandaloneGeneration.h"
#include "tools/RvTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using rv::test::FakeToolLibrary;
using rv::test::StandaloneGeneration;
using rv::test::TestDrawing;
using testing::ElementsAre;

namespace {

// Red at y 10, blue at y 20, red at y 30: machine Y is 50 minus the document's.
const std::string kRedBlueRed = rv::test::drawingSvg(R"(<path d="M10 10 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 20 H60" stroke="#0000ff" fill="none"/>
 <path d="M10 30 H60" stroke="#ff0000" fill="none"/>)");

// The travel moves of a program, in order.
std::vector<std::string> travelMoves(const std::string &program)
{
    std::vector<std::string> moves;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 tests for a prefix. Lifts such as G0 Z stay out, and so does travel
        // written as G1, which is why the tests that read these moves call allowRapids first.
        if (line.rfind("G0 X", 0) == 0)
            moves.push_back(line);
    }
    return moves;
}

// Travel as the rapid moves travelMoves reads.
void allowRapids(StandaloneGeneration &driver)
{
    driver.settings.setNoRapids(false);
    driver.settings.setNoRapidsZ(false);
}

void drawInDocumentOrder(rv::gcode::GenerationSettings &s)
{
    rv::test::placeOnPaper(s);
    // Mode 0 leaves the paths of a group in document order, so a test can write down the moves it
    // expects.
    s.pathReorderMode = 0;
}

}  // namespace

TEST(OperationLoop, DrawsGroupByGroupInTheUsersKeyOrderIntoMainAndSplitFiles)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kRedBlueRed));
    // Blue goes first although red opens the document. Blue at 20 lands at 50 - 20 = 30, followed
    // by the reds at 40 and 20.
    driver.keyOrder = {0x0000FF, 0xFF0000};
    allowRapids(driver);

    ASSERT_EQ(driver.generate((folder / "out.gcode").string(),
                  [&](rv::gcode::GenerationSettings &s) {
                      drawInDocumentOrder(s);
                      s.minimizeToolChanges = false;
                      s.splitByToolset = true;
                      s.splitFolder = folder.string();
                  }),
        rv::gcode::GCodeGenerator::kDone);

    const rv::gcode::GCodeGenerator &generator = driver.generator;
    // Blue first, then both reds as one group: the sort brings them together.
    EXPECT_THAT(travelMoves(rv::test::readText(folder / "out.gcode")),
        ElementsAre("G0 X10 Y30", "G0 X10 Y40", "G0 X10 Y20"));
    ASSERT_EQ(generator.operations.size(), 2u);
    EXPECT_EQ(generator.operations[0].colorHex, "#0000FF");
    EXPECT_EQ(generator.operations[1].colorHex, "#FF0000");
    EXPECT_NEAR(generator.operations[0].drawnDistance, 50.0, 1e-4);
    EXPECT_NEAR(generator.operations[1].drawnDistance, 100.0, 1e-4);
    EXPECT_EQ(generator.resultFlags, 0);

    // Each group's text also went to the split file of its key, numbered in order of first use.
    ASSERT_EQ(generator.allKeys.size(), 2u);
    // The names come from the generator's own keys and the output's own sanitizer, so the test
    // does not depend on how a key is spelt. The exact folder listing below also shows that no
    // other file was left behind.
    const std::string blueFile
        = "1-" + rv::gcode::GCodeOutputFiles::sanitizeFileName(generator.allKeys[0]) + ".gcode";
    const std::string redFile
        = "2-" + rv::gcode::GCodeOutputFiles::sanitizeFileName(generator.allKeys[1]) + ".gcode";
    EXPECT_THAT(rv::test::folderEntries(folder), ElementsAre(blueFile, redFile, "out.gcode"));
    EXPECT_THAT(travelMoves(rv::test::readText(folder / blueFile)), ElementsAre("G0 X10 Y30"));
    EXPECT_THAT(travelMoves(rv::test::readText(folder / redFile)), ElementsAre("G0 X10 Y40", "G0 X10 Y20"));
}

TEST(OperationLoop, CancellationBeforeAGroupEndsTheRunWithoutOutput)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(kRedBlueRed));
    driver.keyOrder = {0xFF0000, 0x0000FF};
    // The controller's cancel arrives after the header, before the run orders the shapes.
    driver.generator.wallClock = [&driver] {
        // The clock is read at a fixed point inside the run, so setting the flag from this hook
        // needs no second thread and no timing.
        driver.generator.cancelRequested = true;
        return std::time_t(0);
    };

    EXPECT_EQ(driver.generate((folder / "out.gcode").string(), rv::test::placeOnPaper),
        rv::gcode::GCodeGenerator::kCancelled);
    EXPECT_TRUE(driver.generator.operations.empty());
    EXPECT_FALSE(fs::exists(folder / "out.gcode"));

    // Straight into the loop: set before the first group, nothing is drawn.
    driver.generator.cancelRequested = true;
    // Enters the loop without the driver. The flag is set again just before, so the result does
    // not depend on what the earlier run left in it.
    EXPECT_EQ(driver.generator.generateGCode(), rv::gcode::GCodeGenerator::kCancelled);
    EXPECT_TRUE(driver.generator.operations.empty());
}

// Red three times, a blue square, then a red line whose middle the square
// (painted after it) hides. Sorted by height the reds are cut by the blue.
TEST(OperationLoop, HiddenLineRemovalDrawsOnePassPerPenInPenOrder)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(R"(<path d="M10 10 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 20 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 25 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 40 H90" stroke="#ff0000" fill="none"/>
 <path d="M40 28 H60 V45 H40 Z" stroke="#0000ff" fill="#0000ff"/>)")));
    // The two runs differ in one setting. Sorting by height puts the blue square, which spans 28
    // to 45, between the reds at 25 and 40, so the normal path needs the red pen twice.
    const auto generate = [&](bool hiddenLineRemoval) {
        return driver.generate((folder / "out.gcode").string(), [&](rv::gcode::GenerationSettings &s) {
            drawInDocumentOrder(s);
            s.sortByY = true;
            s.hiddenLineRemoval = hiddenLineRemoval;
        });
    };
    ASSERT_EQ(generate(false), rv::gcode::GCodeGenerator::kDone);
    ASSERT_EQ(driver.generator.settings.toolGroups.size(), 2u) << "red and blue need pens of their own";
    // A reference to the generator's own list, so after the second run it shows the new records.
    // The later drop from 3 entries to 2 relies on a run starting with an empty list.
    const std::vector<rv::gcode::OperationRecord> &operations = driver.generator.operations;
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0].colorHex, "#FF0000");
    // Three lines of 50 mm make 150. The blue outline is 2 * (20 + 17) = 74, and the last red runs
    // from 10 to 90, its full 80 mm, because covered parts are drawn too.
    EXPECT_NEAR(operations[0].drawnDistance, 150.0, 1e-3);
    EXPECT_EQ(operations[1].colorHex, "#0000FF");
    EXPECT_NEAR(operations[1].drawnDistance, 74.0, 1e-2);
    EXPECT_EQ(operations[2].colorHex, "#FF0000");
    EXPECT_NEAR(operations[2].drawnDistance, 80.0, 1e-3);

    // One operation per pen; the hidden 20 mm of the last red line are gone.
    ASSERT_EQ(generate(true), rv::gcode::GCodeGenerator::kDone);
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].colorHex, "#FF0000");
    // 150 + 80 - 20 = 210. The square covers x 40 to 60 of the last line and leaves two pieces of
    // 30 mm, which join the other reds in one pass although the sort by height is still on.
    EXPECT_NEAR(operations[0].drawnDistance, 210.0, 1e-3);
    EXPECT_EQ(operations[1].colorHex, "#0000FF");
    EXPECT_NEAR(operations[1].drawnDistance, 74.0, 1e-2);
}

// Hidden-line removal takes the machine transform in its own layout: turned
// and moved, its pieces must land where the normal path puts the shapes.
TEST(OperationLoop, HiddenLineRemovalPlacesATurnedDrawingLikeTheNormalPath)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(
        rv::test::drawingSvg(R"(<path d="M10 10 H60 V30" stroke="#ff0000" fill="none"/>)")));
    const auto drawnPoints = [&](bool hiddenLineRemoval) {
        driver.generate((folder / "out.gcode").string(), [&](rv::gcode::GenerationSettings &s) {
            drawInDocumentOrder(s);
            s.setRotation(rv::gcode::GenerationSettings::rotationFromQuarterTurns(1));
            s.placementCentre = {150.0f, 100.0f};
            s.hiddenLineRemoval = hiddenLineRemoval;
            // Split moves would add points between the corners, and the sets compared below are
            // meant to hold corners alone.
            s.splitLongMoves = false;
        });
        // Corners to the nearest 0.01 mm, in any order: pieces may run backwards.
        std::set<std::pair<long, long>> points;
        std::istringstream lines(rv::test::readText(folder / "out.gcode"));
        for (std::string line; std::getline(lines, line);) {
            double x = 0.0;
            double y = 0.0;
            // %*d reads the G number without storing it, so G0 and G1 both match and a full match
            // returns 2. Comments and pure Z moves return less and are skipped.
            if (std::sscanf(line.c_str(), "G%*d X%lf Y%lf", &x, &y) == 2)
                points.emplace(std::lround(x * 100.0), std::lround(y * 100.0));
        }
        return points;
    };
    const std::set<std::pair<long, long>> normal = drawnPoints(false);
    // The path has the corners (10, 10), (60, 10) and (60, 30) in the document; repeated visits
    // merge in the set. Fixing the count at 3 also keeps the next comparison from passing on two
    // empty sets.
    EXPECT_EQ(normal.size(), 3u);
    EXPECT_EQ(drawnPoints(true), normal);
}

// Line B starts far from where line A ends: ordering reverses it when it may.
TEST(OperationLoop, PathsAreReversedOnlyWhenOrientationIsFreeOrLinesAreHidden)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(R"(<path d="M10 10 H60" stroke="#ff0000" fill="none"/>
 <path d="M10 20 H60" stroke="#ff0000" fill="none"/>)")));
    allowRapids(driver);
    struct Case
    {
        bool keepOrientation;
        bool hiddenLineRemoval;
    };
    // In machine coordinates line A ends at (60, 40). B's start at (10, 30) is about 51 mm away,
    // its end at (60, 30) just 10 mm. The third case is the one to remember: with hidden-line
    // removal, paths are reversed even when keepOrientation is set.
    for (const Case c : {Case {true, false}, Case {false, false}, Case {true, true}, Case {false, true}}) {
        SCOPED_TRACE(testing::Message() << c.keepOrientation << c.hiddenLineRemoval);
        ASSERT_EQ(driver.generate((folder / "out.gcode").string(),
                      [&](rv::gcode::GenerationSettings &s) {
                          rv::test::placeOnPaper(s);
                          s.keepOrientation = c.keepOrientation;
                          s.hiddenLineRemoval = c.hiddenLineRemoval;
                      }),
            rv::gcode::GCodeGenerator::kDone);
        const std::vector<std::string> moves = travelMoves(rv::test::readText(folder / "out.gcode"));
        // Both lines begin at x 10, so a travel to X60 means that one was entered from its far
        // end.
        const bool reversed = std::any_of(
            moves.begin(), moves.end(), [](const std::string &move) { return move.rfind("G0 X60", 0) == 0; });
        EXPECT_EQ(reversed, !c.keepOrientation || c.hiddenLineRemoval);
    }
}

TEST(OperationLoop, UnknownPathOrderModesOrderLikeTheDefault)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    // The header's start time would differ between runs a second apart.
    driver.generator.wallClock = [] { return std::time_t(1700000000); };
    // Document order makes the pen jump between the row at y 40 and the two lines further right,
    // so a different order shows in the program text.
    ASSERT_TRUE(driver.loadSvgText(rv::test::drawingSvg(R"(<path d="M10 40 H20" stroke="#ff0000" fill="none"/>
 <path d="M80 5 H90" stroke="#ff0000" fill="none"/>
 <path d="M25 40 H35" stroke="#ff0000" fill="none"/>
 <path d="M60 10 H70" stroke="#ff0000" fill="none"/>
 <path d="M40 40 H50" stroke="#ff0000" fill="none"/>)")));
    const auto program = [&](std::int32_t mode) {
        driver.generate((folder / "out.gcode").string(), [mode](rv::gcode::GenerationSettings &s) {
            rv::test::placeOnPaper(s);
            s.pathReorderMode = mode;
        });
        // The settings block at the end names the mode as it was set.
        const std::string text = rv::test::readText(folder / "out.gcode");
        // With the block left in, equal drawings would differ by the mode number alone. If the
        // heading were not found, find would return npos and substr would keep the whole text, so
        // the equalities below would fail.
        return text.substr(0, text.find(";  RIVVEL VANTOR SETTINGS"));
    };
    const std::string byDefault = program(1);
    // Shows that this drawing reacts to the mode at all; otherwise the equalities that follow
    // would prove little.
    EXPECT_NE(program(2), program(0));
    EXPECT_EQ(program(3), byDefault);
    EXPECT_EQ(program(7), byDefault);
}

// Two equal squares of different colours: with one seed for every group,
// both start at the same place of their outline.
TEST(OperationLoop, EveryGroupMovesClosedPathStartsWithTheSameSeed)
{
    const fs::path folder = rv::test::freshTestFolder();
    StandaloneGeneration driver(1);
    ASSERT_TRUE(driver.loadSvgText(
        rv::test::drawingSvg(R"(<path d="M10 10 H20 V20 H10 Z" stroke="#ff0000" fill="none"/>
 <path d="M50 10 H60 V20 H50 Z" stroke="#0000ff" fill="none"/>)")));
    allowRapids(driver);
    const auto starts = [&](std::uint64_t seed) {
        driver.generate((folder / "out.gcode").string(), [seed](rv::gcode::GenerationSettings &s) {
            drawInDocumentOrder(s);
            s.randomSeed = seed;
        });
        std::vector<std::pair<double, double>> points;
        for (const std::string &move : travelMoves(rv::test::readText(folder / "out.gcode"))) {
            double x = 0.0;
            double y = 0.0;
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
            // compile in a lambda that returns the points.
            EXPECT_EQ(std::sscanf(move.c_str(), "G0 X%lf Y%lf", &x, &y), 2) << move;
            points.emplace_back(x, y);
        }
        return points;
    };
    using Point = std::pair<double, double>;
    // Seed 0 leaves each start where the path begins: (10, 10) and (50, 10) in the document, both
    // at machine Y 50 - 10 = 40.
    EXPECT_THAT(starts(0), ElementsAre(Point {10.0, 40.0}, Point {50.0, 40.0}));
    const std::vector<Point> moved = starts(20240611);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NE(moved[0], Point(10.0, 40.0));
    // The squares are equal and lie 40 mm apart in x, so the same place on both outlines differs
    // by 40 in x and 0 in y. A random sequence running on from one group to the next would in
    // general break this.
    EXPECT_NEAR(moved[1].first - moved[0].first, 40.0, 1e-3);
    EXPECT_NEAR(moved[1].second, moved[0].second, 1e-3);
}

namespace {

// The loop straight on a drawing of its own, with a tool library of two pens.
class LoopOnDrawing : public testing::Test
{
protected:
    LoopOnDrawing()
    {
        generator.toolLibrary = &library;
        generator.setDocument(drawing.image);
        // Replaces the whole settings object, so it has to come before the placement below or it
        // would wipe it. The centre (50, 25) puts the 100 x 50 document with one corner at the
        // origin. The bounds are computed last, once document, size and centre are in place.
        generator.settings = rv::gcode::GenerationSettings(2);
        rv::test::placeOnPaper(generator.settings);
        generator.settings.setDocumentSize(100.0f, 50.0f);
        generator.settings.placementCentre = {50.0f, 25.0f};
        generator.settings.pathReorderMode = 0;
        generator.computeArtworkBounds();
    }
    void assign(const QString &key, rv::tools::RvTool *tool)
    {
        library.toolAssignmentManager()->createToolAssignment(key, tool);
    }

    // Declared before the generator and therefore destroyed after it, since the generator holds
    // this object's address.
    FakeToolLibrary library;
    TestDrawing drawing;
    rv::gcode::GCodeGenerator generator;
};

}  // namespace

TEST_F(LoopOnDrawing, NothingDrawableGivesNoOperation)
{
    EXPECT_EQ(generator.generateGCode(), rv::gcode::GCodeGenerator::kDone);
    // Red has a path but no tool, green a tool but no path, so each lacks something a group needs.
    // Both are passed over, no tool is taken up, and the loop still ends as kDone, just as it does
    // for the empty list above.
    generator.shapes = {drawing.add(0xFF0000), drawing.addWithoutPath(0x00FF00)};
    assign(QStringLiteral("00FF00"), library.addTool(QStringLiteral("Pen")));
    generator.settings.toolGroups = {{{0x00FF00}, 1}};
    EXPECT_EQ(generator.generateGCode(), rv::gcode::GCodeGenerator::kDone);
    EXPECT_TRUE(generator.operations.empty());
    EXPECT_EQ(generator.currentTool, nullptr);
}

// The cancel arrives while hidden-line removal looks up the shapes' tools.
TEST_F(LoopOnDrawing, CancellationDuringHiddenLineRemovalEndsTheLoop)
{
    assign(QStringLiteral("FF0000"), library.addTool(QStringLiteral("Pen")));
    generator.settings.toolGroups = {{{0xFF0000}, 1}};
    generator.settings.hiddenLineRemoval = true;
    generator.shapes = {drawing.add(0xFF0000)};
    // The fake library calls this hook during a lookup, which puts the cancel inside the removal
    // step. The operation list staying empty shows that the loop did not go on to draw the shape
    // afterwards.
    library.onLookup = [this] { generator.cancelRequested = true; };
    EXPECT_EQ(generator.generateGCode(), rv::gcode::GCodeGenerator::kCancelled);
    EXPECT_TRUE(generator.operations.empty());
}

TEST_F(LoopOnDrawing, KeysOfOneToolAreTwoOperationsWithOneTool)
{
    rv::tools::RvTool *pen = library.addTool(QStringLiteral("Pen"));
    assign(QStringLiteral("FF0000"), pen);
    assign(QStringLiteral("0000FF"), pen);
    // Both colours share one group and one pen, so the split into two operations comes from the
    // key alone. The two blues follow one another and share a record.
    generator.settings.toolGroups = {{{0xFF0000, 0x0000FF}, 1}};
    rvsvgcore::NSVGshape *red = drawing.add(0xFF0000, 0, 0, 10.0f);
    rvsvgcore::NSVGshape *blue = drawing.add(0x0000FF, 0, 0, 20.0f);
    rvsvgcore::NSVGshape *lastBlue = drawing.add(0x0000FF, 0, 0, 30.0f);
    generator.shapes = {red, blue, lastBlue};

    ASSERT_EQ(generator.generateGCode(), rv::gcode::GCodeGenerator::kDone);
    ASSERT_EQ(generator.operations.size(), 2u);
    EXPECT_EQ(generator.operations[0].toolId, pen->uniqueID().toStdString());
    EXPECT_EQ(generator.operations[1].toolId, pen->uniqueID().toStdString());
    EXPECT_NEAR(generator.operations[1].drawnDistance, 100.0, 1e-4);
    EXPECT_EQ(generator.currentTool, pen);
    EXPECT_EQ(generator.currentOperationKey, "0000FF");
    EXPECT_THAT(generator.currentKeys, ElementsAre("#0000FF_Pen"));
    EXPECT_THAT(generator.allKeys, ElementsAre("#FF0000_Pen", "#0000FF_Pen"));
    // What the loop leaves behind after its last group: the representative is that group's first
    // shape, not the last one drawn, the previous pointer leads to the group before, and the next
    // one is null because nothing follows.
    EXPECT_EQ(generator.representativeShape, blue);
    EXPECT_EQ(generator.previousGroupShape, red);
    EXPECT_EQ(generator.nextGroupShape, nullptr);

    // The first group of another loop has the key and tool of the current
    // operation: it continues it instead of opening one more.
    generator.shapes = {lastBlue};
    // generateGCode() keeps the records, key and tool of the loop before it. The blue line's 50 mm
    // are therefore added to the last record: 100 + 50 = 150.
    ASSERT_EQ(generator.generateGCode(), rv::gcode::GCodeGenerator::kDone);
    ASSERT_EQ(generator.operations.size(), 2u);
    EXPECT_NEAR(generator.operations[1].drawnDistance, 150.0, 1e-4);
}

TEST_F(LoopOnDrawing, ToolParametersOfThePass)
{
    // Without a tool: the settings' heights and feeds, a vertical pen, no paper surface.
    generator.settings.zEngage = 1.5f;
    generator.settings.penLift = 6.0f;
    generator.settings.zFeedrate = 900.0;
    generator.settings.xyFeedrate = 2500.0;
    const rvsvgcore::ToolParams plain = generator.toolParamsForPass();
    EXPECT_EQ(plain.zEngage, 1.5f);
    EXPECT_EQ(plain.zTravel, 6.0f);
    EXPECT_EQ(plain.zFeed, 900.0);
    EXPECT_EQ(plain.xyFeed, 2500.0);
    EXPECT_FALSE(plain.enableLeadInOut);
    EXPECT_EQ(plain.leadAngle, 90.0f);
    // NaN marks the missing surface. It is unequal even to itself, so EXPECT_EQ could not check
    // it.
    EXPECT_TRUE(std::isnan(plain.canvasZ));
    EXPECT_EQ(plain.approachAbovePaper, 0.0f);

    rv::tools::RvTool *brush = library.addTool(QStringLiteral("Brush"));
    brush->setEnableLeadInOut(true);
    brush->setLeadAngle(45.0f);
    brush->setApproachAbovePaper(2.0f);
    brush->setEnableTwoStageLift(true);
    // The tool's own values, read before a machine is involved. The assertion that follows makes
    // sure lead-in and two-stage lift are on, so finding them off later is the work of
    // toolParamsForPass().
    const rvsvgcore::ToolParams own = brush->toToolParams();
    ASSERT_TRUE(own.enableLeadInOut && own.enableTwoStageLift);
    generator.currentTool = brush;
    for (int machine : {2, 4, 11}) {
        SCOPED_TRACE(machine);
        // The machine configuration is all that changes between rounds, so the outcome follows
        // from it. Machine 2 keeps the tool's slanted lead; 4 and 11 force 90 degrees, no approach
        // height and no two-stage lift, while engage height and feed still come from the tool.
        generator.settings.machineConfig = rv::settings::createPlotterConfig(machine);
        const rvsvgcore::ToolParams params = generator.toolParamsForPass();
        const bool vertical = machine != 2;
        EXPECT_EQ(params.enableLeadInOut, !vertical);
        EXPECT_EQ(params.leadAngle, vertical ? 90.0f : own.leadAngle);
        EXPECT_EQ(params.approachAbovePaper, vertical ? 0.0f : own.approachAbovePaper);
        EXPECT_EQ(params.enableTwoStageLift, !vertical);
        EXPECT_EQ(params.zEngage, own.zEngage);
        EXPECT_EQ(params.xyFeed, own.xyFeed);
    }
}

TEST_F(LoopOnDrawing, PassConfigurationOfTheMachine)
{
    rv::gcode::GenerationSettings &s = generator.settings;
    // Refers to the configuration held by the settings, so the values written here reach
    // toolPassConfig(). The numbers and axis names differ from one another, so two swapped fields
    // would show.
    rv::settings::PlotterConfig &machine = *s.machineConfig;
    machine.zEscapeHeight = 7.5f;
    machine.axis1 = "A";
    machine.axis2 = "B";
    machine.axis3 = "W";
    machine.refillPositionX = 12.0f;
    machine.refillPositionY = 34.0f;
    machine.hasRefillPosition = true;
    machine.parkMovesUseSecondAxis = false;
    machine.zFeedrateCap = 1200;
    s.rapidMode = 1;
    s.penDebounce = true;
    // The order is xMin, xMax, yMax, yMin, as the checks on drawBounds show: the upper Y comes
    // before the lower one.
    generator.mediaBox = {10.0f, 190.0f, 90.0f, 5.0f};

    struct Case
    {
        std::int32_t machineType;
        bool rotary;
        rvsvgcore::XYPoint offset;
    };
    // The egg machine draws about the paper's centre (300 × 200).
    for (const Case &c : {Case {2, false, {0.0f, 0.0f}}, Case {4, true, {-150.0f, -100.0f}}}) {
        SCOPED_TRACE(c.machineType);
        s.machineType = c.machineType;
        // The two flags are switched together with the machine type, while the values in machine
        // stay the same for both cases.
        generator.rotaryDegrees = generator.rotaryWrap = c.rotary;
        const rvsvgcore::ToolPassConfig config = generator.toolPassConfig();
        EXPECT_EQ(config.rapidMode, 1);
        EXPECT_TRUE(config.dwellAfterPenMove);
        EXPECT_EQ(config.machineSafeZ, 7.5f);
        EXPECT_EQ(config.paperWidth, 300.0f);
        EXPECT_EQ(config.paperHeight, 200.0f);
        EXPECT_EQ(config.xAxisName + config.yAxisName + config.zAxisName, "ABW");
        EXPECT_EQ(config.drawOffset.x, c.offset.x);
        EXPECT_EQ(config.drawOffset.y, c.offset.y);
        // The offset of the egg machine is minus half the paper, (-150, -100), and it moves both
        // boxes. The drawing box goes from 10..190 to -140..40 in x and from 5..90 to -95..-10 in
        // y; the travel box goes from 0..400 to -150..250 in x.
        EXPECT_EQ(config.drawBounds.xMin, 10.0f + c.offset.x);
        EXPECT_EQ(config.drawBounds.xMax, 190.0f + c.offset.x);
        EXPECT_EQ(config.drawBounds.yMax, 90.0f + c.offset.y);
        EXPECT_EQ(config.drawBounds.yMin, 5.0f + c.offset.y);
        EXPECT_EQ(config.travelBounds.xMin, c.offset.x);
        EXPECT_EQ(config.travelBounds.xMax, 400.0f + c.offset.x);
        EXPECT_EQ(config.travelBounds.yMax, 300.0f + c.offset.y);
        EXPECT_EQ(config.travelBounds.yMin, c.offset.y);
        // The park position is passed on without the offset: it stays at (12, 34) in both cases,
        // unlike the two boxes.
        EXPECT_EQ(config.parkPosition.x, 12.0f);
        EXPECT_EQ(config.parkPosition.y, 34.0f);
        EXPECT_TRUE(config.parkPosition.present);
        EXPECT_FALSE(config.parkUsesY);
        EXPECT_EQ(config.wrapEnabled, c.rotary);
        EXPECT_EQ(config.wrapAxisIsX, c.rotary);
        EXPECT_EQ(config.zFeedLimit, 1200.0);
    }
}
