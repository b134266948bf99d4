// Distorting one glyph outline, as time per glyph, and the heap allocations
// it makes: in steady state only its output string. The allocations are
// counted by replacing the global operator new in this program.

#include "text_engine/GlyphDistortion.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> g_allocations {0};

}  // namespace

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// Outlines the size of single-stroke letters: an "a" of two strokes, an "e"
// of one long curved stroke, an "o" closed, and an "i" with its dot.
const char *const kGlyphs[] = {
    "M 475 437 L 475 0 M 475 343 L 412 406 L 350 437 L 256 437 L 193 406 L 131 343 L 100 250 L 100 187 "
    "L 131 93 L 193 31 L 256 0 L 350 0 L 412 31 L 475 93",
    "M 100 250 L 475 250 L 475 312 L 443 375 L 412 406 L 350 437 L 256 437 L 193 406 L 131 343 L 100 250 "
    "L 100 187 L 131 93 L 193 31 L 256 0 L 350 0 L 412 31 L 475 93",
    "M 250 437 C 100 437 100 0 250 0 C 400 0 400 437 250 437 Z",
    "M 100 656 L 131 625 L 162 656 L 131 687 Z M 131 437 L 131 0",
};

void distortGlyph(benchmark::State &state)
{
    std::vector<text_engine::GlyphShape> shapes;
    for (const char *d : kGlyphs)
        shapes.push_back(text_engine::buildGlyphShape(d, 1000));
    text_engine::VariationState variation;
    variation.enabled = true;
    variation.intensity = 0.2052;
    variation.line_hash = 0x5bd1e995u;

    // Warm the per-thread buffers and the direction table.
    for (std::uint64_t key = 0; key < 16; ++key)
        benchmark::DoNotOptimize(text_engine::distortGlyphShape(variation, key, shapes[key % 4], nullptr));

    std::int32_t box[4];
    std::uint64_t key = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        std::string text = text_engine::distortGlyphShape(variation, key, shapes[key % 4], box);
        benchmark::DoNotOptimize(text);
        ++key;
    }
    const long long allocations = g_allocations.load() - before;
    const auto glyphs = static_cast<double>(state.iterations());
    state.counters["allocs_per_glyph"] = static_cast<double>(allocations) / glyphs;
    if (allocations > state.iterations())
        state.SkipWithError("more than the output string was allocated per glyph");
}
BENCHMARK(distortGlyph)->Unit(benchmark::kNanosecond);

}  // namespace
