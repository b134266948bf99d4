/*
 * Turns an image into black polylines whose density follows its darkness, as one spiral or a set
 * of concentric squares per grid cell. Both generators reject unusable settings first, then hand a
 * callback to for_each_cell, which measures a cell's mean brightness and passes it on as a Cell.
 * The callback appends to the result, so paths come out in the order the cells are visited. Cell
 * centres are already in millimetres, while the cell size stays in pixels and is scaled where a
 * shape is built.
 */
#include "fill/PatternModes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tracewright {

namespace {

constexpr double kWhiteBrightness = 240.0;
constexpr Color kInk {0, 0, 0, 255};
constexpr int kCircleSteps = 16;

struct Cell
{
    double center_x;  // mm
    double center_y;  // mm
    double brightness;  // mean of (r + g + b) / 3
    double size_px;  // cell size in pixels
    double scale;  // mm per pixel
};

// The pixel count must match exactly, since for_each_cell indexes pixels by row and column without
// a bounds check of its own.
bool usable_image(const Image &image)
{
    return image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// Visits the grid's cells row by row, left to right, skipping cells without
// pixels and, when asked, white ones. Pixels past the last full row or column
// are not used.
void for_each_cell(const Image &image, int32_t gridSize, bool skipWhite, double width_mm, double height_mm,
    const std::function<void(const Cell &)> &visit)
{
    const double W = image.width;
    const double H = image.height;
    // Cells are square and may have a fractional side. A 100 by 50 image with gridSize 25 gives
    // min(4, 2) = 2 pixels, hence 25 rows and 50 columns.
    const double c = std::min(W / gridSize, H / gridSize);
    const auto rows = static_cast<int64_t>(H / c);
    const auto columns = static_cast<int64_t>(W / c);
    // The smaller ratio serves both axes, so the drawing keeps the image's proportions and still
    // fits the given width and height.
    const double scale = std::min(width_mm / W, height_mm / H);
    for (int64_t j = 0; j < rows; ++j) {
        const auto y0 = static_cast<int64_t>(std::floor(j * c));
        const auto y1 = std::min(static_cast<int64_t>(std::floor((j + 1) * c)), int64_t(image.height));
        for (int64_t i = 0; i < columns; ++i) {
            const auto x0 = static_cast<int64_t>(std::floor(i * c));
            const auto x1 = std::min(static_cast<int64_t>(std::floor((i + 1) * c)), int64_t(image.width));
            // With more cells than pixels, c drops below 1 and the floored bounds can coincide: at
            // c = 0.4 the first cell spans 0 to 0. Skipping it also keeps the mean below from
            // dividing by zero.
            if (y1 <= y0 || x1 <= x0)
                continue;
            double sum = 0.0;
            for (int64_t y = y0; y < y1; ++y) {
                for (int64_t x = x0; x < x1; ++x) {
                    const Color &p = image.pixels[static_cast<size_t>(y * image.width + x)];
                    sum += (static_cast<double>(p.r) + p.g + p.b) / 3.0;
                }
            }
            const double brightness = sum / static_cast<double>((y1 - y0) * (x1 - x0));
            if (skipWhite && brightness > kWhiteBrightness)
                continue;
            visit(Cell {(static_cast<double>(x0) + c / 2.0) * scale,
                (static_cast<double>(y0) + c / 2.0) * scale, brightness, c, scale});
        }
    }
}

Path ink_path(double strokeWidth)
{
    Path path;
    path.color = kInk;
    path.stroke_width = strokeWidth;
    return path;
}

Path spiral_for(const Cell &cell, const SpiralModeConfig &config)
{
    // Brightness 127.5 with max_turns 9 gives 4.5 turns. With the default settings the small
    // circle needs a brightness above 250.75, so it appears only when skip_white is off.
    const double turns = config.max_turns * (255.0 - cell.brightness) / 255.0;
    Path path = ink_path(config.stroke_width);
    if (turns < config.min_turns) {
        // Too light for a spiral: a small circle keeps the cell visible.
        const double radius = 0.07 * cell.size_px * cell.scale;
        for (int k = 0; k <= kCircleSteps; ++k) {
            const double angle = k * 2.0 * M_PI / kCircleSteps;
            path.points.push_back(
                {cell.center_x + radius * std::cos(angle), cell.center_y + radius * std::sin(angle)});
        }
        return path;
    }
    // 60 segments per turn, so 4.5 turns take 270. The lower bound also keeps the division for t
    // away from zero.
    const int64_t segments = std::clamp<int64_t>(static_cast<int64_t>(60.0 * turns), 30, 1000);
    // turn_spacing is divided by the scale, as the stored presets were tuned with.
    const double outer = std::min(0.45 * cell.size_px * cell.scale, config.turn_spacing / cell.scale * turns);
    for (int64_t k = 0; k <= segments; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(segments);
        const double angle = 2.0 * M_PI * turns * t;
        // Radius and angle both grow linearly with t, which spaces the turns evenly. The cap of
        // 0.45 cell sizes on outer keeps the spiral inside its own cell.
        const double rho = outer * t;
        path.points.push_back({cell.center_x + rho * std::cos(angle), cell.center_y + rho * std::sin(angle)});
    }
    return path;
}

Path square_of(const Cell &cell, double side, double strokeWidth)
{
    const double h = side / 2.0;
    const double x = cell.center_x;
    const double y = cell.center_y;
    Path path = ink_path(strokeWidth);
    path.points = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}, {x - h, y - h}};
    return path;
}

}  // namespace

