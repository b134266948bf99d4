#include "gcodecore/paths/PathOrder.h"

#include "base/UsableCores.h"
#include "gcodecore/paths/PathOrderAssignment.h"
#include "gcodecore/paths/PathOrderImprovement.h"

#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace rvsvgcore {

namespace {

// A path as a candidate order places it: the caller's record and the link it
// gets there.
struct PlacedPath
{
    const WorkingPath *path;
    int32_t link;
};

bool continuesRun(int32_t link)
{
    return link == 2 || link == 3;
}

OrderPoint entryOf(const PlacedPath &placed)
{
    return isForward(placed.link) ? placed.path->start : placed.path->end;
}

OrderPoint exitOf(const PlacedPath &placed)
{
    return isForward(placed.link) ? placed.path->end : placed.path->start;
}

PlacedPath placedAsIs(const WorkingPath &path)
{
    return {&path, path.link};
}

// A path of a candidate order: its index in the caller's vector in the low
// 30 bits, and in the top two how its link is set there (kept, or turned for
// a run drawn backwards, continuing the path before or not). The tournament
// holds its candidates so, four bytes a path, and writes out only the winner.
using PathRef = uint32_t;
constexpr int kRefShift = 30;
constexpr PathRef kRefPath = (PathRef {1} << kRefShift) - 1;
constexpr PathRef kKeepLink = 0;
constexpr PathRef kTurnedFirst = 1;
constexpr PathRef kTurnedContinuing = 2;

PathRef pathRef(uint64_t path, PathRef linkRule)
{
    return static_cast<PathRef>(path) | (linkRule << kRefShift);
}

// The per-call tables of the order: large ones go in huge pages.
using RefTable = LargeTable<PathRef>;
using RunTable = LargeTable<OrderRun>;

PlacedPath placedByRef(const WorkingPath *paths, PathRef ref)
{
    const WorkingPath &path = paths[ref & kRefPath];
    const PathRef rule = ref >> kRefShift;
    if (rule == kKeepLink)
        return {&path, path.link};
    return {&path, (isForward(path.link) ? 1 : 0) + (rule == kTurnedContinuing ? 2 : 0)};
}

// The paths of `refs` (all of them, each once), written out in their order.
// A large set is gathered from a copy in huge pages into the caller's vector,
// whose pages are in place already: a fresh vector of small pages cost more
// in first touches than the copy. A small one goes to a fresh vector, which
// the caller keeps.
void writeRefs(std::vector<WorkingPath> &paths, const RefTable &refs)
{
    if (paths.size() * sizeof(WorkingPath) >= LargeTableAllocator<WorkingPath>::kHugePage) {
        const LargeTable<WorkingPath> before(paths.begin(), paths.end());
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const PlacedPath placed = placedByRef(before.data(), refs[i]);
            paths[i] = *placed.path;
            paths[i].link = placed.link;
        }
        return;
    }
    std::vector<WorkingPath> out;
    out.reserve(refs.size());
    for (const PathRef ref : refs) {
        const PlacedPath placed = placedByRef(paths.data(), ref);
        out.push_back(*placed.path);
        out.back().link = placed.link;
    }
    paths.swap(out);
}

// The runs of `count` placed paths, `at(i)` giving the i-th.
template <typename At, typename Runs> void buildRunsOf(uint64_t count, At at, Runs &runs)
{
    runs.clear();
    uint64_t runCount = 0;
    for (uint64_t i = 0; i < count; ++i)
        runCount += i == 0 || !continuesRun(at(i).link) ? 1 : 0;
    runs.reserve(runCount);
    for (uint64_t i = 0; i < count;) {
        uint64_t last = i;
        while (last + 1 < count && continuesRun(at(last + 1).link))
            ++last;
        const PlacedPath first = at(i);
        const PlacedPath final = at(last);
        const bool firstForward = isForward(first.link);
        const bool lastForward = isForward(final.link);
        runs.push_back(
            {i, last - i + 1, entryOf(first), firstForward ? first.path->startFlag : first.path->endFlag,
                exitOf(final), lastForward ? final.path->endFlag : final.path->startFlag});
        i = last + 1;
    }
}

double squaredDistance(const OrderPoint &p, const OrderPoint &q)
{
    const double dx = double(q[0]) - double(p[0]);
    const double dy = double(q[1]) - double(p[1]);
    return dx * dx + dy * dy;
}

void appendRun(RefTable &out, const OrderRun &run)
{
    for (uint64_t k = 0; k < run.pathCount; ++k)
        out.push_back(pathRef(run.firstPath + k, kKeepLink));
}

// Emitted last to first; every path flips its direction and all but the
// first emitted continue the one before.
void appendReversedRun(RefTable &out, const OrderRun &run)
{
    for (uint64_t k = run.pathCount; k-- > 0;)
        out.push_back(pathRef(run.firstPath + k, k + 1 == run.pathCount ? kTurnedFirst : kTurnedContinuing));
}

