/*
 * Times the stages that turn an image into paths, namely fills, forms and the detail trace, and
 * also the bilateral filters, on one synthetic picture. runFill and runForm hold the shared loops,
 * and the small BM_ functions only choose the algorithm, palette or dithering. Path-producing
 * cases report the path count beside the time, so a speed-up that changes the amount of output
 * shows.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "SyntheticImage.h"

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/image/DetailTrace.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/image/PaletteManager.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

// One megapixel: soft gradients with a face-like figure of dark rings and discs.
const Image &syntheticImage()
{
    static const Image image = megapixelImage([](int x, int y) {
        // The factor 0.8 stretches the rings vertically: head reaches 300 at 300 pixels to the
        // side of the centre but at 375 above or below it.
        const double head = std::hypot(x - 500.0, (y - 500.0) * 0.8);
        const double eye = std::min(std::hypot(x - 400.0, y - 420.0), std::hypot(x - 600.0, y - 420.0));
        double shade = 0.5 + 0.5 * std::cos(head / 40.0);
        if (std::abs(head - 300.0) < 6.0 || eye < 30.0)
            shade = 0.1;
        // shade lies between 0 and 1, so v stays within 40 to 240 and cannot overflow the byte.
        // The dark ring and the eyes, at 0.1, give 60.
        const auto v = static_cast<uint8_t>(std::lround(40 + 200 * shade));
        return Color {v, uint8_t(v * 0.9), uint8_t(x / 5 + 40), 255};
    });
    return image;
}

// The algorithm object is made once and reused, while the page is fixed at 300 mm square with 1 mm
// hatch spacing.
void runFill(benchmark::State &state, FillGenerationAlgorithm which, const std::vector<Color> &palette)
{
    DocumentMetadata metadata;
    metadata.width_mm = metadata.height_mm = 300.0;
    PipelineConfig config;
    config.hatching.spacing_mm = 1.0;
    const auto algorithm = fill::create_fill_algorithm(which);
    size_t paths = 0;
    for (auto _ : state) {
        // process leaves its paths in the context, so each iteration starts from a new one;
        // building it is part of the measured time.
        RenderContext context(syntheticImage(), metadata, palette);
        algorithm->process(context, config);
        paths = context.generated_paths.size();
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    // The count comes from the last iteration.
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_HatchingTwelveColours(benchmark::State &state)
{
    const std::vector<Color> palette(image::PaletteManager::KURETAKE_48_PALETTE.begin(),
        image::PaletteManager::KURETAKE_48_PALETTE.begin() + 12);
    runFill(state, FillGenerationAlgorithm::HATCHING, palette);
}

void BM_Spiral(benchmark::State &state)
{
    // This case and the squares case pass an empty palette; only hatching is given colours.
    runFill(state, FillGenerationAlgorithm::SPIRAL_PATTERN, {});
}

void BM_Squares(benchmark::State &state)
{
    runFill(state, FillGenerationAlgorithm::SQUARES_PATTERN, {});
}

void BM_DetailTrace(benchmark::State &state)
{
    PipelineConfig::DetailTraceConfig config;
    // The registered argument, 0 or 1, is cast straight to the configuration's integer strategy.
    config.strategy = static_cast<int>(state.range(0));
    size_t paths = 0;
    for (auto _ : state) {
        const std::vector<Path> result = image::generate_detail_trace(syntheticImage(), config, 300.0, 300.0);
        paths = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// The form stage as the "lines" conversion and the trace and coherent-line
// forms run it: 12 colours, 1 mm strokes on a 300 mm page.
void runForm(benchmark::State &state, FormGenerationAlgorithm which, bool dithering)
{
    DocumentMetadata metadata;
    metadata.width_mm = metadata.height_mm = 300.0;
    const std::vector<Color> palette(image::PaletteManager::KURETAKE_48_PALETTE.begin(),
        image::PaletteManager::KURETAKE_48_PALETTE.begin() + 12);
    PipelineConfig config;
    // The width is set both for the whole pipeline and for the lines settings, so the two agree
    // whichever a form reads.
    config.stroke_width_mm = 1.0;
    config.lines.stroke_width_mm = 1.0;
    config.lines.dithering_enabled = dithering;
    // The stage takes its configuration here, once, so config has to be complete by this line.
    const FormGenerationStage stage(which, config);
    size_t paths = 0;
    for (auto _ : state) {
        RenderContext context(syntheticImage(), metadata, palette);
        stage.process(context);
        paths = context.generated_paths.size();
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_LinesConversion(benchmark::State &state)
{
    // Argument 0 runs without dithering and 1 with it; the other two forms pass false.
    runForm(state, FormGenerationAlgorithm::SIMPLE_LINES, state.range(0) != 0);
}

void BM_TraceForm(benchmark::State &state)
{
    runForm(state, FormGenerationAlgorithm::TRACE, false);
}

void BM_CoherentLinesForm(benchmark::State &state)
{
    runForm(state, FormGenerationAlgorithm::COHERENT_LINES, false);
}

const BilateralFilterParams kBilateral {3.0, 40.0, -1};  // radius 6

template <Image (*Filter)(const Image &, const BilateralFilterParams &)>
void BM_Bilateral(benchmark::State &state)
{
    for (auto _ : state) {
        const Image result = Filter(syntheticImage(), kBilateral);
        benchmark::DoNotOptimize(result.pixels.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// OpenCV's filter over the same window, for comparison.
void BM_BilateralOpenCV(benchmark::State &state)
{
    // Converted once before the loop, so the timing covers OpenCV's filter alone and no change of
    // image format.
    const cv::Mat bgr = image::image_to_mat(syntheticImage());
    for (auto _ : state) {
        cv::Mat out;
        // OpenCV takes the window's diameter, not its radius: 2 × 6 + 1 = 13. Its bilateral filter
        // cannot work in place, hence the separate output.
        cv::bilateralFilter(bgr, out, 13, kBilateral.sigma_color, kBilateral.sigma_spatial);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_HatchingTwelveColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Squares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesConversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceForm)->Unit(benchmark::kMillisecond);
// A fixed iteration count stops the library from repeating the case to fill its minimum time; the
// result is then a single sample.
BENCHMARK(BM_CoherentLinesForm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetailTrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Bilateral, bilateral_filter)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_TEMPLATE(BM_Bilateral, bilateral_filter_fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilateralOpenCV)->Unit(benchmark::kMillisecond);
