#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "QuietConsole.h"
#include "SyntheticImage.h"

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "fill/PaintShadesV2Algorithm.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/WeightedVoronoi.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "tracewright/threading/ThreadPool.h"

using namespace tracewright;

namespace {

// 800 × 600 of two soft blobs over a faint ramp.
cv::Mat blobDensity()
{
    cv::Mat density(600, 800, CV_32FC1);
    for (int y = 0; y < density.rows; ++y) {
        for (int x = 0; x < density.cols; ++x) {
            const double a = std::exp(-std::hypot(x - 250.0, y - 300.0) / 120.0);
            const double b = std::exp(-std::hypot(x - 560.0, y - 220.0) / 90.0);
            density.at<float>(y, x)
                = static_cast<float>(0.1 + 0.9 * std::max(a, b) * (0.6 + 0.4 * x / 800.0));
        }
    }
    return density;
}

void BM_VoronoiTenThousandSeedsThirtySteps(benchmark::State &state)
{
    quietConsole();
    const cv::Mat density = blobDensity();
    image::WeightedVoronoiConfig config;
    config.max_iterations = 30;
    config.convergence_threshold = 0.0f;  // all 30 steps
    config.min_spacing = 2.0f;
    size_t seeds = 0;
    for (auto _ : state) {
        const image::WeightedVoronoiResult result
            = image::WeightedVoronoi::generate_seeds(density, 10000, config, 42);
        seeds = result.seeds.size();
        benchmark::DoNotOptimize(result.seeds.data());
    }
    state.counters["seeds"] = static_cast<double>(seeds);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// The seeding's draws alone (no relaxation) on 1448² maps as a pigment's
// share of a photo makes them. Arg 0: faint nearly everywhere, so most draws
// are turned down and those that pass a block's test read a cell anywhere.
// Arg 1: one small patch in an empty map, so the attempts run out first.
void BM_VoronoiSeedDraws(benchmark::State &state)
{
    quietConsole();
    const bool patch = state.range(0) == 1;
    cv::Mat density = cv::Mat::zeros(1448, 1448, CV_32FC1);
    if (patch) {
        density(cv::Rect(700, 300, 40, 40)).setTo(0.5f);
        density.at<float>(320, 720) = 1.0f;
    } else {
        for (int y = 0; y < density.rows; ++y) {
            for (int x = 0; x < density.cols; ++x) {
                const double ripple = 0.5 + 0.5 * std::sin(x / 17.0) * std::cos(y / 23.0);
                density.at<float>(y, x) = static_cast<float>(0.02 + 0.98 * std::pow(ripple, 6.0));
            }
        }
    }
    image::WeightedVoronoiConfig config;
    config.max_iterations = 0;
    config.min_spacing = 0.0f;
    size_t seeds = 0;
    for (auto _ : state) {
        const image::WeightedVoronoiResult result
            = image::WeightedVoronoi::generate_seeds(density, patch ? 20000 : 200000, config, 42);
        seeds = result.seeds.size();
        benchmark::DoNotOptimize(result.seeds.data());
    }
    state.counters["seeds"] = static_cast<double>(seeds);
}

// The flow field's smoothing as the fill runs it (thirty passes, a 5 × 5
// window) on a field of the 1448² photo's size, noisy so that no weight
// vanishes. Arg: the field's side.
void BM_FlowFieldSmoothing(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    image::EdgeTangentField field;
    field.width = field.height = side;
    field.tangent_x.create(side, side, CV_32F);
    field.tangent_y.create(side, side, CV_32F);
    field.magnitude.create(side, side, CV_32F);
    cv::RNG random(7);
    random.fill(field.tangent_x, cv::RNG::UNIFORM, -1.0, 1.0);
    random.fill(field.tangent_y, cv::RNG::UNIFORM, -1.0, 1.0);
    random.fill(field.magnitude, cv::RNG::UNIFORM, 0.0, 1.0);
    for (auto _ : state) {
        image::EdgeTangentField smoothed = field;
        smoothed.tangent_x = field.tangent_x.clone();
        smoothed.tangent_y = field.tangent_y.clone();
        image::CoherentLineDrawing::smooth_etf(smoothed, 30, 5);
        benchmark::DoNotOptimize(smoothed.tangent_x.data);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// One megapixel of soft colour waves and a dark figure: texture everywhere,
// so the tangent field carries strokes across the whole image.
const Image &syntheticImage()
{
    static const Image image = megapixelImage([](int x, int y) {
        const double ring = std::hypot(x - 500.0, (y - 500.0) * 0.8);
        if (std::abs(ring - 300.0) < 8.0)
            return Color {30, 25, 20, 255};
        const auto wave = [](double base, double amplitude, double phase) {
            return static_cast<uint8_t>(std::lround(base + amplitude * std::sin(phase)));
        };
        return Color {wave(170, 60, x / 23.0), wave(140, 50, y / 31.0), wave(150, 60, (x + y) / 41.0), 255};
    });
    return image;
}

size_t fingerprint(const std::vector<Path> &paths)
{
    size_t h = paths.size();
    for (const Path &path : paths) {
        for (const Point &p : path.points)
            h = h * 1000003u ^ std::hash<double> {}(p.x * 7.0 + p.y);
        h = h * 31u ^ static_cast<size_t>(path.color.r << 16 | path.color.g << 8 | path.color.b);
    }
    return h;
}

// Args: brush count (1 or 3), pool workers.
void BM_PaintShadesV2Megapixel(benchmark::State &state)
{
    quietConsole();
    const int brushes = static_cast<int>(state.range(0));
    threading::ThreadPool pool(static_cast<size_t>(state.range(1)));
    DocumentMetadata metadata;
    metadata.width_mm = metadata.height_mm = 300.0;
    PipelineConfig config;
    config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES_V2;
    config.stroke_width_mm = 3.0;
    if (brushes == 3)
        config.paint_shades_v2.multi_brush_sizes = {8.0, 4.0, 2.0};
    const std::vector<Color> palette {
        {170, 60, 40, 255}, {40, 70, 170, 255}, {200, 170, 40, 255}, {30, 30, 30, 255}};
    const fill::PaintShadesV2Algorithm algorithm(&pool);
    size_t paths = 0;
    size_t print = 0;
    for (auto _ : state) {
        RenderContext context(syntheticImage(), metadata, palette);
        algorithm.process(context, config);
        paths = context.generated_paths.size();
        print = fingerprint(context.generated_paths);
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    // Every pool size must paint the same picture.
    static std::map<int, size_t> firstPrint;
    const auto [known, inserted] = firstPrint.emplace(brushes, print);
    if (!inserted && known->second != print)
        state.SkipWithError("output differs between pool sizes");
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_VoronoiTenThousandSeedsThirtySteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoronoiSeedDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FlowFieldSmoothing)->Arg(256)->Arg(1448)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PaintShadesV2Megapixel)
    ->ArgsProduct({{1, 3}, {1, 2, 8}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
