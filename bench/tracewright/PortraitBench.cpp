/*
 * Times the portrait conversions and three edge-preserving filters on one generated face, each
 * filter beside its OpenCV counterpart. The picture is built on first use and kept in
 * function-local statics: portraitMat() converts portraitImage() and portraitGrey() converts
 * portraitMat(), so the cases share the same pixels. The fill cases hand a context to an algorithm
 * from a factory and read the paths back out of it; the others use a returned or output value.
 * Peak memory is read after the timed loop.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "SyntheticImage.h"

#include <cmath>
#include <vector>

#include <opencv2/ximgproc.hpp>

#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/image/EdgePreservingFilters.h"
#include "tracewright/modes/PortraitTonesMode.h"
#include "tracewright/modes/TonalContour.h"
#include "tracewright/modes/WatercolorPortraitV2.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

// One megapixel face-like figure: a warm, shaded oval on a dark ground.
const Image &portraitImage()
{
    static const Image image = megapixelImage([](int x, int y) {
        // Scaled distance from the oval's centre at (500, 480): d is 0 there and 1 on the rim, 320
        // px to the side or 420 px up or down.
        const double dx = (x - 500) / 320.0, dy = (y - 480) / 420.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Full skin up to d = 0.95, none from d = 1, and a ramp between: d = 0.975 gives 0.5.
        const double skin = std::clamp((1.0 - d) * 20.0, 0.0, 1.0);  // soft edge
        // Swings between 0.2 and 1.0: brightest at the centre, darkest near d = 0.52, bright again
        // towards the rim.
        const double shade = 0.6 + 0.4 * std::cos(d * 6.0);
        // Lit face (lighter towards its cheeks) on a dark ground.
        const double light = 60 + 180 * skin * shade;
        // light runs from 60 (ground) to 240 (centre), so the casts to eight bits can't overflow.
        return Color {static_cast<uint8_t>(light), static_cast<uint8_t>(light * 0.85),
            static_cast<uint8_t>(light * 0.75), 255};
    });
    return image;
}

// Ordered dark, middle, light. BM_TonalContour picks the middle one by index, so reordering
// changes what it measures.
const std::vector<Color> kPaints {{60, 35, 25, 255}, {170, 100, 70, 255}, {225, 190, 160, 255}};

void BM_PortraitTonesFill(benchmark::State &state)
{
    DocumentMetadata page;
    page.width_mm = page.height_mm = 200.0;
    const auto fill = fill::create_fill_algorithm(FillGenerationAlgorithm::PORTRAIT_TONES);
    const PipelineConfig config;
    size_t paths = 0;
    for (auto _ : state) {
        // A new context for each pass, so the paths counted below come from that pass alone;
        // building it is part of the time.
        RenderContext context(portraitImage(), page, kPaints);
        fill->process(context, config);
        // Copied out because the context ends with the pass, while the counter is set after the
        // loop.
        paths = context.generated_paths.size();
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_TonalContour(benchmark::State &state)
{
    TonalContourConfig config;
    config.preparation_steps = 1;
    for (auto _ : state) {
        const TonalContourResult result
            = generate_tonal_contour(portraitImage(), kPaints[1], config, 200.0, 200.0);
        benchmark::DoNotOptimize(result.contour_paths.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_WatercolorPortraitV2(benchmark::State &state)
{
    const WatercolorPortraitV2Config config = WatercolorPortraitV2Config::portraitOptimized();
    for (auto _ : state) {
        const WatercolorPortraitV2Result result
            = generate_watercolor_portrait_v2(portraitImage(), kPaints, config, 200.0, 200.0);
        benchmark::DoNotOptimize(result.paths.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// Stipples per second for the whole stippling fill, dots to circle paths.
void BM_StipplingFill(benchmark::State &state)
{
    PipelineConfig config;
    config.stipple_options.num_stipples = static_cast<int32_t>(state.range(0));
    const auto fill = fill::create_fill_algorithm(FillGenerationAlgorithm::STIPPLING);
    for (auto _ : state) {
        RenderContext context(portraitImage(), DocumentMetadata(), kPaints);
        fill->process(context, config);
        benchmark::DoNotOptimize(context.generated_paths.data());
    }
    // kIsRate divides by the measured time: 10000 stipples in one pass of 2 s give 5000 per
    // second. The figure uses the number requested, not the paths produced.
    state.counters["stipples_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

const cv::Mat &portraitMat()
{
    static const cv::Mat mat = [] {
        const Image &image = portraitImage();
        cv::Mat out(image.height, image.width, CV_8UC3);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
                // OpenCV's channel order is blue, green, red, which COLOR_BGR2GRAY in
                // portraitGrey() relies on; alpha is dropped.
                out.at<cv::Vec3b>(y, x) = {c.b, c.g, c.r};
            }
        return out;
    }();
    return mat;
}

const cv::Mat &portraitGrey()
{
    static const cv::Mat grey = [] {
        cv::Mat out;
        cv::cvtColor(portraitMat(), out, cv::COLOR_BGR2GRAY);
        return out;
    }();
    return grey;
}

void BM_GuidedFilter(benchmark::State &state)
{
    // The picture guides itself. The temporary result lives until the end of the full expression,
    // so its data pointer is still valid inside DoNotOptimize.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            image::GuidedFilter::filter(portraitMat(), portraitMat(), {8, 0.01, 4}).data);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_GuidedFilterOpenCV(benchmark::State &state)
{
    for (auto _ : state) {
        cv::Mat out;
        // The epsilon is weighed against variances of 8-bit values, which grow with the square of
        // the scale: 0.01 becomes 0.01 × 255 × 255 = 650.25.
        cv::ximgproc::guidedFilter(portraitMat(), portraitMat(), out, 8, 0.01 * 255 * 255);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_AnisotropicDiffusion(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            image::AnisotropicDiffusion::filter(portraitMat(), {10, 0.2, 10.0, {}}).data);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_AnisotropicDiffusionOpenCV(benchmark::State &state)
{
    for (auto _ : state) {
        cv::Mat out;
        // The arguments are alpha, K and the iteration count, the same numbers as in
        // BM_AnisotropicDiffusion in another order; change both together. OpenCV accepts only
        // 8-bit, three-channel input here.
        cv::ximgproc::anisotropicDiffusion(portraitMat(), out, 0.2f, 10.0f, 10);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_DomainTransform(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(image::DomainTransformFilter::filter(portraitGrey(), {20.0, 0.2, 3}).data);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_DomainTransformOpenCV(benchmark::State &state)
{
    for (auto _ : state) {
        cv::Mat out;
        // The colour sigma is a plain distance, not a variance, so it's scaled by 255 once: 0.2
        // becomes 51. DTF_RF selects the recursive variant, run for 3 iterations.
        cv::ximgproc::dtFilter(portraitGrey(), portraitGrey(), out, 20.0, 0.2 * 255, cv::ximgproc::DTF_RF, 3);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

// The conversions are held to a single pass each; the filters below leave the number of passes to
// the library.
BENCHMARK(BM_PortraitTonesFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TonalContour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WatercolorPortraitV2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StipplingFill)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GuidedFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidedFilterOpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnisotropicDiffusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnisotropicDiffusionOpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainTransformOpenCV)->Unit(benchmark::kMillisecond);
