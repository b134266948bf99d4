/*
 * Culls paths that would add little paint to a page. Each path is rasterised into grid cells,
 * paint and layer counts add up per cell, and a path whose cells are already full enough is
 * dropped. Several tests run the whole pass through cull_for_physical_painting and compare counts,
 * maps and means worked out by hand, while others call grid sizing, the usefulness check,
 * rasterising or map colouring alone. Tests that depend on the input widths switch consolidation
 * off, because it gives the kept paths one common width and may cull them a second time.
 */
#include <gtest/gtest.h>

#include "geometry/CullingGrid.h"
#include "tracewright/geometry/PathCullingEngine.h"

#include <algorithm>

using namespace tracewright;
using namespace tracewright::path;

namespace {

Path line(Point from, Point to, double width)
{
    Path path;
    path.points = {from, to};
    path.stroke_width = width;
    return path;
}

// Puts the count in a 1 × 1 integer matrix and reads back the colour of that single cell. OpenCV
// orders the channels blue, green, red, so (255, 0, 0) is blue.
cv::Vec3b layerColour(int count, int fullScale)
{
    const cv::Mat layers(1, 1, CV_32SC1, cv::Scalar(count));
    return PathCullingEngine::generate_layer_count_map(layers, fullScale).at<cv::Vec3b>(0, 0);
}

}  // namespace

TEST(PathCulling, EmptyInputGivesAnEmptyResult)
{
    // Without paths both maps stay empty although the page has a size, and the percentages are
    // plain zeros instead of 0 / 0.
    const PathCullingResult result = PathCullingEngine::cull_for_physical_painting({}, {}, 210, 297);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_TRUE(result.coverage_map.empty());
    EXPECT_TRUE(result.layer_count_map.empty());
    EXPECT_EQ(result.input_count + result.kept_count + result.removed_count + result.consolidated_count, 0);
    EXPECT_EQ(result.removal_percentage, 0.0);
    EXPECT_EQ(result.total_reduction_percentage, 0.0);
    EXPECT_EQ(result.mean_coverage, 0.0);
}

TEST(PathCulling, GridSizeIsCappedByCoarseningTheCells)
{
    struct Case
    {
        double width, height, cell;
        int rows, columns;
        double cellOut;
    };
    // Counts are side / cell rounded up: 210.2 / 0.5 = 420.4 gives 421 columns. Over 10000 the
    // cell grows until the longer side fits: 6000 / 0.5 = 12000, so the cell becomes 6000 / 10000
    // = 0.6 and the rows 3000 / 0.6 = 5000. A zero or negative side gives a 0 × 0 grid with the
    // cell size unchanged.
    for (const Case &c :
        std::vector<Case> {{210, 297, 0.5, 594, 420, 0.5}, {6000, 3000, 0.5, 5000, 10000, 0.6},
            {210.2, 10, 0.5, 20, 421, 0.5}, {0, 297, 0.5, 0, 0, 0.5}, {-5, 297, 0.5, 0, 0, 0.5},
            // The recount after coarsening comes out one over the cap: held at it.
            {5000.8, 10, 0.5, 20, 10000, 0.50008}, {10, 1250.2, 0.1, 10000, 80, 0.12502}}) {
        const CullingGrid grid = culling_grid(c.width, c.height, c.cell);
        EXPECT_EQ(grid.rows, c.rows) << c.width;
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(grid.cell_size, c.cellOut) << c.width;
    }
    const auto result
        = PathCullingEngine::cull_for_physical_painting({line({10, 10}, {20, 10}, 0.5)}, {}, 210, 297);
    // cv::Size takes the width first, so this is 420 columns by 594 rows.
    EXPECT_EQ(result.coverage_map.size(), cv::Size(420, 594));
    EXPECT_EQ(result.layer_count_map.size(), cv::Size(420, 594));
    EXPECT_EQ(result.coverage_map.type(), CV_8UC3);

    // Out-of-range settings are clamped on a copy: 0.01 mm cells become 0.1 mm.
    PathCullingConfig fine;
    fine.cell_size = 0.01;
    const auto clamped
        = PathCullingEngine::cull_for_physical_painting({line({10, 10}, {20, 10}, 0.5)}, fine, 210, 297);
    EXPECT_EQ(clamped.coverage_map.size(), cv::Size(2100, 2970));
    EXPECT_EQ(fine.cell_size, 0.01);

    // A document just over the cap's width keeps its paths.
    const auto wide
        = PathCullingEngine::cull_for_physical_painting({line({10, 5}, {20, 5}, 0.5)}, {}, 5000.8, 10);
    EXPECT_EQ(wide.coverage_map.size(), cv::Size(10000, 20));
    EXPECT_EQ(wide.kept_count, 1);
    EXPECT_EQ(wide.removed_count, 0);

    // Nothing in an empty grid: the path is removed and the mean is 0, not NaN.
    const auto none = PathCullingEngine::cull_for_physical_painting({line({1, 1}, {2, 1}, 0.5)}, {}, 0, 0);
    EXPECT_EQ(none.removed_count, 1);
    EXPECT_EQ(none.mean_coverage, 0.0);
}

