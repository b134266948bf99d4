/*
 * Checks how later shapes cut away what they cover in earlier ones, in integer coordinates. Small
 * covers and targets test the single steps: deciding whether a cover may be subtracted piece by
 * piece, subtracting it, and clipping closed or open paths. The last test runs a large tangle
 * through both the pairwise and the grid walk, which must leave the same strokes in the same
 * order.
 */
#include <gtest/gtest.h>

#include "gcodecore/paths/ShapeCovering.h"

#include <algorithm>

using namespace rvsvgcore;

namespace {

// What extraction takes as one spot: 0.003 mm at 1000 units per millimetre.
constexpr int64_t kCoincidence = 3;

Path64 square(int64_t x, int64_t y, int64_t size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// An item made here is either a fill or a stroke, never both. The box is derived from the paths,
// so it is recomputed after they are moved in.
ClipItem item(Paths64 paths, bool fill, int32_t fillRule = kNonZero)
{
    ClipItem made;
    made.paths = std::move(paths);
    made.isFill = fill;
    made.isStroke = !fill;
    made.fillRule = fillRule;
    made.recomputeBox();
    return made;
}

// A ring and its hole plus `separate` squares apart from it and each other.
ClipItem ringAmongSquares(int separate)
{
    // Even-odd filling makes the inner square a hole. Its box lies within the outer one, the only
    // overlap here, as the other squares are 20 wide at steps of 30.
    Paths64 paths {square(0, 0, 100), square(30, 30, 40)};
    for (int k = 0; k < separate; ++k)
        paths.push_back(square(200 + 30 * k, 200, 20));
    return item(paths, true, kEvenOdd);
}

// Segments of all stroke items, each with its ends in ascending order, sorted.
std::vector<std::pair<Point64, Point64>> strokeSegments(const std::vector<ClipItem> &items)
{
    const auto less = [](const Point64 &a, const Point64 &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::vector<std::pair<Point64, Point64>> segments;
    for (const ClipItem &it : items) {
        if (!it.isStroke)
            continue;
        for (const Path64 &path : it.paths) {
            // Writing i + 1 < size() keeps an empty path from wrapping size() - 1 round. No
            // closing segment is added, since strokes are open paths.
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                auto segment = std::make_pair(path[i], path[i + 1]);
                // Ordering the ends, and sorting the list below, makes the result independent of
                // the direction and order in which a route emits its pieces; duplicates still
                // count.
                if (less(segment.second, segment.first))
                    std::swap(segment.first, segment.second);
                segments.push_back(segment);
            }
        }
    }
    std::sort(segments.begin(), segments.end(), [&](const auto &a, const auto &b) {
        return a.first != b.first ? less(a.first, b.first) : less(a.second, b.second);
    });
    return segments;
}

}  // namespace

TEST(CoverIsSeparable, OnlyFewButSomeOverlappingPathBoxesCount)
{
    struct Case
    {
        const char *name;
        ClipItem cover;
        bool separable;
    };
    // n paths form n(n - 1) / 2 pairs. Six give 15, and 1/15 = 0.067 is too many overlaps; seven
    // give 21, and 1/21 = 0.048 is below 0.05.
    const Case cases[] = {
        {"one path", item({square(0, 0, 10)}, true), true},
        {"ring and hole", ringAmongSquares(0), false},
        {"no overlap at all", item({square(0, 0, 10), square(20, 0, 10), square(40, 0, 10)}, true), false},
        {"1 of 15 pairs", ringAmongSquares(4), false},
        {"1 of 21 pairs", ringAmongSquares(5), true},
        // 1/20 is not below 0.05.
        {"touching boxes overlap, 1 of 21 pairs",
            item({square(0, 0, 10), square(10, 0, 10), square(100, 0, 5), square(200, 0, 5),
                     square(300, 0, 5), square(400, 0, 5), square(500, 0, 5)},
                true),
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coverIsSeparable(c.cover), c.separable);
    }
}

TEST(SubtractCovering, KeepsOverlappingPathsOfACoverTogether)
{
    ClipItem inHole = item({{{40, 50}, {60, 51}}}, false);
    ClipItem underSquare = item({{{190, 210}, {230, 211}}}, false);
    // With five squares the cover counts as separable. Ring and hole must still be subtracted
    // together: the outer square alone would swallow the stroke in the hole.
    const ClipItem cover = ringAmongSquares(5);
    subtractCovering(inHole, cover, 0);
    subtractCovering(underSquare, cover, 0);
    EXPECT_EQ(inHole.paths, (Paths64 {{{40, 50}, {60, 51}}}));
    // The square spans x from 200 to 220, so the stroke from 190 to 230 is left in two pieces, one
    // on each side.
    ASSERT_EQ(underSquare.paths.size(), 2u);
    EXPECT_EQ(IntBox::of(underSquare.paths).minX, 190);
    EXPECT_EQ(IntBox::of(underSquare.paths).maxX, 230);
    for (const Path64 &piece : underSquare.paths) {
        const IntBox box = IntBox::of(piece);
        EXPECT_TRUE(box.maxX <= 200 || box.minX >= 220) << box.minX << ".." << box.maxX;
    }
}

TEST(ClipPaths, ClosedTargetsKeepTheirUncoveredArea)
{
    ClipItem fill = item({square(0, 0, 100)}, true);
    clipClosedPaths(fill, item({{{50, -10}, {150, -10}, {150, 110}, {50, 110}}}, true));
    EXPECT_EQ(fill.box.minX, 0);
    EXPECT_EQ(fill.box.maxX, 50);
    EXPECT_EQ(fill.box.minY, 0);
    EXPECT_EQ(fill.box.maxY, 100);
}

TEST(ClipPaths, AClipperFailureEmptiesTheTarget)
{
    ClipItem stroke = item({{{0, 0}, {10, 1}}}, false);
    // 2^62 is beyond the coordinates Clipper accepts, while the square's far corner, -2^62 + 2^62
    // = 0, still fits in 64 bits.
    const int64_t outOfRange = int64_t {1} << 62;
    clipOpenPaths(stroke, item({square(-outOfRange, -outOfRange, outOfRange)}, true));
    EXPECT_TRUE(stroke.paths.empty());
    EXPECT_TRUE(stroke.box.isEmpty());
}

// Overlapping strokes and fills in a tangle inside a rectangle mask, walked
// both ways: the strokes left over are the same.
TEST(RemoveHiddenParts, PairwiseAndGridRoutesAgree)
{
    std::vector<ClipItem> items;
    for (int k = 0; k < 520; ++k) {
        const int64_t x = (k * 37) % 400;
        const int64_t y = (k * 53) % 300;
        if (k % 3 == 0)
            items.push_back(item({square(x, y, 25)}, true, k % 2 ? kEvenOdd : kNonZero));
        else
            items.push_back(item({{{x, y}, {x + 40, y + 7}, {x + 10, y + 30}}}, false));
        items.back().shapeIndex = k;
    }
    // The rectangle mask last, cutting off the right and bottom edges.
    const int64_t far = 1'000'000'000'000;
    // The two outlines run in opposite directions, so under the non-zero rule their windings
    // cancel inside the 380 by 280 rectangle: it stays open and everything outside it is covered.
    // Strokes start at x up to 399 and y up to 299, so some do cross its edges.
    items.push_back(
        item({{{-far, -far}, {far, -far}, {far, far}, {-far, far}}, {{0, 0}, {0, 280}, {380, 280}, {380, 0}}},
            true));
    items.back().isMask = true;
    items.back().shapeIndex = 520;
    // Both routes work in place, so each gets its own copy and the untouched list remains for
    // comparison.
    std::vector<ClipItem> pairwise = items;
    std::vector<ClipItem> grid = items;
    removeHiddenPairwise(pairwise, kCoincidence);
    removeHiddenWithGrid(grid, kCoincidence);
    EXPECT_EQ(strokeSegments(pairwise), strokeSegments(grid));
    // Guards against the two routes agreeing merely because neither removed anything.
    EXPECT_NE(strokeSegments(pairwise), strokeSegments(items));
    // Drawing order survives: what is left of each stroke appears in item order.
    std::vector<int32_t> pairwiseOrder;
    for (const ClipItem &it : pairwise) {
        // The pairwise list can still hold fills and emptied strokes, which are skipped here. The
        // grid list is taken as it is below, so it must hold exactly one entry per surviving
        // stroke.
        if (it.isStroke && !it.paths.empty())
            pairwiseOrder.push_back(it.shapeIndex);
    }
    std::vector<int32_t> gridOrder;
    for (const ClipItem &it : grid)
        gridOrder.push_back(it.shapeIndex);
    EXPECT_EQ(gridOrder, pairwiseOrder);
}
