/*
 * Times vectorize_image on a synthetic image of flat colour blocks and reports the path count and
 * the process's peak memory.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <vector>

#include "tracewright/svg/SimpleVectorizer.h"

using namespace tracewright;

namespace {

// One megapixel in 50 flat regions: a 10 × 5 grid of 100 × 200 blocks.
Image fiftyRegions()
{
    Image image {1000, 1000, {}};
    image.pixels.reserve(1000000);
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1000; ++x) {
            // Pixel (730, 250) falls in region 1 * 10 + 7 = 17 and gets the colour (85, 170, 117).
            // Red is already unique for regions 0 to 49, so no two blocks share a colour.
            const int region = (y / 200) * 10 + x / 100;
            image.pixels.push_back(
                {uint8_t(region * 5), uint8_t(255 - region * 5), uint8_t(region * 37 % 256), 255});
        }
    }
    return image;
}

void BM_VectorizeFiftyRegions(benchmark::State &state)
{
    const Image image = fiftyRegions();
    size_t paths = 0;
    for (auto _ : state) {
        const std::vector<Path> result = vectorize_image(image, 1.0);
        paths = result.size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["paths"] = double(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_VectorizeFiftyRegions)->Unit(benchmark::kMillisecond);