std::vector<Path> generate_spiral_mode(
    const Image &image, const SpiralModeConfig &config, double width_mm, double height_mm)
{
    if (!usable_image(image) || config.grid_size < 1 || config.max_turns < 1 || !(config.stroke_width > 0.0)
        || !(height_mm > 0.0) || !(width_mm > 0.0) || !(config.min_turns >= 0.0))
        return {};
    std::vector<Path> paths;
    for_each_cell(image, config.grid_size, config.skip_white, width_mm, height_mm,
        [&](const Cell &cell) { paths.push_back(spiral_for(cell, config)); });
    return paths;
}

std::vector<Path> generate_squares_mode(
    const Image &image, const SquaresModeConfig &config, double width_mm, double height_mm)
{
    if (!usable_image(image) || config.grid_size < 1 || config.max_squares < 1
        || !(config.min_size_ratio > 0.0) || !(config.max_size_ratio > 0.0)
        || !(config.min_size_ratio < config.max_size_ratio) || !(height_mm > 0.0) || !(width_mm > 0.0)
        || !(config.stroke_width > 0.0))
        return {};
    std::vector<Path> paths;
    for_each_cell(image, config.grid_size, config.skip_white, width_mm, height_mm, [&](const Cell &cell) {
        // The cast truncates: with max_squares 10, brightness 127.5 gives 5 squares and brightness
        // 235 gives 0.
        auto count = static_cast<int64_t>(config.max_squares * (255.0 - cell.brightness) / 255.0);
        // A light cell that is not white still gets one square when white is drawn.
        if (!config.skip_white && count == 0 && cell.brightness <= kWhiteBrightness)
            count = 1;
        if (count <= 0)
            return;
        const double smallest = config.min_size_ratio * cell.size_px * cell.scale;
        const double largest = config.max_size_ratio * cell.size_px * cell.scale;
        if (count == 1) {
            paths.push_back(square_of(cell, smallest, config.stroke_width));
            return;
        }
        // In a 10 mm cell with the default ratios and spacing the sides run 1, 2, 3 mm and so on;
        // the tenth would be 10 mm, is capped at 9 and coincides with the ninth.
        for (int64_t k = 1; k <= count; ++k) {
            const double side
                = std::min(smallest + 2.0 * static_cast<double>(k - 1) * config.spacing, largest);
            paths.push_back(square_of(cell, side, config.stroke_width));
        }
    });
    return paths;
}

}  // namespace tracewright
