#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "PictorineRunHelpers.h"
#include "imagetool/ComplexityEstimate.h"
#include "imagetool/PaperPresets.h"
#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineDetailTrace.h"
#include "imagetool/PictorineExport.h"
#include "rvtest/CommaLocale.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/SignalLog.h"

namespace {

using rv::imagetool::PictorineBackend;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(PictorineExportNames, OneDecimalUnlessTwoWidthsWouldShareAName)
{
    struct Case
    {
        QList<double> widths;
        QStringList labels;
    };
    const Case cases[] = {
        {{2, 5, 10}, {"2.0", "5.0", "10.0"}},
        {{0.7, 12}, {"0.7", "12.0"}},
        {{0.2, 0.24, 1}, {"0.20", "0.24", "1.0"}},
        {{0.2, 0.2004, 0.24}, {"0.2000", "0.2004", "0.2400"}},
        {{0.05}, {"0.1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        EXPECT_EQ(rv::imagetool::pictorine::brushWidthLabels(c.widths), c.labels);
    }
}

TEST(PictorineExportNames, FilesSitBesideTheChosenPath)
{
    EXPECT_EQ(rv::imagetool::pictorine::brushFilePaths("/out/cat.svg", {2, 10}),
        QStringList({"/out/cat_2.0mm.svg", "/out/cat_10.0mm.svg"}));
    EXPECT_EQ(rv::imagetool::pictorine::brushFilePaths("/out/cat", {2}), QStringList({"/out/cat_2.0mm.svg"}));
    EXPECT_EQ(rv::imagetool::pictorine::brushFilePaths("/out/cat.v1.SVG", {0.5}),
        QStringList({"/out/cat.v1_0.5mm.SVG"}));
}

using PictorineNumbersUnderACommaLocale = CommaLocale;

// File names and the texts other programs read keep the decimal point.
TEST_F(PictorineNumbersUnderACommaLocale, StayInTheCLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(rv::imagetool::pictorine::brushWidthLabels({0.7, 12}), QStringList({"0.7", "12.0"}));
    EXPECT_EQ(rv::imagetool::pictorine::paperPresetSize(QString::fromUtf8("ANSI A (Letter) - 8.5 × 11\"")),
        "215.9 x 279.4 mm");
    tracewright::Path path;
    path.points = {{12.3456, 7}, {1.5, 2}};
    path.stroke_width = 0.7;
    const QString layer = rv::imagetool::pictorine::detailTraceLayerText({path}, {216, 150, 6.3, 77.4});
    EXPECT_TRUE(layer.contains("translate(6.30 77.40)"));
    EXPECT_TRUE(layer.contains("d=\"M 12.346 7.000 L 1.500 2.000\""));
    EXPECT_TRUE(layer.contains("stroke-width=\"0.700\""));
    QLocale::setDefault(previous);
}

class PictorineExportFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(PictorineExportFiles, MultiBrushWritesEachWidthThenTheCombinedDrawing)
{
    const QMap<double, QString> brushes {
        {10.0, "<svg>10</svg>"}, {2.0, "<svg>2</svg>"}, {5.0, "<svg>5 ×</svg>"}};
    for (const QString name : {"cat.svg", "cat"}) {
        SCOPED_TRACE(name.toStdString());
        const QString chosen = dir.filePath(name);
        const rv::imagetool::pictorine::SvgExport written
            = rv::imagetool::pictorine::writeSvgExport(chosen, "<svg>all</svg>", brushes);
        EXPECT_TRUE(written.error.isEmpty());
        const QStringList expected {
            dir.filePath("cat_2.0mm.svg"), dir.filePath("cat_5.0mm.svg"), dir.filePath("cat_10.0mm.svg")};
        EXPECT_EQ(written.brushFiles, expected);
        EXPECT_EQ(contentOf(expected[1]), QString("<svg>5 ×</svg>").toUtf8());
        EXPECT_EQ(contentOf(chosen), "<svg>all</svg>");
    }
}

TEST_F(PictorineExportFiles, FailuresLeaveTheOldFileAndSaySo)
{
    const QString missingFolder = dir.filePath("missing/cat.svg");
    EXPECT_EQ(rv::imagetool::pictorine::writeSvgFile(missingFolder, "<svg/>"),
        "Failed to open file for writing: " + missingFolder);

    const QString target = dir.filePath("cat.svg");
    writePlain(target, "old drawing");
    {
        rv::test::FileSizeLimit limit(1024);
        EXPECT_EQ(rv::imagetool::pictorine::writeSvgFile(target, QString(4096, 'x')),
            "Failed to write file: " + target);
    }
    EXPECT_EQ(contentOf(target), "old drawing");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"cat.svg"}));

