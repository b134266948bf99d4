#include "gcodecore/paths/PathOrderImprovement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rvsvgcore {

namespace {

// A move must gain more than this to be applied: rounding alone never
// starts a chain of moves.
constexpr double kMinGain = 1e-7;

// A place is tried only when the new pen-up move to or from the segment is
// shorter than this many times what taking the segment out saves. Twice as
// far finds a few more places (in long jumps) at a third more time.
constexpr double kReach = 1.0;

// At most this many neighbouring runs move together.
constexpr int kMaxSegment = 3;

// About this many run ends share a cell of the lookup grid, so the 3 × 3
// cells around a point hold a couple of dozen.
constexpr double kEndsPerCell = 2.0;
// A look reads at most this many ends of the cells around a point: where
// strokes crowd onto one spot, reading them all on every look would make
// the work grow with the square of their number.
constexpr std::size_t kMaxEndsReadPerLook = 256;

double distance(const OrderPoint &from, const OrderPoint &to)
{
    // As the order's stats measure a pen-up move.
    const float dx = to[0] - from[0];
    const float dy = to[1] - from[1];
    return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
}

}  // namespace

RunEndGridShape RunEndGridShape::over(std::span<const ImprovementRun> runs, double cellCount)
{
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const ImprovementRun &run : runs) {
        for (const OrderPoint &p : {run.entry, run.exit}) {
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                continue;
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
    }
    if (minX > maxX) {
        minX = maxX = minY = maxY = 0.0f;
    }
    const double w = double(maxX) - double(minX) + 1e-3;
    const double h = double(maxY) - double(minY) + 1e-3;
    cellCount = std::max(1.0, cellCount);
    const double edge = std::sqrt(w * h / cellCount);
    // Capped so that a far outlier cannot ask for a huge grid.
    const double cap = std::max(1.0, std::sqrt(cellCount) * 4.0);
    RunEndGridShape shape;
    shape.cols = static_cast<int32_t>(std::clamp(std::ceil(w / edge), 1.0, cap));
    shape.rows = static_cast<int32_t>(std::clamp(std::ceil(h / edge), 1.0, cap));
    shape.originX = minX;
    shape.originY = minY;
    shape.cellW = w / shape.cols;
    shape.cellH = h / shape.rows;
    return shape;
}

