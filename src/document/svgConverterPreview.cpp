// The document controller's preview picture, kept by the preview picture.
#include <utility>

#include "document/PreviewPicture.h"
#include "document/svgConverterPrivate.h"

PreviewPicture &svgConverter::previewPicture() const
{
    return *d->preview;
}

void svgConverter::setPreviewRenderer(QObject *renderer)
{
    d->preview->setRenderer(renderer);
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