    // A per-width file that can't be written ends the export there, and the
    // error names the files that stand.
    const QString blocked = dir.filePath("dog_5.0mm.svg");
    ASSERT_TRUE(QDir().mkpath(blocked));
    const rv::imagetool::pictorine::SvgExport written
        = rv::imagetool::pictorine::writeSvgExport(dir.filePath("dog.svg"), "<svg/>",
            {{2.0, "<svg>2</svg>"}, {5.0, "<svg>5</svg>"}, {8.0, "<svg>8</svg>"}});
    EXPECT_EQ(written.error,
        "Failed to write file: " + blocked
            + "\n\n1 of the 4 files was saved before the export stopped: dog_2.0mm.svg");
    EXPECT_EQ(written.brushFiles, QStringList({dir.filePath("dog_2.0mm.svg")}));
    EXPECT_FALSE(QFile::exists(dir.filePath("dog_8.0mm.svg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("dog.svg")));

    // The combined drawing last.
    const QString combined = dir.filePath("owl.svg");
    ASSERT_TRUE(QDir().mkpath(combined));
    EXPECT_EQ(rv::imagetool::pictorine::writeSvgExport(combined, "<svg/>", {{2.0, "<svg/>"}, {5.0, "<svg/>"}})
                  .error,
        "Failed to write file: " + combined
            + "\n\n2 of the 3 files were saved before the export stopped: owl_2.0mm.svg, owl_5.0mm.svg");
}

// About 50 MB of drawing, the same in every process.
QString largeDrawing()
{
    QString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
    const QString line = "<path d=\"M 10.000 20.000 L 30.000 40.000 L 50.000 60.000\" stroke=\"#102030\"/>\n";
    svg.reserve(52'000'000);
    while (svg.size() < 50'000'000)
        svg += line;
    return svg + "</svg>\n";
}

// Run by the kill test in a child process of its own.
TEST(PictorineExportKill, ChildWritesLargeDrawing)
{
    const QString target = qEnvironmentVariable("RV_EXPORT_KILL_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the kill test's child";
    EXPECT_TRUE(rv::imagetool::pictorine::writeSvgExport(target, largeDrawing(), {}).error.isEmpty());
}

TEST_F(PictorineExportFiles, KilledExportLeavesTheOldOrTheWholeNewFile)
{
    const QString target = dir.filePath("drawing.svg");
    const QByteArray old = QByteArray("<svg>old</svg>\n").repeated(1000);
    const QByteArray newHash = QCryptographicHash::hash(largeDrawing().toUtf8(), QCryptographicHash::Sha1);
    writePlain(target, old);

    const auto startChild = [&](QProcess &child) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("RV_EXPORT_KILL_TARGET", target);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PictorineExportKill.*"});
        return child.waitForStarted();
    };

    // A child takes a few seconds to build and write the drawing: the kills
    // fall before, during and after the write.
    QRandomGenerator random(20261217);
    int replaced = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        QTest::qWait(int(random.bounded(200, 7000)));
        child.kill();  // SIGKILL
        child.waitForFinished();

        const QByteArray now = contentOf(target);
        if (now == old)
            continue;
        ++replaced;
        EXPECT_EQ(QCryptographicHash::hash(now, QCryptographicHash::Sha1), newHash) << "round " << round;
        writePlain(target, old);
    }
    RecordProperty("rounds_replaced", replaced);

    // Left alone, the child replaces the file with the whole new drawing.
    QProcess child;
    ASSERT_TRUE(startChild(child));
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(QCryptographicHash::hash(contentOf(target), QCryptographicHash::Sha1), newHash);
}

TEST(PictorinePaperPresets, LabelsAndIndexes)
{
    using rv::imagetool::pictorine::paperPresetSize;
    EXPECT_EQ(paperPresetSize(QString::fromUtf8("ISO A4 - 210 × 297 mm")), "210 x 297 mm");
    EXPECT_EQ(paperPresetSize(QString::fromUtf8("ANSI A (Letter) - 8.5 × 11\"")), "215.9 x 279.4 mm");
    EXPECT_EQ(paperPresetSize(QString::fromUtf8("Vistara max - 72 × 24\"")), "1828.8 x 609.6 mm");
    EXPECT_EQ(paperPresetSize("Custom"), "200 x 200 mm");
    EXPECT_EQ(paperPresetSize("ISO A4"), "");
    EXPECT_EQ(paperPresetSize("ISO A4 - 210 x 297 mm"), "");  // a plain x is not the label

    struct Case
    {
        int index;
        double width;
        double height;
    };
    const Case cases[] = {{0, 215.9, 279.4}, {1, 279.4, 431.8}, {4, 228.6, 304.8}, {10, 1828.8, 609.6},
        {11, 210.0, 297.0}, {15, 841.0, 1189.0}, {16, 215.9, 279.4}, {-1, 215.9, 279.4}, {99, 215.9, 279.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rv::imagetool::pictorine::paperPresetWidth(c.index), c.width);
        EXPECT_EQ(rv::imagetool::pictorine::paperPresetHeight(c.index), c.height);
    }
}

TEST(PictorineComplexity, EstimateOfA4)
{
    rv::imagetool::PictorineSettings settings;
    settings.paperWidthMM = 210;
    settings.paperHeightMM = 297;
    settings.paperMarginMM = 10;
    settings.strokeWidthMM = 4;
    rv::imagetool::pictorine::ComplexityEstimate estimate
        = rv::imagetool::pictorine::estimateComplexity(settings);
    EXPECT_EQ(estimate.gridWidth, 47);
    EXPECT_EQ(estimate.gridHeight, 69);
    EXPECT_EQ(estimate.totalCells, 3243);
    EXPECT_EQ(estimate.estimatedSeconds, 0);
    EXPECT_EQ(estimate.complexityLevel, "low");

    settings.renderMode = "paint-by-numbers-v5";
    settings.colorCount = 9;
    EXPECT_EQ(rv::imagetool::pictorine::estimateComplexity(settings).estimatedSeconds, 2);
    settings.renderMode = "paint-shades-v2";  // 2.0 + 1.0 with Hertzmann strokes
    EXPECT_EQ(rv::imagetool::pictorine::estimateComplexity(settings).estimatedSeconds, 2);
    settings.paintShadesUseFlowAlignedInfill = true;  // 3.5
    EXPECT_EQ(rv::imagetool::pictorine::estimateComplexity(settings).estimatedSeconds, 3);

    // Outside the setter's range the cell stays at a tenth of the stroke.
    settings.renderMode = "lines";
    settings.strokeOverlapMM = 0.95;
    EXPECT_EQ(rv::imagetool::pictorine::estimateComplexity(settings).gridWidth, 475);
}

TEST(PictorineComplexity, LevelsAndHugeGrids)
{
    for (const auto &[seconds, level] :
        {std::pair {9, "low"}, {10, "medium"}, {29, "medium"}, {30, "high"}, {119, "high"}, {120, "extreme"}})
        EXPECT_EQ(rv::imagetool::pictorine::complexityLevelFor(seconds), level) << seconds;

    // About 40,000 × 57,400 cells: past 32 bits, still positive and extreme.
    rv::imagetool::PictorineSettings settings;
    settings.paperWidthMM = 420;
    settings.paperHeightMM = 594;
    settings.paperMarginMM = 10;
    settings.strokeWidthMM = 0.1;
    settings.strokeOverlapMM = 0.9;
    const rv::imagetool::pictorine::ComplexityEstimate estimate
        = rv::imagetool::pictorine::estimateComplexity(settings);
    EXPECT_NEAR(estimate.gridWidth, 40000, 1);
    EXPECT_NEAR(estimate.gridHeight, 57400, 1);
    EXPECT_EQ(estimate.totalCells, estimate.gridWidth * estimate.gridHeight);
    EXPECT_EQ(estimate.estimatedSeconds, qint64(double(estimate.totalCells) * 0.0003));
    EXPECT_EQ(estimate.complexityLevel, "extreme");

    PictorineBackend backend;
    backend.setPaperWidthMM(420);
    backend.setPaperHeightMM(594);
    backend.setPaperMarginMM(10);
    backend.setStrokeWidthMM(0.1);
    backend.setStrokeOverlapMM(0.9);
    const QVariantMap grid = backend.getPixelGridInfo();
    EXPECT_EQ(
        grid["totalCells"].toLongLong(), qint64(grid["gridWidth"].toInt()) * grid["gridHeight"].toInt());
    EXPECT_GT(grid["totalCells"].toLongLong(), qint64(1) << 31);
    EXPECT_EQ(backend.estimateProcessingComplexity()["complexityLevel"], "extreme");
    EXPECT_EQ(backend.estimateProcessingComplexity()["totalCells"].toLongLong(), estimate.totalCells);
}

class PictorineBackendExport : public ::testing::Test
{
protected:
    void convert()
    {
        backend.loadImage(rv::test::writePicture(dir, rv::test::blockPicture(120, 90)));
        rv::test::RunLog log(&backend);
        backend.processImage();
        ASSERT_TRUE(rv::test::waitForRunEnd(log));
        ASSERT_FALSE(backend.svgOutput().isEmpty());
    }

    rv::test::MessageCapture capture;
    QTemporaryDir dir;
    PictorineBackend backend;
};

TEST_F(PictorineBackendExport, NothingToExport)
{
    QSignalSpy failed(&backend, &PictorineBackend::processingFailed);
    const QString path = dir.filePath("none.svg");
    backend.exportSVG(path);
    backend.exportSVGAndLoadInVantor(path);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0][0].toString(), "No SVG data to export");
    EXPECT_EQ(failed[1][0].toString(), "No SVG data to export");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PictorineBackendExport, OpenInVantorAfterTheFileReadsBack)
{
    convert();
    rv::test::SignalLog log(&backend);
    const QString path = dir.filePath("drawing.svg");
    backend.exportSVGAndLoadInVantor(path);
    EXPECT_EQ(
        log.entries().filter(QRegularExpression("^(svgExported|openInVantorRequested|processingFailed)")),
        QStringList({"svgExported(" + path + ")", "openInVantorRequested(" + path + ")"}));
    EXPECT_EQ(backend.statusMessage(), "SVG exported successfully");
    EXPECT_EQ(contentOf(path), backend.svgOutput().toUtf8());

    // A failed write reports its own text and no success.
    log.clear();
    const QString missing = dir.filePath("missing/drawing.svg");
    backend.exportSVGAndLoadInVantor(missing);
    backend.exportSVG(missing);
    EXPECT_EQ(
        log.entries().filter(QRegularExpression("^(svgExported|openInVantorRequested|processingFailed)")),
        QStringList({"processingFailed(Failed to open file for writing: " + missing + ")",
            "processingFailed(Failed to open file for writing: " + missing + ")"}));
}

TEST_F(PictorineBackendExport, ResetClearsTheImageAndOutputOnly)
{
    convert();
    backend.setColorCount(12);
    rv::test::SignalLog log(&backend);
    backend.reset();
    EXPECT_EQ(log.entries(),
        QStringList({"imagePathChanged()", "imageWidthChanged(0)", "imageHeightChanged(0)",
            "imageLoadedChanged(false)", "imagePreviewChanged()", "svgOutputChanged()",
            "statusMessageChanged(Ready to load an image)"}));
    EXPECT_TRUE(backend.imagePath().isEmpty());
    EXPECT_TRUE(backend.workingImage().isNull());
    EXPECT_EQ(backend.colorCount(), 12);
    EXPECT_TRUE(backend.hasValidDetailTraceCache());
}

}  // namespace
