#include "tracewright/image/WeightedVoronoi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include <opencv2/core.hpp>

#include "base/NumberText.h"
#include "console/Console.h"
#include "image/SeedSpacing.h"
#include "support/WideVectors.h"

namespace tracewright::image {

namespace {

void say(const std::string &text)
{
    console::write_out("[WeightedVoronoi] " + text);
}

void complain(const std::string &text)
{
    console::write_err("[WeightedVoronoi] " + text);
}

std::string size_text(const cv::Mat &m)
{
    return rv::base::formatInteger(m.cols) + "x" + rv::base::formatInteger(m.rows);
}

// Four lanes of the compiler's vector types: plain IEEE arithmetic lane by
// lane, so each lane computes what the scalar expression would.
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
constexpr size_t kLanes = 4;
// Eight lanes, for the wide builds.
using WideFloatLanes = float __attribute__((vector_size(32)));
using WideIntLanes = int32_t __attribute__((vector_size(32)));
constexpr size_t kWideLanes = 8;

#if defined(__GNUC__) && !defined(__clang__)
// The helpers on wide vectors are file-local and always inlined: no call
// hands their vectors over by the baseline ABI that GCC warns about.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// For each set of lanes (bit i for lane i), the lanes in order, then the
// others: what a shuffle needs to pack the set to the front.
constexpr std::array<std::array<int32_t, 8>, 256> kPackedLanes = [] {
    std::array<std::array<int32_t, 8>, 256> table {};
    for (int set = 0; set < 256; ++set) {
        int next = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (set & (1 << lane))
                table[set][next++] = lane;
        for (int lane = 0; lane < 8; ++lane)
            if (!(set & (1 << lane)))
                table[set][next++] = lane;
    }
    return table;
}();

// Candidate seeds in test order, their coordinates apart so that four (or
// eight) are measured at once. A finished list runs on to whole wide lanes
// with seeds at infinity, which nothing reaches.
class Candidates
{
public:
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    float x(size_t k) const { return xs[k]; }
    float y(size_t k) const { return ys[k]; }
    int index(size_t k) const { return indices[k]; }
    FloatLanes x_lanes(size_t k) const { return lanes<FloatLanes>(xs, k); }
    FloatLanes y_lanes(size_t k) const { return lanes<FloatLanes>(ys, k); }
    [[gnu::always_inline]] WideFloatLanes wide_x_lanes(size_t k) const
    {
        return lanes<WideFloatLanes>(xs, k);
    }
    [[gnu::always_inline]] WideFloatLanes wide_y_lanes(size_t k) const
    {
        return lanes<WideFloatLanes>(ys, k);
    }

    void clear() { count = 0; }

    // Room for `more` pushes.
    void reserve_more(size_t more)
    {
        const size_t room = whole_lanes(count + more) + kWideLanes;
        if (xs.size() < room) {
            xs.resize(room);
            ys.resize(room);
            indices.resize(room);
        }
    }

    // Keeps the candidate when `keep` is true; it is written either way, so
    // that choosing costs no branch.
    void push_if(float x, float y, int index, bool keep)
    {
        xs[count] = x;
        ys[count] = y;
        indices[count] = index;
        count += keep ? 1 : 0;
    }

    // Keeps the lanes of candidates [k, k + 8) of `from` whose `keep` is
    // set (all ones), in order. Needs room for 8 more past the end.
    [[gnu::always_inline]] void push_lanes_if(const Candidates &from, size_t k, const WideIntLanes &keep)
    {
        unsigned set = 0;
        for (size_t lane = 0; lane < kWideLanes; ++lane)
            set |= (keep[lane] != 0 ? 1u : 0u) << lane;
        WideIntLanes order;
        std::memcpy(&order, kPackedLanes[set].data(), sizeof order);
        const WideFloatLanes x = __builtin_shuffle(from.wide_x_lanes(k), order);
        const WideFloatLanes y = __builtin_shuffle(from.wide_y_lanes(k), order);
        const WideIntLanes index = __builtin_shuffle(lanes<WideIntLanes>(from.indices, k), order);
        std::memcpy(xs.data() + count, &x, sizeof x);
        std::memcpy(ys.data() + count, &y, sizeof y);
        std::memcpy(indices.data() + count, &index, sizeof index);
        count += static_cast<size_t>(__builtin_popcount(set));
    }

    void finish()
    {
        for (size_t k = count; k < whole_lanes(count); ++k) {
            xs[k] = std::numeric_limits<float>::infinity();
            ys[k] = std::numeric_limits<float>::infinity();
            indices[k] = -1;
        }
    }

private:
    static size_t whole_lanes(size_t n) { return (n + kWideLanes - 1) / kWideLanes * kWideLanes; }

    template <class Lanes, class T>
    [[gnu::always_inline]] static Lanes lanes(const std::vector<T> &v, size_t k)
    {
        Lanes some;
        std::memcpy(&some, v.data() + k, sizeof some);
        return some;
    }

