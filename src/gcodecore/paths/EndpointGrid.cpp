#include "gcodecore/paths/EndpointGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rvsvgcore {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr uint32_t kNoGroup = std::numeric_limits<uint32_t>::max();

// Within one cell the earlier entries lose ties, as a scan in slot order that
// keeps the later of equal scores would have it.
struct CellBest
{
    const GridEntry *entry = nullptr;
    float score = 0.0f;

    // True when the candidate became the best.
    bool offer(const GridEntry *candidate, float candidateScore)
    {
        if (!entry ? kLargest >= candidateScore
                   : candidateScore < score || (candidateScore == score && candidate->slot > entry->slot)) {
            entry = candidate;
            score = candidateScore;
            return true;
        }
        return false;
    }
};

// ⌈q⌉ as a cell count of at least 1; the cap only keeps a non-finite or absurd
// quotient from overflowing the conversion.
int32_t cellsAcross(float q)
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

OrderPoint unitChordOf(const OrderNode &node)
{
    const float cx = node.b[0] - node.a[0];
    const float cy = node.b[1] - node.a[1];
    const float chord = std::sqrt(cx * cx + cy * cy);
    if (!(chord > 1e-6f))
        return {0.0f, 0.0f};
    return {cx / chord, cy / chord};
}

using Pending = GridPending;

// Ordered by both end points bit for bit, the closed flag, the end, then the
// slot. Compared field by field: the generic tuple and array compares went
// through a library call per pair.
bool pendingBefore(const Pending &x, const Pending &y)
{
    for (std::size_t k = 0; k < x.bits.size(); ++k) {
        if (x.bits[k] != y.bits[k])
            return x.bits[k] < y.bits[k];
    }
    if (x.closed != y.closed)
        return x.closed < y.closed;
    if (x.atA != y.atA)
        return x.atA < y.atA;
    return x.slot < y.slot;
}

bool alike(const Pending &x, const Pending &y)
{
    return x.bits[0] == y.bits[0] && x.bits[1] == y.bits[1] && x.bits[2] == y.bits[2]
        && x.bits[3] == y.bits[3] && x.closed == y.closed && x.atA == y.atA;
}

// Scores are worked out in float: a floor a little short of the exact one
// stays below them.
constexpr double kFloorMargin = 0.999;

// A group is passed over when its squared score's floor, shrunk by this
// (float rounding of the distance, the factor and their product), still
// exceeds the squared score to beat.
constexpr double kBarMargin = 1.0 - 1e-6;
constexpr double kUnboundedBar = std::numeric_limits<double>::infinity();

// Whether a cell's best (score, place in the search's order) replaces the hit
// so far: a lower score, or an equal one from a cell later in the order.
bool beats(float score, uint32_t order, bool hitFound, float hitScore, uint32_t hitOrder)
{
    if (!hitFound)
        return kLargest >= score;
    return score < hitScore || (score == hitScore && order > hitOrder);
}

// Along one axis, the distance below which no point filed under column (or
// row) `index` can lie from `point`, short by the rounding of the filing:
// edge cells also hold the points beyond the grid. 0 when the point lies in
// or near the cell, or is not a number. Squared and summed over both axes,
// the floor of a cell's distance.
double axisGap(float point, float origin, float size, int32_t index, int32_t count)
{
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    const double slack
        = 1e-3 * double(size) + 1e-6 * (std::fabs(double(origin)) + double(size) * double(count));
    const double low = index == 0 ? -kUnbounded : double(origin) + double(size) * index - slack;
    const double high = index == count - 1 ? kUnbounded : double(origin) + double(size) * (index + 1) + slack;
    const double x = point;
    return x < low ? low - x : (x > high ? x - high : 0.0);
}

