/*
 * Runs the flow-aligned infill on small synthetic masks and pictures and checks the resulting
 * paths as well as the console lines. The first three tests call the tracing and relaxation
 * helpers in detail directly, with hand-set angle fields and masks whose results can be worked out
 * on paper. The later ones go through InfillGenerator::generate_flow_aligned_infill, nearly always
 * at 0.1 mm/px, so 1 mm is 10 px. They create a ConsoleCapture before the first run; its out and
 * err lists grow from run to run until a test clears them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "image/infill/StreamlineTracing.h"
#include "tracewright/image/InfillGenerator.h"

using namespace tracewright::image;
namespace fs = std::filesystem;

namespace {

// Dark at the left, light at the right, with a soft diagonal wave so the
// structure tensor has edges to follow.
tracewright::Image gradient(int width, int height)
{
    tracewright::Image image = test_images::uniform(width, height, {255, 255, 255, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The wave factor stays between 0.5 and 1, so the left column is 0 in all rows and the
            // right column lies between 127.5 and 255. Starting the product with 255.0 keeps the
            // division in floating point. The width must be at least 2, as width - 1 is the
            // divisor.
            const double v = 255.0 * x / (width - 1) * (0.75 + 0.25 * std::sin((x + y) / 9.0));
            const auto grey = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            image.pixels[static_cast<size_t>(y) * width + x] = {grey, grey, grey, 255};
        }
    }
    return image;
}

// 8-bit mask, 255 inside the circle and 0 outside. disc(160, 60) is centred on (80, 80) and
// reaches from pixel 20 to 140, clear of the image border.
cv::Mat disc(int size, int radius)
{
    cv::Mat mask = cv::Mat::zeros(size, size, CV_8UC1);
    cv::circle(mask, {size / 2, size / 2}, radius, cv::Scalar(255), cv::FILLED);
    return mask;
}

InfillConfig fineConfig()
{
    InfillConfig config;
    config.spacing_mm = 0.5;  // 5 px at 0.1 mm/px
    config.brush_width_mm = 0.8;  // 8 px
    return config;
}

// Compares whole lines, so numbers must match to the last digit; hasLineStarting serves for lines
// whose end the test leaves open.
bool hasLine(const std::vector<std::string> &lines, const std::string &text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool hasLineStarting(const std::vector<std::string> &lines, const std::string &start)
{
    return std::any_of(
        lines.begin(), lines.end(), [&](const std::string &line) { return line.rfind(start, 0) == 0; });
}

// Owns a fresh directory and deletes it with its contents at the end of the scope, also when a
// failed ASSERT leaves the test early.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and the
        // X's must stay at the end.
        std::string pattern = (fs::temp_directory_path() / "flow-infill-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

}  // namespace

TEST(FlowStreamline, FortyFiveDegreeFieldStopsAtRevisitedPixels)
{
    const cv::Mat mask(30, 30, CV_8UC1, cv::Scalar(255));
    const cv::Mat field(30, 30, CV_32FC1, cv::Scalar(static_cast<float>(CV_PI / 4.0)));
    // A unit step at 45° advances 0.707 in x and y. Forward, 10.707 and 11.414 both round to pixel
    // 11, so the second point hits a visited pixel and ends the run, but stays in the line.
    // Backward, 9.293 and 8.586 both round to 9. Two points each way plus the seed make five,
    // ordered from the backward end to the forward end.
    const auto line = detail::trace_streamline({10, 10}, field, mask, 1.0, 500);
    ASSERT_EQ(line.size(), 5U);
    const float expected[] = {8.586F, 9.293F, 10.0F, 10.707F, 11.414F};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(line[i].x, expected[i], 1e-3);
        EXPECT_NEAR(line[i].y, expected[i], 1e-3);
    }

    // Only two pixels on the mask: four points, which is too short.
    cv::Mat narrow = cv::Mat::zeros(30, 30, CV_8UC1);
    // Forward still gives two points. Backward, 9.293 rounds to (9, 9), which is off the mask, yet
    // that point counts too: with the seed that makes the four.
    narrow.at<uint8_t>(10, 10) = 255;
    narrow.at<uint8_t>(11, 11) = 255;
    EXPECT_TRUE(detail::trace_streamline({10, 10}, field, narrow, 1.0, 500).empty());
    // No steps, only the seed.
    EXPECT_TRUE(detail::trace_streamline({10, 10}, field, mask, 1.0, 1).empty());
}

TEST(FlowStreamline, ALineClosingOnItselfStopsThreePixelsShortOfTheSeed)
{
    // Right along row 10, down at column 17, back left along row 11.
    cv::Mat mask = cv::Mat::zeros(20, 20, CV_8UC1);
    mask(cv::Rect(5, 10, 13, 2)).setTo(255);
    // The whole field points left first; then row 10 up to column 16 is turned right and pixel
    // (17, 10) down. The order matters, as the later assignments overwrite the fill. at<float>(10,
    // 17) takes the row first, cv::Rect takes x first.
    cv::Mat field(20, 20, CV_32FC1, cv::Scalar(static_cast<float>(CV_PI)));
    field(cv::Rect(0, 10, 17, 1)).setTo(0.0F);
    field.at<float>(10, 17) = static_cast<float>(CV_PI / 2.0);
    const auto line = detail::trace_streamline({10, 10}, field, mask, 1.0, 500);
    ASSERT_GE(line.size(), 5U);
    // (12, 11) would lie within 3 px of the seed: the line ends one step before.
    EXPECT_NEAR(line.back().x, 13.0F, 1e-4);
    // The distance to the seed (10, 10) is √10 ≈ 3.16 from (13, 11) but √5 ≈ 2.24 from (12, 11),
    // so (13, 11) is the last point kept.
    EXPECT_NEAR(line.back().y, 11.0F, 1e-4);
    EXPECT_NEAR(line.front().x, 4.0F, 1e-4);  // the backward run leaves the mask
}

TEST(FlowStreamline, VoronoiRelaxationPullsSeedsTowardsDarkPixels)
{
    const cv::Mat row(1, 10, CV_8UC1, cv::Scalar(255));
    std::vector<cv::Point2f> seeds {{0, 0}};
    // The single seed owns all ten pixels and moves to their mean, 45 / 10 = 4.5. The second
    // iteration finds the same centroid and changes nothing.
    detail::voronoi_relaxation(seeds, row, cv::Mat(), 2, 0.7);  // no brightness: even weights
    EXPECT_NEAR(seeds[0].x, 4.5F, 1e-5);

    cv::Mat brightness(1, 10, CV_32FC1, cv::Scalar(1.0F));
    brightness(cv::Rect(0, 0, 5, 1)).setTo(0.0F);
    seeds = {{9, 0}};
    // The result is about 2.56 instead of the unweighted 4.5. Both weights fit 0.1 + 0.7 × (1 -
    // brightness), with 0.7 as the last argument.
    detail::voronoi_relaxation(seeds, row, brightness, 1, 0.7);
    // Dark pixels weigh 0.8, light ones 0.1: (0.8 × 10 + 0.1 × 35) / 4.5.
    EXPECT_NEAR(seeds[0].x, (0.8 * 10 + 0.1 * 35) / 4.5, 1e-4);

    // A centroid off the mask leaves its seed where it was.
    cv::Mat ring = cv::Mat::zeros(21, 21, CV_8UC1);
    cv::circle(ring, {10, 10}, 8, cv::Scalar(255), 2);
    seeds = {{18, 10}};
    // The ring is symmetric, so its centroid is (10, 10), in the hole where the mask is 0.
    detail::voronoi_relaxation(seeds, ring, cv::Mat(), 1, 0.7);
    EXPECT_EQ(seeds[0], cv::Point2f(18, 10));
}

TEST(FlowAlignedInfill, FillsADiscWithMainAndGapPassesRepeatably)
{
    ConsoleCapture console;
    const cv::Mat mask = disc(160, 60);
    const tracewright::Image image = gradient(160, 160);
    // Lines far apart for a thin brush leave gaps for the later passes.
    InfillConfig config = fineConfig();
    config.spacing_mm = 1.2;
    config.brush_width_mm = 0.4;
    const InfillResult r = InfillGenerator::generate_flow_aligned_infill(mask, image, 0.1, config);
    ASSERT_FALSE(r.paths.empty());
    bool mainPass = false, gapPass = false;
    // Layer 0 is the main pass, anything above it a gap pass. The flags record that both kinds
    // occur, since the bounds checked in the loop would also accept main lines alone. The minimum
    // of five points is the one the tracer applies.
    for (const InfillPath &path : r.paths) {
        EXPECT_FALSE(path.closed);
        EXPECT_EQ(path.offset_mm, 0.0);
        EXPECT_GE(path.points.size(), 5U);
        EXPECT_GE(path.layer, 0);
        EXPECT_LE(path.layer, 4);
        mainPass |= path.layer == 0;
        gapPass |= path.layer > 0;
    }
    EXPECT_TRUE(mainPass);
    EXPECT_TRUE(gapPass);
    EXPECT_TRUE(r.boundary.points.empty());
    // num_layers stays 0 although paths carry layers up to 4, so it cannot be used to count the
    // gap passes.
    EXPECT_EQ(r.num_layers, 0);
    EXPECT_TRUE(r.corner_fills.empty());

    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Generating flow-aligned infill for 160x160 region"));
    EXPECT_TRUE(hasLine(
        console.out, "[FlowInfill] Computing orientation field for 160x160 region (using structure tensor)"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Spacing: 1.2mm = 12px"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Brush width: 0.4mm = 4px"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Min seed spacing: 2px"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] ETF orientation: disabled"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Applied perceptual gamma correction (gamma=2.2)"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Computed density map (perceptual=1, gamma=2.2)"));
    EXPECT_TRUE(hasLineStarting(
        console.out, "[FlowInfill] Generating density-adaptive seeds with base_spacing=12px, grid_step=3px"));
    EXPECT_TRUE(hasLineStarting(console.out, "[FlowInfill] Gap pass 1: "));
    EXPECT_TRUE(hasLineStarting(console.out, "[FlowInfill] Gap-fill pass 1: added "));
    EXPECT_TRUE(hasLineStarting(console.out, "[FlowInfill] Skipped: "));

    // Same inputs again. The sizes are asserted first because the loop indexes both vectors; the
    // points are then compared without tolerance, so unseeded randomness or state carried over
    // between runs would show up here.
    const InfillResult again = InfillGenerator::generate_flow_aligned_infill(mask, image, 0.1, config);
    ASSERT_EQ(again.paths.size(), r.paths.size());
    for (size_t i = 0; i < r.paths.size(); ++i) {
        EXPECT_EQ(again.paths[i].points, r.paths[i].points);
        EXPECT_EQ(again.paths[i].layer, r.paths[i].layer);
    }
}

TEST(FlowAlignedInfill, OtherSeedingsAndOrientations)
{
    ConsoleCapture console;
    const cv::Mat mask = disc(120, 45);
    const tracewright::Image image = gradient(120, 120);
    struct Case
    {
        const char *name;
        bool adaptive, etf, relax;
        const char *expected;
    };
    const Case cases[] = {
        {"uniform seeds", false, false, false, "[FlowInfill] Generated "},
        {"edge tangent field", true, true, false,
            "[FlowInfill] Computing orientation field for 120x120 region (using ETF with 3 smoothing "
            "iterations)"},
        {"relaxed", true, false, true,
            "[FlowInfill] Voronoi relaxation: 3 iterations, brightness_weight=0.7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a line left by an earlier case could satisfy the check for this one.
        console.out.clear();
        InfillConfig config = fineConfig();
        config.adaptive_spacing = c.adaptive;
        config.use_etf_orientation = c.etf;
        config.voronoi_relaxation = c.relax;
        const InfillResult r = InfillGenerator::generate_flow_aligned_infill(mask, image, 0.1, config);
        EXPECT_FALSE(r.paths.empty());
        EXPECT_TRUE(hasLineStarting(console.out, c.expected));
        // cv::Rect excludes its right and bottom edges, so 121 admits rounded coordinates 0 to
        // 120, one beyond the last pixel.
        for (const InfillPath &path : r.paths)
            for (const cv::Point2f &p : path.points)
                EXPECT_TRUE(cv::Rect(0, 0, 121, 121).contains(cv::Point(cvRound(p.x), cvRound(p.y))));
    }
}

TEST(FlowAlignedInfill, UniformPictureRunsVerticalOrTurnedByTheOffset)
{
    ConsoleCapture console;
    const cv::Mat mask(60, 60, CV_8UC1, cv::Scalar(255));
    const tracewright::Image grey = test_images::uniform(60, 60, {128, 128, 128, 255});
    for (const double offset : {0.0, 90.0}) {
        SCOPED_TRACE(offset);
        InfillConfig config = fineConfig();
        config.flow_angle_offset_deg = offset;
        const InfillResult r = InfillGenerator::generate_flow_aligned_infill(mask, grey, 0.1, config);
        ASSERT_FALSE(r.paths.empty());
        int checked = 0;
        for (const InfillPath &path : r.paths) {
            for (size_t i = 1; i < path.points.size(); ++i) {
                const cv::Point2f a = path.points[i - 1], b = path.points[i];
                // Away from the 5 border rows the field is straight (a step
                // backwards was taken at its later point).
                const auto inBand = [](float y) { return std::lround(y) >= 5 && std::lround(y) <= 54; };
                if (!inBand(a.y) || !inBand(b.y))
                    continue;
                // A flat picture gives no edges to follow and the lines run vertically, keeping x
                // from point to point; an offset of 90 turns them horizontal, keeping y.
                EXPECT_NEAR(offset == 0.0 ? b.x - a.x : b.y - a.y, 0.0F, 1e-4);
                ++checked;
            }
        }
        // Segments outside the band are skipped, so without this count the test could pass having
        // compared nothing.
        EXPECT_GT(checked, 100);
    }
}

TEST(FlowAlignedInfill, SettingsAndSeedsInTheLog)
{
    ConsoleCapture console;
    const cv::Mat square(26, 26, CV_8UC1, cv::Scalar(255));  // outline 100 px, at the image border
    const tracewright::Image grey = test_images::uniform(26, 26, {128, 128, 128, 255});
    InfillConfig config;
    config.adaptive_spacing = false;
    InfillGenerator::generate_flow_aligned_infill(square, grey, 0.1, config);  // spacing 18 px
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Found 1 contours"));
    // The outline runs through pixel centres 0 to 25, hence 4 × 25 = 100 and 25 × 25 = 625. At 18
    // px spacing, 100 / 18 leaves five whole seeds; three are skipped, which gives the two
    // reported below.
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Boundary stats: perimeter=100px, area=625px^2, seeds=5"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Skipped 3 edge seeds to prevent overlap"));
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Generated 2 seed points (uniform spacing)"));

    struct Case
    {
        double gamma;
        const char *clamped;  // null: no clamping line
        const char *applied;
    };
    // Gamma is held to 0.5 to 4: values outside move to the nearer end, and 1 passes without a
    // clamping line.
    const Case cases[] = {
        {10.0, "[FlowInfill] Gamma clamped from 10 to 4",
            "[FlowInfill] Applied perceptual gamma correction (gamma=4)"},
        {0.2, "[FlowInfill] Gamma clamped from 0.2 to 0.5",
            "[FlowInfill] Applied perceptual gamma correction (gamma=0.5)"},
        {1.0, nullptr, "[FlowInfill] Applied perceptual gamma correction (gamma=1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gamma);
        console.out.clear();
        InfillConfig gammaConfig;
        gammaConfig.density_gamma = c.gamma;
        // 0.1 mm is 1 px here, below the floor. The log shows the configured mm beside the raised
        // pixel value.
        gammaConfig.spacing_mm = 0.1;
        gammaConfig.brush_width_mm = 0.1;
        InfillGenerator::generate_flow_aligned_infill(square, grey, 0.1, gammaConfig);
        EXPECT_EQ(hasLineStarting(console.out, "[FlowInfill] Gamma clamped"), c.clamped != nullptr);
        if (c.clamped) {
            EXPECT_TRUE(hasLine(console.out, c.clamped));
        }
        EXPECT_TRUE(hasLine(console.out, c.applied));
        // The 2-pixel floor of spacing and brush.
        EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Spacing: 0.1mm = 2px"));
        EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Brush width: 0.1mm = 2px"));
    }
}

TEST(FlowAlignedInfill, SmallUncoveredRestEndsTheGapPasses)
{
    ConsoleCapture console;
    const cv::Mat mask = disc(40, 6);
    const tracewright::Image grey = test_images::uniform(40, 40, {60, 60, 60, 255});
    // The brush is 8 px wide and the disc has a radius of only 6 px, so little can stay uncovered
    // after the main pass.
    const InfillResult r = InfillGenerator::generate_flow_aligned_infill(mask, grey, 0.1, fineConfig());
    EXPECT_TRUE(hasLine(console.out, "[FlowInfill] Coverage acceptable, stopping gap-fill passes"));
    EXPECT_FALSE(hasLineStarting(console.out, "[FlowInfill] Generating gap-fill pass"));
    for (const InfillPath &path : r.paths)
        EXPECT_EQ(path.layer, 0);
}

TEST(FlowAlignedInfill, BadInputs)
{
    ConsoleCapture console;
    const cv::Mat mask = disc(40, 15);
    const tracewright::Image image = gradient(40, 40);
    // Two kinds of mismatch: a picture one column wider than the mask, then one whose width and
    // height fit but whose pixel vector is one short. Both give an empty result, not an exception.
    EXPECT_TRUE(InfillGenerator::generate_flow_aligned_infill(mask, gradient(41, 40), 0.1, {}).paths.empty());
    tracewright::Image truncated = image;
    truncated.pixels.pop_back();
    EXPECT_TRUE(InfillGenerator::generate_flow_aligned_infill(mask, truncated, 0.1, {}).paths.empty());
    EXPECT_TRUE(InfillGenerator::generate_flow_aligned_infill(cv::Mat(), image, 0.1, {}).paths.empty());
    EXPECT_TRUE(InfillGenerator::generate_flow_aligned_infill(cv::Mat(40, 40, CV_16UC1), image, 0.1, {})
                    .paths.empty());
    EXPECT_EQ(console.err,
        std::vector<std::string>(
            {"[FlowInfill] Image size mismatch with mask", "[FlowInfill] Image size mismatch with mask",
                "[FlowInfill] Invalid mask input", "[FlowInfill] Invalid mask input"}));
    // Nothing on the normal output: the input checks come before the first progress line.
    EXPECT_TRUE(console.out.empty());

    // The comparison below expects just the new line. A scale that is too small is both logged and
    // thrown, unlike the bad inputs above, so callers have two ways of failing to handle.
    console.err.clear();
    EXPECT_THROW(
        InfillGenerator::generate_flow_aligned_infill(mask, image, 0.00005, {}), std::invalid_argument);
    EXPECT_EQ(console.err,
        std::vector<std::string>(
            {"[FlowInfill] ERROR: Scale factor too small (5e-05 mm/px). Minimum: 0.0001 mm/px"}));
}

// The debug switch of the record is kept but writes nothing, and the paths
// are those of a run without it.
TEST(FlowAlignedInfill, TheDebugSwitchWritesNoPicture)
{
    ConsoleCapture console;
    const cv::Mat mask = disc(60, 20);
    const tracewright::Image image = gradient(60, 60);
    const InfillResult plain = InfillGenerator::generate_flow_aligned_infill(mask, image, 0.1, fineConfig());

    TemporaryFolder folder;
    InfillConfig config = fineConfig();
    config.save_debug_image = true;
    config.debug_output_dir = folder.path.string() + "/";
    const InfillResult asked = InfillGenerator::generate_flow_aligned_infill(mask, image, 0.1, config);
    // The loop below indexes both results, so a differing path count has to end the test here.
    ASSERT_EQ(asked.paths.size(), plain.paths.size());
    for (size_t i = 0; i < plain.paths.size(); ++i)
        EXPECT_EQ(asked.paths[i].points, plain.paths[i].points) << "path " << i;
    EXPECT_TRUE(fs::is_empty(folder.path));
    EXPECT_FALSE(hasLineStarting(console.out, "[FlowInfill] Saved debug image"));
}
