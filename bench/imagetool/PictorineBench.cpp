#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineImage.h"

namespace {

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Smooth colour fields with a little grain, as in a photo.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(8));
            line[x] = qRgb(
                (x * 255 / width + grain) % 256, (y * 255 / height + grain) % 256, (x + y + grain) % 256);
        }
    }
    return image;
}

// A noisy photo at full quality: about 45 MB, under the 50 MB load limit.
const QString &largeJpeg()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("large.jpg"));
        QImageWriter writer(file, "jpeg");
        writer.setQuality(100);
        writer.write(noise(6000, 4200));
        return file;
    }();
    return path;
}

// What the preview timer sets off: the four adjustments on a 200-pixel-high
// source, then the PNG data URL.
void BM_RegeneratePreview(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    photo(300, 200).save(path);
    rv::imagetool::PictorineBackend backend;
    // Set before the load, so no preview timer starts (there is no event loop here).
    backend.setContrast(30);
    backend.setSaturationMultiplier(1.4);
    backend.setLightnessOffset(0.1);
    backend.setHueRotationDegrees(40.0);
    backend.loadImage(path);
    for (auto _ : state)
        QMetaObject::invokeMethod(&backend, "regeneratePreview", Qt::DirectConnection);
    state.counters["preview_bytes"] = double(backend.imagePreview().size());
}
BENCHMARK(BM_RegeneratePreview)->Unit(benchmark::kMillisecond);

void BM_LoadLargeJpegScaledWhileReading(benchmark::State &state)
{
    const QString path = largeJpeg();
    for (auto _ : state) {
        const QImage image = rv::imagetool::pictorine::readImageFile(path, [](const QString &) {});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1048576.0;
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_LoadLargeJpegScaledWhileReading)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same file decoded whole and scaled afterwards, for comparison (runs
// after the scaled read so its peak shows on its own line).
void BM_LoadLargeJpegScaledAfterReading(benchmark::State &state)
{
    const QString path = largeJpeg();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        const QSize reduced = rv::imagetool::pictorine::fitSize(image.size(), QSize(4096, 4096));
        image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_LoadLargeJpegScaledAfterReading)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
