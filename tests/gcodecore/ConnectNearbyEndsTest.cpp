/*
 * Runs connectNearbyEnds on small hand-built drawings, then on random and very wide ones, and
 * compares the order and links of the resulting paths. The joined helper takes the paths by value,
 * so a test still has its input for a second run. In a link, the value 2 says that the path
 * continues the one before it in the output, and the value 1 that it is run from end to start. The
 * last tests build a box tree from entries, query it by rectangle and compare the hits with a
 * plain scan.
 */
#include <gtest/gtest.h>

#include "WorkingPathFixtures.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"

#include <algorithm>
#include <random>

using namespace rvsvgcore;

namespace {

using Ids = std::vector<uint64_t>;
using Links = std::vector<int32_t>;

std::vector<WorkingPath> joined(
    std::vector<WorkingPath> paths, float tolerance = 0.3f, bool allowReverse = false)
{
    connectNearbyEnds(paths, {tolerance, allowReverse});
    return paths;
}

// Coordinates are compared exactly, without a tolerance, because two runs on equal input must give
// identical records.
bool sameRecord(const WorkingPath &a, const WorkingPath &b)
{
    return a.pointList == b.pointList && a.start == b.start && a.end == b.end && a.link == b.link
        && a.closed == b.closed && a.startFlag == b.startFlag && a.endFlag == b.endFlag;
}

TEST(ConnectNearbyEnds, OnePathOrNoToleranceLeavesPathsUntouched)
{
    // The preset link makes any rewrite visible: a path that is left alone must come back with its
    // 3.
    std::vector<WorkingPath> one = pathsFrom({{0, 0, 10, 0}});
    one[0].link = 3;
    EXPECT_EQ(pathLinks(joined(one)), Links({3}));

    std::vector<WorkingPath> two = pathsFrom({{0, 0, 10, 0}, {10, 0, 20, 0}});
    two[1].link = 1;
    // The strokes touch at (10, 0) and reversal is allowed, so the zero tolerance alone keeps them
    // apart.
    const auto out = joined(two, 0.0f, true);
    EXPECT_EQ(pathIds(out), Ids({0, 1}));
    EXPECT_EQ(pathLinks(out), Links({0, 1}));

    std::vector<WorkingPath> allClosed = pathsFrom({{0, 0, 0, 0}, {0.1f, 0, 0.1f, 0}});
    // Closed paths take no part in joining, so these two keep their links although they lie 0.1
    // apart.
    allClosed[0].closed = allClosed[1].closed = true;
    allClosed[1].link = 7;
    EXPECT_EQ(pathLinks(joined(allClosed)), Links({0, 7}));
}

TEST(ConnectNearbyEnds, JoinsOrderAndLinks)
{
    struct Case
    {
        const char *name;
        std::vector<Segment> segments;
        float tolerance;
        bool allowReverse;
        Ids order;
        // Indexed by place in the output, not by path id: links[1] belongs to the path order[1].
        Links links;
    };
    // In the first case path 0 ends 0.2 from the start of path 2, under 0.3, so path 2 moves up
    // behind it with link 2 and path 1 goes last. The comparison is strict: a gap of exactly 0.5
    // stays open at tolerance 0.5. Link 3 is 2 for joined plus 1 for reversed. In the last case
    // path 3 ends 0.1 short of path 1's start, so it is placed ahead of path 1, and the link 2
    // goes to path 1 as the later of the two.
    const std::vector<Case> cases {
        {"start just after an end follows it", {{0, 10, 10, 10}, {50, 50, 60, 50}, {10.2f, 10, 20, 10}}, 0.3f,
            false, {0, 2, 1}, {0, 2, 0}},
        {"a distance equal to the tolerance is not near", {{0, 10, 10, 10}, {10.5f, 10, 20, 10}}, 0.5f, false,
            {0, 1}, {0, 0}},
        {"two ends stay apart without reversal", {{0, 10, 10, 10}, {20, 10, 10.1f, 10}}, 0.3f, false, {0, 1},
            {0, 0}},
        {"two ends join by reversing the second", {{0, 10, 10, 10}, {20, 10, 10.1f, 10}}, 0.3f, true, {0, 1},
            {0, 3}},
        {"forward search of the first path",
            {{0, 0, 10, 0}, {0, 20, 10, 20}, {10.1f, 0, 20, 5}, {0, 40, 10, 40}, {0, 60, 10, 60}}, 0.3f,
            false, {0, 2, 1, 3, 4}, {0, 2, 0, 0, 0}},
        {"backward search links an end before a start",
            {{0, 0, 10, 0}, {0, 20, 10, 20}, {30, 0, 40, 5}, {-10, 20, -0.1f, 20}, {0, 60, 10, 60}}, 0.3f,
            false, {0, 3, 1, 2, 4}, {0, 0, 2, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = joined(pathsFrom(c.segments), c.tolerance, c.allowReverse);
        EXPECT_EQ(pathIds(out), c.order);
        EXPECT_EQ(pathLinks(out), c.links);
    }
}

TEST(ConnectNearbyEnds, LoneNearlyClosedPathIsMarkedClosedButItsListIsNot)
{
    // The first polyline ends 0.1 from its own start, and the second is too far away to offer a
    // join instead.
    ExtractionResult group = polylineGroup({{0, 0, 5, 5, 0.1f, 0}, {50, 50, 60, 50}});
    connectNearbyEnds(group.paths, {0.3f, false});
    ASSERT_EQ(group.paths.size(), 2U);
    EXPECT_TRUE(group.paths[0].closed);
    EXPECT_EQ(group.paths[0].link, 0);
    EXPECT_FALSE(group.paths[1].closed);
    // Code that reads the flag from the point list still sees an open polyline; the path record is
    // what carries the result.
    EXPECT_FALSE(group.pointLists[0].closed);
}

TEST(ConnectNearbyEnds, ClosedPathKeepsItsPlaceAndNeverJoins)
{
    // The closed point lies 0.1 from path 0's end and path 2 starts 0.2 from it. As a candidate
    // the point would be the nearer one, so the join of 0 to 2 shows that it was passed over.
    std::vector<WorkingPath> paths = pathsFrom({{0, 0, 10, 0}, {10.1f, 0, 10.1f, 0}, {10.2f, 0, 20, 0}});
    paths[1].closed = true;
    const auto out = joined(paths);
    EXPECT_EQ(pathIds(out), Ids({0, 2, 1}));
    EXPECT_EQ(pathLinks(out), Links({0, 2, 0}));
    EXPECT_TRUE(out[2].closed);
}

TEST(ConnectNearbyEnds, JoinToAnotherChainBeatsClosing)
{
    // Path 0's end is near its own start and near path 1's start.
    const auto out = joined(pathsFrom({{0, 0, 0.1f, 0}, {0.2f, 0, 10, 0}}));
    // Both gaps are about 0.1, so it is the preference for another chain that decides here, not
    // the distance.
    EXPECT_EQ(pathIds(out), Ids({0, 1}));
    EXPECT_EQ(pathLinks(out), Links({0, 2}));
    EXPECT_FALSE(out[0].closed);
    EXPECT_FALSE(out[1].closed);
}

TEST(ConnectNearbyEnds, LoopTakesNoFurtherJoins)
{
    // Path 0 closes on itself; path 1 ends near path 0's start but not near its end.
    const auto out = joined(pathsFrom({{0, 0, 0.1f, 0}, {-10, 0, -0.25f, 0}}));
    // Path 1 ends 0.25 from path 0's start, within the tolerance of 0.3, so an open path 0 could
    // have followed it. To path 0's end the gap is 0.35.
    EXPECT_EQ(pathIds(out), Ids({0, 1}));
    EXPECT_EQ(pathLinks(out), Links({0, 0}));
    EXPECT_TRUE(out[0].closed);
    EXPECT_FALSE(out[1].closed);
}

TEST(ConnectNearbyEnds, ChordSumDecidesCandidatesWithinOnePercentOfTolSquared)
{
    // Path 1 starts 0.125 from path 0's end, path 2 at the distance given;
    // tol² is 0.09, so the tie window is 0.0009.
    struct Case
    {
        const char *name;
        float secondOffset;
        float secondLength;
        Ids order;
    };
    // The window applies to squared distances. For 0.128 the difference is 0.016384 - 0.015625 =
    // 0.000759, inside 0.0009, so the longer chain may win. For 0.13 it is 0.0169 - 0.015625 =
    // 0.001275, outside the window, and the nearer path wins whatever its length.
    const std::vector<Case> cases {
        {"equal distance, longer chain wins", 0.125f, 8.0f, {0, 2, 1}},
        {"equal distance, equal chord sums keep the earlier id", 0.125f, 5.0f, {0, 1, 2}},
        {"farther within the window, longer chain wins", 0.128f, 8.0f, {0, 2, 1}},
        {"farther beyond the window never wins", 0.13f, 8.0f, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Path 1 is 5 long and runs along x. Path 2 rises from x = 10, straight above path 0's
        // end, so its offset is also its distance.
        const auto out = joined(pathsFrom({{0, 0, 10, 0}, {10.125f, 0, 15.125f, 0},
            {10, c.secondOffset, 10, c.secondOffset + c.secondLength}}));
        EXPECT_EQ(pathIds(out), c.order);
        EXPECT_EQ(pathLinks(out), Links({0, 2, 0}));
    }
}

TEST(ConnectNearbyEnds, EveryChainIsConsistentOnRandomInput)
{
    // A fixed seed repeats the same drawing from run to run. Strokes span at most 2 on each axis
    // in a field of 20 by 20, so ends crowd together.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(0.0f, 20.0f);
    std::vector<Segment> segments;
    for (int i = 0; i < 400; ++i) {
        const float x = coord(random), y = coord(random);
        segments.push_back({x, y, x + coord(random) / 10.0f, y + coord(random) / 10.0f});
    }
    const auto in = pathsFrom(segments);
    const auto out = joined(in, 0.3f, true);
    ASSERT_EQ(out.size(), in.size());
    // Sorted, the ids must be 0 to 399 without a gap, which rules out lost and repeated paths.
    Ids ids = pathIds(out);
    std::sort(ids.begin(), ids.end());
    for (uint64_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], i);
    // Each joined path starts within the tolerance of where the one before it ends.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if ((out[i].link & 2) == 0)
            continue;
        // A reversed path is left at its start and entered at its end, so the value 1 in the link
        // swaps the two points.
        const auto &exit = (out[i - 1].link & 1) ? out[i - 1].start : out[i - 1].end;
        const auto &entry = (out[i].link & 1) ? out[i].end : out[i].start;
        const float dx = exit[0] - entry[0], dy = exit[1] - entry[1];
        // 0.09 is the tolerance 0.3 squared, and the bound is strict as in the joining itself.
        EXPECT_LT(dx * dx + dy * dy, 0.09f);
    }
    // The result must depend on the input alone, so a second run has to match record by record.
    const auto again = joined(in, 0.3f, true);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), again.begin(), sameRecord));
}

