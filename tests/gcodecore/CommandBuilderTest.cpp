/*
 * Checks how strokes, given as cubics or polylines, become line and arc commands, first through
 * whole-stroke calls and then through single steps such as circle fitting, arc merging, flattening
 * and simplifying. Most curved inputs are cubics that nearly trace circles about the origin, so
 * the expected centre, radius and end points are known without running the code under test. Tables
 * of cases name each row in a trace, so a failure tells which row it came from. The tests share
 * only constants and pure helpers and do not depend on each other's order.
 */
#include <gtest/gtest.h>

#include "PointExpectations.h"
#include "gcodecore/gcode/CommandBuilder.h"
#include "gcodecore/paths/PolylineSimplify.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace rvsvgcore;

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The usual cubic approximation of a counter-clockwise circular arc of radius r
// about the origin, from angle `from` through `sweep` (degrees).
CubicSegment circularArcCubic(double r, double from, double sweep)
{
    const double a0 = from * kDegree;
    const double a1 = (from + sweep) * kDegree;
    // Handle length as a fraction of the radius, chosen so that the cubic's midpoint lies on the
    // circle. For 90° it is 4/3 · tan 22.5° ≈ 0.5523, so radius 10 from 0° gives (10, 0), (10,
    // 5.523), (5.523, 10), (0, 10). A negative sweep makes it negative and the curve turns
    // clockwise.
    const double k = 4.0 / 3.0 * std::tan(sweep * kDegree / 4.0);
    // The trigonometry stays in double and is rounded once, here. The end of a quarter still has x
    // near 6e-16 instead of 0, so computed points need a comparison with some slack.
    const auto point = [](double x, double y) { return CommandPoint {float(x), float(y), false}; };
    return {point(r * std::cos(a0), r * std::sin(a0)),
        point(r * (std::cos(a0) - k * std::sin(a0)), r * (std::sin(a0) + k * std::cos(a0))),
        point(r * (std::cos(a1) + k * std::sin(a1)), r * (std::sin(a1) - k * std::cos(a1))),
        point(r * std::cos(a1), r * std::sin(a1))};
}

// Lays the points out as x, y pairs, eight floats for one cubic, the form buildCommands takes. The
// third member of each point is lost.
std::vector<float> flat(const CubicSegment &segment)
{
    std::vector<float> points;
    for (const CommandPoint &p : segment) {
        points.push_back(p.x);
        points.push_back(p.y);
    }
    return points;
}

// Two arcs given the same angle at their join get bit-identical points there, because both
// evaluate the same expression. `clockwise` only sets the flag and never moves or swaps the
// points.
std::shared_ptr<ArcCommand> arcOnCircle(double r, double from, double to, bool clockwise = false)
{
    const CommandPoint start {
        float(r * std::cos(from * kDegree)), float(r * std::sin(from * kDegree)), false};
    const CommandPoint end {float(r * std::cos(to * kDegree)), float(r * std::sin(to * kDegree)), false};
    return std::make_shared<ArcCommand>(start, end, 0.0, 0.0, r, clockwise);
}

// Also true for an empty list, so a caller must check the size as well.
bool allLines(const CommandList &commands)
{
    return std::all_of(commands.begin(), commands.end(),
        [](const auto &command) { return command->kind == MetaCommand::kLine; });
}

// Constant because several tests read it; a test that needs other settings changes its own copy.
const SubdivisionParams kParams {0.01f, 0.01f, true, 18};

}  // namespace

