// The document controller's preview picture: captured from the page preview
// item (or loaded from a file), scaled, and kept as a base64 PNG.
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QTimer>

#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/LocalPathFromUrl.h"

namespace {

constexpr int kMaxPreviewHeight = 480;

// A file we may delete: it resolves to a place inside the folder (links
// followed), not to the folder itself.
bool liesInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

}  // namespace

QQuickItem *svgConverter::previewRenderer() const
{
    return m_previewRenderer.data();
}

void svgConverter::setPreviewRenderer(QObject *renderer)
{
    m_previewRenderer = qobject_cast<QQuickItem *>(renderer);
}

void svgConverter::clearPreviewImage()
{
    m_previewImageBase64.clear();
    m_hasPreviewImage = false;
}

void svgConverter::encodePreviewImage(QImage image)
{
    if (image.isNull())
        return;
    if (image.height() > kMaxPreviewHeight)
        image = image.scaledToHeight(kMaxPreviewHeight, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(100);
    if (!writer.write(image))
        return;
    m_previewImageBase64 = QString::fromLatin1(png.toBase64());
    m_hasPreviewImage = !m_previewImageBase64.isEmpty();
    emit previewImageBase64Changed(m_previewImageBase64);
}

void svgConverter::loadAndEncodePreviewImage(QString imagePath)
{
    const QString path = rv::localPathFromUrlString(imagePath);
    const QImage image = QImageReader(path).read();
    if (image.isNull())
        return;
    encodePreviewImage(image);
    // Only our own temporary pictures are removed; a slot reachable from QML
    // must not delete the user's files.
    if (liesInside(path, m_previewTempFolder) && !QFile::remove(path))
        qCWarning(logSvg) << "loadAndEncodePreviewImage: could not remove" << path;
}

bool svgConverter::capturePreviewForActiveFile(int timeoutMs)
{
    clearPreviewImage();
    QQuickItem *item = m_previewRenderer.data();
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0) {
        qCWarning(logSvg) << "capturePreviewForActiveFile: no usable renderer";
        return false;
    }
    const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
    if (!grab) {
        qCWarning(logSvg) << "capturePreviewForActiveFile: grabToImage refused";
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
    loop.exec();

    if (!timer.isActive()) {
        qCWarning(logSvg) << "capturePreviewForActiveFile: timed out after" << timeoutMs << "ms";
        return false;
    }
    timer.stop();
    const QImage image = grab->image();
    if (image.isNull()) {
        qCWarning(logSvg) << "capturePreviewForActiveFile: grabbed a null image";
        return false;
    }
    encodePreviewImage(image);
    return m_hasPreviewImage;
}
