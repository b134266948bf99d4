/*
 * Measures how long a saved 50-page project takes to be applied to the open document. The fixture
 * writes the drawings and one bundle to a temporary folder, and a single project stack then loads
 * that bundle again in each iteration. Every load has two steps: prepareLoad reads the bundle with
 * the clock paused, and applyProjectLoad puts the prepared project into effect with the clock
 * running.
 */
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ProjectStack.h"
#include "document/PageSnapshot.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "project/ProjectBundleWriter.h"
#include "tools/profiles/RvProfileManager.h"

using rv::document::PageSnapshot;
using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

constexpr int kPages = 50;

// A small drawing in three colours, so every page brings keys to assign.
QByteArray drawing(int page)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"150mm\" height=\"100mm\" viewBox=\"0 "
                     "0 150 100\">";
    const char *colours[] = {"#ff0000", "#00aa00", "#0000ff"};
    for (int line = 0; line < 30; ++line)
        svg += QByteArray("<path fill=\"none\" stroke=\"") + colours[line % 3] + "\" d=\"M"
            + QByteArray::number(line * 4) + " 5 L" + QByteArray::number(150 - line * 3) + ' '
            + QByteArray::number(10 + (line + page) % 80) + "\"/>";
    return svg + "</svg>";
}

// A saved 50-page file batch.
struct BatchBundle
{
    // Owns the sources and the bundle on disk, which are deleted with this object, so it must live
    // as long as anything loads from them.
    QTemporaryDir folder;
    QString path;

    BatchBundle()
    {
        std::vector<std::unique_ptr<PageSnapshot>> pages;
        QDir().mkpath(folder.filePath("sources"));
        for (int i = 0; i < kPages; ++i) {
            const QString source = folder.filePath(QStringLiteral("sources/page%1.svg").arg(i));
            QFile file(source);
            // A constructor has no benchmark state to report to, so a failed fixture ends the
            // process.
            if (!file.open(QIODevice::WriteOnly) || file.write(drawing(i)) < 0)
                std::abort();
            auto page = std::make_unique<PageSnapshot>();
            page->docId = QStringLiteral("doc-%1").arg(i);
            page->inputFile = source;
            // Gives each page its own scale, from 0.50 to 0.99.
            page->scale = 0.5f + 0.01f * float(i);
            pages.push_back(std::move(page));
        }
        rv::tools::RvProfileManager profiles;
        rv::project::ProjectSaveData data;
        // The save data holds plain pointers, so the profiles and the pages must outlive the
        // writer.
        data.profileManager = &profiles;
        data.pages = &pages;
        data.documentMode = 1;
        path = folder.filePath("batch.rvsp");
        QSaveFile file(path);
        rv::project::ProjectBundleWriter writer(&data);
        // QSaveFile puts the bundle under its final name only at commit, so both steps have to
        // succeed.
        if (!writer.writeProjectBundle(&file) || !file.commit())
            std::abort();
    }
};

// From applyProjectLoad to projectLoaded; reading the bundle beforehand is
// left out of the time.
void ApplyFileBatchProject(benchmark::State &state)
{
    // Declared before the stack and so destroyed after it; the files remain while the stack
    // exists.
    const BatchBundle bundle;
    ProjectStack stack;
    stack.profiles.loadProfiles();
    stack.manager.connectStateTracking();
    rv::project::ProjectFileManager &manager = stack.manager;
    svgConverter &converter = stack.converter;

    for (auto _ : state) {
        // Each apply needs a freshly prepared project, and preparing it is not part of the
        // measurement.
        state.PauseTiming();
        if (!stack.prepareLoad(QUrl::fromLocalFile(bundle.path))) {
            state.SkipWithError("prepare failed");
            break;
        }
        state.ResumeTiming();
        // The stack is reused, so the count also shows that a load replaces the pages of the one
        // before: appending would give 100 in the second iteration.
        if (!manager.applyProjectLoad(false) || converter.fileCount() != kPages) {
            state.SkipWithError("apply failed");
            break;
        }
    }
    state.counters["pages"] = kPages;
    // Runs after a failed iteration too, and while the stack is still alive.
    SessionCache::shutdown();
}
BENCHMARK(ApplyFileBatchProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
