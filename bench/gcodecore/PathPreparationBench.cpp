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
    reportPeer(state, count, travel);
    reportGrowth(state, count);
}
BENCHMARK(BM_JoinAndOrderRandomStrokes)
    ->ArgNames({"strokes", "mode", "reverse"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
