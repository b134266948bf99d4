#include "imagetool/PictorineSettings.h"

namespace rv::imagetool {

double layoutMarginMM(const PictorineSettings &settings)
{
    return std::max(settings.paperMarginMM, settings.machineMarginMM);
}

PixelGrid pixelGridFor(const PictorineSettings &settings)
{
    PixelGrid grid;
    // A fraction of the stroke width, whatever the name says.
    grid.overlap = std::clamp(settings.strokeOverlapMM, -1.0, 0.9);
    grid.cellSizeMM = (1.0 - grid.overlap) * settings.strokeWidthMM;
    if (grid.cellSizeMM <= 0.1)
        grid.cellSizeMM = 0.1 * settings.strokeWidthMM;
    // Truncated and unclamped: a margin over half the paper gives a negative count.
    const double margin = layoutMarginMM(settings);
    grid.width = int((settings.paperWidthMM - 2.0 * margin) / grid.cellSizeMM);
    grid.height = int((settings.paperHeightMM - 2.0 * margin) / grid.cellSizeMM);
    return grid;
}

ContentPlacement contentPlacement(const PictorineSettings &settings, int imageWidth, int imageHeight)
{
    const double margin = layoutMarginMM(settings);
    const double areaWidth = settings.paperWidthMM - 2.0 * margin;
    const double areaHeight = settings.paperHeightMM - 2.0 * margin;
    ContentPlacement placement;
    if (settings.fillMode == QLatin1String("zoomToFill")) {
        placement.width = areaWidth;
        placement.height = areaHeight;
    } else {
        // After preparation one pixel of the converted image is one millimetre.
        placement.width = imageWidth;
        placement.height = imageHeight;
    }
    placement.x = margin + (areaWidth - placement.width) * 0.5;
    placement.y = margin + (areaHeight - placement.height) * 0.5;
    return placement;
}

}  // namespace rv::imagetool
