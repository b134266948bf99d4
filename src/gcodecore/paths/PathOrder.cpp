#include "gcodecore/paths/PathOrder.h"

#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace rvsvgcore {

namespace {

bool continuesRun(const WorkingPath &path)
{
    return path.link == 2 || path.link == 3;
}

OrderPoint entryOf(const WorkingPath &path)
{
    return isForward(path.link) ? path.start : path.end;
}

OrderPoint exitOf(const WorkingPath &path)
{
    return isForward(path.link) ? path.end : path.start;
}

double squaredDistance(const OrderPoint &p, const OrderPoint &q)
{
    const double dx = double(q[0]) - double(p[0]);
    const double dy = double(q[1]) - double(p[1]);
    return dx * dx + dy * dy;
}

void appendRun(std::vector<WorkingPath> &out, const std::vector<WorkingPath> &paths, const OrderRun &run)
{
    out.insert(out.end(), paths.begin() + static_cast<std::ptrdiff_t>(run.firstPath),
        paths.begin() + static_cast<std::ptrdiff_t>(run.firstPath + run.pathCount));
}

// Emitted last to first; every path flips its direction and all but the
// first emitted continue the one before.
void appendReversedRun(
    std::vector<WorkingPath> &out, const std::vector<WorkingPath> &paths, const OrderRun &run)
{
    for (uint64_t k = run.pathCount; k-- > 0;) {
        WorkingPath path = paths[run.firstPath + k];
        path.link = (isForward(path.link) ? 1 : 0) + (k + 1 == run.pathCount ? 0 : 2);
        out.push_back(path);
    }
}

// The segment exchange of the refinement over runs in their current order,
// with one gap (pen-up move) between each pair of neighbours.
class Refinement
{
public:
    Refinement(
        const std::vector<WorkingPath> &paths, std::vector<OrderRun> runs, const OrderPassConfig &config)
        : m_paths(paths)
        , m_runs(std::move(runs))
        , m_order(m_runs.size())
        , m_gapCount(m_runs.size() - 1)
        , m_counter(config.hasSeed ? static_cast<uint32_t>(config.seed) : 12345U)
    {
        std::iota(m_order.begin(), m_order.end(), std::size_t {0});
        m_gaps.reserve(m_gapCount);
        for (std::size_t i = 0; i < m_gapCount; ++i) {
            const OrderRun &from = m_runs[i];
            const OrderRun &to = m_runs[i + 1];
            m_gaps.push_back({i, from.exit, from.exitFlag, to.entry, to.entryFlag, 0, false});
        }
        m_grid.build(m_gaps, config.wrap, true, config.cellSize, config.wrapPeriod);
    }

    // Returns false when nothing could be tried.
    bool run()
    {
        if (m_grid.empty())
            return false;
        m_gapCell.resize(m_gapCount);
        m_cellGaps.assign(m_grid.cells.size(), {});
        for (std::size_t g = 0; g < m_gapCount; ++g) {
            m_gapCell[g] = m_grid.cellOf(gapStart(g));
            m_cellGaps[static_cast<std::size_t>(m_gapCell[g])].push_back(g);
        }
        const std::size_t limit
            = std::min(m_gapCount, static_cast<std::size_t>(std::floor(2.0 * std::sqrt(double(m_gapCount)))));
        std::vector<double> length2(m_gapCount);
        for (std::size_t g = 0; g < m_gapCount; ++g)
            length2[g] = squaredDistance(gapStart(g), gapEnd(g));
        std::vector<std::size_t> longestFirst(m_gapCount);
        std::iota(longestFirst.begin(), longestFirst.end(), std::size_t {0});
        std::stable_sort(longestFirst.begin(), longestFirst.end(),
            [&](std::size_t x, std::size_t y) { return length2[x] > length2[y]; });

        std::vector<bool> visited(m_gapCount, false);
        for (std::size_t k = 0; k < limit; ++k) {
            const std::size_t g = longestFirst[k];
            if (visited[g])
                continue;
            if (length2[g] < 1e-9)
                break;
            visited[g] = true;
            if (!isLocal(g))
                continue;
            const std::vector<std::size_t> cands = candidatesNear(g);
            if (cands.size() <= 2)
                continue;
            tryExchanges(g, cands);
            for (const std::size_t c : cands) {
                if (visited[c])
                    continue;
                visited[c] = true;
                if (isLocal(c))
                    tryExchanges(c, cands);
            }
        }
        return true;
    }

    std::vector<WorkingPath> result() const
    {
        std::vector<WorkingPath> out;
        out.reserve(m_paths.size());
        for (const std::size_t r : m_order)
            appendRun(out, m_paths, m_runs[r]);
        return out;
    }

private:
    static constexpr int kTriesPerGap = 20;

    OrderPoint gapStart(std::size_t g) const { return m_runs[m_order[g]].exit; }
    OrderPoint gapEnd(std::size_t g) const { return m_runs[m_order[g + 1]].entry; }

