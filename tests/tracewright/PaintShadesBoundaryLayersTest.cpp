#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "fill/PaintShadesRun.h"

using namespace tracewright;
using namespace tracewright::fill;
using testing::Contains;
using testing::ElementsAre;

namespace {

const std::string kPaintShadesBoundaryLayersPrefix = "[Fill Generation (Paint Shades)] ";

double labDeltaE(const Color &a, const Color &b)
{
    double l1, a1, b1, l2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(a.r, a.g, a.b, l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(b.r, b.g, b.b, l2, a2, b2);
    return ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2);
}

image::Contour contourOf(std::vector<cv::Point_<float>> points)
{
    image::Contour contour;
    contour.points = std::move(points);
    return contour;
}

const cv::Point_<float> kCorner0 {5, 5}, kCorner1 {15, 5}, kCorner2 {15, 15}, kCorner3 {5, 15};

// A 20-pixel image at a millimetre per pixel. Region 0 is the square (5, 5) to
// (15, 15) and reaches left to the border; above it lies label 2 (near in
// colour), right of it 255 (no pigment), below it label 1 (far in colour).
struct BoundaryFixture
{
    PipelineConfig config;
    Image image = test_images::uniform(20, 20, {0, 0, 0, 255});
    std::vector<Color> palette {{120, 120, 120, 255}, {200, 30, 30, 255}, {132, 120, 118, 255}};

    PaintShadesRun run() const
    {
        PaintShadesRun run(config, image, 20, 20);
        run.base.palette = palette;
        cv::Mat labels(20, 20, CV_8UC1, cv::Scalar(1));
        labels(cv::Rect(0, 0, 15, 5)).setTo(2);
        labels.colRange(15, 20).setTo(255);
        labels(cv::Rect(0, 5, 15, 10)).setTo(0);
        run.base.label_image = labels;
        run.base.contours = {
            {0, {contourOf({kCorner0, kCorner1, kCorner2, kCorner3}), contourOf({kCorner0, kCorner1})}, 100}};
        return run;
    }
};

}  // namespace

TEST(PaintShadesWashes, IdentificationColoursCountInBaseNine)
{
    EXPECT_EQ(water_id_color(0), (Color {176, 206, 226, 255}));
    EXPECT_EQ(water_id_color(10), (Color {177, 207, 226, 255}));
    EXPECT_EQ(water_id_color(100), (Color {177, 208, 227, 255}));
    EXPECT_EQ(water_id_color(728), (Color {184, 214, 234, 255}));
}

TEST(PaintShadesWashes, OneClosedWashPerOutline)
{
    BoundaryFixture fixture;
    fixture.palette.push_back({251, 252, 253, 255});  // white: no wash
    struct Case
    {
        float layer_opacity;
        bool id_colors, before;
        float opacity;
        Color color;
        int order;
    };
    const Case cases[] = {
        {0.3f, true, true, 0.09f, {176, 206, 226, 255}, -1},
        {0.6f, false, false, 0.15f, {120, 120, 120, 255}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layer_opacity);
        PipelineConfig::PaintShadesConfig &s = fixture.config.paint_shades;
        s.layer_opacity = c.layer_opacity;
        s.water_id_colors = c.id_colors;
        s.water_wash_before_color = c.before;
        PaintShadesRun run = fixture.run();
        run.base.contours.push_back({3, {contourOf({kCorner0, kCorner1, kCorner2})}, 50});
        run.base.contours.push_back({0, {contourOf({kCorner3, kCorner2, kCorner1, kCorner0})}, 100});
        append_water_washes(run);
        ASSERT_EQ(run.output.size(), 2u);  // the two-point contour and the white region get none
        EXPECT_EQ(run.water_washes, 2);
        for (size_t i = 0; i < 2; ++i) {
            const Path &path = run.output[i];
            EXPECT_FLOAT_EQ(path.opacity, c.opacity);
            EXPECT_EQ(path.color, c.color);
            EXPECT_EQ(path.stroke_width, 4.0);
            EXPECT_TRUE(path.has_sort_color);  // also without a virtual palette
            EXPECT_EQ(path.sort_color, (Color {120, 120, 120, 255}));
            EXPECT_EQ(path.sort_order, c.order);
            EXPECT_EQ(path.segments.size(), 4u);
            EXPECT_EQ(path.segments.back().end, path.segments.front().start);
            EXPECT_EQ(path.metadata,
                (std::map<std::string, std::string> {{"stroke_type", "water"}, {"purpose", "blend_boundary"},
                    {"water_family", "true"}, {"sequence_index", std::to_string(i)},
                    {"region_color_r", "120"}, {"region_color_g", "120"}, {"region_color_b", "120"},
                    {"water_wash_id_color_r", "180"}, {"water_wash_id_color_g", "210"},
                    {"water_wash_id_color_b", "230"}}));
        }
    }

    // With mixed colours the water sorts with the pigment that dominates the region's paint.
    fixture.config.paint_shades.water_id_colors = false;
    PaintShadesRun run = fixture.run();
    image::VirtualPaletteResult &virtual_palette = run.base.virtual_palette;
    virtual_palette.base_colors = {{100, 0, 0, 255}, {0, 100, 0, 255}};
    virtual_palette.shades = {{0, 1, 0.3f, {}}, {1, 1, 0.3f, {}}};
    virtual_palette.recipes = {{{}, {{1, 2}}, 1}};
    append_water_washes(run);
    ASSERT_EQ(run.output.size(), 1u);
    EXPECT_EQ(run.output[0].color, (Color {120, 120, 120, 255}));
    EXPECT_EQ(run.output[0].sort_color, (Color {0, 100, 0, 255}));
    EXPECT_EQ(run.output[0].metadata.at("region_color_r"), "120");
}

