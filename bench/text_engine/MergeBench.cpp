// Merging 10,000 CSV rows into a page of 40 fields, one row at a time as the
// engine's facade does it: parse the page, prepare, gather the row's values,
// put them in and serialise. items_per_second is rows per second.

#include "text_engine/CsvRowValues.h"
#include "text_engine/CsvTable.h"
#include "text_engine/Document.h"
#include "text_engine/Merge.h"

#include "FieldTable.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 10'000;
constexpr int kFields = 40;

const std::string &generatedCsv()
{
    // The lambda runs once per process and its stream closes on return, so the file is complete
    // before a caller gets the path.
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "bench_merge_10k.csv";
        std::ofstream out(file, std::ios::binary);
        writeFieldTable(out, kRows, kFields);
        return file.string();
    }();
    return path;
}

// Forty lines of text, every other field split over two tspans.
std::string page()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\">";
    for (int field = 0; field < kFields; ++field) {
        // Lines stand 7 units apart, from y 10 for field 0 to y 283 for field 39.
        const std::string y = std::to_string(10 + field * 7);
        if (field % 2 == 0) {
            svg += "<text x=\"10\" y=\"" + y + "\">Line " + std::to_string(field) + ": {{Field "
                + std::to_string(field) + "}}</text>";
        } else {
            // The placeholder opens in the first tspan and closes in the second, so for field 1
            // the name is split between "Field " and "1" in two elements.
            svg += "<text x=\"10\" y=\"" + y + "\"><tspan>Line {{[[= ]]Field </tspan><tspan>"
                + std::to_string(field) + "}} done</tspan></text>";
        }
    }
    return svg + "</svg>";
}

void BM_MergeRows(benchmark::State &state)
{
    const text_engine::CsvTable table(generatedCsv());
    // A table of another size would falsify the rows per second, so it ends the benchmark before
    // the loop.
    if (!table.isValid() || table.rowCount() != kRows) {
        state.SkipWithError(table.problem().c_str());
        return;
    }
    const std::string svg = page();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int row = 1; row <= kRows; ++row) {
            // The merge writes into the document, so each row needs its own parse. prepare has to
            // come before gatherRowValues, which takes the largest row offset from its analysis.
            text_engine::Document document = text_engine::Document::parse(svg);
            text_engine::Merge merge(document);
            const text_engine::MergeAnalysis analysis = merge.prepare();
            const text_engine::RowValues values
                = text_engine::gatherRowValues(merge.fields, table, row, analysis.maxRowOffset, true);
            if (!analysis.warnings.empty()
                || !text_engine::Merge::missingColumnWarning(merge.fields, values.values).empty()) {
                // SkipWithError does not leave a range-based loop by itself; the return does.
                state.SkipWithError("the page did not merge cleanly");
                return;
            }
            merge.applyValues(values.values);
            bytes += document.to_string().size();
        }
    }
    // Using the summed length keeps the serialisation from being dropped as unused work.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRows);
}
// One iteration is enough, as it already merges all 10,000 rows.
BENCHMARK(BM_MergeRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