RunOrderImprovement::RunOrderImprovement(std::span<const ImprovementRun> runs, bool allowReverse)
    : m_runs(runs)
    , m_allowReverse(allowReverse)
{
    if (runs.size() >= std::numeric_limits<Index>::max() / 2)
        throw std::length_error("too many runs to improve");
    const auto n = static_cast<Index>(runs.size());
    m_end = n;
    m_next.resize(n + 1);
    m_prev.resize(n + 1);
    for (Index r = 0; r <= n; ++r) {
        m_next[r] = r == n ? (n == 0 ? n : 0) : r + 1;
        m_prev[r] = r == 0 ? n : r - 1;
    }
    m_prev[n] = n == 0 ? n : n - 1;
    m_turned.assign(n, 0);
    m_ends.resize(n);
    for (Index r = 0; r < n; ++r)
        m_ends[r] = {runs[r].entry, runs[r].exit};

    m_queue.resize(n);
    for (Index r = 0; r < n; ++r)
        m_queue[r] = r;
    m_waiting.assign(n, 1);
    if (n == 0)
        return;

    // The grid over both ends of every run; ends that are not numbers land
    // in the first cell.
    const RunEndGridShape shape = RunEndGridShape::over(runs, 2.0 * double(n) / kEndsPerCell);
    m_cols = shape.cols;
    m_rows = shape.rows;
    m_originX = shape.originX;
    m_originY = shape.originY;
    m_cellW = static_cast<float>(shape.cellW);
    m_cellH = static_cast<float>(shape.cellH);

    const auto cellOf = [&](const OrderPoint &p) {
        const float qx = (p[0] - m_originX) / m_cellW;
        const float qy = (p[1] - m_originY) / m_cellH;
        const int32_t col = qx > 0.0f ? std::min(static_cast<int32_t>(std::min(qx, 1e9f)), m_cols - 1) : 0;
        const int32_t row = qy > 0.0f ? std::min(static_cast<int32_t>(std::min(qy, 1e9f)), m_rows - 1) : 0;
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols)
            + static_cast<std::size_t>(col);
    };
    const std::size_t cells = static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows);
    m_cellStart.assign(cells + 1, 0);
    for (const ImprovementRun &run : runs) {
        ++m_cellStart[cellOf(run.entry) + 1];
        ++m_cellStart[cellOf(run.exit) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellEnds.resize(2 * std::size_t {n});
    std::vector<Index> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (Index r = 0; r < n; ++r) {
        m_cellEnds[fill[cellOf(runs[r].entry)]++] = {runs[r].entry, 2 * r};
        m_cellEnds[fill[cellOf(runs[r].exit)]++] = {runs[r].exit, 2 * r + 1};
    }
}

OrderPoint RunOrderImprovement::entryOf(Index r) const
{
    return m_ends[r].entry;
}

OrderPoint RunOrderImprovement::exitOf(Index r) const
{
    return m_ends[r].exit;
}

// The order starts and ends anywhere: moves to and from the sentinel cost nothing.
double RunOrderImprovement::gap(Index from, Index to) const
{
    if (from == m_end || to == m_end)
        return 0.0;
    return distance(exitOf(from), entryOf(to));
}

// A run that may not be turned can still sit in a stretch drawn backwards
// when it is entered and left at the same point (a closed loop).
bool RunOrderImprovement::canSitTurned(Index r) const
{
    const ImprovementRun &run = m_runs[r];
    return run.turnable || (run.entry[0] == run.exit[0] && run.entry[1] == run.exit[1]);
}

// Calls visit (run, isEntry, squared distance) for the ends in the 3 × 3 cells around p that
// lie nearer to p than `reach`, among the first kMaxEndsReadPerLook ends read.
template <typename Visit>
void RunOrderImprovement::forEachEndNear(const OrderPoint &p, double reach, Visit &&visit) const
{
    const double reach2 = reach * reach;
    std::size_t budget = kMaxEndsReadPerLook;
    const float qx = (p[0] - m_originX) / m_cellW;
    const float qy = (p[1] - m_originY) / m_cellH;
    const int32_t col = qx > 0.0f ? std::min(static_cast<int32_t>(std::min(qx, 1e9f)), m_cols - 1) : 0;
    const int32_t row = qy > 0.0f ? std::min(static_cast<int32_t>(std::min(qy, 1e9f)), m_rows - 1) : 0;
    for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, m_rows - 1); ++r) {
        const std::size_t rowBase = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols);
        const Index from = m_cellStart[rowBase + static_cast<std::size_t>(std::max(col - 1, 0))];
        const Index to = m_cellStart[rowBase + static_cast<std::size_t>(std::min(col + 1, m_cols - 1)) + 1];
        for (Index k = from; k < to; ++k) {
            if (budget-- == 0)
                return;
            const CellEnd &cellEnd = m_cellEnds[k];
            const float dx = cellEnd.point[0] - p[0];
            const float dy = cellEnd.point[1] - p[1];
            if (!(double(dx) * double(dx) + double(dy) * double(dy) < reach2))
                continue;
            const Index end = cellEnd.end;
            const Index run = end / 2;
            // Whether this end is now where the run is entered.
            const bool isEntry = ((end & 1) == 0) != (m_turned[run] != 0);
            visit(run, isEntry, double(dx) * double(dx) + double(dy) * double(dy));
        }
    }
}

// The best place for the segment first … last (taken out of the order)
// among the runs whose ends lie near the segment's ends. `nearEntry` holds
// the ends near the segment's entry, gathered once for every length.
void RunOrderImprovement::tryInsertions(Index first, Index last, bool turnable, double removed,
    const std::vector<NearEnd> &nearEntry, Move &best) const
{
    const Index p = m_prev[first];
    const Index nx = m_next[last];
    const auto inSegment = [&](Index r) {
        for (Index k = first;; k = m_next[k]) {
            if (k == r)
                return true;
            if (k == last)
                return false;
        }
    };
    const OrderPoint in = entryOf(first);
    const OrderPoint out = exitOf(last);
    // The neighbours x → y of the place, once the segment is out.
    const auto after = [&](Index x) { return x == p ? nx : m_next[x]; };
    const auto before = [&](Index y) { return y == nx ? p : m_prev[y]; };
    const auto offer = [&](Index x, Index y, bool turned) {
        if (!turned && x == p)
            return;  // where it is already
        const double joined = x == m_end || y == m_end ? 0.0 : distance(exitOf(x), entryOf(y));
        const double toSegment = x == m_end ? 0.0 : distance(exitOf(x), turned ? out : in);
        const double fromSegment = y == m_end ? 0.0 : distance(turned ? in : out, entryOf(y));
        const double delta = toSegment + fromSegment - joined - removed;
        if (delta < best.delta - kMinGain)
            best = {delta, first, last, x, y, turned};
    };
    // Forwards: after a run that is left near the segment's entry, or before
    // one entered near its exit. Turned: the other way round.
    const double removed2 = kReach * removed * kReach * removed;
    for (const NearEnd &near : nearEntry) {
        if (!(near.distance2 < removed2) || inSegment(near.run))
            continue;
        if (!near.isEntry)
            offer(near.run, after(near.run), false);
        else if (turnable)
            offer(before(near.run), near.run, true);
    }
    forEachEndNear(out, kReach * removed, [&](Index r, bool isEntry, double) {
        if (inSegment(r))
            return;
        if (isEntry)
            offer(before(r), r, false);
        else if (turnable)
            offer(r, after(r), true);
    });
    if (turnable)
        offer(p, nx, true);  // turned where it is
}

