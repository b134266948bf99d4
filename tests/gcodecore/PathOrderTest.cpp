#include <gtest/gtest.h>

#include "PathOrderReference.h"
#include "WorkingPathFixtures.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"
#include "gcodecore/paths/PathOrder.h"
#include "gcodecore/paths/PathOrderAssignment.h"
#include "gcodecore/paths/PathOrderImprovement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>

using namespace rvsvgcore;

namespace {

using Ids = std::vector<uint64_t>;
using Links = std::vector<int32_t>;

PathOrderOptions optionsFor(int32_t mode, bool allowReverse)
{
    PathOrderOptions options;
    options.mode = mode;
    options.allowReverse = allowReverse;
    return options;
}

std::vector<WorkingPath> ordered(std::vector<WorkingPath> paths, const PathOrderOptions &options)
{
    optimizePathOrder(paths, options);
    return paths;
}

// Short strokes to the right, one per x.
std::vector<WorkingPath> strokesAt(const std::vector<float> &xs)
{
    std::vector<Segment> segments;
    for (const float x : xs)
        segments.push_back({x, 0, x + 0.1f, 0});
    return pathsFrom(segments);
}

TEST(PathOrder, IsForwardLooksOnlyAtTheDirectionBit)
{
    EXPECT_TRUE(isForward(0));
    EXPECT_TRUE(isForward(2));
    EXPECT_FALSE(isForward(1));
    EXPECT_FALSE(isForward(3));
}

TEST(PathOrder, WrapDistanceGoesTheShorterWayRoundTheWrappingAxis)
{
    EXPECT_DOUBLE_EQ(wrapDistance({350, 0}, {10, 0}, 1, 0, 360), 20.0);
    EXPECT_DOUBLE_EQ(wrapDistance({350, 0}, {10, 0}, 0, 0, 360), 340.0);
    EXPECT_DOUBLE_EQ(wrapDistance({0, 350}, {0, 10}, 0, 0, 360), 20.0);
    EXPECT_DOUBLE_EQ(wrapDistance({0, 0}, {3, 4}, 1, 0, 0), 5.0);
}

TEST(PathOrder, ModeZeroOrOnePathChangesNothing)
{
    const auto three = pathsFrom({{10, 0, 11, 0}, {0, 0, 1, 0}, {5, 0, 6, 0}});
    EXPECT_EQ(pathIds(ordered(three, optionsFor(0, true))), Ids({0, 1, 2}));
    auto one = pathsFrom({{10, 0, 11, 0}});
    one[0].link = 1;
    EXPECT_EQ(pathLinks(ordered(one, optionsFor(2, true))), Links({1}));
}

TEST(PathOrder, GreedyOrderReplacesALongerIncomingOrder)
{
    const auto out = ordered(pathsFrom({{10, 0, 11, 0}, {0, 0, 1, 0}, {5, 0, 6, 0}}), optionsFor(2, false));
    EXPECT_EQ(pathIds(out), Ids({1, 2, 0}));
    EXPECT_EQ(pathLinks(out), Links({0, 0, 0}));
    EXPECT_DOUBLE_EQ(travelStats(out).travel, 8.0);
}

TEST(PathOrder, ReversalEntersAtTheNearerEnd)
{
    const auto out = ordered(pathsFrom({{5, 0, 1, 0}, {6, 0, 9, 0}}), optionsFor(2, true));
    EXPECT_EQ(pathIds(out), Ids({0, 1}));
    EXPECT_EQ(pathLinks(out), Links({1, 0}));
    EXPECT_DOUBLE_EQ(travelStats(out).travel, 1.0);
}

TEST(PathOrder, RunTakenFromItsFarEndIsReversedWhole)
{
    auto paths = pathsFrom({{15, 0, 10, 0}, {10, 0, 5, 0}, {20, 0, 21, 0}});
    paths[1].link = 2;
    paths[0].closed = true;  // a closed run of several paths may still be reversed
    OrderPassConfig config;
    config.allowReverse = true;
    greedyOrder(paths, config);
    EXPECT_EQ(pathIds(paths), Ids({1, 0, 2}));
    EXPECT_EQ(pathLinks(paths), Links({1, 3, 0}));
    EXPECT_TRUE(paths[1].closed);  // the flag stays with its path
}

TEST(PathOrder, SingleClosedPathIsEnteredOnlyAtItsEntry)
{
    auto paths = pathsFrom({{10, 0, 1, 0}, {20, 0, 21, 0}});
    paths[0].closed = true;
    OrderPassConfig config;
    config.allowReverse = true;
    greedyOrder(paths, config);
    EXPECT_EQ(pathIds(paths), Ids({0, 1}));
    EXPECT_EQ(pathLinks(paths), Links({0, 0}));
}

TEST(PathOrder, WithoutReversalDirectionBitsStay)
{
    auto paths = pathsFrom({{10, 0, 11, 0}, {0, 0, 1, 0}, {5, 0, 6, 0}, {3, 3, 2, 2}});
    paths[0].link = 1;
    paths[3].link = 1;
    for (const int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        for (const WorkingPath &p : ordered(paths, optionsFor(mode, false)))
            EXPECT_EQ(p.link, p.pointList == 0 || p.pointList == 3 ? 1 : 0);
    }
}

TEST(PathOrder, OrderNoCandidateBeatsStrictlyIsKept)
{
    // Path 0 is a loop drawn backwards: the plain greedy pass enters it at
    // its other, coinciding end and writes link 0, at the same travel.
    auto paths = pathsFrom({{0, 0, 0, 0}, {5, 0, 6, 0}});
    paths[0].link = 1;
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const auto out = ordered(paths, optionsFor(mode, true));
        EXPECT_EQ(pathIds(out), Ids({0, 1}));
        EXPECT_EQ(pathLinks(out), Links({1, 0}));
    }
    OrderPassConfig plain;
    plain.allowReverse = true;
    auto greedy = paths;
    greedyOrder(greedy, plain);
    EXPECT_EQ(pathLinks(greedy), Links({0, 0}));
}

