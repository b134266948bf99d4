#include "gcode/estimator/GCodeTimeEstimator.h"
#include "gcodecore/gcode/GCodeLexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace rv::gcode;

namespace {

constexpr double kPi = std::numbers::pi;

// Round numbers: XY at most 500 mm/s, Z at most 10 mm/s, every acceleration 1000.
MachineProfile testProfile(double timeScale = 1.0)
{
    MachineProfile p;
    p.x = {true, 30000, 1000, 1000, std::nullopt};
    p.y = {true, 30000, 1000, 1000, std::nullopt};
    p.z = {true, 600, 1000, 1000, std::nullopt};
    p.junctionDeviation = 0.01;
    p.timeScale = timeScale;
    return p;
}

struct Estimated
{
    GCodeTimeEstimator estimator;
    TimeEstimate result;

    explicit Estimated(const std::string &program, double timeScale = 1.0)
        : estimator(testProfile(timeScale), "; M")
    {
        estimator.addText(program);
        result = estimator.estimate();
    }
};

std::string point(double x, double y)
{
    char text[96];
    std::snprintf(text, sizeof text, "X%.9f Y%.9f", x, y);
    return text;
}

// Two 20 mm strokes at 6000 mm/min, the first at 45 degrees, the second turned by `turn` degrees.
std::string turnProgram(double turnDegrees, const std::string &prefix = {})
{
    const double a0 = kPi / 4;
    const double a1 = a0 - turnDegrees * kPi / 180;
    const double x0 = 20 * std::cos(a0);
    const double y0 = 20 * std::sin(a0);
    return prefix + "G1 " + point(x0, y0) + " F6000\nG1 "
        + point(x0 + 20 * std::cos(a1), y0 + 20 * std::sin(a1)) + "\n";
}

EstimatorMove move(MoveKind kind, Vec3 start, Vec3 end, double radius)
{
    EstimatorMove m;
    m.kind = kind;
    m.start = start;
    m.end = end;
    m.radius = radius;
    return m;
}

}  // namespace

