#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"
#include "tracewright/watercolor/ColorMixingEngine.h"
#include "tracewright/watercolor/MixingOpportunities.h"
#include "tracewright/watercolor/PlannedStroke.h"

namespace tracewright::watercolor {

struct StrokeOverlapPlanConfig
{
    float stroke_width = 6.0f;  // millimetres; also the width of paths thinner than 0.1
    bool wet_on_wet = true;  // mark overlaps of strokes painted close together as wet
    float min_overlap_percent = 10.0f;  // an overlap is recorded only above this
    bool enable_mixing = true;  // two-pigment recipes and the virtual palette
    bool generate_water_strokes = true;  // clear water at colour boundaries
    float water_stroke_width = 2.0f;  // millimetres
    Color water_color {227, 242, 253, 255};
    // 1 plans at most 15 colours at opacity 0.6; any other value 30 at 0.4.
    int32_t detail_level = 3;
};

struct StrokeOverlapPlanResult
{
    std::vector<PlannedStroke> strokes;
    int32_t total_strokes = 0;
    int32_t overlap_count = 0;  // strokes with overlaps, or overlap records when enhancing
    int32_t water_stroke_count = 0;
    float average_overlap = 0.0f;  // mean overlap_percent of the records
    std::map<Color, ColorMixingEngine::MixingPair> virtual_palette;
    int32_t physical_color_count = 0;
    int32_t virtual_color_count = 0;
    double planning_time_ms = 0.0;
    bool success = false;
};

// Plans watercolour strokes of physical pigments, where colours the palette
// lacks come from two strokes laid partly over each other. Geometry is in
// document millimetres. The only state is the engine's mix cache, so one
// planner per thread.
class TRACEWRIGHT_API StrokeOverlapPlanner
{
public:
    // Covers the image's most frequent colours with rows of strokes, finds
    // their overlaps and orders them for painting. An empty image or palette
    // gives a result without success.
    StrokeOverlapPlanResult planOverlappingStrokes(const Image &image, const std::vector<Color> &palette,
        const StrokeOverlapPlanConfig &config, double documentWidth, double documentHeight);
    StrokeOverlapPlanResult planOverlapsForPaths(const std::vector<Path> &paths,
        const std::vector<Color> &palette, const StrokeOverlapPlanConfig &config, double documentWidth,
        double documentHeight);

    // Rows of the nearest pigment over the bounding box of the pixel positions;
    // scale is millimetres per pixel. Ids come from strokeCounter.
    std::vector<PlannedStroke> generateStrokesForColorRegion(const std::vector<Point> &points,
        const Color &target, const std::vector<Color> &palette, double scale, double documentWidth,
        double documentHeight, const StrokeOverlapPlanConfig &config, int &strokeCounter);
    // As above with an overlapping pair of rows per recipe.
    std::vector<PlannedStroke> generateMixingStrokesForRegion(const std::vector<Point> &points,
        const Color &target, const ColorMixingEngine::MixingPair &recipe, double scale, double documentWidth,
        double documentHeight, const StrokeOverlapPlanConfig &config, int &strokeCounter);

    // Whether two pigment strokes come close enough to be measured for overlap.
    bool shouldOverlap(
        const PlannedStroke &a, const PlannedStroke &b, const StrokeOverlapPlanConfig &config) const;
    PlannedStroke::OverlapRegion calculateOverlapRegion(const PlannedStroke &a, const PlannedStroke &b,
        int indexOfB, const StrokeOverlapPlanConfig &config) const;
    // Pigments before water, wide brushes before narrow, light before dark;
    // renumbers sequence_order.
    void optimizeStrokeSequence(std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &config);
    PlannedStroke pathToPlannedStroke(
        const Path &path, int index, const StrokeOverlapPlanConfig &config) const;

    // Adds overlap records between a bounded sample of stroke pairs and takes
    // over the analysis's recipes; the strokes keep their order.
    StrokeOverlapPlanResult enhanceWithOverlaps(const std::vector<PlannedStroke> &strokes,
        const MixingOpportunities &opportunities, const StrokeOverlapPlanConfig &config);
    // A horizontal pair of overlapping strokes per recipe, ids from 1000.
    std::vector<PlannedStroke> synthesizeMixingStrokes(const MixingOpportunities &opportunities,
        const StrokeOverlapPlanConfig &config, double documentWidth, double documentHeight);
    // Clear water along the boundaries of strongly different neighbours.
    std::vector<PlannedStroke> generateWaterStrokes(
        const std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &config);
    std::vector<Path> detectBlendingBoundaries(
        const std::vector<PlannedStroke> &strokes, const StrokeOverlapPlanConfig &config) const;
    // Midpoints of close point pairs of two strokes.
    Path generateBoundaryPath(const PlannedStroke &a, const PlannedStroke &b) const;
    std::vector<PlannedStroke> enhanceDetailsWithOverlap(
        const std::vector<Path> &paths, const Image &image, float width);
    // Short strokes across the line p1-p2, each in the best recipe for its
    // blend of c1 and c2. An empty palette gives none.
    std::vector<PlannedStroke> synthesizeGradient(const Point &p1, const Point &p2, const Color &c1,
        const Color &c2, float width, const std::vector<Color> &palette);
    // The maximum overlap times the ratio of a to b whose mix comes nearest the target.
    float calculateOptimalOverlap(
        const Color &a, const Color &target, const Color &b, float maxOverlap) const;
    // An empty palette gives an empty recipe.
    ColorMixingEngine::MixingPair findBestMix(
        const Color &target, const std::vector<Color> &palette, const StrokeOverlapPlanConfig &config);

private:
    void fillVirtualPalette(StrokeOverlapPlanResult &result, const std::vector<Color> &palette);

    ColorMixingEngine mixing_engine;
};

}  // namespace tracewright::watercolor
