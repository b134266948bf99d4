/*
 * Traces an image into strokes and writes them as an extra layer into a finished SVG, and converts
 * images to and from the form kept for later runs. The settings become a trace config, while the
 * content placement supplies both the size given to the tracer and the offset in the layer's
 * transform. Both must come from the same placement, or the lines would no longer lie over the
 * drawing. The functions keep no state between calls.
 */
#include "imagetool/PictorineDetailTrace.h"

#include <QDebug>

namespace rv::imagetool::pictorine {

namespace {

// QString::number uses the C locale, so the decimal separator is a point on every system, as SVG
// needs.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Pads to two digits: 10 becomes "0a", so three bytes always make a six-digit colour.
QString hexByte(uint8_t value)
{
    return QStringLiteral("%1").arg(int(value), 2, 16, QLatin1Char('0'));
}

// Needs at least one point, since front() on an empty vector is undefined; the caller skips
// shorter paths. The points (1, 2) and (3, 4.5) give "M 1.000 2.000 L 3.000 4.500".
QString pathData(const std::vector<tracewright::Point> &points)
{
    QString data = QStringLiteral("M %1 %2").arg(fixed(points.front().x, 3), fixed(points.front().y, 3));
    for (std::size_t i = 1; i < points.size(); ++i)
        data += QStringLiteral(" L %1 %2").arg(fixed(points[i].x, 3), fixed(points[i].y, 3));
    return data;
}

}  // namespace

tracewright::image::DetailTraceConfig detailTraceConfigFor(const PictorineSettings &s)
{
    tracewright::image::DetailTraceConfig config;
    config.strategy = s.detailTraceStrategy;
    config.stroke_width_mm = s.detailTraceStrokeWidthMM;
    config.color = tracewright::Color {0, 0, 0, 255};
    config.min_path_length_mm = s.detailTraceMinPathLengthMM;
    config.dog_sigma1 = s.detailTraceDogSigma1;
    config.dog_sigma2 = s.detailTraceDogSigma2;
    config.block_size = s.detailTraceBlockSize;
    config.threshold_c = s.detailTraceThresholdC;
    config.smoothing_epsilon = s.detailTraceSmoothingEpsilon;
    config.smoothing_iterations = s.detailTraceSmoothingIterations;
    config.white_threshold = s.detailTraceWhiteThreshold;
    config.enable_white_dilation = s.detailTraceEnableWhiteDilation;
    config.min_contrast = s.detailTraceMinContrast;
    config.line_length_px = s.detailTraceLineLengthPx;
    return config;
}

QString detailTraceLayerText(const std::vector<tracewright::Path> &paths, const ContentPlacement &placement)
{
    // The inkscape: attributes rely on the base SVG declaring that prefix on an enclosing element,
    // because the group does not declare it itself.
    QString layer = QStringLiteral("<g id=\"detail_trace\" inkscape:groupmode=\"layer\" "
                                   "inkscape:label=\"Detail Trace\" transform=\"translate(%1 %2)\">\n")
                        .arg(fixed(placement.x, 2), fixed(placement.y, 2));
    for (const tracewright::Path &path : paths) {
        // A single point draws nothing.
        if (path.points.size() < 2)
            continue;
        const QString color
            = QLatin1Char('#') + hexByte(path.color.r) + hexByte(path.color.g) + hexByte(path.color.b);
        layer += QStringLiteral("  <path d=\"%1\" stroke=\"%2\" stroke-width=\"%3\" fill=\"none\" "
                                "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                     .arg(pathData(path.points), color, fixed(path.stroke_width, 3));
    }
    // With no drawable path the group is still written, just without children.
    layer += QStringLiteral("</g>\n");
    return layer;
}

QString insertBeforeSvgEnd(const QString &baseSvg, const QString &layer)
{
    // Searching from the end finds the outermost closing tag even when nested svg elements close
    // earlier. As the last child of the root, the layer is painted over everything before it.
    const qsizetype end = baseSvg.lastIndexOf(QLatin1String("</svg>"));
    if (end < 0)
        return baseSvg;
    QString svg = baseSvg;
    svg.insert(end, layer);
    return svg;
}

DetailTraceLayer buildDetailTraceLayer(const tracewright::Image &image, const QString &baseSvg,
    const PictorineSettings &settings, const std::function<void()> &beforeTrace)
{
    const tracewright::image::DetailTraceConfig config = detailTraceConfigFor(settings);
    // Worked out from the pixel size of the very image that is traced, so the image passed in must
    // have the proportions of the one the base SVG was made from.
    const ContentPlacement placement = contentPlacement(settings, image.width, image.height);
    qDebug() << "Detail trace using content dimensions:" << placement.width << "x" << placement.height
             << "offset:" << placement.x << "," << placement.y;
    if (beforeTrace)
        beforeTrace();
    const std::vector<tracewright::Path> paths
        = tracewright::image::generate_detail_trace(image, config, placement.width, placement.height);
    qDebug() << "Detail trace generated:" << paths.size() << "paths";

    DetailTraceLayer result;
    result.svg = insertBeforeSvgEnd(baseSvg, detailTraceLayerText(paths, placement));
    result.pathCount = int(paths.size());
    return result;
}

QImage toCacheImage(const tracewright::Image &image)
{
    // A QRgb is one 32-bit value laid out as Format_ARGB32 stores it, which is what allows whole
    // rows to be written through the cast below.
    QImage cached(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(cached.scanLine(y));
        // The source is one packed run of width * height pixels, with row y starting at y * width.
        // Widening y first keeps the product out of int range trouble on large images.
        const tracewright::Color *row = image.pixels.data() + std::size_t(y) * image.width;
        for (int x = 0; x < image.width; ++x)
            line[x] = qRgba(row[x].r, row[x].g, row[x].b, row[x].a);
    }
    return cached;
}

tracewright::Image fromCacheImage(const QImage &image)
{
    // The QRgb cast below only fits 32-bit rows, so other formats are converted first; an ARGB32
    // image keeps its pixels unchanged.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    tracewright::Image result;
    result.width = argb.width();
    result.height = argb.height();
    // A null image has width and height 0: the vector stays empty and the loops do not run.
    result.pixels.resize(std::size_t(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        tracewright::Color *row = result.pixels.data() + std::size_t(y) * result.width;
        for (int x = 0; x < result.width; ++x)
            row[x] = tracewright::Color {uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])),
                uint8_t(qBlue(line[x])), uint8_t(qAlpha(line[x]))};
    }
    return result;
}

}  // namespace rv::imagetool::pictorine