// The segment exchange of the refinement over runs in their current order,
// with one gap (pen-up move) between each pair of neighbours. Each cell's
// gaps form a linked list in the order they entered the cell.
class Refinement
{
public:
    // Run and gap positions in 32 bits, as the grids count their entries:
    // the tables stay half the size.
    using Gap = uint32_t;

    Refinement(const RunTable &runs, const OrderPassConfig &config)
        : m_runs(runs)
        , m_order(m_runs.size())
        , m_gapCount(m_runs.size() - 1)
        , m_counter(config.hasSeed ? static_cast<uint32_t>(config.seed) : 12345U)
        , m_cancelled(config.cancel)
    {
        std::iota(m_order.begin(), m_order.end(), Gap {0});
        // Each gap runs from one run's exit to the next run's entry.
        PointBounds bounds;
        for (std::size_t i = 0; i < m_gapCount; ++i) {
            bounds.count += 2;
            bounds.add(m_runs[i].exit);
            bounds.add(m_runs[i + 1].entry);
        }
        m_grid.shape(bounds, m_gapCount > 0, config.wrap, config.cellSize, config.wrapPeriod);
    }

    // Returns false when nothing could be tried or it was cancelled.
    bool run()
    {
        if (m_grid.empty())
            return false;
        m_gapCell.resize(m_gapCount);
        m_head.assign(m_grid.cellCount(), kNoGap);
        m_tail.assign(m_grid.cellCount(), kNoGap);
        m_next.assign(m_gapCount, kNoGap);
        m_prev.assign(m_gapCount, kNoGap);
        for (std::size_t g = 0; g < m_gapCount; ++g) {
            m_gapCell[g] = m_grid.cellOf(gapStart(g));
            append(g);
        }
        const std::size_t limit
            = std::min(m_gapCount, static_cast<std::size_t>(std::floor(2.0 * std::sqrt(double(m_gapCount)))));
        LargeTable<double> length2(m_gapCount);
        for (std::size_t g = 0; g < m_gapCount; ++g)
            length2[g] = squaredDistance(gapStart(g), gapEnd(g));
        // Only the first `limit` of the longest-first order are ever read.
        LargeTable<Gap> longestFirst(m_gapCount);
        std::iota(longestFirst.begin(), longestFirst.end(), Gap {0});
        const auto longer = [&](std::size_t x, std::size_t y) {
            return length2[x] > length2[y] || (length2[x] == length2[y] && x < y);
        };
        if (std::any_of(length2.begin(), length2.end(), [](double l) { return std::isnan(l); }))
            std::stable_sort(longestFirst.begin(), longestFirst.end(),
                [&](std::size_t x, std::size_t y) { return length2[x] > length2[y]; });
        else
            std::partial_sort(longestFirst.begin(), longestFirst.begin() + static_cast<std::ptrdiff_t>(limit),
                longestFirst.end(), longer);

        std::vector<bool> visited(m_gapCount, false);
        for (std::size_t k = 0; k < limit; ++k) {
            if (m_cancelled())
                return false;
            const std::size_t g = longestFirst[k];
            if (visited[g])
                continue;
            if (length2[g] < 1e-9)
                break;
            visited[g] = true;
            if (!isLocal(g))
                continue;
            collectCandidates(g);
            if (m_cands.size() <= 2)
                continue;
            tryExchanges(g);
            for (const std::size_t c : m_cands) {
                if (m_cancelled())
                    return false;
                if (visited[c])
                    continue;
                visited[c] = true;
                if (isLocal(c))
                    tryExchanges(c);
            }
        }
        return true;
    }

    // The refined order of the refs whose runs were refined.
    void writeResult(const RefTable &refs, RefTable &out) const
    {
        out.clear();
        out.reserve(refs.size());
        for (const std::size_t r : m_order) {
            const OrderRun &run = m_runs[r];
            const auto first = refs.begin() + static_cast<std::ptrdiff_t>(run.firstPath);
            out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(run.pathCount));
        }
    }

