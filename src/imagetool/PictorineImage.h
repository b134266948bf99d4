#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

#include "imagetool/PictorineSettings.h"

// The image tool's raster steps that need no backend state: sizing rules,
// decoding with the file's orientation, the small preview and its own
// adjustments, and the preview as a data URL.
namespace rv::imagetool::pictorine {

using StatusCallback = std::function<void(const QString &)>;

inline constexpr int kMaxImageSide = 4096;
inline constexpr int kPreviewHeight = 200;

// Keeps the aspect ratio in integer arithmetic, each side at least 1; an
// invalid size for an empty image or a target with a side below 1.
// fitSize: the largest size inside the target; coverSize: the smallest that
// covers it.
QSize fitSize(QSize image, QSize target);
QSize coverSize(QSize image, QSize target);

// Decodes upright (EXIF orientation applied), at most kMaxImageSide pixels
// on each side, as RGBA8888; a null image when the file does not decode.
// Large images are decoded straight to their reduced size.
QImage readImageFile(const QString &path, const StatusCallback &status);

// The image scaled to kPreviewHeight pixels high, or a copy when it is not higher.
QImage previewSource(const QImage &image);

// The four adjustments the live preview shows (contrast, lightness offset,
// hue rotation, saturation multiplier), with the preview's own formulas.
QImage applyPreviewAdjustments(const QImage &image, const PictorineSettings &settings);

// "data:image/png;base64,…" of the image at most kPreviewHeight high; empty
// text (and a warning) when it cannot be rendered.
QString previewDataUrl(const QImage &image);

}  // namespace rv::imagetool::pictorine
