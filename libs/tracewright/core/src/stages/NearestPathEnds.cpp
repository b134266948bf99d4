/*
 * Answers repeated nearest-path queries from a uniform grid of path ends that thins out as paths
 * are taken. A caller alternates nearest() and take() until empty() holds; a query alone does not
 * remove its result. The bucket arrays, origin and cell size belong together and change only in
 * rebuild(), which a query starts once fewer than half of the paths it was built for remain. The
 * start and end vectors are held by reference, so they must outlive the object, keep their
 * contents and have equal length.
 */
#include "stages/NearestPathEnds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracewright::stages {

namespace {

// About two ends a bucket; no side longer than this many buckets.
constexpr double kEndsPerCell = 2.0;
// Bounds the bucket count when the ends lie in a long thin strip, where the area alone would
// suggest tiny cells.
constexpr std::size_t kMaxCellsPerSide = 4096;

double distanceBetween(const Point &a, const Point &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

NearestPathEnds::NearestPathEnds(
    const std::vector<Point> &starts, const std::vector<Point> &ends, bool allowReversal)
    : m_starts(starts)
    , m_ends(ends)
    , m_allowReversal(allowReversal)
    , m_taken(starts.size(), 0)
    , m_remaining(starts.size())
{
    rebuild();
}

// Taking a path twice has no further effect, so the remaining count stays right. The index must be
// within the input.
void NearestPathEnds::take(std::size_t path)
{
    if (m_taken[path])
        return;
    m_taken[path] = 1;
    --m_remaining;
    // Its ends leave their buckets, so searches never step over taken paths.
    const auto leave = [&](const Point &at) {
        // The grid has not changed since the entry was filed, so the same point leads to the same
        // bucket.
        const std::size_t cell = cellAt(at);
        Entry *const first = m_entries.data() + m_cellStart[cell];
        Entry *const last = first + m_cellCount[cell];
        Entry *const found
            = std::find_if(first, last, [path](const Entry &entry) { return entry.path == path; });
        // The last live entry fills the gap and the count shrinks, so removal moves no other
        // entry. The order inside a bucket may change freely because consider() settles ties by
        // path index. When both ends share a bucket, the two calls remove one entry each.
        if (found != last) {
            *found = *(last - 1);
            --m_cellCount[cell];
        }
    };
    leave(m_starts[path]);
    if (m_allowReversal)
        leave(m_ends[path]);
}

// Maps a coordinate to a bucket index and clamps it into the grid, so positions outside the ends'
// bounding box are usable too. With origin 2 and cell size 2, 7.3 gives floor(2.65) = 2. The
// negated test catches negative values before the unsigned cast.
std::size_t NearestPathEnds::cellOf(double value, double origin, std::size_t count) const
{
    const double cell = std::floor((value - origin) / m_cellSize);
    if (!(cell > 0.0))
        return 0;
    return std::min(count - 1, static_cast<std::size_t>(cell));
}

std::size_t NearestPathEnds::cellAt(const Point &at) const
{
    return cellOf(at.y, m_originY, m_rows) * m_columns + cellOf(at.x, m_originX, m_columns);
}

// Files the ends of all untaken paths anew with a counting sort: count per bucket, turn counts
// into start offsets, then place the entries. Without reversal only start points are filed, so end
// points cannot attract a search.
void NearestPathEnds::rebuild()
{
    std::vector<Entry> entries;
    entries.reserve(m_remaining * (m_allowReversal ? 2 : 1));
    for (std::size_t i = 0; i < m_taken.size(); ++i) {
        if (m_taken[i])
            continue;
        entries.push_back({i, m_starts[i]});
        if (m_allowReversal)
            entries.push_back({i, m_ends[i]});
    }
    m_builtFor = m_remaining;
    // One empty bucket keeps the index arithmetic valid when nothing is left.
    if (entries.empty()) {
        m_columns = m_rows = 1;
        m_entries.clear();
        m_cellStart.assign(2, 0);
        m_cellCount.assign(1, 0);
        return;
    }
    double minX = entries.front().at.x, maxX = minX;
    double minY = entries.front().at.y, maxY = minY;
    for (const Entry &entry : entries) {
        minX = std::min(minX, entry.at.x);
        maxX = std::max(maxX, entry.at.x);
        minY = std::min(minY, entry.at.y);
        maxY = std::max(maxY, entry.at.y);
    }
    const double width = maxX - minX;
    const double height = maxY - minY;
    const double cells = std::max(1.0, static_cast<double>(entries.size()) / kEndsPerCell);
    // Square cells sized for the average occupancy: 200 ends over 100 by 50 want 100 cells, so the
    // side is sqrt(5000 / 100), about 7.07, giving 15 columns and 8 rows. If all ends lie on a
    // horizontal or vertical line, its length is divided instead.
    double size
        = width > 0.0 && height > 0.0 ? std::sqrt(width * height / cells) : std::max(width, height) / cells;
    const double longest = std::max(width, height);
    size = std::max(size, longest / static_cast<double>(kMaxCellsPerSide));
    // All ends coincide, so any positive size will do; zero would make cellOf() divide by zero.
    if (!(size > 0.0))
        size = 1.0;
    m_originX = minX;
    m_originY = minY;
    m_cellSize = size;
    m_columns = std::clamp<std::size_t>(static_cast<std::size_t>(width / size) + 1, 1, kMaxCellsPerSide);
    m_rows = std::clamp<std::size_t>(static_cast<std::size_t>(height / size) + 1, 1, kMaxCellsPerSide);
    const std::size_t cellCount = m_columns * m_rows;
    m_cellCount.assign(cellCount, 0);
    std::vector<std::uint32_t> cellOfEntry(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cellOfEntry[i] = static_cast<std::uint32_t>(cellAt(entries[i].at));
        ++m_cellCount[cellOfEntry[i]];
    }
    m_cellStart.assign(cellCount + 1, 0);
    for (std::size_t c = 0; c < cellCount; ++c)
        m_cellStart[c + 1] = m_cellStart[c] + m_cellCount[c];
    m_entries.resize(entries.size());
    // Next free slot of each bucket, advanced as entries are placed, while m_cellStart keeps the
    // original offsets.
    std::vector<std::uint32_t> filled(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_entries[filled[cellOfEntry[i]]++] = entries[i];
}

// Judges the path by both ends whichever entry led here, so meeting it again through its other end
// changes nothing. Without reversal the backward distance is infinite and a finite forward one
// wins.
void NearestPathEnds::consider(
    std::size_t path, const Point &position, Choice &best, double &bestDistance) const
{
    const double forward = distanceBetween(position, m_starts[path]);
    const double backward
        = m_allowReversal ? distanceBetween(position, m_ends[path]) : std::numeric_limits<double>::infinity();
    const bool backwards = !(backward > forward);
    const double distance = backwards ? backward : forward;
    if (distance < bestDistance || (distance == bestDistance && path < best.path)) {
        best = {path, backwards};
        bestDistance = distance;
    }
}

NearestPathEnds::Choice NearestPathEnds::nearest(const Point &position)
{
    // Searching rings over emptied buckets costs more than building anew.
    if (m_remaining * 2 < m_builtFor)
        rebuild();

    const std::size_t column = cellOf(position.x, m_originX, m_columns);
    const std::size_t row = cellOf(position.y, m_originY, m_rows);
    // The position's cell is inside the grid, so this many rings reach every bucket from any
    // corner.
    const std::size_t lastRing = std::max(m_columns, m_rows);
    Choice best;
    double bestDistance = std::numeric_limits<double>::infinity();
    bool found = false;
    for (std::size_t ring = 0; ring <= lastRing; ++ring) {
        const std::size_t top = row >= ring ? row - ring : 0;
        const std::size_t bottom = std::min(m_rows - 1, row + ring);
        const std::size_t left = column >= ring ? column - ring : 0;
        const std::size_t right = std::min(m_columns - 1, column + ring);
        const auto visit = [&](std::size_t x, std::size_t y) {
            const std::size_t cell = y * m_columns + x;
            const Entry *const first = m_entries.data() + m_cellStart[cell];
            for (const Entry *entry = first; entry != first + m_cellCount[cell]; ++entry) {
                consider(entry->path, position, best, bestDistance);
                found = true;
            }
        };
        // Only the ring's own cells: its top and bottom rows whole, and
        // between them its left and right columns where the grid has them.
        for (std::size_t y = top; y <= bottom; ++y) {
            // Written as sums because row - ring would wrap below zero. When the ring's top row
            // lies above the grid, y = 0 matches neither test and only its side columns are
            // visited.
            if (y + ring == row || y == row + ring) {
                for (std::size_t x = left; x <= right; ++x)
                    visit(x, y);
                continue;
            }
            if (column >= ring)
                visit(column - ring, y);
            if (column + ring < m_columns)
                visit(column + ring, y);
        }
        // Ends beyond this ring lie at least ring × cell size away (the
        // position clamped into the grid is no farther from any of them);
        // the margin keeps rounding from hiding an equally near earlier path.
        if (found && bestDistance < static_cast<double>(ring) * m_cellSize * (1.0 - 1e-9))
            break;
    }
    return best;
}

}  // namespace tracewright::stages
