// One tool pass over 100k short strokes, each a straight cubic followed by a
// quarter circle (so the pass writes lines and arcs), refilling every 500 mm
// with the default park. Reports the G-code written per second.

#include "gcodecore/gcode/ToolPass.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kStrokes = 100'000;
constexpr int kPerRow = 300;
// Cubic control distance of a quarter circle of radius 1.
constexpr float kKappa = 0.5522848f;

rvsvgcore::ExtractionResult strokeGroup()
{
    rvsvgcore::ExtractionResult group;
    group.polyline = false;
    group.pointLists.reserve(kStrokes);
    for (int k = 0; k < kStrokes; ++k) {
        const float x = 1.0f + 3.0f * static_cast<float>(k % kPerRow);
        const float y = 1.0f + 3.0f * static_cast<float>(k / kPerRow % kPerRow);
        const float r = 1.0f;
        // A 1 mm line to the right, then a quarter circle of radius 1 turning up.
        rvsvgcore::PointList list;
        list.points = {x, y, x + 0.33f, y, x + 0.66f, y, x + 1.0f, y, x + 1.0f + kKappa * r, y, x + 2.0f * r,
            y + r - kKappa * r, x + 2.0f * r, y + r};
        group.pointLists.push_back(std::move(list));
        group.paths.push_back(
            rvsvgcore::makeWorkingPath(group.pointLists.back(), group.pointLists.size() - 1));
    }
    return group;
}

void GenerateToolPass(benchmark::State &state)
{
    const rvsvgcore::ExtractionResult group = strokeGroup();
    rvsvgcore::ToolParams pen;
    pen.zEngage = 2.0f;
    pen.zTravel = 5.5f;
    pen.xyFeed = 3000.0;
    pen.zFeed = 500.0;
    rvsvgcore::ToolPassConfig config;
    config.drawBounds = {0.0f, 1000.0f, 1000.0f, 0.0f};
    config.travelBounds = config.drawBounds;
    config.parkPosition = {5.0f, 0.0f, true};
    rvsvgcore::RefillPlan plan;
    plan.mode = 1;
    plan.refillDistance = 500.0f;
    const rvsvgcore::SubdivisionParams subdivision;

    std::int64_t bytes = 0;
    rvsvgcore::ToolPassResult result;
    for (auto _ : state) {
        rvsvgcore::GCodeState running;
        result = rvsvgcore::generateToolPass(
            group, subdivision, pen, config, plan, subdivision.curveTolerance, false, running);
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
