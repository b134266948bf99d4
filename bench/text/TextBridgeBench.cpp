// One merge page per CSV row of a 1,000-row table: through the bridge
// (renderText with merge and preview merge on: merge check, CSV preview,
// row merge, render) and through the engine directly (row merge and render
// with the same options, alone and with the engine's merge check and CSV
// preview). The difference of the times per row is what the bridge adds. The bridge runs twice: with all
// 1,000 rows selected (its CSV preview then copies every row on each render) and with only the rendered row
// selected. items_per_second is rows per second.

#include "text/SharedEngine.h"
#include "text/TextRender.h"

#include "text_engine/TextEngine.h"

#include "FieldTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 1'000;
constexpr int kFields = 4;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// The application object, private user folders (no user settings file) and
// the generated table, for the whole run.
struct BenchEnvironment
{
    BenchEnvironment()
    {
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        app = std::make_unique<QCoreApplication>(argc, argv);
        qInstallMessageHandler(dropMessages);
        csvPath = folder.path().toStdString() + "/rows.csv";
        std::ofstream out(csvPath, std::ios::binary);
        writeFieldTable(out, kRows, kFields);
    }

    int argc = 1;
    char name[18] = "bench_text_bridge";
    char *argv[2] = {name, nullptr};
    QTemporaryDir folder;
    std::unique_ptr<QCoreApplication> app;
    std::string csvPath;
};

const BenchEnvironment &environment()
{
    static const BenchEnvironment env;
    return env;
}

std::string page()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"60mm\" "
                      "viewBox=\"0 0 100 60\">";
    for (int field = 0; field < kFields; ++field) {
        svg += "<text id=\"line" + std::to_string(field) + "\" x=\"5\" y=\"" + std::to_string(10 + field * 12)
            + "\" style=\"font-size:6px\">Line " + std::to_string(field) + ": {{Field "
            + std::to_string(field) + "}}</text>";
    }
    return svg + "</svg>";
}

rv::text::TextRenderRequest mergeRequest()
{
    rv::text::TextRenderRequest request;
    request.fontSelection = "HersheySans1";
    request.seed = 4242;
    request.dataMergeEnabled = true;
    request.previewMerge = true;
    request.csvPath = environment().csvPath;
    request.rowStart = 1;
    request.rowEnd = kRows;
    return request;
}

// range(0): 1 selects all rows and shows the page of the row, 0 selects
// only the row.
void BM_BridgeRenderRow(benchmark::State &state)
{
    const bool wholeRange = state.range(0) != 0;
    const std::string svg = page();
    rv::text::TextRenderRequest request = mergeRequest();
    // The engine is built, and the table read, before timing (as for the
    // direct calls).
    rv::text::renderText(svg, request, false);
    int row = 0;
    for (auto _ : state) {
        if (wholeRange) {
            request.previewPage = row % kRows + 1;
        } else {
            request.rowStart = request.rowEnd = row % kRows + 1;
        }
        rv::text::TextRenderResult result = rv::text::renderText(svg, request, false);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.svg.data());
        ++row;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BridgeRenderRow)->ArgName("wholeRange")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// range(0): 1 also runs the engine's merge check and the CSV preview of the
// row, as the bridge does with only the row selected.
void BM_DirectEngineRow(benchmark::State &state)
{
    const bool withChecks = state.range(0) != 0;
    const std::string svg = page();
    const rv::text::TextRenderRequest request = mergeRequest();
    const text_engine::RenderOptions mergeOptions = rv::text::makeRenderOptions(request);
    const text_engine::RenderOptions options = rv::text::engineRenderOptions(request, true, false);
    text_engine::TextEngine engine {std::string(TEXT_ENGINE_SVG_FONTS_DIR)};
    engine.render(engine.mergeCsvRow(svg, request.csvPath, 1, true, mergeOptions).svg, options);
    int row = 0;
    for (auto _ : state) {
        const int csvRow = row % kRows + 1;
        if (withChecks) {
            benchmark::DoNotOptimize(engine.mergePreflight(svg, request.csvPath, mergeOptions));
            benchmark::DoNotOptimize(
                engine.csvPreflight(request.csvPath, csvRow, csvRow, request.csvPreviewMargin));
        }
        const text_engine::MergeResult merged
            = engine.mergeCsvRow(svg, request.csvPath, csvRow, true, mergeOptions);
        text_engine::RenderResult result = engine.render(merged.svg, options);
        benchmark::DoNotOptimize(result.svg.data());
        ++row;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectEngineRow)->ArgName("withChecks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
