// The three image modes of the image tool (Paint Shades, Paint Shades V2 and
// Paint Shapes) as whole pipelines, from the preset to the ordered paths, on
// the astronaut photo of Debian's python3-skimage data at 512² and scaled to
// 1448² (eight times the pixels), and on a small generated picture.
//
// The CPU time is the whole process's, the pool's threads included: on one
// pinned core it is the figure other load disturbs least.
//
// Counters: paths (generated paths), peak_rss_MB (the process's peak so far,
// so run one case per process to read a case's own peak, e.g. with
// --benchmark_filter), paths_print (an order-free fingerprint of the path set:
// equal prints mean the same drawing). With RV_BENCH_STAGES set, each
// pipeline stage's own seconds are counters too.
//
// RV_BENCH_PATHS_OUT=<folder> writes each case's paths there as text, one
// path a line, and beside them the stages' reports (the paint accumulator's
// colour errors among them) and the SVG texts' sizes and fingerprints, for
// comparing two builds with diff.

#include <benchmark/benchmark.h>

#include "AstronautPhoto.h"
#include "PeakMemory.h"
#include "QuietConsole.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"

using namespace tracewright;

namespace {

// Soft colour waves with a dark disc: quick, and with regions of every size.
Image generated(int side)
{
    cv::Mat bgr(side, side, CV_8UC3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double wave = 0.5 + 0.5 * std::sin(x / 9.0) * std::cos(y / 7.0);
            const bool disc = std::hypot(x - side * 0.4, y - side * 0.6) < side * 0.2;
            bgr.at<cv::Vec3b>(y, x) = disc
                ? cv::Vec3b(40, 30, 30)
                : cv::Vec3b(static_cast<uint8_t>(60 + 150 * wave), static_cast<uint8_t>(200 - 120 * wave),
                    static_cast<uint8_t>(x * 200 / side + 30));
        }
    }
    return imageFromBgr(bgr);
}

const std::vector<Color> kPalette {{230, 60, 40, 255}, {40, 90, 200, 255}, {240, 200, 40, 255},
    {30, 140, 70, 255}, {30, 30, 30, 255}, {150, 80, 160, 255}, {240, 140, 50, 255}, {120, 70, 40, 255},
    {90, 170, 210, 255}, {250, 200, 180, 255}};

enum class Mode { PaintShades, PaintShadesV2, PaintShapes };

// The image tool's road: the mode's preset, greedy path order, one pixel per millimetre.
PipelineConfig configFor(Mode mode, const Image &image)
{
    PipelineConfig config
        = mode == Mode::PaintShapes ? ConfigPresets::paint_by_numbers_v5() : ConfigPresets::paint_shades();
    if (mode == Mode::PaintShadesV2) {
        config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES_V2;
        config.enable_form_generation = false;
        config.enable_fill_generation = true;
        config.paint_shades_v2.enable = true;
    }
    config.enable_path_optimization = true;
    config.optimization_algorithm = 1;
    config.use_oklab = true;
    config.fill_before_form = false;
    config.document_width_mm = config.content_width_mm = image.width;
    config.document_height_mm = config.content_height_mm = image.height;
    config.margin_mm = 0;
    config.validate();
    return config;
}

std::string pathLine(const Path &path)
{
    std::string line;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x %.6g %.6g |", path.color.r, path.color.g, path.color.b,
        path.stroke_width, path.opacity);
    line += buffer;
    const auto point = [&](const Point &p) {
        std::snprintf(buffer, sizeof buffer, " %.9g,%.9g", p.x, p.y);
        line += buffer;
    };
    for (const Point &p : path.points)
        point(p);
    for (const BezierSegment &s : path.segments) {
        for (const Point &p : {s.start, s.control1, s.control2, s.end})
            point(p);
    }
    return line;
}

// A text's size and fingerprint, the clock's "Created" and "Modified" lines
// left out.
std::string svgPrint(const std::string &what, const std::string &svg)
{
    size_t print = 0;
    for (size_t at = 0; at < svg.size();) {
        const size_t end = std::min(svg.find('\n', at), svg.size());
        const std::string_view line(svg.data() + at, end - at);
        if (!line.starts_with("- Created: ") && !line.starts_with("- Modified: "))
            print = print * 1000003u ^ std::hash<std::string_view> {}(line);
        at = end + 1;
    }
    return what + ": " + std::to_string(svg.size()) + " bytes, print " + std::to_string(print);
}