TEST(BuildCommands, StraightStrokesBecomeOneLine)
{
    struct Case
    {
        const char *name;
        // Interleaved x, y. Read as cubics, a chain shares its joints: the second row has seven
        // points, four for the first cubic and three more for the next.
        std::vector<float> points;
        bool polyline;
    };
    const Case cases[] = {
        {"straight cubic", {0, 0, 3, 0, 6, 0, 10, 0}, false},
        {"chain of straight cubics", {0, 0, 1, 0, 2, 0, 3, 0, 5, 0, 7, 0, 10, 0}, false},
        {"three collinear points", {0, 0, 5, 0, 10, 0}, true},
        {"points within the tolerance", {0, 0, 5, 0.005f, 10, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandList commands = buildCommands(c.points, c.polyline, kParams, 0.01f);
        // An ASSERT because commands[0] is read next. Its failure leaves the whole test, so the
        // remaining rows do not run.
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0]->kind, MetaCommand::kLine);
        expectPoint(commands[0]->start(), 0, 0);
        expectPoint(commands[0]->end(), 10, 0);
    }
}

TEST(BuildCommands, PolylinesKeepCornersAndTurningPoints)
{
    struct Case
    {
        const char *name;
        std::vector<float> points;
        std::vector<std::pair<float, float>> expected;  // the points the lines join
    };
    // In the second row every point lies on y = 0, so distance from a common line cannot tell that
    // the stroke turns back at 10 and again at 5; three lines must remain. Two identical points
    // still give one line of zero length, while three give nothing.
    const Case cases[] = {
        {"corner beyond the tolerance", {0, 0, 5, 0.5f, 10, 0}, {{0, 0}, {5, 0.5f}, {10, 0}}},
        {"doubling back", {0, 0, 10, 0, 5, 0, 10, 0}, {{0, 0}, {10, 0}, {5, 0}, {10, 0}}},
        {"two identical points", {3, 3, 3, 3}, {{3, 3}, {3, 3}}},
        {"three identical points", {3, 3, 3, 3, 3, 3}, {}},
        {"too few points", {3, 3}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandList commands = buildCommands(c.points, true, kParams, 0.01f);
        // n joined points make n - 1 lines. The empty list is handled apart because 0 - 1 would
        // wrap round to a huge unsigned count.
        ASSERT_EQ(commands.size(), c.expected.empty() ? 0 : c.expected.size() - 1);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i]->kind, MetaCommand::kLine);
            expectPoint(commands[i]->start(), c.expected[i].first, c.expected[i].second);
            expectPoint(commands[i]->end(), c.expected[i + 1].first, c.expected[i + 1].second);
        }
    }
    // Three points are one short of a cubic, so the same kind of input that works as a polyline
    // yields no commands here.
    EXPECT_TRUE(buildCommands({0, 0, 1, 1, 2, 2}, false, kParams, 0.01f).empty());
}

// The cubic strays from its circle by at most about 0.027 % of the radius, here 0.0027, which
// leaves room within the 0.01 allowed for centre and radius.
TEST(BuildCommands, QuarterCircleBecomesOneMergedArc)
{
    const CubicSegment quarter = circularArcCubic(10.0, 0.0, 90.0);
    const CommandList commands = buildCommands(flat(quarter), false, kParams, 0.01f);
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_EQ(commands[0]->kind, MetaCommand::kArc);
    // The cast is unchecked; the assertion on the kind just above is what makes it valid.
    const auto &arc = static_cast<const ArcCommand &>(*commands[0]);
    expectPoint(arc.start(), 10, 0);
    expectPoint(arc.end(), 0, 10);
    EXPECT_NEAR(arc.centreX, 0.0, 0.01);
    EXPECT_NEAR(arc.centreY, 0.0, 0.01);
    EXPECT_NEAR(arc.radius, 10.0, 0.01);
    EXPECT_FALSE(arc.clockwise);
}

TEST(BuildCommands, WithoutCurvesOnlyLinesNearTheCurve)
{
    SubdivisionParams params = kParams;
    params.useCurves = false;
    params.precision = 0.05f;
    const CubicSegment quarter = circularArcCubic(10.0, 0.0, 90.0);
    const CommandList commands = buildCommands(flat(quarter), false, params, 0.01f);
    // Four equal chords over this quarter would each stray about 10 · (1 - cos 11.25°) ≈ 0.19 from
    // the arc at mid-span, well over the precision of 0.05.
    ASSERT_GT(commands.size(), 4u);
    EXPECT_TRUE(allLines(commands));
    expectPoint(commands.front()->start(), 10, 0);
    expectPoint(commands.back()->end(), 0, 10);
    // Exact equality is meant: a line has to start at the very x its predecessor ended at, not at
    // a recomputed value close to it.
    for (std::size_t i = 1; i < commands.size(); ++i)
        EXPECT_EQ(commands[i]->start().x, commands[i - 1]->end().x);
    for (const auto &command : commands)
        EXPECT_NEAR(std::hypot(command->end().x, command->end().y), 10.0, 0.01);
}