TEST(PathOrder, ModeThreeAppliesTheWeightedPassEvenWhenItTravelsFarther)
{
    const auto incoming = strokesAt({-8, -2, 1, 4.5f});
    const auto out = ordered(incoming, optionsFor(3, false));
    // Ten cells of about 1.27 mm: from the origin's cell the stroke at 1 lies
    // in the 3 x 3 block; from there the ring two cells out holds 4.5, which
    // wins over -2 four cells away; then -2 and -8.
    EXPECT_EQ(pathIds(out), Ids({2, 3, 1, 0}));
    EXPECT_NEAR(travelStats(out).travel, 16.1, 1e-5);
    EXPECT_NEAR(travelStats(incoming).travel, 12.2, 1e-5);
    // The tournament keeps the shorter incoming order.
    EXPECT_EQ(pathIds(ordered(incoming, optionsFor(2, false))), Ids({0, 1, 2, 3}));
}

TEST(PathOrder, WrappedSearchCrossesTheSeam)
{
    std::vector<OrderNode> nodes {
        {0, {340, 0}, false, {341, 0}, false, 0, false},
        {1, {5, 0}, false, {6, 0}, false, 0, false},
    };
    EndpointGrid grid;
    grid.build(nodes, 1, false, 0.0f, 360.0f);
    const NodeHit nearest = findNearestNode(grid, {355, 0}, true);
    ASSERT_TRUE(nearest.found);
    EXPECT_EQ(nearest.node, 1U);
    EXPECT_FLOAT_EQ(nearest.distance2, 100.0f);
    const NodeHit weighted = findWeightedNode(grid, {355, 0}, 1, false, true, {0, 0}, 0.8f);
    ASSERT_TRUE(weighted.found);
    EXPECT_EQ(weighted.node, 1U);
    EXPECT_FLOAT_EQ(weighted.distance2, 100.0f);

    grid.build(nodes, 0, false, 0.0f, 360.0f);
    EXPECT_EQ(findNearestNode(grid, {355, 0}, true).node, 0U);
}

