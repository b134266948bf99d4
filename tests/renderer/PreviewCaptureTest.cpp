// The document controller's preview picture: encoding, loading from a file,
// and capturing the page preview for real under the test command's X server.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

#include "PreviewScene.h"
#include "document/ControllerConcerns.h"
#include "document/PreviewPicture.h"
#include "document/ToolSummary.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/MessageCapture.h"
#include "settings/JSettings.h"

using rv::document::ControllerConcerns;
using rv::document::PreviewPicture;
using rv::document::svgConverter;

using rv::test::fillGrouping;
using rv::test::lineCurve;
using rv::test::PreviewScene;

namespace {

// Undoes the controller's encoding so a test can look at the picture itself. Text that does not
// hold a readable picture gives a null image, whose size is 0x0, so the size comparisons below
// fail instead of crashing.
QImage decoded(const QString &base64)
{
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    return reader.read();
}

// A new QImage has uninitialised pixels, hence the fill. Only the size matters to the callers, so
// they leave the colour at its default.
QImage filled(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Inside this namespace the fixture hides the document class of the same name that the using
// declaration above brings in. The tests reach that class through converter.previewPicture().
class PreviewPicture : public ::testing::Test
{
protected:
    // The order of these members matters: the converter takes the grouping's address and the spy
    // connects to the converter, so each must be built after the one it refers to and destroyed
    // before it.
    rv::renderer::BezierGrouping grouping;
    svgConverter converter {&grouping};
    QSignalSpy changed {&converter, &svgConverter::previewImageBase64Changed};
};

TEST_F(PreviewPicture, TallPicturesShrinkToFourHundredEightyPixels)
{
    const struct
    {
        // Only the height is limited: 960 is twice 480, so 1200x960 halves to 600x480. A height of
        // exactly 480 stays as it is however wide the picture, and a small picture is not
        // enlarged.
        QSize in, stored;
    } cases[] = {{{1200, 960}, {600, 480}}, {{800, 480}, {800, 480}}, {{30, 20}, {30, 20}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.width() << "x" << c.in.height());
        changed.clear();
        converter.encodePreviewImage(filled(c.in.width(), c.in.height()));
        // One encoding gives exactly one signal. The fatal check also guards the at(0) below,
        // which needs a recorded signal.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), converter.previewPicture().base64());
        EXPECT_TRUE(converter.previewPicture().hasPicture());
        EXPECT_EQ(decoded(converter.previewPicture().base64()).size(), c.stored);
    }
}

TEST_F(PreviewPicture, NullPictureAndClearingChangeNothingVisible)
{
    converter.encodePreviewImage(filled(40, 30));
    const QString stored = converter.previewPicture().base64();
    changed.clear();

    // A null image is ignored: the earlier picture stays stored and no signal goes out.
    converter.encodePreviewImage(QImage());
    EXPECT_EQ(converter.previewPicture().base64(), stored);
    EXPECT_TRUE(changed.isEmpty());

    // Clearing empties the stored text silently, so a listener that relies on the signal hears
    // nothing of it.
    converter.clearPreviewImage();
    EXPECT_TRUE(converter.previewPicture().base64().isEmpty());
    EXPECT_FALSE(converter.previewPicture().hasPicture());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(PreviewPicture, LoadedFilesAreRemovedOnlyFromOurTemporaryFolder)
{
    QTemporaryDir ours;
    QTemporaryDir users;
    // Only the first folder is declared as the temporary one. The second stands for any place
    // where the user keeps files, and whether a loaded file is deleted depends on which of the two
    // it lies in.
    converter.previewPicture().setTempFolder(ours.path());
    const QString temporary = ours.filePath(QStringLiteral("capture.png"));
    const QString usersPicture = users.filePath(QStringLiteral("artwork.png"));
    const QString text = users.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(filled(64, 32).save(temporary));
    ASSERT_TRUE(filled(48, 16).save(usersPicture));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    // This call passes a file URL and the next one a plain path; the loader takes both forms.
    converter.loadAndEncodePreviewImage(QUrl::fromLocalFile(temporary).toString());
    EXPECT_EQ(decoded(converter.previewPicture().base64()).size(), QSize(64, 32));
    EXPECT_FALSE(QFile::exists(temporary));

    converter.loadAndEncodePreviewImage(usersPicture);
    EXPECT_EQ(decoded(converter.previewPicture().base64()).size(), QSize(48, 16));
    EXPECT_TRUE(QFile::exists(usersPicture)) << "a file elsewhere is the user's";

    // A link inside our folder to the user's picture leaves the picture alone.
    const QString link = ours.filePath(QStringLiteral("link.png"));
    // The link lies in the temporary folder but its target does not. Only the target's survival is
    // checked, not what becomes of the link.
    ASSERT_TRUE(QFile::link(usersPicture, link));
    converter.loadAndEncodePreviewImage(link);
    EXPECT_TRUE(QFile::exists(usersPicture));

    changed.clear();
    const QString before = converter.previewPicture().base64();
    // A file that cannot be read as a picture leaves the stored one in place, sends no signal and
    // is not deleted.
    converter.loadAndEncodePreviewImage(QUrl::fromLocalFile(text).toString());
    EXPECT_EQ(converter.previewPicture().base64(), before);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(QFile::exists(text));
}

TEST_F(PreviewPicture, WithoutUsableRendererTheCaptureFailsAtOnceAndLeavesNoPicture)
{
    // A picture is stored first, so that finding none after the failed capture proves the capture
    // dropped it, rather than that there never was one.
    converter.encodePreviewImage(filled(40, 30));
    changed.clear();
    rv::test::MessageCapture log;
    EXPECT_FALSE(converter.previewPicture().capture(2000));
    EXPECT_TRUE(converter.previewPicture().base64().isEmpty());
    EXPECT_FALSE(converter.previewPicture().hasPicture());
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(
        log.contains(QtWarningMsg, QStringLiteral("capturePreviewForActiveFile: no usable renderer")));

    // An item in no window, and a plain object, are no renderer either.
    QQuickItem loose;
    // With a size of its own the item is not refused for being empty; what it lacks is a window.
    loose.setSize(QSizeF(10, 10));
    converter.setPreviewRenderer(&loose);
    EXPECT_FALSE(converter.previewPicture().capture(2000));
    QObject plain;
    // Registering an object that is no renderer leaves renderer() null, so the item registered
    // just before does not linger.
    converter.setPreviewRenderer(&plain);
    EXPECT_EQ(converter.previewPicture().renderer(), nullptr);
}

// Adds a live scene to the converter and spy of the base fixture. The scene draws from its own
// grouping, so the converter's grouping stays empty unless a test loads a document.
class PreviewCapture : public PreviewPicture
{
protected:
    void SetUp() override
    {
        // The paper size repeats the one the scene is built with. The values are synced to the
        // store before the first frame is rendered, because this settings object is local and the
        // scene is not handed it.
        rv::settings::JSettings settings;
        settings.setPaperX(300.0f);
        settings.setPaperY(200.0f);
        settings.setYMargin(30.0f);
        settings.setShowPreviewGrid(false);
        settings.sync();
        scene.grouping().setRenderStrokeWidth(true);
        // The line lies 10 mm from the top, inside the 30 mm margin set above. That is why a curve
        // with the default black colour is expected to show up red in the captured picture.
        rv::renderer::CurveVertex top = lineCurve(20, 10, 280, 10);
        top.strokeWidth = 4;
        fillGrouping(scene.grouping(), {top}, 300.0f, 200.0f);
        // A fatal failure here keeps the test body from running, so the tests can rely on a scene
        // that has already drawn.
        ASSERT_TRUE(scene.render());
    }

    // 300 x 200 mm at 2 pixels per millimetre makes a window of 600x400 pixels, the size the
    // captures are compared with.
    PreviewScene scene {300.0f, 200.0f, 2};
};

TEST_F(PreviewCapture, ActiveFileCaptureStoresTheRegisteredPreview)
{
    converter.setPreviewRenderer(&scene.item());
    // The grab waits for a frame, which a loaded machine may take seconds to draw.
    ASSERT_TRUE(converter.previewPicture().capture(30000));
    EXPECT_EQ(changed.size(), 1);
    const QImage picture = decoded(converter.previewPicture().base64());
    // At 400 pixels the picture is below the 480 limit and is stored unscaled. The check is fatal
    // because the pixel reads below need valid coordinates.
    ASSERT_EQ(picture.size(), QSize(600, 400));
    // Pixel (300, 20) is the point (150 mm, 10 mm) at 2 pixels per millimetre, the middle of the
    // line drawn in SetUp.
    EXPECT_GT(qRed(picture.pixel(300, 20)), 200) << "the top margin's red at the top";
    EXPECT_LT(qGreen(picture.pixel(300, 20)), 110);

    // The registration goes with the item.
    scene.item().deleteLater();
    // deleteLater() only posts an event, and the test does not return to an event loop, so the
    // deletion is delivered by hand. From here on scene.item() refers to a deleted object and must
    // not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(converter.previewPicture().renderer(), nullptr);
    EXPECT_FALSE(converter.previewPicture().capture(2000));
}

TEST_F(PreviewCapture, GrabSlowerThanTheTimeOutIsAbandoned)
{
    converter.setPreviewRenderer(&scene.item());
    rv::test::MessageCapture log;
    // With a limit of 0 ms the capture gives up before a frame can deliver the grab.
    EXPECT_FALSE(converter.previewPicture().capture(0));
    EXPECT_TRUE(
        log.contains(QtWarningMsg, QStringLiteral("capturePreviewForActiveFile: timed out after 0 ms")))
        << log.lines().join('\n').toStdString();
    // The late grab result is ignored.
    ASSERT_TRUE(scene.render());
    // The render above draws the frame the abandoned grab was waiting for; handling the pending
    // events gives its result a chance to arrive before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(converter.previewPicture().hasPicture());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(PreviewCapture, ItemCapturesItsWindowRegionAndScalesToFit)
{
    // Width and height form a box the picture is fitted into with its proportions kept: for
    // 300x300 the factor is min(300/600, 300/400) = 0.5, giving 300x200. A zero on either side
    // switches the scaling off, so 300x0 still stores 600x400.
    const struct
    {
        int width, height;
        QSize stored;
    } cases[] = {{0, 0, {600, 400}}, {300, 0, {600, 400}}, {300, 300, {300, 200}}, {600, 400, {600, 400}}};
    // Taking the item as its preview binds the controller's picture sink.
    converter.setPreviewRenderer(&scene.item());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        changed.clear();
        ASSERT_TRUE(scene.item().captureAndEncodePreview(&converter, c.width, c.height));
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(decoded(converter.previewPicture().base64()).size(), c.stored);
    }
    // A capture for a receiver nothing bound for is still true, and the
    // controller's picture stays.
    changed.clear();
    QObject elsewhere;
    // The result says that the window region was grabbed, not that anyone stored it.
    EXPECT_TRUE(scene.item().captureAndEncodePreview(&elsewhere, 0, 0));
    EXPECT_TRUE(changed.isEmpty());

    rv::renderer::BezierRenderer windowless;
    EXPECT_FALSE(windowless.captureAndEncodePreview(&converter, 0, 0));
}

// A document opened while a per-file sheet waits for its picture (a drop, a
// second start handing a file over) replaces the batch: the sheets stop, no
// page that went is read, and the new document keeps its own output.
TEST_F(PreviewCapture, ADocumentOpenedDuringACaptureEndsThePerFileSheets)
{
    rv::settings::JSettings settings;
    converter.setSettings(&settings);
    QTemporaryDir folder;
    // The lambda returns a path, so it has to use EXPECT: the fatal ASSERT macros return without a
    // value.
    const auto write = [&](const QString &name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" "
                   "viewBox=\"0 0 50 50\"><path d=\"M5 5 H45\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
        return path;
    };
    converter.loadDocuments({write("a.svg"), write("b.svg")});
    ASSERT_EQ(converter.fileCount(), 2);
    ASSERT_EQ(converter.documentMode(), svgConverter::FileBatch);
    const QString other = write("other.svg");
    converter.setPreviewRenderer(&scene.item());

    // The grab makes the preview's window draw: the open is queued from there
    // and runs in the capture's wait.
    bool queued = false;
    bool opened = false;
    QObject::connect(&scene.window(), &QQuickWindow::afterAnimating, &converter, [&] {
        // The signal comes with every frame; the exchange lets only the first one queue the open.
        if (std::exchange(queued, true))
            return;
        // A queued call runs from the event loop that turns while the capture waits, not in the
        // middle of the window's frame handling.
        QMetaObject::invokeMethod(
            &converter, [&] { opened = converter.loadDocument(QUrl::fromLocalFile(other).toString()); },
            Qt::QueuedConnection);
    });
    const QString sheets = folder.filePath("sheets");
    ASSERT_TRUE(QDir().mkpath(sheets));
    // The save reports failure because its batch was replaced before all sheets were written.
    EXPECT_FALSE(converter.savePerFilePDFs(QUrl::fromLocalFile(sheets).toString()));

    // Checked first and fatally: had the open not run during the save, the checks below would
    // prove nothing about it.
    ASSERT_TRUE(opened) << "the document was opened during the sheets";
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_EQ(converter.inputFile(), other);
    EXPECT_TRUE(converter.outputFile().endsWith("other.gcode")) << converter.outputFile().toStdString();
    EXPECT_FALSE(QFileInfo::exists(sheets + "/b_setup.pdf"));
    EXPECT_FALSE(converter.previewPicture().hasPicture());
    EXPECT_TRUE(ControllerConcerns::toolSummary(converter).effectiveOperations().empty())
        << "no sheet source points into a page that went";
}

}  // namespace
