#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/geometry/PolygonOffsetter.h"

namespace tracewright::geometry {

// Arrangements of polygonal paths for watercolour painting. Stateless.
class TRACEWRIGHT_API WatercolorPathAdjuster
{
public:
    // Paths as given: bleeding is not modelled yet, the two numbers are unused.
    static std::vector<Polygon2D> adjust_for_bleeding(
        const std::vector<Polygon2D> &paths, double bleed_amount, double paper_wetness);
    // Paths in their given order.
    static std::vector<Polygon2D> optimize_paint_order(const std::vector<Polygon2D> &paths);
    // Groups of paths sharing a wetness key, in the order each key first
    // appears, each keeping the input order. No paths give one empty group; a
    // key list of another length gives one group of all paths.
    static std::vector<std::vector<Polygon2D>> group_by_wetness_compatibility(
        const std::vector<Polygon2D> &paths, const std::vector<uint32_t> &wetness_keys);
};

}  // namespace tracewright::geometry
