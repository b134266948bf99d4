/*
 * Checks superpixel segmentation on small synthetic images whose right answer can be worked out by
 * hand: flat colours, blocks, quadrants and seeded noise. The helpers build images and label
 * matrices, and one shared check ties the label matrix, the superpixel list and the pixel counts
 * together after a run. The first group of tests runs the segmenter with chosen or default
 * settings and inspects the result. The statics group hands small label matrices straight to the
 * boundary, adjacency and preview functions, so a failure there points at them and not at the
 * clustering.
 */
#include <gtest/gtest.h>

#include <climits>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "tracewright/segmentation/SLICSegmenter.h"

using namespace tracewright::segmentation;

namespace {

cv::Mat uniform(int rows, int cols, cv::Vec3b bgr = {90, 120, 150})
{
    return cv::Mat(rows, cols, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
}

// The first row fixes the width, so the list needs at least one row and no later row may be
// longer: at<int> does not check its indices in a release build. The signed type lets tests pass
// in negative labels.
cv::Mat labelsFrom(std::initializer_list<std::initializer_list<int>> rows)
{
    cv::Mat labels(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()), CV_32S);
    int y = 0;
    for (const auto &row : rows) {
        int x = 0;
        for (const int v : row)
            labels.at<int>(y, x++) = v;
        ++y;
    }
    return labels;
}

// Holds the labels to 0 … n − 1, the list to n entries and the pixel counts to a sum equal to the
// image's pixels. A result with n = 0 cannot pass for a non-empty image, as no label is both at
// least 0 and below 0.
void expectCoversImage(const SegmentationResult &result)
{
    double low = 0;
    double high = 0;
    cv::minMaxLoc(result.labels, &low, &high);
    EXPECT_GE(low, 0.0);
    EXPECT_LT(high, result.num_superpixels);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_EQ(static_cast<int>(result.superpixels.size()), result.num_superpixels);
    const int counted = std::accumulate(result.superpixels.begin(), result.superpixels.end(), 0,
        [](int sum, const Superpixel &sp) { return sum + sp.pixel_count; });
    EXPECT_EQ(counted, static_cast<int>(result.labels.total()));
}

// For 8-bit input OpenCV scales L to 0 … 255 and shifts a and b by 128. The result holds those
// byte values as floats, so it compares directly with a mean taken over an 8-bit Lab image.
cv::Vec3f labOf(cv::Vec3b bgr)
{
    cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
    cv::Mat lab;
    cv::cvtColor(pixel, lab, cv::COLOR_BGR2Lab);
    const cv::Vec3b v = lab.at<cv::Vec3b>(0, 0);
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

TEST(SlicSegmenter, RefusesImagesWithoutThreeChannels)
{
    // An empty matrix reports one channel, so the traces read 1, 1 and 4. The four-channel image
    // is left unfilled because the refusal must not depend on its pixels.
    const cv::Mat inputs[] = {cv::Mat(), cv::Mat(8, 8, CV_8UC1, cv::Scalar(3)), cv::Mat(8, 8, CV_8UC4)};
    for (const cv::Mat &input : inputs) {
        SCOPED_TRACE(input.channels());
        const SegmentationResult result = SLICSegmenter().segment(input);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error_message, "Input must be a 3-channel BGR image");
        EXPECT_TRUE(result.labels.empty() && result.boundaries.empty() && result.visualization.empty());
        EXPECT_EQ(result.num_superpixels, 0);
        EXPECT_TRUE(result.superpixels.empty());
    }
}

// 1000 × 1000 at K 250: step 63, a 16 × 16 grid of centres; without the
// clean-up the last centre wins pixels, so 256 labels.
TEST(SlicSegmenter, GridOfAMegapixelHas256Centres)
{
    SLICConfig config;
    config.max_iterations = 1;
    config.enforce_connectivity = false;
    const SegmentationResult result = SLICSegmenter(config).segment(uniform(1000, 1000));
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.num_superpixels, 256);
    expectCoversImage(result);
}

