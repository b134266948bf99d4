// The document controller's preview picture, kept by the preview picture.
#include <utility>

#include "document/PreviewPicture.h"
#include "document/svgConverter.h"

PreviewPicture &svgConverter::previewPicture() const
{
    return *m_preview;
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
