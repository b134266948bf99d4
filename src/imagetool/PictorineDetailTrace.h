#pragma once

#include <QImage>
#include <QString>

#include <functional>

#include "imagetool/PictorineSettings.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/DetailTrace.h"

// The detail-trace layer the image tool lays over a converted drawing, and
// the conversions of the image it keeps for detail-only runs.
namespace rv::imagetool::pictorine {

// The trace settings of a run; the trace is always drawn in opaque black.
tracewright::image::DetailTraceConfig detailTraceConfigFor(const PictorineSettings &settings);

struct DetailTraceLayer
{
    QString svg;  // the base SVG with the layer, or unchanged without "</svg>"
    int pathCount = 0;  // every traced path, the undrawable one-point ones too
};

// The layer group of traced paths (millimetres from the content's top-left
// corner), moved to where the content lies on the paper.
QString detailTraceLayerText(const std::vector<tracewright::Path> &paths, const ContentPlacement &placement);

// Inserts the layer before the last "</svg>"; without one the base comes back.
QString insertBeforeSvgEnd(const QString &baseSvg, const QString &layer);

// Traces the image and inserts its layer into the base SVG. beforeTrace (may
// be empty) runs right before the trace itself.
DetailTraceLayer buildDetailTraceLayer(const tracewright::Image &image, const QString &baseSvg,
    const PictorineSettings &settings, const std::function<void()> &beforeTrace = {});

// Straight-alpha ARGB32 and back, pixel for pixel.
QImage toCacheImage(const tracewright::Image &image);
tracewright::Image fromCacheImage(const QImage &image);

}  // namespace rv::imagetool::pictorine
