// The handwriting client's write-back: N texts of one service font answered
// in one request, then written back run by run. nextRun walks the joined
// text from its start for every run, so the complexity column tells whether
// that stays near linear at document sizes.

#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/Scriptalizer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace text_engine;

namespace {

std::string fontFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "scriptalizer_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        // The temporary stream closes at the end of the statement, so the font is on disk before
        // the registry scans the folder. Its family name has to match the one in documentText.
        std::ofstream(pattern + "/BenchHand.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>Zareroz Ududadavuri</metadata><defs>"
               "<font horiz-adv-x=\"500\"><font-face font-family=\"Bench Hand\" units-per-em=\"1000\"/>"
               "<glyph unicode=\"a\" d=\"M0 0L1 1\"/></font></defs></svg>";
        return pattern;
    }();
    return folder;
}

std::string documentText(std::int64_t texts)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (std::int64_t i = 0; i < texts; ++i)
        svg += "<text font-family=\"Bench Hand\">Dear customer number " + std::to_string(i) + "</text>";
    return svg + "</svg>";
}

// Takes the place of the network: it ignores the url and the number, and wraps the InputText it
// was sent in a reply with status 200. A form without InputText makes at() throw.
HttpResponse echo(const std::string &, const std::map<std::string, std::string> &form, double)
{
    HttpResponse response;
    response.ok = true;
    response.status = 200;
    response.body = "<Status>OK</Status><OutputText>" + form.at("InputText") + "</OutputText>";
    return response;
}

void BM_WriteBack(benchmark::State &state)
{
    FontRegistry registry(fontFolder());
    registry.scan();
    RenderSettings settings;
    settings.script_url = "http://127.0.0.1/";
    Scriptalizer client(settings, registry);
    client.transport = echo;
    const std::string text = documentText(state.range(0));
    Document first = Document::parse(text);
    // This one call gives the client the answer that reapply later writes back. An error set
    // before the loop makes it run zero times, so no return is needed.
    if (!client.process(first).changed)
        state.SkipWithError("nothing was answered");
    for (auto _ : state) {
        state.PauseTiming();
        // reapply changes the document, so each iteration parses a new one off the clock. Its
        // destruction at the end of the body is timed.
        Document document = Document::parse(text);
        state.ResumeTiming();
        client.reapply(document);
        benchmark::DoNotOptimize(document);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// The sizes double, so linear growth doubles the time at each step, while quadratic growth would
// make it four times as long.
BENCHMARK(BM_WriteBack)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