TEST(GCodeTimeEstimatorInterpreter, LinesGiveMovesAsTheirWordsSay)
{
    struct Case
    {
        const char *program;
        std::size_t moves;
        Vec3 position;
    };
    const Case cases[] = {
        {"X5 Y5\n", 0, {0, 0, 0}},  // no motion code yet
        {"G10 L2 P1 X5\nG0 X0\n", 1, {5, 0, 0}},  // work X 0 under G54 is machine X 5
        {"G10 L2 P7 X5\nG0 X0\n", 1, {0, 0, 0}},
        {"G10 L2 P2 Y3\nG55 G0 Y1\n", 1, {0, 4, 0}},
        {"G10 L2 P1 X5\nG53 G0 X1\n", 1, {1, 0, 0}},  // machine coordinates
        {"G28.3 X7 Y8\n", 0, {7, 8, 0}},
        {"G91\nG0 X1\nG53 G0 X1\n", 2, {2, 0, 0}},  // relative: G53 changes nothing
        {"G0 (one (two X9) X8) X3\n", 1, {3, 0, 0}},  // nested comment
        {"G0 (unclosed X9\n", 0, {0, 0, 0}},
        {"G0 X1 ; X9\n", 1, {1, 0, 0}},
        {"g0 x4\n", 1, {4, 0, 0}},
        {"G0 X 4 Y\t2\n", 1, {4, 2, 0}},  // blanks after the letter
        {"G0X10Y2\n", 1, {10, 2, 0}},  // compact words are not hexadecimal numbers
        {"N10 T1 S300 Q G0 X1 Xnan\n", 1, {1, 0, 0}},
        {"G0 X1\r\n", 1, {1, 0, 0}},
        {"G17 G21 G94 G0 X1 Y1 Z1\n\n\nG1 X2 F100\n", 2, {2, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        GCodeTimeEstimator estimator(testProfile(), "; M");
        estimator.addText(c.program);
        EXPECT_EQ(estimator.moves().size(), c.moves);
        EXPECT_EQ(estimator.state().position, c.position);
    }
}

TEST(GCodeTimeEstimatorInterpreter, StopsDwellsAndOrdinaryG10)
{
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G1 X5 F100 M0\n");
    EXPECT_TRUE(estimator.moves().empty());
    EXPECT_EQ(estimator.state().motionMode, 1);
    EXPECT_EQ(estimator.state().feed, 0.0);  // the stop line's F is not taken
    EXPECT_EQ(estimator.state().programStops, 1);

    // G10 without L2 and P is an ordinary line of the modal motion.
    estimator.addText("F200\nG10 L20 P1 X5\nG4 P2\nG4\n");
    ASSERT_EQ(estimator.moves().size(), 3u);
    EXPECT_EQ(estimator.moves()[0].kind, LinearFeed);
    EXPECT_EQ(estimator.moves()[0].end.x, 5.0);
    EXPECT_EQ(estimator.moves()[0].feed, 200.0);
    EXPECT_EQ(estimator.moves()[1].kind, Dwell);
    EXPECT_EQ(estimator.moves()[1].dwell, 2.0);
    EXPECT_EQ(estimator.moves()[2].dwell, 0.0);
    EXPECT_EQ(estimator.moves()[2].start, estimator.moves()[2].end);
    EXPECT_EQ(estimator.state().dwells, 2);
}

TEST(GCodeTimeEstimatorInterpreter, AtMostThirtyTwoWordsCount)
{
    std::string words = "G0";
    for (int i = 0; i < 30; ++i)
        words += " Y1";
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText(words + " X5\n");  // 32nd word
    estimator.addText(words + " Y2 X7\n");  // 33rd word ignored
    EXPECT_EQ(estimator.state().position, (Vec3 {5, 2, 0}));
}

TEST(GCodeTimeEstimatorInterpreter, AccelCommentsSetOverrides)
{
    struct Case
    {
        const char *line;
        Vec3 accel;
    };
    const Case cases[] = {
        {"(AccelXY: 5)", {10, 10, 0}},  // raised to at least 10
        {"(AccelZ: 800)", {0, 0, 800}},
        {"(AccelX: 1500)", {1500, 0, 0}},
        {"(Accel Y:\t900)", {0, 900, 0}},  // one blank after "Accel"
        {"(Accel: 700)", {700, 700, 0}},  // no designator: X and Y
        {"(AccelX 300)", {0, 0, 0}},  // no colon
        {"(AccelX: none) (accelY: 300)", {0, 0, 0}},
        {"(AccelX: 100 AccelY: 200)", {100, 200, 0}},
        {"G1 X1 F60 (AccelZ: 50)", {0, 0, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        GCodeTimeEstimator estimator(testProfile(), "");
        estimator.addText(c.line + std::string("\n"));
        EXPECT_EQ(estimator.state().accelOverride, c.accel);
    }
}

TEST(GCodeTimeEstimatorGeometry, ArcLengths)
{
    const Vec3 origin;
    const Vec3 ten {10, 0, 0};
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromRadius(origin, ten, 5), 5 * kPi, 1e-9);
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromRadius(origin, ten, -5), 5 * kPi, 1e-9);
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromRadius(origin, ten, 10), 10 * kPi / 3, 1e-9);
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromRadius(origin, ten, -10), 50 * kPi / 3, 1e-9);
    EXPECT_NEAR(
        GCodeTimeEstimator::arcLengthFromRadius(origin, ten, 2), 5 * kPi, 1e-9);  // R below half the chord
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromRadius(origin, {10, 0, 3}, 5), 15.9918764, 1e-6);  // helix
    EXPECT_EQ(GCodeTimeEstimator::arcLengthFromRadius(origin, {0, 0, 3}, 5), 0.0);

    const Vec3 east {10, 0, 0};
    const Vec3 north {0, 10, 0};
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromCenter(east, north, -10, 0, false), 5 * kPi, 1e-9);
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromCenter(east, north, -10, 0, true), 15 * kPi, 1e-9);
    EXPECT_NEAR(GCodeTimeEstimator::arcLengthFromCenter(east, {-10, 0, 0}, -10, 0, true), 10 * kPi, 1e-9);
    EXPECT_NEAR(
        GCodeTimeEstimator::arcLengthFromCenter(east, east, -5, 0, true), 10 * kPi, 1e-9);  // full turn
    EXPECT_EQ(GCodeTimeEstimator::arcLengthFromCenter(east, north, 0, 0, true), 0.0);
}

