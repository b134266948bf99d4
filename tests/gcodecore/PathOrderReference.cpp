/*
 * Orders paths so that the pen travels little between them, written plainly as the yardstick for
 * optimizePathOrder. referenceOptimizePathOrder builds candidate orders with greedy(), which hops
 * to a near unused end found through Grid, and refine(), which swaps stretches of the order, then
 * keeps the one with the lowest score(). Paths joined by their links move together as a Run. The
 * results are compared record by record, so scan order, the handling of ties and the float or
 * double type of each step are part of the rules.
 */
#include "PathOrderReference.h"

#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace rvsvgcore::reference {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

// One end of a node as filed in a cell; atA tells whether it is end a or end b.
struct Entry
{
    uint64_t node = 0;
    bool atA = false;
};

// Sorts the ends of nodes into cells so that a search can begin near a point. It only points to
// the node list given to build(), so that list must outlive the grid and stay unchanged. The used
// flags are per node, so taking a node hides both of its ends at once.
struct Grid
{
    const std::vector<OrderNode> *nodes = nullptr;
    std::vector<std::vector<Entry>> cells;
    std::vector<bool> used;
    int32_t cols = 0;
    int32_t rows = 0;
    OrderPoint origin {};
    OrderPoint cellSize {};
    int32_t wrap = 0;
    float wrapPeriod = 0.0f;

    // Rounds up, so 2.1 gives 3 cells, and stays between 1 and 2^20. The negated test also sends
    // NaN to 1.
    static int32_t count(float q)
    {
        if (!(q > 1.0f))
            return 1;
        return static_cast<int32_t>(std::ceil(std::min(q, float(1 << 20))));
    }

    // Clamps to 0..n-1, so a point outside the box belongs to the nearest border cell. The greedy
    // walk needs this, as it starts at (0, 0), which may lie outside the drawing. Comparing before
    // the cast keeps large values out of the conversion to int.
    static int32_t index(float offset, float size, int32_t n)
    {
        const float q = offset / size;
        if (!(q > 0.0f))
            return 0;
        if (q >= static_cast<float>(n - 1))
            return n - 1;
        return static_cast<int32_t>(q);
    }

