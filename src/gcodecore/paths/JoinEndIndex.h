#pragma once

// The free path ends that joining searches, bucketed on a uniform grid whose
// cells are about two tolerances wide (one where ends crowd), so the index
// grows linearly with the ends however they crowd. Ends at exactly the same
// point, of the same kind (start or end) and on paths of the same chord form
// one stack, kept in ascending id order; an end leaves its stack once it is
// used. While its path stands alone, every end of a stack has the stack's
// chord sum, so a search weighs a stack of copies as one; an end whose path
// has joined a chain moves to the stack's list of joined ends and is weighed
// by itself.

#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/paths/LargeTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rvsvgcore {

inline constexpr uint32_t kNoEnd = std::numeric_limits<uint32_t>::max();

// The chord from `start` to `end`, unrounded, as joining weighs paths: a
// chain's chord sum adds these up, rounding to float after each addition,
// and a path's own chord is it rounded to float.
inline double chordLength(const std::array<float, 2> &start, const std::array<float, 2> &end)
{
    const double dx = double(end[0]) - double(start[0]);
    const double dy = double(end[1]) - double(start[1]);
    return std::sqrt(dx * dx + dy * dy);
}

// What every search reads of a stack, kept small and current: a search walks
// the stacks of a few cells and, at a million strokes, waits on memory for
// every other table it has to look into.
struct EndStack
{
    std::array<float, 2> point {};
    uint32_t firstId = kNoEnd;  // the free member of lowest id, kNoEnd once none is left
    uint32_t first = 0;  // its position; members [first, end) of the index, used ones skipped
    uint32_t end : 30 = 0;
    uint32_t isEnd : 1 = 0;
    uint32_t joined : 1 = 0;  // may hold joined ends, apart from its members
};

class JoinEndIndex
{
public:
    static constexpr uint32_t kNoStack = std::numeric_limits<uint32_t>::max();

    // Indexes both ends of every path that is not closed and whose end lies at
    // finite coordinates.
    JoinEndIndex(const std::vector<WorkingPath> &paths, float tolerance);

    // Ends are placed in 30 bits: at most 2^29 - 1 paths.
    static constexpr uint64_t kMaxPaths = (uint64_t {1} << 29) - 1;
    // The position of an end that has left its stack's members for its joined ends.
    static constexpr uint32_t kJoinedEnd = std::numeric_limits<uint32_t>::max();
    static constexpr uint32_t kNoPosition = std::numeric_limits<uint32_t>::max();

    bool isFree(uint64_t id) const { return m_placeOf[id].stack != kNoStack; }
    // Ask ahead for what a search around p will read: first the cells, then,
    // once those are at hand, the stacks they name.
    void fetchCellsAround(const std::array<float, 2> &p, double reach) const;
    void fetchStacksAround(const std::array<float, 2> &p, double reach) const;
    // Asks for the change stamp lastChange(p) will read.
    void fetchChange(const std::array<float, 2> &p) const;
    // Asks for end `id`'s place ahead of a removal.
    void fetchPlace(uint64_t id) const { __builtin_prefetch(&m_placeOf[id]); }
    // Asks for stack s ahead of a removal from it.
    void fetchStack(uint32_t s) const { __builtin_prefetch(&m_stacks[s]); }

    // Calls visit(s, stack) for each stack of the wanted kinds that still
    // holds a free end and whose box (point ± tolerance) overlaps the box p ±
    // tolerance (touching counts), looking only in the cells within `reach`
    // of p: a caller that takes nothing farther passes less than two
    // tolerances and is spared the cells beyond. In no set order. Inline: at
    // a million strokes every search walks some thirty stacks, and a call
    // per stack or a list of them costs more than the test.
    template <typename Visit>
    void forEachStackAround(
        const std::array<float, 2> &p, double reach, bool starts, bool ends, Visit &&visit) const
    {
        if (m_stacks.empty() || !std::isfinite(p[0]) || !std::isfinite(p[1]))
            return;
        const CellRange cells = cellsAround(p, reach);
        const auto take = [&](std::pair<uint32_t, uint32_t> run) {
            for (uint32_t s = run.first; s < run.second; ++s) {
                if (offered(m_stacks[s], p, starts, ends))
                    visit(s, m_stacks[s]);
            }
        };
        if (!m_denseFirst.empty()) {
            // A search's runs lie a few cells apart (most searches stay within
            // one band); all are asked for before the first is read.
            std::array<std::pair<uint32_t, uint32_t>, 8> runs;
            std::size_t fetched = 0;
            forEachDenseRun(cells, [&](std::size_t low, std::size_t high) {
                const std::pair run {m_denseFirst[low], m_denseFirst[high]};
                if (fetched == runs.size()) {
                    take(run);
                    return;
                }
                runs[fetched++] = run;
                fetchRun(run);
            });
            for (std::size_t k = 0; k < fetched; ++k)
                take(runs[k]);
            return;
        }
        for (int32_t cx = cells.x0; cx <= cells.x1; ++cx) {
            for (int32_t cy = cells.y0; cy <= cells.y1; ++cy)
                take(cellStacks(cx, cy));
        }
    }

