/*
 * Decides which strokes are kept by rasterising them onto a grid of cells and asking whether
 * enough of those cells still have room for paint. Paths are handled thinnest first, and each is
 * judged against the coverage that the paths kept before it have left, so the order shapes the
 * result. A kept path adds its opacity to the coverage grid and one to the layer grid, and both
 * grids then become images. An optional second pass changes the widths and culls again. It clears
 * the same coverage grid, so the mean and the maps are taken before it runs.
 */
#include "tracewright/geometry/PathCullingEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "geometry/CullingGrid.h"

namespace tracewright::path {

namespace {

using Cell = cv::Point_<int>;
using Clock = std::chrono::steady_clock;

// Puts x in the high 32 bits and y in the low ones. The step through uint32_t keeps a negative y
// from spreading its sign over x: (-1, 2) becomes 0xFFFFFFFF00000002.
uint64_t key(const Cell &cell)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(cell.x)) << 32) | static_cast<uint32_t>(cell.y);
}

// Undoes key, giving negative coordinates back too, since dilation near the left or top edge
// produces them.
Cell fromKey(uint64_t k)
{
    return {static_cast<int>(static_cast<uint32_t>(k >> 32)), static_cast<int>(static_cast<uint32_t>(k))};
}

// Halves round away from zero.
Cell cellOf(const Point &p, double cell)
{
    // A cell is centred on its index times the cell size: with cells of 0.5, x = 1.3 gives 2.6 and
    // so cell 3. A point on the far edge of a 10 mm side gives 20, one past the last of 20 cells,
    // and insideGrid drops it later.
    return {static_cast<int>(std::lround(p.x / cell)), static_cast<int>(std::lround(p.y / cell))};
}

// Bresenham's line for all directions, both ends included. From (0,0) to (2,1), err starts at 1
// and the cells are (0,0), (1,0) and (2,1).
void addLine(Cell from, const Cell &to, std::unordered_set<uint64_t> &cells)
{
    const int dx = std::abs(to.x - from.x);
    const int dy = std::abs(to.y - from.y);
    const int sx = to.x > from.x ? 1 : -1;
    const int sy = to.y > from.y ? 1 : -1;
    int err = dx - dy;
    while (true) {
        cells.insert(key(from));
        if (from == to)
            break;
        // Taken once for both tests, because the first one changes err. Both can pass in the same
        // round, which makes a diagonal step.
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            from.x += sx;
        }
        if (e2 < dx) {
            err += dx;
            from.y += sy;
        }
    }
}

bool insideGrid(const Cell &cell, const cv::Mat &grid)
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < grid.cols && cell.y < grid.rows;
}

double clamped(double value, double low, double high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

PathCullingConfig clampedCopy(const PathCullingConfig &config)
{
    PathCullingConfig copy = config;
    copy.stroke_opacity = clamped(copy.stroke_opacity, 0.0, 1.0);
    copy.max_coverage = clamped(copy.max_coverage, 0.1, 2.0);
    // Zero and negative counts become 1 here, which keeps the division in the layer map away from
    // zero.
    if (copy.max_layers < 2)
        copy.max_layers = 1;
    // The cell size is a divisor throughout, so the lower bound matters as much as the upper one.
    copy.cell_size = clamped(copy.cell_size, 0.1, 2.0);
    copy.consolidated_width = clamped(copy.consolidated_width, 0.1, 5.0);
    return copy;
}

// The share of a stroke's cells that must still be free. The caller compares strictly: at level 0
// a single free cell is enough, while at level 2 a stroke with 5 of 10 cells free is dropped and
// one with 6 is kept.
double usefulnessThreshold(int cullLevel)
{
    switch (cullLevel) {
    case 0:
        return 0.0;
    case 2:
        return 0.5;
    default:
        return 0.25;
    }
}

double testWidth(const Path &path, const PathCullingConfig &config)
{
    return config.use_stroke_width ? path.stroke_width : 1.0;
}

// Whether enough of the cells inside the grid can still take paint.
bool usefulCells(const std::vector<Cell> &cells, const cv::Mat &coverage, const PathCullingConfig &config)
{
    int total = 0;
    int free = 0;
    for (const Cell &cell : cells) {
        if (!insideGrid(cell, coverage))
            continue;
        // Only cells on the grid count, so a stroke that runs off the document is judged by the
        // part on it. One wholly outside has a total of 0 and is not useful.
        ++total;
        // A cell that has exactly reached the limit is full. With a limit of 1.0 and an opacity of
        // 0.5, it takes two strokes.
        if (config.max_coverage > static_cast<double>(coverage.at<float>(cell.y, cell.x)))
            ++free;
    }
    return total > 0 && static_cast<double>(free) / total > usefulnessThreshold(config.cull_level);
}

// T must match the element type of the grid, float for coverage and int for layers, because at<T>
// reads the memory as that type. The rasterised cells hold no duplicates, so a stroke that crosses
// itself still adds only once per cell.
template <typename T> void addToCells(const std::vector<Cell> &cells, cv::Mat &grid, T amount)
{
    for (const Cell &cell : cells) {
        if (insideGrid(cell, grid))
            grid.at<T>(cell.y, cell.x) += amount;
    }
}

// Grey level of a value against its full scale: halves round to even.
uchar level(float value)
{
    const float g = std::rint(std::min(1.0f, value) * 255.0f);
    return static_cast<uchar>(std::clamp(g, 0.0f, 255.0f));
}

double percentage(int part, int whole)
{
    return whole < 1 ? 0.0 : part * 100.0 / whole;
}

double millisecondsSince(Clock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count())
        / 1'000'000.0;
}

}  // namespace