void run(benchmark::State &state, Mode mode, const std::string &name, const Image &image)
{
    if (skippedWithoutPhoto(state, image))
        return;
    quietConsole();
    DocumentMetadata metadata;
    metadata.width_mm = image.width;
    metadata.height_mm = image.height;
    const PipelineConfig config = configFor(mode, image);
    std::vector<Path> paths;
    std::map<std::string, double> stageMilliseconds;
    std::map<std::string, std::string> stageReports;
    std::vector<std::string> svgPrints;
    for (auto _ : state) {
        ProcessingPipeline pipeline = PipelineBuilder::build_from_config(config, image, metadata, kPalette);
        if (!pipeline.run()) {
            state.SkipWithError("the pipeline failed");
            return;
        }
        stageMilliseconds = pipeline.get_context().stage_timings;
        stageReports = pipeline.get_context().stage_metadata;
        paths = std::move(pipeline.get_context().generated_paths);
        if (std::getenv("RV_BENCH_PATHS_OUT") != nullptr) {
            state.PauseTiming();
            svgPrints = {svgPrint("final", pipeline.get_context().final_svg)};
            for (const auto &[width, svg] : pipeline.get_context().svgs_by_brush)
                svgPrints.push_back(svgPrint("brush " + std::to_string(width), svg));
            state.ResumeTiming();
        }
    }
    std::vector<std::string> lines;
    lines.reserve(paths.size());
    for (const Path &path : paths)
        lines.push_back(pathLine(path));
    std::sort(lines.begin(), lines.end());
    size_t print = lines.size();
    for (const std::string &line : lines)
        print = print * 1000003u ^ std::hash<std::string> {}(line);
    state.counters["paths"] = static_cast<double>(lines.size());
    state.counters["paths_print"] = static_cast<double>(print % 1000000007u);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    if (std::getenv("RV_BENCH_STAGES") != nullptr) {
        for (const auto &[stage, ms] : stageMilliseconds)
            state.counters[stage] = ms / 1000.0;
    }
    if (const char *folder = std::getenv("RV_BENCH_PATHS_OUT")) {
        std::ofstream out(std::string(folder) + "/" + name + ".txt");
        for (const std::string &line : lines)
            out << line << '\n';
        std::ofstream reports(std::string(folder) + "/" + name + ".stages.txt");
        for (const auto &[stage, report] : stageReports)
            reports << stage << ": " << report << '\n';
        std::ofstream svgs(std::string(folder) + "/" + name + ".svg.txt");
        for (const std::string &print : svgPrints)
            svgs << print << '\n';
    }
}

void BM_PaintShades(benchmark::State &state, int side, bool fromPhoto)
{
    run(state, Mode::PaintShades, "paint_shades_" + std::to_string(side),
        fromPhoto ? astronautPhoto(side) : generated(side));
}
void BM_PaintShadesV2(benchmark::State &state, int side, bool fromPhoto)
{
    run(state, Mode::PaintShadesV2, "paint_shades_v2_" + std::to_string(side),
        fromPhoto ? astronautPhoto(side) : generated(side));
}
void BM_PaintShapes(benchmark::State &state, int side, bool fromPhoto)
{
    run(state, Mode::PaintShapes, "paint_shapes_" + std::to_string(side),
        fromPhoto ? astronautPhoto(side) : generated(side));
}

// One run a case, timed by the whole process's CPU.
void onceInMilliseconds(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
}
void onceInSeconds(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
}

}  // namespace

// The generated case first: it is the quick one.
BENCHMARK_CAPTURE(BM_PaintShades, generated_128, 128, false)->Apply(onceInMilliseconds);
BENCHMARK_CAPTURE(BM_PaintShadesV2, generated_128, 128, false)->Apply(onceInMilliseconds);
BENCHMARK_CAPTURE(BM_PaintShapes, generated_128, 128, false)->Apply(onceInMilliseconds);
// Targets at 1448²: Paint Shades ≤ 10 s and ≤ 600 MB, V2 ≤ 12 s and ≤ 800 MB,
// Paint Shapes ≤ 8 s; from 512² time grows at most ×9.
BENCHMARK_CAPTURE(BM_PaintShades, photo_512, 512, true)->Apply(onceInSeconds);
BENCHMARK_CAPTURE(BM_PaintShades, photo_1448, 1448, true)->Apply(onceInSeconds);
BENCHMARK_CAPTURE(BM_PaintShadesV2, photo_512, 512, true)->Apply(onceInSeconds);
BENCHMARK_CAPTURE(BM_PaintShadesV2, photo_1448, 1448, true)->Apply(onceInSeconds);
BENCHMARK_CAPTURE(BM_PaintShapes, photo_512, 512, true)->Apply(onceInSeconds);
BENCHMARK_CAPTURE(BM_PaintShapes, photo_1448, 1448, true)->Apply(onceInSeconds);
