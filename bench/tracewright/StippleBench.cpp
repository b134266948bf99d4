/*
 * Times StippleGenerator on a generated gradient for three requested dot counts. The gradient is
 * built once and shared; each timed pass constructs a generator, runs it and notes how many dots
 * it holds.
 */
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>

#include "tracewright/stippling/StippleGenerator.h"

using namespace tracewright;
using namespace tracewright::stippling;

namespace {

// The peak of the whole process so far, converted from Linux's kilobytes; it can't drop between
// cases.
double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One megapixel: dark at the left edge to white at the right, tinted downwards.
const ColorGrid &megapixelGradient()
{
    static const ColorGrid grid = [] {
        ColorGrid rows(1000);
        for (int y = 0; y < 1000; ++y) {
            rows[y].reserve(1000);
            // Dividing by 999 and 1998 makes the last pixel reach exactly 255. The third channel
            // also grows with y: at x = 0 it goes from 0 in the top row to 127 in the bottom one.
            for (int x = 0; x < 1000; ++x)
                rows[y].push_back({static_cast<uint8_t>(x * 255 / 999), static_cast<uint8_t>(x * 255 / 999),
                    static_cast<uint8_t>((x + y) * 255 / 1998), 255});
        }
        return rows;
    }();
    return grid;
}

// Stipples per second for a whole generate(): selection, 50 relaxation
// iterations and the SVG text.
void BM_Stipples(benchmark::State &state)
{
    StippleOptions options;
    options.num_stipples = static_cast<int>(state.range(0));
    options.relaxation_iterations = 50;
    std::size_t dots = 0;
    for (auto _ : state) {
        StippleGenerator generator(megapixelGradient(), options, 1234);
        benchmark::DoNotOptimize(generator.generate());
        // Read after generate() and before the generator ends with the pass.
        dots = generator.stipples().size();
    }
    state.counters["stipples"] = static_cast<double>(dots);
    // Based on the dots actually held, not the number requested.
    state.counters["stipples_per_s"]
        = benchmark::Counter(static_cast<double>(dots) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_Stipples)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