TEST(GCodeTimeEstimatorGeometry, ArcWordsChooseTheLength)
{
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G2 X10 Y0 R5 F100\nG3 X10 Y0 I-5 J0\nG2 X20 Y0\nG3 X20 Y0 Z3 I5\n");
    const std::vector<EstimatorMove> &moves = estimator.moves();
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_NEAR(moves[0].length, 5 * kPi, 1e-9);
    EXPECT_EQ(moves[0].radius, 5.0);
    EXPECT_NEAR(moves[1].length, 10 * kPi, 1e-9);  // ends where it starts: a full circle
    EXPECT_EQ(moves[2].length, 10.0);  // no R, I, J or K: straight
    EXPECT_EQ(moves[2].radius, 0.0);
    EXPECT_NEAR(moves[3].length, std::hypot(10 * kPi, 3), 1e-9);
    EXPECT_EQ(moves[3].radius, 5.0);
    // The helix's climb is not planar distance.
    EXPECT_NEAR(estimator.state().planarDistance, 5 * kPi + 10 * kPi + 10 + 10 * kPi, 1e-9);
    EXPECT_EQ(estimator.state().arcMoves, 4);
}

TEST(GCodeTimeEstimatorGeometry, PlanarDistanceCountsRotaryAxesNotZ)
{
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G0 X3 Y4 Z7\nG1 X6 A4 F100\nG1 B2\n");
    EXPECT_NEAR(estimator.state().planarDistance, 5 + 5 + 2, 1e-12);
    EXPECT_NEAR(estimator.state().pathLength, std::sqrt(74.0) + 3, 1e-12);
}

TEST(GCodeTimeEstimatorGeometry, Directions)
{
    struct Case
    {
        EstimatorMove move;
        Vec3 entry;
        Vec3 exit;
    };
    const double r3 = std::sqrt(3.0);
    const Case cases[] = {
        {move(LinearFeed, {0, 0, 0}, {3, 4, 0}, 0), {0.6, 0.8, 0}, {0.6, 0.8, 0}},
        {move(Rapid, {1, 1, 1}, {1, 1, 1}, 0), {0, 0, 0}, {0, 0, 0}},
        // Half circles over the top (clockwise) and under (counter-clockwise).
        {move(ClockwiseArc, {-1, 0, 0}, {1, 0, 0}, 1), {0, 1, 0}, {0, -1, 0}},
        {move(CounterClockwiseArc, {-1, 0, 0}, {1, 0, 0}, 1), {0, -1, 0}, {0, 1, 0}},
        // Radius 2 over a chord of 2: the centre lies below, on the shorter arc's side.
        {move(ClockwiseArc, {0, 0, 0}, {2, 0, 0}, 2), {r3 / 2, 0.5, 0}, {r3 / 2, -0.5, 0}},
    };
    for (const Case &c : cases) {
        const Vec3 entry = GCodeTimeEstimator::entryDirection(c.move);
        const Vec3 exit = GCodeTimeEstimator::exitDirection(c.move);
        EXPECT_NEAR(entry.x, c.entry.x, 1e-12);
        EXPECT_NEAR(entry.y, c.entry.y, 1e-12);
        EXPECT_NEAR(entry.z, c.entry.z, 1e-12);
        EXPECT_NEAR(exit.x, c.exit.x, 1e-12);
        EXPECT_NEAR(exit.y, c.exit.y, 1e-12);
    }
}

