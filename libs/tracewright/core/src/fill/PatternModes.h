#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Image.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// One spiral per grid cell, more turns where the image is darker.
struct SpiralModeConfig
{
    int32_t grid_size = 25;  // cells across the shorter side
    int32_t max_turns = 9;  // turns of a black cell
    double min_turns = 0.15;  // below this a cell gets a small circle
    bool skip_white = true;  // cells brighter than 240 get nothing
    double stroke_width = 3.0;  // mm
    double turn_spacing = 0.5;
};

// Concentric squares per grid cell, more where the image is darker.
struct SquaresModeConfig
{
    int32_t grid_size = 25;  // cells across the shorter side
    int32_t max_squares = 10;  // squares of a black cell
    double min_size_ratio = 0.1;  // innermost side / cell size
    double max_size_ratio = 0.9;  // largest side / cell size
    bool skip_white = true;  // cells brighter than 240 get nothing
    double stroke_width = 3.0;  // mm
    double spacing = 0.5;  // mm added on each side per further square
};

// Black polylines in document millimetres (one uniform scale), cells row by
// row. Unusable settings or an empty image give no paths.
std::vector<Path> generate_spiral_mode(
    const Image &image, const SpiralModeConfig &config, double width_mm, double height_mm);
std::vector<Path> generate_squares_mode(
    const Image &image, const SquaresModeConfig &config, double width_mm, double height_mm);

}  // namespace tracewright
