// Exact ink bounds of 100,000 glyph-sized path strings (lines, cubics,
// quadratics, smooth curves, relative commands), as time per path.

#include "text_engine/InkBounds.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPaths = 100000;

std::vector<std::string> glyphPaths()
{
    // The fixed seed gives the same paths in every run of one build.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    const auto point
        = [&] { return std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)); };
    std::vector<std::string> paths;
    paths.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        // S follows a C and T follows a Q because a smooth curve mirrors the control point of the
        // curve before it; after a line there would be none to mirror. Each path has 11 points.
        std::string d = "M" + point() + " L" + point() + " C" + point() + " " + point() + " " + point() + " S"
            + point() + " " + point() + " Q" + point() + " " + point() + " T" + point() + " l" + point()
            + " z";
        paths.push_back(std::move(d));
    }
    return paths;
}

void exactBounds(benchmark::State &state)
{
    const std::vector<std::string> paths = glyphPaths();
    const text_engine::Matrix matrix(0.2, 0.0, 0.0, -0.2, 10.0, 30.0);
    for (auto _ : state) {
        for (const std::string &d : paths) {
            text_engine::InkBounds box;
            text_engine::pathBounds(d, matrix, box);
            benchmark::DoNotOptimize(box);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPaths);
    // The rate divides the path count by the seconds and the inversion turns that over, giving
    // seconds per path: 100,000 paths in 0.05 s show as 500 ns.
    state.counters["per_path"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPaths,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(exactBounds)->Unit(benchmark::kMillisecond);

}  // namespace