TEST(PathOrder, NearestSearchTakesTheLaterCandidateOnEqualDistance)
{
    std::vector<OrderNode> nodes {
        {0, {1, 0}, false, {2, 0}, false, 0, false},
        {1, {-1, 0}, false, {-2, 0}, false, 0, false},
    };
    EndpointGrid grid;
    grid.build(nodes, 0, false, 100.0f, 0.0f);  // one cell
    EXPECT_EQ(findNearestNode(grid, {0, 0}, true).node, 1U);
    grid.take(1);
    EXPECT_EQ(findNearestNode(grid, {0, 0}, true).node, 0U);
    grid.take(0);
    EXPECT_FALSE(findNearestNode(grid, {0, 0}, true).found);
}

TEST(PathOrder, CoincidingEndsAreTakenLatestFirstAndFarCellsFoundPastEmptyRings)
{
    // Identical strokes share one cell: every search ties, and the later stroke wins.
    std::vector<OrderNode> nodes;
    for (uint64_t i = 0; i < 5; ++i)
        nodes.push_back({i, {3, 3}, false, {4, 3}, false, 0, false});
    // Far off along x: an elongated grid with many empty rings in between.
    nodes.push_back({5, {900, 3}, false, {901, 3}, false, 0, false});
    for (const bool weighted : {false, true}) {
        SCOPED_TRACE(weighted ? "weighted" : "plain");
        EndpointGrid grid;
        grid.build(nodes, 0, true, 0.0f, 0.0f);
        Ids visits;
        for (NodeHit hit; (hit = weighted ? findWeightedNode(grid, {4, 3}, 1, true, true, {1, 0}, 0.8f)
                                          : findNearestNode(grid, {4, 3}, true))
                              .found;) {
            EXPECT_EQ(hit.atA, hit.node == 5) << hit.node;
            grid.take(hit.node);
            visits.push_back(hit.node);
        }
        EXPECT_EQ(visits, Ids({4, 3, 2, 1, 0, 5}));
    }
}

TEST(PathOrder, TravelStats)
{
    EXPECT_EQ(travelStats(pathsFrom({{0, 0, 1, 1}})).travel, 0.0);

    // Two lone strokes far apart: no cell has two values around it.
    const OrderStats apart = travelStats(pathsFrom({{0, 0, 0, 0}, {100, 100, 100, 100}}));
    EXPECT_NEAR(apart.travel, 100.0 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(apart.evenness, 0.0f);

    // Two clusters of six drawn one after the other: mean index distance
    // 7/3 within each, against 12/3 for random pairs.
    std::vector<Segment> clustered;
    for (int i = 0; i < 12; ++i) {
        const float at = i < 6 ? 0.0f : 100.0f;
        clustered.push_back({at, at, at, at});
    }
    EXPECT_NEAR(travelStats(pathsFrom(clustered)).evenness, 7.0 / 12.0, 1e-6);

    // Everything in one spot: the mean index distance exceeds N / 3, capped at 1.
    EXPECT_EQ(travelStats(pathsFrom({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})).evenness, 1.0f);
}

TEST(PathOrder, BuildOrderRunsFollowsJoinLinks)
{
    auto paths = pathsFrom({{0, 0, 1, 0}, {1, 0, 2, 0}, {5, 5, 6, 6}, {6, 6, 7, 7}});
    paths[0].link = 2;  // the first path always starts a run
    paths[0].endFlag = true;
    paths[1].link = 3;
    paths[1].startFlag = true;
    paths[3].link = 2;
    const auto runs = buildOrderRuns(paths);
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].firstPath, 0U);
    EXPECT_EQ(runs[0].pathCount, 2U);
    EXPECT_EQ(runs[0].entry, (OrderPoint {0, 0}));
    EXPECT_FALSE(runs[0].entryFlag);
    EXPECT_EQ(runs[0].exit, (OrderPoint {1, 0}));  // the reversed last path leaves at its start
    EXPECT_TRUE(runs[0].exitFlag);
    EXPECT_EQ(runs[1].firstPath, 2U);
    EXPECT_EQ(runs[1].pathCount, 2U);
}