TEST(ConnectNearbyEnds, PairsSpreadOverAWidePageAllJoin)
{
    // Pairs of 1 mm strokes that meet at a corner, one pair to each node of
    // a lattice 3.25 mm apart over a 1.3 m page, in shuffled places: millions
    // of index cells, far more than the small drawings sort. The first
    // strokes of the pairs come first, in lattice order; the second ones
    // after them, shuffled.
    constexpr std::size_t kSide = 400, kPairs = kSide * kSide;
    std::mt19937 random(11);
    // node[k] is the lattice node where pair k is drawn; second[k] is the place of its second
    // stroke among the second strokes.
    std::vector<std::size_t> node(kPairs), second(kPairs);
    for (std::size_t k = 0; k < kPairs; ++k)
        node[k] = second[k] = k;
    std::shuffle(node.begin(), node.end(), random);
    std::shuffle(second.begin(), second.end(), random);
    std::vector<Segment> segments(2 * kPairs);
    for (std::size_t k = 0; k < kPairs; ++k) {
        const float x = 3.25f * static_cast<float>(node[k] % kSide);
        const float y = 3.25f * static_cast<float>(node[k] / kSide);
        // The first stroke ends exactly where the second starts. The next node is 3.25 away, so
        // other strokes stay at least 2.25 from that corner and each pair has one possible join.
        segments[k] = {x, y, x + 1.0f, y};
        segments[kPairs + second[k]] = {x + 1.0f, y, x + 1.0f, y + 1.0f};
    }
    const auto out = joined(pathsFrom(segments));
    ASSERT_EQ(out.size(), segments.size());
    for (std::size_t k = 0; k < kPairs; ++k) {
        // With 160,000 pairs, a fatal check stops at the first wrong record instead of reporting
        // thousands.
        ASSERT_EQ(out[2 * k].pointList, k);
        ASSERT_EQ(out[2 * k].link, 0);
        ASSERT_EQ(out[2 * k + 1].pointList, kPairs + second[k]);
        ASSERT_EQ(out[2 * k + 1].link, 2);
    }
}