void RunOrderImprovement::examine(Index s, Move &best) const
{
    // The segments s … last and what taking each out would save.
    Index lasts[kMaxSegment];
    double removed[kMaxSegment];
    int lengths = 0;
    double reach = 0.0;
    const Index p = m_prev[s];
    for (Index last = s; lengths < kMaxSegment && last != m_end; last = m_next[last]) {
        const Index nx = m_next[last];
        lasts[lengths] = last;
        removed[lengths] = gap(p, s) + gap(last, nx) - gap(p, nx);
        reach = std::max(reach, removed[lengths]);
        ++lengths;
    }
    if (!(reach > kMinGain))
        return;
    m_nearEntry.clear();
    forEachEndNear(entryOf(s), kReach * reach, [&](Index r, bool isEntry, double distance2) {
        m_nearEntry.push_back({r, isEntry, distance2});
    });
    bool turnable = m_allowReverse;
    for (int length = 0; length < lengths; ++length) {
        turnable = turnable && canSitTurned(lasts[length]);
        if (removed[length] > kMinGain)
            tryInsertions(s, lasts[length], turnable, removed[length], m_nearEntry, best);
    }
}

void RunOrderImprovement::apply(const Move &move)
{
    const Index p = m_prev[move.first];
    const Index nx = m_next[move.last];
    m_next[p] = nx;
    m_prev[nx] = p;
    Index segment[kMaxSegment];
    int count = 0;
    for (Index k = move.first;; k = m_next[k]) {
        segment[count++] = k;
        if (k == move.last)
            break;
    }
    if (move.turned) {
        std::reverse(segment, segment + count);
        for (int i = 0; i < count; ++i) {
            if (m_runs[segment[i]].turnable) {
                m_turned[segment[i]] ^= 1;
                std::swap(m_ends[segment[i]].entry, m_ends[segment[i]].exit);
            }
        }
    }
    Index x = move.before;
    for (int i = 0; i < count; ++i) {
        m_next[x] = segment[i];
        m_prev[segment[i]] = x;
        x = segment[i];
    }
    m_next[x] = move.after;
    m_prev[move.after] = x;
    for (const Index r : {p, nx, move.before, move.after})
        wake(r);
    for (int i = 0; i < count; ++i)
        wake(segment[i]);
}

void RunOrderImprovement::wake(Index r)
{
    if (r == m_end || m_waiting[r])
        return;
    m_waiting[r] = 1;
    m_queue.push_back(r);
}

std::size_t RunOrderImprovement::improve(std::size_t examinations, const CancelFlag *cancel)
{
    std::size_t moves = 0;
    CancelPoll cancelled(cancel);
    for (std::size_t k = 0; k < examinations && !settled(); ++k) {
        if (cancelled())
            break;
        const Index s = m_queue[m_queueHead++];
        m_waiting[s] = 0;
        // The queue is read from the front only: drop what lies behind.
        if (m_queueHead > 4096 && m_queueHead * 2 > m_queue.size()) {
            m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_queueHead));
            m_queueHead = 0;
        }
        Move best;
        examine(s, best);
        if (best.delta < -kMinGain) {
            apply(best);
            ++moves;
        }
    }
    return moves;
}

void RunOrderImprovement::orderInto(std::vector<PlacedRun> &out) const
{
    out.clear();
    out.reserve(m_runs.size());
    for (Index r = m_next[m_end]; r != m_end; r = m_next[r])
        out.push_back({r, m_turned[r] != 0});
}

double RunOrderImprovement::travel() const
{
    double sum = 0.0;
    for (Index r = m_next[m_end]; r != m_end && m_next[r] != m_end; r = m_next[r])
        sum += gap(r, m_next[r]);
    return sum;
}

}  // namespace rvsvgcore
