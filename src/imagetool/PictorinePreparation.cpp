/*
 * Prepares a loaded image for a conversion run: sizes it for the render mode, turns it into the
 * engine's pixel container, adjusts its colours and chooses a palette. Sizing either returns
 * RGBA8888 within the pixel limit or throws, so the later steps get no null image from it. The
 * engine container is a flat run of pixels, and the adaptive palette generator gets it cut into
 * rows. The functions share no state; only their arguments and results connect them.
 */
#include "imagetool/PictorinePreparation.h"

#include "base/Hex.h"
#include "base/Luminance.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <stdexcept>

#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/image/ImageQuantization.h"
#include "tracewright/image/PaletteManager.h"

namespace rv::imagetool::pictorine {

namespace {

using tracewright::Color;
using tracewright::image::PaletteManager;
using tracewright::image::PaletteSource;

// The limit for the finished size; at 4 bytes per RGBA8888 pixel it comes to 200 million bytes.
constexpr qint64 kMaxPixels = 50'000'000;

// Only builds the exception, so that the throw itself stays visible at the place of the check.
std::runtime_error tooManyPixels(qint64 width, qint64 height)
{
    return std::runtime_error(
        QStringLiteral("Image size exceeds maximum allowed pixels: %1x%2 (max %3 megapixels)")
            .arg(width)
            .arg(height)
            .arg(kMaxPixels / 1'000'000)
            .toStdString());
}

// A thin strip scaled to cover the paper could ask for gigabytes before the
// crop: such a size is refused before anything is allocated.
constexpr qint64 kMaxScaledPixels = 4 * kMaxPixels;

// The target may be any size that fitSize or coverSize returned, the invalid one included.
QImage scaledTo(const QImage &image, QSize size)
{
    // An invalid size means an empty image or a target side below 1. The null image returned for
    // it makes resizeForMode throw.
    if (!size.isValid())
        return {};
    // Returning the image itself avoids a resampling pass that would gain nothing.
    if (size == image.size())
        return image;
    // Widening one factor makes the product 64-bit. A 10000x10 strip covering 2000x3000 would need
    // 3,000,000x3000, nine thousand million pixels, and is refused here before the crop could make
    // it small.
    if (qint64(size.width()) * size.height() > kMaxScaledPixels)
        throw tooManyPixels(size.width(), size.height());
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage coverAndCropToGrid(const QImage &image, QSize target)
{
    QImage scaled = scaledTo(image, coverSize(image.size(), target));
    qDebug() << "After scaling:" << scaled.width() << "x" << scaled.height();
    // A null image from scaledTo has both sides 0 and passes through as null, to be rejected by
    // resizeForMode.
    const int w = scaled.width(), h = scaled.height();
    if (w <= target.width() && h <= target.height())
        return scaled;
    // Centres the crop and keeps its corner inside the image: 266x200 cut to 200x200 gets x = 33
    // and y = 0, losing 33 columns on each side.
    const int y = std::max(0, std::min(h - 1, (h - target.height()) / 2));
    const int x = std::max(0, std::min(w - 1, (w - target.width()) / 2));
    // The crop never reaches past the right or bottom edge, where copy would add blank pixels.
    const int cropWidth = std::min(w - x, target.width());
    const int cropHeight = std::min(h - y, target.height());
    if (cropWidth < 1 || cropHeight < 1) {
        qWarning() << "Invalid crop dimensions - using scaled image as-is";
        return scaled;
    }
    qDebug() << "Cropping from offset:" << x << "," << y << "size:" << cropWidth << "x" << cropHeight;
    return scaled.copy(x, y, cropWidth, cropHeight);
}

QImage sizeForGrid(const QImage &image, const QString &fillMode, QSize target)
{
    qDebug() << "Target pixel grid:" << target.width() << target.height();
    // Any text other than exactly "zoomToFill" counts as shrinking to fit, an unknown or empty
    // mode too.
    if (fillMode != QLatin1String("zoomToFill")) {
        qDebug() << "Using shrinkToFit - will fit within grid";
        return scaledTo(image, fitSize(image.size(), target));
    }
    qDebug() << "Using zoomToFill - will expand and crop";
    return coverAndCropToGrid(image, target);
}

QImage sizeForPaper(const QImage &image, const PictorineSettings &settings)
{
    const double margin = layoutMarginMM(settings);
    // The margin comes off both opposite sides, hence twice. Margins that use up the paper leave
    // an area of 0 or less, for which the sizing rules return an invalid size and the run ends in
    // an exception.
    const double areaWidth = settings.paperWidthMM - 2.0 * margin;
    const double areaHeight = settings.paperHeightMM - 2.0 * margin;
    qDebug() << "Vector mode - drawable area:" << areaWidth << "x" << areaHeight << "mm";
    // One pixel stands for one millimetre and the fraction is cut: 215.9 mm of paper with a 12.7
    // mm margin leaves 190.5 mm, so 190 pixels.
    const QSize target {int(areaWidth), int(areaHeight)};
    qDebug() << "Vector mode - target size:" << target.width() << "x" << target.height() << "pixels";
    if (settings.fillMode != QLatin1String("zoomToFill")) {
        QImage scaled = scaledTo(image, fitSize(image.size(), target));
        qDebug() << "shrinkToFit - scaled image:" << scaled.width() << "x" << scaled.height() << "pixels";
        return scaled;
    }
    // The cover size reaches the target on both sides, so the centred rectangle below lies fully
    // inside the image. When both sides match exactly, no crop is needed.
    QImage scaled = scaledTo(image, coverSize(image.size(), target));
    const int w = scaled.width(), h = scaled.height();
    if (target.width() < w || target.height() < h)
        return scaled.copy(
            (w - target.width()) / 2, (h - target.height()) / 2, target.width(), target.height());
    return scaled;
}

// The index logged is the position in the palette, counted from 0.
void logPaletteColors(const std::vector<Color> &palette, bool withHex)
{
    for (size_t i = 0; i < palette.size(); ++i) {
        const Color &c = palette[i];
        if (!withHex) {
            qDebug() << "  Color" << i << ": RGB(" << int(c.r) << int(c.g) << int(c.b);
            continue;
        }
        const QString hex = QStringLiteral("#%1%2%3")
                                .arg(c.r, 2, 16, QLatin1Char('0'))
                                .arg(c.g, 2, 16, QLatin1Char('0'))
                                .arg(c.b, 2, 16, QLatin1Char('0'))
                                .toUpper();
        qDebug() << "  Color" << i << ": RGB(" << int(c.r) << int(c.g) << int(c.b) << ")" << hex;
    }
}

// Empty text passes, as all_of is true for an empty range; the caller's length check rules that
// case out.
bool isHexDigitText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return rv::base::isHexDigit(c.unicode()); });
}

