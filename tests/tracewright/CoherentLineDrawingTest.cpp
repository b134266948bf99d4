/*
 * Tests the line drawing from its single steps up to the pipeline stage: following a tangent
 * field, comparing streamlines, smoothing the field, generating paths from an image, and the
 * summary that the stage reports. Two tests guard fast arithmetic by working out the same values
 * in a plain, slow way and allowing no difference at all. Change the fast code and these
 * references together only if the results are really meant to change. The fields are made of
 * cv::Mat, whose copies share pixels, so the tests clone wherever a before and an after are both
 * needed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "image/UnitFloats.h"
#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;
using image::CoherentLineDrawing;
using image::CoherentLineDrawingConfig;

namespace {

// A field of width × height with one tangent and one magnitude everywhere.
image::EdgeTangentField flatField(int width, int height, float tx, float ty, float magnitude)
{
    // cv::Mat takes rows before columns, hence height before width. All three planes are 32-bit
    // floats, the type that the at<float>() calls below read.
    image::EdgeTangentField etf;
    etf.width = width;
    etf.height = height;
    etf.tangent_x = cv::Mat(height, width, CV_32F, cv::Scalar(tx));
    etf.tangent_y = cv::Mat(height, width, CV_32F, cv::Scalar(ty));
    etf.magnitude = cv::Mat(height, width, CV_32F, cv::Scalar(magnitude));
    return etf;
}

std::vector<std::vector<Point>> pointsOf(const image::CoherentLineDrawingResult &result)
{
    // Only the points are taken, so comparing two runs ignores colour and stroke width.
    std::vector<std::vector<Point>> lines;
    for (const Path &path : result.paths)
        lines.push_back(path.points);
    return lines;
}

}  // namespace

TEST(CoherentLineDrawing, StreamlinesStopAtTheThresholdAndTheBorder)
{
    // The tangent points along x, so a forward trace from (0, 2) with step 1 visits x = 0 to 4 in
    // row 2.
    const auto etf = flatField(5, 5, 1.0f, 0.0f, 0.5f);
    CoherentLineDrawingConfig config;
    config.step_size = 1.0;
    config.magnitude_threshold = 0.5;  // equal continues
    const auto forward = CoherentLineDrawing::trace_streamline(etf, 0, 2, config, true);
    ASSERT_EQ(forward.size(), 5u);  // x = 5 would be outside and is not added
    EXPECT_EQ(forward.back(), cv::Point2f(4, 2));
    // The last argument false walks against the tangent, from x = 4 back to 0.
    EXPECT_EQ(CoherentLineDrawing::trace_streamline(etf, 4, 2, config, false).back(), cv::Point2f(0, 2));
    // Now the field's 0.5 lies below the threshold at the seed itself, and the seed is still
    // returned as the only point.
    config.magnitude_threshold = 0.6;
    EXPECT_EQ(CoherentLineDrawing::trace_streamline(etf, 0, 2, config, true).size(), 1u);
}

TEST(CoherentLineDrawing, SimilarityByEndPointsEitherWay)
{
    // Only the end points count, and each end is measured by itself: those of same are both 1 away
    // from those of a, which is below 2. The far end of apart is exactly 2 away and so doesn't
    // match. In reversed the ends match when paired crosswise.
    const std::vector<cv::Point2f> a {{0, 0}, {5, 5}, {10, 0}};
    const std::vector<cv::Point2f> same {{1, 0}, {10, 1}};
    const std::vector<cv::Point2f> reversed {{10, 1}, {3, 3}, {1, 0}};
    const std::vector<cv::Point2f> apart {{0, 0}, {12, 0}};
    EXPECT_TRUE(CoherentLineDrawing::are_streamlines_similar(a, same, 2.0));
    EXPECT_TRUE(CoherentLineDrawing::are_streamlines_similar(a, reversed, 2.0));
    EXPECT_FALSE(CoherentLineDrawing::are_streamlines_similar(a, apart, 2.0));
    EXPECT_FALSE(CoherentLineDrawing::are_streamlines_similar(a, same, 1.0));  // strictly below
    // A streamline without points resembles nothing, however wide the tolerance.
    EXPECT_FALSE(CoherentLineDrawing::are_streamlines_similar(a, {}, 100.0));
}

TEST(CoherentLineDrawing, SmoothingKeepsTheBorderAndZeroPassesChangeNothing)
{
    const Image image = test_images::disc(40, 40);
    cv::Mat grey(40, 40, CV_8U);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            grey.at<uint8_t>(y, x) = image.pixels[static_cast<size_t>(y) * 40 + x].g;
    }
    CoherentLineDrawingConfig raw;
    // No iterations here, so that compute_etf() returns the raw field and the smoothing is applied
    // by the test alone.
    raw.etf_iterations = 0;
    const auto before = CoherentLineDrawing::compute_etf(grey, raw);
    auto after = before;
    // The assignment above shares the pixels of both fields. Without the clones, smoothing in
    // place would change before as well and every difference would come out as 0.
    after.tangent_x = before.tangent_x.clone();
    after.tangent_y = before.tangent_y.clone();
    CoherentLineDrawing::smooth_etf(after, 0, 5);
    EXPECT_EQ(cv::norm(after.tangent_x, before.tangent_x), 0.0);
    CoherentLineDrawing::smooth_etf(after, 2, 5);
    EXPECT_GT(cv::norm(after.tangent_x, before.tangent_x), 0.0);
    // A kernel of 5 reaches 2 pixels to each side, so only the inner 36 × 36 pixels have all their
    // neighbours. The mask is the 2 pixel rim around them, which has to stay as it was.
    const cv::Rect inner(2, 2, 36, 36);
    cv::Mat border = cv::Mat::ones(40, 40, CV_8U);
    border(inner).setTo(0);
    EXPECT_EQ(cv::norm(after.tangent_x, before.tangent_x, cv::NORM_L2, border), 0.0);
    EXPECT_EQ(cv::norm(after.tangent_y, before.tangent_y, cv::NORM_L2, border), 0.0);
}

TEST(CoherentLineDrawing, GenerateClampsOnlyItsCopy)
{
    const Image image = test_images::disc(80, 80);
    CoherentLineDrawingConfig base;
    base.use_bilateral_prefilter = false;
    base.seed_spacing_mm = 4.0;
    const auto run = [&](CoherentLineDrawingConfig c) {
        return pointsOf(CoherentLineDrawing::generate(image, c, 80, 80));
    };
    struct Case
    {
        const char *name;
        void (*out)(CoherentLineDrawingConfig &);
        void (*in)(CoherentLineDrawingConfig &);
    };
    // Each row pairs a setting outside its range with the value it has to act as. An even Sobel
    // size goes up to the next odd one, 4 to 5, while sizes beyond the limits go to the nearest
    // limit, 9 to 7 and 0 to 3.
    const Case cases[] = {
        {"sobel 4", [](auto &c) { c.sobel_kernel_size = 4; }, [](auto &c) { c.sobel_kernel_size = 5; }},
        {"sobel 9", [](auto &c) { c.sobel_kernel_size = 9; }, [](auto &c) { c.sobel_kernel_size = 7; }},
        {"sobel 0", [](auto &c) { c.sobel_kernel_size = 0; }, [](auto &c) { c.sobel_kernel_size = 3; }},
        {"etf 2", [](auto &c) { c.etf_kernel_size = 2; }, [](auto &c) { c.etf_kernel_size = 3; }},
        {"etf 20", [](auto &c) { c.etf_kernel_size = 20; }, [](auto &c) { c.etf_kernel_size = 15; }},
        {"steps 5", [](auto &c) { c.max_steps = 5; }, [](auto &c) { c.max_steps = 10; }},
        {"max below min", [](auto &c) { c.max_length_mm = 1.0; }, [](auto &c) { c.max_length_mm = 2.0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoherentLineDrawingConfig out = base, in = base;
        c.out(out);
        c.in(in);
        const CoherentLineDrawingConfig copy = out;
        EXPECT_EQ(run(out), run(in));
        EXPECT_EQ(out, copy);
    }
    // If the base settings traced nothing, the comparisons above could pass by comparing one empty
    // list with another.
    EXPECT_FALSE(run(base).empty());
}

TEST(CoherentLineDrawing, NothingToTrace)
{
    // Neither an empty image nor one of a single grey has an edge to follow. The average length
    // must then be 0.0, not the result of dividing by a count of zero.
    for (const Image &image : {Image(), test_images::uniform(30, 30, {90, 90, 90, 255})}) {
        const auto result = CoherentLineDrawing::generate(image, {}, 30, 30);
        EXPECT_TRUE(result.paths.empty());
        EXPECT_EQ(result.line_count, 0);
        EXPECT_EQ(result.average_length_mm, 0.0);
    }
}

TEST(CoherentLineDrawing, EarlierSeedsWinDuplicates)
{
    const Image image = test_images::disc(80, 80);
    CoherentLineDrawingConfig config;
    config.use_bilateral_prefilter = false;
    config.seed_spacing_mm = 2.0;
    const auto result = CoherentLineDrawing::generate(image, config, 80, 80);
    // At least two lines are needed, or the loop over pairs would compare nothing.
    ASSERT_GT(result.line_count, 1);
    for (size_t i = 0; i < result.paths.size(); ++i) {
        for (size_t j = i + 1; j < result.paths.size(); ++j) {
            const auto &a = result.paths[i].points;
            const auto &b = result.paths[j].points;
            // The two ends are all that the similarity check looks at, so the points between can
            // be left out. The image is 80 pixels on 80 mm, so the path's millimetres can stand
            // for pixels and the tolerance of 2.0 needs no scaling.
            const std::vector<cv::Point2f> pa {
                cv::Point2f(a.front().x, a.front().y), cv::Point2f(a.back().x, a.back().y)};
            const std::vector<cv::Point2f> pb {
                cv::Point2f(b.front().x, b.front().y), cv::Point2f(b.back().x, b.back().y)};
            EXPECT_FALSE(CoherentLineDrawing::are_streamlines_similar(pa, pb, 2.0));
        }
        EXPECT_EQ(result.paths[i].color, (Color {0, 0, 0, 255}));
        EXPECT_DOUBLE_EQ(result.paths[i].stroke_width, 0.3);
    }
}

TEST(CoherentLinesForm, RecordsCountAndAverageLength)
{
    PipelineConfig config;
    DocumentMetadata metadata;
    metadata.width_mm = 80;
    metadata.height_mm = 80;
    RenderContext context(test_images::disc(80, 80), metadata, {});
    // The capture has to be in place before the stage runs, since it can only hold what is printed
    // during its lifetime.
    ConsoleCapture console;
    ASSERT_TRUE(FormGenerationStage(FormGenerationAlgorithm::COHERENT_LINES, config).process(context));
    const std::string summary = context.stage_metadata.at("Form Generation (Coherent Lines)");
    // The pattern must match the whole text: a count that doesn't start with 0, and a length with
    // exactly six decimals.
    EXPECT_THAT(summary,
        testing::MatchesRegex("Generated [1-9][0-9]* coherent lines, avg length=[0-9]+\\.[0-9]{6} mm"));
    // Rebuilds the summary with the real number of paths in front of the part from " coherent" on,
    // so the two are equal only if the printed count is right.
    EXPECT_EQ(summary,
        "Generated " + std::to_string(context.generated_paths.size())
            + summary.substr(summary.find(" coherent")));
    EXPECT_EQ(console.out.back(), "[Form Generation (Coherent Lines)] " + summary);
}

namespace {

// The smoothing pass written out pixel by pixel, each neighbour's weight
// worked out where it is used.
void smoothPixelByPixel(image::EdgeTangentField &etf, int iterations, int kernel)
{
    // Pixels closer than h to the border are never visited and keep their tangents. With a 4 × 4
    // field and a kernel of 5, h is 2 and both loops run from 2 to below 2, so nothing changes.
    const int h = kernel / 2;
    for (int pass = 0; pass < iterations; ++pass) {
        // Results go into clones while the reads stay on the old field. Writing in place would let
        // a pixel see neighbours that this same pass had already smoothed.
        cv::Mat nx = etf.tangent_x.clone(), ny = etf.tangent_y.clone();
        for (int y = h; y < etf.height - h; ++y) {
            for (int x = h; x < etf.width - h; ++x) {
                const float t0x = etf.tangent_x.at<float>(y, x), t0y = etf.tangent_y.at<float>(y, x);
                const float m0 = etf.magnitude.at<float>(y, x);
                double sx = 0.0, sy = 0.0, ws = 0.0;
                for (int dy = -h; dy <= h; ++dy) {
                    for (int dx = -h; dx <= h; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        double tx = etf.tangent_x.at<float>(y + dy, x + dx);
                        double ty = etf.tangent_y.at<float>(y + dy, x + dx);
                        const double m = etf.magnitude.at<float>(y + dy, x + dx);
                        // A tangent and its opposite describe the same line. A neighbour pointing
                        // the other way is turned round first, otherwise (1, 0) and (-1, 0) would
                        // cancel out instead of supporting each other.
                        if (t0x * tx + t0y * ty < 0.0) {
                            tx = -tx;
                            ty = -ty;
                        }
                        // The weight falls with the difference in magnitude and with distance. At
                        // equal magnitudes a direct neighbour gets 1 / (1 + 1) = 0.5 and a
                        // diagonal one 1 / (1.414 + 1) = 0.41.
                        const double w = std::exp(-2.0 * std::fabs(m - m0))
                            / (std::sqrt(double(dx * dx + dy * dy)) + 1.0);
                        ws += w;
                        sx += w * tx;
                        sy += w * ty;
                    }
                }
                // Written as a negation so that a NaN sum is skipped too; ws <= 1e-6 would be
                // false for NaN and let it through.
                if (!(ws > 1e-6))
                    continue;
                double vx = sx / ws, vy = sy / ws;
                const double length = std::hypot(vx, vy);
                // An average too short to have a direction is stored as it is, which avoids
                // dividing by almost nothing.
                if (length > 1e-6) {
                    vx /= length;
                    vy /= length;
                }
                nx.at<float>(y, x) = static_cast<float>(vx);
                ny.at<float>(y, x) = static_cast<float>(vy);
            }
        }
        // The next pass reads what this one wrote. The field now holds new matrices, so the ones
        // it started with are left unchanged.
        etf.tangent_x = nx;
        etf.tangent_y = ny;
    }
}

// Makes a repeatable field: the same size and seed give the same values. The tangents are not unit
// vectors, so the first pass also has to cope with arbitrary lengths.
image::EdgeTangentField randomField(int width, int height, unsigned seed)
{
    // Allocates the three planes; the random fill below keeps their size and type and replaces the
    // zeros.
    image::EdgeTangentField etf = flatField(width, height, 0, 0, 0);
    cv::RNG random(seed);
    random.fill(etf.tangent_x, cv::RNG::UNIFORM, -1.0, 1.0);
    random.fill(etf.tangent_y, cv::RNG::UNIFORM, -1.0, 1.0);
    random.fill(etf.magnitude, cv::RNG::UNIFORM, 0.0, 1.0);
    // Flat patches and zero tangents, where sums and signs meet their edge cases.
    etf.magnitude(cv::Rect(0, 0, width / 2, height / 2)).setTo(0.25f);
    etf.tangent_x(cv::Rect(width / 3, 0, 2, height)).setTo(0.0f);
    etf.tangent_y(cv::Rect(width / 3, 0, 2, height)).setTo(0.0f);
    // A NaN magnitude: its pixel's and its neighbours' weights add up to no
    // sum at all, and those pixels keep their tangents through every pass.
    etf.magnitude.at<float>(height / 2, width / 2) = std::numeric_limits<float>::quiet_NaN();
    return etf;
}

}  // namespace

TEST(CoherentLineDrawing, SmoothingGivesThePixelByPixelFieldBitForBit)
{
    struct Case
    {
        int width, height, kernel, iterations;
    };
    // The last case is wide enough that the pair weights are held a strip
    // of rows at a time and made again in every pass.
    const std::vector<Case> cases {
        {37, 29, 5, 3}, {23, 31, 3, 2}, {19, 17, 7, 2}, {5, 40, 5, 2}, {4, 4, 5, 1}, {30000, 18, 15, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << " × " << c.height << ", kernel " << c.kernel << ", " << c.iterations << " passes");
        image::EdgeTangentField fast = randomField(c.width, c.height, static_cast<unsigned>(c.width));
        // The tangents are cloned so that each smoothing works on its own pixels. The magnitude
        // stays shared, as the reference only reads it.
        image::EdgeTangentField expected = fast;
        expected.tangent_x = fast.tangent_x.clone();
        expected.tangent_y = fast.tangent_y.clone();
        CoherentLineDrawing::smooth_etf(fast, c.iterations, c.kernel);
        smoothPixelByPixel(expected, c.iterations, c.kernel);
        // The infinity norm is the largest single difference, so 0.0 leaves no room for even one
        // pixel being off.
        EXPECT_EQ(cv::norm(fast.tangent_x, expected.tangent_x, cv::NORM_INF), 0.0);
        EXPECT_EQ(cv::norm(fast.tangent_y, expected.tangent_y, cv::NORM_INF), 0.0);
    }
}

// The quick unit vector must round to exactly the floats that dividing by
// std::hypot gives: at float rounding midpoints, around the length limit, with
// squares that underflow or overflow, and at zero, infinity and NaN.
TEST(CoherentLineDrawing, UnitFloatsMatchDividingByHypot)
{
    constexpr double kTiny = 1e-6;
    // The entries a factor of 2^-45 above and below the limit decide whether a vector is divided
    // or left alone. For 1e200 the square would be 1e400, beyond the range of double, although the
    // length itself, 1.4e200, is not.
    std::vector<std::pair<double, double>> vectors {{0.0, 0.0}, {-0.0, 0.0}, {3.0, 4.0}, {-1e-7, 2e-7},
        {kTiny, 0.0}, {kTiny * (1 + 0x1p-45), 0.0}, {kTiny * (1 - 0x1p-45), 0.0}, {0.0, -kTiny},
        {1e-310, 1e-310}, {1e-160, -3e-160}, {1e200, 1e200}, {-1e300, 5.0}, {INFINITY, 1.0}, {1.0, -INFINITY},
        {NAN, 1.0}, {0.5, NAN}};
    cv::RNG random(17);
    for (int i = 0; i < 4000; ++i) {
        // Quotients on (or a hair off) a midpoint between two floats.
        const auto f = static_cast<float>(random.uniform(0.0, 1.0));
        // The midpoint of two neighbouring floats is exact in double. The term i % 3 - 1 runs
        // through -1, 0 and 1, which puts the value a hair below, on or above the midpoint, where
        // the smallest error flips the rounding to float.
        const double midpoint
            = (double(f) + double(std::nextafter(f, 2.0f))) / 2.0 * (1.0 + (i % 3 - 1) * 0x1p-52);
        const double scale = i % 2 == 0 ? 1.0 : random.uniform(1e-3, 1e3);
        // The second component completes a unit vector and the scale stretches both, so dividing
        // by the length leads back to about the midpoint. Even rounds keep a length of about 1.
        vectors.emplace_back(midpoint * scale, std::sqrt(1.0 - midpoint * midpoint) * scale);
        vectors.emplace_back(random.uniform(-2.0, 2.0), random.uniform(-2.0, 2.0));
    }
    std::vector<std::array<float, 2>> expected;
    for (const auto &[vx, vy] : vectors) {
        SCOPED_TRACE(testing::Message() << vx << ", " << vy);
        float x = 0.0f, y = 0.0f;
        image::unit_floats(vx, vy, kTiny, x, y);
        // These stay as given unless the length is above the limit, so (1e-6, 0) is not divided,
        // and neither is a vector whose length is NaN.
        double ex = vx, ey = vy;
        const double length = std::hypot(vx, vy);
        if (length > kTiny) {
            ex /= length;
            ey /= length;
        }
        expected.push_back({static_cast<float>(ex), static_cast<float>(ey)});
        const float got[2] = {x, y};
        // Compares bits and not values: a NaN then equals the same NaN, and -0.0 differs from 0.0.
        // Comparing as floats would get both the other way round.
        EXPECT_EQ(std::memcmp(got, expected.back().data(), sizeof got), 0) << x << ", " << y;
    }
    // Four vectors at a time, the edge cases side by side with plain ones:
    // each lane gives what it gives alone.
    using Lanes = double __attribute__((vector_size(32)));
    // The 16 fixed vectors and 8000 random ones make 2004 full groups, so none is left over. If
    // the number of fixed vectors stops being a multiple of four, the last few go untested here.
    for (size_t i = 0; i + 4 <= vectors.size(); i += 4) {
        Lanes xs, ys;
        for (size_t k = 0; k < 4; ++k) {
            xs[k] = vectors[i + k].first;
            ys[k] = vectors[i + k].second;
        }
        float lane_x[4], lane_y[4];
        image::unit_floats_of_lanes(xs, ys, kTiny, lane_x, lane_y);
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(
                testing::Message() << "lanes " << vectors[i + k].first << ", " << vectors[i + k].second);
            const float got[2] = {lane_x[k], lane_y[k]};
            // Compared with the reference values from the first loop, so an odd neighbour such as
            // NaN or infinity must not change what a lane gives.
            EXPECT_EQ(std::memcmp(got, expected[i + k].data(), sizeof got), 0);
        }
    }
}
