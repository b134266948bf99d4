#include "gcodecore/paths/EndpointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rvsvgcore {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

// ⌈q⌉ as a cell count of at least 1; the cap only keeps a non-finite or absurd
// quotient from overflowing the conversion.
int32_t cellCount(float q)
{
    constexpr float kCap = 1 << 20;
    if (!(q > 1.0f))
        return 1;
    return static_cast<int32_t>(std::ceil(std::min(q, kCap)));
}

int32_t cellIndex(float offset, float size, int32_t count)
{
    const float q = offset / size;
    if (!(q > 0.0f))
        return 0;
    if (q >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int32_t>(q);
}

float plainDistance2(const OrderPoint &p, const OrderPoint &q)
{
    const float dx = q[0] - p[0];
    const float dy = q[1] - p[1];
    return dx * dx + dy * dy;
}

// Scans the 3 × 3 block around p, then growing rings, stopping at the first
// list that yields a hit; finally all cells when nothing was found.
template <typename ScanCells>
NodeHit searchOutward(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch, ScanCells scanCells)
{
    if (grid.empty())
        return {};
    const int32_t c0 = grid.cellOf(p);
    NodeHit hit = scanCells(grid.neighbourCells(c0));
    const int32_t maxRing = std::max(grid.cols, grid.rows);
    for (int32_t m = 2; !hit.found && ringSearch && m <= maxRing; ++m)
        hit = scanCells(grid.ringCells(c0, m));
    if (!hit.found)
        hit = grid.nearestAnywhere(p);
    return hit;
}

}  // namespace

void EndpointGrid::build(const std::vector<OrderNode> &gridNodes, int32_t wrapAxis, bool allowReverse,
    float fixedCellSize, float period)
{
    nodes = &gridNodes;
    wrap = wrapAxis;
    wrapPeriod = period;
    cells.clear();
    used.assign(gridNodes.size(), false);
    cols = rows = 0;
    origin = {};
    cellSize = {};
    if (gridNodes.empty())
        return;

    uint64_t endPoints = 0;
    float minX = kLargest, minY = kLargest, maxX = -kLargest, maxY = -kLargest;
    for (const OrderNode &node : gridNodes) {
        endPoints += node.closed ? 1 : 2;
        for (const OrderPoint &q : {node.a, node.b}) {
            minX = std::min(minX, q[0]);
            minY = std::min(minY, q[1]);
            maxX = std::max(maxX, q[0]);
            maxY = std::max(maxY, q[1]);
        }
    }
    const float margin = ((maxX - minX) + (maxY - minY)) * 0.005f + 0.001f;
    origin = {minX - margin, minY - margin};
    const float extentX = maxX + margin - origin[0];
    const float extentY = maxY + margin - origin[1];
    const float edge = fixedCellSize > 0.0f
        ? fixedCellSize
        : std::sqrt(extentX * extentY / std::max(1.0f, static_cast<float>(endPoints) / 10.0f));
    cols = cellCount(extentX / edge);
    rows = cellCount(extentY / edge);
    cellSize = {extentX / static_cast<float>(cols), extentY / static_cast<float>(rows)};
    cells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), {});
    for (uint64_t i = 0; i < gridNodes.size(); ++i) {
        const OrderNode &node = gridNodes[i];
        cells[static_cast<std::size_t>(cellOf(node.a))].push_back({i, true});
        if (allowReverse && !node.closed)
            cells[static_cast<std::size_t>(cellOf(node.b))].push_back({i, false});
    }
}

int32_t EndpointGrid::cellOf(const OrderPoint &p) const
{
    const int32_t col = cellIndex(p[0] - origin[0], cellSize[0], cols);
    const int32_t row = cellIndex(p[1] - origin[1], cellSize[1], rows);
    return row * cols + col;
}

std::vector<int32_t> EndpointGrid::neighbourCells(int32_t cell) const
{
    return blockCells(cell, 1, false);
}

std::vector<int32_t> EndpointGrid::ringCells(int32_t cell, int32_t m) const
{
    if (m == 0)
        return {cell};
    return blockCells(cell, m, true);
}

std::vector<int32_t> EndpointGrid::blockCells(int32_t cell, int32_t m, bool boundaryOnly) const
{
    std::vector<int32_t> out;
    const int32_t row = cell / cols;
    const int32_t col = cell % cols;
    for (int32_t i = -m; i <= m; ++i) {
        const int32_t r = row + i;
        if (r < 0 || r >= rows)
            continue;
        for (int32_t j = -m; j <= m; ++j) {
            if (boundaryOnly && std::abs(i) != m && std::abs(j) != m)
                continue;
            int32_t c = col + j;
            if (wrap == 1)
                c = ((c % cols) + cols) % cols;
            else if (c < 0 || c >= cols)
                continue;
            out.push_back(r * cols + c);
        }
    }
    return out;
}

