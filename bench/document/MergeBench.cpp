// A data merge of one letter over 250 CSV rows against opening 250 separate
// letters: the time to the merge's first page, then per page shown for the
// first time (drawn by the text engine), shown again (read back from its
// cache file) and shown and generated, and per single open.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

#include "DocumentBenchSupport.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "settings/VersionManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"

using rv::document::svgConverter;

namespace {

constexpr int kRows = 250;
constexpr int kMachine = 1;

const QByteArray kLetter = "Dear {{name}},\n"
                           "thank you for your order number {{n}}. It leaves our workshop this week\n"
                           "and should reach you within a few days.\n"
                           "Kind regards,\nthe workshop\n";

QByteArray csvRows()
{
    QByteArray csv = "name,n\n";
    for (int row = 1; row <= kRows; ++row)
        csv += "Person " + QByteArray::number(row) + "," + QByteArray::number(1000 + row) + "\n";
    return csv;
}

// The letter of one row with its fields already filled in.
QByteArray filledLetter(int row)
{
    QByteArray text = kLetter;
    return text.replace("{{name}}", "Person " + QByteArray::number(row))
        .replace("{{n}}", QByteArray::number(1000 + row));
}

// A controller wired to a machine's built-in toolset, so pages can be generated.
struct Desk
{
    QTemporaryDir folder;
    rv::settings::JSettings settings;
    rv::settings::VersionManager versionManager;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    svgConverter converter {&live};
    QString letter = folder.filePath(QStringLiteral("letter.txt"));
    QStringList singles;
    bool ready = false;

    Desk()
    {
        rv::settings::savePlotterVersion(kMachine);
        versionManager.setSelectedMachine(rv::settings::Machine::MachineID(kMachine));
        library.setVersionManager(&versionManager);
        library.setSettings(&settings);
        if (!library.loadMachineDefaults(kMachine) || library.defaultGroupingModel()->numGroupings() == 0)
            return;
        library.setSelectedGroupingID(library.defaultGroupingModel()->getGroupingAt(0)->uuid().toString());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        converter.setVersionManager(&versionManager);

        const QString csv = folder.filePath(QStringLiteral("people.csv"));
        if (!docbench::writeFile(letter, kLetter) || !docbench::writeFile(csv, csvRows()))
            return;
        for (int row = 1; row <= kRows; ++row) {
            const QString path = folder.filePath(QStringLiteral("letter%1.txt").arg(row));
            if (!docbench::writeFile(path, filledLetter(row)))
                return;
            singles << path;
        }
        settings.setTextCsvFilePath(csv);
        settings.setTextDataRowStart(1);
        settings.setTextDataRowEnd(kRows);
        ready = true;
    }

    // The letter open with the merge off, as the user has it before merging.
    bool openLetter()
    {
        settings.setTextDataMergeEnabled(false);
        return converter.loadDocument(letter) && converter.documentMode() == svgConverter::SingleFile;
    }

    // Turning the merge on draws the letter with the first row; the merge
    // then makes the pages.
    bool merge()
    {
        settings.setTextDataMergeEnabled(true);
        converter.loadDocumentsFromMerge();
        return converter.documentMode() == svgConverter::MergeBatch && converter.fileCount() == kRows
            && converter.hasPlottableContent();
    }
};

Desk &desk()
{
    return docbench::runWide<Desk>();
}

// A merge made and every page shown once, for the runs over its pages.
bool mergedDesk(benchmark::State &state, bool everyPageShown)
{
    Desk &d = desk();
    if (!d.ready || !d.openLetter() || !d.merge()) {
        state.SkipWithError("the merge could not be built");
        return false;
    }
    if (everyPageShown) {
        for (int page = 1; page < kRows; ++page)
            d.converter.setActiveFileIndex(page);
        d.converter.setActiveFileIndex(0);
    }
    return true;
}

void BM_MergeToFirstPage(benchmark::State &state)
{
    Desk &d = desk();
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = d.ready && d.openLetter();
        state.ResumeTiming();
        if (!opened || !d.merge()) {
            state.SkipWithError("the merge could not be built");
            break;
        }
    }
    state.SetLabel("250 rows, page 0 drawn");
}
BENCHMARK(BM_MergeToFirstPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

// Each run shows the next page: one not drawn before, which the text engine
// renders, or one drawn before, which comes back from its cache file.
void BM_MergeShowPage(benchmark::State &state, bool drawnBefore)
{
    if (!mergedDesk(state, drawnBefore))
        return;
    int page = 0;
    for (auto _ : state)
        desk().converter.setActiveFileIndex(++page);
}
BENCHMARK_CAPTURE(BM_MergeShowPage, new, false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(kRows - 1);
BENCHMARK_CAPTURE(BM_MergeShowPage, parked, true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(kRows - 1);

// Each run shows the next page and writes its G-code program.
void BM_MergeShowAndGeneratePage(benchmark::State &state)
{
    if (!mergedDesk(state, false))
        return;
    svgConverter &converter = desk().converter;
    converter.fillUnassignedKeys(true);
    int page = 0;
    for (auto _ : state) {
        converter.setActiveFileIndex(++page % kRows);
        if (converter.convertSvg() != 0) {
            state.SkipWithError("a page was not generated");
            break;
        }
    }
}
BENCHMARK(BM_MergeShowAndGeneratePage)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(kRows);

// Each run opens the next of the 250 filled-in letters as a document of its own.
void BM_SingleOpen(benchmark::State &state)
{
    Desk &d = desk();
    if (!d.ready) {
        state.SkipWithError("the letters could not be written");
        return;
    }
    d.settings.setTextDataMergeEnabled(false);
    int row = 0;
    for (auto _ : state) {
        if (!d.converter.loadDocument(d.singles[row++ % kRows])) {
            state.SkipWithError("a letter did not open");
            break;
        }
    }
}
BENCHMARK(BM_SingleOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kRows);

}  // namespace
