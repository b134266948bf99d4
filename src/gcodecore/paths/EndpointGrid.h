#pragma once

// A uniform bucket grid over the end points of ordering nodes (runs of paths
// in the greedy pass, pen-up gaps in the refinement) and the nearest-node
// searches over it.

#include <array>
#include <cstdint>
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

struct GridEntry
{
    uint64_t node = 0;
    bool atA = false;  // stands for the node's a point, else its b point
    uint32_t slot = 0;  // place in its cell in the order the entries were added
};

// Entries of one cell that score alike in every search: same a, same b, same
// closed flag and the same end. Any search takes the group's last free
// member, so coinciding end points cost one look, not one per entry.
struct GridGroup
{
    uint64_t begin = 0;  // members[begin, end) of the grid; used ones trimmed from the back
    uint64_t end = 0;
    int32_t cell = 0;
};

struct NodeHit
{
    uint64_t node = 0;
    bool atA = false;
    float distance2 = 0.0f;  // to the hit point, not the weighted score
    bool found = false;
};

struct EndpointGrid
{
    const std::vector<OrderNode> *nodes = nullptr;  // not owned
    std::vector<std::vector<uint32_t>> cells;  // row-major; the groups of each cell
    std::vector<GridGroup> groups;
    std::vector<GridEntry> members;  // grouped, each group's in slot order
    std::vector<bool> used;  // per node; set through take()
    int32_t cols = 0;
    int32_t rows = 0;
    OrderPoint origin {};  // lower-left corner
    OrderPoint cellSize {};  // width, height
    int32_t wrap = 0;  // 1: the x axis wraps with wrapPeriod
    float wrapPeriod = 0.0f;

    // Sized for about ten end points per cell unless cellSize > 0 fixes the edge.
    void build(const std::vector<OrderNode> &gridNodes, int32_t wrapAxis, bool allowReverse,
        float fixedCellSize, float period);

    bool empty() const { return cols == 0 || rows == 0; }
    // Marks the node used and drops it from the back of its groups.
    void take(uint64_t node);
    // The group's last member whose node is free; nullptr when none is.
    const GridEntry *lastFree(const GridGroup &group) const;
    int32_t cellOf(const OrderPoint &p) const;
    // The 3 × 3 block around a cell, row by row; columns wrap when wrap is 1.
    std::vector<int32_t> neighbourCells(int32_t cell) const;
    // The cells at Chebyshev distance m (the cell itself for m = 0).
    std::vector<int32_t> ringCells(int32_t cell, int32_t m) const;
    // Squared distance, across the wrap the shorter way when it is on.
    float distance2(const OrderPoint &p, const OrderPoint &q) const;
    // The distinct rings from m on, ascending, that hold a cell with a free
    // entry; empty when wrapping or when walking the rings is as cheap.
    std::vector<int32_t> occupiedRingsFrom(int32_t cell, int32_t m) const;
    // The nearest free entry; on equal distances the later one.
    NodeHit nearestInCells(const std::vector<int32_t> &cellList, const OrderPoint &p) const;
    NodeHit nearestAnywhere(const OrderPoint &p) const;

private:
    std::vector<uint32_t> m_nodeGroups;  // per node: the group of its a entry, then of its b entry
    std::vector<uint32_t> m_cellFree;  // per cell: entries whose node is free
    std::vector<int32_t> m_liveCells;  // the cells with a free entry, unordered
    std::vector<uint64_t> m_livePlace;  // per cell: its place in m_liveCells

    // Cells within Chebyshev distance m of `cell` (only those at exactly m when
    // boundaryOnly), row by row and column by column.
    std::vector<int32_t> blockCells(int32_t cell, int32_t m, bool boundaryOnly) const;
};

// The nearest free node: the 3 × 3 cells first, then growing rings (or all
// cells without ringSearch). A hit in a nearer ring wins.
NodeHit findNearestNode(const EndpointGrid &grid, const OrderPoint &p, bool ringSearch);

// As findNearestNode, but candidates aligned with `heading` look nearer and
// ones against it farther, by the factor (1 − weight × cos).
NodeHit findWeightedNode(const EndpointGrid &grid, const OrderPoint &p, int32_t headingMode,
    bool allowReverse, bool ringSearch, const OrderPoint &heading, float weight);

}  // namespace rvsvgcore
