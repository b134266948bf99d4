/*
 * Pins the trace mode through its output paths. Small images with known dark pixels are traced by
 * generate_trace_mode, and the tests read the walked points back from the Bézier segments, along
 * with the outline, hatch and point counts. Hatching, smoothing, simplification and centre lines
 * are each switched on separately from a plain configuration, so a failure points to one setting.
 * The last test drives the same mode through FormGenerationStage and checks what the stage leaves
 * in the context and on the console.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <vector>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/TraceMode.h"
#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

// Columns 1 to 6 of rows 1 to 4 dark on white; the blur keeps that mask exactly.
Image block()
{
    Image image = test_images::uniform(8, 6, {255, 255, 255, 255});
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 6; ++x)
            image.pixels[static_cast<size_t>(y) * 8 + x] = {0, 0, 0, 255};
    }
    return image;
}

// With these settings a path keeps each pixel it walked, even along straight runs, so expected
// points can be listed exactly.
TraceModeConfig exact()
{
    TraceModeConfig config;
    config.simplify_tolerance = 0.01;
    config.smoothing = 0.0;
    return config;
}

// Rebuilds the point list from joined segments: the first start, then each end, so n segments give
// n + 1 points. A path without segments gives an empty list, even if it stands for a single pixel.
std::vector<Point> pointsOf(const Path &path)
{
    std::vector<Point> points;
    for (const BezierSegment &s : path.segments) {
        if (points.empty())
            points.push_back(s.start);
        points.push_back(s.end);
    }
    return points;
}

}  // namespace

TEST(TraceMode, OutlineFollowsTheNeighbourListAsItsRing)
{
    const TraceModeResult result = generate_trace_mode(block(), exact(), 100, 100);
    ASSERT_EQ(result.outline_count, 1);  // the lone (6, 4) is below the minimum
    EXPECT_EQ(result.hatch_count, 0);
    // The order fits a walk that tries the unvisited neighbours row by row from the top left. At
    // (6, 1) the lower left (5, 2) comes before (6, 2), and at (5, 3) the upper right (6, 2) comes
    // before (6, 3). The walk ends at (1, 4), where no unvisited dark neighbour is left, and (6,
    // 4) stays behind. Changing the neighbour order changes this list.
    const std::vector<Point> expected {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {5, 2}, {4, 2}, {3, 2},
        {2, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 2}, {6, 3}, {5, 4}, {4, 4}, {3, 4},
        {2, 4}, {1, 4}};
    EXPECT_EQ(pointsOf(result.paths[0]), expected);
    EXPECT_EQ(result.paths[0].color, (Color {0, 0, 0, 255}));
    EXPECT_EQ(result.total_points, 23);
}

TEST(TraceMode, OutlineStopsAtTheImageEdges)
{
    TraceModeConfig config = exact();
    // A minimum of one point lets even a single leftover pixel count as an outline.
    config.min_contour_points = 1;
    const TraceModeResult result
        = generate_trace_mode(test_images::uniform(3, 2, {0, 0, 0, 255}), config, 0, 0);
    ASSERT_EQ(result.outline_count, 2);
    // From (1, 1) the left neighbour is tried before the right one, so the walk ends at (0, 1) and
    // strands (2, 1).
    EXPECT_EQ(pointsOf(result.paths[0]), (std::vector<Point> {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(result.paths[1].segments.empty());  // the lone (2, 1)
}

TEST(TraceMode, HatchingRowsAndColumns)
{
    struct Case
    {
        int mode;
        int spacing;
        int minimum;
        std::vector<std::pair<Point, Point>> hatches;
    };
    const Case cases[] = {
        {1, 4, 3, {{{1, 4}, {6, 4}}}},
        {3, 4, 3, {{{1, 4}, {6, 4}}, {{4, 1}, {4, 4}}}},
        {2, 4, 4, {{{4, 1}, {4, 4}}}},  // a run of exactly the minimum
        {2, 4, 5, {}},
        {1, 0, 1, {}},  // no spacing: no hatching rather than no end
        {1, -3, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.minimum);
        TraceModeConfig config = exact();
        config.hatch_mode = c.mode;
        config.hatch_spacing = c.spacing;
        config.min_hatch_length = c.minimum;
        // The block has just 24 dark pixels, so this minimum drops the outlines and leaves paths
        // holding only hatches, which the index below relies on.
        config.min_contour_points = 100;
        const TraceModeResult result = generate_trace_mode(block(), config, 0, 0);
        EXPECT_EQ(result.outline_count, 0);
        ASSERT_EQ(result.hatch_count, static_cast<int>(c.hatches.size()));
        for (size_t i = 0; i < c.hatches.size(); ++i) {
            const BezierSegment &s = result.paths[i].segments.front();
            EXPECT_EQ(s.start, c.hatches[i].first);
            EXPECT_EQ(s.end, c.hatches[i].second);
            EXPECT_EQ(result.paths[i].color, (Color {100, 100, 100, 255}));
        }
    }
}

TEST(TraceMode, SmoothingAndSimplification)
{
    TraceModeConfig config = exact();
    config.smoothing = 2.0;
    const TraceModeResult two = generate_trace_mode(block(), config, 0, 0);
    config.smoothing = 4.0;
    const TraceModeResult four = generate_trace_mode(block(), config, 0, 0);
    ASSERT_EQ(two.paths.size(), 1u);
    // Doubling the strength from 2 to 4 changes nothing, so this curve has already reached its
    // limit at 2.
    EXPECT_EQ(two.paths[0].segments, four.paths[0].segments);
    EXPECT_NE(two.paths[0].segments.front().control1, two.paths[0].segments.front().start);

    config = exact();
    config.simplify_tolerance = 2.0;
    const TraceModeResult simplified = generate_trace_mode(block(), config, 0, 0);
    ASSERT_EQ(simplified.paths.size(), 1u);
    // Unsimplified, the 23 points make 22 segments.
    EXPECT_LT(simplified.paths[0].segments.size(), 22u);

    // The middle point is 0.5 from the line between the ends, within the tolerance of 1, and goes.
    // In the next line it is 2 away and stays.
    EXPECT_EQ(douglas_peucker({{0, 0}, {1, 0.5}, {2, 0}}, 1.0), (std::vector<Point> {{0, 0}, {2, 0}}));
    EXPECT_EQ(douglas_peucker({{0, 0}, {1, 2}, {2, 0}}, 1.0), (std::vector<Point> {{0, 0}, {1, 2}, {2, 0}}));
    // With equal ends there is no line to measure from, and the point between them is dropped
    // although it lies about 4.24 away.
    EXPECT_EQ(douglas_peucker({{0, 0}, {3, 3}, {0, 0}}, 1.0), (std::vector<Point> {{0, 0}, {0, 0}}));
    // Split twice on each side of the peak; the small bumps go.
    EXPECT_EQ(douglas_peucker({{0, 0}, {1, 0.3}, {2, 0}, {5, 4}, {8, 0}, {9, 0.3}, {10, 0}}, 0.5),
        (std::vector<Point> {{0, 0}, {2, 0}, {5, 4}, {8, 0}, {10, 0}}));
}

TEST(TraceMode, CentreLinesKeepWhatOutlinesDrop)
{
    Image image = test_images::uniform(20, 9, {255, 255, 255, 255});
    for (int x = 3; x <= 16; ++x) {
        for (int y = 3; y <= 5; ++y)
            image.pixels[static_cast<size_t>(y) * 20 + x] = {0, 0, 0, 255};
    }
    TraceModeConfig config = exact();
    // The bar has 14 × 3 = 42 pixels, far below this minimum, so outlines are ruled out, but the
    // centre line still comes through.
    config.min_contour_points = 1000;
    EXPECT_EQ(generate_trace_mode(image, config, 0, 0).outline_count, 0);
    config.centerline = 1;
    const TraceModeResult centre = generate_trace_mode(image, config, 0, 0);
    ASSERT_GE(centre.outline_count, 1);
    // Row 4 is the middle of the bar's rows 3 to 5.
    for (const Point &p : pointsOf(centre.paths[0]))
        EXPECT_EQ(p.y, 4.0);
}

TEST(TraceMode, WhiteGivesNothingAndNoPixelsThrow)
{
    const TraceModeResult white
        = generate_trace_mode(test_images::uniform(10, 10, {255, 255, 255, 255}), {}, 0, 0);
    EXPECT_TRUE(white.paths.empty());
    EXPECT_EQ(white.total_points, 0);
    // An image without pixels is an error, unlike a blank one, which gives an empty result.
    EXPECT_THROW(generate_trace_mode(Image(), {}, 0, 0), cv::Exception);
}

TEST(TraceForm, PassesTheSettingsAndRecordsTheCounts)
{
    PipelineConfig config;
    config.trace.simplify_tolerance = 0.01;
    config.trace.hatch_mode = 5;  // not a mode: no hatching
    DocumentMetadata metadata;
    RenderContext context(block(), metadata, {});
    ConsoleCapture console;
    ASSERT_TRUE(FormGenerationStage(FormGenerationAlgorithm::TRACE, config).process(context));
    // The same message goes into the context under the stage's name and, with that name as prefix,
    // to the console.
    EXPECT_EQ(
        context.stage_metadata.at("Form Generation (Trace)"), "Generated 1 outline paths and 0 hatch paths");
    EXPECT_EQ(console.out.back(), "[Form Generation (Trace)] Generated 1 outline paths and 0 hatch paths");
    ASSERT_EQ(context.generated_paths.size(), 1u);
    // Pixels stay pixels on an A4 sheet.
    EXPECT_EQ(context.generated_paths[0].segments.front().start, (Point {1, 1}));

    // A fresh context keeps the first run's paths and metadata out of the second check.
    config.trace.hatch_mode = 1;
    RenderContext hatched(block(), metadata, {});
    ASSERT_TRUE(FormGenerationStage(FormGenerationAlgorithm::TRACE, config).process(hatched));
    EXPECT_EQ(
        hatched.stage_metadata.at("Form Generation (Trace)"), "Generated 1 outline paths and 1 hatch paths");
}
