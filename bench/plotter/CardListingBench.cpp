#include <benchmark/benchmark.h>

#include "plotter/SdFilesModel.h"

namespace {

// 10,000 entries: 100 folders of 20 subfolders with 4 files each, names in
// reverse order so that every level really sorts; some dated, some plotted.
rv::plotter::SdFileEntryList nestedListing()
{
    rv::plotter::SdFileEntryList entries;
    const auto add = [&](const QString &path, int depth, bool isDirectory) {
        rv::plotter::SdFileEntry entry;
        entry.fullPath = path;
        entry.name = path.mid(path.lastIndexOf(u'/') + 1);
        entry.depth = depth;
        entry.isDirectory = isDirectory;
        entry.completed = !isDirectory && path.size() % 3 == 0;
        entries.append(entry);
    };
    for (int f = 99; f >= 0; --f) {
        const QString folder = QStringLiteral("job %1").arg(f, 3, 10, QChar(u'0'));
        add(folder, 0, true);
        for (int s = 19; s >= 0; --s) {
            const QString sub
                = folder + QStringLiteral("/2024-%1-01 part").arg(s % 12 + 1, 2, 10, QChar(u'0'));
            add(sub + QString::number(s), 1, true);
            for (int i = 3; i >= 0; --i)
                add(sub + QString::number(s) + QStringLiteral("/Layer %1.gcode").arg(i), 2, false);
        }
    }
    return entries;
}

// A new listing into the model, sorted in the given mode, with a folder open.
void BM_SetFilesSorted(benchmark::State &state)
{
    const rv::plotter::SdFileEntryList entries = nestedListing();
    rv::plotter::sdFilesModel model;
    model.setSortMode(static_cast<rv::plotter::sdFilesModel::SortMode>(state.range(0)));
    model.navigateTo(QStringLiteral("job 050"));
    for (auto _ : state) {
        model.setFiles(entries);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(std::to_string(entries.size()) + " entries");
}

}  // namespace

BENCHMARK(BM_SetFilesSorted)
    ->Arg(int(rv::plotter::sdFilesModel::SortMode::AsListed))
    ->Arg(int(rv::plotter::sdFilesModel::SortMode::NameAsc))
    ->Arg(int(rv::plotter::sdFilesModel::SortMode::DateNewest))
    ->Unit(benchmark::kMillisecond);
