// The document walk without layout: 5,000 point texts handed to a callback
// that does nothing, and a chain of nested uses that expands until the copy
// budget stops it (peak_rss_kb is the process's peak resident memory).

#include "text_engine/Document.h"
#include "text_engine/DocumentTraverser.h"
#include "text_engine/FontRegistry.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace {

using namespace text_engine;

void noBlock(const TextLayoutConfig &, TextHandling, Element, const Matrix &, double) { }

std::string fiveThousandTexts()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\">";
    for (int i = 0; i < 5000; ++i) {
        svg += "<g><text x=\"10\" y=\"" + std::to_string(i) + "\" style=\"font-size:4px\">Line "
            + std::to_string(i) + " <tspan style=\"font-weight:bold\">of text</tspan> here</text></g>";
    }
    return svg + "</svg>";
}

// Every level uses the one below twice, so the unbounded copy count doubles
// per level, far past the budget.
std::string useChain()
{
    std::string defs = "<g id=\"l0\"><text>x</text></g>";
    for (int level = 1; level <= 24; ++level) {
        const std::string below = "#l" + std::to_string(level - 1);
        defs += "<g id=\"l" + std::to_string(level) + "\"><use href=\"" + below + "\"/><use href=\"" + below
            + "\"/></g>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs>" + defs + "</defs><use href=\"#l24\"/></svg>";
}

FontRegistry &emptyRegistry()
{
    static FontRegistry registry(std::filesystem::temp_directory_path().string() + "/no-fonts-here");
    return registry;
}

// Walks an untimed fresh copy of the source each iteration and hands the
// finished traverser to `read`.
template <class Read> void walkCopies(benchmark::State &state, const Document &source, Read read)
{
    for (auto _ : state) {
        state.PauseTiming();
        Document document = source;
        state.ResumeTiming();
        DocumentTraverser traverser(RenderSettings {}, emptyRegistry());
        traverser.traverse(document, noBlock);
        read(traverser);
    }
}

void BM_TraverseFiveThousandTexts(benchmark::State &state)
{
    const Document source = Document::parse(fiveThousandTexts());
    walkCopies(state, source,
        [](const DocumentTraverser &traverser) { benchmark::DoNotOptimize(traverser.removals.size()); });
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_TraverseFiveThousandTexts)->Unit(benchmark::kMillisecond);

void BM_UseChainAtTheBudget(benchmark::State &state)
{
    const Document source = Document::parse(useChain());
    std::int64_t copied = 0;
    walkCopies(
        state, source, [&copied](const DocumentTraverser &traverser) { copied = traverser.copied_elements; });
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["copied_elements"] = static_cast<double>(copied);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_UseChainAtTheBudget)->Unit(benchmark::kMillisecond);

}  // namespace
