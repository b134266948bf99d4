#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "PeakMemory.h"
#include "imagetool/PictorineBackend.h"

namespace {

// A megapixel of soft colour fields with a few hard shapes, as in a photo.
const QString &megapixelPicture()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(1000, 1000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const bool disc = (x - 500) * (x - 500) + (y - 420) * (y - 420) < 200 * 200;
                line[x] = disc ? qRgb(200, 40 + y / 10, 30) : qRgb(x / 4, 120 + y / 8, 255 - x / 5);
            }
        }
        const QString file = dir.filePath(QStringLiteral("megapixel.png"));
        image.save(file);
        return file;
    }();
    return path;
}

// One conversion of the megapixel picture on a 1020 mm square paper. The
// GUI thread runs a 1 ms timer meanwhile; the longest gap between its ticks
// is how long the window would have stood still.
void convert(benchmark::State &state, const char *mode)
{
    double longestStallMs = 0.0;
    qint64 svgBytes = 0;
    bool failed = false;
    for (auto _ : state) {
        rv::imagetool::PictorineBackend backend;
        backend.setPaperWidthMM(1020);
        backend.setPaperHeightMM(1020);
        backend.setPaperMarginMM(10);
        backend.setIncludeMetadata(false);
        backend.setRenderMode(QString::fromLatin1(mode));
        backend.loadImage(megapixelPicture());

        QEventLoop loop;
        QObject::connect(
            &backend, &rv::imagetool::PictorineBackend::processingCompleted, &loop, &QEventLoop::quit);
        QObject::connect(&backend, &rv::imagetool::PictorineBackend::processingFailed, &loop, [&] {
            failed = true;
            loop.quit();
        });
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        backend.processImage();
        loop.exec();
        ticker.stop();
        svgBytes = backend.svgOutput().size();
    }
    if (failed)
        state.SkipWithError("the conversion failed");
    state.counters["peak_MB"] = peakResidentMegabytes();
    state.counters["gui_stall_ms"] = longestStallMs;
    state.counters["svg_chars"] = double(svgBytes);
}

void BM_ConvertLines(benchmark::State &state)
{
    convert(state, "lines");
}
void BM_ConvertPaintShapes(benchmark::State &state)
{
    convert(state, "paint-by-numbers-v5");
}
void BM_ConvertPaintShades(benchmark::State &state)
{
    convert(state, "paint-shades");
}
void BM_ConvertPaintShadesV2(benchmark::State &state)
{
    convert(state, "paint-shades-v2");
}

// "lines" aims under 2 s; the GUI thread aims to stall under 50 ms in every mode.
BENCHMARK(BM_ConvertLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertPaintShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertPaintShades)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertPaintShadesV2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The run reports through queued signals, so the benchmarks need an event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
