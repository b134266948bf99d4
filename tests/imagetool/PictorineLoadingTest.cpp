#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineImage.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/SignalLog.h"

namespace {

using rv::imagetool::PictorineBackend;

// A picture whose every pixel differs from its neighbours, so turns and
// mirrors show in the pixels.
QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = uchar(x * 7);
            pixel[1] = uchar(y * 5);
            pixel[2] = uchar(x + y);
            pixel[3] = 255;
        }
    }
    return image;
}

class PictorineLoading : public ::testing::Test
{
protected:
    QString write(const QString &name, const QImage &image, const char *format = "png")
    {
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    QImage previewOf(const PictorineBackend &backend)
    {
        const QString prefix = QStringLiteral("data:image/png;base64,");
        const QString url = backend.imagePreview();
        EXPECT_TRUE(url.startsWith(prefix));
        return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
    }

    QTemporaryDir dir;
};

TEST_F(PictorineLoading, LargePictureIsReducedAndAnnounced)
{
    const QString path = write(QStringLiteral("large.png"), testPicture(5000, 3000));
    PictorineBackend backend;
    rv::test::SignalLog log(&backend);
    backend.loadImage(path);

    QStringList events;
    for (const QString &entry : log.entries())
        if (!entry.startsWith(QLatin1String("statusMessageChanged")))
            events << (entry.startsWith(QLatin1String("imagePreviewChanged"))
                    ? QStringLiteral("imagePreviewChanged")
                    : entry);
    EXPECT_EQ(events,
        QStringList({"imagePathChanged(" + path + ")", "imageWidthChanged(4096)", "imageHeightChanged(2457)",
            "imageLoadedChanged(true)", "imagePreviewChanged", "imageRotationChanged(0)",
            "orientationRecommended(true)", "imageLoadCompleted()"}));
    EXPECT_EQ(backend.statusMessage(), "Image loaded: 4096x2457 pixels");
    EXPECT_TRUE(log.entries().contains("statusMessageChanged(Image downscaled to 4096x2457 pixels)"));
    EXPECT_EQ(backend.workingImage().size(), QSize(4096, 2457));
    EXPECT_EQ(backend.workingImage().format(), QImage::Format_RGBA8888);
    EXPECT_EQ(previewOf(backend).height(), 200);
}

TEST_F(PictorineLoading, ExifQuarterTurnLoadsUpright)
{
    struct Case
    {
        QSize stored;
        QSize loaded;
    };
    // The second is decoded straight to its reduced size: the reader's size
    // comes before the turn.
    for (const Case c : {Case {{300, 200}, {200, 300}}, Case {{5000, 3000}, {2457, 4096}}}) {
        SCOPED_TRACE(c.stored.width());
        QImage picture(c.stored, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixelColor(0, 0, Qt::black);  // top-left corner as stored
        picture.setPixelColor(1, 0, Qt::black);
        picture.setPixelColor(0, 1, Qt::black);
        const QString path = dir.filePath(QStringLiteral("turned.jpg"));
        QImageWriter writer(path, "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(picture));

        PictorineBackend backend;
        backend.loadImage(path);
        ASSERT_TRUE(backend.imageLoaded());
        EXPECT_EQ(QSize(backend.imageWidth(), backend.imageHeight()), c.loaded);
        // A clockwise quarter turn takes the stored top-left corner to the top right.
        const QImage upright = backend.workingImage();
        EXPECT_LT(qGray(upright.pixel(upright.width() - 1, 0)), 128);
        EXPECT_GT(qGray(upright.pixel(0, 0)), 128);
    }
}

TEST_F(PictorineLoading, PathsAreCleanedBeforeTheChecks)
{
    const QString spaced = write(QStringLiteral("a b.png"), testPicture(30, 20));
    PictorineBackend backend;
    backend.loadImage(QUrl::fromLocalFile(dir.path()).toString() + QStringLiteral("/a%20b.png"));
    EXPECT_TRUE(backend.imageLoaded());
    EXPECT_EQ(backend.imagePath(), spaced);

    struct Case
    {
        QString path;
        QString failure;
    };
    const QString upper = "FILE://" + spaced;
    const Case cases[] = {
        // Prefixes are case-sensitive: this is tried as a plain path.
        {upper, "File does not exist: " + upper},
        {dir.filePath("missing.png"), "File does not exist: " + dir.filePath("missing.png")},
        // A resource skips the existence check and fails to decode instead.
        {QStringLiteral("qrc:/nothing/here.png"),
            QStringLiteral("Failed to load image from: :/nothing/here.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QSignalSpy failed(&backend, &PictorineBackend::processingFailed);
        backend.loadImage(c.path);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.first().first(), c.failure);
        EXPECT_EQ(backend.imagePath(), spaced);
    }
}

TEST_F(PictorineLoading, FileSizeLimitIsFiftyMegabytes)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    testPicture(40, 30).save(&buffer, "PNG");

    struct Case
    {
        qint64 bytes;
        bool loads;
    };
    for (const Case c : {Case {52'429'823, true}, Case {52'429'824, false}}) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath(QStringLiteral("padded%1.png").arg(c.bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        ASSERT_TRUE(file.resize(c.bytes));  // sparse: the padding takes no disk
        file.close();

        PictorineBackend backend;
        QSignalSpy failed(&backend, &PictorineBackend::processingFailed);
        backend.loadImage(path);
        EXPECT_EQ(backend.imageLoaded(), c.loads);
        if (c.loads)
            continue;
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.first().first(),
            "Image file too large (50.0 MB). Maximum supported size is 50 MB.\n\nPlease resize the image and "
            "try again.");
        EXPECT_EQ(backend.statusMessage(), "Error: File too large");
    }
}

TEST_F(PictorineLoading, DecodeFailureKeepsThePreviousImage)
{
    const QString good = write(QStringLiteral("good.png"), testPicture(60, 40));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();

    PictorineBackend backend;
    backend.loadImage(good);
    const QString preview = backend.imagePreview();
    rv::test::SignalLog log(&backend);
    backend.loadImage(bad);
    EXPECT_FALSE(backend.imageLoaded());
    EXPECT_EQ(backend.statusMessage(), "Error: Failed to load image");
    EXPECT_TRUE(log.entries().contains("imageLoadedChanged(false)"));
    EXPECT_TRUE(log.entries().contains("processingFailed(Failed to load image from: " + bad + ")"));
    EXPECT_EQ(backend.imagePath(), good);
    EXPECT_EQ(backend.imagePreview(), preview);
    EXPECT_EQ(backend.workingImage().size(), QSize(60, 40));

    // Without a loaded image, turns refuse to run.
    backend.rotateImage();
    EXPECT_EQ(backend.imageRotation(), 0);
}

TEST_F(PictorineLoading, SizesPreviewsAndOrientation)
{
    struct Case
    {
        QSize file;
        QSize loaded;
        QSize preview;
        bool landscape;
    };
    const Case cases[] = {
        {{4097, 10}, {4096, 9}, {4096, 9}, true},
        {{400, 1000}, {400, 1000}, {80, 200}, false},
        {{100, 50}, {100, 50}, {100, 50}, true},
        {{300, 300}, {300, 300}, {200, 200}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.width());
        const QString path = write(QStringLiteral("size.png"), testPicture(c.file.width(), c.file.height()));
        PictorineBackend backend;
        QSignalSpy orientation(&backend, &PictorineBackend::orientationRecommended);
        backend.loadImage(path);
        EXPECT_EQ(QSize(backend.imageWidth(), backend.imageHeight()), c.loaded);
        EXPECT_EQ(previewOf(backend).size(), c.preview);
        ASSERT_EQ(orientation.count(), 1);
        EXPECT_EQ(orientation.first().first().toBool(), c.landscape);
    }
}

TEST_F(PictorineLoading, TurnsAndMirrorsComeBackToTheLoadedPixels)
{
    const QImage picture = testPicture(30, 20);
    const QString path = write(QStringLiteral("turn.png"), picture);
    PictorineBackend backend;
    backend.loadImage(path);
    const QImage loaded = backend.workingImage();

    rv::test::SignalLog log(&backend);
    backend.rotateImage();
    EXPECT_EQ(backend.imageRotation(), 90);
    EXPECT_EQ(QSize(backend.imageWidth(), backend.imageHeight()), QSize(20, 30));
    EXPECT_EQ(backend.statusMessage(), QString::fromUtf8("Image rotated to 90° (20x30 pixels)"));
    // Clockwise: the loaded bottom-left pixel is now the top-left one.
    EXPECT_EQ(backend.workingImage().pixel(0, 0), loaded.pixel(0, 19));
    for (int i = 0; i < 3; ++i)
        backend.rotateImage();
    EXPECT_EQ(backend.imageRotation(), 0);
    EXPECT_EQ(backend.workingImage(), loaded);

    backend.flipImageHorizontal();
    EXPECT_TRUE(backend.flipHorizontal());
    EXPECT_EQ(backend.workingImage().pixel(0, 0), loaded.pixel(29, 0));
    backend.flipImageHorizontal();
    backend.flipImageVertical();
    EXPECT_EQ(backend.workingImage().pixel(0, 0), loaded.pixel(0, 19));
    backend.flipImageVertical();
    EXPECT_EQ(backend.workingImage(), loaded);

    // A load resets the turn, not the mirror flags.
    backend.rotateImage();
    backend.flipImageVertical();
    backend.loadImage(path);
    EXPECT_EQ(backend.imageRotation(), 0);
    EXPECT_TRUE(backend.flipVertical());
}

TEST_F(PictorineLoading, PreviewRendersOnceAfterAdjustmentsSettle)
{
    PictorineBackend backend;
    QSignalSpy preview(&backend, &PictorineBackend::imagePreviewChanged);
    backend.setContrast(10);
    backend.setHueRotationDegrees(20.0);
    EXPECT_FALSE(preview.wait(150));  // nothing loaded: nothing renders

    backend.loadImage(write(QStringLiteral("p.png"), testPicture(40, 30)));
    const QString plain = backend.imagePreview();
    preview.clear();
    for (int contrast = 20; contrast <= 60; contrast += 10)
        backend.setContrast(contrast);
    backend.setBrightness(50);  // not shown in the preview
    EXPECT_EQ(preview.count(), 0);
    ASSERT_TRUE(preview.wait(2000));
    QTest::qWait(150);
    EXPECT_EQ(preview.count(), 1);
    EXPECT_NE(backend.imagePreview(), plain);

    preview.clear();
    backend.setBrightness(-50);
    EXPECT_FALSE(preview.wait(150));
}

TEST(PictorinePreviewAdjustments, UseThePreviewsOwnFormulas)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(128, 128, 128, 255));  // grey
    image.setPixel(1, 0, qRgba(255, 0, 0, 200));  // red, half transparent
    image.setPixel(2, 0, qRgba(200, 100, 20, 255));

    rv::imagetool::PictorineSettings neutral;
    EXPECT_EQ(rv::imagetool::pictorine::applyPreviewAdjustments(image, neutral), image);

    rv::imagetool::PictorineSettings hue;
    hue.hueRotationDegrees = -90.0;
    const QImage turned = rv::imagetool::pictorine::applyPreviewAdjustments(image, hue);
    EXPECT_EQ(turned.pixel(0, 0), qRgba(128, 128, 128, 255));
    // Red (hue 0) turns to 270 degrees: violet, alpha kept.
    const QColor violet = QColor::fromRgba(turned.pixel(1, 0));
    EXPECT_NEAR(violet.hslHueF(), 0.75, 0.01);
    EXPECT_EQ(violet.alpha(), 200);

    // Linear contrast around 128, unlike the conversion's squared factor.
    rv::imagetool::PictorineSettings contrast;
    contrast.contrast = 50;
    EXPECT_EQ(qRed(rv::imagetool::pictorine::applyPreviewAdjustments(image, contrast).pixel(2, 0)), 236);

    rv::imagetool::PictorineSettings lighter;
    lighter.lightnessOffset = 0.1;  // 25 levels
    EXPECT_EQ(qGreen(rv::imagetool::pictorine::applyPreviewAdjustments(image, lighter).pixel(2, 0)), 125);

    rv::imagetool::PictorineSettings grey;
    grey.saturationMultiplier = 0.0;
    const QRgb flat = rv::imagetool::pictorine::applyPreviewAdjustments(image, grey).pixel(2, 0);
    EXPECT_EQ(qRed(flat), qGreen(flat));
    EXPECT_EQ(qGreen(flat), qBlue(flat));
}

}  // namespace