TEST(GCodeTimeEstimatorPlanner, TrapezoidAndTriangleTimes)
{
    struct Case
    {
        double length, speed, accel, entry, exit, time;
    };
    const Case cases[] = {
        {0, 100, 1000, 0, 0, 0},
        {10, 5, 0, 0, 0, 2},  // no acceleration: length over speed
        {100, 100, 1000, 0, 0, 1.1},  // 5 mm ramps at both ends
        {1, 100, 1000, 0, 0, 2 * std::sqrt(1000.0) / 1000},  // never reaches the speed
        {100, 100, 1000, 200, 0, 1.05},  // entry above the speed counts as the speed
        {1, 100, 1000, 20, 0, (std::sqrt(1200.0) - 20) / 1000 + std::sqrt(1200.0) / 1000},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(GCodeTimeEstimator::moveTime(c.length, c.speed, c.accel, c.entry, c.exit), c.time, 1e-12);
}

TEST(GCodeTimeEstimatorPlanner, WholeProgramTimes)
{
    struct Case
    {
        const char *name;
        std::string program;
        double feed, rapid, total;
    };
    // Junction between an X and a Y stroke: sqrt(1000 * 0.01 * 2 / (1 - 0)).
    const double corner = std::sqrt(20.0);
    const double cornered = 0.1 + (100 - 5 - 4.99) / 100 + (100 - corner) / 1000;
    const double cap = std::sqrt(16 * 1000 * 2 * std::sqrt(2 * 0.002));  // tight arc never reaches 100 mm/s
    const Case cases[] = {
        {"one stroke", "G1 X100 F6000\n", 1.1, 0, 1.1},
        {"collinear halves flow through", "G1 X50 F6000\nG1 X100\n", 1.1, 0, 1.1},
        // Without an F word: the top speed, 500 mm/s, is never reached in 100 mm.
        {"feed before any F", "G1 X100\n", 2 * std::sqrt(0.1), 0, 2 * std::sqrt(0.1)},
        {"override slows", "(AccelX: 500)\nG1 X100 F6000\n", 1.2, 0, 1.2},
        {"override above the machine's is ignored", "(AccelX: 2000)\nG1 X100 F6000\n", 1.1, 0, 1.1},
        // The axis change costs stopping instead of turning, less the 46 ms credit.
        {"right angle", "G1 X100 F6000\nG1 Y100\n", 2 * cornered, 0,
            2 * cornered + 2 * (1.1 - cornered) - 0.046},
        {"rapid, slowest axis decides", "G0 X300 Y50\n", 0, 1.1, 1.1},
        {"short rapid", "G0 X100\n", 0, 2 * std::sqrt(0.1), 2 * std::sqrt(0.1)},
        {"Z rapid", "G0 Z5\n", 0, 0.02 + 4.9 / 10, 0.02 + 4.9 / 10},
        {"tight half circle", "G2 X2 Y0 I1 J0 F6000\n", 2 * cap / 1000 + (kPi - cap * cap / 1000) / cap, 0,
            2 * cap / 1000 + (kPi - cap * cap / 1000) / cap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Estimated run(c.program);
        EXPECT_NEAR(run.result.feedTime, c.feed, 1e-9);
        EXPECT_NEAR(run.result.rapidTime, c.rapid, 1e-9);
        EXPECT_NEAR(run.result.totalTime, c.total, 1e-9);
    }
}

TEST(GCodeTimeEstimatorPlanner, DominantAxisTiesGoToZThenY)
{
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G1 X1 Y1 Z1 F100\nG1 X2 Y2\nG1 X4 Y3\nG4 P1\n");
    const MotionPlan plan = estimator.planMotion();
    EXPECT_EQ(plan.dominantAxis, (std::vector<DominantAxis> {AxisZ, AxisY, AxisX, AxisX}));
    EXPECT_EQ(plan.moveSpeed[3], 0.0);
    EXPECT_EQ(plan.junctionCos[3], -1.0);  // next to a dwell
    EXPECT_EQ(plan.junctionSpeed[3], 0.0);
    EXPECT_EQ(plan.junctionSpeed.size(), 5u);
}

// Its end points coincide, but a full circle moves on X and Y, not on Z.
TEST(GCodeTimeEstimatorPlanner, FullCircleIsPlanarMotion)
{
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G0 X10 Y0\nG2 X10 Y0 I-5 J0 F600\nG2 X10 Y0 Z4 I-5 J0\n");
    const MotionPlan plan = estimator.planMotion();
    EXPECT_EQ(plan.dominantAxis, (std::vector<DominantAxis> {AxisX, AxisY, AxisY}));
}

TEST(GCodeTimeEstimatorPenalties, CornerPenaltyByTurnAndAcceleration)
{
    struct Case
    {
        double turn;
        const char *prefix;
        double milliseconds;  // 20 mm strokes: the length factor is 1
    };
    const Case cases[] = {
        {4, "", 0},  // nearly straight
        {90, "", 43.3}, {52.5, "", 44.3 + 0.5 * (35.0 - 44.3)},
        {27.5, "", 0.5 * 31.3},  // between the 25 row (0) and the 30 row
        {20, "", 0}, {119, "", 37.5 / 15}, {120, "", 0}, {150, "", 0},
        {90, "(AccelXY: 500)\n", 41.1},  // slower machines pay more in this row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turn);
        Estimated run(turnProgram(c.turn, c.prefix));
        EXPECT_NEAR(run.result.cornerTime, c.milliseconds / 1000, 1e-9);
    }
}

TEST(GCodeTimeEstimatorPenalties, CornerNeedsDiagonalStrokesOfNoZ)
{
    // An X stroke turning into a diagonal one is no corner of the table.
    Estimated straightAxis("G1 X20 F6000\nG1 X30 Y10\n");
    EXPECT_EQ(straightAxis.result.cornerTime, 0.0);
    // Long strokes weigh up to 5^0.7, short ones down to 0.1^0.7.
    Estimated longStrokes("G1 X200 Y200 F6000\nG1 X400 Y0\n");
    EXPECT_NEAR(longStrokes.result.cornerTime, 0.0433 * std::pow(5.0, 0.7), 1e-9);
    Estimated shortStrokes("G1 X0.1 Y0.1 F6000\nG1 X0.2 Y0\n");
    EXPECT_NEAR(shortStrokes.result.cornerTime, 0.0433 * std::pow(0.1, 0.7), 1e-9);
    // A diagonal stroke that climbs more than it travels is led by Z: no corner.
    Estimated climbing("G1 X2 Y2 Z5 F6000\nG1 X4 Y0\n");
    EXPECT_EQ(climbing.result.cornerTime, 0.0);
}

TEST(GCodeTimeEstimatorPenalties, ShortStrokesAfterPenDown)
{
    struct Case
    {
        const char *name;
        const char *program;
        double penalty;
    };
    const Case cases[] = {
        {"2 mm at 25000", "G0 Z5\nG1 Z0 F600\nG1 X2 F25000\nG1 Z5 F600\n", 0.0135},
        {"4 mm", "G0 Z5\nG1 Z0 F600\nG1 X4 F25000\nG1 Z5 F600\n", 0},
        {"2.5 mm", "G0 Z5\nG1 Z0 F600\nG1 X2.5 F25000\nG1 Z5 F600\n", 0.01875},
        {"3.9 mm", "G0 Z5\nG1 Z0 F600\nG1 X3.9 F25000\nG1 Z5 F600\n", 0.01485},
        {"slow stroke", "G0 Z5\nG1 Z0 F600\nG1 X2 F1000\nG1 Z5 F600\n", 0.0135 * 80 / 7.4},
        {"log-interpolated feed", "G0 Z5\nG1 Z0 F600\nG1 X2 F300\nG1 Z5 F600\n", 0.0135 * 39.17518766731085},
        {"stroke after a lift only", "G1 Z5 F600\nG1 X2 F25000\nG1 Z0 F600\n", 0},
        // The 1 mm pen-up stretch drawn with G1 before the second pen-down adds the lead term.
        {"lead",
            "G0 Z5\nG1 Z0 F600\nG1 X2 F25000\nG1 Z5 F600\nG1 X3 F25000\nG1 Z0 F600\nG1 X5 F25000\nG1 Z5 "
            "F600\n",
            0.027 + 0.0205 * std::sqrt(2.0)},
        {"no lead after a rapid",
            "G0 Z5\nG1 Z0 F600\nG1 X2 F25000\nG1 Z5 F600\nG0 X3\nG1 Z0 F600\nG1 X5 F25000\nG1 Z5 F600\n",
            0.027},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Estimated run(c.program);
        EXPECT_NEAR(run.result.shortStrokeTime, c.penalty, 1e-9);
    }
}

TEST(GCodeTimeEstimatorPenalties, ShortStrokeStopsAtBothZMoves)
{
    const std::string shortStroke = "G0 Z5\nG1 Z0 F600\nG1 X2 F25000\nG1 Z5 F600\n";
    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText(shortStroke);
    ASSERT_GT(estimator.planMotion().junctionSpeed[2], 0.0);  // the turn from Z into X flows at first
    const TimeEstimate stopped = estimator.estimate();
    EXPECT_NEAR(stopped.shortStrokeTime, 0.0135, 1e-12);
    // Every move now starts and ends at rest.
    const double down = GCodeTimeEstimator::moveTime(5, 10, 1000, 0, 0);
    const double stroke = GCodeTimeEstimator::moveTime(2, std::sqrt(16 * 1000 * 2.0), 1000, 0, 0);
    EXPECT_NEAR(stopped.feedTime, 2 * down + stroke, 1e-12);

    // A 4 mm stroke costs nothing and keeps its flowing junctions.
    Estimated longStroke("G0 Z5\nG1 Z0 F600\nG1 X4 F25000\nG1 Z5 F600\n");
    EXPECT_EQ(longStroke.result.shortStrokeTime, 0.0);
    const double longAtRest
        = 2 * down + GCodeTimeEstimator::moveTime(4, std::sqrt(16 * 1000 * 4.0), 1000, 0, 0);
    EXPECT_LT(longStroke.result.feedTime, longAtRest - 1e-6);
}

TEST(GCodeTimeEstimatorTotals, DwellsAreNotScaled)
{
    Estimated run("G1 X100 F6000\nG4 P2\nG4 P-5\n", 1.012);
    EXPECT_NEAR(run.result.totalTime, 1.012 * 1.1 + 2, 1e-12);
    EXPECT_EQ(run.result.dwellTime, 2.0);  // a negative pause counts as none
}

TEST(GCodeTimeEstimatorTotals, SectionsStartAtMarkers)
{
    struct Case
    {
        const char *name;
        const char *program;
        std::vector<double> sections;
    };
    const Case cases[] = {
        {"one per operation", "; M\nG1 X100 F6000\n; M\nG1 X200\n", {1.05, 1.05}},  // flowing through
        {"two markers without a move between", "; M\n; M\nG1 X100 F6000\n", {0, 1.1}},
        {"marker after the last move", "G1 X100 F6000\n; M\n", {}},
        {"marker behind code", "G1 X100 F6000 ; M\n", {1.1}},
        {"the first section starts with the program", "G1 X100 F6000\n; M\nG1 X200\n", {2.1}},
        {"no marker", "G1 X100 F6000\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Estimated run(c.program);
        ASSERT_EQ(run.result.sectionTimes.size(), c.sections.size());
        for (std::size_t k = 0; k < c.sections.size(); ++k)
            EXPECT_NEAR(run.result.sectionTimes[k], c.sections[k], 1e-12);
    }
}

TEST(GCodeTimeEstimatorTotals, SectionsShareThePenaltiesAndAddUpToTheTotal)
{
    Estimated run("; M\nG1 X100 F6000\n; M\nG1 Y100\n", 1.012);
    ASSERT_EQ(run.result.sectionTimes.size(), 2u);
    const double penalties = run.result.axisChangeTime;
    ASSERT_LT(penalties, 0.0);
    EXPECT_NEAR(run.result.sectionTimes[0], run.result.feedTime / 2 * 1.012 + penalties / 2, 1e-12);
    EXPECT_NEAR(run.result.sectionTimes[0] + run.result.sectionTimes[1], run.result.totalTime, 1e-12);

    // Stops forced by a short stroke are timed in the section that holds them.
    Estimated stroke("; M\nG1 X100 F6000\n; M\nG0 Z5\nG1 Z0 F600\nG1 X102 F25000\nG1 Z5 F600\n");
    ASSERT_EQ(stroke.result.sectionTimes.size(), 2u);
    const TimeEstimate &r = stroke.result;
    EXPECT_NEAR(r.sectionTimes[0], 1.1 + 1.1 / (r.feedTime + r.rapidTime) * r.shortStrokeTime, 1e-12);
    EXPECT_NEAR(
        stroke.result.sectionTimes[0] + stroke.result.sectionTimes[1], stroke.result.totalTime, 1e-12);

    // The same when the stroke lies in an earlier section: its stops are not
    // pushed into the last one. Section 1 is timed entirely at rest: a Z rapid
    // (0.51 s), pen down and up (0.51 s each) and a 2 mm triangle to 44.7 mm/s.
    Estimated early("; M\nG0 Z5\nG1 Z0 F600\nG1 X2 F25000\nG1 Z5 F600\n; M\nG0 X50\n");
    ASSERT_EQ(early.result.sectionTimes.size(), 2u);
    const double first = 3 * 0.51 + 2 * std::sqrt(2.0 / 1000);
    const double second = 2 * std::sqrt(48.0 / 1000);
    const double share = 0.0135 / (first + second);
    EXPECT_NEAR(early.result.sectionTimes[0], first * (1 + share), 1e-12);
    EXPECT_NEAR(early.result.sectionTimes[1], second * (1 + share), 1e-12);
}

TEST(GCodeTimeEstimatorTotals, EmptyInputAndCaching)
{
    GCodeTimeEstimator empty(testProfile(), "; M");
    empty.addText("; M\n(comment)\nG21\n");
    const TimeEstimate none = empty.estimate();
    EXPECT_EQ(none.totalTime, 0.0);
    EXPECT_TRUE(none.sectionTimes.empty());

    GCodeTimeEstimator estimator(testProfile(), "");
    estimator.addText("G1 X100 F6000\n");
    const double first = estimator.estimate().totalTime;
    estimator.addText("G1 X500\n");  // too late: ignored
    EXPECT_EQ(estimator.state().linearMoves, 1);
    EXPECT_EQ(estimator.estimate().totalTime, first);
}

namespace {

// Pen-downs with short and long strokes, stretches drawn between them, lifts by
// rapid and by feed, arcs, dwells, announced accelerations and sections. With
// `feedOnly`, as on a machine that never moves rapidly: no rapid and no dwell,
// so no junction is passed at rest.
std::string mixedProgram(unsigned seed, int strokes, bool feedOnly = false)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string program;
    char line[160];
    double x = 10;
    double y = 10;
    for (int s = 0; s < strokes; ++s) {
        if (s % 40 == 0)
            program += "; M\n";
        if (s % 17 == 0)
            program += unit(random) < 0.5 ? "(AccelXY: 600)\n" : "(AccelX: 1500)\n";
        const double pick = unit(random);
        if (pick < 0.6 && !feedOnly) {
            std::snprintf(line, sizeof line, "G0 X%.4f Y%.4f\n", x, y);
            program += line;
        } else if (pick < 0.8 || feedOnly) {
            std::snprintf(line, sizeof line, "G1 X%.4f Y%.4f F4000\n", x, y);  // drawn while up
            program += line;
        }
        program += "G1 Z0 F600\n";
        const int steps = 1 + static_cast<int>(unit(random) * 5);
        for (int k = 0; k < steps; ++k) {
            x += (unit(random) - 0.3) * (unit(random) < 0.5 ? 1.5 : 12.0);
            y += (unit(random) - 0.3) * 3.0;
            if (unit(random) < 0.15)
                std::snprintf(line, sizeof line, "G%d X%.4f Y%.4f R%.3f F%d\n", unit(random) < 0.5 ? 2 : 3, x,
                    y, 3.0 + 20 * unit(random), 1000 + static_cast<int>(unit(random) * 20000));
            else
                std::snprintf(line, sizeof line, "G1 X%.4f Y%.4f F%d\n", x, y,
                    500 + static_cast<int>(unit(random) * 24000));
            program += line;
        }
        if (unit(random) < 0.05 && !feedOnly)
            program += "G4 P0.2\n";
        program += unit(random) < 0.7 && !feedOnly ? "G0 Z5\n" : "G1 Z5 F600\n";
    }
    return program;
}

}  // namespace

// Planning in pieces gives exactly the estimate of planning the whole program at once.
TEST(GCodeTimeEstimatorTotals, PiecesAgreeWithTheWholeProgram)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const bool feedOnly = seed > 3;
        const std::string program = mixedProgram(seed, 400, feedOnly);
        GCodeTimeEstimator whole(testProfile(1.012), "; M", GCodeTimeEstimator::kUnlimitedWindow);
        whole.addText(program);
        const TimeEstimate expected = whole.estimate();
        ASSERT_GT(expected.shortStrokeTime, 0.0);
        ASSERT_GT(expected.cornerTime, 0.0);
        ASSERT_NE(expected.axisChangeTime, 0.0);
        ASSERT_EQ(expected.dwellTime > 0.0, !feedOnly);
        ASSERT_EQ(expected.rapidTime > 0.0, !feedOnly);
        ASSERT_EQ(expected.sectionTimes.size(), 10u);
        for (const std::size_t window :
            {std::size_t {1}, std::size_t {2}, std::size_t {5}, std::size_t {64}}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", window " << window);
            GCodeTimeEstimator pieces(testProfile(1.012), "; M", window);
            // Fed a few lines at a time, as a run writes them.
            for (std::size_t at = 0; at < program.size();) {
                const std::size_t end = program.find('\n', std::min(program.size() - 1, at + 90)) + 1;
                pieces.addText(std::string_view(program).substr(at, end - at));
                at = end;
            }
            EXPECT_LT(pieces.moves().size(), program.size() / 20);
            const TimeEstimate got = pieces.estimate();
            EXPECT_EQ(got.totalTime, expected.totalTime);
            EXPECT_EQ(got.feedTime, expected.feedTime);
            EXPECT_EQ(got.rapidTime, expected.rapidTime);
            EXPECT_EQ(got.cornerTime, expected.cornerTime);
            EXPECT_EQ(got.axisChangeTime, expected.axisChangeTime);
            EXPECT_EQ(got.shortStrokeTime, expected.shortStrokeTime);
            EXPECT_EQ(got.dwellTime, expected.dwellTime);
            EXPECT_EQ(got.planarDistance, expected.planarDistance);
            EXPECT_EQ(got.sectionTimes, expected.sectionTimes);
        }
    }
}

