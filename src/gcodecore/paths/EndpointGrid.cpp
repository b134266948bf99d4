#include "gcodecore/paths/EndpointGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace rvsvgcore {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr uint32_t kNoGroup = std::numeric_limits<uint32_t>::max();

// What makes two entries of a cell score alike: their cell, both end points
// bit for bit, the closed flag and which end they stand for.
struct GroupKey
{
    std::array<uint32_t, 4> bits {};
    uint32_t cellAndEnd = 0;  // cell × 4 + closed × 2 + atA
    bool operator==(const GroupKey &) const = default;
};

struct GroupKeyHash
{
    std::size_t operator()(const GroupKey &key) const
    {
        uint64_t h = key.cellAndEnd;
        for (const uint32_t b : key.bits)
            h = (h ^ b) * 0x100000001b3ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

GroupKey groupKeyOf(const OrderNode &node, int32_t cell, bool atA)
{
    return {{std::bit_cast<uint32_t>(node.a[0]), std::bit_cast<uint32_t>(node.a[1]),
                std::bit_cast<uint32_t>(node.b[0]), std::bit_cast<uint32_t>(node.b[1])},
        static_cast<uint32_t>(cell) * 4U + (node.closed ? 2U : 0U) + (atA ? 1U : 0U)};
}

// Within one cell the earlier entries lose ties, as a scan in slot order that
// keeps the later of equal scores would have it.
struct CellBest
{
    const GridEntry *entry = nullptr;
    float score = 0.0f;

    void offer(const GridEntry *candidate, float candidateScore)
    {
        if (!entry ? kLargest >= candidateScore
                   : candidateScore < score || (candidateScore == score && candidate->slot > entry->slot)) {
            entry = candidate;
            score = candidateScore;
        }
    }
};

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
    for (int32_t m = 2; !hit.found && ringSearch && m <= maxRing; ++m) {
        // Rings without a free entry find nothing: when few cells are left,
        // go straight to the ones that hold some.
        const std::vector<int32_t> occupied = grid.occupiedRingsFrom(c0, m);
        if (occupied.empty()) {
            hit = scanCells(grid.ringCells(c0, m));
            continue;
        }
        for (std::size_t k = 0; !hit.found && k < occupied.size() && occupied[k] <= maxRing; ++k)
            hit = scanCells(grid.ringCells(c0, occupied[k]));
        break;
    }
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
    groups.clear();
    members.clear();
    m_nodeGroups.clear();
    m_cellFree.clear();
    m_liveCells.clear();
    m_livePlace.clear();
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

    // Entries in the order they are added, each told its group.
    std::vector<GridEntry> added;
    std::vector<uint32_t> groupOfAdded;
    std::vector<uint32_t> cellPopulation(cells.size(), 0);
    std::unordered_map<GroupKey, uint32_t, GroupKeyHash> groupIndex;
    m_nodeGroups.assign(2 * gridNodes.size(), kNoGroup);
    const auto add = [&](uint64_t i, bool atA) {
        const OrderNode &node = gridNodes[i];
        const int32_t cell = cellOf(atA ? node.a : node.b);
        const auto [found, isNew]
            = groupIndex.try_emplace(groupKeyOf(node, cell, atA), static_cast<uint32_t>(groups.size()));
        if (isNew) {
            groups.push_back({0, 0, cell});
            cells[static_cast<std::size_t>(cell)].push_back(found->second);
        }
        added.push_back({i, atA, cellPopulation[static_cast<std::size_t>(cell)]++});
        groupOfAdded.push_back(found->second);
        m_nodeGroups[2 * i + (atA ? 0 : 1)] = found->second;
    };
    for (uint64_t i = 0; i < gridNodes.size(); ++i) {
        add(i, true);
        if (allowReverse && !gridNodes[i].closed)
            add(i, false);
    }
    // A stable counting sort by group keeps each group's members in slot order.
    for (const uint32_t g : groupOfAdded)
        ++groups[g].end;
    uint64_t offset = 0;
    for (GridGroup &group : groups) {
        group.begin = offset;
        offset += group.end;
        group.end = group.begin;
    }
    members.resize(added.size());
    for (std::size_t k = 0; k < added.size(); ++k)
        members[groups[groupOfAdded[k]].end++] = added[k];

    m_cellFree = std::move(cellPopulation);
    m_livePlace.assign(cells.size(), 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (m_cellFree[c] == 0)
            continue;
        m_livePlace[c] = m_liveCells.size();
        m_liveCells.push_back(static_cast<int32_t>(c));
    }
}

void EndpointGrid::take(uint64_t node)
{
    if (used[node])
        return;
    used[node] = true;
    for (const uint32_t g : {m_nodeGroups[2 * node], m_nodeGroups[2 * node + 1]}) {
        if (g == kNoGroup)
            continue;
        GridGroup &group = groups[g];
        while (group.end > group.begin && used[members[group.end - 1].node])
            --group.end;
        const auto cell = static_cast<std::size_t>(group.cell);
        if (--m_cellFree[cell] > 0)
            continue;
        // Swap-remove the cell from the live list.
        const uint64_t place = m_livePlace[cell];
        m_liveCells[place] = m_liveCells.back();
        m_livePlace[static_cast<std::size_t>(m_liveCells[place])] = place;
        m_liveCells.pop_back();
    }
}

std::vector<int32_t> EndpointGrid::occupiedRingsFrom(int32_t cell, int32_t m) const
{
    // A ring has 8m cells; distances to the live cells cost one look each.
    if (wrap == 1 || m_liveCells.size() >= 8 * static_cast<uint64_t>(m))
        return {};
    const int32_t row = cell / cols;
    const int32_t col = cell % cols;
    std::vector<int32_t> rings;
    for (const int32_t live : m_liveCells) {
        const int32_t ring = std::max(std::abs(live / cols - row), std::abs(live % cols - col));
        if (ring >= m)
            rings.push_back(ring);
    }
    std::sort(rings.begin(), rings.end());
    rings.erase(std::unique(rings.begin(), rings.end()), rings.end());
    // An empty list means "walk the rings"; a sentinel past every ring says there is nothing.
    if (rings.empty())
        rings.push_back(std::numeric_limits<int32_t>::max());
    return rings;
}

const GridEntry *EndpointGrid::lastFree(const GridGroup &group) const
{
    for (uint64_t k = group.end; k > group.begin; --k) {
        if (!used[members[k - 1].node])
            return &members[k - 1];
    }
    return nullptr;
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
    const auto emit = [&](int32_t r, int32_t j) {
        int32_t c = col + j;
        if (wrap == 1)
            c = ((c % cols) + cols) % cols;
        else if (c < 0 || c >= cols)
            return;
        out.push_back(r * cols + c);
    };
    for (int32_t i = std::max(-m, -row); i <= m && row + i < rows; ++i) {
        const int32_t r = row + i;
        if (boundaryOnly && std::abs(i) != m) {
            emit(r, -m);
            emit(r, m);
            continue;
        }
        // Without wrap only the columns inside the grid.
        const int32_t first = wrap == 1 ? -m : std::max(-m, -col);
        const int32_t last = wrap == 1 ? m : std::min(m, cols - 1 - col);
        for (int32_t j = first; j <= last; ++j)
            emit(r, j);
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
        CellBest best;
        for (const uint32_t g : cells[static_cast<std::size_t>(cell)]) {
            const GridEntry *entry = lastFree(groups[g]);
            if (!entry)
                continue;
            const OrderNode &node = (*nodes)[entry->node];
            best.offer(entry, distance2(p, entry->atA ? node.a : node.b));
        }
        if (best.entry && bestD2 >= best.score) {
            bestD2 = best.score;
            hit = {best.entry->node, best.entry->atA, best.score, true};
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
            CellBest best;
            float bestD2 = 0.0f;
            bool bestAtA = false;
            for (const uint32_t g : grid.cells[static_cast<std::size_t>(cell)]) {
                const GridEntry *entry = grid.lastFree(grid.groups[g]);
                if (!entry)
                    continue;
                const OrderNode &node = (*grid.nodes)[entry->node];
                bool entersAtA = entry->atA;
                if (allowReverse && !node.closed) {
                    entersAtA = plainDistance2(p, node.a) <= plainDistance2(p, node.b);
                    if (entry->atA != entersAtA)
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
                const GridEntry *before = best.entry;
                best.offer(entry, score);
                if (best.entry != before) {
                    bestD2 = d2;
                    bestAtA = allowReverse ? (q[0] == node.a[0] && q[1] == node.a[1]) : entry->atA;
                }
            }
            if (best.entry && bestScore >= best.score) {
                bestScore = best.score;
                hit = {best.entry->node, bestAtA, bestD2, true};
            }
        }
        return hit;
    };
    return searchOutward(grid, p, ringSearch, scanCells);
}

}  // namespace rvsvgcore
