// Word counting and splitting over 10 MB of mixed text (words, punctuation,
// brackets, hyphens, accented letters and Unicode spaces), as MB/s next to
// `wc -w` on the same bytes; and one underline stroke per segment of 12
// glyphs, as time per segment.

#include "text_engine/UnderlineDecorations.h"
#include "text_engine/WordBreaks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kTextBytes = 10 * 1024 * 1024;

const std::string &mixedText()
{
    static const std::string text = [] {
        const char *pieces[] = {"the", "quick", "brown", "fox", "jumps", "well-known", "(over)", "[a]",
            "lazy", "d\xC3\xA9j\xC3\xA0", "vu.", "a/b", "x\xC2\xA0y", "emdash\xE2\x80\x83space",
            "z\xE2\x80\x8Bw", "{c}", "\xE6\x96\x87\xE5\xAD\x97", "end."};
        const char *gaps[] = {" ", " ", " ", "  ", "\n", "\t"};
        std::string out;
        // The longest piece has 14 bytes and the longest gap 2, so the loop passes the target by
        // at most 15 bytes and the string never reallocates.
        out.reserve(kTextBytes + 64);
        std::uint32_t state = 1;
        while (out.size() < kTextBytes) {
            // The unsigned product wraps modulo 2^32, so the text is the same in every run. The
            // lowest bits of such a generator repeat after short periods, and the shifts leave
            // them out. The first state is 1015568748: shifted by 8 it gives 3967065, remainder 9
            // of 18 pieces; shifted by 20 it gives 968, remainder 2 of 6 gaps.
            state = state * 1664525U + 1013904223U;
            out += pieces[(state >> 8) % std::size(pieces)];
            out += gaps[(state >> 20) % std::size(gaps)];
        }
        return out;
    }();
    return text;
}

void BM_CountWords(benchmark::State &state)
{
    const std::string &text = mixedText();
    int words = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(words = text_engine::countWords(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["words"] = words;
}
// Wall-clock time lets the rate stand next to BM_WcW, whose child process would not show in this
// process's CPU time.
BENCHMARK(BM_CountWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitWords(benchmark::State &state)
{
    const std::string &text = mixedText();
    std::size_t words = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(words = text_engine::splitWords(text).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_SplitWords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The system's word counter on the same bytes, process start included, so
// in wall-clock time: the work happens in the child.
void BM_WcW(benchmark::State &state)
{
    std::string path = (std::filesystem::temp_directory_path() / "words-bench-XXXXXX").string();
    // mkstemp creates the file and fills in the name. The descriptor is not used, because the
    // stream opens the file again by that name and has flushed it before the command runs.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    std::ofstream(path, std::ios::binary) << mixedText();
    // The UTF-8 locale makes wc read the multibyte characters as characters, not as single bytes.
    const std::string command = "LC_ALL=C.UTF-8 wc -w < '" + path + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("wc -w failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixedText().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WcW)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnderlineStroke(benchmark::State &state)
{
    text_engine::DecorationSegment segment;
    // Item i runs from 6i to 6i + 6, so the twelve join up from 0 to 72. The third value cycles
    // through 50.0, 50.3 and 50.6, and the last flag is set for i = 4 and 9.
    for (int i = 0; i < 12; ++i)
        segment.items.push_back({6.0 * i, 6.0 * i + 6.0, 50.0 + 0.3 * (i % 3), 10.0, false, i % 5 == 4});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t seed = 0;
    for (auto _ : state) {
        // A new seed per iteration keeps the calls from repeating one input.
        segment.seed = seed++;
        benchmark::DoNotOptimize(text_engine::buildUnderlinePolylines(segment, 0.5, nan, -inf, inf));
    }
}
BENCHMARK(BM_UnderlineStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