// The 3 × 3 block around p as the search takes it. Its cells count in
// row-by-row order (a later cell wins a tie with an earlier one), but p's own
// cell is read first, and then a cell is passed over when nothing in it can
// come as near as the hit so far. Without a wrap only: a wrapped block's
// distances run around the period.
template <typename Scan>
void scanNeighbourBlock(const EndpointGrid &grid, int32_t c0, const OrderPoint &p, Scan &scan)
{
    if (grid.wrap == 1) {
        uint32_t order = 0;
        grid.forEachNeighbourCell(c0, [&](int32_t cell) { scan.visit(cell, order++); });
        return;
    }
    const int32_t row = c0 / grid.cols;
    const int32_t col = c0 % grid.cols;
    const int32_t firstRow = std::max(row - 1, 0), lastRow = std::min(row + 1, grid.rows - 1);
    const int32_t firstCol = std::max(col - 1, 0), lastCol = std::min(col + 1, grid.cols - 1);
    const int32_t blockCols = lastCol - firstCol + 1;
    const auto orderOf = [&](int32_t i, int32_t j) {
        return static_cast<uint32_t>((i - firstRow) * blockCols + (j - firstCol));
    };
    // Each of the block's rows is one run of groups; in a table larger than
    // the caches its records are asked for at once, so that their loads
    // overlap instead of following the scan. A smaller one stays cached.
    const bool fetchAhead
        = grid.groups.size() * sizeof(GridGroup) >= LargeTableAllocator<GridGroup>::kHugePage;
    for (int32_t i = firstRow; fetchAhead && i <= lastRow; ++i) {
        const GridGroup *first
            = grid.groups.data() + grid.cellGroups[static_cast<std::size_t>(i * grid.cols + firstCol)].begin;
        const GridGroup *last
            = grid.groups.data() + grid.cellGroups[static_cast<std::size_t>(i * grid.cols + lastCol)].end;
        for (const char *line = reinterpret_cast<const char *>(first);
             line < reinterpret_cast<const char *>(last); line += 64)
            fetchLine(line);
    }
    scan.visit(c0, orderOf(row, col));
    // The block's column and row gaps to p, each worked out once.
    std::array<double, 3> gapX {}, gapY {};
    for (int32_t j = firstCol; j <= lastCol; ++j)
        gapX[static_cast<std::size_t>(j - firstCol)]
            = axisGap(p[0], grid.origin[0], grid.cellSize[0], j, grid.cols);
    for (int32_t i = firstRow; i <= lastRow; ++i)
        gapY[static_cast<std::size_t>(i - firstRow)]
            = axisGap(p[1], grid.origin[1], grid.cellSize[1], i, grid.rows);
    for (int32_t i = firstRow; i <= lastRow; ++i) {
        for (int32_t j = firstCol; j <= lastCol; ++j) {
            const int32_t cell = i * grid.cols + j;
            if (cell == c0 || !grid.hasFree(cell))
                continue;
            const double dx = gapX[static_cast<std::size_t>(j - firstCol)];
            const double dy = gapY[static_cast<std::size_t>(i - firstRow)];
            if (scan.hit.found && scan.scoreFloor(dx * dx + dy * dy) > double(scan.score()))
                continue;
            scan.visit(cell, orderOf(i, j));
        }
    }
}

// Scans the 3 × 3 block around p, then growing rings, stopping at the first
// list that yields a hit; finally all cells when nothing was found. `scan`
// takes one cell at a time with its place in the search's order and keeps
// the hit of the cells so far.
template <typename Scan>
NodeHit searchOutward(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch, Scan &scan)
{
    if (grid.empty())
        return {};
    const int32_t c0 = grid.cellOf(p);
    scanNeighbourBlock(grid, c0, p, scan);
    uint32_t order = 9;
    const auto visit = [&](int32_t cell) { scan.visit(cell, order++); };
    const int32_t maxRing = std::max(grid.cols, grid.rows);
    for (int32_t m = 2; !scan.hit.found && ringSearch && m <= maxRing; ++m) {
        // Rings without a free entry find nothing: when few cells are left,
        // go straight to the ones that hold some.
        int32_t ring = grid.occupiedRingFrom(c0, m);
        if (ring == 0) {
            grid.forEachBlockCell(c0, m, true, visit);
            continue;
        }
        while (ring <= maxRing) {
            grid.forEachBlockCell(c0, ring, true, visit);
            if (scan.hit.found)
                break;
            ring = grid.occupiedRingFrom(c0, ring + 1);
        }
        break;
    }
    if (!scan.hit.found)
        return grid.nearestAnywhere(p);
    return scan.hit;
}

// The plain search's cell scan: the nearest free entry, the later on equal distances.
struct NearestScan
{
    const EndpointGrid &grid;
    OrderPoint p;
    NodeHit hit {};
    uint32_t hitOrder = 0;

    float score() const { return hit.distance2; }
    // At most the score of any point at squared distance `distance2` or more.
    double scoreFloor(double distance2) const { return distance2 * kFloorMargin; }

    void visit(int32_t cell, uint32_t order)
    {
        if (!grid.hasFree(cell))
            return;
        CellBest best;
        const GridGroup *bestGroup = nullptr;
        const GroupRange range = grid.cellGroups[static_cast<std::size_t>(cell)];
        for (uint32_t g = range.begin; g < range.end; ++g) {
            const GridGroup &group = grid.groups[g];
            if (best.offer(&grid.lastFree(group), grid.distance2(p, group.atA ? group.a : group.b)))
                bestGroup = &group;
        }
        if (best.entry && beats(best.score, order, hit.found, hit.distance2, hitOrder)) {
            const bool atA = bestGroup->atA;
            hit = {best.entry->node, atA, best.score, true, atA ? bestGroup->b : bestGroup->a};
            hitOrder = order;
            grid.fetchTake(hit.node);
        }
    }
};

