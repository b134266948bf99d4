// The grid walk of hidden-line removal against the plain reference walk: on
// tangles of overlapping shapes (holes, compound covers, shapes far outside
// the rectangle, empty items) the strokes left over are identical, point for
// point and in drawing order; on stacks of nearly equal copies the same
// pieces are left, whichever way round.
#include "HiddenLineReference.h"

#include "gcodecore/paths/ShapeCovering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace rvsvgcore;

namespace {

// What extraction takes as one spot: 0.003 mm at 1000 units per millimetre.
constexpr int64_t kCoincidence = 3;

Path64 square(int64_t x, int64_t y, int64_t size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

Path64 star(int64_t x, int64_t y, int64_t size)
{
    return {{x, y}, {x + size, y + size / 3}, {x + size / 4, y + size}, {x + size / 2, y - size / 2},
        {x + 3 * size / 4, y + size}};
}

ClipItem item(Paths64 paths, bool fill, int32_t fillRule, int32_t shapeIndex)
{
    ClipItem made;
    made.paths = std::move(paths);
    made.isFill = fill;
    made.isStroke = !fill;
    made.fillRule = fillRule;
    made.shapeIndex = shapeIndex;
    made.recomputeBox();
    return made;
}

ClipItem rectangleMask(int64_t side, int32_t shapeIndex)
{
    const int64_t far = 1'000'000'000'000;
    ClipItem mask = item(
        {{{-far, -far}, {far, -far}, {far, far}, {-far, far}}, {{0, 0}, {0, side}, {side, side}, {side, 0}}},
        true, kNonZero, shapeIndex);
    mask.isMask = true;
    return mask;
}

// Shapes of many sizes over a field, each with a fill, a stroke or both, and
// the rectangle mask last.
std::vector<ClipItem> tangle(unsigned seed, int shapes)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> position(-200, 2200);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<ClipItem> items;
    for (int k = 0; k < shapes; ++k) {
        const int64_t x = position(random);
        const int64_t y = position(random);
        const int64_t size = 20 + (random() % 8 == 0 ? 600 : static_cast<int64_t>(random() % 120));
        Paths64 paths;
        switch (kind(random)) {
        case 0:  // a ring with its hole
            paths = {square(x, y, size), square(x + size / 4, y + size / 4, size / 2)};
            break;
        case 1:  // a compound of separate parts, subtracted part by part
            for (int part = 0; part < 25; ++part)
                paths.push_back(square(x + part * (size + 5), y, size / 2));
            break;
        case 2:  // too few points to give anything
            break;
        case 3:
            paths = {star(x, y, size)};
            break;
        default:
            paths = {square(x, y, size), star(x + size / 2, y, size / 2)};
        }
        const int32_t rule = random() % 2 ? kEvenOdd : kNonZero;
        const int layers = kind(random);
        if (layers < 7)
            items.push_back(item(paths, true, rule, k));
        if (layers >= 3)
            items.push_back(item(paths, false, rule, k));
    }
    items.push_back(rectangleMask(2000, shapes));
    return items;
}

// 64 copies of a filled and stroked square with a line across it, each copy
// off the first by the sum of its digits in base 4 times `step` units, as
// three levels of nested uses of copies each a step off the last draw them;
// then short lines apart from them, enough for the grid walk, and the mask.
std::vector<ClipItem> nestedNearCopies(int64_t step)
{
    std::vector<ClipItem> items;
    for (int k = 0; k < 64; ++k) {
        const int64_t at = 1000 + step * (k % 4 + k / 4 % 4 + k / 16);
        items.push_back(item({square(at, at, 2000)}, true, kNonZero, k));
        items.push_back(item({square(at, at, 2000)}, false, kNonZero, k));
        items.push_back(item({{{at, at + 700}, {at + 2000, at + 701}}}, false, kNonZero, k));
    }
    for (int k = 0; k < 320; ++k)
        items.push_back(item({{{10 * k, 3800}, {10 * k + 5, 3801}}}, false, kNonZero, 64 + k));
    items.push_back(rectangleMask(4000, 384));
    return items;
}

std::vector<std::pair<int32_t, Paths64>> strokesLeft(const std::vector<ClipItem> &items)
{
    std::vector<std::pair<int32_t, Paths64>> left;
    for (const ClipItem &it : items) {
        if (it.isStroke && !it.paths.empty())
            left.emplace_back(it.shapeIndex, it.paths);
    }
    return left;
}

// The same, each path run from its lesser end and the paths of an item
// sorted: cutting one stroke a different number of times may turn pieces
// round or list them in another order, and draws the same.
std::vector<std::pair<int32_t, Paths64>> strokesLeftEitherWay(const std::vector<ClipItem> &items)
{
    const auto less = [](const Point64 &a, const Point64 &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::vector<std::pair<int32_t, Paths64>> left = strokesLeft(items);
    for (auto &[shape, paths] : left) {
        for (Path64 &path : paths) {
            if (less(path.back(), path.front()))
                std::reverse(path.begin(), path.end());
        }
        std::sort(paths.begin(), paths.end(), [&](const Path64 &a, const Path64 &b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
        });
    }
    return left;
}

// The items as the reference walk leaves them, and as the grid walk does.
struct Walked
{
    std::vector<ClipItem> reference;
    std::vector<ClipItem> grid;
};

Walked walkedBothWays(const std::vector<ClipItem> &items)
{
    Walked walked {items, items};
    reference::referenceRemoveHiddenWithGrid(walked.reference, kCoincidence);
    removeHiddenWithGrid(walked.grid, kCoincidence);
    return walked;
}

TEST(HiddenLineAgreement, GridWalkLeavesExactlyWhatTheReferenceLeaves)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::vector<ClipItem> items = tangle(seed, 600 + 150 * static_cast<int>(seed));
        ASSERT_GE(items.size(), kGridItemCount);
        const Walked walked = walkedBothWays(items);
        const auto expected = strokesLeft(walked.reference);
        EXPECT_NE(expected, strokesLeft(items));  // the tangle does hide something
        EXPECT_EQ(strokesLeft(walked.grid), expected);
        EXPECT_EQ(walked.grid.size(), expected.size());  // nothing but the strokes left
    }
}

// Stacks of nearly equal copies, some a hair's breadth apart, some far
// enough apart that slivers of the earlier ones show past the later ones.
// The reference subtracts every repeated cover again, turning pieces round.
TEST(HiddenLineAgreement, GridWalkLeavesWhatTheReferenceLeavesOfNearlyEqualCopies)
{
    for (const int64_t step : {int64_t {1}, int64_t {2}, int64_t {4}, int64_t {9}}) {
        SCOPED_TRACE(step);
        const std::vector<ClipItem> items = nestedNearCopies(step);
        ASSERT_GE(items.size(), kGridItemCount);
        const Walked walked = walkedBothWays(items);
        const auto expected = strokesLeftEitherWay(walked.reference);
        EXPECT_LT(expected.size(), 320u + 64u);
        EXPECT_EQ(strokesLeftEitherWay(walked.grid), expected);
    }
}

}  // namespace
