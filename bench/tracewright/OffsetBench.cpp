#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "tracewright/geometry/ClipperAdapter.h"
#include "tracewright/geometry/PathOffsets.h"
#include "tracewright/geometry/PolygonOffsetter.h"

using namespace tracewright;

namespace {

constexpr double kPi = 3.14159265358979323846;

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 2,500 spikes: 5,000 vertices alternating between radii 100 and 80 mm.
geometry::Polygon2D starOutline()
{
    geometry::Polygon2D star;
    const int vertices = 5000;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * kPi * i / vertices;
        const double radius = i % 2 == 0 ? 100.0 : 80.0;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return star;
}

// A 100-point wavy stroke, shifted sideways by `shift` millimetres.
Path wavyStroke(double shift)
{
    Path path;
    for (int i = 0; i < 100; ++i)
        path.points.push_back({i * 0.8, std::sin(i * 0.15) * 10.0 + shift});
    path.stroke_width = 6.0;
    return path;
}

// Rounds limited by the argument: every round re-offsets the previous rings, and
// each vertex of a round join becomes a join of its own in the next round, so
// the vertex count of a curved ring roughly doubles per round once the spikes
// have merged. The whole fill of this star doesn't finish in minutes.
void BM_ConcentricInfillOfAStar(benchmark::State &state)
{
    const geometry::Polygon2D star = starOutline();
    geometry::OffsetConfig config;
    config.max_iterations = static_cast<std::size_t>(state.range(0));
    geometry::PolygonOffsetter offsetter(config);
    std::size_t rings = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const geometry::OffsetResult result = offsetter.generate_concentric_infill(star, 1.0);
        rings = result.ring_count;
        vertices = 0;
        for (const geometry::Polygon2D &ring : result.rings)
            vertices += ring.size();
        benchmark::DoNotOptimize(result.total_length);
    }
    state.counters["rings"] = static_cast<double>(rings);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_OverlapOfTwoStrokes(benchmark::State &state)
{
    const Path a = wavyStroke(0.0);
    const Path b = wavyStroke(2.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(calculatePathOverlapClipper2(a, b, 6.0, 6.0));
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// The painted area of one 6 mm stroke at the automatic arc tolerance (0) and
// at Clipper 1's own fixed quarter unit (0.25), side by side.
void BM_StrokeAreaByArcTolerance(benchmark::State &state)
{
    const double arcTolerance = static_cast<double>(state.range(0)) / 100.0;
    clipper::Path64 centreLine;
    for (const Point &point : wavyStroke(0.0).points)
        centreLine.push_back({static_cast<int64_t>(point.x * 1e6), static_cast<int64_t>(point.y * 1e6)});
    std::size_t vertices = 0;
    double area = 0.0;
    for (auto _ : state) {
        clipper::ClipperOffset offsetter(2.0, arcTolerance);
        offsetter.AddPath(centreLine, clipper::JoinType::Round, clipper::EndType::Round);
        clipper::Paths64 painted;
        offsetter.Execute(3.0 * 1e6, painted);
        vertices = 0;
        for (const clipper::Path64 &path : painted)
            vertices += path.size();
        area = clipper::Area(painted) / 1e12;
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["area_mm2"] = area;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_ConcentricInfillOfAStar)->Arg(8)->Arg(12)->Arg(14)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapOfTwoStrokes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeAreaByArcTolerance)->Arg(0)->Arg(25)->Unit(benchmark::kMillisecond);