// A line handed over with its words already read counts exactly as its text
// does, sections included, whether the marker is a comment or plain words.
TEST(GCodeTimeEstimatorTotals, ReadLinesAgreeWithTheirText)
{
    const std::string program = mixedProgram(7, 200) + "G0 X1\nG0 X2\n";
    for (const char *marker : {"; M", "G0 X"}) {
        SCOPED_TRACE(marker);
        GCodeTimeEstimator text(testProfile(), marker);
        text.addText(program);
        GCodeTimeEstimator read(testProfile(), marker);
        std::vector<GCodeTimeEstimator::Word> words;
        rvsvgcore::forEachLine(program, [&](std::string_view line) {
            // Lines with comments are read from their text, as a run hands them over.
            if (line.find_first_of(";(") != std::string_view::npos) {
                read.addLine(line);
                return;
            }
            words.clear();
            rvsvgcore::GCodeLexer lexer(line, {rvsvgcore::WordNumber::Prefix, true, true});
            for (rvsvgcore::GCodeToken token = lexer.next(); token.kind != rvsvgcore::GCodeToken::End;
                 token = lexer.next())
                words.push_back({token.letter, token.value});
            read.addReadLine(line, words);
        });
        const TimeEstimate expected = text.estimate();
        const TimeEstimate got = read.estimate();
        ASSERT_FALSE(expected.sectionTimes.empty());
        EXPECT_EQ(got.totalTime, expected.totalTime);
        EXPECT_EQ(got.sectionTimes, expected.sectionTimes);
    }
}
