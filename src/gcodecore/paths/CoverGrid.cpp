/*
 * Narrows a search over clip items to those whose boxes may meet a query box, using a square grid
 * of index lists. The grid is sized from the items once, then filled by index, and each query
 * gathers the lists of the cells its box covers. Queries also drop items whose paths have become
 * empty, so the lists shrink as work proceeds. Indices refer to the item vector given at build
 * time, so its order must not change.
 */
#include "gcodecore/paths/CoverGrid.h"

#include <algorithm>
#include <cmath>

namespace rvsvgcore {

CoverGrid CoverGrid::build(const std::vector<ClipItem> &items)
{
    CoverGrid grid;
    grid.cellsPerSide = static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(items.size()))));
    if (grid.cellsPerSide < 5)
        grid.cellsPerSide = 4;
    grid.m_foundInCall.assign(items.size(), 0);
    // Sized for the drawing: with the far-reaching mask in the extent every
    // shape would share one cell. Boxes beyond the extent fall into the edge cells.
    IntBox all;
    for (const ClipItem &item : items) {
        if (!item.isMask)
            all.add(item.box);
    }
    if (all.isEmpty())
        return grid;
    const int64_t width = all.maxX - all.minX;
    const int64_t height = all.maxY - all.minY;
    const int64_t margin = std::max(width, height) / 1000;
    grid.originX = all.minX - margin - 1;
    grid.originY = all.minY - margin - 1;
    grid.limitX = all.maxX + margin + 1;
    grid.limitY = all.maxY + margin + 1;
    // Adding 1 after the division rounds the size up, so the last cell reaches past the extent and
    // the divisor is never zero. With 100 items, width 1000 and margin 1, this gives 1004 / 10 + 1
    // = 101, and the right edge at offset 1002 lands in cell 9.
    grid.cellWidth = (width + 2 * margin + 2) / grid.cellsPerSide + 1;
    grid.cellHeight = (height + 2 * margin + 2) / grid.cellsPerSide + 1;
    grid.cells.resize(
        static_cast<std::size_t>(grid.cellsPerSide) * static_cast<std::size_t>(grid.cellsPerSide));
    grid.m_isFilled.assign(grid.cells.size(), false);
    return grid;
}

void CoverGrid::insert(std::size_t index, const std::vector<ClipItem> &items)
{
    const IntBox &box = items[index].box;
    // Such an item is stored once and returned by every query, which saves an entry in each cell
    // it covers.
    if (cellsOf(box).count() > kWideItemCells)
        wide.push_back(index);
    else
        forEachCell(box, [&](std::size_t cell) {
            cells[cell].push_back(index);
            if (!m_isFilled[cell]) {
                m_isFilled[cell] = true;
                m_filled.push_back(cell);
            }
        });
}

CoverGrid::CellRange CoverGrid::cellsOf(const IntBox &box) const
{
    if (box.isEmpty() || cells.empty())
        return {};
    const auto cell = [&](int64_t offset, int64_t size) {
        return std::clamp<int64_t>(offset / size, 0, cellsPerSide - 1);
    };
    return {cell(box.minX - originX, cellWidth), cell(box.maxX - originX, cellWidth),
        cell(box.minY - originY, cellHeight), cell(box.maxY - originY, cellHeight)};
}

template <typename Visit> void CoverGrid::forEachCell(const IntBox &box, Visit visit) const
{
    const CellRange range = cellsOf(box);
    for (int64_t cx = range.firstX; cx <= range.lastX; ++cx) {
        for (int64_t cy = range.firstY; cy <= range.lastY; ++cy)
            visit(static_cast<std::size_t>(cy + cx * cellsPerSide));
    }
}

template <typename Visit> void CoverGrid::forEachFilledCell(const IntBox &box, Visit visit)
{
    const CellRange range = cellsOf(box);
    // Walks whichever is shorter, the covered range or the list of filled cells, so visiting order
    // varies between queries.
    if (range.count() <= static_cast<int64_t>(m_filled.size())) {
        forEachCell(box, visit);
        return;
    }
    for (std::size_t k = 0; k < m_filled.size();) {
        const std::size_t cell = m_filled[k];
        const int64_t cx = static_cast<int64_t>(cell) / cellsPerSide;
        const int64_t cy = static_cast<int64_t>(cell) % cellsPerSide;
        if (range.holds(cx, cy))
            visit(cell);
        // Tested after the visit, which may have emptied the cell. Removal moves the last entry
        // into slot k, so k stays put to examine it next.
        if (!cells[cell].empty()) {
            ++k;
            continue;
        }
        m_isFilled[cell] = false;
        m_filled[k] = m_filled.back();
        m_filled.pop_back();
    }
}

const std::vector<std::size_t> &CoverGrid::candidates(const IntBox &box, const std::vector<ClipItem> &items)
{
    m_found.clear();
    // Zero is the initial mark, so when the counter wraps the marks are cleared and counting
    // restarts at 1.
    if (++m_call == 0) {
        std::fill(m_foundInCall.begin(), m_foundInCall.end(), 0);
        m_call = 1;
    }
    const auto hidden = [&](std::size_t index) { return items[index].paths.empty(); };
    forEachFilledCell(box, [&](std::size_t cell) {
        std::erase_if(cells[cell], hidden);
        for (const std::size_t index : cells[cell]) {
            if (m_foundInCall[index] == m_call)
                continue;
            m_foundInCall[index] = m_call;
            m_found.push_back(index);
        }
    });
    std::erase_if(wide, hidden);
    m_found.insert(m_found.end(), wide.begin(), wide.end());
    // The list is overwritten by the next call, and its items may still miss the box.
    return m_found;
}

}  // namespace rvsvgcore
