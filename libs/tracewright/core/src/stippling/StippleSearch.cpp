/*
 * Answers distance questions about a set of points through a grid of square buckets, so that only
 * nearby points need comparing. any_closer_than serves points that are added one at a time, and
 * nearest_for_pixels settles a whole raster, using nearest for the centre of each block. A point
 * is known by its place in the order of adding, and the lowest such index wins a tie, as in a
 * plain scan over all points. The exhaustive flag is for callers to consult; the buckets
 * themselves don't read it.
 */
#include "stippling/StippleSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace tracewright::stippling::detail {

namespace {

// Shared by the whole process, and atomic so that threads can read it while another sets it.
std::atomic<bool> exhaustive {false};

}  // namespace

void set_exhaustive_search(bool value)
{
    exhaustive = value;
}

bool exhaustive_search()
{
    return exhaustive;
}

// An unusable cell size falls back to 1. The extra column and row take in the far edge: a width of
// 100 with cells of 5 gives 21 columns, and x = 100 falls in the last. The later initialisers read
// cell_, columns_ and rows_, so those must be declared first in the class.
PointBuckets::PointBuckets(int width, int height, double cell_size)
    : cell_(std::isfinite(cell_size) && cell_size > 0.0 ? cell_size : 1.0)
    , columns_(static_cast<int>(std::max(1.0, std::floor(std::max(width, 1) / cell_) + 1.0)))
    , rows_(static_cast<int>(std::max(1.0, std::floor(std::max(height, 1) / cell_) + 1.0)))
    , buckets_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_))
{ }

// Limits the value while it is still a double, so a huge or infinite one never reaches the cast.
// The negated comparison also sends NaN to 0. With 21 columns of 5, x = 12 gives 2, -3 gives 0 and
// 500 gives 20.
int PointBuckets::column_of(double x) const
{
    const double column = std::floor(x / cell_);
    if (!(column >= 0.0))
        return 0;
    return column >= columns_ - 1 ? columns_ - 1 : static_cast<int>(column);
}

int PointBuckets::row_of(double y) const
{
    const double row = std::floor(y / cell_);
    if (!(row >= 0.0))
        return 0;
    return row >= rows_ - 1 ? rows_ - 1 : static_cast<int>(row);
}

void PointBuckets::add(const Point &point)
{
    const int index = static_cast<int>(points_.size());
    points_.push_back(point);
    buckets_[static_cast<std::size_t>(row_of(point.y)) * columns_ + column_of(point.x)].push_back(index);
}

// Replaces the points but keeps the bucket layout. Indices start again at 0 and match positions in
// the given vector.
void PointBuckets::assign(const std::vector<Point> &points)
{
    points_.clear();
    for (auto &bucket : buckets_)
        bucket.clear();
    for (const Point &point : points)
        add(point);
}

bool PointBuckets::any_closer_than(const Point &point, double distance) const
{
    // Nothing is strictly closer than a distance of 0 or less (or NaN).
    if (!(distance > 0.0))
        return false;
    // A point outside the area sits in a clamped border bucket: one bucket
    // more of reach covers the difference.
    const bool inside
        = point.x >= 0.0 && point.x < columns_ * cell_ && point.y >= 0.0 && point.y < rows_ * cell_;
    // A distance of 7 with cells of 5 means two buckets to each side.
    const double reach = std::ceil(distance / cell_) + (inside ? 0.0 : 1.0);
    // Compared before the cast, since a very large reach wouldn't fit an int; columns plus rows
    // already covers the whole grid.
    const int span = reach >= columns_ + rows_ ? columns_ + rows_ : static_cast<int>(reach);
    const int column = column_of(point.x);
    const int row = row_of(point.y);
    for (int r = std::max(0, row - span); r <= std::min(rows_ - 1, row + span); ++r) {
        for (int c = std::max(0, column - span); c <= std::min(columns_ - 1, column + span); ++c) {
            for (const int index : buckets_[static_cast<std::size_t>(r) * columns_ + c]) {
                const double dx = point.x - points_[index].x;
                const double dy = point.y - points_[index].y;
                // Same root and strict comparison as the full scan in StippleGenerator, so
                // rounding can't make the two disagree on a borderline distance.
                if (std::sqrt(dx * dx + dy * dy) < distance)
                    return true;
            }
        }
    }
    return false;
}