TEST(BoxTree, QueryReturnsExactlyTheOverlappingEntries)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    std::vector<BoxEntry> entries;
    for (uint64_t i = 0; i < 500; ++i) {
        const float x = coord(random), y = coord(random);
        entries.push_back({i, x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f});
    }
    entries.push_back({500, 10.0f, 10.0f, 10.0f, 10.0f});  // a point box touching the query edge
    const auto tree = buildBoxTree(entries);
    for (int q = 0; q < 50; ++q) {
        const float x = coord(random), y = coord(random);
        // The first query is the box from (5, 5) to (10, 10), whose corner meets the point entry
        // 500; the others are random boxes 6 wide.
        const float minX = q == 0 ? 5.0f : x - 3.0f, minY = q == 0 ? 5.0f : y - 3.0f;
        const float maxX = q == 0 ? 10.0f : x + 3.0f, maxY = q == 0 ? 10.0f : y + 3.0f;
        Ids found;
        queryBoxTree(*tree, minX, minY, maxX, maxY, found);
        // The query may report ids in any order and more than once, so they are sorted and made
        // unique before the comparison.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        Ids expected;
        for (const BoxEntry &e : entries) {
            // Boxes that merely touch count as overlapping, because a pair is ruled out by strict
            // comparisons.
            if (!(e.minX > maxX || minX > e.maxX || e.minY > maxY || minY > e.maxY))
                expected.push_back(e.id);
        }
        EXPECT_EQ(found, expected);
        if (q == 0) {
            EXPECT_NE(std::find(found.begin(), found.end(), 500U), found.end());
        }
    }
}

TEST(BoxTree, EmptyInputGivesAnEmptyLeaf)
{
    const auto tree = buildBoxTree({});
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->leaf);
    // An empty tree has its bounds inside out, with the minimum above the maximum.
    EXPECT_GT(tree->minX, tree->maxX);
    Ids found;
    queryBoxTree(*tree, -1e30f, -1e30f, 1e30f, 1e30f, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