// An unusable entry is skipped with a warning instead of ending the run, so the result can be
// shorter than the list, or empty. Order and duplicates are kept.
std::vector<Color> customColors(const QStringList &entries)
{
    std::vector<Color> colors;
    for (const QString &entry : entries) {
        // The digit check is needed besides toUInt, which in base 16 also accepts a "0x" prefix:
        // "#0x12ab" has the right length but is no colour.
        if (entry.size() != 7 || !entry.startsWith(QLatin1Char('#')) || !isHexDigitText(entry.mid(1))) {
            qWarning() << "Skipping invalid color format:" << entry;
            continue;
        }
        bool ok = false;
        const uint value = entry.mid(1).toUInt(&ok, 16);  // ASCII digits only
        if (!ok) {
            qWarning() << "Failed to parse color:" << entry;
            continue;
        }
        // Each cast keeps the low 8 bits of the shifted value: 0x3366cc gives 0x33, 0x66 and 0xcc,
        // that is 51, 102 and 204.
        const Color color {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 255};
        colors.push_back(color);
        qDebug() << "Added custom color:" << entry << "RGB(" << int(color.r) << "," << int(color.g) << ","
                 << int(color.b) << ")";
    }
    return colors;
}

std::vector<Color> adaptivePalette(const tracewright::Image &image, int count)
{
    // The generator takes rows instead of the flat container, so each call copies all the pixels
    // once.
    return PaletteManager::generateAdaptivePalette(toPixelRows(image), count);
}

}  // namespace

