// Per-file setup sheets of a 100-page file batch: the whole run, in seconds.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include "DocumentBenchSupport.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

// Writes 100 one-line SVG files, opens them as a batch and times a single savePerFilePDFs call
// over all of them. Only that call is inside the timed loop; writing and loading the files come
// before it. The sheets go to a subfolder of the temporary folder and are counted there
// afterwards.
constexpr int kPages = 100;

void BM_PerFileSetupSheets(benchmark::State &state)
{
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < kPages; ++i) {
        const QString path = folder.filePath(QStringLiteral("page%1.svg").arg(i));
        // The line's end moves with the page, from x = 10 on page 0 to x = 109 on page 99, so no
        // two files are alike.
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\">"
                               "<path d=\"M1 1 H"
            + QByteArray::number(10 + i) + "\" stroke=\"#000\"/></svg>";
        if (!docbench::writeFile(path, svg)) {
            state.SkipWithError("the drawings could not be written");
            return;
        }
        paths << path;
    }
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    svgConverter converter(&live);
    converter.setSettings(&settings);
    converter.loadDocuments(paths);
    // The page count decides whether the load worked, and a batch of another size is not timed.
    if (converter.fileCount() != kPages) {
        state.SkipWithError("the batch did not open");
        return;
    }
    const QString sheets = folder.filePath("sheets");
    QDir().mkpath(sheets);

    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(converter.savePerFilePDFs(QUrl::fromLocalFile(sheets).toString()));
        // Overwritten by each run, not summed, which suits the single iteration registered below.
        seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    state.counters["run_s"] = seconds;
    state.counters["sheets"] = double(QDir(sheets).entryList({"*_setup.pdf"}).size());
}
BENCHMARK(BM_PerFileSetupSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
