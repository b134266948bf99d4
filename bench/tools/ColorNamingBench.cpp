/*
 * Times how fast a newly made colour map names 10,000 random colours. The keys come from a fixed
 * seed and are built once, while each iteration gets its own map, so no names carry over in the
 * object from one iteration to the next.
 */
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>

#include <benchmark/benchmark.h>

#include <random>

#include "tools/ColorMap.h"

namespace {

QStringList randomColourKeys(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> channel(0, 0xFFFFFF);
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("#%1").arg(channel(random), 6, 16, QLatin1Char('0')).toUpper());
    return keys;
}

// First-time naming: every key misses the caches and runs the nearest search.
void BM_GetColorNameFirstTime(benchmark::State &state)
{
    // Test mode sends Qt's standard writable locations to separate test folders, so it has to be
    // on before the first map is made.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const QStringList keys = randomColourKeys(10000, 7);
    for (auto _ : state) {
        state.PauseTiming();
        rv::tools::ColorMap map;
        state.ResumeTiming();
        for (const QString &key : keys)
            benchmark::DoNotOptimize(map.getColorName(key));
    }
    state.counters["keys/s"]
        = benchmark::Counter(double(keys.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetColorNameFirstTime)->Unit(benchmark::kMillisecond);

}  // namespace