TEST(PathCulling, FiveIdenticalPathsKeepFour)
{
    // Three layers of 0.3 leave a cell at 0.9, so the fourth path still adds something; it brings
    // the cell to 1.2 and the fifth finds it full. The mean below uses the unclamped 1.2, while
    // the grey map clamps.
    const std::vector<Path> paths(5, line({10, 10}, {30, 10}, 0.5));
    const PathCullingResult result = PathCullingEngine::cull_for_physical_painting(paths, {}, 210, 297);
    EXPECT_EQ(result.input_count, 5);
    EXPECT_EQ(result.removed_count, 1);
    EXPECT_EQ(result.consolidated_count, 0);
    EXPECT_EQ(result.kept_count, 4);
    EXPECT_EQ(result.paths.size(), 4u);
    EXPECT_DOUBLE_EQ(result.removal_percentage, 20.0);
    EXPECT_DOUBLE_EQ(result.total_reduction_percentage, 20.0);
    // 0.3 × 4 paint in each covered cell: grey round(1.0 × 255) after clamping to 1.
    EXPECT_EQ(result.coverage_map.at<cv::Vec3b>(20, 40), cv::Vec3b(255, 255, 255));
    // Cells are addressed as (row, column): this one is at y = 50 mm, x = 50 mm, far from the line
    // at y = 10 mm.
    EXPECT_EQ(result.coverage_map.at<cv::Vec3b>(100, 100), cv::Vec3b(0, 0, 0));
    // Four layers already reach the red end of the scale.
    EXPECT_EQ(result.layer_count_map.at<cv::Vec3b>(20, 40), cv::Vec3b(0, 0, 255));
    // Width 0.5 at 0.5 mm cells: radius 1 around 41 line cells is 41 × 3 + 2 cells.
    EXPECT_NEAR(result.mean_coverage, 125 * 1.2 / (594.0 * 420.0), 1e-9);
}

TEST(PathCulling, ACellTakesPaintOnceFromOnePath)
{
    Path back;
    // Three passes over the same 41 cells, x = 10 to 30 mm in 0.5 mm steps. Counting every pass
    // would give a mean three times as large.
    back.points = {{10, 10}, {30, 10}, {10, 10}, {30, 10}};
    back.stroke_width = 0;
    PathCullingConfig config;
    // Consolidation would replace the zero width, and the line would then cover more than its own
    // 41 cells.
    config.consolidate_widths = false;
    const auto result = PathCullingEngine::cull_for_physical_painting({back}, config, 210, 297);
    EXPECT_NEAR(result.mean_coverage, 41 * 0.3 / (594.0 * 420.0), 1e-9);
}

TEST(PathCulling, KeptPathsComeBackThinFirst)
{
    PathCullingConfig config;
    config.consolidate_widths = false;
    // The widths come in unsorted, so the order of the result shows the sorting. The fourth path
    // lies wholly outside the 210 × 297 page and the fifth has no points: 2 of 5 removed is 40 %.
    const std::vector<Path> paths {line({10, 10}, {30, 10}, 0.9), line({10, 50}, {30, 50}, 0.3),
        line({10, 90}, {30, 90}, 0.6), line({500, 500}, {600, 500}, 0.4), Path {}};
    const auto result = PathCullingEngine::cull_for_physical_painting(paths, config, 210, 297);
    ASSERT_EQ(result.paths.size(), 3u);
    EXPECT_EQ(result.paths[0].stroke_width, 0.3);
    EXPECT_EQ(result.paths[1].stroke_width, 0.6);
    EXPECT_EQ(result.paths[2].stroke_width, 0.9);
    // The path outside the document and the empty one are removed.
    EXPECT_EQ(result.removed_count, 2);
    EXPECT_EQ(result.consolidated_count, 0);
    // Exactly zero, because the skipped step is not timed at all.
    EXPECT_EQ(result.consolidation_time_ms, 0.0);
    EXPECT_DOUBLE_EQ(result.total_reduction_percentage, result.removal_percentage);
    EXPECT_DOUBLE_EQ(result.removal_percentage, 40.0);
}

TEST(PathCulling, ZeroOpacityKeepsEveryPathWithPoints)
{
    PathCullingConfig config;
    // Strokes without opacity never fill a cell, so twenty identical paths all stay useful. The
    // path without points covers no cell and is still dropped.
    config.stroke_opacity = 0.0;
    std::vector<Path> paths(20, line({10, 10}, {30, 10}, 1.0));
    paths.push_back(Path {});
    const auto result = PathCullingEngine::cull_for_physical_painting(paths, config, 210, 297);
    EXPECT_EQ(result.kept_count, 20);
    EXPECT_EQ(result.removed_count, 1);
}