private:
    static constexpr int kTriesPerGap = 20;
    static constexpr Gap kNoGap = std::numeric_limits<Gap>::max();

    OrderPoint gapStart(std::size_t g) const { return m_runs[m_order[g]].exit; }
    OrderPoint gapEnd(std::size_t g) const { return m_runs[m_order[g + 1]].entry; }

    bool isLocal(std::size_t g) const
    {
        const int32_t a = m_grid.cellOf(gapStart(g));
        const int32_t b = m_grid.cellOf(gapEnd(g));
        const int32_t cols = m_grid.cols;
        return std::abs(a / cols - b / cols) <= 2 && std::abs(a % cols - b % cols) <= 2;
    }

    void append(std::size_t g)
    {
        const auto cell = static_cast<std::size_t>(m_gapCell[g]);
        m_prev[g] = m_tail[cell];
        m_next[g] = kNoGap;
        if (m_tail[cell] == kNoGap)
            m_head[cell] = g;
        else
            m_next[m_tail[cell]] = g;
        m_tail[cell] = g;
    }

    void unlink(std::size_t g)
    {
        const auto cell = static_cast<std::size_t>(m_gapCell[g]);
        if (m_prev[g] == kNoGap)
            m_head[cell] = m_next[g];
        else
            m_next[m_prev[g]] = m_next[g];
        if (m_next[g] == kNoGap)
            m_tail[cell] = m_prev[g];
        else
            m_prev[m_next[g]] = m_prev[g];
    }

    void collectCandidates(std::size_t g)
    {
        m_cands.clear();
        m_grid.forEachNeighbourCell(m_gapCell[g], [&](int32_t cell) {
            for (std::size_t c = m_head[static_cast<std::size_t>(cell)]; c != kNoGap; c = m_next[c])
                m_cands.push_back(c);
        });
    }

    void tryExchanges(std::size_t g)
    {
        for (int attempt = 0; attempt < kTriesPerGap; ++attempt) {
            if (trySegmentExchange(g))
                return;
        }
    }

    bool trySegmentExchange(std::size_t g)
    {
        const std::vector<Gap> &cands = m_cands;
        const std::size_t m = cands.size();
        if (m < 3)
            return false;
        // Candidate lists hold at most 2^32 - 1 gaps: the 32-bit remainder is the same.
        const auto count = static_cast<uint32_t>(m);
        const std::size_t u = text_engine::fmix32(m_counter) % count;
        const std::size_t v = text_engine::fmix32(m_counter + 1U) % count;
        m_counter += 2U;
        if (u == v || cands[u] == g || cands[u] == cands[v] || cands[v] == g)
            return false;
        // g and the two candidates differ here: three compares put them in order.
        std::size_t i = g, j = cands[u], k = cands[v];
        if (i > j)
            std::swap(i, j);
        if (j > k)
            std::swap(j, k);
        if (i > j)
            std::swap(i, j);
        const std::array<std::size_t, 3> picked {i, j, k};
        const OrderPoint A = gapStart(i), B = gapEnd(i);
        const OrderPoint C = gapStart(j), D = gapEnd(j);
        const OrderPoint E = gapStart(k), F = gapEnd(k);
        const double before = squaredDistance(A, B) + squaredDistance(C, D) + squaredDistance(E, F);
        const double after = squaredDistance(A, D) + squaredDistance(E, B) + squaredDistance(C, F);
        if (!(before - 1e-9 > after))
            return false;
        rotateOrder(i + 1, j + 1, k + 1);
        for (const std::size_t position : picked)
            refreshGapCell(position);
        return true;
    }

    // std::rotate of m_order[first, last) around middle. The shorter side goes
    // through a buffer so that the rest moves in one block copy: the generic
    // rotate moved one entry at a time, and a stretch can span most of the order.
    void rotateOrder(std::size_t first, std::size_t middle, std::size_t last)
    {
        Gap *const base = m_order.data();
        const std::size_t left = middle - first;
        const std::size_t right = last - middle;
        if (left == 0 || right == 0)
            return;
        if (left <= right) {
            m_rotateBuffer.assign(base + first, base + middle);
            std::memmove(base + first, base + middle, right * sizeof(Gap));
            std::memcpy(base + first + right, m_rotateBuffer.data(), left * sizeof(Gap));
        } else {
            m_rotateBuffer.assign(base + middle, base + last);
            std::memmove(base + first + right, base + first, left * sizeof(Gap));
            std::memcpy(base + first, m_rotateBuffer.data(), right * sizeof(Gap));
        }
    }

    void refreshGapCell(std::size_t position)
    {
        const int32_t cell = m_grid.cellOf(gapStart(position));
        if (cell == m_gapCell[position])
            return;
        unlink(position);
        m_gapCell[position] = cell;
        append(position);
    }

    const RunTable &m_runs;
    LargeTable<Gap> m_order;  // run indices by position
    const std::size_t m_gapCount;
    uint32_t m_counter;
    CancelPoll m_cancelled;
    EndpointGrid m_grid;  // its geometry only
    LargeTable<int32_t> m_gapCell;
    LargeTable<Gap> m_head;  // per cell: first and last gap position listed there
    LargeTable<Gap> m_tail;
    LargeTable<Gap> m_next;  // per gap position: the next and previous in its cell
    LargeTable<Gap> m_prev;
    std::vector<Gap> m_cands;
    std::vector<Gap> m_rotateBuffer;
};

double scoreOf(const OrderStats &stats, int32_t mode, double baselineTravel)
{
    if (mode == 2)
        return stats.travel;
    const double ratio = baselineTravel > 0.0 ? stats.travel / baselineTravel : 1.0;
    const double spread = 1.0 - double(stats.evenness);
    return ratio * (spread > 0.05 ? spread : 0.05);
}

}  // namespace

double wrapDistance(const OrderPoint &a, const OrderPoint &b, int32_t wrapX, float low, float high)
{
    double dx = double(b[0] - a[0]);
    double dy = double(b[1] - a[1]);
    const double period = double(high) - double(low);
    if (wrapX != 0)
        dx = std::min(std::fabs(dx), period - std::fabs(dx));
    else
        dy = std::min(std::fabs(dy), period - std::fabs(dy));
    return std::sqrt(dx * dx + dy * dy);
}

