#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PeakMemory.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"

using namespace tracewright;

namespace {

// Nine paints of a watercolour box.
const std::vector<Color> kNinePaints {{200, 30, 40, 255}, {240, 200, 40, 255}, {30, 70, 180, 255},
    {40, 140, 70, 255}, {120, 70, 40, 255}, {30, 30, 30, 255}, {230, 120, 40, 255}, {130, 60, 150, 255},
    {90, 170, 210, 255}};

// Random four-point strokes up to 20 mm across over an A4 sheet, in the given colours.
std::vector<Path> randomPaths(int count, const std::vector<Color> &colors)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(10, 200), y(10, 287), step(-5, 5);
    std::uniform_int_distribution<std::size_t> pick(0, colors.size() - 1);
    std::vector<Path> paths(static_cast<std::size_t>(count));
    for (Path &path : paths) {
        Point at {x(random), y(random)};
        for (int i = 0; i < 4; ++i) {
            path.points.push_back(at);
            at = {at.x + step(random), at.y + step(random)};
        }
        path.color = colors[pick(random)];
        path.stroke_width = 1.0;
    }
    return paths;
}

// A 210 × 297 pixel image (one pixel per millimetre) in the paints and a few
// colours between them.
Image paintedImage()
{
    Image image;
    image.width = 210;
    image.height = 297;
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> pick(0, kNinePaints.size() - 1);
    for (int i = 0; i < image.width * image.height; ++i) {
        const Color a = kNinePaints[pick(random)];
        const Color b = kNinePaints[pick(random)];
        image.pixels.push_back(i % 3 == 0
                ? Color {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255}
                : a);
    }
    return image;
}

// Paths reach the context before the run, where a fill stage would put them.
void runWithPaths(benchmark::State &state, const PipelineConfig &config, const Image &image,
    const std::vector<Color> &palette, const std::vector<Path> &paths)
{
    for (auto _ : state) {
        state.PauseTiming();
        ProcessingPipeline pipeline
            = PipelineBuilder::build_from_config(config, image, DocumentMetadata(), palette);
        pipeline.get_context().generated_paths = paths;
        state.ResumeTiming();
        if (!pipeline.run())
            state.SkipWithError("the pipeline failed");
        benchmark::DoNotOptimize(pipeline.get_final_svg().size());
        state.counters["planned_strokes"]
            = static_cast<double>(pipeline.get_context().planned_strokes.size());
        state.counters["svg_megabytes"] = static_cast<double>(pipeline.get_final_svg().size()) / 1e6;
    }
    state.counters["peak_rss_megabytes"] = peakResidentMegabytes();
}

// Path ordering and SVG writing of a large drawing.
void BM_MinimalPipeline(benchmark::State &state)
{
    const PipelineConfig config = ConfigPresets::minimal();
    runWithPaths(state, config, Image(), {}, randomPaths(static_cast<int>(state.range(0)), {{0, 0, 0, 255}}));
}
BENCHMARK(BM_MinimalPipeline)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Colour analysis, overlap planning, paint accumulation and water strokes,
// then ordering and SVG writing.
void BM_WatercolourChain(benchmark::State &state)
{
    PipelineConfig config;
    config.enable_watercolor_v2 = true;
    config.validate();
    runWithPaths(state, config, paintedImage(), kNinePaints,
        randomPaths(static_cast<int>(state.range(0)), kNinePaints));
}
BENCHMARK(BM_WatercolourChain)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
