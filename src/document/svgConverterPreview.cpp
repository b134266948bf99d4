// The document controller's preview picture, kept by the preview picture.
#include <utility>

#include "document/PreviewPicture.h"
#include "document/svgConverter.h"

QString svgConverter::previewImageBase64() const
{
    return m_preview->base64();
}

bool svgConverter::hasPreviewImage() const
{
    return m_preview->hasPicture();
}

QQuickItem *svgConverter::previewRenderer() const
{
    return m_preview->renderer();
}

void svgConverter::setPreviewTempFolder(const QString &folder)
{
    m_preview->setTempFolder(folder);
}

void svgConverter::setPreviewRenderer(QObject *renderer)
{
    m_preview->setRenderer(renderer);
}

void svgConverter::clearPreviewImage()
{
    m_preview->clear();
}

void svgConverter::encodePreviewImage(QImage image)
{
    m_preview->encode(std::move(image));
}

void svgConverter::loadAndEncodePreviewImage(QString imagePath)
{
    m_preview->loadAndEncode(imagePath);
}

bool svgConverter::capturePreviewForActiveFile(int timeoutMs)
{
    return m_preview->capture(timeoutMs);
}
