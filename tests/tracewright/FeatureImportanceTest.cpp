/*
 * Exercises the search for small but important regions in a label image, using hand-painted boxes
 * whose pixel counts, contour areas and colours are known exactly. Labels are sorted by pixel
 * count, those in range are split into contours, and each contour is scored from contrast,
 * roundness, edges and size and compared with a threshold. The first tests run the whole search
 * and read both its result and its console log; the later ones call the scoring, measuring,
 * preserving and offset functions directly. Label images must be 8-bit and match the colour image
 * in size.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "image/FeatureImportance.h"

using namespace tracewright;
using namespace tracewright::image;
using testing::Contains;
using testing::ElementsAre;

namespace {

void fillBox(cv::Mat &labels, Image &image, cv::Rect box, int label, Color color)
{
    // Label and colour go into the same box, so that both images describe the same region.
    labels(box).setTo(label);
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] = color;
}

FeatureImportanceConfig allSwitchesOff()
{
    FeatureImportanceConfig config;
    config.detect_circular_features = false;
    config.use_edge_detection = false;
    return config;
}

const Color kFeatureImportanceWhite {255, 255, 255, 255};

}  // namespace

// The limits apply to pixel counts, not to contour area. Label 0 is the background left over: 1600
// − 4 − 250 − 400 − 5 − 200 = 741. Label 2 is not painted at all but lies between 0 and 6, so it
// is still analysed, with a count of 0.
TEST(FeatureImportance, SortsLabelsByPixelCountAndLogsEachAsItGoes)
{
    // Label pixel counts: 4 (too small), none, 250 and 400 (too large), 5 as
    // a one-pixel line (in range but enclosing nothing), 200 (in range).
    cv::Mat labels(40, 40, CV_8UC1, cv::Scalar(0));
    Image image = test_images::uniform(40, 40, kFeatureImportanceWhite);
    fillBox(labels, image, {0, 30, 2, 2}, 1, {10, 10, 10, 255});
    fillBox(labels, image, {20, 0, 10, 25}, 3, {200, 0, 0, 255});
    fillBox(labels, image, {0, 0, 20, 20}, 4, {0, 200, 0, 255});
    fillBox(labels, image, {5, 36, 5, 1}, 5, {0, 0, 200, 255});
    fillBox(labels, image, {30, 0, 10, 20}, 6, {0, 0, 0, 255});

    ConsoleCapture console;
    const FeatureImportanceResult result
        = detect_important_features(labels, image, FeatureImportanceConfig {});

    EXPECT_THAT(std::vector<std::string>(console.out.begin(), console.out.begin() + 9),
        ElementsAre("[FeatureImportance DEBUG] Config:", "  - min_feature_area: 5",
            "  - max_feature_area: 200", "  - importance_threshold: 0.4", "  - use_edge_detection: 1",
            "  - detect_circular_features: 1", "  - circularity_threshold: 0.6",
            "[FeatureImportance DEBUG] Label image: 40x40, type=0",
            "[FeatureImportance DEBUG] Label range: 0 to 6 (7 labels)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance] Skipping label 1 (too small: 4 < 5)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance] Skipping label 3 (too large: 250 > 200)"));
    // Not every label out of range gets a skip line. Label 4, at 400, is silent while label 3, at
    // 250, is reported; the empty label 2 is silent too, though the summary counts it as too
    // small.
    for (const char *silent : {"Skipping label 0", "Skipping label 2", "Skipping label 4"}) {
        for (const std::string &line : console.out)
            EXPECT_EQ(line.find(silent), std::string::npos) << line;
    }
    // Labels that are multiples of 10 or at most twice the limit show their count.
    EXPECT_THAT(console.out, Contains("[FeatureImportance DEBUG] Label 2: pixel_count=0 (min=5, max=200)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance DEBUG] Label 0: pixel_count=741 (min=5, max=200)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance DEBUG] Label 4: pixel_count=400 (min=5, max=200)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance DEBUG] Label 5 is IN RANGE with 5 pixels"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance DEBUG] Label 6 is IN RANGE with 200 pixels"));
    // Too small are 1 and 2, too large 0, 3 and 4, in range 5 and 6, which adds up to 7. The
    // preserved count is taken from the result, so the last line checks that log and result agree,
    // not a fixed number.
    EXPECT_THAT(std::vector<std::string>(console.out.end() - 6, console.out.end()),
        ElementsAre("[FeatureImportance DEBUG] Label analysis summary:", "  - Total labels analyzed: 7",
            "  - Labels too small (< 5): 2", "  - Labels too large (> 200): 3", "  - Labels in range: 2",
            "[FeatureImportance] Found 2 small features, preserving " + std::to_string(result.preserved_count)
                + " high-importance features"));
    EXPECT_TRUE(console.err.empty());

    EXPECT_EQ(result.small_feature_count, 2);
    ASSERT_EQ(result.features.size(), 1u);  // the line encloses no area
    const ImportantFeature &block = result.features.front();
    EXPECT_EQ(block.label, 6);
    // Contour area runs through pixel centres, so a box of 10 × 20 pixels encloses 9 × 19 = 171,
    // while the bounding box counts whole pixels. By the same measure the one-pixel line encloses
    // 0 and yields no feature, although small_feature_count includes it.
    EXPECT_EQ(block.area, 9.0 * 19.0);
    EXPECT_EQ(block.bounding_box, cv::Rect(30, 0, 10, 20));
    EXPECT_GT(block.edge_strength, 0.0);
    EXPECT_GT(block.circularity, 0.0);
}

TEST(FeatureImportance, PreservesImportantPiecesWithTheirStrokeWidth)
{
    cv::Mat labels(40, 40, CV_8UC1, cv::Scalar(0));
    Image image = test_images::uniform(40, 40, kFeatureImportanceWhite);
    fillBox(labels, image, {10, 10, 11, 11}, 1, {0, 0, 0, 255});
    fillBox(labels, image, {30, 5, 2, 2}, 2, {255, 0, 0, 255});
    fillBox(labels, image, {2, 30, 3, 3}, 3, {0, 0, 255, 255});
    fillBox(labels, image, {30, 30, 5, 5}, 3, {0, 0, 255, 255});
    FeatureImportanceConfig config;
    // The default minimum of 5 would drop the 2 × 2 box with its 4 pixels. The threshold of 0 on
    // the next line then lets every piece be preserved.
    config.min_feature_area = 1.0;
    config.importance_threshold = 0.0;

    ConsoleCapture console;
    const FeatureImportanceResult result = detect_important_features(labels, image, config);

    ASSERT_EQ(result.features.size(), 4u);
    const ImportantFeature &square = result.features[0];
    EXPECT_EQ(square.area, 100.0);
    // The 11 × 11 box encloses 10 × 10, and √100 × 1.5 = 15.
    EXPECT_DOUBLE_EQ(square.stroke_width, 15.0);
    EXPECT_DOUBLE_EQ(square.contrast, 1.0);  // black against white
    EXPECT_FLOAT_EQ(square.centroid.x, 15.0f);
    EXPECT_FLOAT_EQ(square.centroid.y, 15.0f);
    EXPECT_EQ(result.features[1].area, 1.0);
    EXPECT_DOUBLE_EQ(result.features[1].stroke_width, 2.0);  // √1 × 1.5 raised to the minimum
    // Red on white differs by 255 in green and in blue, so the distance is √2 × 255 ≈ 360.6;
    // dividing by the black-to-white distance √3 × 255 ≈ 441.7 gives about 0.82.
    EXPECT_NEAR(result.features[1].contrast, std::sqrt(2.0) * 255.0 / 441.6729559300637, 1e-12);

    // Two blobs of one label share the label's contrast and edge strength.
    const ImportantFeature &a = result.features[2], &b = result.features[3];
    EXPECT_EQ(a.label, 3);
    EXPECT_EQ(b.label, 3);
    EXPECT_NE(a.area, b.area);
    EXPECT_EQ(a.contrast, b.contrast);
    EXPECT_EQ(a.edge_strength, b.edge_strength);
    // The 3 × 3 and 5 × 5 boxes enclose 4 and 16. Squares are equally round, and contrast and
    // edges are shared, so the size bonus is what is left to separate the scores.
    EXPECT_NE(a.importance, b.importance);

    // Pieces are counted but labels are collected: label 3 adds two to the count and one entry to
    // the set.
    EXPECT_EQ(result.preserved_count, 4);
    EXPECT_EQ(result.preserved_labels, (std::unordered_set<int> {1, 2, 3}));
    EXPECT_THAT(console.out, Contains("[FeatureImportance] *** PRESERVING label 1 (count=1, stroke=15)"));
    EXPECT_THAT(console.out, Contains("[FeatureImportance] Label 1 (area=100, importance=" + [&] {
        std::ostringstream text;
        // The stream's default of six significant digits is the form the log line must have;
        // std::to_string would give six decimals instead.
        text << square.importance;
        return text.str();
    }() + " vs threshold=0): should_preserve=TRUE"));

    ASSERT_EQ(result.importance_map.type(), CV_32FC1);
    // The score is drawn along the contour and not filled in: the corner holds it, the centre of
    // the box stays 0.
    EXPECT_EQ(result.importance_map.at<float>(10, 10), static_cast<float>(square.importance));
    EXPECT_EQ(result.importance_map.at<float>(15, 15), 0.0f);
}

TEST(FeatureImportance, RejectsUnusableLabelImagesWithOneWarning)
{
    const Image image = test_images::uniform(8, 8, kFeatureImportanceWhite);
    struct Case
    {
        const char *name;
        cv::Mat labels;
        const char *warning;
    };
    // Type 0 is CV_8UC1 and type 4 is CV_32SC1. cv::Mat takes rows first, so Mat(4, 8) is logged
    // as 8x4. A rejected image gives an empty result, not an exception.
    const Case cases[] = {
        {"empty", cv::Mat(), "[FeatureImportance] Warning: Invalid label image (empty=1, type=0)"},
        {"32-bit", cv::Mat(8, 8, CV_32SC1, cv::Scalar(1)),
            "[FeatureImportance] Warning: Invalid label image (empty=0, type=4)"},
        {"other size", cv::Mat(4, 8, CV_8UC1, cv::Scalar(1)),
            "[FeatureImportance] Warning: Image size mismatch (original=8x8, labels=8x4)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const FeatureImportanceResult result = detect_important_features(c.labels, image, {});
        EXPECT_THAT(console.err, ElementsAre(c.warning));
        EXPECT_TRUE(result.features.empty());
        EXPECT_TRUE(result.preserved_labels.empty());
        EXPECT_TRUE(result.importance_map.empty());
        EXPECT_EQ(result.preserved_count, 0);
        EXPECT_EQ(result.small_feature_count, 0);
    }
}

TEST(FeatureImportance, ScoresContrastRoundnessEdgesAndSmallness)
{
    struct Case
    {
        const char *name;
        bool circular, edges;
        double contrast, circularity, edge_strength, area, expected;
    };
    // The expected values fit weights of 0.5 for contrast and 0.3 each for roundness and edges,
    // divided by the sum of the weights in use. Above the roundness threshold of 0.6, 0.9 × 0.3 =
    // 0.27 over 0.8; below it the weight is halved, 0.5 × 0.15 = 0.075, but the divisor stays 0.8.
    // Area 0 lifts 0.5 to 0.6, area 200, the limit, adds nothing, and the last case would pass 1.0
    // without the clamp.
    const Case cases[] = {
        {"contrast only at the limit", false, false, 1.0, 0, 0, 200, 1.0},
        {"half contrast", false, false, 0.5, 0, 0, 200, 0.5},
        {"small piece bonus", false, false, 0.5, 0, 0, 0, 0.6},
        {"round above the threshold", true, false, 0.0, 0.9, 0, 200, 0.27 / 0.8},
        {"round below the threshold", true, false, 0.0, 0.5, 0, 200, 0.075 / 0.8},
        {"edges", false, true, 0.0, 0, 1.0, 200, 0.3 / 0.8},
        {"clamped", true, true, 1.0, 1.0, 1.0, 0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeatureImportanceConfig config;
        config.detect_circular_features = c.circular;
        config.use_edge_detection = c.edges;
        ImportantFeature feature;
        feature.contrast = c.contrast;
        feature.circularity = c.circularity;
        feature.edge_strength = c.edge_strength;
        feature.area = c.area;
        EXPECT_NEAR(compute_importance_score(feature, config), c.expected, 1e-12);
    }
    EXPECT_EQ(compute_importance_score(ImportantFeature {}, allSwitchesOff()), 0.0);
}

TEST(FeatureImportance, MeasuresContrastCircularityAndEdges)
{
    // A region on the left border: its ring never wraps to the right side.
    cv::Mat labels = (cv::Mat_<uint8_t>(1, 4) << 1, 0, 0, 2);
    Image image = test_images::uniform(4, 1, kFeatureImportanceWhite);
    image.pixels = {{100, 100, 100, 255}, {10, 10, 10, 255}, {11, 11, 11, 255}, {0, 0, 0, 255}};
    const cv::Mat region = labels == 1;
    // Label 0's mean (10.5) is truncated to 10.
    EXPECT_NEAR(
        calculate_region_contrast(labels, region, image), std::sqrt(3.0) * 90 / 441.6729559300637, 1e-12);
    EXPECT_EQ(calculate_region_contrast(labels, cv::Mat::zeros(1, 4, CV_8UC1), image), 0.0);

    // Two points, or three on one line, enclose nothing and score 0. The square has area 100 and
    // perimeter 40, so 4π × 100 / 40² = π / 4.
    EXPECT_EQ(calculate_circularity({{0, 0}, {5, 5}}), 0.0);
    EXPECT_EQ(calculate_circularity({{0, 0}, {5, 5}, {10, 10}}), 0.0);
    EXPECT_NEAR(calculate_circularity({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), M_PI / 4.0, 1e-12);

    const cv::Mat edges = (cv::Mat_<uint8_t>(1, 4) << 255, 0, 0, 255);
    // Strength is the share of the region's pixels that are edge pixels: 1 of 1 here, then 1 of 3.
    // An empty region, an empty edge map or one of another size gives 0.
    EXPECT_EQ(calculate_edge_strength(labels == 1, edges), 1.0);
    EXPECT_EQ(calculate_edge_strength(labels != 2, edges), 1.0 / 3.0);
    EXPECT_EQ(calculate_edge_strength(cv::Mat::zeros(1, 4, CV_8UC1), edges), 0.0);
    EXPECT_EQ(calculate_edge_strength(labels == 1, cv::Mat()), 0.0);
    EXPECT_EQ(calculate_edge_strength(labels == 1, cv::Mat::zeros(2, 4, CV_8UC1)), 0.0);
}

TEST(FeatureImportance, PreservationAndNeighbourOffsets)
{
    const cv::Mat reference = (cv::Mat_<uint8_t>(4, 4) << 0, 0, 0, 0, 0, 3, 3, 0, 0, 3, 3, 0, 0, 0, 0, 0);
    cv::Mat labels = cv::Mat::zeros(4, 4, CV_8UC1);
    ImportantFeature feature;
    feature.label = 3;
    feature.contour = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
    feature.stroke_width = 6.0;

    // The call writes into labels as well as returning a mask, so both must stay empty while
    // should_preserve is false.
    cv::Mat mask = apply_feature_preservation(labels, {feature}, reference);
    EXPECT_EQ(cv::countNonZero(mask), 0);  // not preserved
    EXPECT_EQ(cv::countNonZero(labels), 0);

    feature.should_preserve = true;
    mask = apply_feature_preservation(labels, {feature}, reference);
    EXPECT_EQ(cv::countNonZero(mask), 4);
    // The label image started as all zeros, so matching the reference shows that 3 was written
    // inside the contour and nowhere else.
    EXPECT_EQ(cv::countNonZero(labels != reference), 0);

    // Each neighbour gets the same offset whatever its number: 0.55 × (stroke 6 + 4) = 5.5.
    const std::unordered_map<int, double> offsets = calculate_neighbor_offsets(feature, {1, 7}, 4.0);
    EXPECT_EQ(offsets, (std::unordered_map<int, double> {{1, 0.55 * 10.0}, {7, 0.55 * 10.0}}));
    EXPECT_DOUBLE_EQ(offsets.at(1), 5.5);
    EXPECT_TRUE(calculate_neighbor_offsets(feature, {}, 4.0).empty());
}
