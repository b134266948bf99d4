// The controller's placement slots; the placement itself is ArtworkPlacement's.

#include "document/ArtworkPlacement.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

std::unique_ptr<ArtworkPlacement> svgConverter::makeArtworkPlacement()
{
    return std::make_unique<ArtworkPlacement>(d->context,
        ArtworkPlacement::Ties {
            [this] { return d->loadedFileWidth; },
            [this] { return d->loadedFileHeight; },
            [this](float percent) { emit scaleUpdated(percent); },
            [this](float offset) { emit xOffsetUpdated(offset); },
            [this](float offset) { emit yOffsetUpdated(offset); },
        });
}

void svgConverter::calculateTargetCenter()
{
    d->placement->calculateTargetCenter();
}

void svgConverter::svgAutoCenter(bool toPage)
{
    d->placement->autoCenter(toPage);
}

void svgConverter::svgAutoRotateToFit()
{
    d->placement->autoRotateToFit();
}

void svgConverter::svgAutoScale()
{
    d->placement->autoScale();
}

}  // namespace rv::document
