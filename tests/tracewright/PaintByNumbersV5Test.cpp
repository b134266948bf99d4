#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/PaintByNumbersLabels.h"
#include "tracewright/modes/PaintByNumbersV5.h"

using namespace tracewright;
using namespace tracewright::modes;
using ::testing::HasSubstr;

namespace {

constexpr Color kBlack {0, 0, 0, 255};
constexpr Color kRed {200, 30, 30, 255};
constexpr Color kPaintByNumbersV5White {255, 255, 255, 255};

// Left half black, right half red.
Image halves(int32_t width, int32_t height)
{
    Image image = test_images::uniform(width, height, kRed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width / 2; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] = kBlack;
    return image;
}

// Predefined palette, no infill: the quick road through every other stage.
PaintByNumbersV5Config predefinedConfig(std::vector<Color> palette)
{
    PaintByNumbersV5Config config;
    config.palette_method = 4;
    config.predefined_palette = std::move(palette);
    config.generate_infill = false;
    return config;
}

std::string readFixture(const std::string &name)
{
    std::ifstream file(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool consolePrinted(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

cv::Mat labelRow(std::initializer_list<uint8_t> values)
{
    cv::Mat row(1, static_cast<int>(values.size()), CV_8UC1);
    int x = 0;
    for (uint8_t v : values)
        row.at<uint8_t>(0, x++) = v;
    return row;
}

}  // namespace

TEST(PaintByNumbersV5, DefaultConfigHoldsTheSharedDefaults)
{
    const PaintByNumbersV5Config config;
    EXPECT_EQ(config.palette_method, 0);
    EXPECT_EQ(config.num_colors, 12);
    EXPECT_EQ(config.color_space, ColorSpace::OKLAB);
    EXPECT_EQ(config.mmcq_config.num_colors, 12);
    EXPECT_EQ(config.kmeans_config.num_colors, 8);
    EXPECT_EQ(config.slic_config.num_superpixels, 250);
    EXPECT_TRUE(config.include_white);
    EXPECT_FALSE(config.virtual_palette_config.enabled);
    EXPECT_EQ(config.min_region_size, 25);
    EXPECT_EQ(config.contour_config.simplification, 2);
    EXPECT_EQ(config.contour_config.epsilon, 1.5);
    EXPECT_EQ(config.contour_config.min_area, 20.0);
    EXPECT_EQ(config.contour_config.min_perimeter, 8.0);
    EXPECT_EQ(config.contour_config.blur_kernel_size, 5);
    EXPECT_EQ(config.infill_config.strategy, 2);
    EXPECT_EQ(config.infill_config.spacing_mm, 1.8);
    EXPECT_EQ(config.infill_config.max_layers, 0);
    EXPECT_EQ(config.width_mm, 200.0);
    EXPECT_EQ(config.height_mm, 200.0);
    const PaintByNumbersV5Result result;
    EXPECT_EQ(result.difficulty, 1);
}

TEST(PaintByNumbersV5, TwoColourImageGivesTheHandWorkedSvg)
{
    ConsoleCapture console;
    PaintByNumbersV5Config config = predefinedConfig({kBlack, kRed});
    const PaintByNumbersV5Result result
        = generate_paint_by_numbers_v5(halves(20, 10), config, 123.4567, 45.0);
    EXPECT_EQ(result.svg, readFixture("paint_by_numbers_two_colours.svg"));
    EXPECT_EQ(result.palette_size, 2);
    EXPECT_EQ(result.total_regions, 2);
    ASSERT_EQ(result.color_stats.size(), 2u);
    EXPECT_EQ(result.color_stats[1].color, kRed);
    EXPECT_EQ(result.color_stats[1].pixel_count, 100);
    EXPECT_EQ(result.color_stats[1].contour_count, 1);
    EXPECT_DOUBLE_EQ(result.color_stats[1].area_mm2, 100 * (123.4567 / 20) * (123.4567 / 20));
    EXPECT_EQ(result.quantized_image.pixels.front(), kBlack);
    EXPECT_EQ(result.quantized_image.pixels.back(), kRed);
    EXPECT_EQ(result.label_image.at<uint8_t>(0, 19), 1);
    EXPECT_EQ(result.infill_time_ms, 0.0);
    EXPECT_TRUE(consolePrinted(console.out, "[V5] Stage 6: Skipping infill generation"));
    EXPECT_TRUE(consolePrinted(console.out, "[V5] Stage 4: Skipping distance field computation"));
}

TEST(PaintByNumbersV5, NormalisesItsOwnCopyOfTheConfig)
{
    struct Case
    {
        int num_colors;
        const char *logged;
    };
    for (const Case c : {Case {0, "2"}, Case {1, "2"}, Case {2, "2"}, Case {300, "256"}}) {
        SCOPED_TRACE(c.num_colors);
        ConsoleCapture console;
        PaintByNumbersV5Config config = predefinedConfig({kBlack, kRed});
        config.num_colors = c.num_colors;
        generate_paint_by_numbers_v5(halves(20, 10), config);
        EXPECT_EQ(config.num_colors, c.num_colors);
        EXPECT_TRUE(consolePrinted(console.out,
            std::string("[V5] Stage 2: Color quantization (K-means, ") + c.logged + " colors)..."));
    }

    // A 5 mm width: the SVG says 10 mm, areas and infill use 5 mm / image width.
    ConsoleCapture console;
    PaintByNumbersV5Config config = predefinedConfig({kBlack, kRed});
    config.generate_infill = true;
    config.compute_distance_fields = false;
    config.infill_config.use_flow_aligned = false;
    config.infill_config.spacing_mm = -1.0;
    const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(halves(20, 10), config, 5.0, 3.0);
    EXPECT_THAT(result.svg, HasSubstr("width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\""));
    EXPECT_DOUBLE_EQ(result.color_stats[0].area_mm2, 100 * 0.25 * 0.25);
    EXPECT_TRUE(consolePrinted(console.out, "spacing_mm: 2"));
    EXPECT_TRUE(consolePrinted(
        console.out, "[V5-DEBUG] About to generate infill for region 0 with 100 pixels (6.25 mm²)"));
    EXPECT_EQ(result.infills.size(), 2u);
}

TEST(PaintByNumbersV5, PaletteMethodsOutsideTheListRunMedianCutAsConfigured)
{
    Image image = test_images::disc(40, 40);
    {
        ConsoleCapture console;
        PaintByNumbersV5Config config;
        config.palette_method = 2;
        config.mmcq_config.num_colors = 3;  // left alone: num_colors and include_white go to method 0 only
        config.generate_infill = false;
        const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(image, config);
        EXPECT_EQ(result.palette_size, 3);
        EXPECT_TRUE(consolePrinted(console.out, "[V5] Stage 2: Color quantization (K-means, 12 colors)..."));
    }
    {
        ConsoleCapture console;
        PaintByNumbersV5Config config;
        config.num_colors = 4;
        config.generate_infill = false;
        const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(image, config);
        ASSERT_FALSE(result.palette.empty());
        EXPECT_LE(result.palette_size, 4);
        EXPECT_EQ(result.palette.back(), kPaintByNumbersV5White);
        EXPECT_TRUE(consolePrinted(console.out, "[V5] Stage 2: Color quantization (MMCQ, 4 colors)..."));
    }
    {
        ConsoleCapture console;
        PaintByNumbersV5Config config;
        config.palette_method = 7;
        config.mmcq_config.num_colors = 2;
        config.virtual_palette_config.enabled = true;
        config.virtual_palette_config.max_strokes = 1;
        config.generate_infill = false;
        generate_paint_by_numbers_v5(image, config);
        EXPECT_TRUE(consolePrinted(console.out, "[V5]   Generating base palette with MMCQ (default)..."));
    }
}

TEST(PaintByNumbersV5, LabelsMatchInOklabOnlyForThatSpace)
{
    Image image = test_images::uniform(1, 1, {60, 60, 60, 255});
    const Palette greys {{kBlack, {130, 130, 130, 255}}};
    EXPECT_EQ(quantize_to_labels(image, greys, ColorSpace::OKLAB).at<uint8_t>(0, 0), 1);
    EXPECT_EQ(quantize_to_labels(image, greys, ColorSpace::RGB).at<uint8_t>(0, 0), 0);
    EXPECT_EQ(quantize_to_labels(image, greys, ColorSpace::CIEDE2000).at<uint8_t>(0, 0), 0);

    const Palette twins {{kRed, {60, 60, 60, 255}, {60, 60, 60, 255}}};
    EXPECT_EQ(quantize_to_labels(image, twins, ColorSpace::OKLAB).at<uint8_t>(0, 0), 1);
    EXPECT_EQ(quantize_to_labels(image, twins, ColorSpace::RGB).at<uint8_t>(0, 0), 1);

    const Palette single {{kRed}};
    EXPECT_EQ(quantize_to_labels(image, single, ColorSpace::OKLAB).at<uint8_t>(0, 0), 0);
    EXPECT_EQ(quantize_to_labels(image, Palette {}, ColorSpace::RGB).at<uint8_t>(0, 0), 0);
}

TEST(PaintByNumbersV5, CleanUpKeepsFineDarkDetailAndFillsHolesByVote)
{
    // A dark region of 12 pixels and one of 11 in a light field.
    cv::Mat labels(20, 20, CV_8UC1, cv::Scalar(1));
    labels(cv::Rect(2, 2, 4, 3)).setTo(0);
    labels(cv::Rect(8, 10, 11, 1)).setTo(0);
    ASSERT_EQ(cv::countNonZero(labels == 0), 12 + 11);
    const std::vector<Color> palette {kBlack, kPaintByNumbersV5White};

    const cv::Mat cleaned = clean_label_regions(labels, palette, 25);
    EXPECT_EQ(cv::countNonZero(cleaned(cv::Rect(2, 2, 4, 3)) == 0), 12);
    EXPECT_EQ(cv::countNonZero(cleaned(cv::Rect(8, 10, 11, 1)) == 1), 11);

    const cv::Mat lenient = clean_label_regions(labels, palette, 3);
    EXPECT_EQ(cv::countNonZero(lenient == 0), 23);

    // The lone 5 has one neighbour of 3 and one of 1: the smaller label wins.
    EXPECT_EQ(
        cv::countNonZero(clean_label_regions(labelRow({3, 3, 5, 1, 1}), {}, 2) != labelRow({3, 3, 1, 1, 1})),
        0);
    // Nothing survives, so nothing can vote: everything ends as 0.
    EXPECT_EQ(cv::countNonZero(clean_label_regions(labelRow({4, 4, 4}), {}, 25)), 0);
    // Below 1 the labels stay.
    EXPECT_EQ(cv::countNonZero(clean_label_regions(labelRow({4, 4, 4}), {}, 0)), 3);
}

TEST(PaintByNumbersV5, PigmentIndexTakesTheLargestAmountWithTiesToTheLowerIndex)
{
    const std::vector<cv::Mat> masks {labelRow({255, 255, 255, 0, 255}), labelRow({255, 255, 255, 255, 0})};
    const std::vector<cv::Mat> amounts {labelRow({1, 2, 2, 5, 0}), labelRow({2, 1, 2, 0, 0})};
    const cv::Mat labels = pigment_index_labels(masks, amounts);
    EXPECT_EQ(cv::countNonZero(labels != labelRow({1, 0, 0, 255, 255})), 0);
}

TEST(PaintByNumbersV5, GradesDifficultyFromColoursRegionsAndAverageSize)
{
    // 17 colours in 5×5 blocks, no two touching blocks alike: 169 regions of 25 pixels.
    std::vector<Color> many;
    for (int i = 0; i < 17; ++i)
        many.push_back({static_cast<uint8_t>(i * 15), static_cast<uint8_t>(255 - i * 15), 100, 255});
    Image blocks = test_images::uniform(65, 65, kBlack);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x)
            blocks.pixels[static_cast<size_t>(y) * 65 + x] = many[(x / 5 + 3 * (y / 5)) % 17];

    struct Case
    {
        const char *name;
        Image image;
        std::vector<Color> palette;
        int regions;
        int difficulty;
    };
    const Case cases[] = {
        {"large regions", halves(40, 20), {kBlack, kRed}, 2, 0},
        {"average of 100 pixels", halves(20, 10), {kBlack, kRed}, 2, 1},
        {"many small regions", blocks, many, 169, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        PaintByNumbersV5Config config = predefinedConfig(c.palette);
        config.clean_regions = false;
        config.extract_contours = false;
        config.color_space = ColorSpace::RGB;
        const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(c.image, config);
        EXPECT_EQ(result.total_regions, c.regions);
        EXPECT_EQ(result.difficulty, c.difficulty);
    }
}

TEST(PaintByNumbersV5, SummaryOfAnEmptyResult)
{
    EXPECT_EQ(PaintByNumbersV5Result().get_summary(),
        "Paint-by-Numbers V5 Result:\n  Palette: 0 colors\n  Regions: 0\n  Estimated time: 0.0 minutes\n"
        "  Processing: 0.0 ms\n");
}

TEST(PaintByNumbersV5, LabelsWithoutAPaletteEntryGiveTransparentBlack)
{
    ConsoleCapture console;
    const PaintByNumbersV5Result empty = generate_paint_by_numbers_v5(halves(20, 10), predefinedConfig({}));
    EXPECT_EQ(empty.palette_size, 0);
    EXPECT_TRUE(empty.contours.empty());
    ASSERT_EQ(empty.quantized_image.pixels.size(), 200u);
    EXPECT_EQ(empty.quantized_image.pixels.front(), (Color {0, 0, 0, 0}));
}

TEST(PaintByNumbersV5, SuperpixelRoadMakesItsPaletteFromSuperpixelColours)
{
    ConsoleCapture console;
    PaintByNumbersV5Config config;
    config.palette_method = 3;
    config.num_colors = 3;
    config.slic_config.num_superpixels = 20;
    config.generate_infill = false;
    const PaintByNumbersV5Result result = generate_paint_by_numbers_v5(halves(40, 20), config);
    EXPECT_TRUE(consolePrinted(console.out, "[SLIC] Superpixel quantization complete"));
    ASSERT_GE(result.palette_size, 2);
    ASSERT_LE(result.palette_size, 3);
    // Superpixels away from the seam hold one colour only.
    EXPECT_EQ(result.quantized_image.pixels.front(), kBlack);
    EXPECT_EQ(result.quantized_image.pixels.back(), kRed);
}
