#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "tracewright/svg/SVGBuilder.h"

using tracewright::Color;
using tracewright::Path;
using tracewright::SVGBuilder;

namespace {

// 100,000 polylines of 20 points in 12 colours and 3 widths.
const std::vector<Path> &paths()
{
    static const std::vector<Path> list = [] {
        const double widths[3] = {0.3, 0.5, 1.2};
        std::vector<Path> made;
        made.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            Path path;
            path.color = Color {
                static_cast<uint8_t>((i % 12) * 20), static_cast<uint8_t>(255 - (i % 12) * 20), 90, 255};
            path.stroke_width = widths[(i / 12) % 3];
            for (int k = 0; k < 20; ++k)
                path.points.push_back({(i % 200) + k * 0.37, (i / 500) + k * 0.21});
            made.push_back(std::move(path));
        }
        return made;
    }();
    return list;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Throughput in bytes of SVG text per second; peak resident size of the whole
// process (the input paths take about 35 MB of it).
void BM_Build(benchmark::State &state)
{
    SVGBuilder::ExportConfig config;
    config.preserve_order = state.range(0) != 0;
    const SVGBuilder builder;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = builder.build(paths(), config);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["svg_MB"] = bytes / 1e6;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_Build)->ArgName("preserve_order")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