// The heading-weighted cell scan.
struct WeightedScan
{
    const EndpointGrid &grid;
    OrderPoint p;
    int32_t headingMode = 1;
    bool allowReverse = false;
    OrderPoint unit {};
    bool hasHeading = false;
    float weight = 0.0f;
    NodeHit hit {};
    float bestScore = kLargest;
    uint32_t hitOrder = 0;

    float score() const { return bestScore; }
    // A score is the squared distance, or the distance times
    // (1 - weight × cosine) with the cosine within ±1.
    double scoreFloor(double distance2) const
    {
        if (!hasHeading)
            return distance2 * kFloorMargin;
        // Near or below zero the factor's rounding outweighs the margin (and
        // scores may be negative): no floor then.
        const double factor = 1.0 - std::fabs(double(weight)) * (1.0 + 1e-5);
        if (!(factor > 0.01))
            return -std::numeric_limits<double>::infinity();
        return std::min(distance2, std::sqrt(distance2) * factor) * kFloorMargin;
    }

    // The factor of the distance in the score of a group entered at its own
    // end: in heading mode 1 it follows from the chord alone, else its least value.
    float factorOf(const GridGroup &group) const
    {
        if (headingMode != 1)
            return 1.0f - std::fabs(weight) * (1.0f + 1e-5f);
        const float along = unit[0] * group.unitChord[0] + unit[1] * group.unitChord[1];
        return 1.0f - weight * (group.atA ? along : -along);
    }

    // Kept inline in the search: a call per cell cost more than the body's
    // size saves.
    [[gnu::always_inline]] void visit(int32_t cell, uint32_t order)
    {
        if (!grid.hasFree(cell))
            return;
        const float period = grid.wrapPeriod;
        CellBest best;
        float bestD2 = 0.0f;
        bool bestAtA = false;
        const GridGroup *bestGroup = nullptr;
        // A group whose score must exceed this, by more than the rounding,
        // can neither win the cell nor beat the hit: its score is not worked out.
        double bar2 = hit.found && bestScore > 0.0f ? double(bestScore) * double(bestScore) : kUnboundedBar;
        const GroupRange range = grid.cellGroups[static_cast<std::size_t>(cell)];
        for (uint32_t g = range.begin; g < range.end; ++g) {
            const GridGroup &group = grid.groups[g];
            // Entered at all, a group is entered at its own end.
            const OrderPoint &q = group.atA ? group.a : group.b;
            const float d2 = grid.distance2(p, q);
            float factor = 1.0f;
            if (hasHeading && d2 > 1e-12f) {
                factor = factorOf(group);
                if (factor > 0.0f && double(d2) * double(factor) * double(factor) * kBarMargin > bar2)
                    continue;
            } else if (!hasHeading && double(d2) * kBarMargin > std::sqrt(bar2)) {
                continue;
            }
            if (allowReverse && !group.closed
                && group.atA != (plainDistance2(p, group.a) <= plainDistance2(p, group.b)))
                continue;
            float dx = q[0] - p[0];
            const float dy = q[1] - p[1];
            if (grid.wrap == 1 && period > 0.0f && period - std::fabs(dx) < std::fabs(dx))
                dx = dx > 0.0f ? -(period - std::fabs(dx)) : period - std::fabs(dx);
            float score = d2;
            if (hasHeading && d2 > 1e-12f) {
                const float d = std::sqrt(d2);
                if (headingMode != 1) {
                    const float cosine = unit[0] * (dx / d) + unit[1] * (dy / d);
                    factor = 1.0f - weight * cosine;
                }
                score = d * factor;
            }
            if (best.offer(&grid.lastFree(group), score)) {
                bestD2 = d2;
                bestAtA = allowReverse ? (q[0] == group.a[0] && q[1] == group.a[1]) : group.atA;
                bestGroup = &group;
                if (score > 0.0f)
                    bar2 = std::min(bar2, double(score) * double(score));
            }
        }
        if (best.entry && beats(best.score, order, hit.found, bestScore, hitOrder)) {
            bestScore = best.score;
            hit = {best.entry->node, bestAtA, bestD2, true, bestAtA ? bestGroup->b : bestGroup->a};
            hitOrder = order;
            grid.fetchTake(hit.node);
        }
    }
};

}  // namespace