QString renderModeDisplayName(const QString &renderMode)
{
    // Built on the first call and kept; initialising a local static is thread-safe, and afterwards
    // the table is only read.
    static const QHash<QString, QString> names = {
        {QStringLiteral("pixels"), QStringLiteral("Pixel Fill")},
        {QStringLiteral("hatching"), QStringLiteral("Hatching")},
        {QStringLiteral("lines"), QStringLiteral("Line Art")},
        {QStringLiteral("tinted-lines"), QStringLiteral("Tinted Lines")},
        {QStringLiteral("paint-by-numbers-v5"), QStringLiteral("Paint Shapes")},
        {QStringLiteral("watercolor-portrait"), QStringLiteral("Watercolor Portrait")},
        {QStringLiteral("watercolor-portrait-v2"), QStringLiteral("Watercolor Portrait V2")},
        {QStringLiteral("watercolor-layers"), QStringLiteral("Watercolor Layers")},
        {QStringLiteral("tonal-contour"), QStringLiteral("Tonal Contour")},
        {QStringLiteral("spiral"), QStringLiteral("Spiral")},
        {QStringLiteral("squares"), QStringLiteral("Squares")},
        {QStringLiteral("solid-lines"), QStringLiteral("Solid Lines")},
    };
    // An id missing from the table still gets a readable text, so a new mode works without an
    // entry but shows up as "Processing".
    return names.value(renderMode, QStringLiteral("Processing"));
}

QImage resizeForMode(const QImage &image, const PictorineSettings &settings)
{
    // These two modes are sized in cells of the pixel grid; all other ids, unknown ones too, are
    // sized from the paper.
    const bool pixelGridMode
        = settings.renderMode == QLatin1String("pixels") || settings.renderMode == QLatin1String("hatching");
    qDebug() << "=== Image Resize Processing ===";
    qDebug() << "Render mode:" << settings.renderMode;
    qDebug() << "Use pixel grid:" << pixelGridMode;
    qDebug() << "Fill mode:" << settings.fillMode;
    qDebug() << "Loaded image size:" << image.width() << "x" << image.height();

    QImage sized;
    if (pixelGridMode) {
        const PixelGrid grid = pixelGridFor(settings);
        sized = sizeForGrid(image, settings.fillMode, QSize(grid.width, grid.height));
    } else {
        sized = sizeForPaper(image, settings);
    }
    qDebug() << "Final resized image:" << sized.width() << "x" << sized.height();

    // Both branches report an impossible target as a null image, so this one check covers a grid
    // or drawable area with a side below 1.
    if (sized.isNull())
        throw std::runtime_error("Image resize resulted in null image");
    if (sized.width() < 1 || sized.height() < 1)
        throw std::invalid_argument(QStringLiteral("Invalid image dimensions after resize: %1x%2")
                                        .arg(sized.width())
                                        .arg(sized.height())
                                        .toStdString());
    // Stricter than the limit in scaledTo, because the crop is done by now: a covering image may
    // be up to four times this size for a moment, but not the result. It also catches an image
    // that was returned unscaled.
    if (qint64(sized.width()) * sized.height() > kMaxPixels)
        throw tooManyPixels(sized.width(), sized.height());
    // Holds the promised format whatever the loading and scaling steps gave back. The conversion
    // allocates a new image, and a failure there shows as a null one.
    if (sized.format() != QImage::Format_RGBA8888) {
        qWarning() << "Image format is" << sized.format() << ", converting to RGBA8888...";
        sized = sized.convertToFormat(QImage::Format_RGBA8888);
        if (sized.isNull())
            throw std::runtime_error("Failed to convert image to RGBA8888 format");
    }
    return sized;
}

