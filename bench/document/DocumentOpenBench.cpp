/*
 * Measures the conversion of a drawing at two levels: processShapes alone on an image built in
 * memory, and loadDocument on a file written to a temporary folder. The first run counts
 * allocations through the replaced global operator new, the second adds up the time between stage
 * signals. Inputs are built before the timed loops, and one converter serves all iterations of a
 * run.
 */
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>

#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

// Every allocation of the process is counted, so a run can report how many
// its code under measurement made.
namespace {
// Atomic because any thread may allocate. The count never goes back, so a run takes the difference
// of two readings.
std::atomic<std::size_t> g_allocations {0};
}

// The standard array form calls this one, so new[] is counted too; direct calls to malloc are not.
void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure, so an empty request asks for one
    // byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// 100,000 shapes of one cubic segment each over 80 colours, 12 layers and
// 2,000 groups: groups pass the key cap, colours don't, so nothing asks.
std::shared_ptr<rvsvgcore::NSVGimage> largeImage(int shapes)
{
    auto *image = new rvsvgcore::NSVGimage {};
    image->width = 400.0f;
    image->height = 300.0f;
    image->flags = rvsvgcore::NSVG_FLAG_HAS_LAYERS;
    image->bounds[2] = 400.0f;
    image->bounds[3] = 300.0f;
    rvsvgcore::NSVGshape *last = nullptr;
    for (int i = 0; i < shapes; ++i) {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        shape->stroke.type = rvsvgcore::NSVG_PAINT_COLOR;
        // The top byte is full alpha. The largest step, 79, gives 0xFFED9E4F: no byte overflows
        // into the next, so the 80 colours stay distinct.
        shape->stroke.color = 0xFF000000u | std::uint32_t((i % 80) * 0x030201);
        shape->layerId = i % 12;
        shape->groupNumber = i % 2000;
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(4);
        // Four points as x, y pairs: shape 5 gets (5,6), (7,8), (9,10) and (11,12).
        for (int p = 0; p < 8; ++p)
            path->pts[p] = float(i % 400 + p);
        // The path is both head and tail of the shape's list. The shape itself is then appended:
        // the first becomes the image's head, later ones hang on the previous shape's next.
        shape->paths = shape->lastPath = path;
        (last ? last->next : image->shapes) = shape;
        shape->prev = last;
        last = shape;
    }
    image->shapeCount = shapes;
    return std::shared_ptr<rvsvgcore::NSVGimage>(image, rvsvgcore::nsvgDelete);
}

void BM_ProcessShapes(benchmark::State &state)
{
    const int shapes = int(state.range(0));
    const auto image = largeImage(shapes);
    rv::renderer::BezierGrouping live;
    svgConverter converter(&live);
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Read right around the call, so that the benchmark's own bookkeeping stays out of the
        // count.
        const std::size_t before = g_allocations.load();
        converter.processShapes(image, true);
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(live.curves.data());
    }
    state.SetItemsProcessed(state.iterations() * shapes);
    state.counters["allocations/run"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    // The rate scales with the iterations: 100,000 shapes at 50 ms a run show as 2,000,000 per
    // second.
    state.counters["shapes/s"]
        = benchmark::Counter(double(shapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessShapes)->Arg(100'000)->Unit(benchmark::kMillisecond);

// An SVG file of about 20 MB: straight and curved strokes in 60 colours.
QString writeLargeSvg(const QString &folder)
{
    const QString path = folder + QStringLiteral("/large.svg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"300mm\" "
               "viewBox=\"0 0 400 300\">\n");
    QByteArray line;
    for (int i = 0; file.size() < 20 * 1024 * 1024; ++i) {
        // The base 0x100000 keeps the colour at six hex digits; without it, i = 1 would give
        // 20304, which is no valid SVG colour.
        line = QByteArray("<path stroke=\"#") + QByteArray::number(0x100000 + (i % 60) * 0x020304, 16)
            + "\" fill=\"none\" d=\"M" + QByteArray::number(i % 400) + " " + QByteArray::number(i % 300)
            + " C10 20 30 40 " + QByteArray::number((i * 7) % 400) + " " + QByteArray::number((i * 3) % 300)
            + " L50 60 L70 80\"/>\n";
        file.write(line);
    }
    file.write("</svg>\n");
    return path;
}

// The whole open of a 20 MB drawing, with the time of each progress stage
// (stage waits included: they let the progress dialog repaint).
void BM_OpenLargeSvg(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = writeLargeSvg(folder.path());
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::document::LoadProgressHelper progress;
    svgConverter converter(&live);
    converter.setSettings(&settings);
    converter.setLoadProgressHelper(&progress);

    std::map<int, double> stageMs;
    QElapsedTimer stageClock;
    int stage = -1;
    QObject::connect(&progress, &rv::document::LoadProgressHelper::currentStageChanged, [&] {
        // The elapsed time belongs to the stage being left, so it is booked before stage takes the
        // new value. A stage that no further change follows is not booked.
        if (stage >= 0)
            stageMs[stage] += double(stageClock.nsecsElapsed()) / 1e6;
        stage = progress.currentStage();
        stageClock.restart();
    });
    for (auto _ : state) {
        // Marks that no stage is open, so the gap between two loads is not charged to the last
        // stage of the earlier one.
        stage = -1;
        if (!converter.loadDocument(path)) {
            state.SkipWithError("the drawing did not open");
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            break;
        }
    }
    const char *names[] = {"read", "text", "parse", "shapes", "sort", "display"};
    for (const auto &[index, ms] : stageMs) {
        // Stages without a name here are left out. The sums cover all iterations, so dividing
        // gives the mean per open.
        if (index >= 0 && index < 6)
            state.counters[std::string(names[index]) + " ms"] = ms / double(state.iterations());
    }
    state.SetLabel("20 MB");
}
BENCHMARK(BM_OpenLargeSvg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