// Cases where no region survives or no centre exists end with one superpixel
// covering the image.
TEST(SlicSegmenter, DegenerateRunsEndWithOneSuperpixel)
{
    struct Case
    {
        const char *name;
        int rows;
        int cols;
        int k;
        int iterations;
    };
    // In the strip, √(2000 / 10) gives a step of about 14, far more than its two rows. With zero
    // iterations no pixel is ever assigned to a centre. The last two counts lie outside 1 … rows ×
    // cols: 1000 for 16 pixels, and 0.
    const Case cases[] = {
        {"flat strip without centres", 2, 1000, 10, 10},
        {"no assignment pass", 40, 60, 6, 0},
        {"count above the pixel count", 4, 4, 1000, 10},
        {"count below one", 30, 30, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SLICConfig config;
        config.num_superpixels = c.k;
        config.max_iterations = c.iterations;
        const SegmentationResult result = SLICSegmenter(config).segment(uniform(c.rows, c.cols));
        ASSERT_TRUE(result.success);
        // Only the first two cases have a count the image can hold, 10 of 2000 and 6 of 2400
        // pixels, and they must end with label 0 throughout. For the other two the test fixes no
        // number and checks coverage alone.
        if (c.k >= 1 && c.k <= c.rows * c.cols) {
            EXPECT_EQ(result.num_superpixels, 1);
            EXPECT_EQ(cv::countNonZero(result.labels), 0);
        }
        expectCoversImage(result);
    }
}

// Without centres and without the clean-up nothing is labelled: the preview
// keeps the input and adjacency skips the negative labels.
TEST(SlicSegmenter, FlatStripWithoutCleanUpStaysUnlabelled)
{
    SLICConfig config;
    config.num_superpixels = 10;
    config.enforce_connectivity = false;
    const cv::Mat image = uniform(2, 1000);
    const SegmentationResult result = SLICSegmenter(config).segment(image);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.num_superpixels, 0);
    // The comparison yields a mask that is non-zero where a label differs from -1, so a count of 0
    // means that the whole matrix is still -1.
    EXPECT_EQ(cv::countNonZero(result.labels != -1), 0);
    EXPECT_EQ(cv::norm(result.visualization, image, cv::NORM_INF), 0.0);
    EXPECT_TRUE(SLICSegmenter::build_adjacency_graph(result.labels, 1)[0].empty());
}

// 100 × 100 at K 4 gives four 50 × 50 blocks, each of contour area 49 × 49 =
// 2401: kept while the minimum area trunc(2500 × factor) is at most that.
TEST(SlicSegmenter, CleanUpMeasuresContourAreaAgainstTheMinimum)
{
    struct Case
    {
        double factor;
        int expected;
    };
    // A contour runs through the pixel centres, so 50 pixels span 49. Factor 0.96 gives a minimum
    // of 2400, below 2401, and the four blocks stay; 0.961 gives trunc(2402.5) = 2402 and all of
    // them fall, leaving one superpixel; 0.0 removes nothing.
    for (const Case c : {Case {0.96, 4}, Case {0.961, 1}, Case {0.0, 4}}) {
        SCOPED_TRACE(c.factor);
        SLICConfig config;
        config.num_superpixels = 4;
        config.min_size_factor = c.factor;
        const SegmentationResult result = SLICSegmenter(config).segment(uniform(100, 100));
        ASSERT_TRUE(result.success);
        ASSERT_EQ(result.num_superpixels, c.expected);
        expectCoversImage(result);
        if (c.expected != 4)
            continue;
        const Superpixel &first = result.superpixels[0];
        EXPECT_EQ(first.bounding_box, cv::Rect(0, 0, 50, 50));
        // This is half the 50-pixel box; the mean of the column indices 0 … 49 would be 24.5.
        EXPECT_EQ(first.center, cv::Point2f(25.0F, 25.0F));
        EXPECT_EQ(first.pixel_count, 2500);
        EXPECT_EQ(first.neighbors, (std::vector<int> {1, 2}));  // 3 touches only at a corner
        EXPECT_EQ(result.superpixels[3].bounding_box, cv::Rect(50, 50, 50, 50));
    }
}

// Two centres, colour all but deciding: one owns the grey, the other every
// blue part. The blue part in two pieces becomes two superpixels; the blob
// inside the grey (a lower centre label) survives its fill; the one-pixel
// line is dropped and joins the grey around it.
TEST(SlicSegmenter, CleanUpSplitsKeepsEnclosedAndDropsThinRegions)
{
    // Upper bounds are exclusive: the blob covers columns 55 … 115 and rows 20 … 80, the line is
    // column 122 and the band is columns 130 … 199. The line runs the full height, so it cuts the
    // grey columns 123 … 129 off from the rest of the grey.
    cv::Mat image = uniform(100, 200, {128, 128, 128});
    const cv::Scalar blue(255, 0, 0);
    image.colRange(130, 200).setTo(blue);
    image(cv::Rect(55, 20, 61, 61)).setTo(blue);
    image.col(122).setTo(blue);
    SLICConfig config;
    config.num_superpixels = 2;
    config.compactness = 0.001;
    config.sigma = 0;
    config.use_lab = 0;
    const SegmentationResult result = SLICSegmenter(config).segment(image);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.num_superpixels, 3);
    expectCoversImage(result);
    const int grey = result.labels.at<int>(50, 10);
    // at() takes the row first: this is y 50, x 85, inside the blob.
    const int blob = result.labels.at<int>(50, 85);
    const int band = result.labels.at<int>(50, 160);
    EXPECT_EQ(grey, 0);
    // Compared in pairs, because the test leaves open which of the labels 1 and 2 goes to the blob
    // and which to the band.
    EXPECT_NE(blob, grey);
    EXPECT_NE(band, grey);
    EXPECT_NE(blob, band);
    EXPECT_EQ(result.labels.at<int>(50, 122), grey);
    // A pixel of the strip between line and band: it must carry the same label as the large grey
    // area although the line separated them.
    EXPECT_EQ(result.labels.at<int>(50, 126), grey);
    // A label is also the index into the superpixel list. The exact count shows that the clean-up
    // neither shaved the blob's rim nor let it grow.
    EXPECT_EQ(result.superpixels[blob].pixel_count, 61 * 61);
    EXPECT_EQ(result.superpixels[blob].bounding_box, cv::Rect(55, 20, 61, 61));
}