    bool isLocal(std::size_t g) const
    {
        const int32_t a = m_grid.cellOf(gapStart(g));
        const int32_t b = m_grid.cellOf(gapEnd(g));
        const int32_t cols = m_grid.cols;
        return std::abs(a / cols - b / cols) <= 2 && std::abs(a % cols - b % cols) <= 2;
    }

    std::vector<std::size_t> candidatesNear(std::size_t g) const
    {
        std::vector<std::size_t> cands;
        for (const int32_t cell : m_grid.neighbourCells(m_gapCell[g])) {
            const auto &listed = m_cellGaps[static_cast<std::size_t>(cell)];
            cands.insert(cands.end(), listed.begin(), listed.end());
        }
        return cands;
    }

    void tryExchanges(std::size_t g, const std::vector<std::size_t> &cands)
    {
        for (int attempt = 0; attempt < kTriesPerGap; ++attempt) {
            if (trySegmentExchange(g, cands))
                return;
        }
    }

    bool trySegmentExchange(std::size_t g, const std::vector<std::size_t> &cands)
    {
        const std::size_t m = cands.size();
        if (m < 3)
            return false;
        const std::size_t u = text_engine::fmix32(m_counter) % m;
        const std::size_t v = text_engine::fmix32(m_counter + 1U) % m;
        m_counter += 2U;
        if (u == v || cands[u] == g || cands[u] == cands[v] || cands[v] == g)
            return false;
        std::array<std::size_t, 3> picked {g, cands[u], cands[v]};
        std::sort(picked.begin(), picked.end());
        const auto [i, j, k] = picked;
        if (i == j || j == k)
            return false;
        const OrderPoint A = gapStart(i), B = gapEnd(i);
        const OrderPoint C = gapStart(j), D = gapEnd(j);
        const OrderPoint E = gapStart(k), F = gapEnd(k);
        const double before = squaredDistance(A, B) + squaredDistance(C, D) + squaredDistance(E, F);
        const double after = squaredDistance(A, D) + squaredDistance(E, B) + squaredDistance(C, F);
        if (!(before - 1e-9 > after))
            return false;
        const auto base = m_order.begin();
        std::rotate(base + static_cast<std::ptrdiff_t>(i + 1), base + static_cast<std::ptrdiff_t>(j + 1),
            base + static_cast<std::ptrdiff_t>(k + 1));
        for (const std::size_t position : picked)
            refreshGapCell(position);
        return true;
    }

    void refreshGapCell(std::size_t position)
    {
        const int32_t cell = m_grid.cellOf(gapStart(position));
        const int32_t old = m_gapCell[position];
        if (cell == old)
            return;
        auto &oldList = m_cellGaps[static_cast<std::size_t>(old)];
        oldList.erase(std::find(oldList.begin(), oldList.end(), position));
        m_cellGaps[static_cast<std::size_t>(cell)].push_back(position);
        m_gapCell[position] = cell;
    }

    const std::vector<WorkingPath> &m_paths;
    const std::vector<OrderRun> m_runs;
    std::vector<std::size_t> m_order;  // run indices by position
    const std::size_t m_gapCount;
    uint32_t m_counter;
    std::vector<OrderNode> m_gaps;
    EndpointGrid m_grid;
    std::vector<int32_t> m_gapCell;
    std::vector<std::vector<std::size_t>> m_cellGaps;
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

std::vector<OrderRun> buildOrderRuns(const std::vector<WorkingPath> &paths)
{
    std::vector<OrderRun> runs;
    for (uint64_t i = 0; i < paths.size();) {
        uint64_t last = i;
        while (last + 1 < paths.size() && continuesRun(paths[last + 1]))
            ++last;
        const WorkingPath &first = paths[i];
        const WorkingPath &final = paths[last];
        const bool firstForward = isForward(first.link);
        const bool lastForward = isForward(final.link);
        runs.push_back({i, last - i + 1, entryOf(first), firstForward ? first.startFlag : first.endFlag,
            exitOf(final), lastForward ? final.endFlag : final.startFlag});
        i = last + 1;
    }
    return runs;
}

void greedyOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 2)
        return;
    const std::vector<OrderRun> runs = buildOrderRuns(paths);
    std::vector<OrderNode> nodes;
    nodes.reserve(runs.size());
    for (uint64_t r = 0; r < runs.size(); ++r) {
        const OrderRun &run = runs[r];
        const bool closed = run.pathCount == 1 && paths[run.firstPath].closed;
        nodes.push_back({r, run.entry, run.entryFlag, run.exit, run.exitFlag, 0, closed});
    }
    EndpointGrid grid;
    grid.build(nodes, config.wrap, config.allowReverse, config.cellSize, config.wrapPeriod);

