// Merging 1,000 CSV rows into a page of 40 fields through the engine, one
// call per row as the text bridge makes them: every call after the first
// finds the table in the engine's cache. With font preparation (the options
// form over the built-in fonts) and without (the plain overload).
// items_per_second is rows per second.

#include "text_engine/TextEngine.h"

#include "FieldTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 1'000;
constexpr int kFields = 40;

// A private folder holding the generated table, removed at exit.
const std::string &generatedCsv()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "bench_engine_merge_XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return std::string();
        static const std::filesystem::path owned = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(owned, ignored);
        });
        const std::string file = folder + "/rows.csv";
        std::ofstream out(file, std::ios::binary);
        writeFieldTable(out, kRows, kFields);
        return file;
    }();
    return path;
}

std::string page()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\">";
    for (int field = 0; field < kFields; ++field) {
        svg += "<text x=\"10\" y=\"" + std::to_string(10 + field * 7) + "\">Line " + std::to_string(field)
            + ": {{[[= ]]Field " + std::to_string(field) + "}}</text>";
    }
    return svg + "</svg>";
}

void mergeRows(benchmark::State &state, bool prepareFonts)
{
    const std::string &csv = generatedCsv();
    if (csv.empty()) {
        state.SkipWithError("could not create the table's folder");
        return;
    }
    text_engine::TextEngine engine {std::string(TEXT_ENGINE_SVG_FONTS_DIR)};
    const text_engine::RenderOptions options = text_engine::makeRenderOptions("HersheySans1", "");
    const std::string svg = page();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int row = 1; row <= kRows; ++row) {
            const text_engine::MergeResult result = prepareFonts
                ? engine.mergeCsvRow(svg, csv, row, true, options)
                : engine.mergeCsvRow(svg, csv, row, true);
            if (!result.warnings.empty()) {
                state.SkipWithError(result.warnings.front().message.c_str());
                return;
            }
            bytes += result.svg.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EngineMergeRows(benchmark::State &state)
{
    mergeRows(state, true);
}
BENCHMARK(BM_EngineMergeRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineMergeRowsWithoutFontPreparation(benchmark::State &state)
{
    mergeRows(state, false);
}
BENCHMARK(BM_EngineMergeRowsWithoutFontPreparation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
