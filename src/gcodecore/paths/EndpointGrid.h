#pragma once

// A uniform bucket grid over the end points of ordering nodes (runs of paths
// in the greedy pass, pen-up gaps in the refinement) and the nearest-node
// searches over it. The cells are one flat table (no list per cell), and the
// searches walk cells in place, so a lookup allocates nothing.

#include "gcodecore/paths/LargeTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <vector>

namespace rvsvgcore {

using OrderPoint = std::array<float, 2>;

struct OrderNode
{
    uint64_t index = 0;  // run index (greedy pass) or gap index (refinement)
    OrderPoint a {};
    bool aFlag = false;
    OrderPoint b {};
    bool bFlag = false;
    int32_t link = 0;  // greedy pass: 1 once the run is to be drawn backwards
    bool closed = false;  // can only be entered at a
};

// A cell's groups with a free member: groups[begin, end).
struct GroupRange
{
    uint32_t begin = 0;
    uint32_t end = 0;
};

// Nodes and places are counted in 32 bits (the grid numbers its entries so):
// an entry is 8 bytes, and a grid holds two per node.
struct GridEntry
{
    uint32_t node = 0;
    uint32_t slot = 0;  // place in its cell in the order the entries were added
};

// Entries of one cell that score alike in every search: same a, same b, same
// closed flag and the same end. Any search takes the group's last free
// member, so coinciding end points cost one look, not one per entry. The
// group carries the points, so a search reads no node. A group whose members
// are all used leaves its cell's range: searches read only groups with a
// free member, in no particular order (a search's ties go by slot).
struct GridGroup
{
    OrderPoint a {};
    OrderPoint b {};
    // The unit chord from a to b, worked out once for the heading-weighted
    // search (entering at b it is the negation, which rounds the same);
    // (0, 0) when the chord is not longer than 1e-6.
    OrderPoint unitChord {};
    uint32_t begin = 0;  // members[begin, end) of the grid; used ones trimmed from the back
    uint32_t end = 0;
    int32_t cell = 0;
    bool atA = false;  // the members stand for their node's a point, else its b point
    bool closed = false;
};

// An entry while a grid is built: what makes entries of a cell score alike
// (both end points bit for bit, the closed flag, the end) and its slot.
struct GridPending
{
    std::array<uint32_t, 4> bits {};
    uint32_t slot = 0;
    uint32_t node = 0;
    bool closed = false;
    bool atA = false;
};

struct NodeHit
{
    uint64_t node = 0;
    bool atA = false;
    float distance2 = 0.0f;  // to the hit point, not the weighted score
    bool found = false;
    OrderPoint leftAt {};  // the node's other end: b when entered at a, else a
};

// The box around a set of end points; NaN coordinates are passed over.
struct PointBounds
{
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max();
    float maxY = -std::numeric_limits<float>::max();
    uint64_t count = 0;  // end points counted, for the cell size

    void add(const OrderPoint &q)
    {
        minX = std::min(minX, q[0]);
        minY = std::min(minY, q[1]);
        maxX = std::max(maxX, q[0]);
        maxY = std::max(maxY, q[1]);
    }
};

struct EndpointGrid
{
    LargeTable<GroupRange> cellGroups;  // per cell
    LargeTable<GridGroup> groups;  // by cell
    LargeTable<GridEntry> members;  // grouped, each group's in slot order
    LargeTable<uint8_t> used;  // per node; set through take()
    int32_t cols = 0;
    int32_t rows = 0;
    OrderPoint origin {};  // lower-left corner
    OrderPoint cellSize {};  // width, height
    int32_t wrap = 0;  // 1: the x axis wraps with wrapPeriod
    float wrapPeriod = 0.0f;

    // At most this many nodes: their entries are numbered in 32 bits.
    static constexpr uint64_t kMaxNodes = (uint64_t {1} << 31) - 1;

    // Sized for about ten end points per cell unless cellSize > 0 fixes the
    // edge. More than kMaxNodes nodes throw std::length_error.
    void build(std::span<const OrderNode> gridNodes, int32_t wrapAxis, bool allowReverse, float fixedCellSize,
        float period);
    // Only the geometry build() would give: origin, cell counts and size.
    void shape(std::span<const OrderNode> gridNodes, int32_t wrapAxis, float fixedCellSize, float period);
    // The same from the points' box, when the nodes are not at hand; an empty
    // set (no point added) gives an empty grid.
    void shape(const PointBounds &bounds, bool anyNode, int32_t wrapAxis, float fixedCellSize, float period);

