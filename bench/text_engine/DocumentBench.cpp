// Parse plus serialisation of a 2 MB text document (groups of text elements
// with spans, styles and transforms, as the engine receives them), in MB/s.

#include "text_engine/Document.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr std::size_t kTargetBytes = 2u * 1024u * 1024u;

std::string textDocument()
{
    // The fixed seed makes repeated runs of one build parse the same document.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 2000);
    std::string text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">\n";
    // The size is tested only between groups, so the last group is completed and the document ends
    // a little above 2,097,152 bytes with its elements closed.
    for (int group = 0; text.size() < kTargetBytes; ++group) {
        text += "  <g id=\"g" + std::to_string(group) + "\" transform=\"translate("
            + std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)) + ")\">\n";
        for (int line = 0; line < 8; ++line) {
            text += "    <text x=\"" + std::to_string(coordinate(random)) + "\" y=\""
                + std::to_string(coordinate(random))
                + "\" style=\"font-family:'EMS Allure';font-size:12px;line-height:1.25\">Dear {{first name}},"
                  " <tspan font-weight=\"bold\">thank you</tspan> &amp; see you soon</text>\n";
        }
        text += "  </g>\n";
    }
    return text + "</svg>\n";
}

void parseAndSerialise(benchmark::State &state)
{
    const std::string source = textDocument();
    for (auto _ : state) {
        // The parsed document is a temporary, destroyed at the end of this statement, so the time
        // includes freeing it as well as parsing and writing.
        const std::string out = text_engine::Document::parse(source).to_string();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the input bytes once per round, not input plus output: 10 rounds over 2 MB count as
    // 20 MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(parseAndSerialise)->Unit(benchmark::kMillisecond);

}  // namespace