    void build(const std::vector<OrderNode> &gridNodes, int32_t wrapAxis, bool allowReverse, float fixed,
        float period)
    {
        nodes = &gridNodes;
        wrap = wrapAxis;
        wrapPeriod = period;
        used.assign(gridNodes.size(), false);
        // With no nodes, cols and rows stay 0, which is what empty() reports.
        if (gridNodes.empty())
            return;
        uint64_t endPoints = 0;
        float minX = kLargest, minY = kLargest, maxX = -kLargest, maxY = -kLargest;
        for (const OrderNode &node : gridNodes) {
            endPoints += node.closed ? 1 : 2;
            for (const OrderPoint &q : {node.a, node.b}) {
                minX = std::min(minX, q[0]);
                minY = std::min(minY, q[1]);
                maxX = std::max(maxX, q[0]);
                maxY = std::max(maxY, q[1]);
            }
        }
        // The margin keeps the box from having no size: ends that all lie at the origin still give
        // 0.002 by 0.002, so the divisions below work. A drawing of 400 by 300 gets a margin of
        // 3.501.
        const float margin = ((maxX - minX) + (maxY - minY)) * 0.005f + 0.001f;
        origin = {minX - margin, minY - margin};
        const float extentX = maxX + margin - origin[0];
        const float extentY = maxY + margin - origin[1];
        // Without a fixed size the cells are meant to hold about ten ends each: 200 ends ask for
        // 20 cells, so the edge is the root of a twentieth of the area.
        const float edge = fixed > 0.0f
            ? fixed
            : std::sqrt(extentX * extentY / std::max(1.0f, static_cast<float>(endPoints) / 10.0f));
        cols = count(extentX / edge);
        rows = count(extentY / edge);
        // The cells are stretched to fill the box exactly. An extent of 25 with an edge of 10
        // gives 3 columns of 8.33.
        cellSize = {extentX / static_cast<float>(cols), extentY / static_cast<float>(rows)};
        cells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), {});
        // Nodes are filed in ascending order, a before b, and this order settles ties in the
        // searches. End b is left out when it can't be an entry: without reversing, or for a
        // closed node.
        for (uint64_t i = 0; i < gridNodes.size(); ++i) {
            cells[static_cast<std::size_t>(cellOf(gridNodes[i].a))].push_back({i, true});
            if (allowReverse && !gridNodes[i].closed)
                cells[static_cast<std::size_t>(cellOf(gridNodes[i].b))].push_back({i, false});
        }
    }

    bool empty() const { return cols == 0 || rows == 0; }

    int32_t cellOf(const OrderPoint &p) const
    {
        return index(p[1] - origin[1], cellSize[1], rows) * cols + index(p[0] - origin[0], cellSize[0], cols);
    }

    // Lists the cells up to m rows and columns away, or with ringOnly just the outermost ring: for
    // m = 2 that is 16 of 25 cells. Rows stop at the border. Columns go round when wrap is 1, and
    // on a narrow grid the same cell can then be listed more than once.
    std::vector<int32_t> block(int32_t cell, int32_t m, bool ringOnly) const
    {
        std::vector<int32_t> out;
        if (m == 0)
            return {cell};
        const int32_t row = cell / cols, col = cell % cols;
        for (int32_t i = -m; i <= m; ++i) {
            if (row + i < 0 || row + i >= rows)
                continue;
            for (int32_t j = -m; j <= m; ++j) {
                if (ringOnly && std::abs(i) != m && std::abs(j) != m)
                    continue;
                int32_t c = col + j;
                // In C++ -1 % 5 is -1, so cols is added and the remainder taken again, which gives
                // column 4.
                if (wrap == 1)
                    c = ((c % cols) + cols) % cols;
                else if (c < 0 || c >= cols)
                    continue;
                out.push_back((row + i) * cols + c);
            }
        }
        return out;
    }

    float distance2(const OrderPoint &p, const OrderPoint &q) const
    {
        if (wrap != 1) {
            const float dx = q[0] - p[0], dy = q[1] - p[1];
            return dx * dx + dy * dy;
        }
        // On the wrapping axis the shorter way round counts: with a period of 360, x = 350 and x =
        // 10 are 20 apart, not 340. The root is taken and squared again in double before
        // narrowing; shortening this could change the last bit and with it a comparison.
        const float dx = std::fabs(q[0] - p[0]);
        const float dy = q[1] - p[1];
        const double wrapped = std::min(dx, wrapPeriod - dx);
        const double length = std::sqrt(wrapped * wrapped + double(dy) * double(dy));
        return static_cast<float>(length * length);
    }

    NodeHit nearestIn(const std::vector<int32_t> &list, const OrderPoint &p) const
    {
        NodeHit hit;
        float best = kLargest;
        for (const int32_t cell : list) {
            for (const Entry &e : cells[static_cast<std::size_t>(cell)]) {
                if (used[e.node])
                    continue;
                const OrderNode &node = (*nodes)[e.node];
                const float d2 = distance2(p, e.atA ? node.a : node.b);
                // An equal distance replaces the earlier hit, so the last end scanned wins. If
                // nodes 3 and 7 start at the same point, 7 is taken; a strict comparison would
                // give another order.
                if (best >= d2) {
                    best = d2;
                    hit = {e.node, e.atA, d2, true};
                }
            }
        }
        return hit;
    }

    NodeHit nearestAnywhere(const OrderPoint &p) const
    {
        std::vector<int32_t> all(cells.size());
        std::iota(all.begin(), all.end(), 0);
        return nearestIn(all, p);
    }
};

// Scans the 3 by 3 block around p, then ring after ring, and stops at the first one with a hit.
// The result is near but not always nearest: with cells 10 wide and p at x = 9, an end at x = -9
// is accepted at a distance of 18, though one at x = 21 in the next ring is only 12 away.
template <typename Scan> NodeHit searchOutward(const Grid &grid, const OrderPoint &p, Scan scan)
{
    if (grid.empty())
        return {};
    const int32_t c0 = grid.cellOf(p);
    NodeHit hit = scan(grid.block(c0, 1, false));
    for (int32_t m = 2; !hit.found && m <= std::max(grid.cols, grid.rows); ++m)
        hit = scan(grid.block(c0, m, true));
    // The rings have covered the whole grid by now. Once all nodes are used this last scan finds
    // nothing either, and that ends the greedy walk.
    return hit.found ? hit : grid.nearestAnywhere(p);
}