void buildOrderRuns(const std::vector<WorkingPath> &paths, std::vector<OrderRun> &runs)
{
    buildRunsOf(
        paths.size(), [&](uint64_t i) { return placedAsIs(paths[i]); }, runs);
}

std::vector<OrderRun> buildOrderRuns(const std::vector<WorkingPath> &paths)
{
    std::vector<OrderRun> runs;
    buildOrderRuns(paths, runs);
    return runs;
}

namespace {

// The runs of the paths and one greedy node per run: what both greedy passes
// order. They only read it, so they may run side by side.
struct PassInput
{
    RunTable runs;
    LargeTable<OrderNode> nodes;
    // The first path continues a path before it, though none precedes it:
    // moved elsewhere, its run joins the one placed before.
    bool firstRunContinues = false;
};

void buildNodes(const std::vector<WorkingPath> &paths, PassInput &input)
{
    buildRunsOf(
        paths.size(), [&](uint64_t i) { return placedAsIs(paths[i]); }, input.runs);
    LargeTable<OrderNode> &nodes = input.nodes;
    nodes.clear();
    nodes.reserve(input.runs.size());
    for (uint64_t r = 0; r < input.runs.size(); ++r) {
        const OrderRun &run = input.runs[r];
        const bool closed = run.pathCount == 1 && paths[run.firstPath].closed;
        nodes.push_back({r, run.entry, run.entryFlag, run.exit, run.exitFlag, 0, closed});
    }
    input.firstRunContinues = !paths.empty() && continuesRun(paths.front().link);
}

// Adds to `placed`, the runs of a greedy order so far, the run appended at
// `at` (forwards, or backwards when `reversed`): what buildRunsOf would find
// in the order, without reading its paths again.
void placeRun(RunTable &placed, const OrderRun &run, uint64_t at, bool reversed, bool joinsPrevious)
{
    if (joinsPrevious) {
        OrderRun &previous = placed.back();
        previous.pathCount += run.pathCount;
        previous.exit = run.exit;
        previous.exitFlag = run.exitFlag;
    } else if (reversed) {
        placed.push_back({at, run.pathCount, run.exit, run.exitFlag, run.entry, run.entryFlag});
    } else {
        placed.push_back({at, run.pathCount, run.entry, run.entryFlag, run.exit, run.exitFlag});
    }
}

// The greedy pass over the runs and nodes of `input`, as refs into `out`,
// and the runs of that order into `placed`. `grid` is the pass's own: taking
// a node changes it.
void greedyInto(RefTable &out, RunTable &placed, const OrderPassConfig &config, const PassInput &input,
    EndpointGrid &grid)
{
    const LargeTable<OrderNode> &nodes = input.nodes;
    grid.build(nodes, config.wrap, config.allowReverse, config.cellSize, config.wrapPeriod);

    OrderPoint position {0.0f, 0.0f};
    OrderPoint heading {0.0f, 0.0f};
    out.clear();
    if (!input.runs.empty())
        out.reserve(input.runs.back().firstPath + input.runs.back().pathCount);
    placed.clear();
    placed.reserve(input.runs.size());
    CancelPoll cancelled(config.cancel);
    while (!cancelled()) {
        const NodeHit hit = config.momentum ? findWeightedNode(grid, position, config.headingMode,
                                config.allowReverse, config.ringSearch, heading, config.momentumWeight)
                                            : findNearestNode(grid, position, config.ringSearch);
        if (!hit.found)
            break;
        const bool reversed = config.allowReverse && !hit.atA;
        grid.take(hit.node);
        const OrderRun &run = input.runs[hit.node];
        const uint64_t at = out.size();
        // Only the first run can begin with a continuing path.
        placeRun(placed, run, at, reversed, input.firstRunContinues && hit.node == 0 && !reversed && at > 0);
        if (reversed)
            appendReversedRun(out, run);
        else
            appendRun(out, run);
        // The hit carries the node's points: no look at the node itself.
        const OrderPoint next = hit.leftAt;
        if (config.momentum) {
            const float dx = next[0] - position[0];
            const float dy = next[1] - position[1];
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length > 1e-6f) {
                const float keep = config.momentumDecay;
                heading = {keep * heading[0] + (1.0f - keep) * (dx / length),
                    keep * heading[1] + (1.0f - keep) * (dy / length)};
            }
        }
        position = next;
    }
}

// The refinement of the order `refs`, whose runs are `runs`, into `out`;
// false, with `out` untouched, when the order is too short to refine.
bool refineInto(const RefTable &refs, const RunTable &runs, RefTable &out, const OrderPassConfig &config)
{
    if (refs.size() < 4 || runs.size() < 4)
        return false;
    Refinement refinement(runs, config);
    if (!refinement.run())
        return false;
    refinement.writeResult(refs, out);
    return true;
}