std::vector<WorkingPath> randomStrokes(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(0.0f, 100.0f);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i) {
        const float x0 = x(random), y0 = x(random);
        segments.push_back({x0, y0, x0 + step(random), y0 + step(random)});
    }
    auto paths = pathsFrom(segments);
    for (std::size_t i = 3; i < paths.size(); i += 7)
        paths[i].link = 2;  // some joined runs
    return paths;
}

double squaredGapSum(const std::vector<WorkingPath> &paths)
{
    const auto runs = buildOrderRuns(paths);
    double sum = 0.0;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const double dx = double(runs[i].entry[0]) - runs[i - 1].exit[0];
        const double dy = double(runs[i].entry[1]) - runs[i - 1].exit[1];
        sum += dx * dx + dy * dy;
    }
    return sum;
}

// Runs stay whole: the sequence of (first id, length) per run is a permutation of the input's.
void expectRunsIntact(const std::vector<WorkingPath> &in, const std::vector<WorkingPath> &out)
{
    ASSERT_EQ(in.size(), out.size());
    auto runKeys = [](const std::vector<WorkingPath> &paths) {
        std::vector<std::vector<uint64_t>> keys;
        for (const OrderRun &run : buildOrderRuns(paths)) {
            std::vector<uint64_t> ids;
            for (uint64_t k = 0; k < run.pathCount; ++k)
                ids.push_back(paths[run.firstPath + k].pointList);
            std::sort(ids.begin(), ids.end());
            keys.push_back(ids);
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    EXPECT_EQ(runKeys(in), runKeys(out));
}

TEST(PathOrder, RefinementNeverLengthensTheSquaredGapsAndKeepsRuns)
{
    OrderPassConfig config;
    config.allowReverse = true;
    auto paths = randomStrokes(600, 11);
    greedyOrder(paths, config);
    const auto before = paths;
    refineOrder(paths, config);
    expectRunsIntact(before, paths);
    EXPECT_LE(squaredGapSum(paths), squaredGapSum(before) + 1e-6);
    // The refinement moves runs, never flips them.
    auto sortedById = [](std::vector<WorkingPath> p) {
        std::sort(p.begin(), p.end(), [](const auto &a, const auto &b) { return a.pointList < b.pointList; });
        return pathLinks(p);
    };
    EXPECT_EQ(sortedById(paths), sortedById(before));
}

TEST(PathOrder, RefinementIgnoresFewerThanFourRuns)
{
    auto paths = pathsFrom({{10, 0, 11, 0}, {0, 0, 1, 0}, {5, 0, 6, 0}, {6, 0, 7, 0}});
    paths[3].link = 2;
    const auto before = pathIds(paths);
    refineOrder(paths, OrderPassConfig {});
    EXPECT_EQ(pathIds(paths), before);
}

TEST(PathOrder, TournamentIsDeterministicAndKeepsRuns)
{
    const auto in = randomStrokes(800, 5);
    for (const int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const auto first = ordered(in, optionsFor(mode, true));
        const auto second = ordered(in, optionsFor(mode, true));
        EXPECT_EQ(pathIds(first), pathIds(second));
        EXPECT_EQ(pathLinks(first), pathLinks(second));
        expectRunsIntact(in, first);
        if (mode == 2) {
            EXPECT_LT(travelStats(first).travel, travelStats(in).travel);
        }
    }
}

// A first path marked as continuing has no path before it; once its run is
// moved, it continues the run placed before it, and the refinement moves the
// two as one. The plain transcription of the rules is the yardstick, so the
// local moves after the tournament are off.
TEST(PathOrder, AFirstPathMarkedContinuingJoinsTheRunPlacedBeforeIt)
{
    auto in = randomStrokes(3000, 21);
    in[0].link = 2;
    in[1].link = 3;
    for (const int32_t mode : {1, 2, 3}) {
        for (const bool allowReverse : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (allowReverse ? ", reversing" : ""));
            PathOrderOptions options = optionsFor(mode, allowReverse);
            options.improve = false;
            std::vector<WorkingPath> expected = in;
            reference::referenceOptimizePathOrder(expected, options);
            const auto actual = ordered(in, options);
            EXPECT_EQ(pathIds(actual), pathIds(expected));
            EXPECT_EQ(pathLinks(actual), pathLinks(expected));
        }
    }
}

// A cancel arriving at any moment of the run either leaves the paths as they
// were or comes too late to matter, never half an order (say the best of the
// candidates made so far). The tournament of this many paths runs on several
// threads.
TEST(PathOrder, AnOrderCancelledWhileRunningIsWholeOrUntouched)
{
    const auto in = randomStrokes(60000, 9);
    for (const int32_t mode : {1, 2, 3}) {
        PathOrderOptions options = optionsFor(mode, true);
        const auto started = std::chrono::steady_clock::now();
        const auto whole = ordered(in, options);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_NE(pathIds(whole), pathIds(in));
        // Cancels spread over the time a whole run takes, so that each part is hit.
        for (int tenth = 0; tenth <= 10; ++tenth) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", cancelled at " + std::to_string(tenth) + "/10");
            CancelFlag cancel {false};
            options.cancel = &cancel;
            std::vector<WorkingPath> paths = in;
            std::thread canceller([&cancel, wait = took * tenth / 10] {
                std::this_thread::sleep_for(wait);
                cancel.store(true);
            });
            optimizePathOrder(paths, options);
            canceller.join();
            const bool untouched = pathIds(paths) == pathIds(in) && pathLinks(paths) == pathLinks(in);
            const bool complete = pathIds(paths) == pathIds(whole) && pathLinks(paths) == pathLinks(whole);
            EXPECT_TRUE(untouched || complete);
        }
    }
}

