// Loading, turning and mirroring the working image, and the cancel request.
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include "base/LocalPathFromUrl.h"
#include "imagetool/PictorineBackend.h"
#include "imagetool/PictorineImage.h"

namespace rv::imagetool {

namespace {

// In units of 1024 bytes, the same as sizeKB in loadImage(); 51200 / 1024 gives the 50 MB shown in
// the message.
constexpr qint64 kMaxFileKB = 51200;

}  // namespace

// Checks existence and size before decoding, so an oversized file is turned away without being
// read into memory. These two early exits leave the current image and its loaded flag as they
// were; the stored state is replaced only after a successful decode.
void PictorineBackend::loadImage(const QString &filePath)
{
    logMessage(QStringLiteral("Loading image..."));
    const bool isResource = filePath.startsWith(QLatin1String("qrc:"));
    // Qt opens resources under a path that starts with a colon, so only "qrc" is cut off:
    // "qrc:/img/a.png" becomes ":/img/a.png". Other input may be a URL and is turned into a local
    // path.
    const QString cleanPath = isResource ? filePath.mid(3) : rv::base::localPathFromUrlString(filePath);
    qDebug() << "Original path:" << filePath;
    qDebug() << "Clean path:" << cleanPath;
    qDebug() << "Is resource:" << isResource;

    // The file size limit is for files on disk; resources skip it and go straight to decoding.
    if (!isResource) {
        const QFileInfo info(cleanPath);
        if (!info.exists()) {
            logMessage(QStringLiteral("Error: File does not exist"));
            emit processingFailed(QStringLiteral("File does not exist: ") + cleanPath);
            qDebug() << "File not found at:" << cleanPath;
            return;
        }
        // Whole-number division rounds down, so a file up to 1023 bytes above 51200 KB still
        // passes.
        const qint64 sizeKB = info.size() / 1024;
        qDebug() << "Image file size:" << sizeKB << "KB";
        if (sizeKB > kMaxFileKB) {
            // The size is divided by 1024.0 to keep one decimal: 61440 KB is shown as 60.0 MB.
            const QString message = QStringLiteral("Image file too large (%1 MB). Maximum supported size is "
                                                   "%2 MB.\n\nPlease resize the image and try again.")
                                        .arg(sizeKB / 1024.0, 0, 'f', 1)
                                        .arg(kMaxFileKB / 1024);
            logMessage(QStringLiteral("Error: File too large"));
            emit processingFailed(message);
            qDebug() << "File too large:" << sizeKB << "KB, max is" << kMaxFileKB << "KB";
            return;
        }
    }

    const QImage image
        = pictorine::readImageFile(cleanPath, [this](const QString &text) { logMessage(text); });
    if (image.isNull()) {
        // The previous image, preview and path stay; only the flag says there is none.
        m_imageLoaded = false;
        logMessage(QStringLiteral("Error: Failed to load image"));
        emit imageLoadedChanged(false);
        emit processingFailed(QStringLiteral("Failed to load image from: ") + cleanPath);
        return;
    }

    {
        QMutexLocker lock(&m_imageMutex);
        m_workingImage = image;
    }
    // Must come before imagePreviewChanged below, which sends the preview built here.
    rebuildPreview(image);
    {
        QMutexLocker lock(&m_textMutex);
        m_settings.imagePath = cleanPath;
    }
    m_imageWidth = image.width();
    m_imageHeight = image.height();
    m_imageLoaded = true;
    // The new pixels are unturned, so the angle counted by rotateImage() starts again from zero.
    m_imageRotation = 0;

    // The signals follow once the fields are all set, so a slot on the first one already reads the
    // new size and preview.
    emit imagePathChanged(imagePath());
    emit imageWidthChanged(m_imageWidth);
    emit imageHeightChanged(m_imageHeight);
    emit imageLoadedChanged(true);
    emit imagePreviewChanged(imagePreview());
    emit imageRotationChanged(0);

    recommendOrientation(image);
    emit imageLoadCompleted();
    logMessage(QStringLiteral("Image loaded: %1x%2 pixels").arg(m_imageWidth).arg(m_imageHeight));
}

// Emits nothing itself; callers send imagePreviewChanged once their other fields are in place.
// Each lock covers just one assignment, so scaling, adjusting and encoding run with no mutex held.
void PictorineBackend::rebuildPreview(const QImage &image)
{
    QImage source = pictorine::previewSource(image);
    {
        QMutexLocker lock(&m_previewMutex);
        // The source is kept as it was before adjustments, so a later preview can start from it
        // and not adjust twice.
        m_previewSourceImage = source;
    }
    const QString preview = pictorine::previewDataUrl(pictorine::applyPreviewAdjustments(source, m_settings));
    QMutexLocker lock(&m_textMutex);
    m_imagePreview = preview;
}

// Recommends landscape only when width exceeds height. A square image, say 800 by 800, is logged
// as Square but sends false, which means portrait.
void PictorineBackend::recommendOrientation(const QImage &image)
{
    if (image.isNull())
        return;
    const bool landscape = image.width() > image.height();
    qDebug() << "=== Auto Paper Orientation Detection ===";
    qDebug() << "Image dimensions:" << image.width() << "x" << image.height();
    qDebug() << "Image orientation:"
             << (landscape                                ? "Landscape"
                        : image.width() == image.height() ? "Square"
                                                          : "Portrait");
    emit orientationRecommended(landscape);
    qDebug() << "Recommended orientation:" << (landscape ? "Landscape" : "Portrait");
}

// Turns the working pixels themselves by 90 degrees, so each call builds on the last one;
// m_imageRotation merely records the total.
void PictorineBackend::rotateImage()
{
    if (!m_imageLoaded) {
        qDebug() << "No image loaded to rotate";
        return;
    }
    logMessage(QStringLiteral("Rotating image..."));
    QImage rotated;
    {
        QMutexLocker lock(&m_imageMutex);
        if (m_workingImage.isNull()) {
            qDebug() << "Image buffer is null";
            return;
        }
        m_workingImage = m_workingImage.transformed(QTransform().rotate(90));
        // Taken under the same lock, so size and preview below belong to this turn even if the
        // working image is replaced meanwhile.
        rotated = m_workingImage;
    }
    // Stays within 0, 90, 180 and 270 when it starts from 0: a turn at 270 gives 360 % 360 = 0.
    // Width and height swap, so 1200 by 800 becomes 800 by 1200.
    m_imageRotation = (m_imageRotation + 90) % 360;
    m_imageWidth = rotated.width();
    m_imageHeight = rotated.height();
    rebuildPreview(rotated);

    emit imageRotationChanged(m_imageRotation);
    emit imageWidthChanged(m_imageWidth);
    emit imageHeightChanged(m_imageHeight);
    emit imagePreviewChanged(imagePreview());
    logMessage(QStringLiteral("Image rotated to %1° (%2x%3 pixels)")
                   .arg(m_imageRotation)
                   .arg(m_imageWidth)
                   .arg(m_imageHeight));
    qDebug() << "Image rotated to" << m_imageRotation << "degrees";
}

void PictorineBackend::flipImageHorizontal()
{
    mirror(Qt::Horizontal);
}

void PictorineBackend::flipImageVertical()
{
    mirror(Qt::Vertical);
}

// Serves both flips; Qt::Horizontal swaps left and right, Qt::Vertical top and bottom.
void PictorineBackend::mirror(Qt::Orientation direction)
{
    const bool horizontal = direction == Qt::Horizontal;
    if (!m_imageLoaded) {
        qDebug() << "No image loaded to flip";
        return;
    }
    logMessage(horizontal ? QStringLiteral("Flipping image horizontally...")
                          : QStringLiteral("Flipping image vertically..."));
    QImage mirrored;
    {
        QMutexLocker lock(&m_imageMutex);
        if (m_workingImage.isNull()) {
            qDebug() << "Image buffer is null";
            return;
        }
        // Exactly one of the two arguments is true. QImage shares pixels between copies and
        // detaches before it changes them, so another holder of the same image keeps the unflipped
        // pixels.
        m_workingImage.mirror(horizontal, !horizontal);
        mirrored = m_workingImage;
    }
    // A reference, so the toggle lands in the member for this direction. Flipping twice restores
    // both the pixels and the flag.
    bool &flag = horizontal ? m_flipHorizontal : m_flipVertical;
    flag = !flag;
    rebuildPreview(mirrored);

    if (horizontal)
        emit flipHorizontalChanged(flag);
    else
        emit flipVerticalChanged(flag);
    emit imagePreviewChanged(imagePreview());
    logMessage(horizontal ? QStringLiteral("Image flipped horizontally")
                          : QStringLiteral("Image flipped vertically"));
    qDebug() << (horizontal ? "Image flipped horizontally, state:" : "Image flipped vertically, state:")
             << flag;
}

// Only makes a request and returns at once. The run goes on until runConversion() or the pipeline
// looks at the flag, and then processingCancelled is sent by endCancelled(). The flag stays set
// until claimProcessing() clears it for the next run.
void PictorineBackend::cancelProcessing()
{
    if (!m_isProcessing.load())
        return;
    qDebug() << "Cancel processing requested";
    m_cancelRequested = true;
    logMessage(QStringLiteral("Cancelling..."));
}

}  // namespace rv::imagetool
