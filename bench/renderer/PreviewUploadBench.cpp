// The page preview against a software SVG renderer, under an X server
// (xvfb-run -a -s "-screen 0 1280x800x24"): for 10k, 100k and 1M cubics, the
// upload plus the first frame that shows them, beside QSvgRenderer drawing
// the same SVG into a picture of the framebuffer's size. Milliseconds.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QSvgRenderer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>

#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"

namespace {

constexpr float kPaperWidth = 300.0f;
constexpr float kPaperHeight = 200.0f;
// The 300 by 200 mm page becomes 1200 by 800 pixels, for the window and for the QImage alike. Keep
// both on this constant, or the two benchmarks no longer fill the same number of pixels.
constexpr int kPixelsPerMM = 4;

// Looks only at whether DISPLAY is set; it does not contact the server.
bool haveDisplay()
{
    return std::getenv("DISPLAY") != nullptr;
}

// Seeded, so every run and both renderers see the same page.
std::vector<rv::renderer::CurveVertex> randomCubics(std::size_t count)
{
    // The engine is created anew on each call and the curves are filled in order, so equal counts
    // give equal pages, and the 10,000 cubics are also the first 10,000 of the larger pages.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> x(0.0f, kPaperWidth);
    std::uniform_real_distribution<float> y(0.0f, kPaperHeight);
    std::uniform_real_distribution<float> step(-4.0f, 4.0f);
    std::vector<rv::renderer::CurveVertex> curves(count);
    for (rv::renderer::CurveVertex &curve : curves) {
        // Braced initialisers are evaluated left to right, so x is drawn before y. Plain function
        // arguments would leave that order to the compiler.
        curve.controlPoint0 = {x(random), y(random)};
        // Each control point lies at most 4 mm per axis from the one before it, so a cubic ends
        // within 12 mm per axis of its start. One that starts at x = 298 may therefore leave the
        // 300 mm page.
        curve.controlPoint1 = {curve.controlPoint0.x + step(random), curve.controlPoint0.y + step(random)};
        curve.controlPoint2 = {curve.controlPoint1.x + step(random), curve.controlPoint1.y + step(random)};
        curve.controlPoint3 = {curve.controlPoint2.x + step(random), curve.controlPoint2.y + step(random)};
    }
    return curves;
}

QByteArray pointText(rv::renderer::CurvePoint p)
{
    // Fixed notation with three decimals keeps exponents out of the path data and rounds to a
    // thousandth of a millimetre.
    return QByteArray::number(p.x, 'f', 3) + ',' + QByteArray::number(p.y, 'f', 3);
}

// Paths of a thousand cubics each: QSvgRenderer truncates very long paths.
QByteArray svgOf(const std::vector<rv::renderer::CurveVertex> &curves)
{
    // The view box has one unit per millimetre, so curve coordinates go into the path data
    // unscaled.
    QByteArray svg
        = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='200mm' "
                            "viewBox='0 0 300 200'><g fill='none' stroke='black' stroke-width='0.25'>");
    // 64 bytes per cubic is an estimate that saves repeated reallocation; the array still grows if
    // the text runs longer.
    svg.reserve(static_cast<qsizetype>(curves.size()) * 64);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const rv::renderer::CurveVertex &c = curves[i];
        // Curve 0 opens the first path; curves 1000, 2000 and so on close the running path and
        // open the next, so 10,000 cubics give ten paths. The last path is closed after the loop,
        // which takes for granted that there is at least one curve.
        if (i % 1000 == 0)
            svg += i == 0 ? "<path d='" : "'/><path d='";
        // The cubics do not join up, so each one starts with its own move.
        svg += "M" + pointText(c.controlPoint0) + " C" + pointText(c.controlPoint1) + " "
            + pointText(c.controlPoint2) + " " + pointText(c.controlPoint3) + " ";
    }
    svg += QByteArrayLiteral("'/></g></svg>");
    return svg;
}

// Iterations are timed by hand, from marking the curves dirty until the window reports a swapped
// frame. Building the curves and showing the window stay outside the measurement.
void BM_PreviewUploadAndFirstFrame(benchmark::State &state)
{
    if (!haveDisplay()) {
        state.SkipWithError("needs an X server: run under xvfb-run");
        return;
    }
    // Qt Quick takes the graphics API only before the scene graph is initialised, so this comes
    // ahead of the window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow window;
    const int width = static_cast<int>(kPaperWidth) * kPixelsPerMM;
    const int height = static_cast<int>(kPaperHeight) * kPixelsPerMM;
    window.resize(width, height);
    rv::renderer::BezierGrouping grouping;
    auto *item = new rv::renderer::BezierRenderer(window.contentItem());
    item->setSize(QSizeF(width, height));
    item->setBezierGrouping(&grouping);
    item->setPaperWidth(kPaperWidth);
    item->setPaperHeight(kPaperHeight);
    item->setSvgScale(1.0f);

    grouping.curves = randomCubics(static_cast<std::size_t>(state.range(0)));
    grouping.colorCount = 1;
    grouping.resetEnabledBits();
    grouping.documentWidth = kPaperWidth;
    grouping.documentHeight = kPaperHeight;
    grouping.geometryCurrent = true;

    // Connected before show(), so that the first frames are noticed too.
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    // Settle the renderer (its first pass only initialises).
    for (int frame = 0; frame < 3; ++frame) {
        item->update();
        swapped.wait(10000);
    }

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Set again in each iteration; otherwise a later frame could be a mere redraw without the
        // upload.
        grouping.curvesDirty = true;
        item->update();
        // wait() runs the event loop, which lets the requested frame happen, and returns false
        // after 60 seconds without a swap.
        if (!swapped.wait(60000)) {
            state.SkipWithError("no frame was presented");
            break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Manual times are given in seconds; the benchmark's unit only changes how they are
        // reported.
        state.SetIterationTime(elapsed.count());
    }
    state.counters["cubics"] = static_cast<double>(state.range(0));
}
// Without UseManualTime the times set in the loop would be ignored. The count of three is fixed,
// so the library does not search for one.
BENCHMARK(BM_PreviewUploadAndFirstFrame)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The SVG is built and parsed before the loop, so the times cover clearing the picture and
// drawing, but no loading.
void BM_SvgRendererSamePage(benchmark::State &state)
{
    QSvgRenderer svg(svgOf(randomCubics(static_cast<std::size_t>(state.range(0)))));
    if (!svg.isValid()) {
        state.SkipWithError("the SVG did not load");
        return;
    }
    QImage picture(static_cast<int>(kPaperWidth) * kPixelsPerMM,
        static_cast<int>(kPaperHeight) * kPixelsPerMM, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Each pass starts from a blank picture; otherwise the antialiased strokes would build up
        // over the previous ones.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a target rectangle the drawing is stretched over the whole picture. Both have
        // the ratio 3:2, so nothing is distorted.
        svg.render(&painter);
        painter.end();
        // constBits() does not detach the image, as bits() might, so no copy enters the
        // measurement.
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["cubics"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SvgRendererSamePage)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// Qt needs its application object for the whole run, and gone before exit.
int main(int argc, char **argv)
{
    // Qt takes its own options out of argc and argv first, and the benchmark library then parses
    // what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
