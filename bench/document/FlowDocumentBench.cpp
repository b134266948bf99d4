// Flowed text over the real text engine: completing a flow-merge matrix at
// the 2500-cell budget before a generation, one idle background step, and the
// flow text of a document on a cache hit and a miss.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "DocumentBenchSupport.h"
#include "document/ControllerConcerns.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

// What the flowed pages log would swamp the report.
[[maybe_unused]] const bool kQuiet = docbench::addLoggingRules("rivvel.*.info=false;rivvel.*.warning=false");

QByteArray words(int n)
{
    static const char *const pool[]
        = {"amber", "basil", "cedar", "delta", "ember", "fjord", "grove", "heron"};
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray(i ? " " : "") + pool[i % 8];
    return text + '\n';
}

// A controller on small pages (a few dozen words each) with one text document open.
struct Flow
{
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    svgConverter converter {&live};

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        // A file not written fails the open that reads it.
        docbench::writeFile(path, bytes);
        return path;
    }

    // documents: 0 for one flow document, else a flow merge of that many rows.
    bool open(int documents, int wordCount)
    {
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        settings.setPaperX(100.0f);
        settings.setPaperY(70.0f);
        settings.setTextOverflow(4);
        settings.setTextDataMergeEnabled(false);
        if (documents > 0) {
            QByteArray csv = "name,n\n";
            for (int row = 1; row <= documents; ++row)
                csv += "Person" + QByteArray::number(row) + ',' + QByteArray::number(row) + '\n';
            settings.setTextCsvFilePath(write(QStringLiteral("people.csv"), csv));
            settings.setTextDataRowStart(1);
            settings.setTextDataRowEnd(documents);
            settings.setTextDataMergeEnabled(true);
            settings.setTextPreviewMerge(false);
        }
        const QByteArray text = documents > 0 ? "Dear {{name}}, " + words(wordCount) : words(wordCount);
        if (!converter.loadDocument(write(QStringLiteral("letter.txt"), text)))
            return false;
        return converter.documentMode()
            == (documents > 0 ? svgConverter::FlowMerge : svgConverter::FlowDocument);
    }
};

// 25 documents of 100 pages: every cell of the budget rendered from merged text.
void BM_CompleteMatrixAtCellBudget(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Flow flow;
        const bool opened = flow.open(25, 6000);
        docbench::resetPeakResident();
        const double before = docbench::residentMb();
        state.ResumeTiming();
        if (!opened || !flow.converter.completeMatrixForGenerate()) {
            state.SkipWithError("the matrix could not be completed");
            return;
        }
        state.PauseTiming();
        state.counters["cells"] = flow.converter.fileCount();
        state.counters["peak MB above start"] = docbench::peakResidentMb() - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompleteMatrixAtCellBudget)->Unit(benchmark::kSecond)->Iterations(1);

// One idle step: discover the next page of a long document, park it.
void BM_BackgroundStep(benchmark::State &state)
{
    Flow flow;
    if (!flow.open(0, 2500)) {
        state.SkipWithError("the document could not be opened");
        return;
    }
    for (auto _ : state) {
        if (!ControllerConcerns::flowBackground(flow.converter).step()) {
            state.PauseTiming();
            ControllerConcerns::flowPagination(flow.converter).rebuildDocumentTable(0, 0);
            state.ResumeTiming();
        }
    }
    state.counters["pages"] = flow.converter.fileCount();
}
BENCHMARK(BM_BackgroundStep)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_FlowDocumentTextHit(benchmark::State &state)
{
    Flow flow;
    if (!flow.open(0, 2500)) {
        state.SkipWithError("the document could not be opened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ControllerConcerns::flowPagination(flow.converter).documentText(0));
}
BENCHMARK(BM_FlowDocumentTextHit)->Unit(benchmark::kMicrosecond);

void BM_FlowDocumentTextMiss(benchmark::State &state)
{
    Flow flow;
    if (!flow.open(0, 2500)) {
        state.SkipWithError("the document could not be opened");
        return;
    }
    for (auto _ : state) {
        flow.converter.flowTexts().cache().clear();
        benchmark::DoNotOptimize(ControllerConcerns::flowPagination(flow.converter).documentText(0));
    }
}
BENCHMARK(BM_FlowDocumentTextMiss)->Unit(benchmark::kMicrosecond);

}  // namespace
