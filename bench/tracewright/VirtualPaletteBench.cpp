#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tracewright/image/PaletteManager.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/threading/ThreadPool.h"

// RV_TRACEWRIGHT_SINGLE_THREADED=1 runs the quantiser on a pool without
// workers; compare with a run without it.

using namespace tracewright;
using namespace tracewright::image;

namespace {

const bool kSingleThreaded = [] {
    const char *single = std::getenv("RV_TRACEWRIGHT_SINGLE_THREADED");
    const bool on = single && std::strcmp(single, "1") == 0;
    threading::set_single_threaded_mode(on);
    return on;
}();

std::vector<Color> twelvePaints()
{
    const std::vector<Color> &paints = PaletteManager::KURETAKE_48_PALETTE;
    return {paints.begin(), paints.begin() + 12};
}

VirtualPaletteConfig configOf(float opacity, int maxStrokes, float hueBias = 0.0f)
{
    VirtualPaletteConfig config;
    config.opacity = opacity;
    config.max_strokes = maxStrokes;
    config.hue_bias_weight = hueBias;
    return config;
}

// The palette the Paint Shades V2 fill asks for: the first `paints` Phoenix
// paints at `percent` % opacity, as many strokes as that opacity allows (up
// to ten). Over the recipe limit it is refused before anything is built.
VirtualPaletteConfig paintShadesConfig(int percent)
{
    const float opacity = static_cast<float>(percent) / 100.0f;
    return configOf(opacity, static_cast<int>(std::min(std::floor(1.0 / opacity) + 1.0, 10.0)));
}

std::vector<Color> phoenixPaints(int paints)
{
    const std::vector<Color> &all = PaletteManager::PHOENIX_WATERCOLORS_PALETTE;
    return {all.begin(), all.begin() + std::min<size_t>(all.size(), size_t(paints))};
}

// Arguments: paints, opacity in percent. Registered first, so that its peak
// memory is not that of a larger palette made before it.
void BM_GeneratePaintShadesPalette(benchmark::State &state)
{
    const std::vector<Color> paints = phoenixPaints(int(state.range(0)));
    const VirtualPaletteConfig config = paintShadesConfig(int(state.range(1)));
    size_t recipes = 0;
    bool refused = false;
    for (auto _ : state) {
        try {
            recipes = VirtualPalette::generate(paints, config).recipes.size();
        } catch (const std::length_error &) {
            refused = true;
        }
        benchmark::DoNotOptimize(recipes);
    }
    state.counters["recipes"] = static_cast<double>(recipes);
    state.counters["counted"] = static_cast<double>(VirtualPalette::count_recipes(paints.size(), config));
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_GeneratePaintShadesPalette)
    ->Args({35, 10})
    ->Args({35, 15})
    ->Args({23, 20})
    ->Args({35, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Arguments: opacity × 10, max strokes.
void BM_Generate(benchmark::State &state)
{
    const VirtualPaletteConfig config
        = configOf(static_cast<float>(state.range(0)) / 10.0f, int(state.range(1)));
    const std::vector<Color> paints = twelvePaints();
    size_t recipes = 0;
    for (auto _ : state) {
        const VirtualPaletteResult result = VirtualPalette::generate(paints, config);
        recipes = result.recipes.size();
        benchmark::DoNotOptimize(recipes);
    }
    state.counters["recipes"] = static_cast<double>(recipes);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_Generate)->Args({3, 4})->Args({5, 6})->Unit(benchmark::kMillisecond);

// A photo-like gradient with 5 bits per channel: 32,768 distinct colours at most.
Image syntheticImage(int megapixels)
{
    const int width = 1000 * megapixels;
    const int height = 1000;
    Image image {width, height, {}};
    image.pixels.reserve(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = (x * 31 / width) << 3;
            const int g = (y * 31 / height) << 3;
            const int b = ((x + y) * 7 % 32) << 3;
            image.pixels.push_back({uint8_t(r), uint8_t(g), uint8_t(b), 255});
        }
    }
    return image;
}

// Arguments: megapixels, hue bias on (brute force) or off (KD-tree).
void BM_Quantize(benchmark::State &state)
{
    const VirtualPaletteResult palette = VirtualPalette::generate(twelvePaints(), configOf(0.3f, 4));
    const Image image = syntheticImage(int(state.range(0)));
    const VirtualPaletteConfig config = configOf(0.3f, 4, state.range(1) ? 0.5f : 0.0f);
    for (auto _ : state) {
        const cv::Mat map = VirtualPalette::quantize_to_virtual_palette(image, palette, config);
        benchmark::DoNotOptimize(map.data);
    }
    state.counters["recipes"] = static_cast<double>(palette.recipes.size());
    state.counters["single_threaded"] = kSingleThreaded ? 1 : 0;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_Quantize)
    ->Args({1, 0})
    ->Args({12, 0})
    ->Args({1, 1})
    ->Args({12, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