// Like the nearest search, but it favours strokes that run on in the current heading. The score is
// distance * (1 - weight * cosine): with a weight of 0.5 and a distance of 10, a stroke along the
// heading scores 5 and one against it 15.
NodeHit weighted(
    const Grid &grid, const OrderPoint &p, bool allowReverse, const OrderPoint &heading, float weight)
{
    const float length = std::sqrt(heading[0] * heading[0] + heading[1] * heading[1]);
    // The first hop has no heading yet. All scores are then squared distances, so the choice is by
    // distance alone.
    const bool hasHeading = length > 1e-6f;
    const OrderPoint unit
        = hasHeading ? OrderPoint {heading[0] / length, heading[1] / length} : OrderPoint {0.0f, 0.0f};
    return searchOutward(grid, p, [&](const std::vector<int32_t> &list) {
        NodeHit hit;
        float best = kLargest;
        for (const int32_t cell : list) {
            for (const Entry &entry : grid.cells[static_cast<std::size_t>(cell)]) {
                if (grid.used[entry.node])
                    continue;
                const OrderNode &node = (*grid.nodes)[entry.node];
                bool entersAtA = entry.atA;
                // With reversing, both ends of an open node are filed. Only the entry for the end
                // nearer to p is scored, and on a tie that is a, so a node can't be entered at its
                // far end just because its chord points the right way.
                if (allowReverse && !node.closed) {
                    const float da
                        = (node.a[0] - p[0]) * (node.a[0] - p[0]) + (node.a[1] - p[1]) * (node.a[1] - p[1]);
                    const float db
                        = (node.b[0] - p[0]) * (node.b[0] - p[0]) + (node.b[1] - p[1]) * (node.b[1] - p[1]);
                    entersAtA = da <= db;
                    if (entry.atA != entersAtA)
                        continue;
                }
                const OrderPoint &q = entersAtA ? node.a : node.b;
                const OrderPoint &e = entersAtA ? node.b : node.a;
                const float d2 = grid.distance2(p, q);
                float score = d2;
                if (hasHeading && d2 > 1e-12f) {
                    const float d = std::sqrt(d2);
                    const float cx = e[0] - q[0], cy = e[1] - q[1];
                    const float chord = std::sqrt(cx * cx + cy * cy);
                    const float cosine
                        = chord > 1e-6f ? unit[0] * (cx / chord) + unit[1] * (cy / chord) : 0.0f;
                    // The hit still carries the squared distance; the weighted score serves only
                    // to choose.
                    score = d * (1.0f - weight * cosine);
                }
                if (best >= score) {
                    best = score;
                    const bool atA = allowReverse ? (q[0] == node.a[0] && q[1] == node.a[1]) : entry.atA;
                    hit = {entry.node, atA, d2, true};
                }
            }
        }
        return hit;
    });
}

// Consecutive paths that must stay together, with the points where the pen enters the first and
// leaves the last.
struct Run
{
    uint64_t first = 0;
    uint64_t count = 1;
    OrderPoint entry {};
    OrderPoint exit {};
};

// A path with link 2 or 3 continues the run before it, so links 0, 2, 3, 0 make a run of three and
// a run of one. The first path opens a run whatever its link says. A path drawn backwards is
// entered at its end and left at its start, which is why both points depend on isForward.
std::vector<Run> runsOf(const std::vector<WorkingPath> &paths)
{
    std::vector<Run> runs;
    for (uint64_t i = 0; i < paths.size();) {
        uint64_t last = i;
        while (last + 1 < paths.size() && (paths[last + 1].link == 2 || paths[last + 1].link == 3))
            ++last;
        const WorkingPath &a = paths[i], &z = paths[last];
        runs.push_back(
            {i, last - i + 1, isForward(a.link) ? a.start : a.end, isForward(z.link) ? z.end : z.start});
        i = last + 1;
    }
    return runs;
}

