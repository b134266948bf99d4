// Path order on random short strokes over a 400 x 300 mm page (a tenth of
// them closed loops), scored by pen-up travel against a plain greedy
// nearest-neighbour order, and on nested copies whose ends crowd two small
// spots; joining of nearby ends on a tiled mesh, on the random strokes (on the
// page, and on one that grows with them so that every size is as crowded), on
// the nested copies and on copies of one stroke. The size sweeps fit a growth
// curve (the _BigO line) and report time per stroke, so 10k against 1M shows
// whether the work grows linearly.
//
// Up to 100k strokes the order's travel is also set against the npm package
// optimize-paths (its merge at 0.3 mm, then its reorder), run by node on the
// same strokes: travel as a percentage of the peer's (peer_pct), and the
// peer's join and order time (peer_ms). Install the peer once with
// `npm ci` in bench/gcodecore/peer (node 20 and npm); without node or the
// package the peer counters are left out.
//
// Where directions are kept, the travel is also set against a lower bound
// that no such order can beat (bound_mm; travel as a percentage of it,
// bound_pct): an assignment of run exits to the entries of other runs, worked
// out once per set of runs, before the order is timed.

#include "gcodecore/paths/ConnectNearbyEnds.h"
#include "gcodecore/paths/PathOrder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using rvsvgcore::WorkingPath;

// `pageScale` widens both sides of the page.
std::vector<WorkingPath> randomStrokes(int count, float pageScale = 1.0f)
{
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<float> x(0.0f, 400.0f * pageScale);
    std::uniform_real_distribution<float> y(0.0f, 300.0f * pageScale);
    std::uniform_real_distribution<float> length(1.0f, 10.0f);
    std::uniform_real_distribution<float> angle(0.0f, 2.0f * std::numbers::pi_v<float>);
    std::vector<WorkingPath> paths(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        WorkingPath &path = paths[static_cast<std::size_t>(i)];
        path.pointList = static_cast<uint64_t>(i);
        path.start = {x(random), y(random)};
        const float l = length(random), a = angle(random);
        path.end = {path.start[0] + l * std::cos(a), path.start[1] + l * std::sin(a)};
        if (i % 10 == 0) {  // a loop that begins and ends at its start
            path.end = path.start;
            path.closed = true;
        }
    }
    return paths;
}

// What the peer made of `count` random strokes: its pen-up travel and the
// time of its join and order.
struct PeerResult
{
    double travel = 0.0;
    double ms = 0.0;
};

std::optional<double> numberAfter(const std::string &text, const std::string &key)
{
    const std::size_t at = text.find("\"" + key + "\":");
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(text.c_str() + at + key.size() + 3, nullptr);
}

std::optional<PeerResult> runPeer(const std::vector<WorkingPath> &strokes)
{
    const std::filesystem::path dir = RV_PATH_ORDER_PEER_DIR;
    std::error_code error;
    if (!std::filesystem::exists(dir / "node_modules" / "optimize-paths" / "package.json", error))
        return std::nullopt;
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return std::nullopt;
    std::string file = (std::filesystem::temp_directory_path(error) / "rv-peer-strokes-XXXXXX").string();
    const int fd = ::mkstemp(file.data());
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    {
        // Each stroke as the polyline of its two ends (a loop's coincide).
        std::ofstream out(file);
        out.precision(9);
        out << '[';
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const WorkingPath &p = strokes[i];
            out << (i ? "," : "") << "[[" << p.start[0] << ',' << p.start[1] << "],[" << p.end[0] << ','
                << p.end[1] << "]]";
        }
        out << "]\n";
    }
    const std::string command
        = "node '" + (dir / "optimize-paths.mjs").string() + "' '" + file + "' 2>/dev/null";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(file, error);
    const std::optional<double> travel = numberAfter(output, "travel");
    const std::optional<double> ms = numberAfter(output, "ms");
    if (!travel || !ms)
        return std::nullopt;
    return PeerResult {*travel, *ms};
}

// The peer's result for randomStrokes(count), run once per count.
const std::optional<PeerResult> &peerFor(int count)
{
    static std::map<int, std::optional<PeerResult>> results;
    const auto found = results.find(count);
    if (found != results.end())
        return found->second;
    return results[count] = runPeer(randomStrokes(count));
}