TEST(SlicSegmenter, MeanColourIsInTheWorkingColourSpace)
{
    const cv::Vec3b bgr {10, 20, 200};
    for (const uint8_t useLab : {uint8_t {1}, uint8_t {0}}) {
        SCOPED_TRACE(int(useLab));
        SLICConfig config;
        config.num_superpixels = 4;
        config.use_lab = useLab;
        const SegmentationResult result = SLICSegmenter(config).segment(uniform(60, 60, bgr));
        ASSERT_TRUE(result.success);
        // Without Lab the means stay in the input's blue, green, red order.
        const cv::Vec3f expected = useLab == 1 ? labOf(bgr) : cv::Vec3f(10, 20, 200);
        for (const Superpixel &sp : result.superpixels)
            EXPECT_LT(cv::norm(sp.mean_color - expected), 1e-4);
        // The preview always shows the input's colours.
        EXPECT_EQ(result.visualization.at<cv::Vec3b>(59, 59), bgr);
    }
}

// The caller turns each flat area into a palette colour: every quadrant must
// be the mean colour of some superpixel, and every pixel labelled.
TEST(SlicSegmenter, FourFlatQuadrantsGiveTheirColoursAsMeans)
{
    const cv::Vec3b quadrants[] = {{30, 60, 200}, {200, 40, 40}, {40, 180, 60}, {230, 230, 230}};
    cv::Mat image(1000, 1000, CV_8UC3);
    // q % 2 picks the column and q / 2 the row, so q = 2 lands at x 0, y 500, the lower left.
    for (int q = 0; q < 4; ++q)
        image(cv::Rect((q % 2) * 500, (q / 2) * 500, 500, 500))
            .setTo(cv::Scalar(quadrants[q][0], quadrants[q][1], quadrants[q][2]));

    for (const uint8_t useLab : {uint8_t {1}, uint8_t {0}}) {
        SCOPED_TRACE(int(useLab));
        SLICConfig config;
        config.use_lab = useLab;
        const SegmentationResult result = SLICSegmenter(config).segment(image);
        ASSERT_TRUE(result.success);
        EXPECT_GT(result.num_superpixels, 100);
        expectCoversImage(result);
        for (const cv::Vec3b &q : quadrants) {
            const cv::Vec3f expected = useLab == 1 ? labOf(q) : cv::Vec3f(q[0], q[1], q[2]);
            // One match per quadrant is enough: with a step of 63 the grid does not line up with
            // the edges at 500, so a superpixel there may mix two colours.
            const bool found = std::any_of(result.superpixels.begin(), result.superpixels.end(),
                [&](const Superpixel &sp) { return cv::norm(sp.mean_color - expected) < 1e-3; });
            EXPECT_TRUE(found) << expected;
        }
    }
}

TEST(SlicSegmenter, EdgeImageChangesNothing)
{
    cv::Mat image(120, 90, CV_8UC3);
    cv::RNG(3).fill(image, cv::RNG::UNIFORM, 0, 256);
    SLICSegmenter segmenter(SLICConfig {40});
    const SegmentationResult plain = segmenter.segment(image);
    // The edge image is 5 × 5 against 120 × 90, so even a size that does not fit must leave the
    // labels alone.
    const SegmentationResult withEdges = segmenter.segment_with_edges(image, cv::Mat::ones(5, 5, CV_8U));
    EXPECT_EQ(cv::countNonZero(plain.labels != withEdges.labels), 0);
    EXPECT_EQ(plain.num_superpixels, withEdges.num_superpixels);
}