TEST(PathCulling, ConsolidationGivesOneWidthAndCullsAgain)
{
    // Two thin parallel lines 1 mm apart stay apart at 0.2 mm but overlap once widened to 5 mm.
    PathCullingConfig config;
    // At 0.5 mm cells the lines run along rows 20 and 22. Widened to 5 mm each reaches 5 cells to
    // either side, rows 15 to 25 and 17 to 27, so only two of the second line's eleven rows are
    // still free. At full opacity one stroke is enough to fill a cell.
    config.consolidated_width = 5.0;
    config.stroke_opacity = 1.0;
    const std::vector<Path> paths {line({10, 10}, {60, 10}, 0.2), line({10, 11}, {60, 11}, 0.25)};
    const auto result = PathCullingEngine::cull_for_physical_painting(paths, config, 210, 297);
    EXPECT_EQ(result.removed_count, 0);
    EXPECT_EQ(result.consolidated_count, 1);
    ASSERT_EQ(result.kept_count, 1);
    EXPECT_EQ(result.paths[0].stroke_width, 5.0);
    EXPECT_DOUBLE_EQ(result.total_reduction_percentage, 50.0);

    // Without the second cull both paths survive, but they still get the common width.
    config.recull_after_consolidation = false;
    const auto widened = PathCullingEngine::cull_for_physical_painting(paths, config, 210, 297);
    EXPECT_EQ(widened.kept_count, 2);
    EXPECT_EQ(widened.paths[1].stroke_width, 5.0);
}

TEST(PathCulling, UsefulnessThresholdFollowsTheCullLevel)
{
    // Width 0 covers exactly cells (0..3, 0); `saturated` of them are full.
    const Path path = line({0, 0}, {1.5, 0}, 0.0);
    struct Case
    {
        int saturated;
        int level;
        bool useful;
    };
    // Of four cells, level 0 is content with one free cell, level 1 needs two and level 2 needs
    // three. Level 7 answers as level 1 does.
    for (const Case &c : std::vector<Case> {{3, 0, true}, {4, 0, false}, {3, 1, false}, {2, 1, true},
             {3, 7, false}, {2, 7, true}, {2, 2, false}, {1, 2, true}}) {
        cv::Mat coverage = cv::Mat::zeros(10, 10, CV_32FC1);
        for (int x = 0; x < c.saturated; ++x)
            coverage.at<float>(0, x) = 1.0f;
        PathCullingConfig config;
        config.cull_level = c.level;
        EXPECT_EQ(PathCullingEngine::is_path_useful(path, coverage, config, 0.5), c.useful)
            << c.saturated << " full at level " << c.level;
    }
}

TEST(PathCulling, RasterisationDilatesByTheHalfWidthInCells)
{
    struct Case
    {
        double width;
        std::size_t cells;
    };
    // The radius is half the width in cells, rounded up: 1.0 gives 1 and so does 0.2, which is
    // only 0.2 cells. Radius 1 covers 5 cells and radius 2 covers 13. Zero and negative widths
    // leave the single cell under the point.
    for (const Case &c : std::vector<Case> {{1.0, 5}, {0.2, 5}, {0.0, 1}, {-1.0, 1}, {2.0, 13}})
        EXPECT_EQ(PathCullingEngine::rasterize_polyline({{5, 5}}, c.width, 0.5).size(), c.cells) << c.width;
    EXPECT_TRUE(PathCullingEngine::rasterize_polyline({}, 1.0, 0.5).empty());

    // Ends at cells (-1, 0) and (3, 2): halves round away from zero. The walk
    // takes both end cells and one cell per step.
    auto cells = PathCullingEngine::rasterize_polyline({{-0.25, 0}, {1.25, 0.75}}, 0.0, 0.5);
    // Sorted by x, then y, so that the test doesn't depend on the order in which cells are
    // returned.
    std::sort(cells.begin(), cells.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(cells, (std::vector<cv::Point_<int>> {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}}));
}

TEST(PathCulling, MapColours)
{
    // The colour runs from blue at no layers to red at full scale. One layer of four gives red
    // 63.75, rounded to 64, and blue 255 - 64 = 191. Counts above the scale, such as 9 of 4, stay
    // at red.
    EXPECT_EQ(layerColour(0, 4), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(layerColour(1, 4), cv::Vec3b(191, 128, 64));
    EXPECT_EQ(layerColour(2, 4), cv::Vec3b(127, 127, 128));
    EXPECT_EQ(layerColour(9, 4), cv::Vec3b(0, 0, 255));
    // 127.5 rounds to even.
    cv::Mat coverage(1, 2, CV_32FC1, cv::Scalar(0.5));
    // Three times full coverage, to show that grey stops at 255.
    coverage.at<float>(0, 1) = 3.0f;
    const cv::Mat grey = PathCullingEngine::generate_coverage_map(coverage, 1.0);
    EXPECT_EQ(grey.at<cv::Vec3b>(0, 0), cv::Vec3b(128, 128, 128));
    EXPECT_EQ(grey.at<cv::Vec3b>(0, 1), cv::Vec3b(255, 255, 255));
}