// Both cubics sweep 60° and differ only in size, so the two radii, 0.08 and 1, bracket the limit
// below which an arc gives way to a line. The small arc rises 0.08 · (1 - cos 30°) ≈ 0.0107 above
// its chord, slightly more than the 0.01 tolerance.
TEST(BuildCommands, TinyFittedRadiusBecomesALine)
{
    const CubicSegment small = circularArcCubic(0.08, 0.0, 60.0);
    const CommandList commands = buildCommands(flat(small), false, kParams, 0.01f);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->kind, MetaCommand::kLine);
    expectPoint(commands[0]->end(), small[3].x, small[3].y);

    const CommandList larger = buildCommands(flat(circularArcCubic(1.0, 0.0, 60.0)), false, kParams, 0.01f);
    ASSERT_EQ(larger.size(), 1u);
    EXPECT_EQ(larger[0]->kind, MetaCommand::kArc);
}

TEST(FitArcs, HalvesACubicTurningMoreThanAQuarter)
{
    const CubicSegment wide = circularArcCubic(2.0, 0.0, 120.0);
    CommandList commands;
    fitArcs(wide, 0, 18, commands, 0.01f, 0.01f);
    ASSERT_EQ(commands.size(), 2u);
    // The last point of the first half, which is the curve at parameter 0.5, here about (1,
    // 1.732). The arc must end on exactly these floats, so that the second half can begin there
    // without a gap.
    const CommandPoint middle = splitCubic(wide, 0.5f)[0][3];
    EXPECT_EQ(commands[0]->kind, MetaCommand::kArc);
    EXPECT_EQ(commands[0]->end().x, middle.x);
    EXPECT_EQ(commands[0]->end().y, middle.y);
    expectPoint(commands[1]->end(), wide[3].x, wide[3].y);

    CommandList narrow;
    fitArcs(circularArcCubic(10.0, 0.0, 80.0), 0, 18, narrow, 0.01f, 0.01f);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0]->kind, MetaCommand::kArc);
}

TEST(FitArcCandidate, FindsTheCircleAndItsTurn)
{
    // The arc runs from 10° to 70°, so neither end tangent is parallel to an axis.
    const ArcCandidate counterClockwise = fitArcCandidate(circularArcCubic(5.0, 10.0, 60.0));
    ASSERT_TRUE(counterClockwise.found);
    EXPECT_NEAR(counterClockwise.centreX, 0.0, 1e-3);
    EXPECT_NEAR(counterClockwise.centreY, 0.0, 1e-3);
    EXPECT_NEAR(counterClockwise.radius, 5.0, 1e-3);
    EXPECT_FALSE(counterClockwise.clockwise);

    // The same control points in reverse order trace the same curve backwards, so the circle stays
    // and only the turn changes.
    CubicSegment reversed = circularArcCubic(5.0, 10.0, 60.0);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(fitArcCandidate(reversed).clockwise);

    // Parallel end tangents: no circle.
    EXPECT_FALSE(fitArcCandidate({{{0, 0, false}, {0, 1, false}, {5, 1, false}, {5, 0, false}}}).found);
    // A vanishing start tangent is taken from inside the curve.
    const CubicSegment degenerate {{{10, 0, false}, {10, 0, false}, {3, 9, false}, {0, 10, false}}};
    // The first two control points coincide, so their difference gives no direction at the start.
    EXPECT_TRUE(fitArcCandidate(degenerate).found);
}