void greedy(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 2)
        return;
    const std::vector<Run> runs = runsOf(paths);
    std::vector<OrderNode> nodes;
    for (uint64_t r = 0; r < runs.size(); ++r) {
        // Only a path on its own counts as closed. A closed path inside a longer run says nothing
        // about where that run begins and ends.
        const bool closed = runs[r].count == 1 && paths[runs[r].first].closed;
        // One node per run in the same order, so hit.node indexes nodes, runs and the used flags
        // alike.
        nodes.push_back({r, runs[r].entry, false, runs[r].exit, false, 0, closed});
    }
    Grid grid;
    grid.build(nodes, config.wrap, config.allowReverse, config.cellSize, config.wrapPeriod);
    OrderPoint p {0.0f, 0.0f}, heading {0.0f, 0.0f};
    std::vector<WorkingPath> out;
    for (;;) {
        const NodeHit hit = config.momentum
            ? weighted(grid, p, config.allowReverse, heading, config.momentumWeight)
            : searchOutward(
                grid, p, [&](const std::vector<int32_t> &list) { return grid.nearestIn(list, p); });
        if (!hit.found)
            break;
        // Each round uses up one node, which is what makes the loop end.
        grid.used[hit.node] = true;
        const bool backwards = config.allowReverse && !hit.atA;
        const Run &run = runs[hit.node];
        // A run entered at b is left at a.
        const OrderPoint next = backwards ? nodes[hit.node].a : nodes[hit.node].b;
        if (config.momentum) {
            const float dx = next[0] - p[0], dy = next[1] - p[1];
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length > 1e-6f) {
                const float keep = config.momentumDecay;
                // A running mean of unit directions, each from the last exit to the new one, so it
                // takes in both the hop and the stroke. With keep = 0.8, a heading of (1, 0)
                // followed by a move along (0, 1) becomes (0.8, 0.2). A move of no length is
                // skipped, since it has no direction to divide out.
                heading = {keep * heading[0] + (1.0f - keep) * (dx / length),
                    keep * heading[1] + (1.0f - keep) * (dy / length)};
            }
        }
        p = next;
        for (uint64_t k = 0; k < run.count; ++k) {
            if (!backwards) {
                out.push_back(paths[run.first + k]);
                continue;
            }
            // A reversed run is written last path first, with each direction flipped. Value 1
            // marks backwards and 2 a join to the path before, so two forward paths with links 0
            // and 2 come out as the second with 1, then the first with 3. The new first path must
            // lose its join, or it would attach to the run written before it.
            WorkingPath path = paths[run.first + run.count - 1 - k];
            path.link = (isForward(path.link) ? 1 : 0) + (k == 0 ? 0 : 2);
            out.push_back(path);
        }
    }
    paths = out;
}

// Works in double from the start, so the small gains compared in refine() aren't lost in float
// rounding.
double squared(const OrderPoint &p, const OrderPoint &q)
{
    const double dx = double(q[0]) - double(p[0]), dy = double(q[1]) - double(p[1]);
    return dx * dx + dy * dy;
}

