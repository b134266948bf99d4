// The controller's placement slots; the placement itself is ArtworkPlacement's.

#include "document/ArtworkPlacement.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

// Makes the placement over the controller's own context and live document, relays its three change
// signals as the controller's, and forwards the placement slots to it. The maker returns the
// object without storing it, while the slots go through d->placement, so that member has to be
// filled before one of them runs.
std::unique_ptr<ArtworkPlacement> svgConverter::makeArtworkPlacement()
{
    auto made = std::make_unique<ArtworkPlacement>(d->context, d->live);
    connect(made.get(), &ArtworkPlacement::scaleUpdated, this, &svgConverter::scaleUpdated);
    connect(made.get(), &ArtworkPlacement::xOffsetUpdated, this, &svgConverter::xOffsetUpdated);
    connect(made.get(), &ArtworkPlacement::yOffsetUpdated, this, &svgConverter::yOffsetUpdated);
    return made;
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
