/*
 * Runs the width analysis on small drawn masks whose geometry can be worked out by hand. A mask
 * passes through input checks, outline measurements and a minimum area before widths are sampled,
 * either on a grid over the distance map or along a skeleton; the class, confidence and brush
 * suggestion follow from those widths. Several tests pin down how far a region gets along that
 * path by checking which result fields still hold their defaults. The last test covers label
 * images and the two places where a brush width is kept.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "analysis/Statistics.h"
#include "tracewright/analysis/RegionWidthAnalyzer.h"

using namespace tracewright::analysis;

namespace {

// The minimum area of 0 lets even tiny shapes through to the width measurement; a test that wants
// the area check raises it on its own copy.
WidthAnalysisConfig config(bool skeleton = false)
{
    WidthAnalysisConfig c;
    c.single_stroke_factor = 2.0;
    c.multi_stroke_factor = 4.5;
    c.min_region_area = 0.0;
    c.use_skeleton = skeleton;
    c.skeleton_method = "zhang_suen";
    return c;
}

// Takes width before height, whereas cv::Mat::zeros wants rows first. The single 8-bit channel is
// what the distance transform accepts.
cv::Mat canvas(int width = 140, int height = 140)
{
    return cv::Mat::zeros(height, width, CV_8UC1);
}

// Describes a result that analyze returned before measuring anything. TOO_SMALL is also a genuine
// class, so the zero area and perimeter are what tell the two apart.
void expectUntouched(const WidthAnalysisResult &r)
{
    EXPECT_EQ(r.region_type, RegionType::TOO_SMALL);
    EXPECT_EQ(r.confidence, 0.0);
    EXPECT_EQ(r.mean_width, 0.0);
    EXPECT_EQ(r.area, 0.0);
    EXPECT_EQ(r.perimeter, 0.0);
    EXPECT_EQ(r.num_holes, 0);
    EXPECT_EQ(r.suggested_brush_size, 0.0);
    EXPECT_TRUE(r.skeleton_points.empty());
}

}  // namespace

TEST(RegionWidthAnalyzer, SquareIsInfillMeasuredOnTheFivePixelGrid)
{
    cv::Mat mask = canvas();
    mask(cv::Rect(20, 20, 100, 100)).setTo(255);
    const WidthAnalysisResult r = RegionWidthAnalyzer(2.0, config()).analyze(mask, 1.0);

    // The widths are the distance map's values at every fifth row and column.
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    std::vector<double> samples;
    for (int y = 0; y < mask.rows; y += 5)
        for (int x = 0; x < mask.cols; x += 5)
            if (distance.at<float>(y, x) > 0.0F)
                samples.push_back(2.0 * distance.at<float>(y, x));
    // Grid rows and columns 20, 25 … 115 hit the square, which makes 400 samples with a mean width
    // of 34.3. The expected values depend on the step of 5 and on leaving out background samples.
    const Statistics expected = Statistics::calculate(samples);
    EXPECT_DOUBLE_EQ(r.mean_width, expected.mean);
    EXPECT_DOUBLE_EQ(r.min_width, expected.min);
    EXPECT_DOUBLE_EQ(r.max_width, expected.max);
    EXPECT_DOUBLE_EQ(r.width_std_dev, expected.std_dev);

    // 34.3 is far above the infill edge of 4.5 brushes, here 9.
    EXPECT_EQ(r.region_type, RegionType::INFILL);
    EXPECT_EQ(r.infill_path_count, static_cast<int>(std::ceil(r.mean_width)));
    // The outline runs through the centres of the border pixels, so 100 pixels span a length of
    // 99. Circularity is 4π · area / perimeter², which is π / 4 for a square of any size.
    EXPECT_DOUBLE_EQ(r.area, 99.0 * 99.0);
    EXPECT_DOUBLE_EQ(r.perimeter, 4.0 * 99.0);
    EXPECT_NEAR(r.circularity, CV_PI / 4.0, 1e-12);
    EXPECT_FALSE(r.touches_border);
    EXPECT_EQ(r.num_holes, 0);
    // 34.3 / 3 is about 11.4, so the upper limit of 10 applies here.
    EXPECT_DOUBLE_EQ(r.suggested_brush_size, std::clamp(r.mean_width / 3.0, 1.0, 10.0));
    // Samples from 2 at the edge to about 100 at the centre: so wide a
    // spread leaves no confidence.
    EXPECT_EQ(r.confidence, 0.0);

    // Pixel size scales lengths and squares areas.
    const WidthAnalysisResult half = RegionWidthAnalyzer(1.0, config()).analyze(mask, 0.5);
    EXPECT_DOUBLE_EQ(half.mean_width, r.mean_width * 0.5);
    EXPECT_DOUBLE_EQ(half.area, r.area * 0.25);
}

TEST(RegionWidthAnalyzer, ShapesBordersAndHoles)
{
    struct Case
    {
        const char *name;
        std::vector<cv::Rect> filled, cleared;
        int holes;
        bool border;
    };
    // A separate second blob raises num_holes just as an enclosed hole does. The last two shapes
    // touch opposite sides of the canvas: column 0, and row and column 139 of 140.
    const Case cases[] = {
        {"ring", {{20, 20, 60, 60}}, {{40, 40, 20, 20}}, 1, false},
        {"two blobs", {{10, 10, 30, 30}, {60, 60, 20, 20}}, {}, 1, false},
        {"at the edge", {{0, 30, 40, 40}}, {}, 0, true},
        {"at the bottom right", {{100, 100, 40, 40}}, {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat mask = canvas();
        for (const cv::Rect &r : c.filled)
            mask(r).setTo(255);
        // Clearing has to follow filling, or the ring's hole would be painted over.
        for (const cv::Rect &r : c.cleared)
            mask(r).setTo(0);
        const WidthAnalysisResult r = RegionWidthAnalyzer(2.0, config()).analyze(mask, 1.0);
        EXPECT_EQ(r.num_holes, c.holes);
        EXPECT_EQ(r.touches_border, c.border);
    }
}

TEST(RegionWidthAnalyzer, RegionsThatCannotBeMeasured)
{
    const RegionWidthAnalyzer analyzer(2.0, config());
    SCOPED_TRACE("empty, colour, blank, float");
    expectUntouched(analyzer.analyze(cv::Mat(), 1.0));
    // Three channels and float data are turned down by type, although every pixel is set.
    expectUntouched(analyzer.analyze(cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(255)), 1.0));
    expectUntouched(analyzer.analyze(canvas(), 1.0));
    expectUntouched(analyzer.analyze(cv::Mat(20, 20, CV_32FC1, cv::Scalar(255)), 1.0));

    // Narrower than the brush.
    cv::Mat thin = canvas();
    // Both rows lie 1 from the background, so the width is 2 against a brush of 5. This region is
    // measured, hence the confidence above 0; its 2 / 3 brush suggestion is lifted to 1.
    thin(cv::Rect(10, 20, 100, 2)).setTo(255);
    const WidthAnalysisResult narrow = RegionWidthAnalyzer(5.0, config()).analyze(thin, 1.0);
    EXPECT_EQ(narrow.region_type, RegionType::TOO_SMALL);
    EXPECT_EQ(narrow.infill_path_count, 0);
    EXPECT_GE(narrow.suggested_brush_size, 1.0);
    EXPECT_GT(narrow.confidence, 0.0);

    // A lone pixel has neither area nor outline length nor a grid sample: it
    // has no width, rather than a width of 0 / 0.
    cv::Mat dot = canvas();
    dot.at<uint8_t>(7, 7) = 255;
    const WidthAnalysisResult lone = analyzer.analyze(dot, 1.0);
    EXPECT_EQ(lone.region_type, RegionType::TOO_SMALL);
    EXPECT_EQ(lone.mean_width, 0.0);
    EXPECT_FALSE(std::isnan(lone.confidence));

    // Below the minimum area: stops with the area and outline measured.
    WidthAnalysisConfig big = config();
    big.min_region_area = 1000.0;
    cv::Mat small = canvas();
    small(cv::Rect(10, 10, 11, 11)).setTo(255);
    const WidthAnalysisResult tooSmall = RegionWidthAnalyzer(2.0, big).analyze(small, 1.0);
    EXPECT_EQ(tooSmall.region_type, RegionType::TOO_SMALL);
    // Eleven pixels span 10 between centres: area 100, perimeter 40. Widths are sampled only after
    // the area check, so they stay 0.
    EXPECT_DOUBLE_EQ(tooSmall.area, 100.0);
    EXPECT_DOUBLE_EQ(tooSmall.perimeter, 40.0);
    EXPECT_EQ(tooSmall.mean_width, 0.0);
    EXPECT_EQ(tooSmall.confidence, 0.0);

    // Called directly, the transform lets OpenCV's exception out, while analyze answers the same
    // kind of image with a default result.
    EXPECT_THROW(RegionWidthAnalyzer::calculate_distance_transform(cv::Mat(4, 4, CV_8UC3)), cv::Exception);
}

TEST(RegionWidthAnalyzer, ZhangSuenSkeletonOfABarGivesAnOrderedCentreLine)
{
    cv::Mat mask = canvas(60, 21);
    // Rows 9 to 11 are set, so the centre line is row 10, at distance 2 from the background rows 8
    // and 12.
    mask(cv::Rect(5, 9, 40, 3)).setTo(255);
    WidthAnalysisConfig c = config(true);
    c.order_centerline = true;
    const WidthAnalysisResult r = RegionWidthAnalyzer(1.0, c).analyze(mask, 1.0);
    // Thinning may shorten the ends of the 40-pixel bar, so the count has slack. The lower bound
    // also keeps the loop below from passing on an empty list.
    ASSERT_GE(r.skeleton_points.size(), 30U);
    for (const SkeletonPoint &p : r.skeleton_points) {
        EXPECT_EQ(p.y, 10.0F);
        EXPECT_EQ(p.width, 2.0F * p.distance);
    }
    ASSERT_EQ(r.centerline.size(), r.skeleton_points.size());
    // Steps of exactly one column show that the points run left to right with no gap or repeat.
    for (size_t i = 1; i < r.centerline.size(); ++i)
        EXPECT_EQ(r.centerline[i].x, r.centerline[i - 1].x + 1.0F);
    // Widths come from the skeleton: twice the centre's distance of 2.
    EXPECT_DOUBLE_EQ(r.mean_width, 4.0);
    // With a brush of 1 the width of 4 is 4 brushes, between the edges at 2 and 4.5.
    EXPECT_EQ(r.region_type, RegionType::MULTI_STROKE);

    // A tolerance in output units shrinks the straight centre line to its ends.
    c.simplify_tolerance = 0.5;
    const WidthAnalysisResult simplified = RegionWidthAnalyzer(1.0, c).analyze(mask, 0.5);
    EXPECT_EQ(simplified.centerline.size(), 2U);

    // Any other method name takes the distance ridge.
    c.skeleton_method = "ridge";
    c.simplify_tolerance = 0.0;
    const WidthAnalysisResult ridge = RegionWidthAnalyzer(1.0, c).analyze(mask, 1.0);
    // Rebuilds the ridge with the class's own helpers; just the number of points is compared.
    const cv::Mat distance = RegionWidthAnalyzer::calculate_distance_transform(mask);
    const auto expected = RegionWidthAnalyzer::skeleton_to_points(
        RegionWidthAnalyzer::extract_skeleton_distance_ridge(distance), distance);
    ASSERT_EQ(ridge.skeleton_points.size(), expected.size());
}

TEST(RegionWidthAnalyzer, LabelImagesAndConfiguration)
{
    cv::Mat labels(60, 60, CV_32SC1, cv::Scalar(0));
    labels(cv::Rect(20, 20, 30, 30)).setTo(2);
    RegionWidthAnalyzer analyzer(2.0, config());
    const auto results = analyzer.analyze_labeled_image(labels, 1.0);
    // Label 1 does not occur and gets no entry, so a position in the results is not a label
    // number: results[1] belongs to label 2.
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].num_holes, 1);  // label 0 surrounds label 2
    EXPECT_DOUBLE_EQ(results[1].area, 29.0 * 29.0);

    // Negative labels mark pixels of no region, so this image yields no results.
    EXPECT_TRUE(analyzer.analyze_labeled_image(cv::Mat(5, 5, CV_32SC1, cv::Scalar(-1)), 1.0).empty());
    EXPECT_TRUE(analyzer.analyze_labeled_image(cv::Mat(), 1.0).empty());

    // set_config takes the record whole but keeps the analysis brush.
    WidthAnalysisConfig other = config();
    other.brush_width = 50.0;
    analyzer.set_config(other);
    EXPECT_EQ(analyzer.get_config().brush_width, 50.0);
    // The brush of 2 still decides the class below: 34.3 would be less than one brush at 50. Only
    // set_brush_width changes both values together.
    EXPECT_EQ(analyzer.get_brush_width(), 2.0);
    cv::Mat square = canvas();
    square(cv::Rect(20, 20, 100, 100)).setTo(255);
    EXPECT_EQ(analyzer.analyze(square, 1.0).region_type, RegionType::INFILL);
    analyzer.set_brush_width(50.0);
    EXPECT_EQ(analyzer.get_config().brush_width, 50.0);
    EXPECT_EQ(analyzer.analyze(square, 1.0).region_type, RegionType::TOO_SMALL);

    const RegionWidthAnalyzer constructed(3.0, other);
    // The constructor's brush argument replaces the 50 held in the record it is given.
    EXPECT_EQ(constructed.get_config().brush_width, 3.0);
}
