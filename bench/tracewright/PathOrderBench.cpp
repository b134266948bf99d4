/*
 * Measures how long path ordering takes and how much pen-up travel it saves, first for the greedy
 * ordering and then for 2-opt started from a greedy result. Both draw their segments from the same
 * seeded generator and share one configuration. The optimizers work on the vector they are given,
 * so each iteration gets a fresh copy, made while the clock is paused.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tracewright/stages/PathOptimizationStage.h"

using namespace tracewright;

namespace {

// Random straight segments up to 20 mm long over an A1 sheet.
std::vector<Path> randomSegments(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 594), y(0, 841), step(-20, 20);
    std::vector<Path> paths(static_cast<std::size_t>(count));
    for (Path &path : paths) {
        // Braced initialisers are evaluated left to right, so the draws keep a fixed order. With
        // the fixed seed, a smaller count yields the first segments of a larger one.
        const Point start {x(random), y(random)};
        path.points = {start, {start.x + step(random), start.y + step(random)}};
        path.stroke_width = 0.5;
    }
    return paths;
}

PathOptimizationStage::Config greedyConfig()
{
    PathOptimizationStage::Config config;
    config.max_iterations = 100;
    return config;
}

// Time of one greedy ordering, and the share of pen-up travel it saves
// against the incoming order.
void BM_GreedyOrdering(benchmark::State &state)
{
    const std::vector<Path> input = randomSegments(static_cast<int>(state.range(0)));
    const PathOptimizationStage stage(greedyConfig());
    // The baseline visits the paths as they came, 0, 1, 2 and so on, with none reversed. It is
    // computed once, outside the timing.
    const double before = PathOptimizationStage::calculate_total_travel_distance(
        input,
        [&] {
            std::vector<uint64_t> order(input.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            return order;
        }(),
        std::vector<bool>(input.size(), false), true);
    PathOptimizationStage::OptimizationStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Path> paths = input;
        stats = {};
        state.ResumeTiming();
        stage.optimize_greedy_nearest_neighbor(paths, stats);
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["travel_before_m"] = before / 1000.0;
    state.counters["travel_after_m"] = stats.optimized_distance / 1000.0;
    // With 200 m before and 10 m after, this gives (1 - 0.05) * 100 = 95 percent.
    state.counters["saved_percent"] = (1.0 - stats.optimized_distance / before) * 100.0;
}
BENCHMARK(BM_GreedyOrdering)->Arg(10000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2-opt recomputes the whole travel per candidate move: cubic per sweep.
void BM_TwoOptAfterGreedy(benchmark::State &state)
{
    std::vector<Path> input = randomSegments(static_cast<int>(state.range(0)));
    const PathOptimizationStage stage(greedyConfig());
    PathOptimizationStage::OptimizationStats stats;
    // Puts the input itself into greedy order, so every copy below starts from there.
    stage.optimize_greedy_nearest_neighbor(input, stats);
    // Saved now because the same stats object is handed to 2-opt, whose distance is read from it
    // afterwards.
    const double greedyTravel = stats.optimized_distance;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Path> paths = input;
        state.ResumeTiming();
        stage.optimize_two_opt(paths, stats);
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["greedy_m"] = greedyTravel / 1000.0;
    state.counters["two_opt_m"] = stats.optimized_distance / 1000.0;
}
// The cubic cost keeps the count small: ten times the paths would take about a thousand times as
// long per sweep.
BENCHMARK(BM_TwoOptAfterGreedy)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
