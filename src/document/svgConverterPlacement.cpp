// The controller's placement slots; the placement itself is ArtworkPlacement's.

#include "document/ArtworkPlacement.h"
#include "document/svgConverter.h"

ArtworkPlacement &svgConverter::artworkPlacement() const
{
    return *m_placement;
}

std::unique_ptr<ArtworkPlacement> svgConverter::makeArtworkPlacement()
{
    return std::make_unique<ArtworkPlacement>(ArtworkPlacement::Ties {
        [this] { return m_settings; },
        [this] { return m_loadedFileWidth; },
        [this] { return m_loadedFileHeight; },
        [this] { return m_documentText == TextDocument; },
        [this](float percent) { emit scaleUpdated(percent); },
        [this](float offset) { emit xOffsetUpdated(offset); },
        [this](float offset) { emit yOffsetUpdated(offset); },
    });
}

void svgConverter::calculateTargetCenter()
{
    m_placement->calculateTargetCenter();
}

void svgConverter::svgAutoCenter(bool toPage)
{
    m_placement->autoCenter(toPage);
}

void svgConverter::svgAutoRotateToFit()
{
    m_placement->autoRotateToFit();
}

void svgConverter::svgAutoScale()
{
    m_placement->autoScale();
}
