/*
 * Times the nearest-colour search for every pixel of a generated image, across palette sizes and
 * colour spaces. The pixels are built once and shared by all cases; the palette is made per case,
 * before its loop.
 */
#include <benchmark/benchmark.h>

#include "tracewright/color/ColorUtils.h"

#include <cstdint>
#include <vector>

using namespace tracewright;

namespace {

constexpr int kSide = 1024;  // one megapixel

// A smooth gradient with a little deterministic noise: many distinct colours.
const std::vector<Color> &syntheticImage()
{
    static const std::vector<Color> pixels = [] {
        std::vector<Color> image;
        image.reserve(kSide * kSide);
        uint32_t noise = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Unsigned arithmetic wraps at 32 bits, so the sequence is well defined and the
                // same on every run.
                noise = noise * 1664525u + 1013904223u;
                // The top four bits add 0 to 15 to blue; a sum above 255 wraps, so 255 + 15
                // becomes 14.
                image.push_back({uint8_t(x / 4), uint8_t(y / 4), uint8_t((x + y) / 8 + (noise >> 28)), 255});
            }
        }
        return image;
    }();
    return pixels;
}

std::vector<Color> palette(int size)
{
    std::vector<Color> colors;
    // Odd multipliers modulo 256 give no repeats below 256 entries; i = 2 yields 106, 194, 46.
    for (int i = 0; i < size; ++i)
        colors.push_back({uint8_t(i * 53 % 256), uint8_t(i * 97 % 256), uint8_t(i * 151 % 256), 255});
    return colors;
}

void BM_FindNearestColorIndex(benchmark::State &state)
{
    const std::vector<Color> &image = syntheticImage();
    const std::vector<Color> colors = palette(static_cast<int>(state.range(0)));
    const color_utils::NearestColorOptions options {static_cast<ColorSpace>(state.range(1)), false};
    for (auto _ : state) {
        // Summing the indices uses every result, so the compiler cannot drop any search.
        int64_t sum = 0;
        for (const Color &pixel : image)
            sum += color_utils::find_nearest_color_index(pixel, colors, options);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(image.size()));
    state.SetLabel("pixels/s");
}

}  // namespace

// The product of both lists makes 2 × 4 = 8 cases.
BENCHMARK(BM_FindNearestColorIndex)
    ->ArgNames({"colors", "space"})
    ->ArgsProduct({{16, 48}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
