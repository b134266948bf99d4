#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "PictorineRunHelpers.h"
#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineDetailTrace.h"
#include "rvtest/MessageCapture.h"

namespace {

using rv::imagetool::PictorineBackend;
using rv::imagetool::PictorineSettings;
using rv::test::RunLog;

tracewright::Path path(std::vector<tracewright::Point> points, tracewright::Color color, double width)
{
    tracewright::Path p;
    p.points = std::move(points);
    p.color = color;
    p.stroke_width = width;
    return p;
}

TEST(PictorineDetailLayer, PlacesTheLayerWhereTheContentLies)
{
    struct Case
    {
        const char *fillMode;
        const char *transform;
    };
    for (const Case &c :
        {Case {"shrinkToFit", "translate(6.30 77.40)"}, Case {"zoomToFill", "translate(6.30 6.30)"}}) {
        SCOPED_TRACE(c.fillMode);
        PictorineSettings settings;  // 228.6 × 304.8 mm, margin 6.3
        settings.fillMode = c.fillMode;
        const QString layer = rv::imagetool::pictorine::detailTraceLayerText(
            {}, rv::imagetool::contentPlacement(settings, 216, 150));
        EXPECT_EQ(layer,
            QStringLiteral(
                "<g id=\"detail_trace\" inkscape:groupmode=\"layer\" inkscape:label=\"Detail Trace\" "
                "transform=\"%1\">\n</g>\n")
                .arg(c.transform));
    }
}

TEST(PictorineDetailLayer, WritesEachDrawablePathInFixedPoint)
{
    const std::vector<tracewright::Path> paths {
        path({{12.3456, 7}, {20, 7.0004}, {21.5, 9.25}}, {255, 0, 16, 255}, 0.7),
        path({{5, 5}}, {0, 0, 0, 255}, 0.7),  // one point: counted elsewhere, never drawn
        path({{0, 0}, {1, 1}}, {0, 0, 0, 255}, 1.25),
    };
    const QString layer = rv::imagetool::pictorine::detailTraceLayerText(paths, {216, 150, 6.3, 77.4});
    EXPECT_EQ(layer,
        "<g id=\"detail_trace\" inkscape:groupmode=\"layer\" inkscape:label=\"Detail Trace\" "
        "transform=\"translate(6.30 77.40)\">\n"
        "  <path d=\"M 12.346 7.000 L 20.000 7.000 L 21.500 9.250\" stroke=\"#ff0010\" "
        "stroke-width=\"0.700\" "
        "fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "  <path d=\"M 0.000 0.000 L 1.000 1.000\" stroke=\"#000000\" stroke-width=\"1.250\" fill=\"none\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
        "</g>\n");
}

TEST(PictorineDetailLayer, GoesBeforeTheLastSvgEnd)
{
    EXPECT_EQ(rv::imagetool::pictorine::insertBeforeSvgEnd("<svg><svg></svg>x</svg>\n", "L"),
        "<svg><svg></svg>xL</svg>\n");
    EXPECT_EQ(rv::imagetool::pictorine::insertBeforeSvgEnd("<svg></SVG>", "L"), "<svg></SVG>");
}

TEST(PictorineDetailLayer, CacheImageKeepsEveryChannel)
{
    const tracewright::Image image {
        2, 2, {{1, 2, 3, 4}, {255, 0, 128, 255}, {9, 8, 7, 0}, {200, 100, 50, 60}}};
    const QImage cached = rv::imagetool::pictorine::toCacheImage(image);
    EXPECT_EQ(cached.format(), QImage::Format_ARGB32);
    EXPECT_EQ(cached.pixel(1, 0), qRgba(255, 0, 128, 255));
    EXPECT_EQ(cached.pixel(1, 1), qRgba(200, 100, 50, 60));
    const tracewright::Image back = rv::imagetool::pictorine::fromCacheImage(cached);
    ASSERT_EQ(back.pixels.size(), image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        EXPECT_EQ(back.pixels[i].r, image.pixels[i].r);
        EXPECT_EQ(back.pixels[i].a, image.pixels[i].a);
    }
}

class PictorineDetailOnly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = std::make_unique<PictorineBackend>();
        backend->loadImage(rv::test::writePicture(dir, rv::test::blockPicture(160, 120)));
        ASSERT_TRUE(runToEnd([&] { backend->processImage(); }));
        baseSvg = backend->svgOutput();
        ASSERT_FALSE(baseSvg.contains("detail_trace"));
    }

    bool runToEnd(const std::function<void()> &start)
    {
        log = std::make_unique<RunLog>(backend.get());
        start();
        return rv::test::waitForRunEnd(*log);
    }

    rv::test::MessageCapture capture;
    QTemporaryDir dir;
    std::unique_ptr<PictorineBackend> backend;
    std::unique_ptr<RunLog> log;
    QString baseSvg;
};