    size_t count = 0;
    std::vector<float> xs, ys;
    std::vector<int> indices;
};

// The seeds a pixel of grid cell (gx, gy) is compared with: those of the first
// ring around the cell that holds any, in test order (cells row by row, seeds
// in cell order). Ring 1 is the whole 3 × 3 block; later rings only its border.
void ring_candidates(
    const SpatialGrid &grid, const std::vector<cv::Point2f> &seeds, int gx, int gy, Candidates &found)
{
    found.clear();
    const int max_ring = std::max(grid.grid_rows, grid.grid_cols);
    for (int k = 1; k <= max_ring && found.empty(); ++k) {
        for (int cy = std::max(gy - k, 0); cy <= std::min(gy + k, grid.grid_rows - 1); ++cy) {
            for (int cx = std::max(gx - k, 0); cx <= std::min(gx + k, grid.grid_cols - 1); ++cx) {
                const bool border = cy == gy - k || cy == gy + k || cx == gx - k || cx == gx + k;
                if (k > 1 && !border)
                    continue;
                const std::vector<int> &cell = grid.cells[static_cast<size_t>(cx + grid.grid_cols * cy)];
                found.reserve_more(cell.size());
                for (const int i : cell)
                    found.push_if(seeds[i].x, seeds[i].y, i, true);
            }
        }
    }
    found.finish();
}

// Pixels in runs that share a grid column (or row), one run per grid column.
struct Run
{
    int from, to, cell;
};

template <class CellOf> std::vector<Run> runs_of(int length, CellOf cell_of)
{
    std::vector<Run> runs;
    for (int i = 0; i < length; ++i) {
        const int cell = cell_of(static_cast<float>(i));
        if (runs.empty() || runs.back().cell != cell)
            runs.push_back({i, i, cell});
        runs.back().to = i + 1;
    }
    return runs;
}

// The larger of two, and the absolute value, as std::max and std::abs treat
// NaN (a NaN candidate is never the bound, and always kept).
template <class Floats> [[gnu::always_inline]] inline Floats larger_of(const Floats &a, const Floats &b)
{
    return a < b ? b : a;
}

template <class Floats> [[gnu::always_inline]] inline Floats absolute_of(const Floats &a)
{
    return a < 0.0f ? -a : a;
}

// The candidates, in order, that some pixel of the block [columns) × [rows)
// can take: all but those farther from every pixel of it than the candidate
// whose farthest pixel is nearest. The margin covers the rounding of the
// single-precision distances the pixels compare, so what is left out could
// never have won or tied; what is kept keeps its order, and with it the ties.
// The bound is the least of the same distances whatever lanes they are
// measured in.
template <class Floats, class Ints>
[[gnu::always_inline]] inline void keep_reachable_lanes(
    const Candidates &list, const Run &columns, const Run &rows, Candidates &kept)
{
    constexpr size_t kCount = sizeof(Floats) / sizeof(float);
    const auto lanes_at = [&list](size_t k, Floats &x, Floats &y) {
        if constexpr (kCount == kWideLanes) {
            x = list.wide_x_lanes(k);
            y = list.wide_y_lanes(k);
        } else {
            x = list.x_lanes(k);
            y = list.y_lanes(k);
        }
    };
    const auto x0 = static_cast<float>(columns.from), x1 = static_cast<float>(columns.to - 1);
    const auto y0 = static_cast<float>(rows.from), y1 = static_cast<float>(rows.to - 1);
    const Floats zero {};
    Floats bounds = zero + std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < list.size(); k += kCount) {
        Floats x, y;
        lanes_at(k, x, y);
        const Floats dx = larger_of(absolute_of(x - x0), absolute_of(x - x1));
        const Floats dy = larger_of(absolute_of(y - y0), absolute_of(y - y1));
        const Floats farthest2 = dx * dx + dy * dy;
        bounds = farthest2 < bounds ? farthest2 : bounds;
    }
    float bound = bounds[0];
    for (size_t lane = 1; lane < kCount; ++lane)
        bound = std::min(bound, bounds[lane]);
    const float limit = bound * (1.0f + 1e-5f) + 1e-6f;
    kept.clear();
    kept.reserve_more(list.size());
    for (size_t k = 0; k < list.size(); k += kCount) {
        Floats x, y;
        lanes_at(k, x, y);
        const Floats dx = larger_of(larger_of(zero, x0 - x), x - x1);
        const Floats dy = larger_of(larger_of(zero, y0 - y), y - y1);
        const Ints far = dx * dx + dy * dy > limit;
        const size_t lanes = std::min(kCount, list.size() - k);
        if constexpr (kCount == kWideLanes) {
            Ints keep = ~far;
            // Lanes past the list's end are never kept.
            for (size_t lane = lanes; lane < kCount; ++lane)
                keep[lane] = 0;
            kept.push_lanes_if(list, k, keep);
        } else {
            for (size_t lane = 0; lane < lanes; ++lane)
                kept.push_if(list.x(k + lane), list.y(k + lane), list.index(k + lane), far[lane] == 0);
        }
    }
    kept.finish();
}

RV_WIDE_VECTORS void keep_reachable_wide(
    const Candidates &list, const Run &columns, const Run &rows, Candidates &kept)
{
    keep_reachable_lanes<WideFloatLanes, WideIntLanes>(list, columns, rows, kept);
}

void keep_reachable(const Candidates &list, const Run &columns, const Run &rows, Candidates &kept)
{
    if (support::has_wide_vectors())
        keep_reachable_wide(list, columns, rows, kept);
    else
        keep_reachable_lanes<FloatLanes, IntLanes>(list, columns, rows, kept);
}

// Where the labels of image rows go: a whole map, or the rows of one band
// of grid cells (first_row the band's first image row).
struct LabelRows
{
    cv::Mat *labels;
    int first_row = 0;

    int *row(int y) const { return labels->ptr<int>(y - first_row); }
};

constexpr int kTile = 8;

// Which rows of one tile column need labels: all of them, or (flags set) only
// those whose piece of the tile holds a pixel of nonzero weight, flags[y * stride]
// for image row y.
struct RowsWanted
{
    const char *flags = nullptr;
    size_t stride = 0;

