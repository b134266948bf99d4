/*
 * Compares the cost of mapping a picture to a palette through the library's quantizers with a
 * plain nearest-colour search per pixel, and also times median cut palette building and
 * Floyd-Steinberg dithering. The pictures are computed, so every run sees the same pixels. Each
 * benchmark ends in report, which turns the pixel count into a throughput and adds the peak
 * memory.
 */
#include <benchmark/benchmark.h>

#include "tracewright/color/ColorUtils.h"
#include "tracewright/image/ImageQuantization.h"
#include "tracewright/image/MedianCutPalette.h"
#include "tracewright/image/PaletteManager.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace tracewright;

namespace {

// A gradient with a little deterministic noise: many distinct colours.
Image syntheticImage(int32_t width, int32_t height)
{
    Image image {width, height, {}};
    image.pixels.reserve(size_t(width) * height);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, which keeps this sequence identical
            // everywhere. Its top four bits add 0 to 15 to blue, and the cast to a byte wraps sums
            // above 255: 249 + 15 = 264 becomes 8.
            noise = noise * 1664525u + 1013904223u;
            image.pixels.push_back({uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                uint8_t((x + y) / 8 + (noise >> 28)), 255});
        }
    }
    return image;
}

const Image &megapixel()
{
    static const Image image = syntheticImage(1000, 1000);
    return image;
}

Palette sixteenColours()
{
    // The odd multipliers keep all 16 values of a channel distinct modulo 256; entry 5 is (9, 229,
    // 243).
    Palette palette;
    for (int i = 0; i < 16; ++i)
        palette.colors.push_back({uint8_t(i * 53 % 256), uint8_t(i * 97 % 256), uint8_t(i * 151 % 256), 255});
    return palette;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void report(benchmark::State &state, size_t pixels)
{
    // Needs the final iteration count, so call it after the timed loop.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
    state.counters["peak_MiB"] = peakResidentMegabytes();
}

using Quantizer = Image (*)(const Image &, const Palette &);
// The benchmark argument indexes this table, so its order must match the list below and its length
// the DenseRange.
const Quantizer kQuantizers[]
    = {quantize_image, quantize_image_lab, quantize_image_ciede2000, quantize_image_oklab};

// Argument: 0 RGB, 1 CIELAB (with its report), 2 CIEDE2000, 3 Oklab.
void BM_Quantize(benchmark::State &state)
{
    const Palette palette = sixteenColours();
    const Quantizer run = kQuantizers[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(run(megapixel(), palette).pixels.data());
    report(state, megapixel().pixels.size());
}
BENCHMARK(BM_Quantize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The baseline: the nearest-colour search of the colour utilities, pixel by pixel.
void BM_NaivePerPixelLoop(benchmark::State &state)
{
    const Palette palette = sixteenColours();
    // Here the argument is cast straight to ColorSpace, so its meaning follows that enum's values
    // and not the order of kQuantizers.
    const color_utils::NearestColorOptions options {static_cast<ColorSpace>(state.range(0)), false};
    for (auto _ : state) {
        // The search overwrites pixels in place, so each iteration works on its own copy, and that
        // copy is timed too.
        Image result = megapixel();
        for (Color &pixel : result.pixels)
            pixel = palette.colors[color_utils::find_nearest_color_index(pixel, palette.colors, options)];
        benchmark::DoNotOptimize(result.pixels.data());
    }
    report(state, megapixel().pixels.size());
}
BENCHMARK(BM_NaivePerPixelLoop)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Argument: megapixels.
void BM_MedianCut(benchmark::State &state)
{
    // Argument 1 makes 1000 × 1000 pixels; any other value makes 4000 × 3000, which is 12
    // megapixels.
    const int32_t side = state.range(0) == 1 ? 1000 : 4000;
    const Image image = syntheticImage(side, state.range(0) == 1 ? 1000 : 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(generate_palette_mmcq(image, 16, 10.0f).data());
    report(state, image.pixels.size());
}
BENCHMARK(BM_MedianCut)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_FloydSteinbergKuretake(benchmark::State &state)
{
    // Dithering takes a grid of rows, so the flat picture is cut up before timing starts: row 2
    // begins at pixel 2000.
    ColorGrid grid(1000, std::vector<Color>(1000));
    for (size_t y = 0; y < 1000; ++y)
        std::copy_n(megapixel().pixels.begin() + y * 1000, 1000, grid[y].begin());
    for (auto _ : state) {
        const ColorGrid result = image::PaletteManager::applyFloydSteinbergDithering(
            grid, image::PaletteManager::KURETAKE_48_PALETTE);
        benchmark::DoNotOptimize(result.data());
    }
    report(state, 1000 * 1000);
}
BENCHMARK(BM_FloydSteinbergKuretake)->Unit(benchmark::kMillisecond);

}  // namespace