RefTable refsAsIs(std::size_t count)
{
    RefTable refs(count);
    std::iota(refs.begin(), refs.end(), PathRef {0});
    return refs;
}

// Candidates are refs with 30 bits for the path.
void checkOrderSize(const std::vector<WorkingPath> &paths)
{
    if (paths.size() > kRefPath)
        throw std::length_error("too many paths to order");
}

// The buckets of the evenness measure, kept across the candidates of a branch.
struct StatsBuffers
{
    LargeTable<OrderPoint> mids;  // of the paths in their order
    LargeTable<uint32_t> cellOfPath;
    LargeTable<uint32_t> cellStart;
    LargeTable<float> items;  // path indices by cell, ascending within each
    LargeTable<uint32_t> fill;
    std::vector<float> values;
};

// The stats of `count` placed paths, `at(i)` giving the i-th.
template <typename At> OrderStats statsOf(std::size_t count, At at, StatsBuffers &buffers)
{
    if (count < 2)
        return {};
    // One pass reads each placed path (a scattered read in a large set): the
    // travel, and the midpoints in order with their box.
    OrderStats stats;
    LargeTable<OrderPoint> &mids = buffers.mids;
    mids.resize(count);
    const PlacedPath first = at(0);
    OrderPoint from = exitOf(first);
    float minX = first.path->start[0], maxX = minX;
    float minY = first.path->start[1], maxY = minY;
    for (std::size_t i = 0; i < count; ++i) {
        const PlacedPath placed = i == 0 ? first : at(i);
        if (i > 0) {
            const OrderPoint to = entryOf(placed);
            const float dx = to[0] - from[0];
            const float dy = to[1] - from[1];
            stats.travel += std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
            from = exitOf(placed);
        }
        const WorkingPath &path = *placed.path;
        const OrderPoint mid {(path.start[0] + path.end[0]) * 0.5f, (path.start[1] + path.end[1]) * 0.5f};
        mids[i] = mid;
        minX = std::min(minX, mid[0]);
        maxX = std::max(maxX, mid[0]);
        minY = std::min(minY, mid[1]);
        maxY = std::max(maxY, mid[1]);
    }
    const float w = maxX - minX + 0.001f;
    const float h = maxY - minY + 0.001f;
    const float edge = std::sqrt(w * h / static_cast<float>(std::max<std::size_t>(16, count / 10)));
    // This grid truncates where the search grid rounds up.
    const auto truncatedCount = [](float q) {
        constexpr float kCap = 1 << 20;
        const int32_t n = q >= 2.0f ? static_cast<int32_t>(std::min(q, kCap)) : 1;
        return n;
    };
    const int32_t cols = truncatedCount(w / edge);
    const int32_t rows = truncatedCount(h / edge);
    const float cellW = w / static_cast<float>(cols);
    const float cellH = h / static_cast<float>(rows);
    const auto clampedCell = [](float q, int32_t n) {
        if (!(q > 0.0f))
            return 0;
        return q >= static_cast<float>(n - 1) ? n - 1 : static_cast<int32_t>(q);
    };
    const std::size_t cellTotal = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    LargeTable<uint32_t> &cellOfPath = buffers.cellOfPath;
    LargeTable<uint32_t> &cellStart = buffers.cellStart;
    LargeTable<float> &items = buffers.items;
    cellOfPath.resize(count);
    cellStart.assign(cellTotal + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const OrderPoint mid = mids[i];
        const int32_t col = clampedCell((mid[0] - minX) / cellW, cols);
        const int32_t row = clampedCell((mid[1] - minY) / cellH, rows);
        cellOfPath[i] = static_cast<uint32_t>(row * cols + col);
        ++cellStart[cellOfPath[i] + 1];
    }
    for (std::size_t c = 0; c < cellTotal; ++c)
        cellStart[c + 1] += cellStart[c];
    items.resize(count);
    // Filled by walking the paths in order, so each cell's indices ascend.
    LargeTable<uint32_t> &next = buffers.fill;
    next.assign(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        items[next[cellOfPath[i]]++] = static_cast<float>(i);

    double sum = 0.0;
    uint64_t pairs = 0;
    // Each cell's indices are compared with every stride-th index of its
    // 3 × 3 block, the block's cells taken row by row. Only the sampled ones
    // are gathered, once per cell.
    std::vector<float> &values = buffers.values;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const auto cell = static_cast<std::size_t>(row * cols + col);
            if (cellStart[cell] == cellStart[cell + 1])
                continue;
            const int32_t firstRow = std::max(row - 1, 0), lastRow = std::min(row + 1, rows - 1);
            const int32_t firstCol = std::max(col - 1, 0), lastCol = std::min(col + 1, cols - 1);
            std::size_t v = 0;
            for (int32_t r = firstRow; r <= lastRow; ++r)
                v += cellStart[static_cast<std::size_t>(r * cols + lastCol) + 1]
                    - cellStart[static_cast<std::size_t>(r * cols + firstCol)];
            if (v < 2)
                continue;
            const std::size_t stride = std::max<std::size_t>(1, v / 10);
            values.clear();
            // The block's rows are runs of the items (cells of a row lie side by side).
            std::size_t skip = 0;  // of the next row's run, to reach the next sample
            for (int32_t r = firstRow; r <= lastRow; ++r) {
                const uint32_t runBegin = cellStart[static_cast<std::size_t>(r * cols + firstCol)];
                const uint32_t runEnd = cellStart[static_cast<std::size_t>(r * cols + lastCol) + 1];
                std::size_t at = runBegin + skip;
                for (; at < runEnd; at += stride)
                    values.push_back(items[at]);
                skip = at - runEnd;
            }
            for (uint32_t k0 = cellStart[cell]; k0 < cellStart[cell + 1]; ++k0) {
                const float index = items[k0];
                for (const float value : values) {
                    if (value == index)
                        continue;
                    sum += std::fabs(index - value);
                    ++pairs;
                }
            }
        }
    }
    if (pairs > 0) {
        const double mean = sum / double(pairs);
        stats.evenness = static_cast<float>(std::min(1.0, mean / (double(count) / 3.0)));
    }
    return stats;
}

