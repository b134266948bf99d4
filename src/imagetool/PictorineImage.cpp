/*
 * Decodes image files into upright RGBA8888 of limited size, and makes the small preview with its
 * own colour adjustments. The size limit is applied while decoding when the reader knows the size
 * beforehand, otherwise on the decoded image. Preview functions work on copies, so the image
 * passed in keeps its pixels. Progress is reported through the status callback, which has to be
 * callable, since it is invoked without a check.
 */
#include "imagetool/PictorineImage.h"

#include <QBuffer>
#include <QColor>
#include <QDebug>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace rv::imagetool::pictorine {

namespace {

// Integer division can bring a side of a thin image to 0: 5000x1 fitted into 4096x4096 gets the
// height 4096 * 1 / 5000 = 0, raised here to 1.
QSize scaledSide(qint64 width, qint64 height)
{
    return QSize(int(std::max<qint64>(1, width)), int(std::max<qint64>(1, height)));
}

// The fraction is cut before the clamp: 127.9 gives 127 and 300.4 gives 255.
int clampByte(double value)
{
    return std::clamp(int(value), 0, 255);
}

}  // namespace

QSize fitSize(QSize image, QSize target)
{
    if (image.isEmpty() || target.width() < 1 || target.height() < 1)
        return {};
    // 64-bit values keep the products below from overflowing: 60000 * 50000 is already beyond int.
    const qint64 w = image.width(), h = image.height(), tw = target.width(), th = target.height();
    // Tries the full target height first. For 4000x3000 into 200x200 the width would be 200 * 4000
    // / 3000 = 266, too wide, so the width is set to 200 and the height becomes 200 * 3000 / 4000
    // = 150.
    const qint64 wide = th * w / h;
    if (wide <= tw)
        return scaledSide(wide, th);
    return scaledSide(tw, tw * h / w);
}

QSize coverSize(QSize image, QSize target)
{
    if (image.isEmpty() || target.width() < 1 || target.height() < 1)
        return {};
    const qint64 w = image.width(), h = image.height(), tw = target.width(), th = target.height();
    // The same test the other way round: 4000x3000 over 200x200 stays at 266x200. Rounding down
    // leaves no gap, because when th * w / h is below tw, tw * h / w is above th.
    const qint64 wide = th * w / h;
    if (wide >= tw)
        return scaledSide(wide, th);
    return scaledSide(tw, tw * h / w);
}

QImage readImageFile(const QString &path, const StatusCallback &status)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The reader reports the stored size, before the EXIF turn, and scales
    // before turning too.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // The Rotate90 bit is also part of the 270 degree and the mirrored quarter turns, so the test
    // above catches every turn that swaps the sides. The size is invalid when the format cannot
    // tell it before decoding; the check after reading then takes over.
    const QSize stored = reader.size();
    const QSize upright = quarterTurn ? stored.transposed() : stored;
    const QSize maxSize(kMaxImageSide, kMaxImageSide);
    const auto announceDownscale = [&](QSize from) {
        qDebug() << "Image exceeds maximum dimension (" << kMaxImageSide << "px), downscaling...";
        status(QStringLiteral("Downscaling large image (%1x%2) to fit %3x%3 maximum...")
                   .arg(from.width())
                   .arg(from.height())
                   .arg(kMaxImageSide));
    };

    // Decoding straight to the reduced size keeps a large photo within the
    // reader's allocation limit.
    const bool scaleWhileReading
        = upright.isValid() && (upright.width() > kMaxImageSide || upright.height() > kMaxImageSide);
    QSize reduced;
    if (scaleWhileReading) {
        // The limit is worked out upright and turned back for the reader. A photo stored as
        // 6000x4000 with a quarter turn is 4000x6000 upright, is reduced to 2730x4096, and the
        // reader is asked for 4096x2730.
        reduced = fitSize(upright, maxSize);
        reader.setScaledSize(quarterTurn ? reduced.transposed() : reduced);
    }

    QImage image = reader.read();
    if (image.isNull()) {
        qDebug() << "Failed to load image from:" << path;
        qDebug() << "Error:" << reader.errorString();
        return {};
    }
    // After a scaled read the image no longer has its original size, so the log takes that from
    // the reader's figures.
    const QSize loaded = scaleWhileReading ? upright : image.size();
    qDebug() << "Loaded image dimensions (after EXIF orientation):" << loaded.width() << "x"
             << loaded.height();

    // Announced after the read, so a file that does not decode sends no status at all.
    if (scaleWhileReading) {
        announceDownscale(upright);
    } else if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
        announceDownscale(image.size());
        reduced = fitSize(image.size(), maxSize);
        image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A default QSize is invalid, so this holds only when one of the two ways above has reduced
    // the image.
    if (reduced.isValid()) {
        qDebug() << "Downscaled to:" << image.width() << "x" << image.height();
        status(QStringLiteral("Image downscaled to %1x%2 pixels").arg(image.width()).arg(image.height()));
    }

    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    return image;
}