// The peer counters beside a result of ours, up to 100k strokes (the peer
// takes long beyond).
void reportPeer(benchmark::State &state, int count, std::optional<double> travel)
{
    if (count > 100000)
        return;
    const std::optional<PeerResult> &peer = peerFor(count);
    if (!peer)
        return;
    state.counters["peer_ms"] = peer->ms;
    if (travel && peer->travel > 0.0)
        state.counters["peer_pct"] = 100.0 * *travel / peer->travel;
}

// Greedy nearest neighbour from the origin over a bucket grid: the nearest
// free end (start only, or either open end with reversal) of any unused stroke.
double referenceGreedyTravel(const std::vector<WorkingPath> &paths, bool allowReverse)
{
    constexpr float kCell = 5.0f;
    constexpr int kCols = 81, kRows = 61;
    struct End
    {
        std::size_t path;
        bool atStart;
    };
    std::vector<std::vector<End>> cells(kCols * kRows);
    const auto cellOf = [](float v, int n) { return std::clamp(static_cast<int>(v / kCell), 0, n - 1); };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        cells[cellOf(paths[i].start[1], kRows) * kCols + cellOf(paths[i].start[0], kCols)].push_back(
            {i, true});
        if (allowReverse && !paths[i].closed)
            cells[cellOf(paths[i].end[1], kRows) * kCols + cellOf(paths[i].end[0], kCols)].push_back(
                {i, false});
    }
    std::vector<bool> used(paths.size(), false);
    std::array<float, 2> p {0.0f, 0.0f};
    double travel = 0.0;
    bool first = true;
    for (std::size_t taken = 0; taken < paths.size(); ++taken) {
        const int col = cellOf(p[0], kCols), row = cellOf(p[1], kRows);
        float best = std::numeric_limits<float>::max();
        End hit {0, true};
        for (int ring = 0; ring < std::max(kCols, kRows); ++ring) {
            // Every point beyond this ring is at least ring × cell away.
            const float reach = static_cast<float>(ring - 1) * kCell;
            if (ring > 0 && reach > 0.0f && best < reach * reach)
                break;
            for (int r = row - ring; r <= row + ring; ++r) {
                for (int c = col - ring; c <= col + ring; ++c) {
                    if (r < 0 || r >= kRows || c < 0 || c >= kCols)
                        continue;
                    if (std::abs(r - row) != ring && std::abs(c - col) != ring)
                        continue;
                    for (const End &end : cells[r * kCols + c]) {
                        if (used[end.path])
                            continue;
                        const auto &q = end.atStart ? paths[end.path].start : paths[end.path].end;
                        const float dx = q[0] - p[0], dy = q[1] - p[1];
                        if (dx * dx + dy * dy < best) {
                            best = dx * dx + dy * dy;
                            hit = end;
                        }
                    }
                }
            }
        }
        used[hit.path] = true;
        if (!first)
            travel += std::sqrt(double(best));
        first = false;
        p = hit.atStart ? paths[hit.path].end : paths[hit.path].start;
    }
    return travel;
}