CullingGrid culling_grid(double width_mm, double height_mm, double cell_size)
{
    // The counts stay double until their range is checked, since casting a huge or NaN value to
    // int is undefined.
    const auto count = [](double size, double cell) { return std::ceil(size / cell); };
    double columns = count(width_mm, cell_size);
    double rows = count(height_mm, cell_size);
    if (columns > CullingGrid::kMaxCells || rows > CullingGrid::kMaxCells) {
        // One size serves both axes, so the cells stay square. A 2000 by 500 mm document at 0.1 mm
        // would need 20000 columns; the cell becomes 0.2 and the grid 10000 by 2500.
        cell_size = std::max(width_mm / CullingGrid::kMaxCells, height_mm / CullingGrid::kMaxCells);
        // The division can leave the side a rounding error longer than the
        // cap's cells; the last cell takes that hair.
        const double cap = CullingGrid::kMaxCells;
        columns = std::min(count(width_mm, cell_size), cap);
        rows = std::min(count(height_mm, cell_size), cap);
    }
    // Written as "not in range" because comparisons with NaN are false, so a NaN also ends in the
    // empty grid.
    if (!(columns >= 1.0 && rows >= 1.0 && columns <= CullingGrid::kMaxCells
            && rows <= CullingGrid::kMaxCells))
        return {0, 0, cell_size};
    return {static_cast<int>(rows), static_cast<int>(columns), cell_size};
}

// Thin strokes come first and claim their cells before wide ones are tested. The sort is not
// stable, so paths of equal width may change places.
void PathCullingEngine::sort_paths_by_priority(std::vector<Path> &paths)
{
    std::sort(paths.begin(), paths.end(),
        [](const Path &a, const Path &b) { return a.stroke_width < b.stroke_width; });
}

std::vector<Cell> PathCullingEngine::dilate_line(const std::vector<Cell> &cells, int radius)
{
    if (radius <= 0)
        return cells;
    std::vector<Cell> offsets;
    for (int j = -radius; j <= radius; ++j) {
        for (int i = -radius; i <= radius; ++i) {
            // Keeps a disc instead of a square: radius 1 gives 5 offsets and radius 2 gives 13.
            if (i * i + j * j <= radius * radius)
                offsets.emplace_back(i, j);
        }
    }
    std::unordered_set<uint64_t> dilated;
    dilated.reserve(cells.size() * offsets.size());
    for (const Cell &cell : cells) {
        for (const Cell &offset : offsets)
            dilated.insert(key(cell + offset));
    }
    // The order of the result is that of the hash set, so callers can't rely on the cells
    // following the line.
    std::vector<Cell> out;
    out.reserve(dilated.size());
    for (uint64_t k : dilated)
        out.push_back(fromKey(k));
    return out;
}

std::vector<Cell> PathCullingEngine::rasterize_polyline(
    const std::vector<Point> &points, double width, double cell_size)
{
    if (points.empty())
        return {};
    // Half the width in cells, rounded up: a width of 1.0 with cells of 0.4 gives 1.25 and so a
    // radius of 2.
    const int radius = std::max(0, static_cast<int>(std::ceil(width * 0.5 / cell_size)));
    // Dilating the union of the lines gives the union of the dilated lines.
    std::unordered_set<uint64_t> line;
    // A single point has no segment for the loop below, so its cell is added here and becomes a
    // dot.
    if (points.size() == 1)
        line.insert(key(cellOf(points.front(), cell_size)));
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        addLine(cellOf(points[i], cell_size), cellOf(points[i + 1], cell_size), line);
    std::vector<Cell> cells;
    cells.reserve(line.size());
    for (uint64_t k : line)
        cells.push_back(fromKey(k));
    return dilate_line(cells, radius);
}

// Only reads the coverage. A caller that keeps the path must paint it with rasterize_path before
// testing the next one.
bool PathCullingEngine::is_path_useful(
    const Path &path, const cv::Mat &coverage, const PathCullingConfig &config, double cell_size)
{
    return !path.points.empty()
        && usefulCells(rasterize_polyline(path.points, testWidth(path, config), cell_size), coverage, config);
}

void PathCullingEngine::rasterize_path(const Path &path, cv::Mat &grid, double cell_size, float amount)
{
    addToCells(rasterize_polyline(path.points, path.stroke_width, cell_size), grid, amount);
}

