#pragma once

// Uniform grid over the items' boxes, so that each cover meets only the
// items near it.

#include "gcodecore/paths/ShapeCovering.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rvsvgcore {

struct CoverGrid
{
    int32_t cellsPerSide = 0;
    int64_t originX = 0;
    int64_t originY = 0;
    int64_t limitX = 0;
    int64_t limitY = 0;
    int64_t cellWidth = 1;
    int64_t cellHeight = 1;
    std::unordered_map<uint64_t, std::unordered_set<std::size_t>> cells;

    // Sized for the union box of the items but the mask, every item with points inserted.
    static CoverGrid build(const std::vector<ClipItem> &items);

    void insert(std::size_t index, const IntBox &box);
    void remove(std::size_t index, const IntBox &box);
    // Every index held by a cell the box meets, ascending.
    std::vector<std::size_t> candidates(const IntBox &box) const;

private:
    template <typename Visit> void forEachCell(const IntBox &box, Visit visit) const;
};

}  // namespace rvsvgcore