// Strokes over 100 × 100 mm with a tenth closed loops (some closed shapes
// whose last point is not their first), then joined, so that the order holds
// runs of several paths and closed chains among single strokes.
std::vector<WorkingPath> joinedDrawing(int count, uint32_t seed, bool allowReverse)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(0.0f, 100.0f);
    std::uniform_real_distribution<float> step(-4.0f, 4.0f);
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i) {
        const float x0 = at(random), y0 = at(random);
        segments.push_back({x0, y0, x0 + step(random), y0 + step(random)});
    }
    auto paths = pathsFrom(segments);
    for (std::size_t i = 0; i < paths.size(); i += 10) {
        paths[i].closed = true;
        if (i % 20 == 0)
            paths[i].end = paths[i].start;
    }
    connectNearbyEnds(paths, {0.5f, allowReverse});
    return paths;
}

double modeScore(const std::vector<WorkingPath> &order, int32_t mode, double baselineTravel)
{
    const OrderStats stats = travelStats(order);
    if (mode == 2)
        return stats.travel;
    const double ratio = baselineTravel > 0.0 ? stats.travel / baselineTravel : 1.0;
    return ratio * std::max(0.05, 1.0 - double(stats.evenness));
}

// Every run of `out` is a run of `in`, drawn as it was (links and all) or,
// where reversal is allowed and the run is not a single closed path, turned
// whole: last path first, every direction bit flipped, all but the first
// continuing the path before.
void expectRunsWholeOrTurnedWhole(
    const std::vector<WorkingPath> &in, const std::vector<WorkingPath> &out, bool allowReverse)
{
    expectRunsIntact(in, out);
    std::map<uint64_t, OrderRun> runOfFirst;  // keyed by every id of the run
    for (const OrderRun &run : buildOrderRuns(in)) {
        for (uint64_t k = 0; k < run.pathCount; ++k)
            runOfFirst[in[run.firstPath + k].pointList] = run;
    }
    std::map<uint64_t, const WorkingPath *> byId;
    for (const WorkingPath &p : in)
        byId[p.pointList] = &p;
    for (const OrderRun &run : buildOrderRuns(out)) {
        const OrderRun &given = runOfFirst.at(out[run.firstPath].pointList);
        ASSERT_EQ(run.pathCount, given.pathCount);
        bool kept = true;
        for (uint64_t k = 0; k < run.pathCount; ++k) {
            const WorkingPath &p = out[run.firstPath + k];
            const WorkingPath &q = in[given.firstPath + k];
            kept = kept && p.pointList == q.pointList && p.link == q.link;
        }
        if (kept)
            continue;
        ASSERT_TRUE(allowReverse) << "run at " << run.firstPath << " turned without reversal";
        ASSERT_FALSE(run.pathCount == 1 && out[run.firstPath].closed) << "a closed path turned";
        for (uint64_t k = 0; k < run.pathCount; ++k) {
            const WorkingPath &p = out[run.firstPath + k];
            const WorkingPath &q = in[given.firstPath + given.pathCount - 1 - k];
            ASSERT_EQ(p.pointList, q.pointList);
            EXPECT_EQ(p.link, (isForward(q.link) ? 1 : 0) + (k == 0 ? 0 : 2)) << "path " << p.pointList;
        }
    }
}

