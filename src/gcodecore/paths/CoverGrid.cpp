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
    grid.cellWidth = (width + 2 * margin + 2) / grid.cellsPerSide + 1;
    grid.cellHeight = (height + 2 * margin + 2) / grid.cellsPerSide + 1;
    grid.cells.resize(
        static_cast<std::size_t>(grid.cellsPerSide) * static_cast<std::size_t>(grid.cellsPerSide));
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (!items[index].isStroke)
            continue;
        if (grid.cellsOf(items[index].box).count() > kWideItemCells)
            grid.wide.push_back(index);
        else
            grid.forEachCell(items[index].box, [&](std::size_t cell) { grid.cells[cell].push_back(index); });
    }
    return grid;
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

const std::vector<std::size_t> &CoverGrid::candidates(const IntBox &box)
{
    m_found.clear();
    if (++m_call == 0) {
        std::fill(m_foundInCall.begin(), m_foundInCall.end(), 0);
        m_call = 1;
    }
    forEachCell(box, [&](std::size_t cell) {
        for (const std::size_t index : cells[cell]) {
            if (m_foundInCall[index] == m_call)
                continue;
            m_foundInCall[index] = m_call;
            m_found.push_back(index);
        }
    });
    m_found.insert(m_found.end(), wide.begin(), wide.end());
    return m_found;
}

}  // namespace rvsvgcore
