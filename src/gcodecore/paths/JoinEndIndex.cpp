#include "gcodecore/paths/JoinEndIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace rvsvgcore {

namespace {

// One end as the index is built: its cell's key (dense tables only), its
// id, its point and the chord of its path, carried along so that building
// reads the paths once, in order.
struct PlacedEnd
{
    uint32_t key = 0;
    uint32_t id = 0;
    std::array<float, 2> point {};
    float chord = 0.0f;
};

// Within a cell: starts before ends, then by point, then by the chord of the
// path, then by id.
bool placedBefore(const PlacedEnd &a, const PlacedEnd &b, uint64_t n)
{
    const bool aEnd = a.id >= n, bEnd = b.id >= n;
    if (std::tuple(aEnd, a.point[0], a.point[1]) != std::tuple(bEnd, b.point[0], b.point[1]))
        return std::tuple(aEnd, a.point[0], a.point[1]) < std::tuple(bEnd, b.point[0], b.point[1]);
    return a.chord != b.chord ? a.chord < b.chord : a.id < b.id;
}

// The items each(visit) visits, in ascending key, those of equal keys in
// the order visited; each is called twice and must visit the same items in
// the same order. A digit of at most 11 bits at a time: each pass writes to
// a couple of thousand places that move forward, where a pass over a table
// of millions of counters writes each item far from the last and waits on
// memory for nearly every one at a million strokes. The first pass goes by
// the highest digit; each of its buckets is then sorted by the lower digits
// on its own, in a spare table no larger than the largest bucket, which the
// caches hold where the keys spread.
template <typename T, typename KeyOf, typename Each>
LargeTable<T> sortedByKey(std::size_t count, uint32_t largestKey, KeyOf keyOf, Each each)
{
    const int bits = std::max(static_cast<int>(std::bit_width(largestKey)), 1);
    const int passes = (bits + 10) / 11;
    const int digitBits = (bits + passes - 1) / passes;
    const uint32_t digits = uint32_t {1} << digitBits;
    const auto digitOf
        = [&](const T &e, int pass) { return (keyOf(e) >> (pass * digitBits)) & (digits - 1); };
    const int top = passes - 1;
    std::vector<uint32_t> bucketStart(std::size_t {digits} + 1, 0);
    each([&](const T &e) { ++bucketStart[digitOf(e, top) + 1]; });
    for (uint32_t d = 0; d < digits; ++d)
        bucketStart[d + 1] += bucketStart[d];
    LargeTable<T> sorted(count);
    std::vector<uint32_t> place(bucketStart.begin(), bucketStart.end() - 1);
    each([&](const T &e) { sorted[place[digitOf(e, top)]++] = e; });
    if (top == 0)
        return sorted;
    uint32_t largest = 0;
    for (uint32_t d = 0; d < digits; ++d)
        largest = std::max(largest, bucketStart[d + 1] - bucketStart[d]);
    LargeTable<T> spare(largest);
    std::vector<uint32_t> counts(digits);
    for (uint32_t d = 0; d < digits; ++d) {
        const uint32_t size = bucketStart[d + 1] - bucketStart[d];
        if (size < 2)
            continue;
        T *const items = sorted.data() + bucketStart[d];
        T *from = items;
        T *to = spare.data();
        for (int pass = 0; pass < top; ++pass) {
            std::fill(counts.begin(), counts.end(), 0);
            for (uint32_t i = 0; i < size; ++i)
                ++counts[digitOf(from[i], pass)];
            // A digit all items share moves none of them.
            if (counts[digitOf(from[0], pass)] == size)
                continue;
            uint32_t sum = 0;
            for (uint32_t &c : counts)
                sum += std::exchange(c, sum);
            for (uint32_t i = 0; i < size; ++i)
                to[counts[digitOf(from[i], pass)]++] = from[i];
            std::swap(from, to);
        }
        if (from != items)
            std::copy(from, from + size, items);
    }
    return sorted;
}

// Sorts one cell's ends. Most cells hold one or two, where a call of
// std::sort per cell costs more than the sorting.
template <typename Before> void sortCell(PlacedEnd *first, PlacedEnd *last, Before before)
{
    if (last - first > 16) {
        std::sort(first, last, before);
        return;
    }
    // The steps std::sort takes on so few, so that ends it can't order (a
    // chord that is not a number) come out in the same order.
    for (PlacedEnd *next = first + 1; next < last; ++next) {
        const PlacedEnd e = *next;
        if (before(e, *first)) {
            std::move_backward(first, next, next + 1);
            *first = e;
            continue;
        }
        PlacedEnd *at = next;
        for (; before(e, at[-1]); --at)
            *at = at[-1];
        *at = e;
    }
}

bool finite(const std::array<float, 2> &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

}  // namespace

JoinEndIndex::JoinEndIndex(const std::vector<WorkingPath> &paths, float tolerance)
    : m_tolerance(tolerance)
{
    const uint64_t n = paths.size();
    if (n > kMaxPaths)
        throw std::length_error("too many paths to join");
    m_placeOf.assign(2 * n, EndPlace {});
    uint64_t count = 0;
    double lowX = std::numeric_limits<double>::infinity(), lowY = lowX;
    double highX = -lowX, highY = -lowX;
    for (const WorkingPath &path : paths) {
        if (path.closed)
            continue;
        for (const auto *p : {&path.start, &path.end}) {
            if (!finite(*p))
                continue;  // not indexed, as below
            ++count;
            lowX = std::min(lowX, double((*p)[0]));
            highX = std::max(highX, double((*p)[0]));
            lowY = std::min(lowY, double((*p)[1]));
            highY = std::max(highY, double((*p)[1]));
        }
    }
    if (count == 0)
        return;
    const double largest = std::max({-lowX, highX, -lowY, highY, 0.0});
    m_slack = (largest + double(tolerance)) * 0x1p-22;
    // Cells wide enough that float rounding of far-out coordinates never
    // spans more than a fraction of one, and about two tolerances wide; one
    // tolerance where that leaves between one and four ends to a cell on
    // average: where ends crowd so, fewer of the stacks that a search or the
    // neighbour pass walks lie beyond its reach, while where they pile up
    // in a few spots the cells hold many stacks either way, and more cells
    // only add to what every search and stamp goes through. cellOf is
    // monotonic, so the cells of the lowest and highest coordinates bound
    // the grid.
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    const auto gridOf = [&](double cellWidth) {
        m_cellsPerUnit = 1.0 / std::max({cellWidth, largest * 0x1p-20, 0x1p-100});
        minX = cellOf(lowX);
        maxX = cellOf(highX);
        minY = cellOf(lowY);
        maxY = cellOf(highY);
        return double(int64_t(maxX) - minX + 1) * double(int64_t(maxY) - minY + 1);
    };
    const double fineCells = gridOf(double(tolerance));
    if (!(fineCells <= double(count) && 4.0 * fineCells >= double(count)))
        gridOf(2.0 * double(tolerance));

    // Every end this index holds, with its path's chord, in each of the passes below.
    const auto forEachEnd = [&](auto &&visit) {
        for (uint64_t i = 0; i < n; ++i) {
            const WorkingPath &path = paths[i];
            if (path.closed)
                continue;
            const auto chord = static_cast<float>(chordLength(path.start, path.end));
            for (const bool isEnd : {false, true}) {
                const auto &p = isEnd ? path.end : path.start;
                if (finite(p))  // else never within reach of anything
                    visit(PlacedEnd {0, static_cast<uint32_t>(isEnd ? n + i : i), p, chord});
            }
        }
    };
    const int64_t width = int64_t(maxX) - minX + 1;
    const int64_t height = int64_t(maxY) - minY + 1;
    // The flat table rounds the rows up to whole bands.
    const int64_t bandedHeight = (height + kBandRows - 1) / kBandRows * kBandRows;
    const bool dense = width * bandedHeight <= 8 * int64_t(count) + 65536;

    // The ends by cell, each cell's in stack order, then gathered into
    // stacks, one record each.
    m_stacks.resize(count);
    m_members.resize(count);
    const auto before = [n](const PlacedEnd &a, const PlacedEnd &b) { return placedBefore(a, b, n); };

    // Ends at the same point, of the same kind and of the same chord gather
    // into one stack; the k-th end in order, endAt(k), is member k.
    uint32_t stacks = 0;
    // The places are written by id, far apart: where they outgrow the
    // caches, asked for ahead.
    const bool fetchPlaces = m_placeOf.size() * sizeof(EndPlace) >= LargeTableAllocator<EndPlace>::kHugePage;
    const auto gatherCell = [&](uint32_t begin, uint32_t end, const auto &endAt) {
        for (uint32_t k = begin; k < end; ++k) {
            const PlacedEnd &e = endAt(k);
            const bool isEnd = e.id >= n;
            if (k == begin || isEnd != (endAt(k - 1).id >= n) || e.point != endAt(k - 1).point
                || e.chord != endAt(k - 1).chord) {
                // Made whole at once: built a field at a time, the packed
                // word's partial writes and reads each stall.
                m_stacks[stacks++] = EndStack {e.point, e.id, k, k + 1, isEnd ? 1u : 0u, 0u};
            } else {
                EndStack &stack = m_stacks[stacks - 1];
                if (stack.end == stack.first + 1) {
                    m_multiStacks.push_back(stacks - 1);
                    m_joined.emplace_back();
                }
                stack.end = k + 1;
            }
            if (fetchPlaces && k + 16 < count)
                __builtin_prefetch(&m_placeOf[endAt(k + 16).id], 1);
            m_placeOf[e.id] = {stacks - 1, k};
            m_members[k] = e.id;
        }
    };

    const uint64_t flatCells = uint64_t(width) * uint64_t(bandedHeight);
    if (dense && flatCells < std::numeric_limits<uint32_t>::max()) {
        m_denseX = minX;
        m_denseY = minY;
        m_denseWidth = width;
        m_denseHeight = height;
        LargeTable<PlacedEnd> ends = sortedByKey<PlacedEnd>(
            count, static_cast<uint32_t>(flatCells - 1), [](const PlacedEnd &e) { return e.key; },
            [&](auto &&visit) {
                forEachEnd([&](PlacedEnd e) {
                    e.key = static_cast<uint32_t>(
                        denseFlat(int64_t(cellOf(e.point[0])) - minX, int64_t(cellOf(e.point[1])) - minY));
                    visit(e);
                });
            });
        // The flat table: the first stack of each cell, plus one, written
        // in order as the sorted ends pass.
        m_denseFirst.reserve(static_cast<std::size_t>(flatCells) + 1);
        for (uint32_t begin = 0; begin < count;) {
            const uint32_t key = ends[begin].key;
            uint32_t end = begin + 1;
            while (end < count && ends[end].key == key)
                ++end;
            m_denseFirst.resize(std::size_t {key} + 1, stacks);
            sortCell(ends.data() + begin, ends.data() + end, before);
            gatherCell(begin, end, [&](uint32_t k) -> const PlacedEnd & { return ends[k]; });
            begin = end;
        }
        m_denseFirst.resize(static_cast<std::size_t>(flatCells) + 1, stacks);
    } else {
        struct InCell
        {
            int32_t cx = 0;
            int32_t cy = 0;
            PlacedEnd end;
        };
        std::vector<InCell> sorted;
        sorted.reserve(count);
        forEachEnd([&](const PlacedEnd &e) {
            sorted.push_back({cellOf(e.point[0]), cellOf(e.point[1]), e});
        });
        std::sort(sorted.begin(), sorted.end(), [&](const InCell &x, const InCell &y) {
            return std::tie(x.cx, x.cy) != std::tie(y.cx, y.cy) ? std::tie(x.cx, x.cy) < std::tie(y.cx, y.cy)
                                                                : before(x.end, y.end);
        });
        // Per occupied cell: its key, its first end, then its first stack;
        // in huge pages once as large as the index at a million strokes.
        LargeTable<std::pair<int32_t, int32_t>> cellKeys;
        LargeTable<uint32_t> cellBegin;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            if (k == 0 || sorted[k].cx != sorted[k - 1].cx || sorted[k].cy != sorted[k - 1].cy) {
                cellKeys.emplace_back(sorted[k].cx, sorted[k].cy);
                cellBegin.push_back(static_cast<uint32_t>(k));
            }
        }
        cellBegin.push_back(static_cast<uint32_t>(count));
        LargeTable<uint32_t> cellFirst(cellKeys.size() + 1);
        for (std::size_t c = 0; c < cellKeys.size(); ++c) {
            cellFirst[c] = stacks;
            gatherCell(cellBegin[c], cellBegin[c + 1],
                [&](uint32_t k) -> const PlacedEnd & { return sorted[k].end; });
        }
        cellFirst.back() = stacks;
        m_cells.resize(std::bit_ceil(std::max<std::size_t>(2 * cellKeys.size(), 16)));
        for (std::size_t c = 0; c < cellKeys.size(); ++c) {
            CellSlot &slot = m_cells[slotOf(cellKeys[c].first, cellKeys[c].second)];
            slot = {cellKeys[c].first, cellKeys[c].second, cellFirst[c], cellFirst[c + 1]};
        }
    }
    m_stacks.resize(stacks);
    m_nextFree.resize(m_members.size() + 1);
    for (uint32_t k = 0; k < m_nextFree.size(); ++k)
        m_nextFree[k] = k;
    // Only a search of a stack of several ends looks for its last free member.
    if (!m_multiStacks.empty()) {
        m_previousFree.resize(m_members.size() + 1);
        for (uint32_t k = 0; k < m_previousFree.size(); ++k)
            m_previousFree[k] = k;
    }
}