// Searches square rings of buckets outwards from the point's own and returns -1 if there are no
// points.
int PointBuckets::nearest(const Point &point) const
{
    int best = -1;
    double bestSquared = std::numeric_limits<double>::infinity();
    const int column = column_of(point.x);
    const int row = row_of(point.y);
    const int lastRing = columns_ + rows_;
    const auto visit = [&](int c, int r) {
        for (const int index : buckets_[static_cast<std::size_t>(r) * columns_ + c]) {
            const double dx = point.x - points_[index].x;
            const double dy = point.y - points_[index].y;
            const double squared = dx * dx + dy * dy;
            // Buckets aren't visited in index order, so equal distances need this explicit choice
            // of the lower index.
            if (squared < bestSquared || (squared == bestSquared && index < best)) {
                best = index;
                bestSquared = squared;
            }
        }
    };
    for (int ring = 0; ring <= lastRing; ++ring) {
        const int top = row - ring, bottom = row + ring, left = column - ring, right = column + ring;
        for (int c = std::max(0, left); c <= std::min(columns_ - 1, right); ++c) {
            // In ring 0 the top and bottom rows are the same bucket, so the tests on ring keep it
            // from being visited twice. The corners belong to these rows, and the side columns
            // below leave them out.
            if (top >= 0)
                visit(c, top);
            if (ring > 0 && bottom < rows_)
                visit(c, bottom);
        }
        for (int r = std::max(0, top + 1); r <= std::min(rows_ - 1, bottom - 1); ++r) {
            if (left >= 0)
                visit(left, r);
            if (ring > 0 && right < columns_)
                visit(right, r);
        }
        // Buckets beyond this ring lie at least ring × cell away from a point
        // inside its own bucket; the margin keeps rounding on the safe side.
        const double clear = ring * cell_;
        // With cells of 5 and a best distance of 7, ring 1 clears only 5 and the search goes on;
        // ring 2 clears 10 and ends it. The strict comparison keeps searching while an equally
        // near point with a lower index could still turn up.
        if (best >= 0 && bestSquared < clear * clear * (1.0 - 1e-9))
            break;
    }
    return best;
}

// Works block by block: the point nearest to the block's centre bounds how far away any pixel's
// nearest point can be, and each pixel then scans only that shortlist. The cell size must be at
// least 1, or the block step below could become 0. Cells of 20 give blocks of 10, cells of 5
// blocks of 4. Without points the output stays filled with -1.
void PointBuckets::nearest_for_pixels(int width, int height, std::vector<int> &out) const
{
    out.assign(
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), -1);
    if (points_.empty())
        return;
    // Blocks of half a bucket keep the candidate lists short; very small
    // blocks would spend more on gathering candidates than they save.
    const int block = std::max(std::min(4, static_cast<int>(cell_)), static_cast<int>(cell_ / 2.0));
    std::vector<int> candidates;
    std::vector<Point> near;
    for (int y0 = 0; y0 < height; y0 += block) {
        const int y1 = std::min(height, y0 + block);
        for (int x0 = 0; x0 < width; x0 += block) {
            const int x1 = std::min(width, x0 + block);
            // Every pixel of the block lies within `half` of its centre, so
            // its nearest point (and any tied one) lies within
            // 2 × half + (the centre's nearest distance) of the centre.
            const Point centre {(x0 + x1 - 1) / 2.0, (y0 + y1 - 1) / 2.0};
            // For a full block of 4 by 4 pixels this is hypot(1.5, 1.5), about 2.12. If the
            // centre's nearest point is 3 away, the reach below is about 7.24.
            const double half = std::hypot((x1 - 1 - x0) / 2.0, (y1 - 1 - y0) / 2.0);
            const Point &closest = points_[static_cast<std::size_t>(nearest(centre))];
            const double reach
                = (2.0 * half + std::hypot(centre.x - closest.x, centre.y - closest.y)) * (1.0 + 1e-9) + 1e-9;

            candidates.clear();
            const double span = std::ceil(reach / cell_) + 1.0;
            const int steps = span >= columns_ + rows_ ? columns_ + rows_ : static_cast<int>(span);
            const int column = column_of(centre.x);
            const int row = row_of(centre.y);
            for (int r = std::max(0, row - steps); r <= std::min(rows_ - 1, row + steps); ++r) {
                for (int c = std::max(0, column - steps); c <= std::min(columns_ - 1, column + steps); ++c) {
                    for (const int index : buckets_[static_cast<std::size_t>(r) * columns_ + c]) {
                        const double dx = centre.x - points_[index].x;
                        const double dy = centre.y - points_[index].y;
                        // Points exactly at the reach are kept, since one of them may tie for a
                        // pixel.
                        if (dx * dx + dy * dy <= reach * reach)
                            candidates.push_back(index);
                    }
                }
            }
            // Ascending indices with a strict comparison: the lowest index wins ties.
            std::sort(candidates.begin(), candidates.end());
            // The coordinates are copied in candidate order, so position k means the same point in
            // both lists.
            near.clear();
            for (const int index : candidates)
                near.push_back(points_[static_cast<std::size_t>(index)]);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    std::size_t best = 0;
                    double bestSquared = std::numeric_limits<double>::infinity();
                    for (std::size_t k = 0; k < near.size(); ++k) {
                        const double dx = x - near[k].x;
                        const double dy = y - near[k].y;
                        const double squared = dx * dx + dy * dy;
                        if (squared < bestSquared) {
                            best = k;
                            bestSquared = squared;
                        }
                    }
                    // The list can't be empty, because the centre's own nearest point lies within
                    // the reach. The output is row by row, the layout computeVoronoiCells indexes.
                    out[static_cast<std::size_t>(y) * width + x] = candidates[best];
                }
            }
        }
    }
}

}  // namespace tracewright::stippling::detail
