/*
 * Times Bayer ordered dithering and seven error-diffusion dithers on one shared image and one
 * shared palette, so their figures compare directly. Image and palette are function-local statics,
 * built on first use and only read afterwards.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "SyntheticImage.h"

#include <vector>

#include "tracewright/image/PaletteDithers.h"
#include "tracewright/image/PaletteManager.h"

using namespace tracewright;

namespace {

// One megapixel of smooth gradients.
const Image &syntheticImage()
{
    // Dividing keeps the channels within a byte: x = 1000, y = 600 gives 250, 150 and 200.
    static const Image image = megapixelImage([](int x, int y) {
        return Color {uint8_t(x / 4), uint8_t(y / 4), uint8_t((x + y) / 8), 255};
    });
    return image;
}

const Palette &sixteenColours()
{
    static const Palette palette {{image::PaletteManager::KURETAKE_48_PALETTE.begin(),
        image::PaletteManager::KURETAKE_48_PALETTE.begin() + 16}};
    return palette;
}

// The dither is a template argument, so one body serves every function of this signature, and each
// registration below becomes a case of its own.
template <Image (*Dither)(const Image &, const Palette &)> void BM_Diffusion(benchmark::State &state)
{
    for (auto _ : state) {
        const Image result = Dither(syntheticImage(), sixteenColours());
        benchmark::DoNotOptimize(result.pixels.data());
    }
    // The peak belongs to the process, so a later case also reports what earlier ones reached; run
    // a case alone to read its own.
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_Bayer(benchmark::State &state)
{
    for (auto _ : state) {
        const Image result = ordered_dither_bayer(syntheticImage(), sixteenColours(), {8});
        benchmark::DoNotOptimize(result.pixels.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_Bayer)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, atkinson_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, jjn_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, stucki_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, burkes_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, sierra_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, sierra_two_row_dither)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Diffusion, sierra_lite_dither)->Unit(benchmark::kMillisecond);