// A lower bound on the pen-up travel of any order that keeps every run's
// direction: each run but the last is left for the entry of another run, so
// matching run exits to the entries of other runs at least cost (an
// assignment, with one free exit and one free entry for the ends of the
// order) never exceeds an order's travel. The prices of an assignment
// auction over each exit's nearest entries give the bound through its dual:
// the sum over exits of their cheapest entry at those prices, less the
// prices. It holds whatever the prices; the auction only makes it tight.
double directionKeptTravelBound(const std::vector<WorkingPath> &paths)
{
    const std::vector<rvsvgcore::OrderRun> runs = rvsvgcore::buildOrderRuns(paths);
    const std::size_t n = runs.size();
    if (n < 2)
        return 0.0;
    using Point = rvsvgcore::OrderPoint;
    const auto distance = [](const Point &from, const Point &to) {
        const float dx = to[0] - from[0], dy = to[1] - from[1];
        return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    };
    // The pen-up moves inside runs of joined paths are the same in every order.
    double inside = 0.0;
    for (const rvsvgcore::OrderRun &run : runs) {
        for (uint64_t k = 1; k < run.pathCount; ++k) {
            const WorkingPath &from = paths[run.firstPath + k - 1], &to = paths[run.firstPath + k];
            inside += distance(rvsvgcore::isForward(from.link) ? from.end : from.start,
                rvsvgcore::isForward(to.link) ? to.start : to.end);
        }
    }

    // The entries bucketed in a grid of about two a cell.
    float minX = runs[0].entry[0], maxX = minX, minY = runs[0].entry[1], maxY = minY;
    for (const rvsvgcore::OrderRun &run : runs) {
        minX = std::min(minX, run.entry[0]);
        maxX = std::max(maxX, run.entry[0]);
        minY = std::min(minY, run.entry[1]);
        maxY = std::max(maxY, run.entry[1]);
    }
    const double width = double(maxX) - minX + 1e-3, height = double(maxY) - minY + 1e-3;
    const double edge = std::sqrt(width * height / (double(n) / 2.0));
    const int cols = std::clamp(static_cast<int>(std::ceil(width / edge)), 1, 4096);
    const int rows = std::clamp(static_cast<int>(std::ceil(height / edge)), 1, 4096);
    const double cellW = width / cols, cellH = height / rows;
    const auto cellAt = [&](const Point &p, int &col, int &row) {
        col = std::clamp(static_cast<int>((p[0] - minX) / cellW), 0, cols - 1);
        row = std::clamp(static_cast<int>((p[1] - minY) / cellH), 0, rows - 1);
    };
    std::vector<std::size_t> cellStart(static_cast<std::size_t>(cols) * rows + 1, 0);
    std::vector<std::size_t> cellOfEntry(n);
    for (std::size_t j = 0; j < n; ++j) {
        int col = 0, row = 0;
        cellAt(runs[j].entry, col, row);
        cellOfEntry[j] = static_cast<std::size_t>(row) * cols + col;
        ++cellStart[cellOfEntry[j] + 1];
    }
    for (std::size_t c = 0; c + 1 < cellStart.size(); ++c)
        cellStart[c + 1] += cellStart[c];
    std::vector<std::size_t> entries(n);
    {
        std::vector<std::size_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (std::size_t j = 0; j < n; ++j)
            entries[fill[cellOfEntry[j]]++] = j;
    }
    // Visits the entries ring by ring around p until `done(reach)` says no
    // farther entry can matter, passing over the cells that `skip(cell,
    // reach)` names; every entry of a ring lies at least `reach` from p.
    const auto forEachEntryAround = [&](const Point &p, auto &&visit, auto &&done, auto &&skip) {
        int col = 0, row = 0;
        cellAt(p, col, row);
        for (int ring = 0; ring <= std::max(cols, rows); ++ring) {
            const double reach = double(std::max(ring - 1, 0)) * std::min(cellW, cellH);
            if (ring > 0 && done(reach))
                return;
            for (int r = row - ring; r <= row + ring; ++r) {
                if (r < 0 || r >= rows)
                    continue;
                const bool edgeRow = r == row - ring || r == row + ring;
                for (int c = col - ring; c <= col + ring; c += edgeRow ? 1 : 2 * ring) {
                    if (c < 0 || c >= cols)
                        continue;
                    const std::size_t cell = static_cast<std::size_t>(r) * cols + c;
                    if (skip(cell, reach))
                        continue;
                    for (std::size_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k)
                        visit(entries[k]);
                }
            }
        }
    };

    // Each exit's choices: its nearest entries of other runs, and the entry
    // of the next run in the given order, so that some assignment is always
    // within reach and the auction ends. Entry n and exit n are the free ends
    // of the order, at no cost to or from anything.
    using Choice = std::pair<double, uint32_t>;
    constexpr std::size_t kNearest = 8;
    std::vector<std::vector<Choice>> choices(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Choice> &list = choices[i];
        forEachEntryAround(
            runs[i].exit,
            [&](std::size_t j) {
                if (j == i)
                    return;
                const double d = distance(runs[i].exit, runs[j].entry);
                if (list.size() == kNearest && d >= list.back().first)
                    return;
                if (list.size() == kNearest)
                    list.pop_back();
                list.insert(std::upper_bound(list.begin(), list.end(), Choice {d, 0},
                                [](const Choice &a, const Choice &b) { return a.first < b.first; }),
                    {d, static_cast<uint32_t>(j)});
            },
            [&](double reach) { return list.size() == kNearest && reach >= list.back().first; },
            [](std::size_t, double) { return false; });
        const auto next = static_cast<uint32_t>(i + 1);
        if (i + 1 < n
            && std::none_of(list.begin(), list.end(), [&](const Choice &c) { return c.second == next; }))
            list.push_back({distance(runs[i].exit, runs[i + 1].entry), next});
    }

    // Forward auction with shrinking steps: an exit bids for its cheapest
    // entry (distance plus price), raising the price by how much that beats
    // its second choice. The free exit may take any entry.
    std::vector<double> price(n + 1, 0.0);
    std::vector<uint32_t> owner(n + 1);
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> queue;
    std::vector<uint32_t> held(n + 1, kNone);  // the entry each exit holds
    const auto auction = [&](double step) {
        // A cap on the bids: the prices give a bound whenever the auction stops.
        for (std::size_t bids = 0; !queue.empty() && bids < 100 * (n + 1); ++bids) {
            const uint32_t i = queue.back();
            queue.pop_back();
            double best = std::numeric_limits<double>::infinity(), second = best;
            uint32_t bestEntry = kNone;
            const auto consider = [&](uint32_t j, double cost) {
                const double value = cost + price[j];
                if (value < best) {
                    second = best;
                    best = value;
                    bestEntry = j;
                } else if (value < second) {
                    second = value;
                }
            };
            consider(static_cast<uint32_t>(n), 0.0);
            if (i == n) {
                for (uint32_t j = 0; j < n; ++j)
                    consider(j, 0.0);
            } else {
                for (const Choice &c : choices[i])
                    consider(c.second, c.first);
            }
            price[bestEntry] += (std::isfinite(second) ? second - best : 0.0) + step;
            if (owner[bestEntry] != kNone) {
                held[owner[bestEntry]] = kNone;
                queue.push_back(owner[bestEntry]);
            }
            owner[bestEntry] = i;
            held[i] = bestEntry;
        }
    };
    double step = 1.0;
    for (int phase = 0; phase < 8; ++phase, step /= 5.0) {
        std::fill(owner.begin(), owner.end(), kNone);
        std::fill(held.begin(), held.end(), kNone);
        queue.resize(n + 1);
        std::iota(queue.begin(), queue.end(), 0U);
        auction(step);
    }
    step *= 5.0;
    // An exit given a cheaper choice lets its entry go and bids again.
    const auto release = [&](uint32_t i) {
        if (held[i] == kNone)
            return;
        owner[held[i]] = kNone;
        held[i] = kNone;
        queue.push_back(i);
    };

    // The dual at those prices, each exit's cheapest entry found among all of
    // them: every round's is a bound, the best is kept. Entries cheaper than
    // an exit's choices join them, and the last auction runs again, until no
    // exit finds one or the rounds run out.
    constexpr std::size_t kJoiningPerRound = 4;
    double bound = -std::numeric_limits<double>::infinity();
    std::vector<Choice> cheaper;
    std::vector<double> cellPrice(cellStart.size() - 1);
    for (int round = 0;; ++round) {
        double dual = inside - std::accumulate(price.begin(), price.end(), 0.0);
        dual += *std::min_element(price.begin(), price.end());  // the free exit
        std::size_t added = 0;
        // The lowest price in each cell, and of all entries.
        std::fill(cellPrice.begin(), cellPrice.end(), std::numeric_limits<double>::infinity());
        for (std::size_t j = 0; j < n; ++j)
            cellPrice[cellOfEntry[j]] = std::min(cellPrice[cellOfEntry[j]], price[j]);
        const double lowestPrice = *std::min_element(price.begin(), price.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            double choiceCheapest = price[n];
            for (const Choice &c : choices[i])
                choiceCheapest = std::min(choiceCheapest, c.first + price[c.second]);
            // Only an entry cheaper than the best choice is looked for.
            double cheapest = choiceCheapest;
            cheaper.clear();
            forEachEntryAround(
                runs[i].exit,
                [&](std::size_t j) {
                    if (j == i)
                        return;
                    const double d = distance(runs[i].exit, runs[j].entry);
                    cheapest = std::min(cheapest, d + price[j]);
                    if (d + price[j] < choiceCheapest - 1e-9)
                        cheaper.push_back({d, static_cast<uint32_t>(j)});
                },
                [&](double reach) { return reach + lowestPrice >= choiceCheapest; },
                [&](std::size_t cell, double reach) { return reach + cellPrice[cell] >= choiceCheapest; });
            dual += cheapest;
            std::sort(cheaper.begin(), cheaper.end(), [&](const Choice &a, const Choice &b) {
                return a.first + price[a.second] < b.first + price[b.second];
            });
            for (std::size_t k = 0; k < std::min(cheaper.size(), kJoiningPerRound); ++k)
                choices[i].push_back(cheaper[k]);
            if (!cheaper.empty())
                release(static_cast<uint32_t>(i));
            added += std::min(cheaper.size(), kJoiningPerRound);
        }
        bound = std::max(bound, dual);
        if (added == 0 || round == 30)
            break;
        auction(step);
    }
    return bound;
}

