/*
 * Checks the steps that turn a picture and PictorineSettings into what the engine draws: resizing
 * and cropping, conversion to engine pixels, palette building, colour adjustments and placement on
 * the paper. The functions are called directly on small synthetic images, so the expected sizes
 * and colours can be worked out by hand. Most tests begin with default settings and change just
 * the fields they are about; several expected numbers therefore rest on the default paper of 228.6
 * x 304.8 mm with a 6.3 mm margin.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

#include "imagetool/PictorinePreparation.h"
#include "rvtest/MessageCapture.h"
#include "tracewright/image/PaletteManager.h"

namespace {

using rv::imagetool::PictorineSettings;
using tracewright::Color;
namespace pictorine = rv::imagetool::pictorine;

const Color kWhite {255, 255, 255, 255};

// Red carries the column and green the row, both modulo 256, so a crop that is off by a single
// pixel changes the colours and not just the size.
QImage columns(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = uchar(x);
            pixel[1] = uchar(y);
            pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    return image;
}

TEST(PictorinePreparation, ResizeForModeSizesForGridOrPaper)
{
    struct Case
    {
        const char *renderMode;
        const char *fillMode;
        QSize image;
        QSize result;
        QSize scaled;  // before the crop
        QPoint crop;
    };
    // The pixel-grid cases use a 100 x 150 grid: 1 mm cells on 100 x 150 mm.
    const Case cases[] = {
        {"pixels", "shrinkToFit", {1000, 500}, {100, 50}, {100, 50}, {0, 0}},
        {"pixels", "zoomToFill", {1000, 500}, {100, 150}, {300, 150}, {100, 0}},
        {"hatching", "unknown", {1000, 500}, {100, 50}, {100, 50}, {0, 0}},
        {"lines", "shrinkToFit", {4000, 3000}, {216, 162}, {216, 162}, {0, 0}},
        {"lines", "zoomToFill", {4000, 3000}, {216, 292}, {389, 292}, {86, 0}},
        // Not the pixel-grid mode: the comparison is exact.
        {"Pixels", "shrinkToFit", {4000, 3000}, {216, 162}, {216, 162}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.renderMode) + " " + c.fillMode);
        PictorineSettings settings;
        settings.renderMode = QString::fromLatin1(c.renderMode);
        settings.fillMode = QString::fromLatin1(c.fillMode);
        // The other modes keep the default paper, "Pixels" included, which is what shows that its
        // case matters.
        if (settings.renderMode == QLatin1String("pixels")
            || settings.renderMode == QLatin1String("hatching")) {
            settings.paperWidthMM = 100.0;
            settings.paperHeightMM = 150.0;
            settings.paperMarginMM = 0.0;
            settings.strokeWidthMM = 1.0;
        }
        const QImage source = columns(c.image.width(), c.image.height());
        const QImage sized = pictorine::resizeForMode(source, settings);
        EXPECT_EQ(sized.size(), c.result);
        EXPECT_EQ(sized.format(), QImage::Format_RGBA8888);
        // Scaling comes before cropping, with Qt's smooth filter; the full comparison below fails
        // if either the order or the filter changes.
        const QImage expected = source.scaled(c.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .copy(QRect(c.crop, c.result));
        EXPECT_EQ(sized, expected);
    }
}

TEST(PictorinePreparation, ResizeForModeRefusesWhatItCannotDraw)
{
    struct Case
    {
        double paperWidth;
        double paperHeight;
        double margin;
        const char *fillMode;
        const char *error;  // null: accepted
    };
    // The limit lies between the first two cases: 7071 x 7071 is 49,999,041 pixels and passes,
    // 7072 x 7071 is 50,006,112 and is refused. In the last case the two margins of 114.3 mm use
    // up the whole width of 228.6 mm, so nothing is left to scale to.
    const Case cases[] = {
        {7071, 7071, 0, "shrinkToFit", nullptr},
        // Covered to 7072 x 7072, then cropped to 7072 x 7071.
        {7072, 7071, 0, "zoomToFill",
            "Image size exceeds maximum allowed pixels: 7072x7071 (max 50 megapixels)"},
        {228.6, 304.8, 114.3, "shrinkToFit", "Image resize resulted in null image"},
    };
    QImage dot(1, 1, QImage::Format_RGBA8888);
    dot.fill(Qt::red);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paperWidth);
        PictorineSettings settings;
        settings.paperWidthMM = c.paperWidth;
        settings.paperHeightMM = c.paperHeight;
        settings.paperMarginMM = c.margin;
        settings.fillMode = QString::fromLatin1(c.fillMode);
        // The accepted size is written out here, so another accepted case would need its own
        // expected size.
        if (!c.error) {
            EXPECT_EQ(pictorine::resizeForMode(dot, settings).size(), QSize(7071, 7071));
            continue;
        }
        // Caught by hand because the message matters as well as the throw; ADD_FAILURE reports a
        // call that returns normally.
        try {
            pictorine::resizeForMode(dot, settings);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

// Covering 216 x 292 from a strip one pixel high means scaling by 292, to 1,196,032 x 292 or about
// 349 million pixels. The cropped result would be far below the limit, so a check of the final
// size alone wouldn't refuse it.
TEST(PictorinePreparation, ResizeForModeRefusesAStripBeforeScalingIt)
{
    PictorineSettings settings;
    settings.fillMode = QStringLiteral("zoomToFill");
    QImage strip(4096, 1, QImage::Format_RGBA8888);
    strip.fill(Qt::blue);
    EXPECT_THROW(pictorine::resizeForMode(strip, settings), std::runtime_error);
}

// Pixels are stored row by row at y * width + x: (2, 0) is index 2 and (0, 1) is index 3. The
// half-transparent pixel would come out with smaller colour values if the conversion premultiplied
// by alpha.
TEST(PictorinePreparation, EngineImageKeepsRowOrder)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(2, 0, qRgba(10, 20, 30, 40));
    image.setPixel(0, 1, qRgba(50, 60, 70, 255));
    const tracewright::Image engine = pictorine::toEngineImage(image);
    ASSERT_EQ(engine.pixels.size(), 6u);
    EXPECT_EQ(engine.pixels[2], (Color {10, 20, 30, 40}));  // straight alpha
    EXPECT_EQ(engine.pixels[3], (Color {50, 60, 70, 255}));
    const tracewright::ColorGrid rows = pictorine::toPixelRows(engine);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], (Color {10, 20, 30, 40}));
    EXPECT_EQ(rows[1][0], (Color {50, 60, 70, 255}));
}

// With one colour throughout, the first pixel can stand for the whole result.
tracewright::Image uniform(Color color)
{
    tracewright::Image image;
    image.width = 8;
    image.height = 8;
    image.pixels.assign(64, color);
    return image;
}

// The settings object is carried from step to step, so includeWhite stays on throughout and
// colorCount keeps its last value until it is set again.
TEST(PictorinePreparation, PaletteFollowsItsMode)
{
    using tracewright::image::PaletteManager;
    const auto &crayola = PaletteManager::CRAYOLA_PALETTE;
    const tracewright::Image green = uniform(Color {0, 200, 0, 255});

    PictorineSettings settings;
    settings.includeWhite = true;
    std::vector<Color> palette = pictorine::buildPalette(green, settings);
    // White is added without looking for a duplicate, so it fills both of the last two places.
    ASSERT_EQ(palette.size(), 10u);
    EXPECT_EQ(palette[8], kWhite);
    EXPECT_EQ(palette[9], kWhite);

    // The count limits the palette before white is added: four colours and white make five.
    settings.colorCount = 4;
    palette = pictorine::buildPalette(green, settings);
    ASSERT_EQ(palette.size(), 5u);
    EXPECT_TRUE(std::equal(crayola.begin(), crayola.begin() + 4, palette.begin()));
    EXPECT_EQ(palette[4], kWhite);

    settings.paletteMode = QStringLiteral("grayscale");
    settings.colorCount = 1;
    EXPECT_EQ(pictorine::buildPalette(green, settings), (std::vector<Color> {{0, 0, 0, 255}, kWhite}));

    rv::test::MessageCapture messages;
    settings.paletteMode = QStringLiteral("custom");
    // An entry needs the leading # and six hex digits, in either case. The valid ones come back in
    // order, with no white added and without the count of 1 cutting them to one.
    settings.customPalette = {"#FF0000", "00FF00", "#GGGGGG", "#0000ff"};
    EXPECT_EQ(
        pictorine::buildPalette(green, settings), (std::vector<Color> {{255, 0, 0, 255}, {0, 0, 255, 255}}));
    EXPECT_TRUE(messages.contains(QtWarningMsg, "Skipping invalid color format: \"00FF00\""));
    EXPECT_TRUE(messages.contains(QtWarningMsg, "Skipping invalid color format: \"#GGGGGG\""));

    // Nothing usable: the image's own colours, white last.
    settings.customPalette = {"#ff00"};
    settings.colorCount = 3;
    palette = pictorine::buildPalette(green, settings);
    EXPECT_TRUE(messages.contains(
        QtWarningMsg, "No valid colors in custom palette, falling back to adaptive palette"));
    ASSERT_FALSE(palette.empty());
    EXPECT_EQ(palette.front(), (Color {0, 200, 0, 255}));
    EXPECT_EQ(palette.back(), kWhite);

    // Mode names are exact: "Crayola" takes the k-means path.
    settings.paletteMode = QStringLiteral("Crayola");
    palette = pictorine::buildPalette(green, settings);
    ASSERT_FALSE(palette.empty());
    EXPECT_EQ(palette.front(), (Color {0, 200, 0, 255}));
}

TEST(PictorinePreparation, AdjustmentsAndTheirStatusTexts)
{
    struct Case
    {
        const char *name;
        void (*set)(PictorineSettings &);
        Color in;
        Color out;
        const char *status;
    };
    // Contrast scales the distance from 128: at 100 the factor is 4, so 100 becomes 128 - 28 * 4 =
    // 16; at -50 it is 0.25, so 200 becomes 128 + 72 * 0.25 = 146. Saturation 0 leaves grey by
    // brightness, 0.299 * 255 = 76 for pure red. Brightness clamps at 255, and alpha passes
    // through unchanged.
    const Case cases[] = {
        {"brightness 100", [](PictorineSettings &s) { s.brightness = 100; }, {10, 100, 200, 7},
            {255, 255, 255, 7}, "Applying brightness adjustment..."},
        {"contrast 100", [](PictorineSettings &s) { s.contrast = 100; }, {100, 130, 128, 255},
            {16, 136, 128, 255}, "Applying contrast adjustment..."},
        {"contrast -50", [](PictorineSettings &s) { s.contrast = -50; }, {200, 0, 128, 255},
            {146, 96, 128, 255}, "Applying contrast adjustment..."},
        {"saturation 0", [](PictorineSettings &s) { s.saturation = 0; }, {255, 0, 0, 255}, {76, 76, 76, 255},
            "Applying saturation adjustment..."},
        {"invert", [](PictorineSettings &s) { s.invertColors = true; }, {0, 100, 255, 9}, {255, 155, 0, 9},
            "Inverting colors..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictorineSettings settings;
        c.set(settings);
        QStringList statuses;
        const tracewright::Image out
            = pictorine::applyAdjustments(uniform(c.in), settings, [&](const QString &s) { statuses << s; });
        EXPECT_EQ(out.pixels.front(), c.out);
        // Exactly one text: steps left at their neutral setting report nothing.
        EXPECT_EQ(statuses, QStringList {QString::fromLatin1(c.status)});
    }
}

TEST(PictorinePreparation, HslStepRunsInEveryModeUnlessNeutral)
{
    for (const char *mode : {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"}) {
        SCOPED_TRACE(mode);
        PictorineSettings settings;
        settings.renderMode = QString::fromLatin1(mode);
        QStringList statuses;
        // Both calls append to the same list, so the neutral one must leave it empty for the later
        // comparison to hold.
        const auto record = [&](const QString &s) { statuses << s; };
        pictorine::applyAdjustments(uniform(Color {200, 50, 50, 255}), settings, record);
        EXPECT_TRUE(statuses.isEmpty());
        settings.hueRotationDegrees = 10.0;
        const tracewright::Image out
            = pictorine::applyAdjustments(uniform(Color {200, 50, 50, 255}), settings, record);
        EXPECT_EQ(statuses, QStringList {"Applying HSL adjustments..."});
        EXPECT_NE(out.pixels.front(), (Color {200, 50, 50, 255}));
    }
}

// Filling ignores the picture's size and takes the paper inside the margins, 228.6 - 2 * 6.3 = 216
// wide. Shrinking doesn't enlarge: 200 x 100 pixels stay 200 mm wide although 216 would fit, and
// are centred at (228.6 - 200) / 2 = 14.3 and (304.8 - 100) / 2 = 102.4.
TEST(PictorinePreparation, DisplayNamesAndPlacement)
{
    EXPECT_EQ(pictorine::renderModeDisplayName("lines"), "Line Art");
    EXPECT_EQ(pictorine::renderModeDisplayName("paint-by-numbers-v5"), "Paint Shapes");
    EXPECT_EQ(pictorine::renderModeDisplayName("paint-shades"), "Processing");

    PictorineSettings settings;
    settings.fillMode = QStringLiteral("zoomToFill");
    const rv::imagetool::ContentPlacement zoom = rv::imagetool::contentPlacement(settings, 10, 10);
    EXPECT_DOUBLE_EQ(zoom.width, 216.0);
    EXPECT_DOUBLE_EQ(zoom.height, 292.2);
    EXPECT_DOUBLE_EQ(zoom.x, 6.3);
    EXPECT_DOUBLE_EQ(zoom.y, 6.3);
    settings.fillMode = QStringLiteral("shrinkToFit");
    const rv::imagetool::ContentPlacement fit = rv::imagetool::contentPlacement(settings, 200, 100);
    EXPECT_DOUBLE_EQ(fit.width, 200.0);
    EXPECT_DOUBLE_EQ(fit.x, 14.3);
    EXPECT_NEAR(fit.y, 102.4, 1e-9);

    // Where the machine can't draw as near the edge, its margin holds instead.
    settings.fillMode = QStringLiteral("zoomToFill");
    settings.machineMarginMM = 25.5;
    const rv::imagetool::ContentPlacement inside = rv::imagetool::contentPlacement(settings, 10, 10);
    EXPECT_DOUBLE_EQ(inside.width, 228.6 - 51.0);
    EXPECT_DOUBLE_EQ(inside.height, 304.8 - 51.0);
    EXPECT_DOUBLE_EQ(inside.x, 25.5);
    EXPECT_DOUBLE_EQ(inside.y, 25.5);
    // The larger margin wins, so 3 mm changes nothing against the paper's 6.3.
    settings.machineMarginMM = 3.0;
    EXPECT_DOUBLE_EQ(rv::imagetool::contentPlacement(settings, 10, 10).x, 6.3);
}

}  // namespace