TEST(PaintShadesBleed, DistanceFallsWithContrast)
{
    struct Case
    {
        double contrast, expected;
    };
    for (const Case c : {Case {0.0, 4.0}, Case {-1.0, 4.0}, Case {12.5, 2.0}, Case {24.9, 0.016}}) {
        SCOPED_TRACE(c.contrast);
        EXPECT_NEAR(bleed_distance_mm(c.contrast, 25.0, 4.0), c.expected, 1e-12);
    }
}

TEST(PaintShadesBleed, StrokesCrossOnlyTheSoftBoundaries)
{
    BoundaryFixture fixture;
    const double near = labDeltaE(fixture.palette[0], fixture.palette[2]);
    const double far = labDeltaE(fixture.palette[0], fixture.palette[1]);
    ASSERT_GT(near, 2.0);
    ASSERT_LT(near, 18.0);  // a bleed of a pixel or more
    ASSERT_GT(far, 25.0);

    PaintShadesRun run = fixture.run();
    ConsoleCapture console;
    append_gradient_bleed(run);
    // Top: near colour; right: no pigment (-1); bottom: far colour; left: the region itself.
    ASSERT_EQ(run.output.size(), 2u);
    EXPECT_EQ(run.bleed_strokes, 2);
    const double g = (1.0 - near / 25.0) * 4.0;
    const float diagonal = static_cast<float>(std::sqrt(0.5));
    struct Expected
    {
        cv::Point_<float> from, to, normal;
        double contrast, bleed;
    };
    const Expected expected[] = {
        {kCorner0, kCorner1, {diagonal, diagonal}, near, g},
        {kCorner3, kCorner0, {diagonal, -diagonal}, 0.0, 4.0},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Path &path = run.output[i];
        const Expected &e = expected[i];
        ASSERT_EQ(path.segments.size(), 1u);
        const cv::Point_<float> shift = e.normal * static_cast<float>(e.bleed * 0.5);
        EXPECT_NEAR(path.segments[0].start.x, e.from.x + shift.x, 1e-4);
        EXPECT_NEAR(path.segments[0].start.y, e.from.y + shift.y, 1e-4);
        EXPECT_NEAR(path.segments[0].end.x, e.to.x + shift.x, 1e-4);
        EXPECT_NEAR(path.segments[0].end.y, e.to.y + shift.y, 1e-4);
        EXPECT_EQ(path.metadata.at("stroke_type"), "gradient_bleed");
        EXPECT_EQ(path.metadata.at("contrast"), rv::base::formatFixedDecimals(6, e.contrast));
        EXPECT_EQ(path.metadata.at("bleed_mm"), rv::base::formatFixedDecimals(6, e.bleed));
        EXPECT_FLOAT_EQ(path.opacity, 0.15f);
        EXPECT_EQ(path.color, fixture.palette[0]);
        EXPECT_EQ(path.stroke_width, 3.0);
    }
    EXPECT_EQ(run.output[1].metadata.at("contrast"), "0.000000");
    EXPECT_EQ(run.output[1].metadata.at("bleed_mm"), "4.000000");

    const auto after = std::find(console.out.begin(), console.out.end(),
        kPaintShadesBoundaryLayersPrefix + "  Generated 2 bleed strokes");
    ASSERT_NE(after, console.out.end());
    EXPECT_THAT(std::vector<std::string>(after + 1, console.out.end()),
        ElementsAre(kPaintShadesBoundaryLayersPrefix + "========== GRADIENT BLEED SUMMARY ==========",
            kPaintShadesBoundaryLayersPrefix + "  Segments checked: 4",
            kPaintShadesBoundaryLayersPrefix + "  High-contrast (no bleed): 2 (50%)",
            kPaintShadesBoundaryLayersPrefix + "  Low-contrast (with bleed): 2 (50%)",
            kPaintShadesBoundaryLayersPrefix + "  Bleed strokes generated: 2",
            testing::StartsWith(kPaintShadesBoundaryLayersPrefix + "  Average bleed distance: "),
            kPaintShadesBoundaryLayersPrefix + "  Contrast range seen: 0 - " + rv::base::formatGeneral(6, far)
                + " Delta-E",
            kPaintShadesBoundaryLayersPrefix + "  Bleed threshold: 25 Delta-E",
            kPaintShadesBoundaryLayersPrefix + "============================================="));
}