// The local moves after the tournament against the tournament alone, on
// seeded drawings in every scored mode: the mode's score never rises, runs
// stay whole and turn only where allowed, and the same input gives the same
// order twice.
TEST(PathOrderImprovement, NeverRaisesTheModesScoreAndKeepsTheDirectionRules)
{
    struct Case
    {
        int strokes;
        uint32_t seed;
    };
    for (const Case c : {Case {12, 1}, Case {200, 2}, Case {2000, 3}, Case {6000, 4}}) {
        for (const int32_t mode : {1, 2}) {
            for (const bool allowReverse : {false, true}) {
                SCOPED_TRACE(std::to_string(c.strokes) + " strokes, mode " + std::to_string(mode)
                    + (allowReverse ? ", reversing" : ""));
                const auto in = joinedDrawing(c.strokes, c.seed, allowReverse);
                PathOrderOptions tournamentOnly = optionsFor(mode, allowReverse);
                tournamentOnly.improve = false;
                const auto winner = ordered(in, tournamentOnly);
                const auto improved = ordered(in, optionsFor(mode, allowReverse));
                const double baseline = travelStats(in).travel;
                EXPECT_LE(modeScore(improved, mode, baseline), modeScore(winner, mode, baseline));
                if (mode == 2 && c.strokes >= 2000) {
                    EXPECT_LT(travelStats(improved).travel, 0.85 * travelStats(winner).travel);
                }
                expectRunsWholeOrTurnedWhole(in, improved, allowReverse);
                const auto again = ordered(in, optionsFor(mode, allowReverse));
                EXPECT_EQ(pathIds(again), pathIds(improved));
                EXPECT_EQ(pathLinks(again), pathLinks(improved));
            }
        }
    }
}

// Pen-up moves from `paths[i]` to `paths[i + 1]` that cross a later one.
bool penUpMovesCross(const std::vector<WorkingPath> &paths)
{
    const auto side = [](const OrderPoint &p, const OrderPoint &q, const OrderPoint &r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    const auto exitOf = [](const WorkingPath &p) { return isForward(p.link) ? p.end : p.start; };
    const auto entryOf = [](const WorkingPath &p) { return isForward(p.link) ? p.start : p.end; };
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        const OrderPoint a = exitOf(paths[i]), b = entryOf(paths[i + 1]);
        for (std::size_t j = i + 2; j + 1 < paths.size(); ++j) {
            const OrderPoint c = exitOf(paths[j]), d = entryOf(paths[j + 1]);
            if (side(c, d, a) * side(c, d, b) < 0 && side(a, b, c) * side(a, b, d) < 0)
                return true;
        }
    }
    return false;
}

