/*
 * Times infill generation, coverage marking and width analysis on drawn shapes. The two infill
 * cases share the disc from discMask(), and the flow-aligned one also takes its directions from
 * picture(); both inputs are built once, on first use. The other two cases build their input
 * before the timed loop. Results are declared outside the loops where the counters need the last
 * pass's values.
 */
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "PeakMemory.h"
#include "tracewright/analysis/RegionWidthAnalyzer.h"
#include "tracewright/image/CoverageMap.h"
#include "tracewright/image/InfillGenerator.h"

using namespace tracewright::image;
using namespace tracewright::analysis;

namespace {

constexpr int kSide = 1000;  // one megapixel
// The 1000 px side therefore stands for 100 mm.
constexpr double kScale = 0.1;  // mm per pixel

const cv::Mat &discMask()
{
    static const cv::Mat mask = [] {
        cv::Mat m = cv::Mat::zeros(kSide, kSide, CV_8UC1);
        // Radius 1000 × 45 / 100 = 450 px, which leaves about 50 px of empty ground on each side
        // and some 636,000 px inside.
        cv::circle(m, {kSide / 2, kSide / 2}, kSide * 45 / 100, cv::Scalar(255), cv::FILLED);
        return m;
    }();
    return mask;
}

// A dark-to-light gradient with a soft wave for the structure tensor to follow.
const tracewright::Image &picture()
{
    static const tracewright::Image image = [] {
        tracewright::Image p;
        p.width = p.height = kSide;
        p.pixels.resize(static_cast<size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The wave factor stays within 0.6 and 1.0, so v runs from 20 to just under 250
                // and fits eight bits. Using x + 2y slants the wave, so the gradient's direction
                // varies over the picture.
                const double v = 230.0 * x / kSide * (0.8 + 0.2 * std::sin((x + 2 * y) / 40.0)) + 20.0;
                const auto grey = static_cast<uint8_t>(v);
                p.pixels[static_cast<size_t>(y) * kSide + x] = {grey, grey, grey, 255};
            }
        return p;
    }();
    return image;
}

void BM_ConcentricInfill(benchmark::State &state)
{
    InfillConfig config;  // spacing 1.8 mm: 18 px rings
    InfillResult result;
    for (auto _ : state) {
        result = InfillGenerator::generate_concentric_infill(discMask(), kScale, config);
        benchmark::DoNotOptimize(result.paths.data());
    }
    state.counters["rings"] = result.num_layers;
    state.counters["region_px"] = cv::countNonZero(discMask());
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ConcentricInfill)->Unit(benchmark::kMillisecond);

// Relaxation costs pixels × seeds × iterations: one iteration at 3 mm spacing.
void BM_FlowAlignedInfill(benchmark::State &state)
{
    InfillConfig config;
    // At 0.1 mm per pixel this is 30 px.
    config.spacing_mm = 3.0;
    // The benchmark argument is a switch: 0 turns relaxation off, 1 turns it on.
    config.voronoi_relaxation = state.range(0) != 0;
    config.voronoi_iterations = 1;
    InfillResult result;
    for (auto _ : state) {
        result = InfillGenerator::generate_flow_aligned_infill(discMask(), picture(), kScale, config);
        benchmark::DoNotOptimize(result.paths.data());
    }
    state.counters["paths"] = static_cast<double>(result.paths.size());
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_FlowAlignedInfill)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("relaxation")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Marking a thousand vertical streamlines of 1000 one-pixel steps.
void BM_CoverageMarking(benchmark::State &state)
{
    // Line i runs down column i, so together they visit each pixel once. They are built before the
    // loop and stay out of the time.
    std::vector<std::vector<cv::Point2f>> lines(1000);
    for (int i = 0; i < 1000; ++i)
        for (int y = 0; y < kSide; ++y)
            lines[static_cast<size_t>(i)].emplace_back(static_cast<float>(i), static_cast<float>(y));
    for (auto _ : state) {
        // A new map for each pass, so marks don't pile up from one pass to the next; its
        // construction is timed too.
        CoverageMap map(kSide, kSide, 30.0, 18.0);
        for (const auto &line : lines)
            map.mark_streamline(line);
        // Reading a value back makes the marks count as used.
        benchmark::DoNotOptimize(map.average_coverage(lines.front()));
    }
    // One item is one streamline point, a million per pass.
    state.SetItemsProcessed(state.iterations() * 1000 * kSide);
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_CoverageMarking)->Unit(benchmark::kMillisecond);

// A 2000 × 2000 mask of bands 60 px wide, measured along its skeleton.
void BM_AnalyzeRegion(benchmark::State &state)
{
    cv::Mat mask = cv::Mat::zeros(2000, 2000, CV_8UC1);
    // Two rings joined by a bar through their centre, giving the skeleton both loops and
    // junctions. The outer ring reaches 830 px from the centre, inside the 1000 px available.
    cv::circle(mask, {1000, 1000}, 800, cv::Scalar(255), 60);
    cv::circle(mask, {1000, 1000}, 400, cv::Scalar(255), 60);
    cv::line(mask, {200, 1000}, {1800, 1000}, cv::Scalar(255), 60);
    WidthAnalysisConfig config;
    config.use_skeleton = true;
    config.order_centerline = state.range(0) != 0;
    config.skeleton_method = "zhang_suen";
    const RegionWidthAnalyzer analyzer(10.0, config);
    WidthAnalysisResult result;
    for (auto _ : state) {
        result = analyzer.analyze(mask, 1.0);
        benchmark::DoNotOptimize(result.mean_width);
    }
    state.counters["skeleton_points"] = static_cast<double>(result.skeleton_points.size());
    state.counters["peak_MB"] = peakResidentMegabytes();
}
// Registered with 0 only, so order_centerline is off in this measurement.
BENCHMARK(BM_AnalyzeRegion)->Arg(0)->ArgName("ordered")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
