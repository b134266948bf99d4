// Number text against the C library: formatCoordinate vs snprintf("%.5f") and
// parseNumberPrefix vs strtod_l, each over 10 million values. The "per_value" counter
// is the time per value.

#include <benchmark/benchmark.h>

#include "base/NumberText.h"
#include "gcodecore/GCodeNumbers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Pairs two writers and two readers of decimal text so that each pair does the same work. The
// writers draw fresh values from a newly seeded source in each iteration, so the cost of drawing
// them is part of both timings. The readers walk one shared table of texts, built before their
// timed loops start. All four end in the same report, which makes their counters directly
// comparable.
constexpr std::int64_t kValues = 10'000'000;
constexpr std::size_t kTextTableSize = 1 << 16;

// Coordinates as G-code carries them: -500..500 mm with up to 5 decimals, from a fixed LCG.
class CoordinateSource
{
public:
    double next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the upper 31 bits, so the cast never gives a negative number and the
        // remainder is 0 to 99999999. A remainder of 12345678 becomes -37654322, then -376.54322;
        // the largest gives 499.99999.
        return static_cast<double>(static_cast<std::int64_t>(state_ >> 33) % 100000000 - 50000000) / 100000.0;
    }

private:
    std::uint64_t state_ = 12345;
};

const std::vector<std::string> &coordinateTexts()
{
    // Built on the first call and kept for the whole run, so a later reader gets the same strings.
    static const std::vector<std::string> texts = [] {
        CoordinateSource source;
        std::vector<std::string> table;
        table.reserve(kTextTableSize);
        for (std::size_t i = 0; i < kTextTableSize; ++i)
            table.push_back(rvsvgcore::formatCoordinate(5, source.next()));
        return table;
    }();
    return texts;
}

void reportPerValue(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * kValues);
    // The rate flag scales the count by the iterations and divides by the time; the invert flag
    // turns that into seconds per value. An iteration of 0.5 s gives 50 ns.
    state.counters["per_value"] = benchmark::Counter(static_cast<double>(kValues),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FormatCoordinate(benchmark::State &state)
{
    for (auto _ : state) {
        CoordinateSource source;
        for (std::int64_t i = 0; i < kValues; ++i) {
            std::string text = rvsvgcore::formatCoordinate(5, source.next());
            benchmark::DoNotOptimize(text.data());
        }
    }
    reportPerValue(state);
}

void BM_SnprintfFixed5(benchmark::State &state)
{
    char buffer[64];
    for (auto _ : state) {
        CoordinateSource source;
        for (std::int64_t i = 0; i < kValues; ++i) {
            std::snprintf(buffer, sizeof(buffer), "%.5f", source.next());
            benchmark::DoNotOptimize(buffer);
        }
    }
    reportPerValue(state);
}

void BM_ParseNumber(benchmark::State &state)
{
    const std::vector<std::string> &texts = coordinateTexts();
    for (auto _ : state) {
        for (std::int64_t i = 0; i < kValues; ++i) {
            // The index wraps, so the 65536 texts are read about 152 times per iteration.
            const rv::base::NumberPrefix parsed
                = rv::base::parseNumberPrefix(texts[static_cast<std::size_t>(i) % kTextTableSize]);
            benchmark::DoNotOptimize(parsed);
        }
    }
    reportPerValue(state);
}

void BM_StrtodL(benchmark::State &state)
{
    const std::vector<std::string> &texts = coordinateTexts();
    const locale_t locale = rv::base::cLocale();
    for (auto _ : state) {
        for (std::int64_t i = 0; i < kValues; ++i) {
            char *end = nullptr;
            const double value
                = strtod_l(texts[static_cast<std::size_t>(i) % kTextTableSize].c_str(), &end, locale);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end);
        }
    }
    reportPerValue(state);
}

}  // namespace

BENCHMARK(BM_FormatCoordinate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnprintfFixed5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtodL)->Unit(benchmark::kMillisecond);
