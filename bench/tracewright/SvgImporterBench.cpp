/*
 * Times SVGImporter on a large SVG text generated in memory, so no file reading is measured. The
 * text is built once, and throughput is reported in its bytes.
 */
#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <string>

#include "tracewright/svg/SVGImporter.h"

using namespace tracewright;

namespace {

// About 10 MB of the dialect: groups of forty curved paths in six colours.
const std::string &tenMegabyteDocument()
{
    static const std::string text = [] {
        std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:rivvel=\"http://tracewright.rivvel.dev/svg/draw\" rivvel:version=\"1\" "
                          "viewBox=\"0 0 594 841\"><title>Bench</title>\n";
        const char *colours[] = {"#1f75fe", "#ff0000", "#000000", "#00a550", "#ffaa1d", "#7851a9"};
        // The size is checked between groups, so the text ends slightly above 10 MiB with its last
        // group complete.
        for (int group = 0; out.size() < 10u * 1024 * 1024; ++group) {
            out += "<g stroke=\"" + std::string(colours[group % 6]) + "\" stroke-width=\"0.5\">\n";
            for (int i = 0; i < 40; ++i) {
                // Group 503 and i = 7 give "3.7". The text differs for each i, though "3.1" and
                // "3.10" are the same number.
                const std::string x = std::to_string(group % 500) + "." + std::to_string(i);
                // Mixes lines, cubic and quadratic curves and an arc, so each kind of segment is
                // parsed.
                out += "<path d=\"M " + x + " 10 C 20.5 30.25 40 50 " + x + " 70 L 80 90 Q 100 110 120 " + x
                    + " A 5 5 0 0 1 140 150\"/>\n";
            }
            out += "</g>\n";
        }
        out += "</svg>";
        return out;
    }();
    return text;
}

void BM_ImportTenMegabytes(benchmark::State &state)
{
    // Fetched before the loop to keep the generation out of the time.
    const std::string &text = tenMegabyteDocument();
    size_t paths = 0;
    for (auto _ : state) {
        const SVGImportResult result = SVGImporter().import_from_string(text, "", false);
        paths = result.paths.size();
        benchmark::DoNotOptimize(paths);
    }
    // Widened first, as 10 MB times a few hundred passes exceeds 32 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["paths"] = double(paths);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

}  // namespace

BENCHMARK(BM_ImportTenMegabytes)->Unit(benchmark::kMillisecond);
