// One keystroke in the toolset editor on the largest built-in toolset (41
// tools): a setter on the edit copy, then the five bindings that judge every
// member on the edit. Each call previews every member afresh.

#include <benchmark/benchmark.h>

#include "PressureDepthPen.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"

namespace {

constexpr int kMembers = 41;

void ToolsetEditorKeystroke(benchmark::State &state)
{
    rv::tools::RvToolGrouping toolset;
    for (int i = 0; i < kMembers; ++i) {
        auto *member = new rv::tools::RvTool;
        member->setName(QStringLiteral("Pen %1").arg(i + 1));
        setUpPressureDepthPen(*member);
        toolset.addToolInstance(member);
    }
    rv::tools::RvTool edit;
    setUpPressureDepthPen(edit);

    bool deeper = false;
    for (auto _ : state) {
        deeper = !deeper;
        edit.setDrawDepth(deeper ? 3.0f : 1.0f);  // alternates in and out of the ceiling warning
        benchmark::DoNotOptimize(toolset.longZMoveWarningTextFor(&edit));
        benchmark::DoNotOptimize(toolset.longZMoveWarningCountFor(&edit));
        benchmark::DoNotOptimize(toolset.softTouchdownStateFor(&edit));
        benchmark::DoNotOptimize(toolset.zCeilingWarningTextFor(&edit));
        benchmark::DoNotOptimize(toolset.zCeilingWarningCountFor(&edit));
    }
}
BENCHMARK(ToolsetEditorKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