// The bound beside an order that kept directions: its travel as a
// percentage of the bound (bound_pct). The bound depends on the runs only,
// which `strokes` and `joined` name: it is worked out once for them.
void reportBound(
    benchmark::State &state, int strokes, bool joined, const std::vector<WorkingPath> &ordered, double travel)
{
    static std::map<std::pair<int, bool>, double> bounds;
    const auto found = bounds.find({strokes, joined});
    const double bound = found != bounds.end()
        ? found->second
        : bounds[{strokes, joined}] = directionKeptTravelBound(ordered);
    state.counters["bound_mm"] = bound;
    if (bound > 0.0)
        state.counters["bound_pct"] = 100.0 * travel / bound;
}

// A fresh copy of the input, made outside the timed part: the generator
// works on its own vector and copies nothing.
void freshCopy(
    benchmark::State &state, const std::vector<WorkingPath> &input, std::vector<WorkingPath> &paths)
{
    state.PauseTiming();
    paths = input;
    state.ResumeTiming();
}

// The order a group of joined strokes gets: the mode of the benchmark's
// second argument, reversal allowed.
rvsvgcore::PathOrderOptions joinedOrderOptions(const benchmark::State &state)
{
    rvsvgcore::PathOrderOptions options;
    options.mode = static_cast<int32_t>(state.range(1));
    options.allowReverse = true;
    return options;
}