TEST(PaintShadesBleed, EdgeCasesOfTheStatistics)
{
    BoundaryFixture fixture;
    {
        // Just under the threshold: a low-contrast segment whose bleed is under a pixel.
        fixture.config.paint_shades.bleed_contrast_threshold
            = labDeltaE(fixture.palette[0], fixture.palette[2]) * 1.001;
        fixture.config.paint_shades.skip_white_regions = true;
        PaintShadesRun run = fixture.run();
        run.base.label_image(cv::Rect(0, 5, 5, 10)).setTo(1);  // no same-label side left
        ConsoleCapture console;
        append_gradient_bleed(run);
        EXPECT_TRUE(run.output.empty());
        EXPECT_THAT(
            console.out, Contains(kPaintShadesBoundaryLayersPrefix + "  Low-contrast (with bleed): 1 (25%)"));
        EXPECT_THAT(console.out, Contains(kPaintShadesBoundaryLayersPrefix + "  Bleed strokes generated: 0"));
        EXPECT_THAT(console.out, testing::Not(Contains(testing::HasSubstr("Average bleed distance"))));
    }
    {
        // Only unknown labels around: the lowest contrast seen keeps its start value.
        PaintShadesRun run = fixture.run();
        run.base.label_image.setTo(255);
        run.base.label_image(cv::Rect(5, 5, 10, 10)).setTo(0);
        ConsoleCapture console;
        append_gradient_bleed(run);
        EXPECT_TRUE(run.output.empty());
        EXPECT_THAT(console.out,
            Contains(kPaintShadesBoundaryLayersPrefix + "  Contrast range seen: 999 - 0 Delta-E"));
    }
    {
        // White regions and empty labels: nothing checked, no summary.
        fixture.palette[0] = {255, 255, 255, 255};
        PaintShadesRun run = fixture.run();
        ConsoleCapture console;
        append_gradient_bleed(run);
        EXPECT_THAT(console.out, Contains(kPaintShadesBoundaryLayersPrefix + "  Generated 0 bleed strokes"));
        EXPECT_THAT(console.out,
            testing::Not(
                Contains(kPaintShadesBoundaryLayersPrefix + "========== GRADIENT BLEED SUMMARY ==========")));
        run.base.label_image = cv::Mat();
        console.out.clear();
        append_gradient_bleed(run);
        EXPECT_TRUE(console.out.empty());
    }
}

namespace {

// A vertical edge between two flat halves of a 60 × 40 image at a millimetre per pixel.
struct DetailFixture
{
    PipelineConfig config;
    Color left {40, 40, 40, 255}, right {220, 220, 220, 255};
    int labelLeft = 0, labelRight = 1;

    DetailFixture()
    {
        config.paint_shades.enable_overlap_detail = true;
        config.paint_shades.detail_width_mm = 1.0;
    }

    Image image() const
    {
        Image image = test_images::uniform(60, 40, left);
        for (int y = 0; y < 40; ++y)
            for (int x = 30; x < 60; ++x)
                image.pixels[static_cast<size_t>(y) * 60 + x] = right;
        return image;
    }

    std::vector<Path> paint(std::vector<std::string> *log = nullptr) const
    {
        const Image picture = image();
        PaintShadesRun run(config, picture, 60, 40);
        run.base.palette = {left, right};
        cv::Mat labels(40, 60, CV_32SC1, cv::Scalar(labelLeft));
        labels.colRange(30, 60).setTo(labelRight);
        run.base.label_image = labels;
        cv::Mat bgra(40, 60, CV_8UC4, const_cast<Color *>(picture.pixels.data()));
        cv::cvtColor(bgra, run.grey, cv::COLOR_BGRA2GRAY);
        ConsoleCapture console;
        append_detail_lines(run);
        EXPECT_EQ(run.detail_strokes, static_cast<int>(run.output.size()));
        if (log)
            *log = console.out;
        return run.output;
    }
};

}  // namespace