// The first curve has x = 3t and y = 3t(1 - t)(1 - 2t); its second derivative in y is 18(2t - 1),
// which changes sign at t = 0.5. A circular quarter bends one way throughout and has no such
// parameter.
TEST(InflectionParameters, FindsTheTurnOfAnSCurve)
{
    const std::vector<float> parameters
        = inflectionParameters({{{0, 0, false}, {1, 1, false}, {2, -1, false}, {3, 0, false}}});
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_FLOAT_EQ(parameters[0], 0.5f);
    EXPECT_TRUE(inflectionParameters(circularArcCubic(1.0, 0.0, 90.0)).empty());

    // The S-curve is fitted piece by piece: its inflection point is a command boundary.
    const CommandList commands
        = segmentCommands({{{0, 0, false}, {10, 10, false}, {20, -10, false}, {30, 0, false}}}, kParams);
    // The second curve is the first scaled by ten, so its inflection is at x = (0 + 3·10 + 3·20 +
    // 30) / 8 = 15 and y = 0. Some command has to end there, since one arc cannot bend both ways.
    const bool hasBoundaryAtMiddle = std::any_of(commands.begin(), commands.end(), [](const auto &command) {
        return std::fabs(command->end().x - 15.0f) < 1e-4f && std::fabs(command->end().y) < 1e-4f;
    });
    EXPECT_TRUE(hasBoundaryAtMiddle);
}

TEST(ArcRun, MergesArcsThatContinueOneCircle)
{
    CommandList output;
    ArcRun run(output);
    addArcToRun(run, arcOnCircle(10.0, 0.0, 30.0));
    addArcToRun(run, arcOnCircle(10.0, 30.0, 60.0));
    // 60° + 40° passes π/2 + 0.001: a new arc starts.
    addArcToRun(run, arcOnCircle(10.0, 60.0, 100.0));
    // The last run stays pending until it is flushed, so the output must not be read before this
    // call.
    flushArcRun(run);
    ASSERT_EQ(output.size(), 2u);
    const auto &merged = static_cast<const ArcCommand &>(*output[0]);
    expectPoint(merged.start(), 10, 0);
    expectPoint(merged.end(), float(10 * std::cos(60 * kDegree)), float(10 * std::sin(60 * kDegree)));
    EXPECT_NEAR(merged.centreX, 0.0, 1e-4);
    EXPECT_NEAR(merged.centreY, 0.0, 1e-4);
    EXPECT_NEAR(merged.radius, 10.0, 1e-4);
    EXPECT_FALSE(merged.clockwise);
    expectPoint(output[1]->start(), float(10 * std::cos(60 * kDegree)), float(10 * std::sin(60 * kDegree)));

    CommandList quarter;
    ArcRun quarterRun(quarter);
    // Three arcs of 30° add up to a full quarter, which the slack of 0.001 radians over π/2 still
    // admits even if rounding pushes the sum slightly above it.
    for (double from = 0.0; from < 90.0; from += 30.0)
        addArcToRun(quarterRun, arcOnCircle(10.0, from, from + 30.0));
    flushArcRun(quarterRun);
    ASSERT_EQ(quarter.size(), 1u);
    expectPoint(quarter[0]->end(), 0, 10);
}

