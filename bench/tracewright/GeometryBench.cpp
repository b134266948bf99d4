/*
 * Times path culling on an A1 sheet and corner smoothing on one long line. Both inputs are
 * generated before the loops, without any outside data, and are left unchanged, so each iteration
 * does the same work.
 */
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <random>
#include <vector>

#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/geometry/PathCullingEngine.h"

using namespace tracewright;

namespace {

double peakResidentMegabytes()
{
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark and
    // never falls during the process.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 100,000 strokes of five points in six widths over an A1 sheet.
const std::vector<Path> &a1Strokes()
{
    static const std::vector<Path> paths = [] {
        // The fixed seed repeats the same strokes on every run, so results can be compared.
        std::mt19937 random(42);
        std::uniform_real_distribution<double> x(0, 594), y(0, 841), step(-10, 10);
        const double widths[] {0.2, 0.35, 0.5, 0.8, 1.2, 2.0};
        std::vector<Path> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            Path path;
            Point p {x(random), y(random)};
            for (int k = 0; k < 5; ++k) {
                path.points.push_back(p);
                // Braces evaluate left to right, so x is always drawn before y. Four steps of up
                // to 10 can carry a stroke's last point 40 beyond the sheet on either axis.
                p = {p.x + step(random), p.y + step(random)};
            }
            path.stroke_width = widths[i % 6];
            out.push_back(std::move(path));
        }
        return out;
    }();
    return paths;
}

void BM_CullA1(benchmark::State &state)
{
    const std::vector<Path> &paths = a1Strokes();
    for (auto _ : state) {
        auto result = path::PathCullingEngine::cull_for_physical_painting(paths, {}, 594, 841);
        benchmark::DoNotOptimize(result.kept_count);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// One million points of a zigzag with mixed corner angles.
void BM_SmoothMillionPoints(benchmark::State &state)
{
    SmoothPoints points;
    points.reserve(1000000);
    // For i = 4 the point is x = 2.0 and y = 0.4 + sin(0.4), about 0.79.
    for (int i = 0; i < 1000000; ++i)
        points.emplace_back(
            static_cast<float>(i) * 0.5f, static_cast<float>((i % 3) * 0.4 + std::sin(i * 0.1)));
    for (auto _ : state) {
        SmoothPoints out = smooth_path_angles(points, 1.0, {});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_CullA1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmoothMillionPoints)->Unit(benchmark::kMillisecond);
