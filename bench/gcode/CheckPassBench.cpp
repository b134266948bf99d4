// The checker and the run's time estimate on one tool pass's text, on one
// thread, as a generation checks a pass: 100k short strokes of lines and
// arcs with refills. "recorded" 1 reads the moves from the writer's record,
// 0 lexes the text alone. Reports the lines checked and estimated per second.
#include "../gcodecore/LineAndArcPass.h"

#include "gcode/GCodeGenerator.h"
#include "gcode/MachineProfile.h"
#include "gcode/checker/LineChunks.h"
#include "gcodecore/gcode/ToolPass.h"
#include "settings/PlotterConfig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>

namespace {

constexpr int kStrokes = 100'000;
constexpr int kPerRow = 150;  // within the machine's travel
constexpr int kMachine = rv::settings::Machine::Canvero2436;

const rvsvgcore::ToolPassResult &pass()
{
    static const rvsvgcore::ToolPassResult result = [] {
        rvsvgcore::GCodeState state;
        state.workOffset = 0;
        return rvbench::LineAndArcPen(600.0f).write(rvbench::lineAndArcStrokes(kStrokes, kPerRow), state);
    }();
    return result;
}

void BM_CheckAndEstimatePass(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench_gcode_check_pass";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const rvsvgcore::ToolPassResult &written = pass();
    const rvsvgcore::WrittenLines *record = state.range(0) != 0 ? &written.lines : nullptr;
    const std::string_view text = written.text;
    std::string checked;
    for (auto _ : state) {
        rv::gcode::GCodeGenerator generator;
        generator.settings.machineType = kMachine;
        generator.startRunEstimate();
        rv::gcode::GCodeChecker checker(rv::gcode::machineProfileForType(kMachine));
        const auto sink = [&generator](std::string_view line, const rv::gcode::GCodeBlock *block) {
            generator.feedRunEstimateLine(line, block);
        };
        for (const std::string_view chunk : rv::gcode::splitAfterLineFeeds(text, 10'000)) {
            checked.clear();
            checker.process(
                chunk, checked, sink, {record, static_cast<std::size_t>(chunk.data() - text.data())});
        }
        benchmark::DoNotOptimize(checker.finish().emittedMotionLines);
        generator.finishRunEstimate();
        benchmark::DoNotOptimize(generator.totalTravelDistance);
    }
    const auto lines = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["lines"] = lines;
    state.counters["recorded_lines"] = static_cast<double>(written.lines.lines().size());
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckAndEstimatePass)->ArgName("recorded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
