#include <benchmark/benchmark.h>

#include "renderer/BezierGrouping.h"

namespace {

constexpr std::size_t kCurves = 1'000'000;

// A large page: a million segments over 100 colours, 40 layers and 300 groups.
void fillLargePage(rv::renderer::BezierGrouping &grouping, std::uint32_t salt)
{
    grouping.curves.resize(kCurves);
    for (std::size_t i = 0; i < kCurves; ++i) {
        rv::renderer::CurveVertex &vertex = grouping.curves[i];
        vertex.controlPoint3 = {static_cast<float>(i), static_cast<float>(salt)};
        vertex.strokeIndex = static_cast<std::uint32_t>(i % 100);
        vertex.layerIndex = static_cast<std::uint32_t>(i % 40);
        vertex.groupIndex = static_cast<std::uint32_t>(i % 300);
    }
    for (std::int32_t i = 0; i < 100; ++i)
        grouping.colorIndexByKey.insert(static_cast<std::uint32_t>(i) * 0x010101u + salt, i);
    for (std::int32_t i = 0; i < 40; ++i) {
        const QByteArray name = "Layer " + QByteArray::number(i);
        grouping.layerIndexById.insert(i, i);
        grouping.layerNameById.insert(i, name);
        grouping.layerIdByName.insert(name, i);
        grouping.layerIdByText.insert(QString::number(i), i);
    }
    for (std::int32_t i = 0; i < 300; ++i)
        grouping.groupIndexById.insert(i, i);
    grouping.colorCount = 100;
    grouping.layerCount = 40;
    grouping.groupCount = 300;
    grouping.resetEnabledBits();
}

// A page switch: the live and the parked geometry exchange contents. The
// buffers must move; a copy would show as milliseconds per swap.
void BM_SwapContents(benchmark::State &state)
{
    rv::renderer::BezierGrouping live;
    rv::renderer::BezierGrouping parked;
    fillLargePage(live, 1);
    fillLargePage(parked, 2);
    for (auto _ : state) {
        const rv::renderer::CurveVertex *liveBuffer = live.curves.data();
        live.swapContents(parked);
        if (parked.curves.data() != liveBuffer) {
            state.SkipWithError("swapContents copied the curves");
            break;
        }
        benchmark::DoNotOptimize(live.curves.data());
    }
    state.SetLabel("2 x 1,000,000 curves");
}
BENCHMARK(BM_SwapContents);

// For scale: what one page's curves would cost to copy.
void BM_CopyCurvesForComparison(benchmark::State &state)
{
    rv::renderer::BezierGrouping page;
    fillLargePage(page, 1);
    for (auto _ : state) {
        std::vector<rv::renderer::CurveVertex> copy = page.curves;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyCurvesForComparison)->Unit(benchmark::kMillisecond);

}  // namespace
