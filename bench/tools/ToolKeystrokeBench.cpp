// One keystroke in the tool editor on a pressure-depth pen: a setter, then
// the eight warning and readout properties that the editor's bindings
// re-read. Nothing is cached, so every read recomputes; the counter
// "descriptions" is the number of machine descriptions made per keystroke,
// counted by wrapping createPlotterConfig at link time (see CMakeLists.txt).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "PressureDepthPen.h"
#include "settings/PlotterConfig.h"
#include "tools/RvTool.h"

namespace {
std::int64_t g_descriptionsMade = 0;
}  // namespace

extern "C" std::shared_ptr<rv::settings::PlotterConfig> __real__ZN2rv8settings19createPlotterConfigEi(
    int machineId);

extern "C" std::shared_ptr<rv::settings::PlotterConfig> __wrap__ZN2rv8settings19createPlotterConfigEi(
    int machineId)
{
    ++g_descriptionsMade;
    return __real__ZN2rv8settings19createPlotterConfigEi(machineId);
}

namespace {

void readWarningsAndReadout(const rv::tools::RvTool &tool)
{
    benchmark::DoNotOptimize(tool.longZMoveWarning());
    benchmark::DoNotOptimize(tool.longZMoveWarningText());
    benchmark::DoNotOptimize(tool.zProfileReadout());
    benchmark::DoNotOptimize(tool.softTouchdownNoEffect());
    benchmark::DoNotOptimize(tool.slowPastContactClamped());
    benchmark::DoNotOptimize(tool.softLiftPaperZoneInactive());
    benchmark::DoNotOptimize(tool.zCeilingWarning());
    benchmark::DoNotOptimize(tool.zCeilingWarningText());
}

void EditorKeystrokeOnPressureDepthPen(benchmark::State &state)
{
    rv::tools::RvTool tool;
    setUpPressureDepthPen(tool);

    const std::int64_t before = g_descriptionsMade;
    bool deeper = false;
    for (auto _ : state) {
        deeper = !deeper;
        tool.setDrawDepth(deeper ? 3.0f : 1.0f);  // alternates in and out of the ceiling warning
        readWarningsAndReadout(tool);
    }
    state.counters["descriptions"] = benchmark::Counter(
        static_cast<double>(g_descriptionsMade - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(EditorKeystrokeOnPressureDepthPen)->Unit(benchmark::kMicrosecond);

}  // namespace