// The pen-up travel of `count` placed paths, `at(i)` giving the i-th, added
// up as their stats do.
template <typename At> double travelOf(std::size_t count, At at)
{
    double travel = 0.0;
    if (count < 2)
        return travel;
    OrderPoint from = exitOf(at(0));
    for (std::size_t i = 1; i < count; ++i) {
        const PlacedPath placed = at(i);
        const OrderPoint to = entryOf(placed);
        const float dx = to[0] - from[0];
        const float dy = to[1] - from[1];
        travel += std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        from = exitOf(placed);
    }
    return travel;
}

// The stats a mode scores by: travel alone needs no evenness.
template <typename At> OrderStats scoredStatsOf(std::size_t count, At at, StatsBuffers &buffers, int32_t mode)
{
    if (mode == 2)
        return {0.0f, travelOf(count, at)};
    return statsOf(count, at, buffers);
}

// Below this many paths the tournament runs on one thread. A new thread's
// tables are fresh memory, and while they are smaller than a huge page the
// first touches of their small pages cost more than the thread saves (about
// a third more time at 10,000 paths); from here on they are mostly in huge
// pages and the branches side by side take half the time.
constexpr std::size_t kConcurrentOrderSize = 50000;

// How many threads a tournament may keep busy: its two branches each, and
// each branch a second one for the greedy order's stats while it refines.
struct Concurrency
{
    bool branches = false;
    bool stats = false;

    static Concurrency forSize(std::size_t paths)
    {
        const unsigned cores = rv::base::usableCores();
        const bool large = paths >= kConcurrentOrderSize;
        return {large && cores >= 2, large && cores >= 4};
    }
};

