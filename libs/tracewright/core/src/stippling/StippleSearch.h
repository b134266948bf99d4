#pragma once

#include <cstddef>
#include <vector>

#include "tracewright/path/Point.h"

namespace tracewright::stippling::detail {

// Process-wide choice between the bucketed searches (the default) and the
// exhaustive scans they replace; tests run both and compare the results.
void set_exhaustive_search(bool exhaustive);
bool exhaustive_search();

// Points of a [0, width) × [0, height) area sorted into square buckets, each
// bucket listing its points in ascending index order.
class PointBuckets
{
public:
    PointBuckets(int width, int height, double cell_size);

    void add(const Point &point);
    // Rebuilds the buckets from a whole list (index = position in the list).
    void assign(const std::vector<Point> &points);

    // True when some point lies strictly closer than `distance`, measured as
    // sqrt(dx² + dy²) exactly as the exhaustive test measures it.
    bool any_closer_than(const Point &point, double distance) const;
    // Index of the nearest point by squared distance, the lowest index on
    // ties; −1 without points.
    int nearest(const Point &point) const;
    // nearest() of every pixel position (column, row) of a width × height
    // image, row by row, into `out`. Pixels are settled a block at a time
    // against the few points that can be nearest anywhere in the block.
    void nearest_for_pixels(int width, int height, std::vector<int> &out) const;

private:
    int column_of(double x) const;
    int row_of(double y) const;

    double cell_;
    int columns_;
    int rows_;
    std::vector<Point> points_;
    std::vector<std::vector<int>> buckets_;
};

}  // namespace tracewright::stippling::detail
