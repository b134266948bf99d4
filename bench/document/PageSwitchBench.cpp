// Showing another page of a 50-page store (park the shown page, read the
// next one back from its cache file) against parsing that page's file again.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

#include "DocumentBenchSupport.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

constexpr int kPages = 50;
constexpr int kShapesPerPage = 20'000;
constexpr int kSegmentsPerShape = 10;

// One page: 20,000 strokes of 10 line segments each in 40 colours.
QByteArray pageSvg(int page)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"300mm\" "
                     "viewBox=\"0 0 400 300\">\n";
    for (int i = 0; i < kShapesPerPage; ++i) {
        svg += "<path fill=\"none\" stroke=\"#"
            + QByteArray::number(0x100000 + ((i + page) % 40) * 0x030201, 16) + "\" d=\"M"
            + QByteArray::number(i % 390) + ' ' + QByteArray::number((i / 390) % 290);
        for (int s = 1; s <= kSegmentsPerShape; ++s)
            svg += " L" + QByteArray::number(i % 390 + s) + ' ' + QByteArray::number((i / 390 + s * 7) % 300);
        svg += "\"/>\n";
    }
    return svg + "</svg>\n";
}

struct Store
{
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    svgConverter converter {&live};
    QStringList paths;

    Store()
    {
        converter.setSettings(&settings);
        for (int p = 0; p < kPages; ++p) {
            const QString path = folder.filePath(QStringLiteral("page%1.svg").arg(p));
            if (!docbench::writeFile(path, pageSvg(p))
                || !converter.loadDocumentInternal(path, -1, 1, false, false, false))
                return;
            converter.snapshotCurrentDocument();
            paths << path;
        }
        converter.setActiveFileIndex(0);
        // Every page parked once, so a switch reads from the cache.
        for (int p = 1; p < kPages; ++p)
            converter.setActiveFileIndex(p);
    }
};

Store &store()
{
    return docbench::runWide<Store>();
}

// Runs show(page) over the pages in turn and reports the peak resident size
// the runs reached above where they started.
template <typename Show> void runOverPages(benchmark::State &state, Show show)
{
    Store &s = store();
    if (s.paths.size() != kPages) {
        state.SkipWithError("the store could not be built");
        return;
    }
    docbench::resetPeakResident();
    const double before = docbench::residentMb();
    int next = s.converter.activeFileIndex();
    for (auto _ : state) {
        next = (next + 1) % kPages;
        show(s, next);
        benchmark::DoNotOptimize(s.live.curves.data());
    }
    state.counters["peak MB above start"] = docbench::peakResidentMb() - before;
    state.counters["segments/page"] = double(kShapesPerPage * kSegmentsPerShape);
}

void BM_PageSwitch(benchmark::State &state)
{
    runOverPages(state, [](Store &s, int page) { s.converter.setActiveFileIndex(page); });
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same page made from its file: read, parse, shapes and placement.
void BM_ReparsePage(benchmark::State &state)
{
    runOverPages(state, [](Store &s, int page) {
        s.converter.loadDocumentInternal(s.paths[page], -1, 1, false, false, false);
    });
}
BENCHMARK(BM_ReparsePage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