TEST_F(PictorineDetailOnly, NewObjectFallsBackToAFullRun)
{
    PictorineBackend fresh;
    EXPECT_FALSE(fresh.hasValidDetailTraceCache());
    RunLog freshLog(&fresh);
    fresh.processDetailTraceOnly();
    EXPECT_TRUE(capture.messages().contains("No valid cache - falling back to full processImage()"));
    EXPECT_EQ(freshLog.events, QStringList({"processingFailed(No image loaded)"}));
}

TEST_F(PictorineDetailOnly, EachRunReplacesTheLayerAndOffRestoresTheBase)
{
    ASSERT_TRUE(backend->hasValidDetailTraceCache());
    backend->setDetailTraceEnabled(true);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(runToEnd([&] { backend->processDetailTraceOnly(); }));
        EXPECT_EQ(log->events,
            QStringList({"isProcessingChanged(true)", "processingStarted", "svgOutputChanged",
                "isProcessingChanged(false)", "processingCompleted"}));
        const QString svg = backend->svgOutput();
        EXPECT_EQ(svg.count("<g id=\"detail_trace\""), 1);
        EXPECT_TRUE(svg.startsWith(baseSvg.left(baseSvg.lastIndexOf("</svg>"))));
        EXPECT_TRUE(QRegularExpression(R"(^Detail trace updated \(\d+ paths\)$)")
                        .match(backend->statusMessage())
                        .hasMatch());
        EXPECT_TRUE(log->statuses.contains("Generating detail trace paths..."));
        // A detail-only run shows no progress of its own.
        EXPECT_TRUE(log->progress.isEmpty());
        backend->setDetailTraceStrokeWidthMM(1.5);
    }

    backend->setDetailTraceEnabled(false);
    ASSERT_TRUE(runToEnd([&] { backend->processDetailTraceOnly(); }));
    EXPECT_EQ(backend->svgOutput(), baseSvg);
    EXPECT_EQ(backend->statusMessage(), "Detail trace removed");
}

TEST_F(PictorineDetailOnly, LoadingAndResetKeepTheCache)
{
    backend->loadImage(rv::test::writePicture(dir, rv::test::blockPicture(50, 80), "other.png"));
    EXPECT_TRUE(backend->hasValidDetailTraceCache());
    backend->reset();
    EXPECT_TRUE(backend->hasValidDetailTraceCache());
    EXPECT_TRUE(backend->svgOutput().isEmpty());

    // The kept base comes back without any image loaded.
    ASSERT_TRUE(runToEnd([&] { backend->processDetailTraceOnly(); }));
    EXPECT_EQ(backend->svgOutput(), baseSvg);

    backend->invalidateDetailTraceCache();
    EXPECT_FALSE(backend->hasValidDetailTraceCache());
}

TEST_F(PictorineDetailOnly, CacheDroppedBeforeTheTaskStartsFails)
{
    backend->setDetailTraceEnabled(true);
    const QString before = backend->svgOutput();
    log = std::make_unique<RunLog>(backend.get());
    {
        rv::test::PoolBlocker blocker;
        backend->processDetailTraceOnly();
        backend->invalidateDetailTraceCache();
    }
    ASSERT_TRUE(rv::test::waitForRunEnd(*log));
    EXPECT_EQ(
        log->events.last(), "processingFailed(Detail trace error: Cache became invalid during processing)");
    EXPECT_EQ(backend->statusMessage(), "Detail trace error: Cache became invalid during processing");
    EXPECT_EQ(backend->svgOutput(), before);
    EXPECT_FALSE(backend->isProcessing());
}

}  // namespace