std::size_t JoinEndIndex::slotOf(int32_t cx, int32_t cy) const
{
    // splitmix64's finaliser: neighbouring cells land far apart.
    uint64_t h = (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const std::size_t mask = m_cells.size() - 1;
    std::size_t slot = static_cast<std::size_t>(h) & mask;
    while (m_cells[slot].first != m_cells[slot].last && (m_cells[slot].cx != cx || m_cells[slot].cy != cy))
        slot = (slot + 1) & mask;
    return slot;
}

std::pair<uint32_t, uint32_t> JoinEndIndex::cellStacks(int32_t cx, int32_t cy) const
{
    if (m_cells.empty())
        return {0, 0};
    const CellSlot &slot = m_cells[slotOf(cx, cy)];
    return {slot.first, slot.last};
}

void JoinEndIndex::fetchRun(std::pair<uint32_t, uint32_t> run) const
{
    const auto *first = reinterpret_cast<const char *>(m_stacks.data() + run.first);
    // A crowded cell needs no more than its start asked for.
    const auto *last = reinterpret_cast<const char *>(m_stacks.data() + std::min(run.second, run.first + 16));
    for (const char *line = first; line < last; line += 64)
        fetchLine(line);
}

void JoinEndIndex::fetchCellsAround(const std::array<float, 2> &p, double reach) const
{
    if (m_denseFirst.empty() || !finite(p))
        return;
    forEachDenseRun(cellsAround(p, reach), [&](std::size_t low, std::size_t high) {
        fetchLine(&m_denseFirst[low]);
        fetchLine(&m_denseFirst[high]);
    });
}

void JoinEndIndex::fetchStacksAround(const std::array<float, 2> &p, double reach) const
{
    if (m_denseFirst.empty() || !finite(p))
        return;
    forEachDenseRun(cellsAround(p, reach), [&](std::size_t low, std::size_t high) {
        fetchRun({m_denseFirst[low], m_denseFirst[high]});
    });
}

std::size_t JoinEndIndex::multiIndex(uint32_t s) const
{
    return static_cast<std::size_t>(
        std::lower_bound(m_multiStacks.begin(), m_multiStacks.end(), s) - m_multiStacks.begin());
}

std::optional<std::size_t> JoinEndIndex::stampSlot(int32_t cx, int32_t cy) const
{
    if (!m_denseFirst.empty()) {
        const int64_t x = int64_t(cx) - m_denseX, y = int64_t(cy) - m_denseY;
        if (x < 0 || x >= m_denseWidth || y < 0 || y >= m_denseHeight)
            return std::nullopt;
        return static_cast<std::size_t>(x * m_denseHeight + y);
    }
    if (m_cells.empty())
        return std::nullopt;
    const std::size_t slot = slotOf(cx, cy);
    if (m_cells[slot].first == m_cells[slot].last)
        return std::nullopt;
    return slot;
}

void JoinEndIndex::noteChange(const std::array<float, 2> &p, double reach, uint32_t stamp)
{
    if (m_stacks.empty())
        return;
    if (m_changed.empty())
        m_changed.assign(
            m_denseFirst.empty() ? m_cells.size() : static_cast<std::size_t>(m_denseWidth * m_denseHeight),
            0);
    if (!finite(p))
        return;  // nothing searches near it
    const CellRange cells = cellsAround(p, reach);
    for (int32_t cx = cells.x0; cx <= cells.x1; ++cx) {
        for (int32_t cy = cells.y0; cy <= cells.y1; ++cy) {
            if (const auto slot = stampSlot(cx, cy))
                m_changed[*slot] = stamp;
        }
    }
}

uint32_t JoinEndIndex::lastChange(const std::array<float, 2> &p) const
{
    const auto slot = finite(p) ? stampSlot(cellOf(p[0]), cellOf(p[1])) : std::nullopt;
    if (!slot)
        return std::numeric_limits<uint32_t>::max();
    return m_changed.empty() ? 0 : m_changed[*slot];
}

void JoinEndIndex::fetchChange(const std::array<float, 2> &p) const
{
    // The hashed table would have to be probed: only the flat one is asked.
    if (m_changed.empty() || m_denseFirst.empty() || !finite(p))
        return;
    if (const auto slot = stampSlot(cellOf(p[0]), cellOf(p[1])))
        __builtin_prefetch(&m_changed[*slot]);
}

uint32_t JoinEndIndex::firstFree(uint32_t position)
{
    uint32_t root = position;
    while (m_nextFree[root] != root)
        root = m_nextFree[root];
    while (m_nextFree[position] != root) {
        const uint32_t next = m_nextFree[position];
        m_nextFree[position] = root;
        position = next;
    }
    return root;
}

uint32_t JoinEndIndex::firstFreeAbove(const EndStack &stack, uint64_t id)
{
    // Members ascend by id, and none before `first` is free.
    if (stack.firstId == kNoEnd || stack.firstId > id)
        return stack.first;
    const auto from
        = std::upper_bound(m_members.begin() + stack.first + 1, m_members.begin() + stack.end, id);
    const auto position = static_cast<uint32_t>(from - m_members.begin());
    // None above it (a stack of one, mostly): no free list to read.
    if (position == stack.end)
        return stack.end;
    return std::min<uint32_t>(firstFree(position), stack.end);
}

uint32_t JoinEndIndex::previousFreeIn(const EndStack &stack, uint32_t position)
{
    // Entry k stands for position k - 1; entry 0 for none.
    if (stack.first >= stack.end || position <= stack.first)
        return kNoPosition;
    uint32_t root = position;
    while (m_previousFree[root] != root)
        root = m_previousFree[root];
    for (uint32_t k = position; m_previousFree[k] != root;) {
        const uint32_t next = m_previousFree[k];
        m_previousFree[k] = root;
        k = next;
    }
    // The stack's first member is free, so the walk stops within the stack.
    return root - 1;
}

void JoinEndIndex::remove(uint64_t id)
{
    const EndPlace place = m_placeOf[id];
    if (place.stack != kNoStack)
        remove(id, place.stack, place.position);
}

void JoinEndIndex::remove(uint64_t id, uint32_t s, uint32_t position)
{
    m_placeOf[id].stack = kNoStack;
    if (position == kJoinedEnd) {
        if (--m_joined[multiIndex(s)].free == 0)
            m_stacks[s].joined = 0;
        return;
    }
    leaveMembers(s, position);
}

void JoinEndIndex::leaveMembers(uint32_t s, uint32_t position)
{
    m_nextFree[position] = position + 1;
    if (!m_previousFree.empty())
        m_previousFree[position + 1] = position;
    EndStack &stack = m_stacks[s];
    if (stack.first != position)
        return;
    stack.first = nextFreeIn(stack, position);
    stack.firstId = stack.first < stack.end ? m_members[stack.first] : kNoEnd;
}

void JoinEndIndex::noteJoined(uint64_t id)
{
    EndPlace &place = m_placeOf[id];
    if (place.stack == kNoStack || place.position == kJoinedEnd || !severalEnds(place.stack))
        return;
    leaveMembers(place.stack, place.position);
    JoinedEnds &joined = m_joined[multiIndex(place.stack)];
    m_joinedNodes.push_back({static_cast<uint32_t>(id), joined.head});
    joined.head = static_cast<uint32_t>(m_joinedNodes.size() - 1);
    ++joined.free;
    m_stacks[place.stack].joined = 1;
    place.position = kJoinedEnd;
}

}  // namespace rvsvgcore