// Runs `side` on a thread of its own while `here` runs on this one, or the
// two one after the other when not `concurrent` (or no thread can be had).
// Returns once both are done, passing on what either threw.
template <typename Side, typename Here> void runBoth(bool concurrent, Side &&side, Here &&here)
{
    std::exception_ptr sideError;
    std::thread thread;
    if (concurrent) {
        try {
            thread = std::thread([&] {
                try {
                    side();
                } catch (...) {
                    sideError = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
        }
    }
    if (!thread.joinable()) {
        side();
        here();
        return;
    }
    try {
        here();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (sideError)
        std::rethrow_exception(sideError);
}

// What a greedy pass, its refinement and their stats write besides their
// results. Branches run side by side each have their own (taking a node
// changes the grid); run one after the other, they share one.
struct BranchWork
{
    EndpointGrid grid;
    RunTable placedRuns;  // of the greedy order, for its refinement
    StatsBuffers stats;
};

// One greedy order of the tournament with its refinement and the stats of
// both. A branch only reads the paths and the shared runs and nodes.
struct TournamentBranch
{
    RefTable greedy;
    RefTable refined;
    OrderStats greedyStats;
    OrderStats refinedStats;
    bool hasRefined = false;

    void run(const std::vector<WorkingPath> &paths, const PassInput &input, const OrderPassConfig &config,
        const OrderPassConfig &refineConfig, BranchWork &work, bool concurrentStats, int32_t mode)
    {
        greedyInto(greedy, work.placedRuns, config, input, work.grid);
        if (isCancelled(config.cancel))
            return;
        runBoth(
            concurrentStats,
            [&] {
                greedyStats = scoredStatsOf(
                    greedy.size(), [&](std::size_t i) { return placedByRef(paths.data(), greedy[i]); },
                    work.stats, mode);
            },
            [&] { hasRefined = refineInto(greedy, work.placedRuns, refined, refineConfig); });
        if (hasRefined)
            refinedStats = scoredStatsOf(
                refined.size(), [&](std::size_t i) { return placedByRef(paths.data(), refined[i]); },
                work.stats, mode);
    }
};

// The winner's runs as the moves after the tournament see them.
struct WinnerRuns
{
    RunTable runs;
    std::vector<ImprovementRun> ends;

    // False when there is too little to move, or when the first path
    // continues a path before it: it would join whatever run came to stand
    // before it, so such an order is left as it is.
    template <typename At> bool build(std::size_t count, At placedAt, bool allowReverse)
    {
        if (count < 3 || continuesRun(placedAt(0).link))
            return false;
        buildRunsOf(count, placedAt, runs);
        if (runs.size() < 3)
            return false;
        ends.resize(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const OrderRun &run = runs[r];
            // A single closed path keeps its direction; a closed chain of
            // joined paths turns as an open one does.
            const bool closedPath = run.pathCount == 1 && placedAt(run.firstPath).path->closed;
            ends[r] = {run.entry, run.exit, allowReverse && !closedPath};
        }
        return true;
    }

    // The paths of the runs in `order`, into `out` (sized for all of them).
    template <typename At>
    void place(const std::vector<PlacedRun> &order, At placedAt, LargeTable<PlacedPath> &out) const
    {
        std::size_t at = 0;
        for (const PlacedRun &placed : order) {
            const OrderRun &run = runs[placed.run];
            if (!placed.turned) {
                for (uint64_t k = 0; k < run.pathCount; ++k)
                    out[at++] = placedAt(run.firstPath + k);
                continue;
            }
            // Drawn last to first, every path turned and all but the first
            // continuing the one before.
            for (uint64_t k = run.pathCount; k-- > 0;) {
                const PlacedPath path = placedAt(run.firstPath + k);
                out[at++] = {path.path, (isForward(path.link) ? 1 : 0) + (k + 1 == run.pathCount ? 0 : 2)};
            }
        }
    }
};

void writePlaced(std::vector<WorkingPath> &paths, const LargeTable<PlacedPath> &placed)
{
    std::vector<WorkingPath> out;
    out.reserve(placed.size());
    for (const PlacedPath &path : placed) {
        out.push_back(*path.path);
        out.back().link = path.link;
    }
    paths.swap(out);
}

// Scored by travel alone, the winner's runs in their assignment order (see
// PathOrderAssignment.h), then mended by the local moves until they settle
// or have had a few looks at every run. Written into `paths` when it travels
// strictly less than the winner; false, with `paths` alone, otherwise.
constexpr std::size_t kMendingLooksPerRun = 3;

template <typename At>
bool orderForTravel(std::vector<WorkingPath> &paths, const WinnerRuns &winner, At placedAt, std::size_t count,
    const PathOrderOptions &options, double winnerTravel)
{
    std::vector<uint32_t> assigned;
    if (!assignmentOrder(winner.ends, assigned, options.cancel))
        return false;
    std::vector<ImprovementRun> arranged(assigned.size());
    for (std::size_t k = 0; k < assigned.size(); ++k)
        arranged[k] = winner.ends[assigned[k]];
    RunOrderImprovement mending(arranged, options.allowReverse);
    mending.improve(kMendingLooksPerRun * arranged.size(), options.cancel);
    if (isCancelled(options.cancel))
        return false;
    std::vector<PlacedRun> order;
    mending.orderInto(order);
    for (PlacedRun &placed : order)
        placed.run = assigned[placed.run];
    LargeTable<PlacedPath> candidate(count);
    winner.place(order, placedAt, candidate);
    if (!(winnerTravel > travelOf(candidate.size(), [&](std::size_t i) { return candidate[i]; })))
        return false;
    writePlaced(paths, candidate);
    return true;
}

// Local moves after the tournament (see PathOrderImprovement.h), as much of
// them as a few looks at every run: each round's order is judged by the
// mode's own score and kept only when it scores strictly better than the
// order before it. Scored by travel alone, the assignment order comes first,
// and the rounds only where it does not travel less than the winner. Writes
// the improved order into `paths` and returns true, or returns false and
// leaves `paths` alone when nothing better was found.
constexpr int kImprovementRounds = 4;
constexpr std::size_t kLooksPerRunAndRound = 1;

bool improveWinner(std::vector<WorkingPath> &paths, const RefTable &winner, const PathOrderOptions &options,
    double winnerScore, double baselineTravel, StatsBuffers &statsBuffers)
{
    const auto placedAt = [&](std::size_t i) { return placedByRef(paths.data(), winner[i]); };
    WinnerRuns runs;
    if (!runs.build(winner.size(), placedAt, options.allowReverse))
        return false;
    if (options.mode == 2 && orderForTravel(paths, runs, placedAt, winner.size(), options, winnerScore))
        return true;
    if (isCancelled(options.cancel))
        return false;
    RunOrderImprovement improvement(runs.ends, options.allowReverse);

    std::vector<PlacedRun> order;
    LargeTable<PlacedPath> candidate(winner.size());
    LargeTable<PlacedPath> kept;
    double keptScore = winnerScore;
    const std::size_t looks = runs.ends.size() * kLooksPerRunAndRound;
    for (int round = 0; round < kImprovementRounds && !improvement.settled(); ++round) {
        if (improvement.improve(looks, options.cancel) == 0 || isCancelled(options.cancel))
            break;
        improvement.orderInto(order);
        runs.place(order, placedAt, candidate);
        const OrderStats stats = scoredStatsOf(
            candidate.size(), [&](std::size_t i) { return candidate[i]; }, statsBuffers, options.mode);
        const double score = scoreOf(stats, options.mode, baselineTravel);
        if (!(keptScore > score))
            break;
        keptScore = score;
        kept.swap(candidate);
        candidate.resize(winner.size());
    }
    if (kept.empty() || isCancelled(options.cancel))
        return false;
    writePlaced(paths, kept);
    return true;
}

}  // namespace

void greedyOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 2)
        return;
    checkOrderSize(paths);
    RefTable ordered;
    PassInput input;
    buildNodes(paths, input);
    EndpointGrid grid;
    RunTable placed;
    greedyInto(ordered, placed, config, input, grid);
    if (!isCancelled(config.cancel))
        writeRefs(paths, ordered);
}

void refineOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 4)
        return;
    checkOrderSize(paths);
    RefTable refined;
    RunTable runs;
    buildRunsOf(
        paths.size(), [&](uint64_t i) { return placedAsIs(paths[i]); }, runs);
    if (refineInto(refsAsIs(paths.size()), runs, refined, config))
        writeRefs(paths, refined);
}