    bool at(int y) const { return flags == nullptr || flags[static_cast<size_t>(y) * stride] != 0; }
};

// The labels of two vectors of pixels, at x coordinates xa in row ya and xb
// in row yb: the nearest of `list`, candidates outer, so ties still go to
// the first candidate tested. Each pixel's distances are worked out as one
// pixel on its own would.
template <class Floats, class Ints, bool kOneRow>
[[gnu::always_inline]] inline void nearest_of(const Candidates &list, const Floats &xa, float ya,
    const Floats &xb, float yb, Ints &label_a, Ints &label_b)
{
    const float first_dya = ya - list.y(0), first_dyb = kOneRow ? first_dya : yb - list.y(0);
    Floats da = xa - list.x(0), db = xb - list.x(0);
    Floats best_a = da * da + first_dya * first_dya, best_b = db * db + first_dyb * first_dyb;
    label_a = Ints {} + list.index(0);
    label_b = label_a;
    for (size_t k = 1; k < list.size(); ++k) {
        const float dya = ya - list.y(k);
        const float dy2a = dya * dya;
        float dy2b = dy2a;
        if constexpr (!kOneRow) {
            const float dyb = yb - list.y(k);
            dy2b = dyb * dyb;
        }
        da = xa - list.x(k);
        db = xb - list.x(k);
        const Floats d2a = da * da + dy2a, d2b = db * db + dy2b;
        const Ints closer_a = d2a < best_a, closer_b = d2b < best_b;
        best_a = closer_a ? d2a : best_a;
        best_b = closer_b ? d2b : best_b;
        const Ints index = Ints {} + list.index(k);
        label_a = closer_a ? index : label_a;
        label_b = closer_b ? index : label_b;
    }
}

// The pixels of one block take the nearest of `list`; eight pixels of a row
// at a time, in two vectors.
void label_block_narrow(
    const Candidates &list, const Run &columns, const Run &rows, LabelRows labels, RowsWanted wanted)
{
    const int from = columns.from;
    const int width = columns.to - columns.from;
    for (int y = rows.from; y < rows.to; ++y) {
        if (!wanted.at(y))
            continue;
        int *row = labels.row(y) + from;
        const auto fy = static_cast<float>(y);
        for (int start = 0; start < width; start += 8) {
            const auto x = static_cast<float>(from + start);
            const FloatLanes xa = {x, x + 1.0f, x + 2.0f, x + 3.0f};
            IntLanes label_a, label_b;
            nearest_of<FloatLanes, IntLanes, true>(list, xa, fy, xa + 4.0f, fy, label_a, label_b);
            const int count = std::min(8, width - start);
            for (int i = 0; i < count; ++i)
                row[start + i] = i < 4 ? label_a[i] : label_b[i - 4];
        }
    }
}

// label_block_narrow with eight pixels of two rows at a time, a vector each.
RV_WIDE_VECTORS void label_block_wide(
    const Candidates &list, const Run &columns, const Run &rows, LabelRows labels, RowsWanted wanted)
{
    const int from = columns.from;
    const int width = columns.to - columns.from;
    for (int y = rows.from; y < rows.to; y += 2) {
        const bool first = wanted.at(y);
        const bool second = y + 1 < rows.to && wanted.at(y + 1);
        if (!first && !second)
            continue;
        const auto fy = static_cast<float>(y);
        for (int start = 0; start < width; start += 8) {
            const auto x = static_cast<float>(from + start);
            const WideFloatLanes xs
                = {x, x + 1.0f, x + 2.0f, x + 3.0f, x + 4.0f, x + 5.0f, x + 6.0f, x + 7.0f};
            WideIntLanes label_a, label_b;
            nearest_of<WideFloatLanes, WideIntLanes, false>(
                list, xs, fy, xs, static_cast<float>(y + 1), label_a, label_b);
            const int count = std::min(8, width - start);
            for (int i = 0; i < count; ++i) {
                if (first)
                    labels.row(y)[from + start + i] = label_a[i];
                if (second)
                    labels.row(y + 1)[from + start + i] = label_b[i];
            }
        }
    }
}

// The pixels of one block take the nearest of `list`.
void label_block(
    const Candidates &list, const Run &columns, const Run &rows, LabelRows labels, RowsWanted wanted)
{
    if (support::has_wide_vectors())
        label_block_wide(list, columns, rows, labels, wanted);
    else
        label_block_narrow(list, columns, rows, labels, wanted);
}

// For each image row, whether each of its pieces holds a pixel of nonzero
// weight (NaN counts as weight). The pieces are the rows of the labelling
// tiles: a grid column's pixels from its first, kTile at a time.
class WeightedPieces
{
public:
    WeightedPieces() = default;

    WeightedPieces(const cv::Mat &weights, const std::vector<Run> &columns)
    {
        for (const Run &column : columns) {
            first.push_back(per_row);
            for (int x = column.from; x < column.to; x += kTile)
                piece_from.push_back(x);
            per_row += (column.to - column.from + kTile - 1) / kTile;
        }
        piece_from.push_back(weights.cols);
        flags.assign(per_row * static_cast<size_t>(weights.rows), 0);
        for (int y = 0; y < weights.rows; ++y) {
            const float *w = weights.ptr<float>(y);
            char *row = flags.data() + per_row * static_cast<size_t>(y);
            for (size_t c = 0; c < columns.size(); ++c) {
                for (int x = columns[c].from; x < columns[c].to; ++x)
                    row[first[c] + static_cast<size_t>((x - columns[c].from) / kTile)] |= w[x] != 0.0f;
            }
        }
    }

    bool empty() const { return flags.empty(); }

    // The rows wanted of the piece column holding pixel x of column run c.
    RowsWanted column(size_t c, int x, const Run &run) const
    {
        if (empty())
            return {};
        return {flags.data() + first[c] + static_cast<size_t>((x - run.from) / kTile), per_row};
    }

    // Whether any row of the grid cell of column run c and row run `rows` has weight.
    bool any(size_t c, const Run &run, const Run &rows) const
    {
        for (int x = run.from; x < run.to; x += kTile) {
            const RowsWanted wanted = column(c, x, run);
            for (int y = rows.from; y < rows.to; ++y)
                if (wanted.at(y))
                    return true;
        }
        return false;
    }

    // Calls f(from, to) for each longest run of pixels of row y whose pieces
    // hold weight, left to right.
    template <class F> void for_each_weighted_span(int y, F f) const
    {
        const char *row = flags.data() + per_row * static_cast<size_t>(y);
        for (size_t k = 0; k < per_row;) {
            if (!row[k]) {
                ++k;
                continue;
            }
            const size_t start = k;
            while (k < per_row && row[k])
                ++k;
            f(piece_from[start], piece_from[k]);
        }
    }

private:
    size_t per_row = 0;
    std::vector<size_t> first;  // of each column run, its first piece in a row
    std::vector<int> piece_from;  // each piece's first column, then the width
    std::vector<char> flags;
};

// Labels the block [columns) × [rows) of one grid cell from the candidates of
// its rings: those that can't reach the block are left out once, then, tile
// by tile, those that can't reach the tile. With weighted pieces, tile rows
// without weight get no label: nothing reads them. A tile is narrowed to its
// rows that get labels first, which leaves their candidates, in order, those
// that could win or tie.
void label_cell(const Candidates &ring, const Run &columns, const Run &rows, LabelRows labels,
    const WeightedPieces &pieces, size_t column_index, Candidates &near, Candidates &in_tile)
{
    keep_reachable(ring, columns, rows, near);
    if (near.empty())
        return;
    for (int y = rows.from; y < rows.to; y += kTile) {
        const int y_end = std::min(y + kTile, rows.to);
        for (int x = columns.from; x < columns.to; x += kTile) {
            const RowsWanted wanted = pieces.column(column_index, x, columns);
            Run tile_rows {y, y_end, rows.cell};
            while (tile_rows.from < tile_rows.to && !wanted.at(tile_rows.from))
                ++tile_rows.from;
            while (tile_rows.to > tile_rows.from && !wanted.at(tile_rows.to - 1))
                --tile_rows.to;
            if (tile_rows.from == tile_rows.to)
                continue;
            const Run tile_columns {x, std::min(x + kTile, columns.to), columns.cell};
            keep_reachable(near, tile_columns, tile_rows, in_tile);
            label_block(in_tile, tile_columns, tile_rows, labels, wanted);
        }
    }
}

// The seeds' grid and the runs of pixels that share a grid column or row.
// With weights, only the cells holding a pixel of nonzero weight are wanted:
// pixels of zero weight add nothing to a centroid.
struct GridLayout
{
    GridLayout(const std::vector<cv::Point2f> &seeds, int width, int height, const cv::Mat *weights)
    {
        grid.build(seeds, width, height);
        columns = runs_of(width, [&](float x) { return grid.col_of(x); });
        rows = runs_of(height, [&](float y) { return grid.row_of(y); });
        wanted.assign(static_cast<size_t>(grid.grid_cols) * grid.grid_rows, 1);
        if (weights == nullptr)
            return;
        pieces = WeightedPieces(*weights, columns);
        for (const Run &row : rows)
            for (size_t c = 0; c < columns.size(); ++c)
                wanted[static_cast<size_t>(columns[c].cell + grid.grid_cols * row.cell)]
                    = pieces.any(c, columns[c], row) ? 1 : 0;
    }

