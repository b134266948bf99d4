// One tool pass over 100k short strokes, each a straight cubic followed by a
// quarter circle (so the pass writes lines and arcs), refilling every 500 mm
// with the default park. Reports the G-code written per second.

#include "LineAndArcPass.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kStrokes = 100'000;
constexpr int kPerRow = 300;

void GenerateToolPass(benchmark::State &state)
{
    const rvsvgcore::ExtractionResult group = rvbench::lineAndArcStrokes(kStrokes, kPerRow);
    const rvbench::LineAndArcPen pen(1000.0f);

    std::int64_t bytes = 0;
    rvsvgcore::ToolPassResult result;
    for (auto _ : state) {
        rvsvgcore::GCodeState running;
        result = pen.write(group, running);
        bytes += static_cast<std::int64_t>(result.text.size());
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(bytes);
    std::int64_t arcs = 0;
    for (auto at = result.text.find("\nG3 "); at != std::string::npos; at = result.text.find("\nG3 ", at + 1))
        ++arcs;
    state.counters["arcs"] = static_cast<double>(arcs);
    state.counters["refills"] = result.refillCount;
    state.counters["subpaths"] = result.subpathCount;
}
BENCHMARK(GenerateToolPass)->Unit(benchmark::kMillisecond);

}  // namespace