tracewright::Image toEngineImage(const QImage &image)
{
    // An image that already has the format is only shared here, not copied.
    const QImage rgba
        = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    tracewright::Image out;
    out.width = rgba.width();
    out.height = rgba.height();
    // Reserving the full count first saves the vector from growing again and again during the
    // pixel loop. A null image gives 0x0 and no pixels.
    out.pixels.reserve(size_t(out.width) * size_t(std::max(0, out.height)));
    for (int y = 0; y < rgba.height(); ++y) {
        // Fetching each row anew makes the loop independent of the row stride. In RGBA8888 the
        // bytes lie in the order r, g, b, a on every platform, so they map straight to the
        // colour's fields.
        const uchar *line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, line += 4)
            out.pixels.push_back(Color {line[0], line[1], line[2], line[3]});
    }
    return out;
}

tracewright::ColorGrid toPixelRows(const tracewright::Image &image)
{
    // The lower bound of 0 keeps a negative height from turning into an enormous unsigned row
    // count.
    tracewright::ColorGrid rows(size_t(std::max(0, image.height)));
    for (int y = 0; y < image.height; ++y) {
        // The flat container must hold width * height pixels. With a width of 3, row 2 starts at
        // index 6 and takes the pixels 6 to 8.
        const auto first = image.pixels.begin() + qsizetype(y) * image.width;
        rows[size_t(y)].assign(first, first + image.width);
    }
    return rows;
}

// Each mode it knows returns from its own branch, and the ids are compared exactly, upper and
// lower case included. The image matters only for the adaptive and k-means palettes; the named
// sets depend on the count alone.
std::vector<Color> buildPalette(const tracewright::Image &image, const PictorineSettings &settings)
{
    const QString &mode = settings.paletteMode;
    const int count = settings.colorCount;
    if (mode == QLatin1String("crayola")) {
        std::vector<Color> palette = PaletteManager::getPalette(PaletteSource::CRAYOLA, count);
        // White is added on top of what the set returned, so the palette is one entry longer. The
        // other branches here do not look at includeWhite.
        if (settings.includeWhite) {
            palette.push_back(Color {255, 255, 255, 255});
            qDebug() << "Added white to palette (includeWhite = true)";
        }
        qDebug() << "Crayola palette selected with" << palette.size() << "colors:";
        logPaletteColors(palette, false);
        return palette;
    }
    if (mode == QLatin1String("winsor-newton")) {
        std::vector<Color> palette = PaletteManager::getPalette(PaletteSource::WINDSOR_NEWTON, count);
        qDebug() << "Winsor & Newton palette selected with" << palette.size() << "colors";
        return palette;
    }
    if (mode == QLatin1String("pentel")) {
        std::vector<Color> palette = PaletteManager::getPalette(PaletteSource::PENTEL, count);
        qDebug() << "Pentel palette selected with" << palette.size() << "colors (requested:" << count << "):";
        logPaletteColors(palette, true);
        return palette;
    }
    if (mode == QLatin1String("phoenix")) {
        std::vector<Color> palette = PaletteManager::getPalette(PaletteSource::PHOENIX_WATERCOLORS, count);
        qDebug() << "Phoenix Watercolors palette selected with" << palette.size() << "colors";
        return palette;
    }
    if (mode == QLatin1String("grayscale")) {
        qDebug() << "Grayscale palette selected with" << count << "levels";
        return PaletteManager::getPalette(PaletteSource::GREYSCALE, count);
    }
    if (mode == QLatin1String("image-derived")) {
        std::vector<Color> palette = adaptivePalette(image, count);
        qDebug() << "Image-derived palette generated with" << palette.size() << "colors";
        return palette;
    }
    // An empty list skips this branch and reaches the shared "custom" test further down, so it
    // ends in the adaptive palette just like a list without a valid entry. A usable list is taken
    // whole, whatever colorCount says.
    if (mode == QLatin1String("custom") && !settings.customPalette.isEmpty()) {
        std::vector<Color> palette = customColors(settings.customPalette);
        if (!palette.empty()) {
            qDebug() << "Using custom palette with" << palette.size() << "colors";
            return palette;
        }
        qWarning() << "No valid colors in custom palette, falling back to adaptive palette";
        return adaptivePalette(image, count);
    }
    if (mode == QLatin1String("k-means") || mode == QLatin1String("custom"))
        return adaptivePalette(image, count);

    // Reached only by ids that matched none of the tests above; "k-means" itself has already
    // returned with the adaptive palette.
    tracewright::KMeansConfig config;
    config.num_colors = count;
    config.max_iterations = 50;
    config.use_lab = true;
    config.seed = -1;
    config.include_white = false;
    return tracewright::generate_palette_kmeans(image, config);
}

