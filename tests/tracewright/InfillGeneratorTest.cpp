/*
 * Checks how a mask is filled with rings that follow its outline inwards, how sharp corners get
 * extra arcs, how a result becomes SVG text and how a label image is split into one result per
 * label. The masks are drawn with OpenCV, 255 inside and 0 outside. Lengths are in millimetres and
 * the scale is in millimetres per pixel: at 0.1 the spacing of 1.8 mm is 18 px and the brush of 3
 * mm is 30 px. A ConsoleCapture has to exist before the call whose printed lines are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ConsoleCapture.h"
#include "tracewright/image/InfillGenerator.h"

using namespace tracewright::image;

namespace {

cv::Mat square(int side, int margin)
{
    // Leaves margin pixels of background on all sides: square(200, 10) is 220 × 220. The Rect view
    // shares the mask's data, so setTo on it writes into the mask itself.
    cv::Mat mask = cv::Mat::zeros(side + 2 * margin, side + 2 * margin, CV_8UC1);
    mask(cv::Rect(margin, margin, side, side)).setTo(255);
    return mask;
}

bool contains(const std::vector<std::string> &lines, const std::string &text)
{
    for (const std::string &line : lines)
        if (line == text)
            return true;
    return false;
}

}  // namespace

TEST(InfillGenerator, NarrowRectangleGetsOneRingAtTheSpacing)
{
    ConsoleCapture console;
    // The mask is the region: its edge counts as boundary.
    const cv::Mat mask(40, 100, CV_8UC1, cv::Scalar(255));
    const InfillResult r = InfillGenerator::generate(mask, 0.1, InfillConfig {});
    // The middle is 20 px from either long edge, so a ring at 18 px fits and the next, at 36 px,
    // does not.
    ASSERT_EQ(r.paths.size(), 1U);
    EXPECT_EQ(r.num_layers, 1);
    EXPECT_NEAR(r.paths[0].offset_mm, 1.8, 1e-9);
    EXPECT_EQ(r.paths[0].layer, 0);
    EXPECT_TRUE(r.paths[0].closed);
    EXPECT_NEAR(r.region_width_mm, 4.0, 0.01);
    EXPECT_TRUE(r.is_narrow);
    EXPECT_EQ(r.boundary.bounding_box, cv::Rect(0, 0, 100, 40));
    // The ring lies 18 px inside: rows 18 … 21.
    const cv::Rect ring = cv::boundingRect(r.paths[0].points);
    EXPECT_EQ(ring.y, 18);
    EXPECT_EQ(ring.height, 4);
    EXPECT_TRUE(r.corner_fills.empty());  // right angles only
    EXPECT_TRUE(contains(console.out, "[Infill] Generating 1 layers with 18px spacing, brush_width=30px"));
    EXPECT_TRUE(contains(console.out, "[Infill] Generated 1 infill paths"));
}

TEST(InfillGenerator, RingsComeOutermostFirstUpToMaxLayers)
{
    ConsoleCapture console;
    // The centre is about 100 px from the edge: 5 × 18 = 90 fits, 6 × 18 = 108 does not.
    const cv::Mat mask = square(200, 10);  // deep enough for 5 rings of 18 px
    struct Case
    {
        int maxLayers, rings;
    };
    // Zero and negative limits mean no limit, and 7 changes nothing because only 5 rings fit.
    for (const Case c : {Case {0, 5}, Case {-3, 5}, Case {2, 2}, Case {7, 5}}) {
        SCOPED_TRACE(c.maxLayers);
        InfillConfig config;
        config.max_layers = c.maxLayers;
        const InfillResult r = InfillGenerator::generate_concentric_infill(mask, 0.1, config);
        EXPECT_EQ(r.num_layers, c.rings);
        ASSERT_EQ(r.paths.size(), static_cast<size_t>(c.rings));
        for (int h = 0; h < c.rings; ++h) {
            EXPECT_EQ(r.paths[h].layer, h);
            // Layer 0 is already one spacing inside the outline: 1.8 mm, then 3.6 mm and so on.
            EXPECT_NEAR(r.paths[h].offset_mm, 1.8 * (h + 1), 1e-9);
        }
        EXPECT_FALSE(r.is_narrow);
    }

    // Two islands at one depth share a layer; the boundary is the first outline.
    cv::Mat islands = cv::Mat::zeros(80, 200, CV_8UC1);
    islands(cv::Rect(10, 10, 60, 60)).setTo(255);
    islands(cv::Rect(120, 10, 60, 60)).setTo(255);
    // The three strategies give the same rings here, and num_layers counts depths, not paths: two
    // rings, one layer.
    for (const int strategy : {0, 1, 2}) {
        InfillConfig config;
        config.strategy = strategy;
        const InfillResult r = InfillGenerator::generate(islands, 0.1, config);
        ASSERT_EQ(r.paths.size(), 2U);
        EXPECT_EQ(r.paths[0].layer, 0);
        EXPECT_EQ(r.paths[1].layer, 0);
        EXPECT_EQ(r.num_layers, 1);
    }
}

TEST(InfillGenerator, ScaleCheckOtherStrategiesAndBadMasks)
{
    ConsoleCapture console;
    const cv::Mat mask = square(30, 5);
    InfillConfig config;
    // Caught by hand because the message matters too; FAIL ends the test if nothing is thrown.
    try {
        InfillGenerator::generate(mask, 0.00005, config);
        FAIL() << "no error";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Scale factor too small for safe calculation");
    }
    ASSERT_EQ(console.err.size(), 1U);
    EXPECT_EQ(console.err[0], "[Infill] ERROR: Scale factor too small (5e-05 mm/px). Minimum: 0.0001 mm/px");

    // With strategy 5 the same tiny scale is accepted: the outline is still found and no ring is
    // made.
    config.strategy = 5;
    const InfillResult boundaryOnly = InfillGenerator::generate(mask, 0.00005, config);
    EXPECT_TRUE(boundaryOnly.paths.empty());
    EXPECT_EQ(boundaryOnly.num_layers, 0);
    EXPECT_EQ(boundaryOnly.boundary.bounding_box, cv::Rect(5, 5, 30, 30));
    EXPECT_TRUE(boundaryOnly.corner_fills.empty());

    const InfillResult nothing
        = InfillGenerator::generate(cv::Mat::zeros(20, 20, CV_8UC1), 0.1, InfillConfig {});
    EXPECT_TRUE(nothing.boundary.points.empty());
    EXPECT_TRUE(nothing.paths.empty());

    try {
        InfillGenerator::generate(cv::Mat(10, 10, CV_8UC3), 0.1, InfillConfig {});
        FAIL() << "no error";
    } catch (const cv::Exception &error) {
        // CV_Assert stores the condition's text and the function's name in the exception, so
        // rewording the condition or moving it to a helper breaks this test.
        EXPECT_EQ(error.code, cv::Error::StsAssert);
        EXPECT_NE(error.err.find("mask.type() == CV_8UC1"), std::string::npos);
        EXPECT_EQ(error.func, "generate");
    }
}

TEST(InfillGenerator, AcuteCornersAndTheirArcs)
{
    // The corners measure 90° at (0, 0), 11.3° at (100, 0), from atan(20 / 100), and 78.7° at (0,
    // 20); only the second is under 60°.
    const std::vector<cv::Point2f> triangle {{0, 0}, {100, 0}, {0, 20}};
    const auto corners = InfillGenerator::detect_acute_corners(triangle, 60.0);
    ASSERT_EQ(corners.size(), 1U);
    EXPECT_EQ(corners[0].index, 1);
    EXPECT_NEAR(corners[0].angle_deg, 11.3099, 1e-3);
    EXPECT_EQ(corners[0].vertex, cv::Point2f(100, 0));
    EXPECT_EQ(corners[0].prev_point, cv::Point2f(0, 0));
    EXPECT_EQ(corners[0].next_point, cv::Point2f(0, 20));

    EXPECT_TRUE(InfillGenerator::detect_acute_corners({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 60.0).empty());
    EXPECT_TRUE(InfillGenerator::detect_acute_corners({{0, 0}, {10, 0}}, 179.0).empty());
    // Repeated points have no direction and are skipped.
    EXPECT_EQ(InfillGenerator::detect_acute_corners({{0, 0}, {0, 0}, {100, 0}, {0, 20}}, 60.0).size(), 1U);

    // Through add_corner_fills_to_result: brush 3 mm, spacing 1.8 mm at
    // 0.1 mm/px gives two arcs of 30 px brush.
    ConsoleCapture console;
    // Only the outline is filled in by hand; corner detection and arcs need no mask.
    InfillResult result;
    result.boundary.points = triangle;
    InfillConfig config;
    InfillGenerator::add_corner_fills_to_result(result, config, 0.1);
    ASSERT_EQ(result.acute_corners.size(), 1U);
    ASSERT_EQ(result.corner_fills.size(), 2U);
    for (int k = 0; k < 2; ++k) {
        const CornerFillStroke &arc = result.corner_fills[k];
        // Five segments have six end points. Radii grow by half a brush, 15 px and then 30 px.
        EXPECT_EQ(arc.points.size(), 6U);
        EXPECT_DOUBLE_EQ(arc.radius, 15.0 * (k + 1));
        EXPECT_NEAR(arc.start_angle, CV_PI, 1e-6);
        // The arc starts towards (0, 0), which is straight left or π, and turns by the corner
        // angle, 11.31° = 0.1974 rad, to the direction of (0, 20). The sign is negative because
        // that direction is π − 0.1974.
        EXPECT_NEAR(arc.end_angle - arc.start_angle, -0.1974, 1e-3);
        EXPECT_EQ(arc.center, cv::Point2f(100, 0));
        EXPECT_NEAR(arc.points.front().x, 100.0 - arc.radius, 1e-4);
        EXPECT_NEAR(arc.points.back().y, arc.radius * std::sin(0.1974), 1e-2);
    }
    EXPECT_TRUE(contains(
        console.out, "[Infill] Detected 1 acute corners (threshold < 60 deg), generating corner fills"));
    EXPECT_TRUE(contains(console.out, "[Infill] Generated 2 corner fill strokes"));

    // No segments: one point at the start; negative: none.
    const auto single = InfillGenerator::generate_corner_fills(corners[0], 10.0, 1, 0)[0].points;
    // The number of points is segments + 1, so 0 gives one and −1 none. The x is 100 minus half
    // the brush of 10.
    ASSERT_EQ(single.size(), 1U);
    EXPECT_FLOAT_EQ(single[0].x, 95.0F);
    EXPECT_NEAR(single[0].y, 0.0F, 1e-5);
    EXPECT_TRUE(InfillGenerator::generate_corner_fills(corners[0], 10.0, 1, -1)[0].points.empty());

    config.fill_acute_corners = false;
    InfillResult off;
    off.boundary.points = triangle;
    InfillGenerator::add_corner_fills_to_result(off, config, 0.1);
    EXPECT_TRUE(off.acute_corners.empty());
}

TEST(InfillGenerator, SvgTextsOfBoundaryAndPaths)
{
    InfillResult result;
    result.boundary.points = {{0, 0}, {10, 0}, {10, 10}};
    result.paths.push_back({{{0, 0}, {1.5F, 2}}, 0.0, 0, false});
    result.paths.push_back({{{3.5F, 1}, {4, 1}, {4, 2}}, 1.8, 0, true});
    result.paths.push_back({{}, 0.0, 0, true});
    const auto texts = InfillGenerator::to_svg_paths(result, true);
    ASSERT_EQ(texts.size(), 4U);
    EXPECT_EQ(texts[0], "M 0.000000,0.000000 L 10.000000,0.000000 L 10.000000,10.000000 Z");
    EXPECT_EQ(texts[1], "M 0.000000,0.000000 L 1.500000,2.000000");
    EXPECT_EQ(texts[2], "M 3.500000,1.000000 L 4.000000,1.000000 L 4.000000,2.000000 Z");
    // A closed path without points keeps the space after M and the one before Z.
    EXPECT_EQ(texts[3], "M  Z");
    EXPECT_EQ(InfillGenerator::to_svg_paths(result, false).size(), 3U);
}

TEST(InfillGenerator, PerLabelResultsInAscendingOrder)
{
    ConsoleCapture console;
    cv::Mat labels(60, 60, CV_8UC1, cv::Scalar(7));
    labels(cv::Rect(10, 10, 40, 40)).setTo(3);
    EXPECT_EQ(InfillGenerator::find_unique_labels(labels), std::vector<int>({3, 7}));
    cv::Mat wide;
    labels.convertTo(wide, CV_32SC1);
    // A 32-bit image can hold a negative label; it has to sort before 3, not after 7 as an
    // unsigned value would.
    wide.at<int32_t>(0, 0) = -4;
    EXPECT_EQ(InfillGenerator::find_unique_labels(wide), std::vector<int>({-4, 3, 7}));
    cv::Mat shorts;
    labels.convertTo(shorts, CV_16UC1);
    // 16-bit labels are not read: the outcome is an empty list, not an exception.
    EXPECT_TRUE(InfillGenerator::find_unique_labels(shorts).empty());
    EXPECT_TRUE(InfillGenerator::generate_per_label(shorts, 0.1, InfillConfig {}).empty());

    const auto results = InfillGenerator::generate_per_label(labels, 0.1, InfillConfig {});
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].boundary.bounding_box, cv::Rect(10, 10, 40, 40));  // label 3
    EXPECT_EQ(results[1].boundary.bounding_box, cv::Rect(0, 0, 60, 60));  // label 7
    // The square of label 3 leaves a hole in label 7.
    EXPECT_EQ(results[1].boundary.holes.size(), 1U);
}