// Seconds per stroke, printed beside the time so the sweep shows its growth.
void reportGrowth(benchmark::State &state, int64_t strokes)
{
    state.SetComplexityN(strokes);
    state.counters["per_stroke"] = benchmark::Counter(static_cast<double>(strokes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OptimizePathOrder(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    rvsvgcore::PathOrderOptions options;
    options.mode = static_cast<int32_t>(state.range(1));
    options.allowReverse = state.range(2) != 0;
    const std::vector<WorkingPath> input = randomStrokes(count);
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::optimizePathOrder(paths, options);
        benchmark::DoNotOptimize(paths.data());
    }
    const double travel = rvsvgcore::travelStats(paths).travel;
    state.counters["travel_mm"] = travel;
    // The plain greedy yardstick rescans taken ends: too slow to run on a million.
    if (count <= 100000) {
        const double reference = referenceGreedyTravel(input, options.allowReverse);
        state.counters["greedy_mm"] = reference;
        state.counters["ratio"] = travel / reference;
    }
    state.counters["evenness"] = rvsvgcore::travelStats(paths).evenness;
    if (!options.allowReverse && count <= 100000)
        reportBound(state, count, false, paths, travel);
    reportPeer(state, count, travel);
    reportGrowth(state, count);
}
BENCHMARK(BM_OptimizePathOrder)
    ->ArgNames({"strokes", "mode", "reverse"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The order alone of what joining leaves of the random strokes (runs of
// joined paths among free ones), as the generator orders a group.
void BM_OrderJoinedRandomStrokes(benchmark::State &state)
{
    std::vector<WorkingPath> input = randomStrokes(static_cast<int>(state.range(0)));
    rvsvgcore::connectNearbyEnds(input, {0.3f, true});
    const rvsvgcore::PathOrderOptions options = joinedOrderOptions(state);
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::optimizePathOrder(paths, options);
        benchmark::DoNotOptimize(paths.data());
    }
    reportGrowth(state, state.range(0));
}
BENCHMARK(BM_OrderJoinedRandomStrokes)
    ->ArgNames({"strokes", "mode"})
    ->ArgsProduct({{1000, 3000, 10000, 30000, 100000, 1000000}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Copies of one stroke, as nested symbol uses give: every end point
// coincides with its copies, so all of them crowd one search cell.
void BM_OptimizeCoincidingStrokes(benchmark::State &state)
{
    std::vector<WorkingPath> input(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i].pointList = i;
        input[i].start = {10.0f, 10.0f};
        input[i].end = {20.0f, 15.0f};
    }
    rvsvgcore::PathOrderOptions options;
    options.mode = static_cast<int32_t>(state.range(1));
    options.allowReverse = state.range(2) != 0;
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::optimizePathOrder(paths, options);
        benchmark::DoNotOptimize(paths.data());
    }
}
BENCHMARK(BM_OptimizeCoincidingStrokes)
    ->ArgNames({"strokes", "mode", "reverse"})
    ->ArgsProduct({{100000}, {1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Copies of one 20 mm stroke starting at x = `originX`, nested ten to a
// level, each level's copies a micrometre apart (across in x, the last level
// in y): every end lies in one of two spots a few hundredths of a millimetre
// wide, a few hundred distinct points, each shared by many copies. Away from
// round coordinates the copies' chords differ in their last bits.
std::vector<WorkingPath> crowdedStrokes(int count, float originX = 40.0f)
{
    std::vector<WorkingPath> paths(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        float dx = 0.0f, dy = 0.0f;
        for (std::size_t rest = i, level = 1; level < paths.size(); rest /= 10, level *= 10) {
            const float step = 0.001f * static_cast<float>(rest % 10);
            (level * 10 >= paths.size() ? dy : dx) += step;
        }
        paths[i].pointList = i;
        paths[i].start = {originX + dx, 50.0f + dy};
        paths[i].end = {originX + 20.0f + dx, 50.0f + dy};
    }
    return paths;
}

// The tournament order of crowded strokes, reversal allowed or not, on the
// strokes as they are or (third argument 1) on what joining leaves of them,
// joined before the timing: the order alone is timed.
void BM_OrderCrowdedEnds(benchmark::State &state)
{
    std::vector<WorkingPath> input = crowdedStrokes(static_cast<int>(state.range(0)));
    rvsvgcore::PathOrderOptions options;
    options.mode = 1;
    options.allowReverse = state.range(1) != 0;
    if (state.range(2) != 0)
        rvsvgcore::connectNearbyEnds(input, {0.3f, options.allowReverse});
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::optimizePathOrder(paths, options);
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["travel_mm"] = rvsvgcore::travelStats(paths).travel;
    reportGrowth(state, state.range(0));
}
BENCHMARK(BM_OrderCrowdedEnds)
    ->ArgNames({"strokes", "reverse", "join"})
    ->ArgsProduct({{10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A mesh of unit tiles, each one horizontal and one vertical 2 mm segment, so
// up to four ends meet at every node and the tie rule is exercised.
std::vector<WorkingPath> tiledSegments(int count)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(count / 2.0)));
    std::vector<WorkingPath> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int k = 0; static_cast<int>(paths.size()) < count; ++k) {
        const float x = 2.0f * static_cast<float>(k % side), y = 2.0f * static_cast<float>(k / side);
        WorkingPath h;
        h.start = {x, y};
        h.end = {x + 2.0f, y};
        paths.push_back(h);
        WorkingPath v;
        v.start = {x, y};
        v.end = {x, y + 2.0f};
        paths.push_back(v);
    }
    paths.resize(static_cast<std::size_t>(count));
    return paths;
}

void BM_ConnectNearbyEnds(benchmark::State &state)
{
    const std::vector<WorkingPath> input = tiledSegments(static_cast<int>(state.range(0)));
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::connectNearbyEnds(paths, {0.3f, state.range(1) != 0});
        benchmark::DoNotOptimize(paths.data());
    }
    std::size_t chains = 0;
    for (const WorkingPath &p : paths)
        chains += (p.link & 2) == 0 ? 1 : 0;
    state.counters["chains"] = static_cast<double>(chains);
}
BENCHMARK(BM_ConnectNearbyEnds)
    ->ArgNames({"segments", "reverse"})
    ->ArgsProduct({{100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

std::vector<WorkingPath> coincidingStrokes(int count, bool zeroLength)
{
    std::vector<WorkingPath> paths(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        paths[i].pointList = i;
        paths[i].start = {10.0f, 10.0f};
        paths[i].end = zeroLength ? paths[i].start : std::array<float, 2> {20.0f, 15.0f};
    }
    return paths;
}

// The join of `input`, reversal as the benchmark's second argument says.
void joinEach(benchmark::State &state, const std::vector<WorkingPath> &input)
{
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::connectNearbyEnds(paths, {0.3f, state.range(1) != 0});
        benchmark::DoNotOptimize(paths.data());
    }
    reportGrowth(state, static_cast<int64_t>(input.size()));
}

void BM_ConnectRandomStrokes(benchmark::State &state)
{
    joinEach(state, randomStrokes(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ConnectRandomStrokes)
    ->ArgNames({"strokes", "reverse"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same strokes on a page that grows with their number, as crowded as
// 100k strokes on the page above: the growth of the join itself, apart from
// the longer chains that a more crowded page makes.
void BM_ConnectRandomStrokesSameCrowding(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    joinEach(state, randomStrokes(count, std::sqrt(float(count) / 100000.0f)));
}
BENCHMARK(BM_ConnectRandomStrokesSameCrowding)
    ->ArgNames({"strokes", "reverse"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The crowded copies at an origin where their chord sums differ by an ulp or
// two, so near ties are everywhere and are settled by those ulps.
void BM_ConnectCrowdedEnds(benchmark::State &state)
{
    joinEach(state, crowdedStrokes(static_cast<int>(state.range(0)), 123.456f));
}
BENCHMARK(BM_ConnectCrowdedEnds)
    ->ArgNames({"strokes", "reverse"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Copies of one stroke (or of one zero-length stroke, whose ends all meet):
// every end point coincides with its copies.
void BM_ConnectCoincidingStrokes(benchmark::State &state)
{
    const std::vector<WorkingPath> input
        = coincidingStrokes(static_cast<int>(state.range(0)), state.range(2) != 0);
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::connectNearbyEnds(paths, {0.3f, state.range(1) != 0});
        benchmark::DoNotOptimize(paths.data());
    }
    reportGrowth(state, state.range(0));
}
BENCHMARK(BM_ConnectCoincidingStrokes)
    ->ArgNames({"strokes", "reverse", "zero_length"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// What the generator does with one group: join, then order, with reversal
// allowed or (as by default) directions kept in both. The peer's time is of
// its own join and order of the same strokes.
void BM_JoinAndOrderRandomStrokes(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<WorkingPath> input = randomStrokes(count);
    rvsvgcore::PathOrderOptions options;
    options.mode = static_cast<int32_t>(state.range(1));
    options.allowReverse = state.range(2) != 0;
    std::vector<WorkingPath> paths;
    for (auto _ : state) {
        freshCopy(state, input, paths);
        rvsvgcore::connectNearbyEnds(paths, {0.3f, options.allowReverse});
        rvsvgcore::optimizePathOrder(paths, options);
        benchmark::DoNotOptimize(paths.data());
    }
    const double travel = rvsvgcore::travelStats(paths).travel;
    state.counters["travel_mm"] = travel;
    if (!options.allowReverse && count <= 100000)
        reportBound(state, count, true, paths, travel);
    reportPeer(state, count, travel);
    reportGrowth(state, count);
}
BENCHMARK(BM_JoinAndOrderRandomStrokes)
    ->ArgNames({"strokes", "mode", "reverse"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