QImage previewSource(const QImage &image)
{
    // A null image has height 0 and comes back null. Only the height is limited; a wide image
    // stays wide.
    if (image.height() <= kPreviewHeight)
        return image;
    return image.scaledToHeight(kPreviewHeight, Qt::SmoothTransformation);
}

QImage applyPreviewAdjustments(const QImage &image, const PictorineSettings &settings)
{
    const bool shiftLightness = settings.lightnessOffset != 0.0;
    const bool changeContrast = settings.contrast != 0;
    const bool rotateHue = settings.hueRotationDegrees != 0.0;
    const bool scaleSaturation = !sameSetting(settings.saturationMultiplier, 1.0);
    if (image.isNull() || (!shiftLightness && !changeContrast && !rotateHue && !scaleSaturation))
        return image;

    // Straight alpha lets the colour channels change without regard to opacity. The data may still
    // be shared with the input here; the non-const scanLine below detaches it.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // An offset of 0.1 gives int(25.5) = 25 levels.
    const int lightnessStep = int(settings.lightnessOffset * 255.0);
    // Linear, whereas applyAdjustments squares the same value. Contrast 20 gives 1.2, which takes
    // 200 to 240 - 25.6 = 214.4, stored as 214.
    const double factor = (settings.contrast + 100) / 100.0;
    const float hueStep = float(settings.hueRotationDegrees / 360.0);
    const float multiplier = float(settings.saturationMultiplier);

    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int rgb[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            for (int &c : rgb) {
                if (shiftLightness)
                    c = std::clamp(c + lightnessStep, 0, 255);
                if (changeContrast)
                    c = clampByte(c * factor + (1.0 - factor) * 128.0);
            }
            if (rotateHue || scaleSaturation) {
                // Hue is a fraction of a full turn. fmod keeps the sign of its operand, so 1 is
                // added first: hue 0.1 turned by -90 degrees gives fmod(0.1 - 0.25 + 1, 1) = 0.85.
                // That holds for turns down to -360 degrees.
                float hue = 0, saturation = 0, lightness = 0;
                QColor::fromRgb(rgb[0], rgb[1], rgb[2]).getHslF(&hue, &saturation, &lightness);
                // A grey pixel has no hue (-1) and keeps none.
                if (rotateHue && hue >= 0.0f)
                    hue = std::fmod(hue + hueStep + 1.0f, 1.0f);
                if (scaleSaturation)
                    saturation = std::clamp(saturation * multiplier, 0.0f, 1.0f);
                const QColor adjusted = QColor::fromHslF(hue, saturation, lightness);
                rgb[0] = adjusted.red();
                rgb[1] = adjusted.green();
                rgb[2] = adjusted.blue();
            }
            // line[x] still holds the old pixel here, so its alpha is carried over.
            line[x] = qRgba(rgb[0], rgb[1], rgb[2], qAlpha(line[x]));
        }
    }
    return out;
}

QString previewDataUrl(const QImage &image)
{
    const QImage scaled = previewSource(image);
    if (scaled.isNull()) {
        qWarning() << "Preview image is null after scaling";
        return {};
    }
    QByteArray bytes;
    // The buffer writes into bytes without owning it, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        qWarning() << "Error generating preview:"
                   << "Failed to open buffer for preview";
        return {};
    }
    if (!scaled.save(&buffer, "PNG")) {
        qWarning() << "Error generating preview:"
                   << "Failed to encode preview image to PNG";
        return {};
    }
    if (bytes.isEmpty()) {
        qWarning() << "Preview buffer is empty";
        return {};
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace rv::imagetool::pictorine