// Shortens the hops left by greedy(). It picks three gaps between runs and swaps the two stretches
// that lie between them if this lowers the sum of the squared hops. Whole runs move and none is
// reversed, so the links stay valid. Three gaps need at least four runs.
void refine(std::vector<WorkingPath> &paths, const OrderPassConfig &config)
{
    if (paths.size() < 4)
        return;
    const std::vector<Run> runs = runsOf(paths);
    if (runs.size() < 4)
        return;
    const std::size_t n = runs.size() - 1;
    std::vector<OrderNode> gaps;
    for (std::size_t i = 0; i < n; ++i)
        gaps.push_back({i, runs[i].exit, false, runs[i + 1].entry, false, 0, false});
    Grid grid;
    grid.build(gaps, config.wrap, true, config.cellSize, config.wrapPeriod);
    if (grid.empty())
        return;
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    // Gap g lies between positions g and g + 1 of the order. Both ends are looked up through
    // order, so they are right again as soon as an exchange has rotated it.
    const auto start = [&](std::size_t g) { return runs[order[g]].exit; };
    const auto end = [&](std::size_t g) { return runs[order[g + 1]].entry; };
    // The cell under which each gap is filed, and the reverse list. The two must change together,
    // because refiling looks for a gap in the list that gapCell names.
    std::vector<int32_t> gapCell(n);
    std::vector<std::vector<std::size_t>> cellGaps(grid.cells.size());
    for (std::size_t g = 0; g < n; ++g) {
        gapCell[g] = grid.cellOf(start(g));
        cellGaps[static_cast<std::size_t>(gapCell[g])].push_back(g);
    }
    // Gaps whose ends are more than two rows or columns apart are not worked on.
    const auto local = [&](std::size_t g) {
        const int32_t a = grid.cellOf(start(g)), b = grid.cellOf(end(g));
        return std::abs(a / grid.cols - b / grid.cols) <= 2 && std::abs(a % grid.cols - b % grid.cols) <= 2;
    };
    // Two draws are made per attempt from a plain counter, so the same seed repeats the same
    // sequence. The counter moves on for rejected picks too, but not when there are fewer than
    // three candidates; changing either would shift every later draw.
    uint32_t counter = config.hasSeed ? static_cast<uint32_t>(config.seed) : 12345U;
    const auto exchange = [&](std::size_t g, const std::vector<std::size_t> &cands) {
        const std::size_t m = cands.size();
        if (m < 3)
            return false;
        const std::size_t u = text_engine::fmix32(counter) % m;
        const std::size_t v = text_engine::fmix32(counter + 1U) % m;
        counter += 2U;
        // Different positions in the list are not enough, since a wrapped block can name a cell
        // twice and so list a gap twice. The three gaps themselves must differ.
        if (u == v || cands[u] == g || cands[u] == cands[v] || cands[v] == g)
            return false;
        std::array<std::size_t, 3> picked {g, cands[u], cands[v]};
        std::sort(picked.begin(), picked.end());
        const auto [i, j, k] = picked;
        if (i == j || j == k)
            return false;
        const double before
            = squared(start(i), end(i)) + squared(start(j), end(j)) + squared(start(k), end(k));
        // For i < j < k the stretches i+1..j and j+1..k change places. With 0, 2, 4 the order 0 1
        // 2 3 4 5 becomes 0 3 4 1 2 5, so the new hops are 0 to 3, 4 to 1 and 2 to 5.
        const double after
            = squared(start(i), end(j)) + squared(start(k), end(i)) + squared(start(j), end(k));
        // Demanding a real gain keeps exchanges of equal length from being made back and forth. A
        // NaN sum is refused as well.
        if (!(before - 1e-9 > after))
            return false;
        std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i + 1),
            order.begin() + static_cast<std::ptrdiff_t>(j + 1),
            order.begin() + static_cast<std::ptrdiff_t>(k + 1));
        for (const std::size_t position : picked) {
            const int32_t cell = grid.cellOf(start(position));
            if (cell == gapCell[position])
                continue;
            // gapCell names the list that holds this position, so find() succeeds. Leaving gapCell
            // unset below would make a later erase act on the end iterator.
            auto &old = cellGaps[static_cast<std::size_t>(gapCell[position])];
            old.erase(std::find(old.begin(), old.end(), position));
            cellGaps[static_cast<std::size_t>(cell)].push_back(position);
            gapCell[position] = cell;
        }
        return true;
    };
    const auto tries = [&](std::size_t g, const std::vector<std::size_t> &cands) {
        // Up to 20 attempts, ending with the first exchange that is made.
        for (int attempt = 0; attempt < 20 && !exchange(g, cands); ++attempt) { }
    };

    std::vector<double> length2(n);
    for (std::size_t g = 0; g < n; ++g)
        length2[g] = squared(start(g), end(g));
    std::vector<std::size_t> longest(n);
    std::iota(longest.begin(), longest.end(), std::size_t {0});
    // The lengths are measured once, before any exchange, and the ranking isn't renewed. The
    // stable sort keeps equal gaps in drawing order, so the result is determined.
    std::stable_sort(longest.begin(), longest.end(),
        [&](std::size_t x, std::size_t y) { return length2[x] > length2[y]; });
    std::vector<bool> visited(n, false);
    // Only the longest gaps are starting points: 20 of 100, 200 of 10000.
    const std::size_t limit = std::min(n, static_cast<std::size_t>(std::floor(2.0 * std::sqrt(double(n)))));
    for (std::size_t k = 0; k < limit; ++k) {
        const std::size_t g = longest[k];
        if (visited[g])
            continue;
        // The list is sorted by length, so the gaps after this one are as short and the loop can
        // end.
        if (length2[g] < 1e-9)
            break;
        visited[g] = true;
        if (!local(g))
            continue;
        // A separate copy, because exchanges move gaps between the cell lists while this one is
        // still being walked.
        std::vector<std::size_t> cands;
        for (const int32_t cell : grid.block(gapCell[g], 1, false))
            cands.insert(cands.end(), cellGaps[static_cast<std::size_t>(cell)].begin(),
                cellGaps[static_cast<std::size_t>(cell)].end());
        if (cands.size() <= 2)
            continue;
        tries(g, cands);
        // The neighbours get their tries with the same candidates, and being marked visited they
        // are not starting points again later.
        for (const std::size_t c : cands) {
            if (visited[c])
                continue;
            visited[c] = true;
            if (local(c))
                tries(c, cands);
        }
    }
    std::vector<WorkingPath> out;
    for (const std::size_t r : order)
        out.insert(out.end(), paths.begin() + static_cast<std::ptrdiff_t>(runs[r].first),
            paths.begin() + static_cast<std::ptrdiff_t>(runs[r].first + runs[r].count));
    paths = out;
}

