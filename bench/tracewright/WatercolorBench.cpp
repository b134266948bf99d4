/*
 * Times laying a fixed set of random strokes into an opacity accumulator and reading every cell
 * back. The strokes are built once, before the loop; each pass starts a fresh accumulator, so
 * layers never carry over, and the readback counts towards the time.
 */
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>
#include <vector>

#include "tracewright/watercolor/OpacityAccumulatorV2.h"

using namespace tracewright;

namespace {

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, as the process's high-water mark, so building the
    // strokes is included.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 10,000 strokes of five straight segments in nine paints over an A4 sheet.
std::vector<watercolor::PlannedStroke> a4Strokes()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 210), y(0, 297), step(-8, 8);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<Color> paints;
    for (int i = 0; i < 9; ++i)
        paints.push_back({static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
            static_cast<uint8_t>(channel(random)), 255});
    std::vector<watercolor::PlannedStroke> strokes(10000);
    for (int i = 0; i < 10000; ++i) {
        watercolor::PlannedStroke &stroke = strokes[i];
        stroke.stroke_id = i;
        stroke.color = paints[i % paints.size()];
        stroke.opacity = 0.3f;
        stroke.width = 2.0f;
        Point p {x(random), y(random)};
        for (int k = 0; k < 5; ++k) {
            // Steps are not clamped, so a stroke may run up to 40 units past the sheet's edge.
            const Point q {p.x + step(random), p.y + step(random)};
            // Control points sitting on the end points keep the cubic straight.
            stroke.path.segments.push_back({p, p, q, q});
            p = q;
        }
    }
    return strokes;
}

void BM_AccumulateA4Strokes(benchmark::State &state)
{
    const std::vector<watercolor::PlannedStroke> strokes = a4Strokes();
    std::size_t layers = 0;
    for (auto _ : state) {
        // 420 × 594 cells over 210 × 297 units is two cells per unit each way.
        watercolor::OpacityAccumulatorV2 accumulator(420, 594, {});
        for (const watercolor::PlannedStroke &stroke : strokes)
            accumulator.accumulateStroke(stroke, 210.0, 297.0);
        layers = 0;
        for (int y = 0; y < 594; ++y)
            for (int x = 0; x < 420; ++x)
                layers += static_cast<std::size_t>(accumulator.getPaintState(x, y).layer_count);
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_AccumulateA4Strokes)->Unit(benchmark::kMillisecond)->Iterations(1);