    // Calls visit(s, runs) for every stack s in order, where runs are the
    // runs of stacks after s in the cells that points less than `reach` from
    // s's point lie in (the first run starts right after s): over all s, every
    // pair of stacks less than `reach` apart meets once. Worked out cell by
    // cell in the table's order, each stack's cells from where its point
    // lies in its own. Cells are a tolerance wide or more: `reach` is to stay
    // under two tolerances. Only for the flat table.
    template <typename Visit> void forEachStackWithLaterNear(double reach, Visit &&visit) const
    {
        const int64_t bands = static_cast<int64_t>(m_denseFirst.size() - 1) / (m_denseWidth * kBandRows);
        // The reach, like the cells' edges below, in cells.
        const double span = reach * m_cellsPerUnit;
        std::array<std::pair<uint32_t, uint32_t>, 8> runs;
        for (int64_t band = 0; band < bands; ++band) {
            for (int64_t x = 0; x < m_denseWidth; ++x) {
                for (int64_t row = 0; row < kBandRows; ++row) {
                    const int64_t y = band * kBandRows + row;
                    const std::size_t cell = denseFlat(x, y);
                    const uint32_t first = m_denseFirst[cell], end = m_denseFirst[cell + 1];
                    const double left = double(x + m_denseX), bottom = double(y + m_denseY);
                    for (uint32_t s = first; s < end; ++s) {
                        // Where the point's reach ends, in cells.
                        const double px = double(m_stacks[s].point[0]) * m_cellsPerUnit;
                        const double py = double(m_stacks[s].point[1]) * m_cellsPerUnit;
                        const int64_t toRight = px + span >= left + 2.0 ? 2 : 1;
                        const int64_t toLeft = px - span < left - 1.0 ? 2 : 1;
                        const int64_t above = py + span >= bottom + 2.0 ? 2 : 1;
                        const int64_t below = py - span < bottom - 1.0 ? 2 : 1;
                        std::size_t count = 0;
                        // The rest of its cell, and the cells above it in its column and band.
                        const int64_t top = std::min<int64_t>(row + above, kBandRows - 1);
                        runs[count++] = {s + 1, m_denseFirst[cell + std::size_t(top - row) + 1]};
                        // The columns to its right, within its band.
                        const int64_t low = std::max<int64_t>(row - below, 0);
                        for (int64_t right = x + 1; right <= std::min(x + toRight, m_denseWidth - 1);
                             ++right) {
                            const std::size_t from = denseFlat(right, band * kBandRows + low);
                            runs[count++]
                                = {m_denseFirst[from], m_denseFirst[from + std::size_t(top - low) + 1]};
                        }
                        // The next band's rows within reach, across the columns within reach.
                        const int64_t over = row + above - kBandRows;
                        if (over >= 0 && band + 1 < bands) {
                            for (int64_t column = std::max<int64_t>(x - toLeft, 0);
                                 column <= std::min(x + toRight, m_denseWidth - 1); ++column) {
                                const std::size_t from = denseFlat(column, (band + 1) * kBandRows);
                                runs[count++]
                                    = {m_denseFirst[from], m_denseFirst[from + std::size_t(over) + 1]};
                            }
                        }
                        visit(s, std::span<const std::pair<uint32_t, uint32_t>>(runs.data(), count));
                    }
                }
            }
        }
    }