float EndpointGrid::distance2(const OrderPoint &p, const OrderPoint &q) const
{
    if (wrap != 1)
        return plainDistance2(p, q);
    const float dx = std::fabs(q[0] - p[0]);
    const float dy = q[1] - p[1];
    const double wrapped = std::min(dx, wrapPeriod - dx);
    const double length = std::sqrt(wrapped * wrapped + double(dy) * double(dy));
    return static_cast<float>(length * length);
}

NodeHit EndpointGrid::nearestInCells(const std::vector<int32_t> &cellList, const OrderPoint &p) const
{
    NodeHit hit;
    float bestD2 = kLargest;
    for (const int32_t cell : cellList) {
        for (const GridEntry &entry : cells[static_cast<std::size_t>(cell)]) {
            if (used[entry.node])
                continue;
            const OrderNode &node = (*nodes)[entry.node];
            const float d2 = distance2(p, entry.atA ? node.a : node.b);
            if (bestD2 >= d2) {
                bestD2 = d2;
                hit = {entry.node, entry.atA, d2, true};
            }
        }
    }
    return hit;
}

NodeHit EndpointGrid::nearestAnywhere(const OrderPoint &p) const
{
    std::vector<int32_t> all(cells.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int32_t>(i);
    return nearestInCells(all, p);
}

NodeHit findNearestNode(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch)
{
    return searchOutward(grid, p, ringSearch,
        [&](const std::vector<int32_t> &cellList) { return grid.nearestInCells(cellList, p); });
}

NodeHit findWeightedNode(const EndpointGrid &grid, const OrderPoint &p, int32_t headingMode,
    bool allowReverse, bool ringSearch, const OrderPoint &heading, float weight)
{
    const float headingLength = std::sqrt(heading[0] * heading[0] + heading[1] * heading[1]);
    const bool hasHeading = headingLength > 1e-6f;
    const OrderPoint unit = hasHeading ? OrderPoint {heading[0] / headingLength, heading[1] / headingLength}
                                       : OrderPoint {0.0f, 0.0f};
    const float period = grid.wrapPeriod;

    const auto scanCells = [&](const std::vector<int32_t> &cellList) {
        NodeHit hit;
        float bestScore = kLargest;
        for (const int32_t cell : cellList) {
            for (const GridEntry &entry : grid.cells[static_cast<std::size_t>(cell)]) {
                if (grid.used[entry.node])
                    continue;
                const OrderNode &node = (*grid.nodes)[entry.node];
                bool entersAtA = entry.atA;
                if (allowReverse && !node.closed) {
                    entersAtA = plainDistance2(p, node.a) <= plainDistance2(p, node.b);
                    if (entry.atA != entersAtA)
                        continue;
                }
                const OrderPoint &q = entersAtA ? node.a : node.b;
                const OrderPoint &e = entersAtA ? node.b : node.a;
                float dx = q[0] - p[0];
                const float dy = q[1] - p[1];
                const float d2 = grid.distance2(p, q);
                if (grid.wrap == 1 && period > 0.0f && period - std::fabs(dx) < std::fabs(dx))
                    dx = dx > 0.0f ? -(period - std::fabs(dx)) : period - std::fabs(dx);
                float score = d2;
                if (hasHeading && d2 > 1e-12f) {
                    const float d = std::sqrt(d2);
                    float cosine = 0.0f;
                    if (headingMode == 1) {
                        const float cx = e[0] - q[0];
                        const float cy = e[1] - q[1];
                        const float chord = std::sqrt(cx * cx + cy * cy);
                        if (chord > 1e-6f)
                            cosine = unit[0] * (cx / chord) + unit[1] * (cy / chord);
                    } else {
                        cosine = unit[0] * (dx / d) + unit[1] * (dy / d);
                    }
                    score = d * (1.0f - weight * cosine);
                }
                if (bestScore >= score) {
                    bestScore = score;
                    const bool atA = allowReverse ? (q[0] == node.a[0] && q[1] == node.a[1]) : entry.atA;
                    hit = {entry.node, atA, d2, true};
                }
            }
        }
        return hit;
    };
    return searchOutward(grid, p, ringSearch, scanCells);
}

}  // namespace rvsvgcore
