/*
 * Runs whole conversions through PictorineBackend and checks the SVG text and the files it
 * exports. The thread-count test starts this same executable twice per render mode, hands mode,
 * threading flag, picture and output path over in environment variables, and compares the files
 * the children write. The multi-brush tests convert in their own process and export into a
 * temporary directory. A conversion needs its settings and picture first, then a RunLog on the
 * backend, then processImage and a wait for the end signal.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PictorineRunHelpers.h"
#include "imagetool/PictorineBackend.h"
#include "rvtest/MessageCapture.h"
#include "tracewright/threading/ThreadPool.h"

namespace {

using rv::imagetool::PictorineBackend;

// The paper fits the picture at one pixel per millimetre.
void setUpDrawing(PictorineBackend &backend, const QString &mode)
{
    backend.setPaperWidthMM(220);
    backend.setPaperHeightMM(220);
    backend.setPaperMarginMM(10);
    backend.setPaletteMode("crayola");
    backend.setIncludeMetadata(false);
    backend.setRenderMode(mode);
}

// A file that can't be opened gives the same empty array as an empty file, so a caller comparing
// two results must also check that one has content.
QByteArray fileContentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Run by the determinism test in a child process, so that the library's
// pool can be given its shape before anything uses it.
TEST(PictorineModesChild, ConvertsOnce)
{
    const QString mode = qEnvironmentVariable("RV_MODES_CHILD_MODE");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the determinism test's child";
    tracewright::threading::set_single_threaded_mode(qEnvironmentVariable("RV_MODES_CHILD_SINGLE") == "1");
    rv::test::MessageCapture quiet;
    PictorineBackend backend;
    setUpDrawing(backend, mode);
    backend.loadImage(qEnvironmentVariable("RV_MODES_CHILD_PICTURE"));
    // Connected before processImage, so the run's first signals aren't lost.
    rv::test::RunLog log(&backend);
    backend.processImage();
    // Ten seconds below the parent's 290000 ms, which leaves the child time to report its own
    // timeout.
    ASSERT_TRUE(rv::test::waitForRunEnd(log, 280000));
    // The wait also succeeds for a cancelled or failed run, so the last event decides.
    ASSERT_EQ(log.events.last(), "processingCompleted");
    QFile out(qEnvironmentVariable("RV_MODES_CHILD_OUTPUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(backend.svgOutput().toUtf8());
}

// The parameter is the render mode. dir must stay declared before picture, whose initializer
// writes the PNG into it.
class PictorineModes : public ::testing::TestWithParam<const char *>
{
protected:
    QByteArray convertInChild(bool singleThreaded)
    {
        const QString output = dir.filePath(singleThreaded ? "single.svg" : "pooled.svg");
        QProcess child;
        // setProcessEnvironment replaces the whole environment, so the child's variables are added
        // to a copy of the current one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("RV_MODES_CHILD_MODE", GetParam());
        environment.insert("RV_MODES_CHILD_SINGLE", singleThreaded ? "1" : "0");
        environment.insert("RV_MODES_CHILD_PICTURE", picture);
        environment.insert("RV_MODES_CHILD_OUTPUT", output);
        child.setProcessEnvironment(environment);
        // Errors go straight to the parent's stderr, while stdout stays readable for the failure
        // text below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PictorineModesChild.*"});
        EXPECT_TRUE(child.waitForFinished(290000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().right(2000).toStdString();
        return fileContentOf(output);
    }

    QTemporaryDir dir;
    QString picture = rv::test::writePicture(dir, rv::test::detailedPicture(200, 200));
};

// With a fixed palette and no metadata the drawing doesn't depend on how
// many threads the library used.
TEST_P(PictorineModes, SameDrawingOnOneThreadAndOnThePool)
{
    const QByteArray single = convertInChild(true);
    const QByteArray pooled = convertInChild(false);
    // Two empty results would compare equal, so a failed pair of children must be caught first.
    ASSERT_FALSE(single.isEmpty());
    EXPECT_TRUE(single.contains("<path"));
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of two whole
    // drawings.
    EXPECT_TRUE(single == pooled) << "single " << single.size() << " bytes, pooled " << pooled.size()
                                  << " bytes";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PictorineModes,
    ::testing::Values("lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        // Test names can't contain dashes: "paint-shades-v2" becomes "paintshadesv2".
        QString name = QString::fromLatin1(info.param);
        return name.remove('-').toStdString();
    });

TEST(PictorineMultiBrush, ExportsEachWidthAndTheCombinedDrawing)
{
    rv::test::MessageCapture quiet;
    QTemporaryDir dir;
    PictorineBackend backend;
    setUpDrawing(backend, "paint-shades-v2");
    backend.setPaintShadesV2UseMultiBrush(true);
    backend.setPaintShadesV2MultiBrushSizes("10,5,2");
    backend.loadImage(rv::test::writePicture(dir, rv::test::detailedPicture(200, 200)));
    rv::test::RunLog log(&backend);
    backend.processImage();
    ASSERT_TRUE(rv::test::waitForRunEnd(log, 280000));
    ASSERT_EQ(log.events.last(), "processingCompleted");
    // The largest brush stops at its share of the paper, so more than one
    // width paints; every width used is exported.
    const QMap<double, QString> brushes = backend.brushSvgs();
    ASSERT_GE(brushes.size(), 2);
    for (double width : brushes.keys())
        EXPECT_TRUE(width == 2.0 || width == 5.0 || width == 10.0) << width;

    QSignalSpy exported(&backend, &PictorineBackend::svgExported);
    QSignalSpy perWidth(&backend, &PictorineBackend::multipleSvgsExported);
    const QString chosen = dir.filePath("cat.svg");
    backend.exportSVG(chosen);
    QStringList files;
    // QMap hands out its keys in ascending order, so the list runs from the narrowest width to the
    // widest, and its last file pairs with brushes.last(). Width 2 gives "cat_2.0mm.svg".
    for (double width : brushes.keys())
        files << dir.filePath(QStringLiteral("cat_%1mm.svg").arg(width, 0, 'f', 1));
    ASSERT_EQ(exported.size(), 1);
    ASSERT_EQ(perWidth.size(), 1);
    EXPECT_EQ(perWidth[0][0].toStringList(), files);
    // The extra one is the combined drawing at the chosen path: three widths make four files.
    EXPECT_EQ(backend.statusMessage(),
        QStringLiteral("Exported %1 SVG files for multi-brush mode").arg(files.size() + 1));
    EXPECT_EQ(fileContentOf(files.last()), brushes.last().toUtf8());
    EXPECT_EQ(fileContentOf(chosen), backend.svgOutput().toUtf8());
}

// One brush width is an ordinary drawing: no per-width files.
TEST(PictorineMultiBrush, SingleBrushRunKeepsNoPerWidthDrawings)
{
    rv::test::MessageCapture quiet;
    QTemporaryDir dir;
    PictorineBackend backend;
    setUpDrawing(backend, "paint-shades-v2");
    backend.loadImage(rv::test::writePicture(dir, rv::test::detailedPicture(120, 120)));
    rv::test::RunLog log(&backend);
    backend.processImage();
    ASSERT_TRUE(rv::test::waitForRunEnd(log, 280000));
    ASSERT_EQ(log.events.last(), "processingCompleted");
    EXPECT_TRUE(backend.brushSvgs().isEmpty());

    QSignalSpy perWidth(&backend, &PictorineBackend::multipleSvgsExported);
    backend.exportSVG(dir.filePath("single.svg"));
    EXPECT_EQ(perWidth.size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.svg"}), QStringList({"single.svg"}));
}

}  // namespace