void EndpointGrid::shape(
    std::span<const OrderNode> gridNodes, int32_t wrapAxis, float fixedCellSize, float period)
{
    PointBounds bounds;
    for (const OrderNode &node : gridNodes) {
        bounds.count += node.closed ? 1 : 2;
        bounds.add(node.a);
        bounds.add(node.b);
    }
    shape(bounds, !gridNodes.empty(), wrapAxis, fixedCellSize, period);
}

void EndpointGrid::shape(
    const PointBounds &bounds, bool anyNode, int32_t wrapAxis, float fixedCellSize, float period)
{
    wrap = wrapAxis;
    wrapPeriod = period;
    cols = rows = 0;
    origin = {};
    cellSize = {};
    if (!anyNode)
        return;
    const float minX = bounds.minX, minY = bounds.minY, maxX = bounds.maxX, maxY = bounds.maxY;
    const float margin = ((maxX - minX) + (maxY - minY)) * 0.005f + 0.001f;
    origin = {minX - margin, minY - margin};
    const float extentX = maxX + margin - origin[0];
    const float extentY = maxY + margin - origin[1];
    const float edge = fixedCellSize > 0.0f
        ? fixedCellSize
        : std::sqrt(extentX * extentY / std::max(1.0f, static_cast<float>(bounds.count) / 10.0f));
    cols = cellsAcross(extentX / edge);
    rows = cellsAcross(extentY / edge);
    cellSize = {extentX / static_cast<float>(cols), extentY / static_cast<float>(rows)};
}

void EndpointGrid::build(std::span<const OrderNode> gridNodes, int32_t wrapAxis, bool allowReverse,
    float fixedCellSize, float period)
{
    if (gridNodes.size() > kMaxNodes)
        throw std::length_error("too many paths to order");
    shape(gridNodes, wrapAxis, fixedCellSize, period);
    cellGroups.clear();
    groups.clear();
    members.clear();
    m_nodeGroups.assign(2 * gridNodes.size(), kNoGroup);
    m_liveCells.clear();
    used.assign(gridNodes.size(), 0);
    if (empty()) {
        m_livePlace.clear();
        return;
    }
    const std::size_t cellTotal = cellCount();

    // Entries in the order they are added, each with its cell; then a stable
    // counting sort by cell, so each cell's entries stay in slot order.
    LargeTable<int32_t> &cellOfAdded = m_cellOfAdded;
    cellOfAdded.clear();
    cellOfAdded.reserve(2 * gridNodes.size());
    for (const OrderNode &node : gridNodes) {
        cellOfAdded.push_back(cellOf(node.a));
        if (allowReverse && !node.closed)
            cellOfAdded.push_back(cellOf(node.b));
    }
    LargeTable<uint32_t> &cellStart = m_cellStart;
    cellStart.assign(cellTotal + 1, 0);
    for (const int32_t cell : cellOfAdded)
        ++cellStart[static_cast<std::size_t>(cell) + 1];
    for (std::size_t c = 0; c < cellTotal; ++c)
        cellStart[c + 1] += cellStart[c];
    LargeTable<Pending> &pending = m_pending;
    pending.resize(cellOfAdded.size());
    {
        LargeTable<uint32_t> &fill = m_fill;
        fill.assign(cellStart.begin(), cellStart.end() - 1);
        std::size_t k = 0;
        const auto place = [&](uint64_t i, const OrderNode &node, bool atA) {
            const auto cell = static_cast<std::size_t>(cellOfAdded[k++]);
            const uint32_t at = fill[cell]++;
            pending[at] = {{std::bit_cast<uint32_t>(node.a[0]), std::bit_cast<uint32_t>(node.a[1]),
                               std::bit_cast<uint32_t>(node.b[0]), std::bit_cast<uint32_t>(node.b[1])},
                at - cellStart[cell], static_cast<uint32_t>(i), node.closed, atA};
        };
        for (uint64_t i = 0; i < gridNodes.size(); ++i) {
            place(i, gridNodes[i], true);
            if (allowReverse && !gridNodes[i].closed)
                place(i, gridNodes[i], false);
        }
    }

    // Alike entries of a cell side by side, in slot order within each group.
    members.resize(pending.size());
    cellGroups.resize(cellTotal);
    groups.reserve(pending.size());
    for (std::size_t c = 0; c < cellTotal; ++c) {
        cellGroups[c].begin = static_cast<uint32_t>(groups.size());
        const auto first = pending.begin() + cellStart[c];
        const auto last = pending.begin() + cellStart[c + 1];
        if (last - first > 1)
            std::sort(first, last, pendingBefore);
        for (uint32_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
            const Pending &e = pending[k];
            if (k == cellStart[c] || !alike(e, pending[k - 1])) {
                const OrderNode &node = gridNodes[e.node];
                groups.push_back(
                    {node.a, node.b, unitChordOf(node), k, k, static_cast<int32_t>(c), e.atA, e.closed});
            }
            members[k] = {e.node, e.slot};
            groups.back().end = k + 1;
            m_nodeGroups[2 * e.node + (e.atA ? 0 : 1)] = static_cast<uint32_t>(groups.size() - 1);
        }
        cellGroups[c].end = static_cast<uint32_t>(groups.size());
    }

    m_livePlace.assign(cellTotal, 0);
    for (std::size_t c = 0; c < cellTotal; ++c) {
        if (!hasFree(static_cast<int32_t>(c)))
            continue;
        m_livePlace[c] = static_cast<uint32_t>(m_liveCells.size());
        m_liveCells.push_back(static_cast<int32_t>(c));
    }
}

