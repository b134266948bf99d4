/*
 * Turns a picture into base64 PNG text for the preview, taken either from an image file or from a
 * grab of a Qt Quick item. Both ways end in encode(), which limits the height, stores the text,
 * sets the flag that a picture exists and emits the change. A grab clears the old picture first,
 * so its result tells whether this very grab succeeded. Grabbing is asynchronous, so capture()
 * waits in a local event loop with a time-out.
 */
#include "document/PreviewPicture.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QTimer>

#include "base/LocalPathFromUrl.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

// Taller images are scaled down with their proportions kept, so 1920 by 960 becomes 960 by 480.
// Smaller ones aren't enlarged.
constexpr int kMaxPreviewHeight = 480;

// A file we may delete: it resolves to a place inside the folder (links
// followed), not to the folder itself.
bool liesInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    // A canonical path is empty when the file or folder doesn't exist, and then nothing counts as
    // inside.
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    // The added slash matters: without it, /tmp/rv2/a.png would count as lying inside /tmp/rv.
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

}  // namespace

PreviewPicture::PreviewPicture(QObject *parent)
    : QObject(parent)
{ }

QQuickItem *PreviewPicture::renderer() const
{
    return m_renderer.data();
}

void PreviewPicture::setRenderer(QObject *renderer)
{
    // An object that isn't a Quick item is stored as null, and capture() then reports that there
    // is no usable renderer.
    m_renderer = qobject_cast<QQuickItem *>(renderer);
}

void PreviewPicture::clear()
{
    // Emits nothing: listeners keep the last text they were given until encode() succeeds again.
    m_base64.clear();
    m_hasPicture = false;
}

void PreviewPicture::encode(QImage image)
{
    // A null image, like a failed PNG write below, leaves the stored picture as it was and sends
    // no signal.
    if (image.isNull())
        return;
    if (image.height() > kMaxPreviewHeight)
        image = image.scaledToHeight(kMaxPreviewHeight, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // PNG is lossless, so this affects size and encoding time, not the pixels.
    writer.setCompression(100);
    if (!writer.write(image))
        return;
    m_base64 = QString::fromLatin1(png.toBase64());
    m_hasPicture = !m_base64.isEmpty();
    emit base64Changed(m_base64);
}

void PreviewPicture::loadAndEncode(const QString &imagePath)
{
    const QString path = rv::base::localPathFromUrlString(imagePath);
    const QImage image = QImageReader(path).read();
    // An unreadable file ends here, before the removal below, so it stays on disk.
    if (image.isNull())
        return;
    encode(image);
    // Only our own temporary pictures are removed; a slot reachable from QML
    // must not delete the user's files.
    if (liesInside(path, m_tempFolder) && !QFile::remove(path))
        qCWarning(rvsvgcore::logSvg) << "loadAndEncodePreviewImage: could not remove" << path;
}

bool PreviewPicture::capture(int timeoutMs)
{
    clear();
    QQuickItem *item = m_renderer.data();
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0) {
        qCWarning(rvsvgcore::logSvg) << "capturePreviewForActiveFile: no usable renderer";
        return false;
    }
    // The result is held until the function returns, because the image is read from it after the
    // wait.
    const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
    if (!grab) {
        qCWarning(rvsvgcore::logSvg) << "capturePreviewForActiveFile: grabToImage refused";
        return false;
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Both connections end with the loop: a grab that finishes after the
    // time-out reaches nobody.
    connect(grab.data(), &QQuickItemGrabResult::ready, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Other events go on being handled during this wait, so slots can run and change state before
    // capture() returns.
    loop.exec();

    // A single-shot timer turns inactive when it fires. If the grab is ready after 50 ms of a 1000
    // ms limit, the timer is still active and the image is used.
    if (!timer.isActive()) {
        qCWarning(rvsvgcore::logSvg) << "capturePreviewForActiveFile: timed out after" << timeoutMs << "ms";
        return false;
    }
    timer.stop();
    const QImage image = grab->image();
    if (image.isNull()) {
        qCWarning(rvsvgcore::logSvg) << "capturePreviewForActiveFile: grabbed a null image";
        return false;
    }
    encode(image);
    return m_hasPicture;
}

}  // namespace rv::document
