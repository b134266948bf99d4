#pragma once

// Drops paths that would add little paint to a physical painting: every path
// is rasterised onto a coarse grid over the document, kept paths leave paint
// in their cells, and a path is dropped when too few of its cells can still
// take paint. Stateless; each call works on its own copy of the paths.

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"

namespace tracewright::path {

struct PathCullingConfig
{
    double stroke_opacity = 0.3;  // coverage one kept path adds per cell, [0, 1]
    double max_coverage = 1.0;  // a cell is saturated here, [0.1, 2]
    int max_layers = 4;  // full scale of the layer map; below 2 means 1
    double reserved_ratio = 0.5;  // kept for stored settings; nothing reads it
    bool use_stroke_width = true;  // else the usefulness test and layers use 1 mm
    int cull_level = 1;  // 0: any free cell; 1: > 25 % free; 2: > 50 %
    double cell_size = 0.5;  // mm, [0.1, 2]
    bool consolidate_widths = true;
    double consolidated_width = 0.5;  // mm, [0.1, 5]
    bool uniform_width = true;
    bool recull_after_consolidation = true;

    friend bool operator==(const PathCullingConfig &, const PathCullingConfig &) = default;
};

struct PathCullingResult
{
    std::vector<Path> paths;  // kept paths, ascending stroke width
    cv::Mat coverage_map;  // 8-bit BGR, one pixel per cell, after the first pass
    cv::Mat layer_count_map;  // 8-bit BGR, blue (none) through green to red (full scale)
    int input_count = 0;
    int kept_count = 0;
    int removed_count = 0;  // by the first pass
    int consolidated_count = 0;  // by the consolidation pass
    double removal_percentage = 0.0;
    double total_reduction_percentage = 0.0;
    double mean_coverage = 0.0;
    double processing_time_ms = 0.0;
    double consolidation_time_ms = 0.0;
};

class TRACEWRIGHT_API PathCullingEngine
{
public:
    // `width_mm` and `height_mm` are the document's size; the config is clamped on a copy.
    static PathCullingResult cull_for_physical_painting(
        std::vector<Path> paths, const PathCullingConfig &config, double width_mm, double height_mm);

    // Ascending stroke width; equal widths keep no guaranteed order.
    static void sort_paths_by_priority(std::vector<Path> &paths);

    // `coverage` is a 32-bit float grid; cells outside it are ignored.
    static bool is_path_useful(
        const Path &path, const cv::Mat &coverage, const PathCullingConfig &config, double cell_size);

    // Adds `amount` once to every cell the path covers at its own stroke width.
    static void rasterize_path(const Path &path, cv::Mat &grid, double cell_size, float amount);

    // The cells (column, row) a polyline of the given width covers, each once.
    static std::vector<cv::Point_<int>> rasterize_polyline(
        const std::vector<Point> &points, double width, double cell_size);

    static cv::Mat generate_coverage_map(const cv::Mat &coverage, double full_scale);
    // `layers` is a 32-bit signed integer grid.
    static cv::Mat generate_layer_count_map(const cv::Mat &layers, int full_scale);

    // Gives the paths one width and, when asked, culls them again on a fresh
    // grid. Returns how many were removed. The last two arguments are unused.
    static int consolidate_stroke_widths(std::vector<Path> &paths, const PathCullingConfig &config,
        cv::Mat &coverage, double cell_size, double unused_width, double unused_height);

private:
    // Every cell within `radius` cells of one of `cells` (distinct cells in), each once.
    static std::vector<cv::Point_<int>> dilate_line(const std::vector<cv::Point_<int>> &cells, int radius);
};

}  // namespace tracewright::path