    // Puts the seeds in their cells again after they moved; as many seeds as
    // before, so the cells and runs stay.
    void rebucket(const std::vector<cv::Point2f> &seeds, int width, int height)
    {
        grid.build(seeds, width, height);
    }

    bool is_wanted(const Run &column, const Run &row) const
    {
        return wanted[static_cast<size_t>(column.cell + grid.grid_cols * row.cell)] != 0;
    }

    SpatialGrid grid;
    std::vector<Run> columns;
    std::vector<Run> rows;
    std::vector<char> wanted;
    WeightedPieces pieces;  // none without weights: every pixel is labelled
};

// Labels the wanted cells of one band of grid cells: every pixel takes the
// index of its nearest seed among its cell's candidates; among equals the
// first tested wins.
class BandLabeller
{
public:
    BandLabeller(const std::vector<cv::Point2f> &seeds, const GridLayout &layout)
        : seeds(seeds)
        , layout(layout)
    { }

    void label(const Run &row, LabelRows labels)
    {
        // Every pixel of one grid cell searches the same rings: gather them
        // once per cell, then narrow them down tile by tile.
        for (size_t c = 0; c < layout.columns.size(); ++c) {
            const Run &column = layout.columns[c];
            if (!layout.is_wanted(column, row))
                continue;
            ring_candidates(layout.grid, seeds, column.cell, row.cell, ring);
            label_cell(ring, column, row, labels, layout.pieces, c, near, in_tile);
        }
    }

private:
    const std::vector<cv::Point2f> &seeds;
    const GridLayout &layout;
    Candidates ring, near, in_tile;
};

// Label of every pixel of the map, -1 everywhere without seeds.
void label_pixels(const std::vector<cv::Point2f> &seeds, cv::Mat &labels)
{
    labels.setTo(-1);
    if (seeds.empty())
        return;
    const GridLayout layout(seeds, labels.cols, labels.rows, nullptr);
    BandLabeller labeller(seeds, layout);
    for (const Run &row : layout.rows)
        labeller.label(row, {&labels, 0});
}

struct Range
{
    double min = 0.0;
    double max = 0.0;
};

Range range_of(const cv::Mat &m)
{
    Range r;
    cv::minMaxLoc(m, &r.min, &r.max);
    return r;
}

void report_density(const std::string &what, const cv::Mat &density)
{
    const Range r = range_of(density);
    say("  " + what + " density range: [" + rv::base::formatGeneral(6, r.min) + ", "
        + rv::base::formatGeneral(6, r.max) + "]");
}

void report_coverage(const std::string &what, const cv::Mat &density)
{
    const int nonzero = cv::countNonZero(density);
    const auto total = static_cast<int64_t>(density.total());
    say("  " + what + " density coverage: " + rv::base::formatInteger(nonzero) + "/"
        + rv::base::formatInteger(total) + " ("
        + rv::base::formatGeneral(6, nonzero * 100.0 / static_cast<double>(total)) + "%)");
}

void report_stopped(const WeightedVoronoiConfig &config, const WeightedVoronoiResult &result)
{
    say("  Stopped after " + rv::base::formatInteger(config.max_iterations)
        + " iterations (max movement: " + rv::base::formatGeneral(6, result.final_movement) + ")");
}

// Density-weighted sums of the pixels of each seed's cell, added pixel by
// pixel in row-major order.
class CentroidSums
{
public:
    explicit CentroidSums(size_t n)
        : sx(n, 0.0f)
        , sy(n, 0.0f)
        , sw(n, 0.0f)
    { }

    // Neighbouring pixels mostly share a label: its sums are carried in
    // registers along the run, the same additions in the same order. A pixel
    // of zero weight would add zeros to sums that are never −0, which changes
    // nothing: it is passed over, and its label is not read.
    void add(int i, int from, int to, const float *d, const int *l)
    {
        const size_t n = sx.size();
        const auto fi = static_cast<float>(i);
        int current = -1;
        float x = 0.0f, y = 0.0f, w_sum = 0.0f;
        const auto put_back = [&] {
            if (current >= 0) {
                sx[current] = x;
                sy[current] = y;
                sw[current] = w_sum;
            }
        };
        for (int j = from; j < to; ++j) {
            const float w = d[j];
            if (w == 0.0f)
                continue;
            const int label = l[j];
            if (label != current) {
                put_back();
                current = label < 0 || static_cast<size_t>(label) >= n ? -1 : label;
                if (current >= 0) {
                    x = sx[current];
                    y = sy[current];
                    w_sum = sw[current];
                }
            }
            if (current < 0)
                continue;
            x += static_cast<float>(j) * w;
            y += fi * w;
            w_sum += w;
        }
        put_back();
    }

