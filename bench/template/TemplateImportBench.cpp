// Importing a large ordinary drawing (about 5 MB of paths with 500 texts)
// into a template and writing the result as template SVG.

#include "template/TemplateSvgImport.h"
#include "template/TemplateSvgWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Every number derives from the loop counters, so each run imports the same bytes.
std::string largeDrawing()
{
    std::string svg
        = "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm' viewBox='0 0 210 297'>";
    // The size is tested before each path, so the text overshoots 5,000,000 bytes by no more than
    // one round.
    for (int i = 0; svg.size() < 5'000'000; ++i) {
        svg += "<path id='p" + std::to_string(i) + "' fill='none' stroke='#000' d='M";
        // Coordinate pairs after the first one in an M command are line ends, so each path is a
        // polyline of 40 points. For i = 0 and k = 1 the pair is "13.1 11".
        for (int k = 0; k < 40; ++k)
            svg += " " + std::to_string((i * 7 + k * 13) % 210) + "." + std::to_string(k % 10) + " "
                + std::to_string((i * 3 + k * 11) % 297);
        svg += "'/>\n";
        // Texts come with paths 0, 20, 40 and so on, the 500th with path 9980. A much smaller size
        // target would end the loop before that, and the benchmark's check for 500 boxes would
        // fail.
        if (i % 20 == 0 && i / 20 < 500)
            svg += "<text x='" + std::to_string(10 + i % 150) + "' y='" + std::to_string(20 + (i / 20) % 260)
                + "' font-size='4'><tspan sodipodi:role='line'>Line " + std::to_string(i)
                + "</tspan><tspan sodipodi:role='line'>second</tspan></text>\n";
    }
    return svg + "</svg>";
}

void BM_ImportAndWriteLargeDrawing(benchmark::State &state)
{
    const std::string drawing = largeDrawing();
    rv::tmpl::ImportOptions options;
    options.docId = "bench";
    options.defaultFontFamily = "EMSAllure";
    for (auto _ : state) {
        const rv::tmpl::ImportResult result = rv::tmpl::importTemplateSvg(drawing, options);
        if (!result.ok || result.model.boxes.size() != 500)
            state.SkipWithError("the drawing did not import with its 500 texts");
        benchmark::DoNotOptimize(rv::tmpl::templateModelToSvg(result.model));
    }
    // Counts the bytes of the source drawing, so the reported rate is input per second although
    // the time includes writing the template SVG.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing.size()));
}
BENCHMARK(BM_ImportAndWriteLargeDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
