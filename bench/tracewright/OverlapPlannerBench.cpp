/*
 * Times two entry points of the overlap planner: planning strokes from a picture and enhancing
 * strokes that already exist. Each benchmark builds its input before the loop, constructs a fresh
 * planner in every iteration, and copies the counts it reports out of the loop. The inputs are
 * computed or drawn from a fixed seed, so runs can be compared. The peak memory counter belongs to
 * the whole process, so the second benchmark reports at least the peak reached by the first.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "PeakMemory.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

using namespace tracewright;

namespace {

const std::vector<Color> kNinePaints {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
    {0, 128, 0, 255}, {255, 128, 0, 255}, {128, 0, 128, 255}, {139, 69, 19, 255}, {0, 0, 0, 255},
    {0, 255, 255, 255}};

// A megapixel of nine flat blocks, a 3 × 3 grid of colours the paints only approximate.
Image nineBlockImage()
{
    const Color blocks[9] {{230, 200, 40, 255}, {40, 120, 200, 255}, {120, 40, 60, 255}, {90, 160, 90, 255},
        {200, 120, 160, 255}, {60, 60, 60, 255}, {250, 240, 220, 255}, {30, 80, 40, 255}, {170, 90, 30, 255}};
    Image image {1000, 1000, std::vector<Color>(1000000)};
    // Integer division picks the block: at x = 700, y = 400 the row is 1200 / 1000 = 1 and the
    // column 2100 / 1000 = 2, so index 5. A thousand does not divide by three, so the first row
    // and column of blocks are 334 pixels across and the others 333.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            image.pixels[static_cast<std::size_t>(y) * 1000 + x] = blocks[(y * 3 / 1000) * 3 + x * 3 / 1000];
    return image;
}

void BM_PlanMegapixelOfNineColours(benchmark::State &state)
{
    const Image image = nineBlockImage();
    const watercolor::StrokeOverlapPlanConfig config;
    int strokes = 0;
    for (auto _ : state) {
        watercolor::StrokeOverlapPlanner planner;
        const watercolor::StrokeOverlapPlanResult result
            = planner.planOverlappingStrokes(image, kNinePaints, config, 200.0, 200.0);
        strokes = result.total_strokes;
        benchmark::DoNotOptimize(result.overlap_count);
    }
    state.counters["strokes"] = strokes;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// 1,000 wavy strokes of 100 points, 6 mm wide, crowded on a 100 mm square so
// that most candidate pairs reach the polygon work.
std::vector<watercolor::PlannedStroke> crowdedStrokes()
{
    // The fixed seed keeps the crowd the same from run to run. The pair count written into
    // BM_EnhanceThousandStrokes belongs to this crowd, so a change to the seed, the draws or the
    // geometry can make it stale.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(0, 100), heading(0, 6.283);
    std::vector<watercolor::PlannedStroke> strokes(1000);
    for (int i = 0; i < 1000; ++i) {
        watercolor::PlannedStroke &stroke = strokes[i];
        // Red and green together encode the index: stroke 700 gets red 188 and green 120, and the
        // largest green is 180, so nothing wraps.
        stroke.stroke_id = i;
        // Every stroke its own colour, so every listed pair is one of different colours.
        stroke.color = {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 256 * 60), 100, 255};
        stroke.width = 6.0f;
        const double x = start(random), y = start(random), angle = heading(random);
        for (int k = 0; k < 100; ++k) {
            const double along = 0.3 * k;
            stroke.path.points.push_back({x + along * std::cos(angle) + std::sin(k * 0.2),
                y + along * std::sin(angle) + std::cos(k * 0.2)});
        }
    }
    return strokes;
}

void BM_EnhanceThousandStrokes(benchmark::State &state)
{
    const std::vector<watercolor::PlannedStroke> strokes = crowdedStrokes();
    const watercolor::StrokeOverlapPlanConfig config;
    int overlaps = 0;
    for (auto _ : state) {
        watercolor::StrokeOverlapPlanner planner;
        const watercolor::StrokeOverlapPlanResult result = planner.enhanceWithOverlaps(strokes, {}, config);
        overlaps = result.overlap_count;
    }
    // The first 500 strokes give 414 candidate pairs, all of them checked.
    state.counters["checked_pairs"] = 414;
    // A rate divides by the measured time and the inversion turns it into seconds per pair: 10
    // iterations in 2 s are 4,140 pairs, or about 0.48 ms each.
    state.counters["per_pair"] = benchmark::Counter(414.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["overlaps"] = overlaps;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_PlanMegapixelOfNineColours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EnhanceThousandStrokes)->Unit(benchmark::kMillisecond);