    // Moves each seed with weight to its centroid; the largest movement.
    float move(std::vector<cv::Point2f> &seeds, const cv::Mat &density) const
    {
        const auto last_x = static_cast<float>(density.cols - 1);
        const auto last_y = static_cast<float>(density.rows - 1);
        float largest = 0.0f;
        for (size_t k = 0; k < seeds.size(); ++k) {
            if (!(sw[k] > 1e-6f))
                continue;
            const cv::Point2f moved(
                std::clamp(sx[k] / sw[k], 0.0f, last_x), std::clamp(sy[k] / sw[k], 0.0f, last_y));
            const float dx = moved.x - seeds[k].x;
            const float dy = moved.y - seeds[k].y;
            largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
            seeds[k] = moved;
        }
        return largest;
    }

private:
    std::vector<float> sx, sy, sw;
};

// One Lloyd step that leaves every pixel's label in `labels`.
float relax_into(std::vector<cv::Point2f> &seeds, const cv::Mat &density, cv::Mat &labels)
{
    if (seeds.empty() || density.empty())
        return 0.0f;
    if (labels.size() != density.size() || labels.type() != CV_32SC1)
        labels.create(density.size(), CV_32SC1);
    label_pixels(seeds, labels);
    CentroidSums sums(seeds.size());
    for (int i = 0; i < density.rows; ++i)
        sums.add(i, 0, density.cols, density.ptr<float>(i), labels.ptr<int>(i));
    return sums.move(seeds, density);
}

// One Lloyd step of a seeding run, whose labels nobody reads: one band of
// grid cells is labelled and summed at a time, in a buffer of the band's
// rows, and cells and tile rows without weight are left out (they add
// nothing). The sums still take the pixels in row-major order.
float relax(std::vector<cv::Point2f> &seeds, const cv::Mat &density, GridLayout &layout)
{
    if (seeds.empty() || density.empty())
        return 0.0f;
    layout.rebucket(seeds, density.cols, density.rows);
    BandLabeller labeller(seeds, layout);
    CentroidSums sums(seeds.size());
    int band_height = 0;
    for (const Run &row : layout.rows)
        band_height = std::max(band_height, row.to - row.from);
    cv::Mat band(band_height, density.cols, CV_32SC1);
    for (const Run &row : layout.rows) {
        labeller.label(row, {&band, row.from});
        for (int i = row.from; i < row.to; ++i) {
            const float *d = density.ptr<float>(i);
            const int *l = band.ptr<int>(i - row.from);
            layout.pieces.for_each_weighted_span(i, [&](int from, int to) { sums.add(i, from, to, d, l); });
        }
    }
    return sums.move(seeds, density);
}

// The uniform float in [0, 1) that the standard distribution makes of one of
// the engine's numbers, and a coordinate in [0, length) made of it.
float unit_of(uint32_t n)
{
    const float canonical = static_cast<float>(n) / 4294967296.0f;
    return canonical >= 1.0f ? std::nextafter(1.0f, 0.0f) : canonical;
}

float coordinate_of(uint32_t n, float length)
{
    return unit_of(n) * (length - 0.0f) + 0.0f;
}

// Whether density / m > u, the quotient in double precision, mostly without
// dividing: a product with 1/m lies within a few units of the last place of
// the quotient, so only a u that close needs the quotient itself.
class ShareTest
{
public:
    explicit ShareTest(double m)
        : m(m)
        , reciprocal(1.0 / m)
    { }

    bool beats(float density, float u) const
    {
        const double product = density * reciprocal;
        const double gap = product - u;
        if (std::abs(gap) > 1e-14 * std::abs(product) + 1e-300)
            return gap > 0.0;
        return density / m > u;
    }

private:
    double m;
    double reciprocal;
};

// The largest density of each 16 × 16 block of a map (NaN counts as none)
// as a share of the map's largest, m: the quotient a draw compares with,
// divided once per block rather than once per draw. A block whose cells all
// hold one value (not NaN) answers for each of its cells.
class BlockShares
{
public:
    BlockShares(const cv::Mat &density, double m)
        : columns((density.cols + kSide - 1) / kSide)
    {
        const size_t count = static_cast<size_t>(columns) * ((density.rows + kSide - 1) / kSide);
        std::vector<float> maxima(count, -std::numeric_limits<float>::infinity());
        std::vector<float> firsts(count);
        std::vector<char> same(count, 1);
        for (int y = 0; y < density.rows; ++y) {
            const float *row = density.ptr<float>(y);
            const size_t first_block = static_cast<size_t>(y / kSide) * columns;
            for (int x = 0; x < density.cols; ++x) {
                const size_t b = first_block + x / kSide;
                if (y % kSide == 0 && x % kSide == 0)
                    firsts[b] = row[x];
                if (row[x] > maxima[b])
                    maxima[b] = row[x];
                same[b] = same[b] && row[x] == firsts[b];
            }
        }
        blocks.reserve(count);
        for (size_t b = 0; b < count; ++b)
            blocks.push_back({maxima[b] / m, same[b] != 0});
        // For a float draw u, share > u (in double precision) holds exactly
        // when u lies below the least float not under the share, and u grows
        // with the engine's number it is made of: the test becomes one of
        // that number against a limit. Neighbouring blocks mostly share a
        // value, searched once.
        limits.reserve(count);
        float last_threshold = 0.0f;
        uint64_t last_limit = 0;
        for (size_t b = 0; b < count; ++b) {
            auto t = static_cast<float>(blocks[b].share);
            if (static_cast<double>(t) < blocks[b].share)
                t = std::nextafter(t, std::numeric_limits<float>::infinity());
            if (b == 0 || std::memcmp(&t, &last_threshold, sizeof t) != 0) {
                last_threshold = t;
                last_limit = first_number_not_below(t);
            }
            limits.push_back(last_limit);
        }
        column_limits.assign(static_cast<size_t>(columns), 0);
        for (size_t b = 0; b < count; ++b) {
            uint64_t &column = column_limits[b % static_cast<size_t>(columns)];
            column = std::max(column, limits[b]);
        }
        // The share of numbers that pass their column's test, were the
        // columns drawn alike.
        double passing = 0.0;
        for (const uint64_t limit : column_limits)
            passing += static_cast<double>(limit);
        column_pass_share = passing / 4294967296.0 / static_cast<double>(columns);
    }

    double at(int x, int y) const { return block(x, y).share; }
    bool uniform(int x, int y) const { return block(x, y).uniform; }
    // Whether the share of a block, given by its number block_of(x, y),
    // beats the u made of the engine's number n, without a branch.
    bool beaten_by_number_at(uint32_t block, uint32_t n) const { return n < limits[block]; }
    // Whether n may beat some block of block column bx: it does not beat
    // any of them unless it beats the column's largest limit.
    bool may_beat_column(uint32_t bx, uint32_t n) const { return n < column_limits[bx]; }
    // About which share of numbers may_beat_column lets through.
    double column_share() const { return column_pass_share; }
    uint32_t block_of(int x, int y) const
    {
        return static_cast<uint32_t>(y) / kSide * static_cast<uint32_t>(columns)
            + static_cast<uint32_t>(x) / kSide;
    }
    // The block in block column bx of block row by.
    uint32_t block_at(uint32_t bx, uint32_t by) const { return by * static_cast<uint32_t>(columns) + bx; }

    static constexpr int kSide = 16;

private:
    struct Block
    {
        double share;
        bool uniform;
    };

    // Cells have no negative coordinates, so the division is a shift.
    size_t index(int x, int y) const
    {
        return static_cast<size_t>(static_cast<unsigned>(y) / kSide) * columns
            + static_cast<unsigned>(x) / kSide;
    }
    const Block &block(int x, int y) const { return blocks[index(x, y)]; }

