// The document controller's preview picture, kept by the preview picture.
#include <utility>

#include "document/PreviewPicture.h"
#include "document/svgConverter.h"
#include "renderer/BezierRenderer.h"

PreviewPicture &svgConverter::previewPicture() const
{
    return *m_preview;
}

void svgConverter::setPreviewRenderer(QObject *renderer)
{
    m_preview->setRenderer(renderer);
    // The window captures QML asks of the preview item for this controller.
    if (auto *preview = qobject_cast<BezierRenderer *>(renderer))
        preview->setPreviewPictureSink(
            this, [this](QImage picture) { encodePreviewImage(std::move(picture)); });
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