TEST(PaintShadesDetail, NarrowLinesAreTwoOverlappingStrokes)
{
    DetailFixture fixture;
    std::vector<std::string> log;
    const std::vector<Path> paths = fixture.paint(&log);
    ASSERT_GE(paths.size(), 2u);
    ASSERT_EQ(paths.size() % 2, 0u);
    EXPECT_THAT(log, Contains(kPaintShadesBoundaryLayersPrefix + "  Offset from centerline: 1 mm (1 px)"));
    for (size_t i = 0; i < paths.size(); i += 2) {
        const Path &left = paths[i], &right = paths[i + 1];
        EXPECT_EQ(left.metadata,
            (std::map<std::string, std::string> {{"stroke_type", "detail_overlap"}, {"side", "left"}}));
        EXPECT_EQ(right.metadata.at("side"), "right");
        EXPECT_FLOAT_EQ(left.opacity, 0.5f);
        EXPECT_EQ(left.stroke_width, 3.0);
        EXPECT_EQ(left.color, right.color);
        EXPECT_TRUE(left.color == fixture.left || left.color == fixture.right);
        EXPECT_TRUE(left.has_sort_color == false);  // no virtual palette
        ASSERT_EQ(left.segments.size(), right.segments.size());
        for (size_t k = 0; k < left.segments.size(); ++k) {
            // Each piece 1 mm to either side of the line: 2 mm apart, overlapping by 1 mm of a 3 mm brush.
            const Point &a = left.segments[k].start, &b = right.segments[k].start;
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 2.0, 1e-5);
            EXPECT_NEAR(std::abs((a.x + b.x) / 2 - 29.5), 0.5, 0.51) << "centred on the edge";
        }
    }
}

TEST(PaintShadesDetail, WideTargetsContrastWhiteAndUnknownLabels)
{
    {
        DetailFixture fixture;
        fixture.config.paint_shades.detail_width_mm = 3.0;
        std::vector<std::string> log;
        const std::vector<Path> paths = fixture.paint(&log);
        ASSERT_FALSE(paths.empty());
        for (const Path &path : paths)
            EXPECT_EQ(path.metadata, (std::map<std::string, std::string> {{"stroke_type", "detail_single"}}));
        EXPECT_THAT(log,
            Contains(kPaintShadesBoundaryLayersPrefix
                + "  WARNING: Target width >= brush width, using single stroke"));
        EXPECT_THAT(
            log, Contains(kPaintShadesBoundaryLayersPrefix + "  Offset from centerline: 0 mm (0 px)"));
    }
    {
        // Grey 100 against 120: an edge to Canny, but under the least colour difference.
        DetailFixture fixture;
        fixture.left = {100, 100, 100, 255};
        fixture.right = {120, 120, 120, 255};
        EXPECT_TRUE(fixture.paint().empty());
        fixture.config.paint_shades.detail_min_contrast = 0.0;
        EXPECT_FALSE(fixture.paint().empty());
    }
    {
        // Labels outside the palette: the image colour under the line, without a sort colour.
        DetailFixture fixture;
        fixture.labelLeft = fixture.labelRight = 7;
        fixture.left = {0, 0, 0, 255};
        fixture.right = {255, 255, 255, 255};
        fixture.config.paint_shades.skip_white_regions = false;
        const std::vector<Path> all = fixture.paint();
        ASSERT_FALSE(all.empty());
        std::vector<Color> dark;
        for (const Path &path : all) {
            EXPECT_TRUE(path.color == fixture.left || path.color == fixture.right);
            EXPECT_FALSE(path.has_sort_color);
            if (path.color != fixture.right)
                dark.push_back(path.color);
        }
        // White lines go when white regions are skipped.
        fixture.config.paint_shades.skip_white_regions = true;
        std::vector<Color> kept;
        for (const Path &path : fixture.paint())
            kept.push_back(path.color);
        EXPECT_EQ(kept, dark);
    }
    {
        // No grey image: the phase does nothing.
        DetailFixture fixture;
        const Image picture = fixture.image();
        PaintShadesRun run(fixture.config, picture, 60, 40);
        run.base.label_image = cv::Mat(40, 60, CV_32SC1, cv::Scalar(0));
        ConsoleCapture console;
        append_detail_lines(run);
        EXPECT_TRUE(console.out.empty());
    }
}
