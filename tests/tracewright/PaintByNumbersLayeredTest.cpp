#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/PaintByNumbersLabels.h"
#include "tracewright/modes/PaintByNumbersV5.h"
#include "tracewright/threading/ThreadPool.h"

using namespace tracewright;
using namespace tracewright::modes;

namespace {

const std::vector<Color> kPigments {{220, 40, 30, 255}, {30, 90, 200, 255}};

// Bands of a red-to-blue ramp over white: single pigments, their mixtures,
// and paper-light tints.
Image ramp(int32_t width, int32_t height)
{
    Image image = test_images::uniform(width, height, {255, 255, 255, 255});
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double t = static_cast<double>(x / 8) / ((width - 1) / 8);
            const double light = static_cast<double>(y / 12) / ((height - 1) / 12) * 0.6;
            const auto mix = [&](int a, int b) {
                const double c = a + (b - a) * t;
                return static_cast<uint8_t>(c + (255 - c) * light);
            };
            image.pixels[static_cast<size_t>(y) * width + x] = {mix(220, 30), mix(40, 90), mix(30, 200), 255};
        }
    }
    return image;
}

PaintByNumbersV5Config layeredConfig()
{
    PaintByNumbersV5Config config;
    config.palette_method = 4;
    config.predefined_palette = kPigments;
    config.virtual_palette_config.enabled = true;
    config.virtual_palette_config.max_strokes = 3;
    config.clean_regions = false;  // the pigment masks, not the labels, carry the layers
    config.infill_config.use_flow_aligned = false;
    config.infill_config.spacing_mm = 4.0;
    return config;
}

// The recipe map computed one row per call: a single band at any pool size.
cv::Mat recipesRowByRow(
    const Image &image, const image::VirtualPaletteResult &palette, const image::VirtualPaletteConfig &config)
{
    cv::Mat map(image.height, image.width, CV_32SC1);
    for (int32_t y = 0; y < image.height; ++y) {
        Image row;
        row.width = image.width;
        row.height = 1;
        row.pixels.assign(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width,
            image.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * image.width);
        image::VirtualPalette::quantize_to_virtual_palette(row, palette, config).copyTo(map.row(y));
    }
    return map;
}

// The suite runs a second time on a global pool without workers (see CMakeLists.txt).
class PoolFromEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const char *single = std::getenv("RV_TRACEWRIGHT_SINGLE_THREADED");
        if (single && std::strcmp(single, "1") == 0)
            threading::set_single_threaded_mode(true);
    }
};

const testing::Environment *const kEnvironment = testing::AddGlobalTestEnvironment(new PoolFromEnvironment);

}  // namespace

TEST(PaintByNumbersLayered, GivesOneEntryPerPigmentLayerWithPixels)
{
    ConsoleCapture console;
    const Image image = ramp(64, 48);
    const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(image, layeredConfig(), 64.0, 48.0);
    ASSERT_EQ(result.palette, kPigments);
    ASSERT_EQ(result.contours.size(), 2u);
    ASSERT_EQ(result.infills.size(), 2u);
    EXPECT_EQ(result.contours[0].label, 0);
    EXPECT_EQ(result.contours[1].label, 1);
    // Mixtures hold both pigments, so the layers overlap.
    EXPECT_GT(result.contours[0].pixel_count + result.contours[1].pixel_count, 64 * 48);
    EXPECT_FALSE(result.infills[0].paths.empty());
    EXPECT_NE(result.svg.find("<g id=\"color_2\""), std::string::npos);
}

TEST(PaintByNumbersLayered, ResultDoesNotDependOnHowThePoolSplitsTheImage)
{
    ConsoleCapture console;
    const Image image = ramp(64, 48);
    const PaintByNumbersV5Config config = layeredConfig();
    const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(image, config, 64.0, 48.0);
    EXPECT_EQ(generate_paint_by_numbers_v5(image, config, 64.0, 48.0).svg, result.svg);

    const image::PigmentLayers layers = image::VirtualPalette::expand_recipes_to_layers(
        recipesRowByRow(image, result.virtual_palette, config.virtual_palette_config),
        result.virtual_palette);
    const cv::Mat labels = pigment_index_labels(layers.masks, layers.stroke_counts);
    EXPECT_EQ(cv::countNonZero(labels != result.label_image), 0);
    size_t entry = 0;
    for (const cv::Mat &mask : layers.masks) {
        if (cv::countNonZero(mask) == 0)
            continue;
        ASSERT_LT(entry, result.contours.size());
        const std::vector<image::Contour> expected
            = image::ContourExtractor::extract(mask, config.contour_config);
        const std::vector<image::Contour> &actual = result.contours[entry++].contours;
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i].points, expected[i].points);
    }
    EXPECT_EQ(entry, result.contours.size());
}
