#include <benchmark/benchmark.h>

#include "settings/PlotterConfig.h"

// Descriptions are made per tool-limit check and per generation; one call must stay cheap.
static void BM_CreatePlotterConfig(benchmark::State &state)
{
    const int id = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto config = rv::settings::createPlotterConfig(id);
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_CreatePlotterConfig)->DenseRange(0, 13);
