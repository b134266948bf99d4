// normalizeSvgRoot on the largest map the limits accept (2 MiB, 20,000
// elements) and on a drawing built mostly from use elements. Run one filter
// at a time to read the peak memory of that case.

#include "template/MarkupSanitizer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

constexpr const char *kSvgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">";

// 19,999 paths under the root, padded to exactly 2 MiB.
std::string largeMap()
{
    const std::size_t target = rv::tmpl::kObjectMarkupLimits.maxBytes;
    const std::string end = "</svg>";
    const int paths = static_cast<int>(rv::tmpl::kObjectMarkupLimits.maxElements) - 1;
    std::string text = kSvgStart;
    const std::size_t perPath = (target - text.size() - end.size()) / paths;
    for (int i = 0; i < paths; ++i) {
        std::string path = "<path d=\"M " + std::to_string(i % 1000) + " " + std::to_string(i / 20) + " l";
        const std::string close = "\" fill=\"none\" stroke=\"#000\"/>";
        while (path.size() + close.size() + 4 <= perPath)
            path += " 1 1";
        path.append(perPath - path.size() - close.size(), ' ');
        text += path + close;
    }
    text.append(target - text.size() - end.size(), ' ');
    return text + end;
}

// 500 uses of a group of 5 uses of a group of 5 paths: about 18,000 elements once expanded.
std::string useHeavy()
{
    std::string text = std::string(kSvgStart) + "<defs><g id=\"leaf\">";
    for (int i = 0; i < 5; ++i)
        text += "<path d=\"M 0 " + std::to_string(i) + " h 10\" stroke=\"#000\"/>";
    text += "</g><g id=\"mid\">";
    for (int i = 0; i < 5; ++i)
        text += "<use href=\"#leaf\" x=\"" + std::to_string(i * 12) + "\"/>";
    text += "</g></defs>";
    for (int i = 0; i < 500; ++i)
        text += "<use href=\"#mid\" y=\"" + std::to_string(i * 2) + "\"/>";
    return text + "</svg>";
}

void run(benchmark::State &state, const std::string &markup)
{
    for (auto _ : state) {
        const rv::tmpl::SanitizeResult result
            = rv::tmpl::normalizeSvgRoot(markup, "rv-obj-1", rv::tmpl::kObjectMarkupLimits);
        if (result.status != rv::tmpl::SanitizeStatus::Ok)
            state.SkipWithError(result.message.c_str());
        benchmark::DoNotOptimize(result.markup.data());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_NormalizeLargeMap(benchmark::State &state)
{
    static const std::string markup = largeMap();
    run(state, markup);
}

void BM_NormalizeUseHeavy(benchmark::State &state)
{
    static const std::string markup = useHeavy();
    run(state, markup);
}

}  // namespace

BENCHMARK(BM_NormalizeLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeUseHeavy)->Unit(benchmark::kMillisecond);