// Measures an order in two ways: the travel between paths, and the evenness, which tells how far
// apart in the order those paths are that lie close together on the page.
OrderStats stats(const std::vector<WorkingPath> &paths)
{
    const std::size_t count = paths.size();
    if (count < 2)
        return {};
    OrderStats s;
    for (std::size_t i = 1; i < count; ++i) {
        const OrderPoint from = isForward(paths[i - 1].link) ? paths[i - 1].end : paths[i - 1].start;
        const OrderPoint to = isForward(paths[i].link) ? paths[i].start : paths[i].end;
        const float dx = to[0] - from[0], dy = to[1] - from[1];
        s.travel += std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    }
    std::vector<OrderPoint> mids(count);
    float minX = paths[0].start[0], maxX = minX, minY = paths[0].start[1], maxY = minY;
    for (std::size_t i = 0; i < count; ++i) {
        mids[i]
            = {(paths[i].start[0] + paths[i].end[0]) * 0.5f, (paths[i].start[1] + paths[i].end[1]) * 0.5f};
        minX = std::min(minX, mids[i][0]);
        maxX = std::max(maxX, mids[i][0]);
        minY = std::min(minY, mids[i][1]);
        maxY = std::max(maxY, mids[i][1]);
    }
    const float w = maxX - minX + 0.001f, h = maxY - minY + 0.001f;
    // Aims at ten paths per cell but at least 16 cells: 1000 paths ask for 100 cells, 50 paths for
    // 16. The 0.001 added above keeps the area from being zero when the midpoints coincide.
    const float edge = std::sqrt(w * h / static_cast<float>(std::max<std::size_t>(16, count / 10)));
    // Rounds down, unlike Grid::count: 2.9 gives 2 cells, and anything under 2 gives 1.
    const auto truncated
        = [](float q) { return q >= 2.0f ? static_cast<int32_t>(std::min(q, float(1 << 20))) : 1; };
    const int32_t cols = truncated(w / edge), rows = truncated(h / edge);
    const float cellW = w / static_cast<float>(cols), cellH = h / static_cast<float>(rows);
    const auto clamped = [](float q, int32_t n) {
        if (!(q > 0.0f))
            return 0;
        return q >= static_cast<float>(n - 1) ? n - 1 : static_cast<int32_t>(q);
    };
    // The cells hold places in the order, not coordinates, which is why their differences below
    // measure distance in the order.
    std::vector<std::vector<float>> cells(static_cast<std::size_t>(cols * rows));
    for (std::size_t i = 0; i < count; ++i)
        cells[static_cast<std::size_t>(clamped((mids[i][1] - minY) / cellH, rows) * cols
                  + clamped((mids[i][0] - minX) / cellW, cols))]
            .push_back(static_cast<float>(i));
    double sum = 0.0;
    uint64_t pairs = 0;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const auto &own = cells[static_cast<std::size_t>(row * cols + col)];
            if (own.empty())
                continue;
            std::vector<float> values;
            for (int32_t r = row - 1; r <= row + 1; ++r) {
                for (int32_t c = col - 1; c <= col + 1; ++c) {
                    if (r >= 0 && r < rows && c >= 0 && c < cols) {
                        const auto &b = cells[static_cast<std::size_t>(r * cols + c)];
                        values.insert(values.end(), b.begin(), b.end());
                    }
                }
            }
            if (values.size() < 2)
                continue;
            // Samples the 3 by 3 neighbourhood instead of comparing all pairs: 45 values give a
            // stride of 4 and 12 samples. The path itself is skipped where it turns up.
            const std::size_t stride = std::max<std::size_t>(1, values.size() / 10);
            for (const float index : own) {
                for (std::size_t k = 0; k < values.size(); k += stride) {
                    if (values[k] != index) {
                        sum += std::fabs(index - values[k]);
                        ++pairs;
                    }
                }
            }
        }
    }
    // Two places picked at random from count lie about count / 3 apart, so a random order comes
    // near 1 and one that draws neighbours in succession comes near 0. With 300 paths and a mean
    // of 50 the evenness is 0.5.
    if (pairs > 0)
        s.evenness = static_cast<float>(std::min(1.0, sum / double(pairs) / (double(count) / 3.0)));
    return s;
}

