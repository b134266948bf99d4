/*
 * Walks a colour grid row by row and makes at most one path per cell, in the cell's colour.
 * convert_grid chooses between closed squares from create_rectangle and single strokes from
 * create_hatch_lines, and both branches apply the same white test before making a path.
 * Neighbouring cells of equal colour are not merged.
 */
#include "svg/GridToPath.h"

#include "path/StraightSegment.h"

namespace tracewright {

namespace {

// Only r, g and b are compared, and exactly: (255, 255, 254) already counts as a colour.
bool pureWhite(const Color &c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

}  // namespace

Path GridToPath::create_rectangle(int x, int y, const Color &color, double size)
{
    // A neighbouring cell computes its corners from the same products, so shared edges coincide
    // exactly.
    const Point topLeft {x * size, y * size};
    const Point topRight {(x + 1) * size, y * size};
    const Point bottomRight {(x + 1) * size, (y + 1) * size};
    const Point bottomLeft {x * size, (y + 1) * size};
    Path path;
    path.color = color;
    path.segments = {straight_segment(topLeft, topRight), straight_segment(topRight, bottomRight),
        straight_segment(bottomRight, bottomLeft), straight_segment(bottomLeft, topLeft)};
    return path;
}

std::vector<Path> GridToPath::create_hatch_lines(const ColorGrid &grid, const HatchConfig &config)
{
    std::vector<Path> paths;
    if (grid.empty() || grid.front().empty())
        return paths;
    const double d = config.line_offset;
    for (size_t y = 0; y < grid.size(); ++y) {
        for (size_t x = 0; x < grid[y].size(); ++x) {
            const Color &color = grid[y][x];
            if (pureWhite(color) && !config.include_white)
                continue;
            const double cx = static_cast<double>(x);
            const double cy = static_cast<double>(y);
            Path path;
            path.color = color;
            path.stroke_width = 0.2;
            // The stroke starts on the cell's edge and stops one offset short of the opposite
            // edge, which leaves a gap before the next cell. With the default 0.3, cell (2, 5)
            // gets a horizontal stroke from (2, 5.3) to (2.7, 5.3).
            path.segments = {config.vertical ? straight_segment({cx + d, cy}, {cx + d, cy + 1 - d})
                                             : straight_segment({cx, cy + d}, {cx + 1 - d, cy + d})};
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::vector<Path> GridToPath::convert_grid(const ColorGrid &grid, RenderMode mode)
{
    return convert_grid(grid, mode, HatchConfig {});
}

std::vector<Path> GridToPath::convert_grid(const ColorGrid &grid, RenderMode mode, const HatchConfig &config)
{
    if (grid.empty())
        return {};
    if (mode != RenderMode::PIXEL_FILL)
        return create_hatch_lines(grid, config);
    std::vector<Path> paths;
    for (size_t y = 0; y < grid.size(); ++y) {
        for (size_t x = 0; x < grid[y].size(); ++x) {
            if (pureWhite(grid[y][x]) && !config.include_white)
                continue;
            paths.push_back(create_rectangle(static_cast<int>(x), static_cast<int>(y), grid[y][x], 1.0));
        }
    }
    return paths;
}

}  // namespace tracewright
