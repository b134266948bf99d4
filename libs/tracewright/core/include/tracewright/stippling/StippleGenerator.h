#pragma once

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/image/ColorGrid.h"
#include "tracewright/path/Point.h"
#include "tracewright/stippling/StippleOptions.h"

namespace tracewright::stippling {

// One dot, in pixel coordinates of the source grid.
struct Stipple
{
    Point position;
    double size = 0.0;  // diameter: (1 − brightness) × dot_size_range + min_dot_size
    Color color;
    double brightness = 0.0;  // 0 black … 1 white
};

// What one relaxation step gathers for one stipple.
struct VoronoiCell
{
    Point centroid;
    double total_weight = 0.0;
    int pixel_count = 0;
};

// Turns a colour grid into dots whose density and size follow its darkness:
// random candidates thinned by a brightness-dependent spacing, spread by
// weighted Voronoi relaxation, written as a layered SVG. Keeps references to
// the caller's grid and options, which must outlive it; the palette, the
// quantised grid and the brightness map are fixed at construction.
class TRACEWRIGHT_API StippleGenerator
{
public:
    // Seeded from the system's random device: every run draws other dots.
    StippleGenerator(const ColorGrid &grid, const StippleOptions &options);
    // A fixed seed gives the same dots and the same SVG text every time.
    StippleGenerator(const ColorGrid &grid, const StippleOptions &options, uint32_t seed);
    // The generator would keep a reference to a temporary.
    StippleGenerator(ColorGrid &&, const StippleOptions &) = delete;
    StippleGenerator(const ColorGrid &, StippleOptions &&) = delete;
    StippleGenerator(ColorGrid &&, StippleOptions &&) = delete;
    StippleGenerator(ColorGrid &&, const StippleOptions &, uint32_t) = delete;
    StippleGenerator(const ColorGrid &, StippleOptions &&, uint32_t) = delete;
    StippleGenerator(ColorGrid &&, StippleOptions &&, uint32_t) = delete;

    // Draws a new set of dots (the engine runs on between calls) and returns
    // the SVG text; "" for a grid without rows or columns.
    std::string generate();

    // The dots of the last generate(), in selection order.
    const std::vector<Stipple> &stipples() const { return stipples_; }

    double getBrightnessAt(const Point &point) const;
    Color getColorAt(const Point &point) const;
    Color getQuantizedColorAt(const Point &point) const;
    double getPixelWeight(const Point &point) const;
    double getMinimumDistance(const Point &point) const;
    bool isValidStipplePosition(const Point &point, const std::vector<Point> &accepted) const;
    bool isInsideBounds(const Point &point) const;
    Point gridToImageCoords(int column, int row) const;
    Point imageToGridCoords(const Point &point) const;

    // Greedy nearest-neighbour visiting order of the stipples, from index 0.
    std::vector<int> solveTSP() const;
    std::string generateSVG() const;
    std::string getColorName(const Color &color) const;

private:
    // Lets tests place dots by hand to check the SVG writer.
    friend struct StippleGeneratorProbe;

    void initialize();
    void initializePalette();
    void initializeStipples();
    void generateCandidatePoints(std::vector<Point> &candidates);
    void relaxStipples();
    void computeVoronoiCells(std::vector<VoronoiCell> &cells) const;
    void addStippleToSVG(std::ostringstream &svg, const Stipple &stipple) const;
    void addTSPPathToSVG(std::ostringstream &svg) const;
    // Column and row of the cell a point falls in.
    std::pair<int, int> cellOf(const Point &point) const;

    const ColorGrid &color_grid_;
    const StippleOptions &options_;
    std::vector<Stipple> stipples_;
    std::mt19937 rng_;
    int grid_width_ = 0;
    int grid_height_ = 0;
    int image_width_ = 0;
    int image_height_ = 0;
    std::vector<std::vector<double>> brightness_map_;
    std::vector<Color> palette_;
    ColorGrid quantized_grid_;
};

}  // namespace tracewright::stippling
