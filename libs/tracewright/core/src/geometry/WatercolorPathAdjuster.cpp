/*
 * Splits polygons into groups that share the same wetness key, with groups ordered by first
 * appearance and input order kept inside each.
 */
#include "tracewright/geometry/WatercolorPathAdjuster.h"

namespace tracewright::geometry {

std::vector<Polygon2D> WatercolorPathAdjuster::adjust_for_bleeding(
    const std::vector<Polygon2D> &paths, double, double)
{
    return paths;
}

std::vector<Polygon2D> WatercolorPathAdjuster::optimize_paint_order(const std::vector<Polygon2D> &paths)
{
    return paths;
}

std::vector<std::vector<Polygon2D>> WatercolorPathAdjuster::group_by_wetness_compatibility(
    const std::vector<Polygon2D> &paths, const std::vector<uint32_t> &wetness_keys)
{
    // No paths still gives one empty group, so the result is never an empty list.
    if (paths.empty())
        return {{}};
    if (wetness_keys.size() != paths.size())
        return {paths};
    std::vector<std::vector<Polygon2D>> groups;
    std::vector<bool> placed(paths.size(), false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (placed[i])
            continue;
        std::vector<Polygon2D> &group = groups.emplace_back();
        // Starting at i is enough because all earlier paths are already placed: keys 2, 1, 2 give
        // groups {0, 2} and {1}.
        for (std::size_t j = i; j < paths.size(); ++j) {
            if (placed[j] || wetness_keys[j] != wetness_keys[i])
                continue;
            group.push_back(paths[j]);
            placed[j] = true;
        }
    }
    return groups;
}

}  // namespace tracewright::geometry