OrderStats travelStats(const std::vector<WorkingPath> &paths)
{
    StatsBuffers buffers;
    return statsOf(
        paths.size(), [&](std::size_t i) { return placedAsIs(paths[i]); }, buffers);
}

void optimizePathOrder(std::vector<WorkingPath> &paths, const PathOrderOptions &options)
{
    if (paths.size() < 2 || options.mode == 0)
        return;
    checkOrderSize(paths);
    OrderPassConfig base;
    base.allowReverse = options.allowReverse;
    base.wrap = options.wrap;
    base.wrapPeriod = options.wrapPeriod;
    base.cellSize = options.cellSize;
    base.seed = options.seed;
    base.hasSeed = options.hasSeed;
    base.ringSearch = true;
    base.momentum = true;
    base.momentumDecay = 0.8f;
    base.momentumWeight = 0.8f;
    base.headingMode = 1;
    base.refine = true;
    base.cancel = options.cancel;

    // Both greedy passes order the same runs; every candidate is an order of
    // refs, and only the one that wins is written out.
    PassInput input;
    buildNodes(paths, input);

    BranchWork work;
    if (options.mode == 3) {
        RefTable greedy;
        greedyInto(greedy, work.placedRuns, base, input, work.grid);
        if (isCancelled(options.cancel))
            return;
        RefTable refined;
        if (base.refine && refineInto(greedy, work.placedRuns, refined, base))
            greedy.swap(refined);
        if (isCancelled(options.cancel))
            return;
        writeRefs(paths, greedy);
        return;
    }

    // The plain and the heading-weighted greedy order, each also refined.
    OrderPassConfig plain = base;
    plain.momentum = false;
    // The branches only read the paths and the runs and nodes, and write
    // nothing the other reads; run side by side, each has its own workspace.
    const Concurrency concurrency = Concurrency::forSize(paths.size());
    TournamentBranch plainBranch;
    TournamentBranch weightedBranch;
    OrderStats baseline;
    BranchWork sideWork;
    BranchWork &plainWork = concurrency.branches ? sideWork : work;
    runBoth(
        concurrency.branches,
        [&] {
            baseline = scoredStatsOf(
                paths.size(), [&](std::size_t i) { return placedAsIs(paths[i]); }, plainWork.stats,
                options.mode);
            plainBranch.run(paths, input, plain, base, plainWork, concurrency.stats, options.mode);
        },
        [&] { weightedBranch.run(paths, input, base, base, work, concurrency.stats, options.mode); });
    // A cancel seen by either side leaves the paths as they were.
    if (isCancelled(options.cancel))
        return;

    // The winner, taken in the order the candidates were made: a later one
    // replaces the best only when it scores strictly better.
    const double baselineTravel = baseline.travel;
    double bestScore = scoreOf(baseline, options.mode, baselineTravel);
    const RefTable *best = nullptr;
    const auto offer = [&](const OrderStats &stats, const RefTable &candidate) {
        const double score = scoreOf(stats, options.mode, baselineTravel);
        if (bestScore > score) {
            bestScore = score;
            best = &candidate;
        }
    };
    for (const TournamentBranch *branch : {&plainBranch, &weightedBranch}) {
        offer(branch->greedyStats, branch->greedy);
        // An order too short to refine would score as the greedy one did.
        if (branch->hasRefined)
            offer(branch->refinedStats, branch->refined);
    }
    RefTable asIs;
    if (!best)
        asIs = refsAsIs(paths.size());
    const RefTable &winner = best ? *best : asIs;
    if (options.improve && improveWinner(paths, winner, options, bestScore, baselineTravel, work.stats))
        return;
    if (isCancelled(options.cancel))
        return;
    if (best)
        writeRefs(paths, *best);
}

}  // namespace rvsvgcore
