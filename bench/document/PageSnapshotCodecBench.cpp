// Writing and reading the cache file of one large page (about 100 MB: half
// parsed image, half preview geometry), in MB/s, with the peak resident
// growth each adds over what the process held before.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <set>

#include "DocumentBenchSupport.h"
#include "document/PageSnapshot.h"
#include "document/PageSnapshotCodec.h"
#include "gcodecore/svg/SvgImage.h"
#include "renderer/BezierGrouping.h"

using rv::document::PageSnapshot;
using rv::document::PageSnapshotCodec;

namespace {

// Builds one synthetic page in memory and times PageSnapshotCodec writing it to a file and reading
// it back. The page is made once, in a static fixture, and the write and read benchmarks share
// both it and its file path. Each benchmark fetches the fixture before it takes its memory
// baseline, so the cost of building the page stays out of the reported peak growth. The file's
// size on disk gives the byte count behind the throughput.
constexpr int kShapes = 100'000;
constexpr int kSegmentsPerPath = 10;
constexpr int kCurves = 1'000'000;

std::shared_ptr<rvsvgcore::NSVGimage> largeImage()
{
    auto *image = new rvsvgcore::NSVGimage {};
    image->width = 400.0f;
    image->height = 300.0f;
    image->strokeColors = std::make_shared<std::set<int32_t>>();
    image->layerIds = std::make_shared<std::set<int32_t>>();
    image->groupNumbers = std::make_shared<std::set<int32_t>>();
    rvsvgcore::NSVGshape *last = nullptr;
    for (int i = 0; i < kShapes; ++i) {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        std::snprintf(shape->id, sizeof shape->id, "path%d", i);
        shape->stroke.type = rvsvgcore::NSVG_PAINT_COLOR;
        // The multiplier steps the three low bytes by 3, 2 and 1. At most that is 79 * 3 = 237, so
        // no byte carries into the next and the 80 colours stay distinct.
        shape->stroke.color = 0xFF000000u | std::uint32_t((i % 80) * 0x030201);
        shape->layerId = i % 12;
        shape->groupNumber = i % 2000;
        shape->visible = 1;
        shape->index = i;
        // One start point plus three points for each cubic segment: 1 + 3 * 10 = 31 points, stored
        // as 62 floats, which is why the loop below runs to 2 * npts.
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(1 + 3 * kSegmentsPerPath);
        for (int p = 0; p < 2 * path->npts; ++p)
            path->pts[p] = float((i + p) % 400);
        shape->paths = shape->lastPath = path;
        // Appends to a doubly linked list: the first shape becomes the image's head, and each
        // later one is hooked onto the next pointer of the shape before it.
        shape->prev = last;
        (last ? last->next : image->shapes) = shape;
        last = shape;
        // The set holds signed values, so a colour with its top bit set goes in as a negative
        // number: 0xFF030201 becomes -16580095.
        image->strokeColors->insert(std::int32_t(shape->stroke.color));
        image->layerIds->insert(shape->layerId);
        image->groupNumbers->insert(shape->groupNumber);
    }
    image->shapeCount = kShapes;
    // The deleter makes the last owner release the image through nsvgDelete instead of a plain
    // delete.
    return std::shared_ptr<rvsvgcore::NSVGimage>(image, rvsvgcore::nsvgDelete);
}

std::unique_ptr<PageSnapshot> largePage()
{
    auto page = std::make_unique<PageSnapshot>();
    page->image = largeImage();
    // These are pointers into the list that page->image owns, so they are valid only as long as
    // that image lives.
    for (rvsvgcore::NSVGshape *shape = page->image->shapes; shape; shape = shape->next)
        page->shapes.push_back(shape);
    page->grouping = std::make_unique<rv::renderer::BezierGrouping>();
    rv::renderer::BezierGrouping &grouping = *page->grouping;
    grouping.curves.resize(kCurves);
    for (int i = 0; i < kCurves; ++i) {
        rv::renderer::CurveVertex &vertex = grouping.curves[std::size_t(i)];
        vertex.controlPoint0 = {float(i % 400), float(i % 300)};
        vertex.controlPoint3 = {float((i + 7) % 400), float((i + 3) % 300)};
        vertex.color = std::uint32_t(i % 80);
        // Ten curves share a stroke, matching the ten segments per path: curve 25 belongs to
        // stroke 2, and the last curve, 999,999, to stroke 99,999, the last shape.
        vertex.strokeIndex = std::uint32_t(i / kSegmentsPerPath);
    }
    for (int i = 0; i < 80; ++i)
        grouping.colorIndexByKey.insert(std::uint32_t(i * 0x030201), i);
    for (int i = 0; i < 2000; ++i)
        grouping.groupIndexById.insert(i, i);
    grouping.colorCount = 80;
    grouping.groupCount = 2000;
    grouping.resetEnabledBits();
    return page;
}

struct Fixture
{
    QTemporaryDir folder;
    // Initialised from folder, which therefore has to be declared first.
    QString path = folder.filePath(QStringLiteral("page.bin"));
    std::unique_ptr<PageSnapshot> page = largePage();
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// Each run writes a new file (a page parked for the first time or changed);
// with rewrite set it writes over a file that already holds the page (a page
// parked again unchanged).
void BM_WriteLargePage(benchmark::State &state, bool rewrite)
{
    Fixture &f = fixture();
    docbench::resetPeakResident();
    const double before = docbench::residentMb();
    for (auto _ : state) {
        // The rewrite case leaves the file in place. Otherwise it is removed off the clock; the
        // first removal may find no file, so its result is ignored.
        if (!rewrite) {
            state.PauseTiming();
            QFile::remove(f.path);
            state.ResumeTiming();
        }
        if (!PageSnapshotCodec::write(*f.page, f.path)) {
            state.SkipWithError("the page was not written");
            break;
        }
    }
    const qint64 size = QFileInfo(f.path).size();
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_mb"] = double(size) / 1e6;
    state.counters["peak_growth_mb"] = docbench::peakResidentMb() - before;
}
BENCHMARK_CAPTURE(BM_WriteLargePage, new, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WriteLargePage, unchanged, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each run reads into a fresh page, as activating a parked page does.
void BM_ReadLargePage(benchmark::State &state)
{
    Fixture &f = fixture();
    // When this benchmark is run alone through a filter, no earlier one has left a file, so it is
    // written here, ahead of the memory baseline and the timing.
    if (!QFileInfo::exists(f.path) && !PageSnapshotCodec::write(*f.page, f.path)) {
        state.SkipWithError("the page was not written");
        return;
    }
    docbench::resetPeakResident();
    const double before = docbench::residentMb();
    for (auto _ : state) {
        // Declared inside the loop so that each read starts from an empty page and two pages read
        // back are never held at once. Releasing the page is therefore part of the measured time.
        PageSnapshot back;
        if (!PageSnapshotCodec::read(back, f.path)) {
            state.SkipWithError("the page was not read");
            break;
        }
        benchmark::DoNotOptimize(back.image.get());
    }
    const qint64 size = QFileInfo(f.path).size();
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_mb"] = double(size) / 1e6;
    state.counters["peak_growth_mb"] = docbench::peakResidentMb() - before;
}
BENCHMARK(BM_ReadLargePage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
