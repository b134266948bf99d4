#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "imagetool/PictorineImage.h"
#include "imagetool/PictorineSettings.h"
#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/ColorGrid.h"

// The steps that turn a conversion's copy of the working image into the
// image and palette the pipeline gets. They run on the worker thread and
// read only the run's copy of the settings.
namespace rv::imagetool::pictorine {

// The name of a render mode in status texts; "Processing" for an id without one.
QString renderModeDisplayName(const QString &renderMode);

// Sizes the image for the render mode and paper: one pixel per grid cell in
// the "pixels" and "hatching" modes, one pixel per millimetre of the drawable
// area otherwise; "zoomToFill" covers and crops, anything else fits inside.
// Throws std::runtime_error (std::invalid_argument for a side below 1) with
// the message the conversion reports.
QImage resizeForMode(const QImage &image, const PictorineSettings &settings);

tracewright::Image toEngineImage(const QImage &image);
tracewright::ColorGrid toPixelRows(const tracewright::Image &image);

// The palette of paletteMode; never fails (falls back to an adaptive palette).
std::vector<tracewright::Color> buildPalette(
    const tracewright::Image &image, const PictorineSettings &settings);

// Brightness, contrast, saturation, inversion, then the library's HSL step
// when it is not neutral. Each step that runs announces itself through status.
tracewright::Image applyAdjustments(
    const tracewright::Image &image, const PictorineSettings &settings, const StatusCallback &status);

}  // namespace rv::imagetool::pictorine
