/*
 * Keeps a coarse grid that counts how often strokes have passed near each place, and answers
 * whether a new point or line would land on ground already filled. The mark methods raise counts
 * and the query methods only read them, so answers depend on the order in which lines are tested
 * and marked. A cell counts as full when it reaches a threshold taken from brush width, spacing
 * and, if a density map was given, the local density.
 */
#include "tracewright/image/CoverageMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

namespace tracewright::image {

// Cells are half a brush wide but at least one pixel. For width 101, brush 10 and spacing 4 the
// cell size is 5, the grid 21 cells wide and the base threshold int(3.5) = 3.
CoverageMap::CoverageMap(
    int width, int height, double brush_width_px, double spacing_px, const cv::Mat &density)
    : width_(width)
    , height_(height)
    , brush_width_px_(brush_width_px)
    , spacing_px_(spacing_px)
    , cell_size_(std::max(0.5 * brush_width_px, 1.0))
    , grid_width_(static_cast<int>(std::ceil(width / cell_size_)))
    , grid_height_(static_cast<int>(std::ceil(height / cell_size_)))
    , base_threshold_(static_cast<int>(std::max(brush_width_px / spacing_px + 1.0, 2.0)))
{
    // The product is taken in 64 bits and checked before the allocation, so a huge image ends in a
    // clear exception.
    const long long cellCount = static_cast<long long>(grid_width_) * grid_height_;
    if (cellCount > kMaxCells) {
        throw std::runtime_error("Coverage grid too large (" + std::to_string(cellCount)
            + " cells). Maximum supported: " + std::to_string(kMaxCells)
            + " cells. Consider using a larger brush width or smaller image resolution.");
    }
    cells_.assign(static_cast<size_t>(std::max(0LL, cellCount)), 0);
    if (density.empty())
        return;
    CV_Assert(density.type() == CV_32FC1);
    // The copy always has the image's size, which lets thresholdAt index it by pixel.
    if (density.cols == width && density.rows == height)
        density_ = density.clone();
    else
        cv::resize(density, density_, cv::Size(width, height), 0.0, 0.0, cv::INTER_LINEAR);
}

cv::Point CoverageMap::cellOf(float x, float y) const
{
    // Truncation towards zero; far-off (or not-a-number) positions are pulled
    // in to two cells outside the grid, whose blocks still lie wholly outside.
    const auto index = [&](float v, int cells) {
        const double cell = std::trunc(v / cell_size_);
        if (!(cell >= -2.0))
            return -2;
        return static_cast<int>(std::min(cell, cells + 2.0));
    };
    return {index(x, grid_width_), index(y, grid_height_)};
}

bool CoverageMap::inGrid(cv::Point cell) const
{
    return cell.x >= 0 && cell.x < grid_width_ && cell.y >= 0 && cell.y < grid_height_;
}

int CoverageMap::countAt(cv::Point cell) const
{
    return inGrid(cell) ? cells_[static_cast<size_t>(cell.y) * grid_width_ + cell.x] : 0;
}

// Denser places tolerate more strokes: with a base of 3, density 0 gives 3, 0.5 gives int(4.5) = 4
// and 1 gives 6.
int CoverageMap::thresholdAt(float x, float y) const
{
    if (density_.empty())
        return base_threshold_;
    const int px = std::clamp(static_cast<int>(x), 0, width_ - 1);
    const int py = std::clamp(static_cast<int>(y), 0, height_ - 1);
    const float d = density_.at<float>(py, px);
    return static_cast<int>((d + 1.0F) * static_cast<float>(base_threshold_));
}

void CoverageMap::mark_covered(float x, float y)
{
    const cv::Point centre = cellOf(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const cv::Point cell(centre.x + dx, centre.y + dy);
            if (inGrid(cell))
                ++cells_[static_cast<size_t>(cell.y) * grid_width_ + cell.x];
        }
    }
}

void CoverageMap::mark_streamline(const std::vector<cv::Point2f> &points)
{
    if (points.empty())
        return;
    mark_covered(points[0].x, points[0].y);
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        // The distance tested leaves out the segment that ends at this point. With brush 10 and
        // points 2 apart, points 0, 4 and 7 are marked.
        if (length >= 0.5 * brush_width_px_) {
            mark_covered(points[i].x, points[i].y);
            length = 0.0;
        }
        length += cv::norm(points[i] - points[i - 1]);
    }
}

bool CoverageMap::is_covered(float x, float y) const
{
    const cv::Point cell = cellOf(x, y);
    // Outside the grid counts as covered; testing that first also keeps far-off positions away
    // from thresholdAt.
    return !inGrid(cell) || countAt(cell) >= thresholdAt(x, y);
}

int CoverageMap::count_overlapping_points(const std::vector<cv::Point2f> &points) const
{
    return static_cast<int>(std::count_if(
        points.begin(), points.end(), [&](const cv::Point2f &p) { return is_covered(p.x, p.y); }));
}

double CoverageMap::overlap_fraction(const std::vector<cv::Point2f> &points) const
{
    // An empty line counts as wholly overlapping, while average_coverage gives 0 for it.
    if (points.empty())
        return 1.0;
    return static_cast<double>(count_overlapping_points(points)) / static_cast<double>(points.size());
}

// True while at least one grid cell of the 3 × 3 block is below the threshold of the centre
// position, or when the whole block lies outside.
bool CoverageMap::has_clearance(float x, float y) const
{
    const int threshold = thresholdAt(x, y);
    const cv::Point centre = cellOf(x, y);
    int cells = 0;
    int saturated = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const cv::Point cell(centre.x + dx, centre.y + dy);
            if (!inGrid(cell))
                continue;
            ++cells;
            if (countAt(cell) >= threshold)
                ++saturated;
        }
    }
    return saturated < cells || cells == 0;
}

double CoverageMap::average_coverage(const std::vector<cv::Point2f> &points) const
{
    if (points.empty())
        return 0.0;
    double sum = 0.0;
    for (const cv::Point2f &p : points)
        sum += countAt(cellOf(p.x, p.y));
    return sum / static_cast<double>(points.size());
}

}  // namespace tracewright::image