    bool empty() const { return cols == 0 || rows == 0; }
    std::size_t cellCount() const { return std::size_t(cols) * std::size_t(rows); }
    // Marks the node used and drops it from the back of its groups, and a
    // group left without a free member from its cell.
    void take(uint64_t node);
    // Asks for what take(node) reads first, while a search still runs.
    void fetchTake(uint64_t node) const { fetchLine(m_nodeGroups.data() + 2 * node); }
    // The group's last member whose node is free (every group a cell lists has one).
    const GridEntry &lastFree(const GridGroup &group) const { return members[group.end - 1]; }
    bool hasFree(int32_t cell) const
    {
        const GroupRange &range = cellGroups[static_cast<std::size_t>(cell)];
        return range.end > range.begin;
    }
    int32_t cellOf(const OrderPoint &p) const;
    // Squared distance, across the wrap the shorter way when it is on.
    float distance2(const OrderPoint &p, const OrderPoint &q) const;
    // The first ring at or beyond m that holds a cell with a free entry, when
    // finding it that way is cheaper than walking the rings (few such cells,
    // no wrap); 0 when walking is the way; past every ring when none is left.
    int32_t occupiedRingFrom(int32_t cell, int32_t m) const;
    NodeHit nearestAnywhere(const OrderPoint &p) const;

    // Calls visit for the cells within Chebyshev distance m of `cell` (only
    // those at exactly m when boundaryOnly), row by row and column by column;
    // columns wrap when wrap is 1, rows never.
    template <typename Visit>
    void forEachBlockCell(int32_t cell, int32_t m, bool boundaryOnly, Visit &&visit) const
    {
        const int32_t row = cell / cols;
        const int32_t col = cell % cols;
        const auto visitAt = [&](int32_t r, int32_t j) {
            int32_t c = col + j;
            if (wrap == 1)
                c = ((c % cols) + cols) % cols;
            else if (c < 0 || c >= cols)
                return;
            visit(r * cols + c);
        };
        for (int32_t i = row < m ? -row : -m; i <= m && row + i < rows; ++i) {
            const int32_t r = row + i;
            if (boundaryOnly && std::abs(i) != m) {
                visitAt(r, -m);
                visitAt(r, m);
                continue;
            }
            const int32_t first = wrap == 1 ? -m : (col < m ? -col : -m);
            const int32_t last = wrap == 1 ? m : (cols - 1 - col < m ? cols - 1 - col : m);
            for (int32_t j = first; j <= last; ++j)
                visitAt(r, j);
        }
    }
    // The 3 × 3 block around a cell.
    template <typename Visit> void forEachNeighbourCell(int32_t cell, Visit &&visit) const
    {
        forEachBlockCell(cell, 1, false, visit);
    }

private:
    // Moves the cell's last listed group into the place of `group`, which has
    // no free member left, and shortens the cell's range.
    void dropGroup(uint32_t group);

    LargeTable<uint32_t> m_nodeGroups;  // per node: the group of its a entry, then of its b entry
    std::vector<int32_t> m_liveCells;  // the cells with a free entry, unordered
    std::vector<uint32_t> m_livePlace;  // per cell: its place in m_liveCells
    // Scratch of build(), kept so that building again reuses the memory.
    LargeTable<int32_t> m_cellOfAdded;
    LargeTable<uint32_t> m_cellStart;
    LargeTable<uint32_t> m_fill;
    LargeTable<GridPending> m_pending;
};

// The nearest free node: the 3 × 3 cells first, then growing rings (or all
// cells without ringSearch). A hit in a nearer ring wins.
NodeHit findNearestNode(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch);

// As findNearestNode, but candidates aligned with `heading` look nearer and
// ones against it farther, by the factor (1 − weight × cos).
NodeHit findWeightedNode(const EndpointGrid &grid, const OrderPoint &p, int32_t headingMode,
    bool allowReverse, bool ringSearch, const OrderPoint &heading, float weight);

}  // namespace rvsvgcore
