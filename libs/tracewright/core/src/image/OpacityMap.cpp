/*
 * Tracks how much paint has built up in each cell of a grid laid over a document. A path is turned
 * into cells by placing a disc, sized from the brush width, at each position that for_each_stamp
 * reports. accumulatePath adds opacity to those cells up to max_opacity, while
 * calculatePathContribution runs the same rasterisation to tell beforehand how much of a path
 * would still take paint. The grid is stored as rows, so it is indexed [y][x].
 */
#include "tracewright/image/OpacityMap.h"

#include "image/BrushStamps.h"
#include "support/Truncation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tracewright::image {

using support::truncate_to_int32;

std::vector<std::pair<int32_t, int32_t>> brush_disc(double brush_width, double cell_size)
{
    // A cell size that isn't positive can't scale the brush: draw one-cell lines.
    int cells = cell_size > 0.0 ? truncate_to_int32(brush_width / cell_size) : 1;
    // Widths of 0 or 1 cell, and negative ones, give radius 0, which is the single cell (0, 0).
    if (cells < 2)
        cells = 1;
    // The halving drops the remainder, so 4 and 5 cells both give radius 2 and a disc of 13 cells.
    const int radius = cells / 2;
    std::vector<std::pair<int32_t, int32_t>> disc;
    for (int oy = -radius; oy <= radius; ++oy) {
        for (int ox = -radius; ox <= radius; ++ox) {
            if (ox * ox + oy * oy <= radius * radius)
                disc.emplace_back(ox, oy);
        }
    }
    return disc;
}

OpacityMap::OpacityMap(int width_, int height_, double cell_size_, float max_opacity_)
    : width(width_)
    , height(height_)
    , cell_size(cell_size_)
    , max_opacity(max_opacity_)
    , grid(static_cast<std::size_t>(height_), std::vector<float>(static_cast<std::size_t>(width_), 0.0f))
{ }

bool OpacityMap::inside(int x, int y) const
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

bool OpacityMap::canAddPaint(int x, int y, float opacity) const
{
    // The whole dose has to fit. With 0.5 in the cell, a maximum of 0.7 and an opacity of 0.3 the
    // answer is false, although accumulatePath would still raise the cell to 0.7.
    return inside(x, y) && grid[y][x] + opacity <= max_opacity;
}

void OpacityMap::accumulatePath(
    const Path &path, float opacity, double brush_width, double document_width, double document_height)
{
    // A cell under several overlapping discs is listed once for each, so it receives the opacity
    // that many times.
    for (const auto &[x, y] : rasterizePath(path, brush_width, document_width, document_height)) {
        if (inside(x, y))
            grid[y][x] = std::min(max_opacity, grid[y][x] + opacity);
    }
}

std::vector<std::pair<int32_t, int32_t>> OpacityMap::rasterizePath(
    const Path &path, double brush_width, double document_width, double document_height) const
{
    std::vector<std::pair<int32_t, int32_t>> covered;
    rasterizePath(path, brush_width, document_width, document_height, covered);
    return covered;
}

void OpacityMap::rasterizePath(const Path &path, double brush_width, double document_width,
    double document_height, std::vector<std::pair<int32_t, int32_t>> &covered) const
{
    const std::vector<std::pair<int32_t, int32_t>> disc = brush_disc(brush_width, cell_size);
    // The caller's vector is emptied but can be reused from path to path. Discs near the border
    // also list cells outside the grid, which users of the list must test for.
    covered.clear();
    for_each_stamp(path, document_width, document_height, width, height, [&](int x, int y) {
        for (const auto &[ox, oy] : disc)
            covered.emplace_back(x + ox, y + oy);
    });
}

float OpacityMap::getOpacity(int x, int y) const
{
    return inside(x, y) ? grid[y][x] : 0.0f;
}

float OpacityMap::getRegionCoverage(int x, int y, int region_width, int region_height) const
{
    if (region_width <= 0 || region_height <= 0)
        return 0.0f;
    float sum = 0.0f;
    int count = 0;
    // The region is clipped to the grid, and the mean covers just the cells left. A region 4 wide
    // at x = -2 averages columns 0 and 1; one entirely outside gives 0.
    for (int row = std::max(y, 0); row < std::min(y + region_height, height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + region_width, width); ++column) {
            sum += grid[row][column];
            ++count;
        }
    }
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

double OpacityMap::calculatePathContribution(
    const Path &path, float opacity, double brush_width, double document_width, double document_height) const
{
    const auto covered = rasterizePath(path, brush_width, document_width, document_height);
    if (covered.empty())
        return 0.0;
    // Repeated cells count each time, and cells outside the grid count in the total but never as
    // taking paint. Each is tested against the grid as it stands, without the paint this path
    // itself would add.
    std::size_t takesPaint = 0;
    for (const auto &[x, y] : covered) {
        if (canAddPaint(x, y, opacity))
            ++takesPaint;
    }
    return static_cast<double>(takesPaint) / static_cast<double>(covered.size());
}

std::vector<std::vector<float>> OpacityMap::getAccumulationGrid() const
{
    return grid;
}

void OpacityMap::reset()
{
    for (std::vector<float> &row : grid)
        std::fill(row.begin(), row.end(), 0.0f);
}

void OpacityMap::documentToGrid(
    double x, double y, double document_width, double document_height, int &column, int &row) const
{
    // With a grid 40 wide and a document 200 wide, x = 50 gives column 10. An x equal to the
    // document width gives column 40, one past the last, so the result needs a bounds test before
    // use as an index.
    column = truncate_to_int32(width * (x / document_width));
    row = truncate_to_int32(height * (y / document_height));
}

}  // namespace tracewright::image
