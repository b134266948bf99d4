// The document controller's preview picture, kept by the preview picture.
#include <utility>

#include "document/PreviewPicture.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierRenderer.h"

namespace rv::document {

PreviewPicture &svgConverter::previewPicture() const
{
    return *d->preview;
}

void svgConverter::setPreviewRenderer(QObject *renderer)
{
    d->preview->setRenderer(renderer);
    // The window captures QML asks of the preview item for this controller.
    if (auto *preview = qobject_cast<rv::renderer::BezierRenderer *>(renderer))
        preview->setPreviewPictureSink(
            this, [this](QImage picture) { encodePreviewImage(std::move(picture)); });
}

void svgConverter::clearPreviewImage()
{
    d->preview->clear();
}

void svgConverter::encodePreviewImage(QImage image)
{
    d->preview->encode(std::move(image));
}

void svgConverter::loadAndEncodePreviewImage(QString imagePath)
{
    d->preview->loadAndEncode(imagePath);
}

}  // namespace rv::document