tracewright::Image applyAdjustments(
    const tracewright::Image &image, const PictorineSettings &settings, const StatusCallback &status)
{
    // Works on a copy, so the caller's image stays as it was. Each step starts from the clamped
    // 8-bit result of the one before, which makes their order matter: brightness 50 lifts 200 to
    // 255 (327.5 clamped), and contrast -50 then gives 127 * 0.25 + 128 = 159.75, stored as 159.
    tracewright::Image out = image;
    // change may return an int or a double; the cast cuts the fraction and the clamp keeps the
    // result within a byte. Alpha is left alone.
    const auto eachChannel = [&out](auto &&change) {
        for (Color &pixel : out.pixels) {
            pixel.r = uint8_t(std::clamp(int(change(pixel.r)), 0, 255));
            pixel.g = uint8_t(std::clamp(int(change(pixel.g)), 0, 255));
            pixel.b = uint8_t(std::clamp(int(change(pixel.b)), 0, 255));
        }
    };

    if (settings.brightness != 0) {
        status(QStringLiteral("Applying brightness adjustment..."));
        // Brightness is a percentage of the full range: 20 shifts each channel by 51 levels.
        const double delta = settings.brightness / 100.0 * 255.0;
        eachChannel([delta](int c) { return c + delta; });
    }
    if (settings.contrast != 0) {
        status(QStringLiteral("Applying contrast adjustment..."));
        // The squared factor spreads the values around 128, which itself stays fixed. Contrast 20
        // gives 1.2 * 1.2 = 1.44, so 200 becomes 231 and 100 becomes 87; contrast -100 turns every
        // channel into 128.
        const double root = (settings.contrast + 100) / 100.0;
        const double factor = root * root;
        eachChannel([factor](int c) { return (c - 128) * factor + 128.0; });
    }
    if (settings.saturation != 100) {
        status(QStringLiteral("Applying saturation adjustment..."));
        // Scales each channel's distance from the pixel's luminance: 0 leaves plain grey and 200
        // doubles the distance. With a luminance of 100 and a saturation of 150, a channel of 150
        // becomes 50 * 1.5 + 100 = 175.
        const double k = settings.saturation / 100.0;
        for (Color &pixel : out.pixels) {
            // Taken once, before any channel changes, so all three move relative to the same grey.
            const double grey = rv::base::luminance<double>(pixel.r, pixel.g, pixel.b);
            const auto toward
                = [&](uint8_t c) { return uint8_t(std::clamp(int((c - grey) * k + grey), 0, 255)); };
            pixel = Color {toward(pixel.r), toward(pixel.g), toward(pixel.b), pixel.a};
        }
    }
    if (settings.invertColors) {
        status(QStringLiteral("Inverting colors..."));
        // The result always lies within 0 to 255, so the clamp changes nothing in this step.
        eachChannel([](int c) { return 255 - c; });
    }

    // "paint-by-numbers" is a retired id: every current mode takes the HSL step.
    if (settings.renderMode == QLatin1String("paint-by-numbers"))
        return out;
    // Neutral values return without the HSL pass and without its status message.
    if (settings.saturationMultiplier == 1.0 && settings.lightnessOffset == 0.0
        && settings.hueRotationDegrees == 0.0)
        return out;
    status(QStringLiteral("Applying HSL adjustments..."));
    // The values go over in their own units: a factor, a lightness offset as a fraction, and
    // degrees.
    tracewright::HSLAdjustments hsl;
    hsl.saturation_multiplier = settings.saturationMultiplier;
    hsl.lightness_offset = settings.lightnessOffset;
    hsl.hue_rotation_degrees = settings.hueRotationDegrees;
    return tracewright::apply_hsl_adjustments(out, hsl);
}

}  // namespace rv::imagetool::pictorine