cv::Mat PathCullingEngine::generate_coverage_map(const cv::Mat &coverage, double full_scale)
{
    cv::Mat map(coverage.rows, coverage.cols, CV_8UC3);
    for (int r = 0; r < coverage.rows; ++r) {
        for (int c = 0; c < coverage.cols; ++c) {
            const uchar g = level(static_cast<float>(coverage.at<float>(r, c) / full_scale));
            map.at<cv::Vec3b>(r, c) = {g, g, g};
        }
    }
    return map;
}

// The channels follow OpenCV's blue, green, red order: a cell without layers is pure blue, and one
// at full scale or above is pure red.
cv::Mat PathCullingEngine::generate_layer_count_map(const cv::Mat &layers, int full_scale)
{
    cv::Mat map(layers.rows, layers.cols, CV_8UC3);
    for (int r = 0; r < layers.rows; ++r) {
        for (int c = 0; c < layers.cols; ++c) {
            const uchar g = level(static_cast<float>(layers.at<int>(r, c)) / static_cast<float>(full_scale));
            map.at<cv::Vec3b>(r, c)
                = {static_cast<uchar>(255 - g), static_cast<uchar>(g < 128 ? 2 * g : 255 - g), g};
        }
    }
    return map;
}

int PathCullingEngine::consolidate_stroke_widths(std::vector<Path> &paths, const PathCullingConfig &config,
    cv::Mat &coverage, double cell_size, double, double)
{
    if (paths.empty())
        return 0;
    if (config.uniform_width) {
        for (Path &path : paths)
            path.stroke_width = config.consolidated_width;
    }
    if (!config.recull_after_consolidation)
        return 0;
    // The grid still holds paint from the first pass. Without the reset the paths would be tested
    // against their own coverage.
    coverage.setTo(0);
    sort_paths_by_priority(paths);
    std::vector<Path> kept;
    kept.reserve(paths.size());
    const auto opacity = static_cast<float>(config.stroke_opacity);
    for (Path &path : paths) {
        if (!is_path_useful(path, coverage, config, cell_size))
            continue;
        rasterize_path(path, coverage, cell_size, opacity);
        // The path is moved from only after it has been tested and painted.
        kept.push_back(std::move(path));
    }
    // Moving elements out leaves the size of `paths` as it was, so this must come before the
    // assignment below.
    const int removed = static_cast<int>(paths.size() - kept.size());
    paths = std::move(kept);
    return removed;
}

PathCullingResult PathCullingEngine::cull_for_physical_painting(
    std::vector<Path> paths, const PathCullingConfig &config, double width_mm, double height_mm)
{
    const Clock::time_point start = Clock::now();
    PathCullingResult result;
    result.input_count = static_cast<int>(paths.size());
    if (paths.empty())
        return result;

    const PathCullingConfig settings = clampedCopy(config);
    const CullingGrid grid = culling_grid(width_mm, height_mm, settings.cell_size);
    // The grid may have coarsened the cell, so rasterising has to use this size and not the one in
    // the settings.
    const double cell = grid.cell_size;
    cv::Mat coverage = cv::Mat::zeros(grid.rows, grid.columns, CV_32FC1);
    cv::Mat layers = cv::Mat::zeros(grid.rows, grid.columns, CV_32SC1);

    sort_paths_by_priority(paths);
    const auto opacity = static_cast<float>(settings.stroke_opacity);
    for (const Path &path : paths) {
        // The test and the layers share one rasterisation; the paint uses the
        // stroke width, the same cells unless `use_stroke_width` is off.
        const std::vector<Cell> tested = rasterize_polyline(path.points, testWidth(path, settings), cell);
        if (path.points.empty() || !usefulCells(tested, coverage, settings)) {
            ++result.removed_count;
            continue;
        }
        result.paths.push_back(path);
        ++result.kept_count;
        if (settings.use_stroke_width)
            addToCells(tested, coverage, opacity);
        else
            rasterize_path(path, coverage, cell, opacity);
        addToCells(tested, layers, 1);
    }

    result.removal_percentage = percentage(result.removed_count, result.input_count);
    const double cellCount = static_cast<double>(grid.rows) * grid.columns;
    result.mean_coverage = cellCount > 0 ? cv::sum(coverage)[0] / cellCount : 0.0;
    result.coverage_map = generate_coverage_map(coverage, settings.max_coverage);
    result.layer_count_map = generate_layer_count_map(layers, settings.max_layers);
    result.processing_time_ms = millisecondsSince(start);

    // The maps, mean and removal percentage above describe the first pass only. This step replaces
    // the kept count but leaves removed_count alone.
    if (settings.consolidate_widths && !result.paths.empty()) {
        const Clock::time_point consolidationStart = Clock::now();
        result.consolidated_count
            = consolidate_stroke_widths(result.paths, settings, coverage, cell, width_mm, height_mm);
        result.kept_count = static_cast<int>(result.paths.size());
        // With 100 paths in, 30 removed at first and 10 more here, the total is 40 percent.
        result.total_reduction_percentage
            = percentage(result.consolidated_count + result.removed_count, result.input_count);
        result.consolidation_time_ms = millisecondsSince(consolidationStart);
    } else {
        result.total_reduction_percentage = result.removal_percentage;
    }
    return result;
}

}  // namespace tracewright::path