// Other depths are taken as 8-bit values, saturated.
TEST(SlicSegmenter, WiderDepthsAreReadAsBytes)
{
    cv::Mat image(60, 80, CV_8UC3);
    cv::RNG(5).fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::Mat wide;
    // convertTo without a scale keeps the values 0 … 255, so both runs must see the same bytes and
    // give identical labels.
    image.convertTo(wide, CV_16UC3);
    SLICSegmenter segmenter(SLICConfig {12});
    const SegmentationResult narrow = segmenter.segment(image);
    const SegmentationResult fromWide = segmenter.segment(wide);
    ASSERT_TRUE(fromWide.success);
    EXPECT_EQ(cv::countNonZero(narrow.labels != fromWide.labels), 0);
    EXPECT_EQ(fromWide.visualization.type(), CV_8UC3);
}

TEST(SlicSegmenter, SetConfigReplacesTheSettings)
{
    SLICSegmenter segmenter;
    EXPECT_EQ(segmenter.get_config().num_superpixels, 250);
    SLICConfig config;
    config.num_superpixels = 4;
    segmenter.set_config(config);
    EXPECT_EQ(segmenter.get_config().num_superpixels, 4);
    // Shows that the new count reaches the segmentation itself and not just the getter.
    EXPECT_EQ(segmenter.segment(uniform(100, 100)).num_superpixels, 4);
}

// The last row and column are never compared, so labels meeting only there
// are no neighbours and show no boundary.
TEST(SlicSegmenterStatics, BoundariesAndAdjacencySkipTheLastRowAndColumn)
{
    // A pixel is marked when its right or lower neighbour differs. Labels 2 and 4 meet only in the
    // last row, and 3 and 4 only in the last column, so neither pair may appear in the graph
    // below.
    const cv::Mat labels = labelsFrom({{0, 0, 0, 3}, {0, 1, 1, 3}, {0, 1, 1, 3}, {2, 2, 4, 4}});
    const cv::Mat boundaries = SLICSegmenter::extract_boundaries(labels);
    const cv::Mat expected
        = labelsFrom({{0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}});
    cv::Mat expected8;
    expected.convertTo(expected8, CV_8U);
    EXPECT_EQ(cv::countNonZero(boundaries != expected8), 0);

    const auto graph = SLICSegmenter::build_adjacency_graph(labels, 5);
    // Each list is ascending and free of repeats: 0 and 1 touch at several pixels but name each
    // other once.
    const std::vector<std::vector<int>> want {{1, 2, 3}, {0, 2, 3, 4}, {0, 1}, {0, 1}, {1}};
    EXPECT_EQ(graph, want);
    // Labels outside 0 … n − 1 are skipped; a one-row image has no pairs.
    EXPECT_EQ(SLICSegmenter::build_adjacency_graph(labels, 2), (std::vector<std::vector<int>> {{1}, {0}}));
    EXPECT_EQ(cv::countNonZero(SLICSegmenter::extract_boundaries(labelsFrom({{0, 1, 2}}))), 0);
}

TEST(SlicSegmenterStatics, VisualizationPaintsRoundedMeans)
{
    cv::Mat image(2, 3, CV_8UC3);
    image.at<cv::Vec3b>(0, 0) = {0, 10, 255};
    image.at<cv::Vec3b>(0, 1) = {1, 11, 254};
    image.at<cv::Vec3b>(0, 2) = {7, 7, 7};
    image.at<cv::Vec3b>(1, 0) = {100, 100, 100};
    image.at<cv::Vec3b>(1, 1) = {50, 60, 70};
    image.at<cv::Vec3b>(1, 2) = {9, 9, 9};
    // Label 0 averages two pixels to 0.5, 10.5 and 254.5, expected as 1, 11 and 255; rounding
    // halves to even would give 0, 10 and 254. Label 3 averages three pixels: 66 / 3 = 22, 76 / 3
    // ≈ 25.3 and 86 / 3 ≈ 28.7, hence 22, 25, 29. Labels 1 and 2 do not occur, so gaps in the
    // numbering must be harmless.
    const cv::Mat labels = labelsFrom({{0, 0, 3}, {-1, 3, 3}});
    const cv::Mat preview = SLICSegmenter::create_visualization(image, labels, false);
    EXPECT_EQ(preview.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 11, 255));  // 0.5 rounds up
    EXPECT_EQ(preview.at<cv::Vec3b>(1, 0), cv::Vec3b(100, 100, 100));  // negative label: untouched
    EXPECT_EQ(preview.at<cv::Vec3b>(1, 1), cv::Vec3b(22, 25, 29));
    const cv::Mat framed = SLICSegmenter::create_visualization(image, labels, true);
    // This pixel has label 0 and its right neighbour label 3, so it turns black; the corner
    // checked next lies in the last row and column and keeps its mean.
    EXPECT_EQ(framed.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(framed.at<cv::Vec3b>(1, 2), cv::Vec3b(22, 25, 29));
}
