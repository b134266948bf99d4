#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tracewright/path/Point.h"

namespace tracewright::stages {

// The unvisited paths of a greedy tour, found by the end nearest a position.
// A path's distance is that of its nearer end (its end point only with
// reversal allowed; the end when both are as near); the nearest path wins,
// the one earliest in the input on a tie: the same choice a scan of every
// path in input order makes with strict comparisons. Ends sit in buckets of
// a uniform grid searched ring by ring, rebuilt as paths are taken, so a
// tour costs about n log n instead of n². Finite coordinates only.
class NearestPathEnds
{
public:
    struct Choice
    {
        std::size_t path = 0;
        bool backwards = false;
    };

    NearestPathEnds(const std::vector<Point> &starts, const std::vector<Point> &ends, bool allowReversal);

    bool empty() const { return m_remaining == 0; }
    // Leaves the path out of later searches.
    void take(std::size_t path);
    // The nearest unvisited path; the set must not be empty.
    Choice nearest(const Point &position);

private:
    struct Entry
    {
        std::size_t path;
        Point at;
    };

    void rebuild();
    std::size_t cellOf(double value, double origin, std::size_t count) const;
    std::size_t cellAt(const Point &at) const;
    void consider(std::size_t path, const Point &position, Choice &best, double &bestDistance) const;

    const std::vector<Point> &m_starts;
    const std::vector<Point> &m_ends;
    const bool m_allowReversal;
    std::vector<char> m_taken;
    std::size_t m_remaining = 0;
    std::size_t m_builtFor = 0;

    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cellSize = 1.0;
    std::size_t m_columns = 1;
    std::size_t m_rows = 1;
    // The ends bucket by bucket in one array, so that neighbouring buckets
    // share cache lines: bucket c holds cellCount[c] entries from cellStart[c].
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellCount;
};

}  // namespace tracewright::stages