void EndpointGrid::take(uint64_t node)
{
    if (used[node])
        return;
    used[node] = 1;
    // The b group is looked up only after the a group is done with: dropping
    // the a group may move the b group into its place.
    for (const uint64_t end : {2 * node, 2 * node + 1}) {
        const uint32_t g = m_nodeGroups[end];
        if (g == kNoGroup)
            continue;
        GridGroup &group = groups[g];
        while (group.end > group.begin && used[members[group.end - 1].node])
            --group.end;
        if (group.end > group.begin)
            continue;
        const auto cell = static_cast<std::size_t>(group.cell);
        dropGroup(g);
        if (hasFree(static_cast<int32_t>(cell)))
            continue;
        // Swap-remove the cell from the live list.
        const uint32_t place = m_livePlace[cell];
        m_liveCells[place] = m_liveCells.back();
        m_livePlace[static_cast<std::size_t>(m_liveCells[place])] = place;
        m_liveCells.pop_back();
    }
}

int32_t EndpointGrid::occupiedRingFrom(int32_t cell, int32_t m) const
{
    // A ring has 8m cells; distances to the live cells cost one look each.
    if (wrap == 1 || m_liveCells.size() >= 8 * static_cast<uint64_t>(m))
        return 0;
    const int32_t row = cell / cols;
    const int32_t col = cell % cols;
    int32_t nearest = std::numeric_limits<int32_t>::max();
    for (const int32_t live : m_liveCells) {
        const int32_t ring = std::max(std::abs(live / cols - row), std::abs(live % cols - col));
        if (ring >= m)
            nearest = std::min(nearest, ring);
    }
    return nearest;
}

void EndpointGrid::dropGroup(uint32_t group)
{
    GroupRange &range = cellGroups[static_cast<std::size_t>(groups[group].cell)];
    const uint32_t last = --range.end;
    if (group == last)
        return;
    groups[group] = groups[last];
    // The moved group's nodes find it in its new place; members past its end
    // are used and never looked up again.
    const GridGroup &moved = groups[group];
    for (uint32_t k = moved.begin; k < moved.end; ++k)
        m_nodeGroups[2 * uint64_t {members[k].node} + (moved.atA ? 0 : 1)] = group;
}

int32_t EndpointGrid::cellOf(const OrderPoint &p) const
{
    const int32_t col = cellIndex(p[0] - origin[0], cellSize[0], cols);
    const int32_t row = cellIndex(p[1] - origin[1], cellSize[1], rows);
    return row * cols + col;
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

NodeHit EndpointGrid::nearestAnywhere(const OrderPoint &p) const
{
    NearestScan scan {*this, p};
    for (int32_t cell = 0; cell < static_cast<int32_t>(cellCount()); ++cell)
        scan.visit(cell, static_cast<uint32_t>(cell));
    return scan.hit;
}

NodeHit findNearestNode(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch)
{
    NearestScan scan {grid, p};
    return searchOutward(grid, p, ringSearch, scan);
}

NodeHit findWeightedNode(const EndpointGrid &grid, const OrderPoint &p, int32_t headingMode,
    bool allowReverse, bool ringSearch, const OrderPoint &heading, float weight)
{
    const float headingLength = std::sqrt(heading[0] * heading[0] + heading[1] * heading[1]);
    WeightedScan scan {grid, p, headingMode, allowReverse};
    scan.hasHeading = headingLength > 1e-6f;
    if (scan.hasHeading)
        scan.unit = {heading[0] / headingLength, heading[1] / headingLength};
    scan.weight = weight;
    return searchOutward(grid, p, ringSearch, scan);
}

}  // namespace rvsvgcore
