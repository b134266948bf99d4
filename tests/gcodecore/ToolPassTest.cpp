#include <gtest/gtest.h>

#include "GCodeTestSupport.h"
#include "WorkingPathFixtures.h"
#include "gcodecore/gcode/ToolPass.h"

#include <cmath>
#include <sstream>
#include <vector>

using namespace rvsvgcore;
using namespace rvsvgcore::test;

namespace {

constexpr float kTolerance = 0.01f;

// The drawing area reaches 300 mm so long test lines stay inside; the default
// refill parks at x = 5 without a safe Z.
ToolPassConfig passConfig()
{
    ToolPassConfig c = paperConfig();
    c.drawBounds = {0.0f, 300.0f, 300.0f, 0.0f};
    c.parkPosition = {5.0f, 0.0f, true};
    return c;
}

RefillPlan byDistance(float distance)
{
    RefillPlan plan;
    plan.mode = 1;
    plan.refillDistance = distance;
    return plan;
}

ToolPassResult pass(const ExtractionResult &group, GCodeState &state, const RefillPlan &plan = {},
    bool split = false, const ToolPassConfig &config = passConfig())
{
    return generateToolPass(group, SubdivisionParams {}, plainPen(), config, plan, kTolerance, split, state);
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t countOf(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Per drawing line with a feed word: whether a refill came since the previous one.
std::vector<bool> refillBeforeEachFeedLine(const std::string &text)
{
    std::vector<bool> refills;
    bool seen = false;
    for (const std::string &line : linesOf(text)) {
        if (line == "; BEGINNING REFILL")
            seen = true;
        if (line.rfind("G1 X", 0) == 0 && line.ends_with(" F3000")) {
            refills.push_back(seen);
            seen = false;
        }
    }
    return refills;
}

}  // namespace

TEST(ToolPass, EmptyGroupWritesNothing)
{
    GCodeState state = stateAt(0, 0);
    for (const ExtractionResult &group : {ExtractionResult {}, polylineGroup({{5, 5}})}) {
        const ToolPassResult result = pass(group, state);
        EXPECT_EQ(result.text, "");
        EXPECT_EQ(result.drawnLength, 0.0);
        EXPECT_EQ(result.subpathCount, 0);
    }
}

TEST(ToolPass, ContinuingSubpathsKeepThePenDownAndGapsLiftIt)
{
    GCodeState state = stateAt(0, 0);
    const ToolPassResult result
        = pass(polylineGroup({{10, 10, 20, 10}, {20, 10, 20, 30}, {50, 50, 60, 50}}), state);
    EXPECT_EQ(result.text,
        "G0 X10 Y10\nG1 Z2 F500\nG1 X20 Y10 F3000\nG1 X20 Y30 F3000\n"
        "G0 Z5.5\nG0 X50 Y50\nG1 Z2 F500\nG1 X60 Y50 F3000\n");
    EXPECT_EQ(result.subpathCount, 3);
    EXPECT_DOUBLE_EQ(result.drawnLength, 40.0);
    // The pen stays down at the end of the pass.
    EXPECT_TRUE(state.penDown);
    EXPECT_FLOAT_EQ(state.position.x, 60.0f);
}

TEST(ToolPass, GapInsideASubpathRampsOutAndIn)
{
    const CommandList commands {
        std::make_shared<LineCommand>(CommandPoint {10, 10, false}, CommandPoint {20, 10, false}),
        std::make_shared<LineCommand>(CommandPoint {50, 50, false}, CommandPoint {60, 50, false})};
    ToolPassConfig config = passConfig();
    config.zFeedLimit = 100.0;
    GCodeState state = stateAt(10, 10);
    state.slowTouchdownPending = true;
    const GCodeBlock block = writeSubpathGCode(commands, 0, rampPen(), config, {}, kTolerance, state);
    // Only the first touchdown after a park is slowed.
    EXPECT_EQ(block.text,
        "G0 X6.5 Y10\nG1 X10 Y10 Z2 F100\nG1 X20 Y10 F3000\n"
        "G1 X23.5 Y10 Z5.5 F500\nG0 X50 Y50\nG0 X46.5 Y50\nG1 X50 Y50 Z2 F500\nG1 X60 Y50 F3000\n");
    EXPECT_FALSE(state.slowTouchdownPending);
}

TEST(ToolPass, SwitchesToWorkCoordinatesBeforeDrawing)
{
    GCodeState state;
    state.position = {10, 10, false};
    EXPECT_EQ(pass(polylineGroup({{10, 10, 20, 10}}), state).text, "G54\nG1 Z2 F500\nG1 X20 Y10 F3000\n");
    EXPECT_EQ(state.workOffset, 0);
}

TEST(ToolPass, DrawOffsetMovesEveryCommand)
{
    ToolPassConfig config = passConfig();
    config.drawOffset = {-50.0f, -50.0f};
    GCodeState state = stateAt(0, 0);
    EXPECT_EQ(pass(polylineGroup({{60, 60, 70, 60}}), state, {}, false, config).text,
        "G0 X10 Y10\nG1 Z2 F500\nG1 X20 Y10 F3000\n");
}

TEST(ToolPass, RefillByDistanceCutsTheLine)
{
    GCodeState state = stateAt(0, 0);
    const ToolPassResult result = pass(polylineGroup({{0, 0, 250, 0}}), state, byDistance(100.0f));
    EXPECT_EQ(result.text, readFixture("refill-by-distance.gcode"));
    EXPECT_EQ(result.refillCount, 2);
    EXPECT_DOUBLE_EQ(result.drawnLength, 250.0);
    EXPECT_NEAR(state.distanceSinceRefill, 50.0, 1e-4);
}

TEST(ToolPass, RefillByDistanceCarriesTheDistanceIn)
{
    GCodeState state = stateAt(0, 0);
    state.distanceSinceRefill = 30.0;
    const std::string text = pass(polylineGroup({{0, 0, 250, 0}}), state, byDistance(100.0f)).text;
    EXPECT_NE(text.find("G1 X70 Y0 F3000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 X170 Y0 F3000\n"), std::string::npos) << text;
    EXPECT_NEAR(state.distanceSinceRefill, 80.0, 1e-3);

    GCodeState exact = stateAt(0, 0);
    const ToolPassResult none = pass(polylineGroup({{0, 0, 100, 0}}), exact, byDistance(100.0f));
    EXPECT_EQ(none.refillCount, 0);
    EXPECT_DOUBLE_EQ(exact.distanceSinceRefill, 100.0);
}

TEST(ToolPass, CommandWithoutLengthIsNeverCut)
{
    const CommandList commands {
        std::make_shared<LineCommand>(CommandPoint {5, 5, false}, CommandPoint {5, 5, false})};
    GCodeState state = stateAt(5, 5);
    state.distanceSinceRefill = 100.5;  // a rounding past the refill distance
    const GCodeBlock block
        = writeSubpathGCode(commands, 0, plainPen(), passConfig(), byDistance(100.0f), kTolerance, state);
    EXPECT_EQ(block.text, "G1 Z2 F500\nG1 X5 Y5 F3000\n");
}

TEST(ToolPass, RefillAtTheEndOfALineWritesNoRest)
{
    GCodeState state = stateAt(0, 0);
    const std::string text = pass(polylineGroup({{0, 0, 200, 0}}), state, byDistance(100.0f)).text;
    EXPECT_EQ(countOf(text, "; BEGINNING REFILL"), 2u);
    EXPECT_EQ(countOf(text, "G1 X200 Y0 F3000\n"), 1u);
    EXPECT_TRUE(text.ends_with("G0 X200 Y0\nG1 Z2 F500\n")) << text;
}

TEST(ToolPass, RefillInsideAnArcKeepsDrawingTheArc)
{
    // A quarter circle of radius 50, about 78.5 mm long: cut at 30 and 60 mm.
    const CommandList commands {std::make_shared<ArcCommand>(
        CommandPoint {50, 0, false}, CommandPoint {0, 50, false}, 0.0, 0.0, 50.0, false)};
    GCodeState state = stateAt(50, 0);
    const GCodeBlock block
        = writeSubpathGCode(commands, 0, plainPen(), passConfig(), byDistance(30.0f), kTolerance, state);
    const std::vector<std::string> lines = linesOf(block.text);
    std::size_t arcs = 0;
    for (const std::string &line : lines) {
        EXPECT_NE(line.rfind("G1 X", 0), 0u) << "straight chord: " << line;
        if (line.rfind("G3 X", 0) == 0) {
            EXPECT_TRUE(line.ends_with(" R50 F3000")) << line;
            ++arcs;
        }
    }
    EXPECT_EQ(arcs, 3u);
    EXPECT_EQ(lines.back(), "G3 X0 Y50 R50 F3000");
    EXPECT_EQ(countOf(block.text, "; BEGINNING REFILL"), 2u);
}

TEST(ToolPass, RefillByStrokeCountBeforeEveryThirdSubpath)
{
    std::vector<std::vector<float>> strokes;
    for (int i = 0; i < 7; ++i)
        strokes.push_back({10.0f * i, 0.0f, 10.0f * i + 5.0f, 0.0f});
    RefillPlan plan;
    plan.mode = 2;
    plan.strokeInterval = 3;
    GCodeState state = stateAt(0, 0);
    const ToolPassResult result = pass(polylineGroup(strokes), state, plan);
    EXPECT_EQ(refillBeforeEachFeedLine(result.text),
        (std::vector<bool> {true, false, false, true, false, false, true}));
    EXPECT_EQ(state.strokeCount, 7u);
    EXPECT_EQ(result.refillCount, 3);
    // The refill comes between the travel back and the stroke's pen-down.
    EXPECT_NE(result.text.find("; END REFILL\nG0 X30 Y0\nG1 Z2 F500\nG1 X35 Y0 F3000\n"), std::string::npos)
        << result.text;

    plan.strokeInterval = 0;
    GCodeState never = stateAt(0, 0);
    EXPECT_EQ(pass(polylineGroup(strokes), never, plan).refillCount, 0);
    EXPECT_EQ(never.strokeCount, 0u);
}

// Handed over in pieces of whole strokes as it goes, with refills inside, a
// pass writes the same text and ends on the same state as in one piece.
TEST(ToolPass, TextHandedOverInPiecesIsTheWholeText)
{
    std::vector<std::vector<float>> strokes;
    for (int i = 0; i < 12'000; ++i) {
        const float x = static_cast<float>(i % 280);
        const float y = static_cast<float>((i * 7) % 290);
        strokes.push_back({x, y, x + 3.5f, y + 1.25f, x + 6.0f, y});
    }
    const ExtractionResult group = polylineGroup(strokes);
    GCodeState whole = stateAt(0, 0);
    const ToolPassResult expected = pass(group, whole, byDistance(700.0f));

    GCodeState pieced = stateAt(0, 0);
    std::vector<std::string> pieces;
    const ToolPassResult result
        = generateToolPass(group, SubdivisionParams {}, plainPen(), passConfig(), byDistance(700.0f),
            kTolerance, false, pieced, nullptr, [&pieces](std::string &text, WrittenLines &lines) {
                pieces.push_back(std::move(text));
                text.clear();
                lines.clear();
            });
    ASSERT_GE(pieces.size(), 3u);
    std::string joined;
    for (const std::string &piece : pieces) {
        EXPECT_GE(piece.size(), kPassPieceBytes);
        EXPECT_TRUE(piece.ends_with('\n'));
        joined += piece;
    }
    EXPECT_LT(result.text.size(), kPassPieceBytes);
    joined += result.text;
    EXPECT_EQ(joined, expected.text);
    EXPECT_GT(expected.refillCount, 10);
    EXPECT_EQ(result.refillCount, expected.refillCount);
    EXPECT_EQ(result.subpathCount, expected.subpathCount);
    EXPECT_EQ(result.drawnLength, expected.drawnLength);
    EXPECT_EQ(pieced.position.x, whole.position.x);
    EXPECT_EQ(pieced.position.y, whole.position.y);
    EXPECT_EQ(pieced.penDown, whole.penDown);
}

TEST(ToolPass, StrokeAtTheOldPointAfterAParkTravelsBackFirst)
{
    GCodeState state = stateAt(10, 10);
    writeRefillBlock({}, plainPen(), passConfig(), state);
    const std::string text = pass(polylineGroup({{10, 10, 20, 10}}), state).text;
    EXPECT_EQ(text, "G0 X10 Y10\nG1 Z2 F500\nG1 X20 Y10 F3000\n");
}

TEST(ToolPass, SplitLongMovesCutsLinesOnly)
{
    CommandList commands {
        std::make_shared<LineCommand>(CommandPoint {0, 0, false}, CommandPoint {30, 0, false}),
        std::make_shared<LineCommand>(CommandPoint {30, 0, false}, CommandPoint {30, 12.7f, false}),
        std::make_shared<ArcCommand>(
            CommandPoint {42.7f, 0, false}, CommandPoint {42.7f, 100, false}, 42.7, 50.0, 50.0, false)};
    splitLongMoves(commands, kLongMoveLimit);
    ASSERT_EQ(commands.size(), 5u);
    const float lengths[] = {12.7f, 12.7f, 4.6f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(commands[i]->length(), lengths[i], 1e-4);
    EXPECT_EQ(commands[3]->kind, MetaCommand::kLine);
    EXPECT_EQ(commands[4]->kind, MetaCommand::kArc);

    GCodeState state = stateAt(0, 0);
    const std::string text = pass(polylineGroup({{0, 0, 30, 0}}), state, {}, true).text;
    EXPECT_EQ(text, "G1 Z2 F500\nG1 X12.7 Y0 F3000\nG1 X25.4 Y0\nG1 X30 Y0\n");
}

TEST(ResolveRefillActions, IntervalsCountEventsFromZero)
{
    RefillPlan plan = byDistance(100.0f);
    plan.enableMacros = true;
    plan.hasPalette = true;
    plan.preRefillInterval = 2;
    plan.postRefillInterval = 3;
    plan.preRefill.count = 1;
    plan.postRefill.count = 1;
    plan.postRefill.text = "G1 X1\n";
    plan.paletteOffset = {7.0f, 8.0f};
    GCodeState state;
    state.distanceSinceRefill = 12.0;
    std::vector<bool> pre;
    std::vector<bool> post;
    for (int event = 0; event < 6; ++event) {
        const RefillActions actions = resolveRefillActions(plan, state);
        pre.push_back(actions.doPre);
        post.push_back(actions.doPost);
        EXPECT_EQ(actions.enabled, actions.doPre || actions.doPost);
        EXPECT_FALSE(actions.doRefill);
        EXPECT_FLOAT_EQ(actions.paletteOffset.x, 7.0f);
        EXPECT_EQ(actions.post.text, actions.doPost ? "G1 X1\n" : "");
    }
    EXPECT_EQ(pre, (std::vector<bool> {true, false, true, false, true, false}));
    EXPECT_EQ(post, (std::vector<bool> {true, false, false, true, false, false}));
    EXPECT_EQ(state.refillCount, 6u);
    EXPECT_EQ(state.postRefillCount, 6u);
    EXPECT_EQ(state.distanceSinceRefill, 0.0);
}

TEST(ResolveRefillActions, NothingRunsWithoutModeMacrosOrPalette)
{
    RefillPlan plan = byDistance(100.0f);
    plan.refill.count = 1;
    plan.hasPalette = true;
    GCodeState state;
    EXPECT_FALSE(resolveRefillActions(plan, state).enabled);  // macros off
    plan.enableMacros = true;
    EXPECT_TRUE(resolveRefillActions(plan, state).doRefill);
    plan.hasPalette = false;
    EXPECT_FALSE(resolveRefillActions(plan, state).doRefill);
    plan.hasPalette = true;
    plan.mode = 0;
    EXPECT_FALSE(resolveRefillActions(plan, state).doRefill);
    EXPECT_EQ(state.refillCount, 4u);
}
