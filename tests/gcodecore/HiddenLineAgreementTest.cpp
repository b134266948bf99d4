// The grid walk of hidden-line removal against the plain reference walk: on
// tangles of overlapping shapes (holes, compound covers, shapes far outside
// the rectangle, empty items) the strokes left over are identical, point for
// point and in drawing order.
#include "HiddenLineReference.h"

#include "gcodecore/paths/ShapeCovering.h"

#include <gtest/gtest.h>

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
    const int64_t far = 1'000'000'000'000;
    items.push_back(item(
        {{{-far, -far}, {far, -far}, {far, far}, {-far, far}}, {{0, 0}, {0, 2000}, {2000, 2000}, {2000, 0}}},
        true, kNonZero, shapes));
    items.back().isMask = true;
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

TEST(HiddenLineAgreement, GridWalkLeavesExactlyWhatTheReferenceLeaves)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::vector<ClipItem> items = tangle(seed, 600 + 150 * static_cast<int>(seed));
        ASSERT_GE(items.size(), kGridItemCount);
        std::vector<ClipItem> reference = items;
        std::vector<ClipItem> grid = items;
        reference::referenceRemoveHiddenWithGrid(reference, kCoincidence);
        removeHiddenWithGrid(grid, kCoincidence);
        const auto expected = strokesLeft(reference);
        EXPECT_NE(expected, strokesLeft(items));  // the tangle does hide something
        EXPECT_EQ(strokesLeft(grid), expected);
        EXPECT_EQ(grid.size(), expected.size());  // nothing but the strokes left
    }
}

}  // namespace