    // Whether a search around p of the given kinds looks at the stack: one
    // with a free end whose box overlaps p's.
    bool offered(const EndStack &stack, const std::array<float, 2> &p, bool starts, bool ends) const
    {
        return (stack.isEnd ? ends : starts) && (stack.firstId != kNoEnd || stack.joined)
            && !boxesApart(stack.point, p, m_tolerance);
    }
    const EndStack &stack(uint32_t s) const { return m_stacks[s]; }
    uint32_t stackCount() const { return static_cast<uint32_t>(m_stacks.size()); }
    // Whether stack s was made of several ends: only those keep joined ends apart.
    bool severalEnds(uint32_t s) const
    {
        return m_stacks[s].end - (s == 0 ? 0u : uint32_t(m_stacks[s - 1].end)) > 1;
    }
    uint64_t member(uint32_t position) const { return m_members[position]; }
    // The free member of the stack that follows `position` in it; the stack's end when none is.
    uint32_t nextFreeIn(const EndStack &stack, uint32_t position)
    {
        return position + 1 < stack.end ? std::min<uint32_t>(firstFree(position + 1), stack.end) : stack.end;
    }
    // The free member of the stack before `position` in it; kNoPosition when none is.
    uint32_t previousFreeIn(const EndStack &stack, uint32_t position);
    // The stack's last free member; kNoPosition when none is.
    uint32_t lastFreeIn(const EndStack &stack) { return previousFreeIn(stack, stack.end); }
    // The first free position of the stack whose id is above `id`.
    uint32_t firstFreeAbove(const EndStack &stack, uint64_t id);
    // Calls visit(id) for each free joined end of stack s.
    template <typename Visit> void forEachJoinedEnd(uint32_t s, Visit &&visit)
    {
        JoinedEnds &joined = m_joined[multiIndex(s)];
        for (uint32_t *link = &joined.head; *link != kNoEnd;) {
            JoinedNode &node = m_joinedNodes[*link];
            if (!isFree(node.id)) {
                *link = node.next;  // used: dropped for good
                continue;
            }
            visit(uint64_t {node.id});
            link = &node.next;
        }
    }

    void remove(uint64_t id);
    // The same for a free end whose stack and position (kJoinedEnd for a
    // joined end) the caller holds.
    void remove(uint64_t id, uint32_t stack, uint32_t position);
    // End `id`, free, now ends a chain of several paths, whose chord sum is no
    // longer its stack's: in a stack of several ends it leaves the members
    // for the joined ends.
    void noteJoined(uint64_t id);
    // Whether any stack holds several ends: only those keep joined ends apart.
    bool keepsJoinedApart() const { return !m_multiStacks.empty(); }
    // Whether the cells are a flat table, read in order, rather than hashed.
    bool flat() const { return !m_denseFirst.empty(); }

    // Stamps every cell a search within `reach` of p would read: a free end
    // at p changed in a way that may let a search near it find what it did
    // not find before. Stamps only grow.
    void noteChange(const std::array<float, 2> &p, double reach, uint32_t stamp);
    // The latest stamp noted in p's cell: 0 when none was, the largest stamp
    // when p lies in no cell this index knows.
    uint32_t lastChange(const std::array<float, 2> &p) const;

private:
    struct CellRange
    {
        int32_t x0 = 0;
        int32_t x1 = 0;
        int32_t y0 = 0;
        int32_t y1 = 0;
    };
    // The cells holding every stack whose box can overlap the box p ±
    // tolerance, looking no farther than `reach`. A stack's box reaches this
    // one only when its point lies within two tolerances of p, give or take
    // the rounding of the float boxes. Inline: every search and every ask
    // ahead works it out.
    CellRange cellsAround(const std::array<float, 2> &p, double reach) const
    {
        const double span = std::min(reach, 2.0 * double(m_tolerance)) + m_slack;
        return {cellOf(double(p[0]) - span), cellOf(double(p[0]) + span), cellOf(double(p[1]) - span),
            cellOf(double(p[1]) + span)};
    }
    // The place of a cell's stamp; none when the index holds no end there.
    std::optional<std::size_t> stampSlot(int32_t cx, int32_t cy) const;

    // The first position at or after `position` whose end is still free.
    uint32_t firstFree(uint32_t position);

    struct CellSlot
    {
        int32_t cx = 0;
        int32_t cy = 0;
        uint32_t first = 0;  // stacks [first, last); empty slot when equal
        uint32_t last = 0;
    };

