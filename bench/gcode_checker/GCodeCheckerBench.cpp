// The checker alone on a large program, next to a plain line split of the same text.
#include "gcode/checker/GCodeChecker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A floor, not the exact size: whole steps are appended until it is reached, so the text ends up
// at 1,000,001 lines.
constexpr int kLines = 1'000'000;
constexpr int kChunkLines = 10'000;

// Moves with repeats, arcs, comments, tool changes, palette visits and macro lines.
const std::string &program()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(static_cast<std::size_t>(kLines) * 20);
        out += "G21\nG90\nG10 L2 P1 X10 Y10\nG10 L2 P6 X300 Y20\nG54\n";
        int lines = 5;
        int step = 0;
        while (lines < kLines) {
            // The y values repeat every 40 steps, in time with the switch below, while x runs
            // through 400: step 430 gives x 30, y 210 and the arc case.
            const int x = step % 400;
            const int y = (step * 7) % 280;
            switch (step % 40) {
            case 0:
                out += "(Operation " + std::to_string(step) + ": tool change)\nM5\nG0 Z15\nM6 T2\n";
                lines += 4;
                break;
            case 10:
                // G59 selects the offset set by G10 L2 P6 above. The closing G54 matters, as the
                // offset is modal and would otherwise hold for the strokes that follow.
                out += "G59\nG0 X12.5 Y8\nG1 Z2 F600\nG4 P0.5\nG0 Z10\nG54\n";
                lines += 6;
                break;
            case 20:
                out += "G90 G0 X" + std::to_string(x) + " Y" + std::to_string(y) + "\nN10 G1 Z1 F300\n";
                lines += 2;
                break;
            case 30:
                out += "G2 X" + std::to_string(x) + " Y" + std::to_string(y) + " I5 J0 F1500\n";
                out += "G3 X" + std::to_string(x + 4) + ".25 Y" + std::to_string(y) + " R2.125\n";
                lines += 2;
                break;
            default:
                out += "G1 X" + std::to_string(x) + ".5 Y" + std::to_string(y) + ".25 F2000\n";
                out += "G1 X" + std::to_string(x) + ".5 Y" + std::to_string(y) + ".25\n";  // a repeat
                lines += 2;
                break;
            }
            ++step;
        }
        return out;
    }();
    return text;
}

std::int64_t programLines()
{
    // Counts the real newlines rather than trusting kLines, once per process.
    static const auto count = static_cast<std::int64_t>(std::count(program().begin(), program().end(), '\n'));
    return count;
}

// The generator's feed: up to 10,000 lines per call.
void BM_CheckerOnProgram(benchmark::State &state)
{
    // Fetched before the loop so that building the text on first use is not timed.
    const std::string &text = program();
    for (auto _ : state) {
        // A new checker for each iteration, so no modal state carries over from the end of the
        // previous run.
        rv::gcode::GCodeChecker checker(rv::gcode::MachineProfile {}, rv::gcode::GCodeCheckerOptions {false});
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = start;
            // Each chunk ends just after a line feed, so no line is split between two calls. Here
            // that makes 100 full chunks and a last one of a single line.
            for (int n = 0; n < kChunkLines && end < text.size(); ++n) {
                const std::size_t newline = text.find('\n', end);
                end = newline == std::string::npos ? text.size() : newline + 1;
            }
            benchmark::DoNotOptimize(checker.process(std::string_view(text).substr(start, end - start)));
            start = end;
        }
        benchmark::DoNotOptimize(checker.finish());
    }
    state.SetItemsProcessed(state.iterations() * programLines());
}
BENCHMARK(BM_CheckerOnProgram)->Unit(benchmark::kMillisecond);

// The baseline: it only finds line ends and sums lengths, with the same item count as the
// checker's run, so the two rates compare directly.
void BM_PlainLineSplit(benchmark::State &state)
{
    const std::string_view text = program();
    for (auto _ : state) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t newline = text.find('\n', start);
            const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
            bytes += end - start;
            ++count;
            // Without a final line feed this would pass the size and still end the loop.
            start = end + 1;
        }
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * programLines());
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);

}  // namespace