TEST(ArcRun, KeepsArcsApartThatDoNotContinue)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<ArcCommand> second;
    };
    // Only the centre moves, by 0.02; end points, radius and turn still match, so nothing else can
    // keep the arcs apart in that row.
    auto shiftedCentre = arcOnCircle(10.0, 30.0, 60.0);
    shiftedCentre->centreX = 0.02;
    // Each row breaks one condition for merging. The gap of 0.01° at radius 10 is about 0.0017
    // long, and the other radius differs by 0.02.
    const Case cases[] = {
        {"other turn", arcOnCircle(10.0, 30.0, 60.0, true)},
        {"gap at the join", arcOnCircle(10.0, 30.01, 60.0)},
        {"other radius",
            std::make_shared<ArcCommand>(arcOnCircle(10.0, 30.0, 60.0)->startPoint,
                arcOnCircle(10.0, 30.0, 60.0)->endPoint, 0.0, 0.0, 10.02, false)},
        {"other centre", shiftedCentre},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandList output;
        ArcRun run(output);
        addArcToRun(run, arcOnCircle(10.0, 0.0, 30.0));
        addArcToRun(run, c.second);
        flushArcRun(run);
        EXPECT_EQ(output.size(), 2u);
    }

    // A line flushes the pending arcs ahead of itself.
    CommandList output;
    ArcRun run(output);
    addArcToRun(run, arcOnCircle(10.0, 0.0, 30.0));
    addArcToRun(run, std::make_shared<LineCommand>(CommandPoint {0, 0, false}, CommandPoint {1, 0, false}));
    // No flushArcRun call comes first: adding the line alone must put out the arc and then the
    // line, which keeps the drawing order.
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0]->kind, MetaCommand::kArc);
    EXPECT_EQ(output[1]->kind, MetaCommand::kLine);
}

// The input ends in arcs, so the second command appears only if the last run is written out when
// the list is exhausted. The lines end at (10, 0), exactly where the first arc starts.
TEST(CompactCommands, JoinsLineRunsAndArcRuns)
{
    const CommandList commands {
        std::make_shared<LineCommand>(CommandPoint {20, 0, false}, CommandPoint {15, 0, false}),
        std::make_shared<LineCommand>(CommandPoint {15, 0, false}, CommandPoint {10, 0, false}),
        arcOnCircle(10.0, 0.0, 30.0),
        arcOnCircle(10.0, 30.0, 60.0),
    };
    const CommandList compacted = compactCommands(commands, 0.01f);
    ASSERT_EQ(compacted.size(), 2u);
    EXPECT_EQ(compacted[0]->kind, MetaCommand::kLine);
    expectPoint(compacted[0]->start(), 20, 0);
    expectPoint(compacted[0]->end(), 10, 0);
    EXPECT_EQ(compacted[1]->kind, MetaCommand::kArc);
    expectPoint(compacted[1]->start(), 10, 0);
}

TEST(FlattenCubic, DrawsAClosedSingleCubicLoop)
{
    // Start and end coincide, so the chord has no length and cannot serve as a measure of
    // flatness; the curve must not collapse to a point. Only the start carries the flag.
    const CubicSegment loop {{{0, 0, true}, {10, 10, false}, {-10, 10, false}, {0, 0, false}}};
    const std::vector<CommandPoint> points = flattenCubic(loop, 16, 0.1f);
    ASSERT_GT(points.size(), 8u);
    expectPoint(points.front(), 0, 0, true);
    expectPoint(points.back(), 0, 0, false);
    float highest = 0.0f;
    for (const CommandPoint &p : points)
        highest = std::max(highest, p.y);
    // The height is 30t(1 - t), greatest at t = 0.5 with 7.5.
    EXPECT_NEAR(highest, 7.5f, 0.1f);
}

TEST(FlattenCubic, DropsPiecesBeyondTheDepthLimit)
{
    const CubicSegment curve = circularArcCubic(10.0, 0.0, 90.0);
    const std::vector<CommandPoint> none = flattenCubic(curve, 0, 0.01f);
    // Only the start point is left. A piece that is still too curved at the limit adds no point,
    // not even the end of the curve.
    ASSERT_EQ(none.size(), 1u);

    // Two halvings leave pieces of about 22.5°, which rise some 0.19 above their chords, far over
    // 0.0001, so each of them is dropped.
    const std::vector<CommandPoint> shallow = flattenCubic(curve, 2, 0.0001f);
    EXPECT_EQ(shallow.size(), 1u);

    // The heap-held stack of deep limits gives the same points.
    const std::vector<CommandPoint> fixedStack = flattenCubic(curve, 16, 0.01f);
    // The rise over the chord starts at 2.93 and shrinks about fourfold with each halving, passing
    // below 0.01 after five. Neither limit is reached, so the points must match exactly.
    const std::vector<CommandPoint> heapStack = flattenCubic(curve, 80, 0.01f);
    ASSERT_EQ(fixedStack.size(), heapStack.size());
    for (std::size_t i = 0; i < fixedStack.size(); ++i) {
        EXPECT_EQ(fixedStack[i].x, heapStack[i].x);
        EXPECT_EQ(fixedStack[i].y, heapStack[i].y);
    }
    expectPoint(fixedStack.back(), 0, 10);

    const std::vector<CommandPoint> straight
        = flattenCubic({{{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}}}, 16, 0.01f);
    // A straight cubic needs no inner points. The end comes out with its flag cleared although the
    // input had it set.
    ASSERT_EQ(straight.size(), 2u);
    expectPoint(straight[0], 0, 0, true);
    expectPoint(straight[1], 3, 0, false);
}

