/*
 * Times the automatic assignment of 10,000 random colour keys to 100 tools with random colours.
 * Keys and colours come from one seeded generator, keys first, so a different key count also
 * changes the tool colours.
 */
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "tools/RvColor.h"
#include "tools/RvToolAssignmentManager.h"

namespace {

QString randomHex(std::mt19937 &random)
{
    std::uniform_int_distribution<int> channel(0, 0xFFFFFF);
    return QStringLiteral("%1").arg(channel(random), 6, 16, QLatin1Char('0')).toUpper();
}

// A forced colour fill: every key is matched against every tool colour.
void BM_AutoAssignColourKeys(benchmark::State &state)
{
    std::mt19937 random(11);
    QStringList keys;
    for (int i = 0; i < 10000; ++i)
        keys.append(randomHex(random));
    // Owns the colours that the tools point to, so it has to outlive the loop. The unique_ptr
    // keeps each colour at its address when the vector grows.
    std::vector<std::unique_ptr<rv::tools::RvColor>> colours;
    QList<rv::tools::RvToolAssignmentManager::AssignableTool> tools;
    for (int i = 0; i < 100; ++i) {
        colours.push_back(std::make_unique<rv::tools::RvColor>(randomHex(random)));
        tools.append({QUuid::createUuid(), colours.back().get()});
    }
    rv::tools::RvToolAssignmentManager manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.autoAssignTools(keys, tools, true));
    state.counters["keys/s"]
        = benchmark::Counter(double(keys.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoAssignColourKeys)->Unit(benchmark::kMillisecond);

}  // namespace
