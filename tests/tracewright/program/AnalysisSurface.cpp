// Built against the installed face of the library only (its public headers and
// the shared object): each stand-alone operation the library exports beside
// its modes is called once and must give a plausible answer.

#include "tracewright/analysis/RegionClassifier.h"
#include "tracewright/analysis/WidthVisualization.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "tracewright/fill/WatercolorAnalysis.h"
#include "tracewright/geometry/PolygonEraser.h"
#include "tracewright/geometry/PolylineGeometry.h"
#include "tracewright/geometry/WatercolorPathAdjuster.h"
#include "tracewright/image/IndexedRegionCleanup.h"
#include "tracewright/image/WeightedVoronoi.h"
#include "tracewright/modes/WatercolorPortraitV2.h"

#include <opencv2/core.hpp>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Counts failed checks over the whole program; main() turns it into the exit status.
int failures = 0;

// Reports a failure and carries on, so one run names every operation that failed.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

// Left half red, right half blue, with one stray blue pixel in the red.
tracewright::Image twoColourImage()
{
    tracewright::Image image;
    image.width = 16;
    image.height = 8;
    // Pixels are appended row by row, so the pixel at (x, y) has the index y * width + x.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(
                x < 8 ? tracewright::Color {200, 0, 0, 255} : tracewright::Color {0, 0, 200, 255});
    // Index 51 is column 3 of row 3, surrounded by red. It can be set only after the loop has
    // filled the list.
    image.pixels[3 * image.width + 3] = {0, 0, 200, 255};
    return image;
}

void regionCleanup()
{
    const tracewright::Image image = twoColourImage();
    // The three regions are the red half, the blue half and the single stray pixel.
    check(tracewright::find_color_regions(image).size() == 3, "find_color_regions");
    // The stray region has one pixel, fewer than the 2 asked for, so it must take on the red
    // around it.
    const tracewright::Image cleaned = tracewright::remove_small_regions(image, 2);
    check(cleaned.pixels[3 * image.width + 3].r == 200, "remove_small_regions");
    tracewright::Palette palette;
    palette.colors = {{200, 0, 0, 255}, {0, 0, 200, 255}};
    // Only the size is checked here, not which pixels the cleaning changed.
    const tracewright::Image topological
        = tracewright::clean_regions_topological(image, palette, tracewright::RegionProcessingConfig {});
    check(
        topological.width == image.width && topological.height == image.height, "clean_regions_topological");
    check(tracewright::compute_edge_strength(image, {}).pixels.size() == image.pixels.size(),
        "compute_edge_strength");
}

void watercolourAnalysis()
{
    tracewright::WatercolorPortraitV2Config config;
    config.enable_mixing = false;
    // One red paint is given for an image that also holds blue, and mixing is off. The colours the
    // image requires must still be listed.
    const tracewright::MixingOpportunities found
        = tracewright::analyzeImageForMixing(twoColourImage(), {{200, 0, 0, 255}}, config);
    check(!found.required_colors.empty(), "analyzeImageForMixing");
    // With 16 as the second argument, a green of 17 goes down to 16.
    check(tracewright::quantizeColor({255, 17, 130, 255}, 16).g == 16, "quantizeColor");
    check(tracewright::plannedStrokesToPaths({}).empty(), "plannedStrokesToPaths");
    check(!tracewright::detectGradients(twoColourImage(), 2).empty(), "detectGradients");
}

void geometry()
{
    // A horizontal line through a square: the part inside is erased.
    tracewright::Path line;
    // One cubic curve whose four points lie on y = 5. The square covers x from 4 to 6, so a piece
    // is left on either side, which makes two paths.
    line.segments = {{{0, 5}, {3, 5}, {7, 5}, {10, 5}}};
    const std::vector<tracewright::Point> square = {{4, 0}, {6, 0}, {6, 10}, {4, 10}};
    check(
        tracewright::erase_paths_with_polygon({line}, square, 0.01).size() == 2, "erase_paths_with_polygon");

    // The points stray from the line by 0.001, far below the tolerance of 0.1, so just the two
    // ends remain. The curve fit instead gives one curve per gap: four for five points.
    const std::vector<tracewright::Point> straight = {{0, 0}, {1, 0.001}, {2, 0}, {3, 0.001}, {4, 0}};
    check(tracewright::simplify_polyline(straight, 0.1).size() == 2, "simplify_polyline");
    check(tracewright::catmull_rom_to_beziers(straight).size() == straight.size() - 1,
        "catmull_rom_to_beziers");

    const tracewright::geometry::Polygon2D square2d = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    check(tracewright::geometry::WatercolorPathAdjuster::optimize_paint_order({square2d}).size() == 1,
        "WatercolorPathAdjuster");
}

void seedsAndRegions()
{
    const cv::Mat density(20, 20, CV_32FC1, cv::Scalar(1.0f));
    // Ten is an upper limit, because seeds too close to each other are filtered out after
    // placement.
    const tracewright::image::WeightedVoronoiResult seeds
        = tracewright::image::WeightedVoronoi::generate_seeds(density, 10, {}, 7);
    check(!seeds.seeds.empty() && seeds.seeds.size() <= 10, "WeightedVoronoi::generate_seeds");

    tracewright::analysis::WidthAnalysisConfig config;
    config.brush_width = 1.0;
    check(tracewright::analysis::RegionClassifier::classify_by_width(3, 3, 3, 1, config)
            == tracewright::analysis::RegionType::MULTI_STROKE,
        "RegionClassifier::classify_by_width");
    // An even map has no range to stretch, so the check covers size and type, not colours.
    const cv::Mat widths(4, 4, CV_32FC1, cv::Scalar(2.0f));
    const cv::Mat heat = tracewright::analysis::WidthVisualization::create_width_heatmap(widths, 4.0);
    check(heat.rows == 4 && heat.cols == 4 && heat.type() == CV_8UC3,
        "WidthVisualization::create_width_heatmap");

    // The results come back through these three variables. White has a lightness of 100, and the
    // margin of 0.1 allows for rounding.
    double L = 0, a = 0, b = 0;
    tracewright::ColorSpaceUtils::rgb_to_lab(255, 255, 255, L, a, b);
    check(L > 99.9 && L < 100.1, "ColorSpaceUtils::rgb_to_lab");
}

}  // namespace

int main()
{
    regionCleanup();
    watercolourAnalysis();
    geometry();
    seedsAndRegions();
    // Returns 1 rather than the count, since many systems keep only the low 8 bits of an exit
    // status and 256 would read as success.
    return failures == 0 ? 0 : 1;
}
