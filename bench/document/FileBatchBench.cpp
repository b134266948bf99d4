// A batch of 50 drawings: the time until the first page is shown, and the
// key extraction each further page costs.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "DocumentBenchSupport.h"
#include "document/ControllerConcerns.h"
#include "document/FileBatch.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

// Writes 50 generated SVG files to a temporary folder and opens them as one batch, three times
// over. Two clocks run beside the benchmark's own: one is read when the load progress first goes
// inactive during loadDocuments, the other times extractKeys for the later pages while the
// benchmark timer is paused. Their totals are divided by the run count to give the two counters.
constexpr int kFiles = 50;

// A drawing of about 2,000 strokes in 40 colours over 4 layers.
QByteArray drawing(int seed)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"200mm\" "
                     "viewBox=\"0 0 300 200\">\n";
    for (int layer = 0; layer < 4; ++layer) {
        svg += "<g id=\"layer" + QByteArray::number(layer) + "\">\n";
        for (int i = 0; i < 500; ++i) {
            // The seed shifts n by 31 per file, so the files differ in colours and coordinates.
            // Seed 1 starts at n = 31, which gives the colour 0x102030 + 31 * 0x030201 = 0x6d5e4f.
            // The base keeps the hex text at six digits, and the largest step, 39, gives 0x856e57
            // with no carry between channels.
            const int n = seed * 31 + layer * 500 + i;
            svg += "<path fill=\"none\" stroke=\"#" + QByteArray::number(0x102030 + (n % 40) * 0x030201, 16)
                + "\" d=\"M" + QByteArray::number(n % 300) + " " + QByteArray::number(n % 200)
                + " C10 20 30 40 " + QByteArray::number((n * 7) % 300) + " "
                + QByteArray::number((n * 3) % 200) + "\"/>\n";
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

// Returns the paths in page order, or an empty list as soon as one write fails, which the caller
// takes as its sign to stop.
QStringList writeBatch(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = folder + QStringLiteral("/page%1.svg").arg(i);
        if (!docbench::writeFile(path, drawing(i)))
            return {};
        paths << path;
    }
    return paths;
}

void BM_OpenFileBatch(benchmark::State &state)
{
    QTemporaryDir folder;
    const QStringList paths = writeBatch(folder.path());
    if (paths.isEmpty()) {
        state.SkipWithError("the drawings could not be written");
        return;
    }
    // The converter is handed the addresses of these three objects, so they are declared before it
    // and outlive it.
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::document::LoadProgressHelper progress;
    svgConverter converter(&live);
    converter.setSettings(&settings);
    converter.setLoadProgressHelper(&progress);

    // The progress display closes once the first page is loaded, before the other pages' keys.
    QElapsedTimer clock;
    double firstPageMs = 0;
    QObject::connect(&progress, &rv::document::LoadProgressHelper::activeChanged, [&] {
        if (!progress.active() && firstPageMs == 0)
            firstPageMs = double(clock.nsecsElapsed()) / 1e6;
    });
    double firstPageTotal = 0;
    double extractionTotal = 0;
    for (auto _ : state) {
        // Zero means "not recorded yet": the slot above keeps the first time the progress goes
        // inactive and ignores later ones until this reset.
        firstPageMs = 0;
        clock.start();
        if (!converter.loadDocuments(paths, {}, {})) {
            state.SkipWithError("the batch did not open");
            break;
        }
        firstPageTotal += firstPageMs;

        // The key extraction of one page on its own, measured on a page set back to empty.
        state.PauseTiming();
        QElapsedTimer extraction;
        extraction.start();
        // Page 0 is left out, so the sum covers 49 pages and is divided by fileCount() - 1.
        for (int j = 1; j < converter.fileCount(); ++j)
            ControllerConcerns::fileBatch(converter).extractKeys(j, nullptr);
        extractionTotal += double(extraction.nsecsElapsed()) / 1e6 / double(converter.fileCount() - 1);
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["first page ms"] = firstPageTotal / runs;
    state.counters["keys ms/file"] = extractionTotal / runs;
    state.SetLabel(QStringLiteral("%1 files").arg(kFiles).toStdString());
}
BENCHMARK(BM_OpenFileBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
