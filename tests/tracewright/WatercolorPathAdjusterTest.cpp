/*
 * Checks the grouping of paths by key and two operations that must hand their paths back
 * unchanged. A table of cases feeds numbered one-point paths to the grouping, and the groups are
 * read back as lists of those numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tracewright/geometry/WatercolorPathAdjuster.h"

using namespace tracewright::geometry;

namespace {

// A path told apart from the others by its one point.
Polygon2D tagged(double tag)
{
    return {{tag, 0}};
}

std::vector<std::vector<double>> tagsOf(const std::vector<std::vector<Polygon2D>> &groups)
{
    // Reads the first point, so the paths must not be empty. An empty group still adds an empty
    // list, which keeps one empty group apart from no group.
    std::vector<std::vector<double>> tags;
    for (const auto &group : groups) {
        std::vector<double> &out = tags.emplace_back();
        for (const Polygon2D &path : group)
            out.push_back(path.front().x);
    }
    return tags;
}

}  // namespace

TEST(WatercolorPathAdjuster, GroupsByWetnessKeyInOrderOfFirstAppearance)
{
    struct Case
    {
        const char *name;
        int paths;
        std::vector<uint32_t> keys;
        std::vector<std::vector<double>> expected;
    };
    // In the first case key 3 comes first and collects paths 0 and 2, key 1 then takes 1 and 4,
    // and key 2 gets 3. When the key count differs from the path count, the paths form one group.
    const Case cases[] {
        {"mixed keys", 5, {3, 1, 3, 2, 1}, {{0, 2}, {1, 4}, {3}}},
        {"all equal", 3, {7, 7, 7}, {{0, 1, 2}}},
        {"all different", 3, {1, 2, 3}, {{0}, {1}, {2}}},
        {"fewer keys than paths", 3, {1, 2}, {{0, 1, 2}}},
        {"more keys than paths", 2, {1, 2, 3}, {{0, 1}}},
        {"no paths", 0, {}, {{}}},
        {"no paths but keys", 0, {1}, {{}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Polygon2D> paths;
        for (int i = 0; i < c.paths; ++i)
            paths.push_back(tagged(i));
        EXPECT_EQ(tagsOf(WatercolorPathAdjuster::group_by_wetness_compatibility(paths, c.keys)), c.expected);
    }
}

TEST(WatercolorPathAdjuster, BleedingAndPaintOrderLeaveThePathsAsGiven)
{
    // The empty third path must survive too.
    const std::vector<Polygon2D> paths {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {2, 3}}, {}};
    EXPECT_EQ(WatercolorPathAdjuster::adjust_for_bleeding(paths, 0.7, -3.0), paths);
    EXPECT_EQ(WatercolorPathAdjuster::optimize_paint_order(paths), paths);
    EXPECT_TRUE(WatercolorPathAdjuster::optimize_paint_order({}).empty());
}