    OrderPoint position {0.0f, 0.0f};
    OrderPoint heading {0.0f, 0.0f};
    std::vector<uint64_t> visits;
    visits.reserve(nodes.size());
    for (;;) {
        const NodeHit hit = config.momentum ? findWeightedNode(grid, position, config.headingMode,
                                config.allowReverse, config.ringSearch, heading, config.momentumWeight)
                                            : findNearestNode(grid, position, config.ringSearch);
        if (!hit.found)
            break;
        OrderNode &node = nodes[hit.node];
        node.link = config.allowReverse && !hit.atA ? 1 : 0;
        grid.take(hit.node);
        visits.push_back(hit.node);
        const OrderPoint next = node.link == 0 ? node.b : node.a;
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

    std::vector<WorkingPath> ordered;
    ordered.reserve(paths.size());
    for (const uint64_t v : visits) {
        if (nodes[v].link == 0)
            appendRun(ordered, paths, runs[v]);
        else
            appendReversedRun(ordered, paths, runs[v]);
    }
    paths.swap(ordered);
}

void refineOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 4)
        return;
    std::vector<OrderRun> runs = buildOrderRuns(paths);
    if (runs.size() < 4)
        return;
    Refinement refinement(paths, std::move(runs), config);
    if (!refinement.run())
        return;
    std::vector<WorkingPath> refined = refinement.result();
    paths.swap(refined);
}

OrderStats travelStats(const std::vector<WorkingPath> &paths)
{
    const std::size_t count = paths.size();
    if (count < 2)
        return {};
    OrderStats stats;
    for (std::size_t i = 1; i < count; ++i) {
        const OrderPoint from = exitOf(paths[i - 1]);
        const OrderPoint to = entryOf(paths[i]);
        const float dx = to[0] - from[0];
        const float dy = to[1] - from[1];
        stats.travel += std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    }

    std::vector<OrderPoint> mids(count);
    float minX = paths[0].start[0], maxX = minX;
    float minY = paths[0].start[1], maxY = minY;
    for (std::size_t i = 0; i < count; ++i) {
        mids[i]
            = {(paths[i].start[0] + paths[i].end[0]) * 0.5f, (paths[i].start[1] + paths[i].end[1]) * 0.5f};
        minX = std::min(minX, mids[i][0]);
        maxX = std::max(maxX, mids[i][0]);
        minY = std::min(minY, mids[i][1]);
        maxY = std::max(maxY, mids[i][1]);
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
    std::vector<std::vector<float>> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t col = clampedCell((mids[i][0] - minX) / cellW, cols);
        const int32_t row = clampedCell((mids[i][1] - minY) / cellH, rows);
        cells[static_cast<std::size_t>(row * cols + col)].push_back(static_cast<float>(i));
    }

    double sum = 0.0;
    uint64_t pairs = 0;
    std::vector<float> values;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const auto &own = cells[static_cast<std::size_t>(row * cols + col)];
            if (own.empty())
                continue;
            values.clear();
            for (int32_t r = row - 1; r <= row + 1; ++r) {
                for (int32_t c = col - 1; c <= col + 1; ++c) {
                    if (r < 0 || r >= rows || c < 0 || c >= cols)
                        continue;
                    const auto &block = cells[static_cast<std::size_t>(r * cols + c)];
                    values.insert(values.end(), block.begin(), block.end());
                }
            }
            const std::size_t v = values.size();
            if (v < 2)
                continue;
            const std::size_t stride = std::max<std::size_t>(1, v / 10);
            for (const float index : own) {
                for (std::size_t k = 0; k < v; k += stride) {
                    if (values[k] == index)
                        continue;
                    sum += std::fabs(index - values[k]);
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

void optimizePathOrder(std::vector<WorkingPath> &paths, const PathOrderOptions &options)
{
    if (paths.size() < 2 || options.mode == 0)
        return;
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

    if (options.mode == 3) {
        std::vector<WorkingPath> ordered = paths;
        greedyOrder(ordered, base);
        if (base.refine)
            refineOrder(ordered, base);
        paths.swap(ordered);
        return;
    }

    const OrderStats baseline = travelStats(paths);
    const double baselineTravel = baseline.travel;
    double bestScore = scoreOf(baseline, options.mode, baselineTravel);
    const std::vector<WorkingPath> *best = &paths;
    const auto consider = [&](const std::vector<WorkingPath> &candidate) {
        const double score = scoreOf(travelStats(candidate), options.mode, baselineTravel);
        if (bestScore > score) {
            bestScore = score;
            best = &candidate;
        }
    };

    // The plain and the heading-weighted greedy order, each also refined.
    OrderPassConfig plain = base;
    plain.momentum = false;
    std::array<std::vector<WorkingPath>, 4> candidates;
    const std::array<const OrderPassConfig *, 2> greedyConfigs {&plain, &base};
    for (std::size_t g = 0; g < greedyConfigs.size(); ++g) {
        std::vector<WorkingPath> &greedy = candidates[2 * g];
        greedy = paths;
        greedyOrder(greedy, *greedyConfigs[g]);
        consider(greedy);
        std::vector<WorkingPath> &refined = candidates[2 * g + 1];
        refined = greedy;
        refineOrder(refined, base);
        consider(refined);
    }

    if (best != &paths) {
        std::vector<WorkingPath> chosen = *best;
        paths.swap(chosen);
    }
}

}  // namespace rvsvgcore