    // The place of stack s, one of several ends, among m_multiStacks.
    std::size_t multiIndex(uint32_t s) const;
    void leaveMembers(uint32_t s, uint32_t position);
    int32_t cellOf(double v) const
    {
        // A product rather than a quotient, and the floor taken once the
        // value is in range: monotonic all the same, which is all a
        // search's cell range relies on.
        const double c = std::clamp(v * m_cellsPerUnit, -1073741824.0, 1073741824.0);
        const auto whole = static_cast<int32_t>(c);
        return double(whole) > c ? whole - 1 : whole;
    }
    std::size_t slotOf(int32_t cx, int32_t cy) const;
    // The stacks [first, last) of a hashed cell; empty when it holds none.
    std::pair<uint32_t, uint32_t> cellStacks(int32_t cx, int32_t cy) const;
    // The place of cell (x, y) of the flat table, counted from its lowest
    // cell; both are at least 0, so the band is a shift away.
    std::size_t denseFlat(int64_t x, int64_t y) const
    {
        const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
        return static_cast<std::size_t>(
            ((uy / kBandRows) * uint64_t(m_denseWidth) + ux) * kBandRows + uy % kBandRows);
    }
    // Calls visit(low, high) with the flat table's places that bound each run
    // of stacks in the cells: in the flat table a column's cells within one
    // band of rows lie side by side, one run of stacks from the first of its
    // lowest cell to the first of the cell after its highest.
    template <typename Visit> void forEachDenseRun(const CellRange &cells, Visit &&visit) const
    {
        const int64_t left = std::max<int64_t>(int64_t(cells.x0) - m_denseX, 0);
        const int64_t right = std::min<int64_t>(int64_t(cells.x1) - m_denseX, m_denseWidth - 1);
        const int64_t low = std::max<int64_t>(int64_t(cells.y0) - m_denseY, 0);
        const int64_t high = std::min<int64_t>(int64_t(cells.y1) - m_denseY, m_denseHeight - 1);
        for (int64_t y = low; y <= high; y = (y / kBandRows + 1) * kBandRows) {
            const int64_t bandHigh = std::min(high, (y / kBandRows + 1) * kBandRows - 1);
            for (int64_t x = left; x <= right; ++x)
                visit(denseFlat(x, y), denseFlat(x, bandHigh) + 1);
        }
    }
    void fetchRun(std::pair<uint32_t, uint32_t> run) const;
    static bool boxesApart(const std::array<float, 2> &q, const std::array<float, 2> &p, float tolerance)
    {
        // The same float boxes the joining rules speak of: point ± tolerance.
        return q[0] - tolerance > p[0] + tolerance || p[0] - tolerance > q[0] + tolerance
            || q[1] - tolerance > p[1] + tolerance || p[1] - tolerance > q[1] + tolerance;
    }

    float m_tolerance = 0.0f;
    double m_cellsPerUnit = 1.0;  // cells about two tolerances wide, or one
    double m_slack = 0.0;  // float rounding of the boxes, in coordinate units
    LargeTable<EndStack> m_stacks;  // grouped by cell
    // The stacks of several ends, ascending, each with its list of joined
    // ends (used ones are dropped as a walk comes across them).
    std::vector<uint32_t> m_multiStacks;
    struct JoinedEnds
    {
        uint32_t head = kNoEnd;  // into m_joinedNodes
        uint32_t free = 0;  // how many of them are free
    };
    struct JoinedNode
    {
        uint32_t id = 0;
        uint32_t next = kNoEnd;
    };
    std::vector<JoinedEnds> m_joined;
    std::vector<JoinedNode> m_joinedNodes;
    LargeTable<uint32_t> m_members;
    LargeTable<uint32_t> m_nextFree;  // per position, plus one past the end
    // Per position plus one: the free list walked backwards, 0 before the
    // first; made only when some stack holds several ends.
    LargeTable<uint32_t> m_previousFree;
    // Per end id, side by side: a removal looks up both at once.
    struct EndPlace
    {
        uint32_t stack = kNoStack;  // kNoStack once used, or never indexed
        uint32_t position = 0;
    };
    LargeTable<EndPlace> m_placeOf;
    LargeTable<CellSlot> m_cells;  // open addressing, size a power of two; unused when dense
    // Where the occupied cells fill their bounding box well, a flat table
    // instead: the first stack of each cell, plus one. Rows are taken in
    // bands, each band column by column, so that the cells around a point
    // lie close together in it and in the stack table.
    static constexpr int64_t kBandRows = 8;
    LargeTable<uint32_t> m_denseFirst;
    int32_t m_denseX = 0;  // the box's lowest cell
    int32_t m_denseY = 0;
    int64_t m_denseWidth = 0;  // in cells
    int64_t m_denseHeight = 0;
    // Per cell of the flat table, or per slot of the hashed one; made on the
    // first stamp, so joins that never note a change do without it.
    LargeTable<uint32_t> m_changed;
};

}  // namespace rvsvgcore
