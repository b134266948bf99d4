/*
 * Times the whole paint-by-numbers conversion of one picture with two ways of choosing the
 * palette. Both benchmarks go through runMode, which differs between them only in the palette
 * method, so their counters can be set side by side. Besides the overall time, the converter's own
 * phase timings are passed on as counters in seconds.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "SyntheticImage.h"

#include <cmath>
#include <vector>

#include "tracewright/modes/PaintByNumbersV5.h"

using namespace tracewright;
using namespace tracewright::modes;

namespace {

// One megapixel of soft colour waves with a few hard-edged discs.
const Image &syntheticImage()
{
    // The static is built on the first call and shared afterwards. The wave stays between 0 and 1,
    // so red runs from 60 to 250 and green from 40 to 190, within what a byte holds.
    static const Image image = megapixelImage([](int x, int y) {
        const double wave = 0.5 + 0.5 * std::sin(x / 90.0) * std::cos(y / 70.0);
        const bool disc = std::hypot(x % 250 - 125.0, y % 250 - 125.0) < 40.0;
        const auto r = static_cast<uint8_t>(disc ? 30 : 60 + 190 * wave);
        const auto g = static_cast<uint8_t>(disc ? 20 : 40 + 150 * (1.0 - wave));
        return Color {r, g, static_cast<uint8_t>(x / 5 + 30), 255};
    });
    return image;
}

std::vector<Color> twelveColours()
{
    std::vector<Color> palette;
    // The three channels move differently, so no two entries match: entry 0 is (20, 200, 30) and
    // entry 11 is (240, 35, 230).
    for (int i = 0; i < 12; ++i)
        palette.push_back({static_cast<uint8_t>(20 * i + 20), static_cast<uint8_t>(200 - 15 * i),
            static_cast<uint8_t>(i % 3 * 100 + 30), 255});
    return palette;
}

// palette_method 4 runs the predefined palette as the fill does; 0 runs the median cut.
void runMode(benchmark::State &state, int paletteMethod)
{
    PaintByNumbersV5Config config;
    config.palette_method = paletteMethod;
    config.predefined_palette = twelveColours();
    config.color_space = ColorSpace::CIEDE2000;
    config.generate_svg = false;
    config.min_region_size = 200;
    // Declared outside the loop because the counters below read the phase times and region count
    // of the last iteration.
    PaintByNumbersV5Result result;
    for (auto _ : state) {
        result = generate_paint_by_numbers_v5(syntheticImage(), config, 300.0, 300.0);
        benchmark::DoNotOptimize(result.infills.data());
    }
    state.counters["quantize_s"] = result.quantization_time_ms / 1000.0;
    state.counters["regions_s"] = result.region_time_ms / 1000.0;
    state.counters["distance_s"] = result.distance_field_time_ms / 1000.0;
    state.counters["contours_s"] = result.contour_time_ms / 1000.0;
    state.counters["infill_s"] = result.infill_time_ms / 1000.0;
    state.counters["total_s"] = result.total_time_ms / 1000.0;
    state.counters["regions"] = result.total_regions;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_PaintByNumbersPredefinedPalette(benchmark::State &state)
{
    runMode(state, 4);
}
void BM_PaintByNumbersMedianCut(benchmark::State &state)
{
    runMode(state, 0);
}

}  // namespace

// One iteration per benchmark, so the phase counters describe the same run as the reported time.
BENCHMARK(BM_PaintByNumbersPredefinedPalette)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaintByNumbersMedianCut)->Unit(benchmark::kMillisecond)->Iterations(1);
