// The Z-move planner as a job uses it: one pen-down and one pen-up plan per
// stroke, with soft touchdown and soft lift on, for 1 million strokes.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "gcodecore/gcode/ZMovePlanner.h"

namespace {

constexpr std::int64_t kStrokes = 1'000'000;

rvsvgcore::ToolParams softPen()
{
    rvsvgcore::ToolParams p;
    p.zEngage = 2.0f;
    p.zTravel = 8.0f;
    p.zFeed = 6000.0;
    p.touchdownSpeed = 2400.0;
    p.canvasZ = 3.0f;
    p.approachAbovePaper = 0.5f;
    p.slowPastContact = 0.3f;
    p.enableTwoStageLift = true;
    p.liftApproachHeight = 0.5f;
    p.liftTouchdownSpeed = 2400.0;
    return p;
}

void PlanPenDownAndUp(benchmark::State &state)
{
    const rvsvgcore::ToolParams p = softPen();
    const rvsvgcore::ZMoveFeeds feeds {6000.0, 0.0};
    for (auto _ : state) {
        for (std::int64_t i = 0; i < kStrokes; ++i) {
            benchmark::DoNotOptimize(rvsvgcore::planZMoveSegments(p, rvsvgcore::PenDown, feeds));
            benchmark::DoNotOptimize(rvsvgcore::planZMoveSegments(p, rvsvgcore::PenUp, feeds));
        }
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(2 * kStrokes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlanPenDownAndUp)->Unit(benchmark::kMillisecond);

}  // namespace
