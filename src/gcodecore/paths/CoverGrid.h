#pragma once

// Uniform grid over the boxes of the strokes, so that each cover meets only
// the strokes near it that still show.

#include "gcodecore/paths/ShapeCovering.h"

#include <cstddef>
#include <cstdint>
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
    // Item indices by cell, the cell of (cx, cy) at cy + cx * cellsPerSide.
    // Covers only ever cut an item down, so the cells of its box when inserted
    // keep holding it wherever it can still be met, until it is hidden whole.
    std::vector<std::vector<std::size_t>> cells;
    // Strokes whose box spans more than kWideItemCells cells, kept apart and
    // offered to every cover: filed in every cell they span, copies of one
    // shape stacked on one spot would fill the whole grid with each of them.
    std::vector<std::size_t> wide;
    static constexpr int64_t kWideItemCells = 64;

    // Sized for the union box of the items but the mask, and empty.
    static CoverGrid build(const std::vector<ClipItem> &items);

    // Files an item under the cells its box meets, or among the wide ones.
    void insert(std::size_t index, const std::vector<ClipItem> &items);

    // Every index held by a cell the box meets, each once, then every wide
    // item; items without paths left are dropped from the grid on the way.
    // The list stays valid until the next call.
    const std::vector<std::size_t> &candidates(const IntBox &box, const std::vector<ClipItem> &items);

private:
    struct CellRange
    {
        int64_t firstX = 0;
        int64_t lastX = -1;
        int64_t firstY = 0;
        int64_t lastY = -1;

        int64_t count() const { return (lastX - firstX + 1) * (lastY - firstY + 1); }
        bool holds(int64_t cx, int64_t cy) const
        {
            return cx >= firstX && cx <= lastX && cy >= firstY && cy <= lastY;
        }
    };
    // The cells the box meets; none for an empty box or grid.
    CellRange cellsOf(const IntBox &box) const;
    template <typename Visit> void forEachCell(const IntBox &box, Visit visit) const;
    // The cells holding items that a cover of the box may meet: the range
    // itself, or, when the range is larger, the cells holding anything.
    template <typename Visit> void forEachFilledCell(const IntBox &box, Visit visit);

    // Cells that have held an item since they were last seen empty, each
    // once: a cover spanning the whole grid visits only these.
    std::vector<std::size_t> m_filled;
    std::vector<bool> m_isFilled;
    std::vector<std::size_t> m_found;
    // Which call last found an index, so that an item in many cells is listed once.
    std::vector<uint32_t> m_foundInCall;
    uint32_t m_call = 0;
};

}  // namespace rvsvgcore
