// "Reload all files from disk" over a 50-page file batch, and the share of it
// spent matching the pages' keys afterwards.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "DocumentBenchSupport.h"
#include "document/ControllerConcerns.h"
#include "document/DocumentReload.h"
#include "document/KeyReconciliation.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

// Opens 50 generated layered pages as one file batch and times two things on it: a full
// reloadAllFiles, and the key reconciliation by itself. Both benchmarks get their batch through
// batch() and check its ready flag before timing. Nothing rewrites the files between runs, so
// every reload meets the same contents on disk.
constexpr int kPages = 50;
constexpr int kLayersPerPage = 12;
constexpr int kStrokesPerLayer = 200;

// What a reload logs per page would swamp the report.
[[maybe_unused]] const bool kQuiet
    = docbench::addLoggingRules("rivvel.svg.warning=false;rivvel.tools.warning=false");

// Named layers of strokes in a few colours.
QByteArray pageSvg(int page)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                     "width=\"300mm\" height=\"200mm\" viewBox=\"0 0 300 200\">\n";
    for (int layer = 0; layer < kLayersPerPage; ++layer) {
        svg += "<g inkscape:groupmode=\"layer\" inkscape:label=\"Layer " + QByteArray::number(layer)
            + "\">\n";
        // The page number shifts which of the 8 colours a stroke gets: stroke 0 is 0x100000 on
        // page 0 and 0x201010 on page 1. The shift repeats after 8 pages, so page 8 has the same
        // contents as page 0. The largest colour is 0x807070, so the hex text always has six
        // digits.
        for (int i = 0; i < kStrokesPerLayer; ++i)
            svg += "<path fill=\"none\" stroke=\"#"
                + QByteArray::number(0x100000 + ((i + page) % 8) * 0x101010, 16) + "\" d=\"M"
                + QByteArray::number(i % 290) + ' ' + QByteArray::number(layer * 15) + " L"
                + QByteArray::number(i % 290 + 8) + ' ' + QByteArray::number(layer * 15 + 9) + "\"/>\n";
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

struct Batch
{
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    // Declared after the objects whose addresses it is given, so it is destroyed before them.
    svgConverter converter {&live};
    bool ready = false;

    Batch()
    {
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        QStringList paths;
        for (int p = 0; p < kPages; ++p) {
            const QString path = folder.filePath(QStringLiteral("page%1.svg").arg(p));
            // A constructor has no result to return, so a failed write just leaves ready false,
            // and the benchmarks turn that into a skip with an error.
            if (!docbench::writeFile(path, pageSvg(p)))
                return;
            paths << path;
        }
        // Chosen before the load so that layer grouping is already in force when the pages are
        // opened; each page brings 12 named layers.
        converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
        converter.loadDocuments(paths);
        // Both the page count and the mode must match, so a partly opened batch is not measured.
        ready = converter.fileCount() == kPages && converter.documentMode() == svgConverter::FileBatch;
    }
};

Batch &batch()
{
    return docbench::runWide<Batch>();
}

void BM_ReloadAllFiles(benchmark::State &state)
{
    Batch &b = batch();
    if (!b.ready) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    for (auto _ : state)
        b.converter.reloadAllFiles();
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_ReloadAllFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The matching of keys a reload ends with, on its own.
void BM_ReconcileKeys(benchmark::State &state)
{
    Batch &b = batch();
    if (!b.ready) {
        state.SkipWithError("the batch could not be opened");
        return;
    }
    // The state of all 50 pages is captured once, before the loop, so the capture is not timed and
    // every run reconciles against the same list.
    QList<svgConverter::KeptPageState> kept;
    for (int p = 0; p < kPages; ++p)
        kept << b.converter.documentReload().capturePageState(p);
    for (auto _ : state)
        ControllerConcerns::keyReconciliation(b.converter).reconcile(kept);
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_ReconcileKeys)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