// Lower is better. Mode 2 looks at travel alone. Otherwise travel relative to the input is
// multiplied by what is missing to full evenness: 60 instead of 100 at evenness 0.5 gives 0.3. The
// floor of 0.05 keeps travel relevant when the evenness reaches 1, and a baseline of zero counts
// as a ratio of 1.
double score(const OrderStats &s, int32_t mode, double baseline)
{
    if (mode == 2)
        return s.travel;
    const double ratio = baseline > 0.0 ? s.travel / baseline : 1.0;
    const double spread = 1.0 - double(s.evenness);
    return ratio * (spread > 0.05 ? spread : 0.05);
}

}  // namespace

void referenceOptimizePathOrder(std::vector<WorkingPath> &paths, const PathOrderOptions &options)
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
    base.momentum = true;
    // Mode 3 takes the result as it is, without scoring it against the input.
    if (options.mode == 3) {
        greedy(paths, base);
        refine(paths, base);
        return;
    }
    // The input order competes too. The other candidates are greedy with and without momentum,
    // each before and after refining, and both walks start from this same copy.
    const std::vector<WorkingPath> baseline = paths;
    const double baselineTravel = stats(baseline).travel;
    double bestScore = score(stats(baseline), options.mode, baselineTravel);
    std::vector<WorkingPath> best = baseline;
    for (const bool momentum : {false, true}) {
        OrderPassConfig config = base;
        config.momentum = momentum;
        std::vector<WorkingPath> candidate = baseline;
        greedy(candidate, config);
        // Both stages are scored, because refine() lowers the squared hops, and that can still
        // raise the plain travel or lower the evenness.
        for (int refined = 0; refined < 2; ++refined) {
            if (refined == 1)
                refine(candidate, base);
            const double s = score(stats(candidate), options.mode, baselineTravel);
            // Only a strictly better score replaces the best so far, so on a tie the earlier
            // candidate stays, and the input stays if nothing beats it.
            if (bestScore > s) {
                bestScore = s;
                best = candidate;
            }
        }
    }
    paths = best;
}

}  // namespace rvsvgcore::reference