TEST(FlattenCubic, AWindowKeepsThePointsNearItAndTakesChordsFarOff)
{
    // A quarter of a 100 km circle; its middle passes through the window.
    const CubicSegment curve = circularArcCubic(100000.0, 0.0, 90.0);
    // Shifts the curve's middle, at about (70710.7, 70710.7), to about (110.7, 110.7), inside the
    // 300 by 300 window.
    const float transform[6] = {1.0f, 0.0f, 0.0f, 1.0f, -70600.0f, -70600.0f};
    const FlattenWindow window {transform, 0.0, 0.0, 300.0, 300.0, 1.0};
    // Chords that stray 0.05 from a radius of 100000 are about 200 long, so only a few points fall
    // in the window. Floats of this size near the window are 1/128 apart, still finer than the
    // tolerance.
    const std::vector<CommandPoint> full = flattenCubic(curve, 16, 0.05f);
    const std::vector<CommandPoint> windowed = flattenCubic(curve, 16, 0.05f, &window);

    const auto nearWindow = [](const std::vector<CommandPoint> &points) {
        std::vector<std::pair<float, float>> kept;
        for (const CommandPoint &p : points) {
            const float x = p.x - 70600.0f;
            const float y = p.y - 70600.0f;
            if (x >= -1.0f && x <= 301.0f && y >= -1.0f && y <= 301.0f)
                kept.emplace_back(p.x, p.y);
        }
        return kept;
    };
    // Without this check two empty lists would compare equal below and prove nothing.
    ASSERT_GE(nearWindow(full).size(), 2u);
    EXPECT_EQ(nearWindow(windowed), nearWindow(full));
    // Both ends lie far outside the window and must still be kept exactly, so that neighbouring
    // strokes stay joined.
    EXPECT_EQ(windowed.front().x, curve[0].x);
    EXPECT_EQ(windowed.back().y, curve[3].y);
    EXPECT_LT(windowed.size() * 10, full.size());
}

TEST(SimplifyPolyline, ClosedRuns)
{
    struct Case
    {
        const char *name;
        std::vector<CommandPoint> run;
        float tolerance;
        std::vector<std::pair<float, float>> expected;
    };
    // In closed runs the first and last points coincide, so distance must be measured from a point
    // instead of a line. The second loop lies wholly within 0.01, yet its farthest point, 0.005
    // away, is kept and 0.002 is dropped.
    const Case cases[] = {
        {"square loop", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.01f,
            {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"loop inside the tolerance", {{0, 0}, {0.002f, 0}, {0.005f, 0}, {0, 0}}, 0.01f,
            {{0, 0}, {0.005f, 0}, {0, 0}}},
        // Only the end strays, by less than 0.001: the run must still end.
        {"end stray", {{0, 0}, {0, 0}, {0.0005f, 0}}, 0.0001f, {{0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CommandPoint> out;
        // The range is half-open: the second pointer is one past the last point.
        simplifyPolyline(c.run.data(), c.run.data() + c.run.size(), out, c.tolerance);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            expectPoint(out[i], c.expected[i].first, c.expected[i].second);
    }
}
