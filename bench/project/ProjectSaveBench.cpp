/*
 * Measures saving a project of 200 pages of about 1 MiB each, opening it again, and packing the
 * same source files with the zip tool for comparison. All three benchmarks share one set of files,
 * created on first use and kept until the process ends. Each reports the size of its archive, so
 * speed can be weighed against compression; saving and opening also report memory.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

#include "DocumentBenchSupport.h"
#include "ProjectStack.h"
#include "document/PageSnapshot.h"
#include "document/svgConverter.h"
#include "project/ProjectBundleWriter.h"
#include "tools/profiles/RvProfileManager.h"

using rv::document::PageSnapshot;

namespace {

constexpr int kPages = 200;
constexpr int kPageBytes = 1024 * 1024;

double peakResidentMegabytes()
{
    // On Linux ru_maxrss is in kilobytes and is the highest value since the process started. It
    // never falls, so it also covers earlier work such as creating the pages.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Path data with random coordinates: compresses about as well as real drawings.
QByteArray drawing(QRandomGenerator &random)
{
    QByteArray svg
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"200mm\"><path d=\"M0 0";
    // The last segment passes the limit by at most 16 bytes, so the 64 spare bytes prevent a
    // reallocation in the loop.
    svg.reserve(kPageBytes + 64);
    while (svg.size() < kPageBytes) {
        svg += " L";
        // Whole thousandths from 0 to 199.999, within the 200 mm page: 123456 becomes "123.456".
        svg += QByteArray::number(random.bounded(200000) / 1000.0, 'f', 3);
        svg += ' ';
        svg += QByteArray::number(random.bounded(200000) / 1000.0, 'f', 3);
    }
    return svg + "\"/></svg>";
}

struct Project
{
    QTemporaryDir folder;
    std::vector<std::unique_ptr<PageSnapshot>> pages;

    Project()
    {
        // The fixed seed gives the same files in every run, so sizes and times stay comparable.
        // One generator serves all pages, so their contents differ.
        QRandomGenerator random(42);
        QDir().mkpath(folder.filePath("sources"));
        for (int i = 0; i < kPages; ++i) {
            const QString path = folder.filePath(QStringLiteral("sources/page%1.svg").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(drawing(random)) < 0)
                std::abort();
            auto page = std::make_unique<PageSnapshot>();
            page->docId = QStringLiteral("doc-%1").arg(i);
            page->inputFile = path;
            pages.push_back(std::move(page));
        }
    }
};

// The benchmarks call this before their timed loops, which keeps the cost of writing some 200 MiB
// out of the results.
Project &project()
{
    static Project shared;
    return shared;
}

bool saveBundle(const QString &target)
{
    rv::tools::RvProfileManager profiles;
    rv::project::ProjectSaveData data;
    data.profileManager = &profiles;
    data.pages = &project().pages;
    QSaveFile file(target);
    rv::project::ProjectBundleWriter writer(&data);
    // A failed write skips the commit, and QSaveFile then leaves an existing target as it was.
    return writer.writeProjectBundle(&file) && file.commit();
}

void SaveProjectBundle(benchmark::State &state)
{
    Project &files = project();
    const QString target = files.folder.filePath("bench.rvsp");
    for (auto _ : state) {
        if (!saveBundle(target))
            state.SkipWithError("save failed");
    }
    state.counters["bundle_mb"] = static_cast<double>(QFile(target).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(SaveProjectBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first phase of opening the saved bundle, up to projectLoadReady: every
// page extracted, the settings compared. Dropping the pending project (and
// its 200 extracted files) is left out of the time.
void OpenProjectBundle(benchmark::State &state)
{
    Project &files = project();
    const QString bundle = files.folder.filePath("open.rvsp");
    // Saved under its own name and only once, so this benchmark also works when SaveProjectBundle
    // is filtered out.
    if (!QFile::exists(bundle) && !saveBundle(bundle)) {
        state.SkipWithError("save failed");
        return;
    }
    ProjectStack stack;
    rv::project::ProjectFileManager &manager = stack.manager;

    // Read once the stack exists, so the counter shows growth caused by opening. Resetting the
    // peak keeps an earlier save from hiding it.
    const double before = docbench::residentMb();
    docbench::resetPeakResident();
    for (auto _ : state) {
        // The page count is checked as well, so a bundle that opens with pages missing does not
        // pass as a fast result.
        if (!stack.prepareLoad(QUrl::fromLocalFile(bundle))
            || manager.pendingProject().snapshots.size() != kPages) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        // Drops the pending project so that the next iteration starts without one.
        manager.cancelProjectLoad();
        state.ResumeTiming();
    }
    state.counters["bundle_mb"] = static_cast<double>(QFile(bundle).size()) / (1024.0 * 1024.0);
    state.counters["peak_mb_above_start"] = docbench::peakResidentMb() - before;
}
BENCHMARK(OpenProjectBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline for saving: Info-ZIP run as a separate process, its start-up included in the time.
void InfoZipOfTheSameFiles(benchmark::State &state)
{
    Project &files = project();
    const QString target = files.folder.filePath("bench.zip");
    for (auto _ : state) {
        // zip updates an archive that already exists, so a leftover one would change the work
        // measured.
        QFile::remove(target);
        QProcess zip;
        // Lets zip take the relative name "sources", so no temporary path enters the archive.
        zip.setWorkingDirectory(files.folder.path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), target, QStringLiteral("sources")});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
    state.counters["bundle_mb"] = static_cast<double>(QFile(target).size()) / (1024.0 * 1024.0);
}
BENCHMARK(InfoZipOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
