// Showing another page of a 50-page store (park the shown page, read the
// next one back from its cache file) against parsing that page's file again.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

namespace {

constexpr int kPages = 50;
constexpr int kShapesPerPage = 20'000;
constexpr int kSegmentsPerShape = 10;

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble();
    }
    return 0.0;
}

// Starts a new peak of the resident size, so each run reports its own.
void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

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
    BezierGrouping live;
    JSettings settings;
    svgConverter converter {&live};
    QStringList paths;

    Store()
    {
        converter.setSettings(&settings);
        for (int p = 0; p < kPages; ++p) {
            const QString path = folder.filePath(QStringLiteral("page%1.svg").arg(p));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(pageSvg(p)) < 0)
                return;
            file.close();
            if (!converter.loadDocumentInternal(path, -1, 1, false, false, false))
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

std::unique_ptr<Store> g_store;

Store &store()
{
    if (!g_store)
        g_store = std::make_unique<Store>();
    return *g_store;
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
    resetPeakResident();
    const double before = statusKb("VmRSS:");
    int next = s.converter.activeFileIndex();
    for (auto _ : state) {
        next = (next + 1) % kPages;
        show(s, next);
        benchmark::DoNotOptimize(s.live.curves.data());
    }
    state.counters["peak MB above start"] = (statusKb("VmHWM:") - before) / 1024.0;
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

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "rivvel.svg.info=false");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor Bench"));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_store.reset();
    SessionCache::shutdown();
    return 0;
}