// Six dots, direction kept: the tournament's order ends with a jump from
// (8, 2) back to (0, 3) across its own move (4, 1) → (8, 3). Moving the far
// dot and its neighbour to the other end of the order uncrosses it.
TEST(PathOrderImprovement, LocalMovesRemoveACrossingTheTournamentLeft)
{
    const auto in
        = pathsFrom({{8, 2, 8, 2}, {9, 2, 9, 2}, {0, 3, 0, 3}, {8, 3, 8, 3}, {2, 2, 2, 2}, {4, 1, 4, 1}});
    PathOrderOptions tournamentOnly = optionsFor(2, false);
    tournamentOnly.improve = false;
    const auto winner = ordered(in, tournamentOnly);
    ASSERT_EQ(pathIds(winner), Ids({4, 5, 3, 1, 0, 2}));
    ASSERT_TRUE(penUpMovesCross(winner));
    std::vector<ImprovementRun> dots;
    for (const WorkingPath &p : winner)
        dots.push_back({p.start, p.end, false});
    RunOrderImprovement improvement(dots, false);
    improvement.improve(100);
    std::vector<PlacedRun> order;
    improvement.orderInto(order);
    std::vector<WorkingPath> improved;
    for (const PlacedRun &placed : order)
        improved.push_back(winner[placed.run]);
    EXPECT_EQ(pathIds(improved), Ids({1, 0, 3, 2, 4, 5}));
    EXPECT_FALSE(penUpMovesCross(improved));
    EXPECT_NEAR(improvement.travel(), 1.0 + 1.0 + 8.0 + 2.0 * std::sqrt(5.0), 1e-5);
}

// Scored by travel alone, the assignment order of the same dots is the
// shortest way through them, (0, 3) down to (4, 1), up to (8, 3) and on, or
// the same way back.
TEST(PathOrderImprovement, TravelAloneTakesTheShortestWayThroughTheDots)
{
    const auto in
        = pathsFrom({{8, 2, 8, 2}, {9, 2, 9, 2}, {0, 3, 0, 3}, {8, 3, 8, 3}, {2, 2, 2, 2}, {4, 1, 4, 1}});
    const auto out = ordered(in, optionsFor(2, false));
    Ids backwards = pathIds(out);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_TRUE(pathIds(out) == Ids({2, 4, 5, 3, 0, 1}) || backwards == Ids({2, 4, 5, 3, 0, 1}));
    EXPECT_NEAR(travelStats(out).travel, 4.0 * std::sqrt(5.0) + 2.0, 1e-5);
}

std::vector<uint32_t> assigned(const std::vector<ImprovementRun> &runs)
{
    std::vector<uint32_t> order;
    EXPECT_TRUE(assignmentOrder(runs, order));
    return order;
}

bool isPermutation(std::vector<uint32_t> order, std::size_t size)
{
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] != k)
            return false;
    }
    return order.size() == size;
}

// Strokes laid end to start along a line, given shuffled: every exit is a
// millimetre from the next stroke's entry, and the order follows the line.
TEST(PathOrderAssignment, FollowsStrokesLaidEndToStart)
{
    std::vector<uint32_t> along(200);
    std::iota(along.begin(), along.end(), 0U);
    std::shuffle(along.begin(), along.end(), std::mt19937(7));
    std::vector<ImprovementRun> runs;
    for (const uint32_t k : along)
        runs.push_back({{2.0f * float(k), 0.0f}, {2.0f * float(k) + 1.0f, 0.0f}, false});
    const std::vector<uint32_t> order = assigned(runs);
    ASSERT_EQ(order.size(), runs.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(along[order[k]], k);
}

// Crowded and awkward inputs: every run once, or no order at all when an
// end is not a number.
TEST(PathOrderAssignment, GivesEveryRunOnceOrNothing)
{
    std::vector<ImprovementRun> copies(20000, {{10.0f, 10.0f}, {20.0f, 15.0f}, false});
    EXPECT_TRUE(isPermutation(assigned(copies), copies.size()));
    std::vector<ImprovementRun> dots(3000, {{5.0f, 5.0f}, {5.0f, 5.0f}, false});
    dots[1000] = {{400.0f, 300.0f}, {400.0f, 300.0f}, false};  // far from every other
    EXPECT_TRUE(isPermutation(assigned(dots), dots.size()));
    std::vector<ImprovementRun> two {
        {{0.0f, 0.0f}, {1.0f, 0.0f}, false}, {{5.0f, 0.0f}, {6.0f, 0.0f}, false}};
    EXPECT_TRUE(isPermutation(assigned(two), 2));

    dots[7].exit = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    std::vector<uint32_t> order {1, 2};
    EXPECT_FALSE(assignmentOrder(dots, order));
    EXPECT_TRUE(order.empty());
}

}  // namespace
