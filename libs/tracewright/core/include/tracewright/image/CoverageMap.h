#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/export.h"

namespace tracewright::image {

// Where strokes have already been laid in a region, on a coarse grid of
// counters (cells of half a brush width). A cell is saturated when its count
// reaches a threshold that grows with the darkness under the point, so dark
// areas take more overlapping strokes. One thread at a time.
class TRACEWRIGHT_API CoverageMap
{
public:
    // density: CV_32FC1, 0 light … 1 dark, any size (resized bilinearly to
    // width × height) or empty; another type raises OpenCV's assertion.
    // Throws std::runtime_error above 100,000,000 cells.
    CoverageMap(int width, int height, double brush_width_px, double spacing_px, const cv::Mat &density = {});

    // Adds 1 to the in-grid cells of the 3 × 3 block round the point's cell.
    void mark_covered(float x, float y);
    // Marks the first point and then one about every half brush width.
    void mark_streamline(const std::vector<cv::Point2f> &points);

    // True outside the grid, else whether the point's cell is saturated.
    bool is_covered(float x, float y) const;
    int count_overlapping_points(const std::vector<cv::Point2f> &points) const;
    // 1.0 for no points.
    double overlap_fraction(const std::vector<cv::Point2f> &points) const;
    // Whether a cell of the 3 × 3 block round the point's cell is below the
    // threshold; true when the block lies wholly outside the grid.
    bool has_clearance(float x, float y) const;
    // Mean count of the points' cells (outside cells count 0); 0 for no points.
    double average_coverage(const std::vector<cv::Point2f> &points) const;

    int width() const { return width_; }
    int height() const { return height_; }
    double cell_size() const { return cell_size_; }
    int grid_width() const { return grid_width_; }
    int grid_height() const { return grid_height_; }
    int base_threshold() const { return base_threshold_; }

    static constexpr long long kMaxCells = 100000000;

private:
    // Column and row of the point's cell, which may lie outside the grid.
    cv::Point cellOf(float x, float y) const;
    bool inGrid(cv::Point cell) const;
    int countAt(cv::Point cell) const;
    int thresholdAt(float x, float y) const;

    int width_;
    int height_;
    double brush_width_px_;
    double spacing_px_;
    double cell_size_;
    int grid_width_;
    int grid_height_;
    int base_threshold_;
    std::vector<int> cells_;
    cv::Mat density_;
};

}  // namespace tracewright::image
