/*
 * Times the paint shades fill with its default settings and with its extras switched off, and two
 * building blocks by themselves: the Hertzmann renderer and the feature importance search. All
 * four read the same synthetic picture, and the two fill benchmarks share runPaintShades, so they
 * differ only in their configuration. Console output is quietened first in each, before the timed
 * loop.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "QuietConsole.h"
#include "SyntheticImage.h"

#include <cmath>
#include <vector>

#include "image/FeatureImportance.h"
#include "image/HertzmannRenderer.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

const std::vector<Color> kPalette {{230, 60, 40, 255}, {40, 90, 200, 255}, {240, 200, 40, 255},
    {30, 140, 70, 255}, {30, 30, 30, 255}, {150, 80, 160, 255}};

// One megapixel of colour bands crossed by soft waves, with hard-edged discs.
const Image &syntheticImage()
{
    // The pixel function reads kPalette, a global built at start-up. Making the picture on first
    // use, from a running benchmark, means the palette already exists by then.
    static const Image image = megapixelImage([](int x, int y) {
        const double wave = 0.5 + 0.5 * std::sin(x / 120.0) * std::cos(y / 90.0);
        if (std::hypot(x % 200 - 100.0, y % 200 - 100.0) < 30.0)
            return kPalette[4];
        // The first four paints repeat along diagonals: x = 600, y = 300 gives 2 + 1 = 3, the
        // green. The wave then scales each channel by 0.7 to 1.0, so a band only darkens and
        // cannot overflow a byte.
        const Color &band = kPalette[(x / 250 + y / 250) % 4];
        const auto shade = [wave](uint8_t c) { return static_cast<uint8_t>(c * (0.7 + 0.3 * wave)); };
        return Color {shade(band.r), shade(band.g), shade(band.b), 255};
    });
    return image;
}

// 64 labels: 32 tiles of a grid, and 32 kinds of small disc scattered over them.
cv::Mat sixtyFourLabels()
{
    cv::Mat labels(1000, 1000, CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x) {
            // The 8 × 8 tiles take labels 0 to 31, so the lower four rows repeat the upper four
            // and each of these labels covers two separate tiles.
            const int tile = (x / 125 + 8 * (y / 125)) % 32;
            const int cell = x / 50 + 20 * (y / 50);
            // Every third cell of a 20 × 20 grid holds a disc of radius under 4 pixels. At x =
            // 325, y = 25 the cell is 6, so the label is 32 + 6 = 38 instead of tile 2. Three
            // shares no factor with 32, so the 134 discs reach all 32 disc labels, four or five
            // discs to each.
            const bool disc = std::hypot(x % 50 - 25.0, y % 50 - 25.0) < 4.0 && cell % 3 == 0;
            labels.at<uint8_t>(y, x) = static_cast<uint8_t>(disc ? 32 + cell % 32 : tile);
        }
    }
    return labels;
}

// The fill on the megapixel picture, 300 mm square.
void runPaintShades(benchmark::State &state, const PipelineConfig &config)
{
    quietConsole();
    DocumentMetadata metadata;
    metadata.width_mm = 300;
    metadata.height_mm = 300;
    const auto algorithm = fill::create_fill_algorithm(FillGenerationAlgorithm::PAINT_SHADES);
    size_t paths = 0;
    for (auto _ : state) {
        // A new context per iteration starts without the paths of the previous one; its
        // construction is part of the measured time.
        RenderContext context(syntheticImage(), metadata, kPalette);
        algorithm->process(context, config);
        paths = context.generated_paths.size();
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_PaintShadesBaseLayers(benchmark::State &state)
{
    // Only these four switches differ from BM_PaintShadesDefault, so the gap between the two times
    // is what the extras cost together.
    PipelineConfig config;
    config.paint_shades.use_hertzmann_mode = false;
    config.paint_shades.enable_tonal_subdivision = false;
    config.paint_shades.enable_water_washes = false;
    config.paint_shades.gradient_bleed = false;
    runPaintShades(state, config);
}

void BM_FeatureImportance64Labels(benchmark::State &state)
{
    quietConsole();
    const cv::Mat labels = sixtyFourLabels();
    image::FeatureImportanceResult result;
    for (auto _ : state) {
        result = image::detect_important_features(labels, syntheticImage(), {});
        benchmark::DoNotOptimize(result.features.data());
    }
    state.counters["features"] = static_cast<double>(result.features.size());
    state.counters["preserved"] = result.preserved_count;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// The whole default conversion: Hertzmann base strokes, tonal levels, washes and bleed.
void BM_PaintShadesDefault(benchmark::State &state)
{
    runPaintShades(state, PipelineConfig {});
}

// One 1000 × 1000 region at the fill's settings (3 mm brush at 0.3 mm per pixel).
void BM_HertzmannRegion(benchmark::State &state)
{
    quietConsole();
    // A mask of 255 everywhere puts every pixel in the region.
    const cv::Mat mask(1000, 1000, CV_8UC1, cv::Scalar(255));
    image::HertzmannConfig settings;
    image::HertzmannResult result;
    for (auto _ : state) {
        result = image::HertzmannRenderer::generate_strokes(syntheticImage(), mask, 0.3, settings);
        benchmark::DoNotOptimize(result.strokes.data());
    }
    state.counters["strokes"] = static_cast<double>(result.total_strokes);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

// Benchmarks run in the order registered here, and peak memory never falls within a process. To
// read one benchmark's own peak, run it alone with a filter.
BENCHMARK(BM_HertzmannRegion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaintShadesDefault)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaintShadesBaseLayers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FeatureImportance64Labels)->Unit(benchmark::kMillisecond)->Iterations(1);