    // The least number whose u is not below t (2^32 when none is).
    static uint64_t first_number_not_below(float t)
    {
        uint64_t low = 0, high = uint64_t(1) << 32;
        while (low < high) {
            const uint64_t middle = low + (high - low) / 2;
            if (unit_of(static_cast<uint32_t>(middle)) < t)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    int columns;
    std::vector<Block> blocks;
    std::vector<uint64_t> limits;  // of each block, for beaten_by_number_at
    std::vector<uint64_t> column_limits;  // the largest of each block column
    double column_pass_share = 1.0;
};

// The standard 32-bit Mersenne twister: the numbers of std::mt19937 seeded
// alike, made a block at a time in branch-free loops the compiler turns into
// vector code. Seeding spends much of its time drawing.
class BlockTwister
{
public:
    explicit BlockTwister(uint32_t seed)
    {
        state[0] = seed;
        for (uint32_t i = 1; i < kSize; ++i)
            state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
    }

    static constexpr uint32_t kSize = 624;

    // The engine's next kSize numbers.
    const std::array<uint32_t, kSize> &whole_block()
    {
        refill();
        return block;
    }

private:
    static constexpr uint32_t kShift = 397;

    static uint32_t twisted(uint32_t word, uint32_t following, uint32_t far)
    {
        const uint32_t y = (word & 0x80000000u) | (following & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }

    void refill()
    {
        if (support::has_wide_vectors())
            refill_wide();
        else
            refill_words();
    }

    // The same loops, which the compiler turns into vector code eight words
    // at a time.
    RV_WIDE_VECTORS void refill_wide() { refill_words(); }

    [[gnu::always_inline]] void refill_words()
    {
        for (uint32_t k = 0; k < kSize - kShift; ++k)
            state[k] = twisted(state[k], state[k + 1], state[k + kShift]);
        for (uint32_t k = kSize - kShift; k < kSize - 1; ++k)
            state[k] = twisted(state[k], state[k + 1], state[k + kShift - kSize]);
        state[kSize - 1] = twisted(state[kSize - 1], state[0], state[kShift - 1]);
        for (uint32_t k = 0; k < kSize; ++k) {
            uint32_t y = state[k];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680u;
            y ^= (y << 15) & 0xefc60000u;
            y ^= y >> 18;
            block[k] = y;
        }
    }

    std::array<uint32_t, kSize> state {};
    std::array<uint32_t, kSize> block {};
};

// What a draw is tested against: the largest density m of the map (1 when
// none is positive) and its blocks' shares of it.
struct SamplingMap
{
    explicit SamplingMap(const cv::Mat &density)
        : m(largest_or_one(density))
        , blocks(density, m)
        , share(m)
    { }

    static double largest_or_one(const cv::Mat &density)
    {
        double largest = 0.0;
        cv::minMaxLoc(density, nullptr, &largest);
        return largest <= 0.0 ? 1.0 : largest;
    }

    double m;
    BlockShares blocks;
    ShareTest share;
};

// Up to `count` seeds drawn in proportion to the density: each attempt draws
// x, y and a threshold u, and keeps (x, y) when the cell's share of the
// largest density beats u.
template <class Engine>
std::vector<cv::Point2f> sample_by_rejection(const cv::Mat &density, int count, Engine &engine)
{
    std::vector<cv::Point2f> seeds;
    if (density.empty() || count <= 0)
        return seeds;
    seeds.reserve(static_cast<size_t>(count));
    const SamplingMap map(density);
    const int w = density.cols;
    const int h = density.rows;
    std::uniform_real_distribution<float> along_x(0.0f, static_cast<float>(w));
    std::uniform_real_distribution<float> along_y(0.0f, static_cast<float>(h));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int64_t attempts = static_cast<int64_t>(count) * 1000;
    for (int64_t a = 0; a < attempts && static_cast<int>(seeds.size()) < count; ++a) {
        const float x = along_x(engine);
        const float y = along_y(engine);
        const int cx = std::clamp(static_cast<int>(x), 0, w - 1);
        const int cy = std::clamp(static_cast<int>(y), 0, h - 1);
        const float u = unit(engine);
        // Most draws are turned down by their block's largest density alone,
        // without reaching into the whole map.
        if (map.blocks.at(cx, cy) > u && map.share.beats(density.at<float>(cy, cx), u))
            seeds.emplace_back(x, y);
    }
    return seeds;
}

// Which block of cells (BlockShares::kSide long) along one side of the map a
// coordinate made of one of the engine's numbers falls in. The coordinate
// grows with the number, so all numbers with the same top bits fall in one
// block, bar the few ranges across a block's edge: those are marked kMixed,
// and their block comes from the coordinate itself.
class AxisBlocks
{
public:
    static constexpr uint32_t kMixed = 0xffffffffu;

    explicit AxisBlocks(int cells)
        : length(static_cast<float>(cells))
        , last(cells - 1)
        , table(size_t(1) << kTopBits)
    {
        constexpr uint32_t kLowMask = (uint32_t(1) << (32 - kTopBits)) - 1;
        for (size_t top = 0; top < table.size(); ++top) {
            const uint32_t first = static_cast<uint32_t>(top) << (32 - kTopBits);
            const uint32_t block = block_of(first);
            table[top] = block == block_of(first | kLowMask) ? block : kMixed;
        }
    }

    int cell_of(float coordinate) const { return std::clamp(static_cast<int>(coordinate), 0, last); }
    uint32_t block_of(uint32_t n) const
    {
        return static_cast<uint32_t>(cell_of(coordinate_of(n, length))) / BlockShares::kSide;
    }
    // The block, or kMixed.
    uint32_t quick_block_of(uint32_t n) const { return table[n >> (32 - kTopBits)]; }

private:
    static constexpr int kTopBits = 12;

    float length;
    int last;
    std::vector<uint32_t> table;
};

// The same attempts drawn a block of the engine at a time, and each attempt
// first put to its block's test on the engine's numbers alone, which give the
// block and, against a limit, the test's outcome: only the few that pass are
// made into floats (as the standard distribution makes them) for the cell's
// own test. A block holds the three draws of a whole number of attempts; the
// numbers of a block after the last attempt go unused.
std::vector<cv::Point2f> sample_by_rejection(const cv::Mat &density, int count, BlockTwister &engine)
{
    std::vector<cv::Point2f> seeds;
    if (density.empty() || count <= 0)
        return seeds;
    seeds.reserve(static_cast<size_t>(count));
    const SamplingMap map(density);
    const BlockShares &blocks = map.blocks;
    const int w = density.cols;
    const int h = density.rows;
    const auto width = static_cast<float>(w);
    const auto height = static_cast<float>(h);
    const AxisBlocks along_x(w), along_y(h);
    constexpr uint32_t kAttemptsPerBlock = BlockTwister::kSize / 3;
    static_assert(BlockTwister::kSize % 3 == 0);
    // The attempts that passed their block column's test and their block's,
    // and the coordinates of the latter.
    std::array<uint32_t, kAttemptsPerBlock> passed_at {}, candidate_at {};
    const bool sparse = blocks.column_share() < 0.5;
    std::array<float, kAttemptsPerBlock> xs {}, ys {};
    std::array<int, kAttemptsPerBlock> cxs {}, cys {};
    const int64_t attempts = static_cast<int64_t>(count) * 1000;
    for (int64_t a = 0; a < attempts && static_cast<int>(seeds.size()) < count; a += kAttemptsPerBlock) {
        const std::array<uint32_t, BlockTwister::kSize> &numbers = engine.whole_block();
        const auto in_block = static_cast<uint32_t>(std::min<int64_t>(kAttemptsPerBlock, attempts - a));
        // Most draws fail their block's test: the block's test for all of
        // them first, then the cells of those that passed. On a sparse map
        // most already fail at the largest limit of their block column, a
        // short table: only those that pass it go on to their block's.
        uint32_t candidates = 0;
        if (sparse) {
            for (uint32_t j = 0; j < in_block; ++j) {
                const uint32_t nx = numbers[3 * j];
                uint32_t bx = along_x.quick_block_of(nx);
                if (bx == AxisBlocks::kMixed)
                    bx = along_x.block_of(nx);
                candidate_at[candidates] = j;
                candidates += blocks.may_beat_column(bx, numbers[3 * j + 2]) ? 1 : 0;
            }
        }
        const uint32_t tested = sparse ? candidates : in_block;
        uint32_t passed = 0;
        for (uint32_t c = 0; c < tested; ++c) {
            const uint32_t j = sparse ? candidate_at[c] : c;
            const uint32_t nx = numbers[3 * j], ny = numbers[3 * j + 1];
            uint32_t bx = along_x.quick_block_of(nx), by = along_y.quick_block_of(ny);
            if (bx == AxisBlocks::kMixed)
                bx = along_x.block_of(nx);
            if (by == AxisBlocks::kMixed)
                by = along_y.block_of(ny);
            passed_at[passed] = j;
            passed += blocks.beaten_by_number_at(blocks.block_at(bx, by), numbers[3 * j + 2]) ? 1 : 0;
        }
        // The cells lie anywhere in the map: ask for them all before the
        // first is read, so that their fetches overlap.
        for (uint32_t p = 0; p < passed; ++p) {
            const uint32_t j = passed_at[p];
            xs[p] = coordinate_of(numbers[3 * j], width);
            ys[p] = coordinate_of(numbers[3 * j + 1], height);
            cxs[p] = along_x.cell_of(xs[p]);
            cys[p] = along_y.cell_of(ys[p]);
            __builtin_prefetch(density.ptr<float>(cys[p]) + cxs[p]);
        }
        for (uint32_t p = 0; p < passed && static_cast<int>(seeds.size()) < count; ++p) {
            const float u = unit_of(numbers[3 * passed_at[p] + 2]);
            // In a block of one value the cell's own test is the block's.
            if (blocks.uniform(cxs[p], cys[p]) || map.share.beats(density.at<float>(cys[p], cxs[p]), u))
                seeds.emplace_back(xs[p], ys[p]);
        }
    }
    return seeds;
}

}  // namespace

std::vector<cv::Point2f> keep_spaced(const std::vector<cv::Point2f> &seeds, float min_spacing)
{
    const float limit = min_spacing * min_spacing;
    const auto clear_of = [limit](const cv::Point2f &s, const cv::Point2f &k) {
        const float dx = s.x - k.x;
        const float dy = s.y - k.y;
        return dx * dx + dy * dy >= limit;
    };
    std::vector<cv::Point2f> kept;
    kept.reserve(seeds.size());
    // Kept seeds by cells a little wider than the spacing, so that rounding of
    // the distance can't hide a close one; without finite positions or
    // spacing, every kept seed is compared.
    const double cell = static_cast<double>(std::abs(min_spacing)) * 1.001 + 1e-6;
    const auto placeable
        = [cell](const cv::Point2f &s) { return std::abs(s.x / cell) < 1e15 && std::abs(s.y / cell) < 1e15; };
    if (!std::isfinite(limit) || !std::all_of(seeds.begin(), seeds.end(), placeable)) {
        for (const cv::Point2f &s : seeds)
            if (std::all_of(kept.begin(), kept.end(), [&](const cv::Point2f &k) { return clear_of(s, k); }))
                kept.push_back(s);
        return kept;
    }
    std::unordered_map<int64_t, std::vector<cv::Point2f>> cells;
    const auto cell_of = [cell](float v) { return static_cast<int64_t>(std::floor(v / cell)); };
    const auto key = [](int64_t x, int64_t y) { return x * 1000003 + y; };
    for (const cv::Point2f &s : seeds) {
        const int64_t cx = cell_of(s.x), cy = cell_of(s.y);
        bool clear = true;
        for (int64_t y = cy - 1; y <= cy + 1 && clear; ++y) {
            for (int64_t x = cx - 1; x <= cx + 1 && clear; ++x) {
                const auto it = cells.find(key(x, y));
                if (it != cells.end())
                    clear = std::all_of(it->second.begin(), it->second.end(),
                        [&](const cv::Point2f &k) { return clear_of(s, k); });
            }
        }
        if (!clear)
            continue;
        kept.push_back(s);
        cells[key(cx, cy)].push_back(s);
    }
    return kept;
}

int SpatialGrid::col_of(float x) const
{
    return std::clamp(static_cast<int>(x / cell_size), 0, grid_cols - 1);
}

int SpatialGrid::row_of(float y) const
{
    return std::clamp(static_cast<int>(y / cell_size), 0, grid_rows - 1);
}

void SpatialGrid::build(const std::vector<cv::Point2f> &points, int width, int height)
{
    cells.clear();
    if (points.empty()) {
        cell_size = 1.0f;
        grid_cols = 1;
        grid_rows = 1;
        return;
    }
    const float area = static_cast<float>(width) * static_cast<float>(height);
    cell_size = std::max(8.0f, 2.0f * std::sqrt(area / static_cast<float>(points.size())));
    grid_cols = std::max(1, static_cast<int>(std::ceil(static_cast<float>(width) / cell_size)));
    grid_rows = std::max(1, static_cast<int>(std::ceil(static_cast<float>(height) / cell_size)));
    cells.resize(static_cast<size_t>(grid_cols) * grid_rows);
    for (size_t i = 0; i < points.size(); ++i)
        cells[static_cast<size_t>(col_of(points[i].x) + grid_cols * row_of(points[i].y))].push_back(
            static_cast<int>(i));
}

std::vector<cv::Point2f> WeightedVoronoi::initial_seeds_rejection_sampling(
    const cv::Mat &density, int count, std::mt19937 &engine)
{
    return sample_by_rejection(density, count, engine);
}

cv::Mat WeightedVoronoi::compute_diagram(const std::vector<cv::Point2f> &seeds, int width, int height)
{
    cv::Mat labels(std::max(height, 0), std::max(width, 0), CV_32SC1);
    label_pixels(seeds, labels);
    return labels;
}

float WeightedVoronoi::lloyd_step(std::vector<cv::Point2f> &seeds, const cv::Mat &density)
{
    if (seeds.empty() || density.empty())
        return 0.0f;
    cv::Mat labels(density.size(), CV_32SC1);
    return lloyd_step_reuse(seeds, density, labels);
}

float WeightedVoronoi::lloyd_step_reuse(
    std::vector<cv::Point2f> &seeds, const cv::Mat &density, cv::Mat &labels)
{
    return relax_into(seeds, density, labels);
}

void WeightedVoronoi::apply_edge_barriers(cv::Mat &density, const cv::Mat &edge_map, float strength)
{
    if (density.empty() || edge_map.empty())
        return;
    if (density.size() != edge_map.size()) {
        complain("Edge map dimensions mismatch");
        return;
    }
    for (int y = 0; y < density.rows; ++y) {
        float *d = density.ptr<float>(y);
        const float *e = edge_map.ptr<float>(y);
        for (int x = 0; x < density.cols; ++x)
            d[x] = std::min(1.0f, d[x] + e[x] * strength);
    }
}

WeightedVoronoiResult WeightedVoronoi::generate_seeds(
    const cv::Mat &density, int count, const WeightedVoronoiConfig &config, uint32_t random_seed)
{
    WeightedVoronoiResult result;
    if (count < 1 || density.empty()) {
        complain("Invalid input");
        return result;
    }
    say("Generating " + rv::base::formatInteger(count) + " seeds (" + size_text(density) + ")");
    BlockTwister engine(random_seed);
    result.seeds = sample_by_rejection(density, count, engine);
    if (result.seeds.empty()) {
        complain("Failed to generate initial seeds");
        return result;
    }
    say("  Initial: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size())) + " seeds");
    // The seeds' number, and with it the grid's cells, stays for all steps.
    GridLayout layout(result.seeds, density.cols, density.rows, &density);
    for (int j = 1; j <= config.max_iterations; ++j) {
        const float movement = relax(result.seeds, density, layout);
        result.iterations = j;
        result.final_movement = movement;
        if (movement < config.convergence_threshold) {
            result.converged = true;
            say("  Converged after " + rv::base::formatInteger(j)
                + " iterations (max movement: " + rv::base::formatGeneral(6, movement) + ")");
            break;
        }
        if (j % 10 == 0)
            say("  Iteration " + rv::base::formatInteger(j)
                + ": max movement = " + rv::base::formatGeneral(6, movement));
    }
    if (!result.converged)
        report_stopped(config, result);
    if (config.min_spacing > 0.0f) {
        std::vector<cv::Point2f> kept = keep_spaced(result.seeds, config.min_spacing);
        if (kept.size() < result.seeds.size()) {
            say("  Filtered: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size())) + " -> "
                + rv::base::formatInteger(static_cast<int64_t>(kept.size())) + " seeds");
            result.seeds = std::move(kept);
        }
    }
    say("  Final: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size())) + " seeds");
    return result;
}

WeightedVoronoiResult WeightedVoronoi::generate_seeds_with_separate_barriers(const cv::Mat &seed_density,
    const cv::Mat &barrier_density, int count, const WeightedVoronoiConfig &config, uint32_t random_seed)
{
    WeightedVoronoiResult result;
    if (seed_density.empty() || barrier_density.empty() || count < 1) {
        complain("Invalid input to generate_seeds_with_separate_barriers");
        return result;
    }
    if (seed_density.size() != barrier_density.size()) {
        complain("Seed and barrier density dimensions mismatch");
        return result;
    }
    say("Generating " + rv::base::formatInteger(count) + " seeds with separate barriers ("
        + size_text(seed_density) + ")");
    report_density("Seed", seed_density);
    report_density("Barrier", barrier_density);
    report_coverage("Seed", seed_density);
    report_coverage("Barrier", barrier_density);

    BlockTwister engine(random_seed);
    result.seeds = sample_by_rejection(seed_density, count, engine);
    if (result.seeds.empty()) {
        complain("Failed to generate initial seeds from seed_density");
        return result;
    }
    say("  Initial seeds: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size()))
        + " (targeting " + rv::base::formatInteger(count) + ")");
    say("  Starting Lloyd relaxation with barrier density...");
    GridLayout layout(result.seeds, barrier_density.cols, barrier_density.rows, &barrier_density);
    for (int c = 1; c <= config.max_iterations; ++c) {
        const float movement = relax(result.seeds, barrier_density, layout);
        result.iterations = c;
        result.final_movement = movement;
        if (c <= 5 || c % 10 == 0)
            say("  Lloyd iteration " + rv::base::formatInteger(c)
                + ": max movement = " + rv::base::formatGeneral(6, movement) + " px");
        if (config.convergence_threshold > movement) {
            result.converged = true;
            say("  Converged after " + rv::base::formatInteger(c)
                + " iterations (max movement: " + rv::base::formatGeneral(6, movement) + " < threshold "
                + rv::base::formatGeneral(6, config.convergence_threshold) + ")");
            break;
        }
    }
    if (!result.converged)
        report_stopped(config, result);
    if (config.min_spacing > 0.0f) {
        std::vector<cv::Point2f> kept = keep_spaced(result.seeds, config.min_spacing);
        if (kept.size() < result.seeds.size()) {
            say("  Spacing filter: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size()))
                + " -> " + rv::base::formatInteger(static_cast<int64_t>(kept.size()))
                + " seeds (min spacing: " + rv::base::formatGeneral(6, config.min_spacing) + " px)");
            result.seeds = std::move(kept);
        }
    }
    say("  Final: " + rv::base::formatInteger(static_cast<int64_t>(result.seeds.size())) + " seeds");
    return result;
}

}  // namespace tracewright::image
