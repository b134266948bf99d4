/*
 * Turns a colour grid into a stipple drawing. Construction prepares what later lookups read: the
 * grid size, the palette, the quantized grid and a brightness map. generate then draws random
 * candidates, keeps those that respect a brightness-dependent spacing, moves the dots to the
 * weighted centres of their Voronoi cells and hands them to generateSVG. The steps share stipples_
 * and must run in that order. One random engine feeds both the candidates and their shuffle, so
 * the number and order of draws shape the result.
 */
#include "tracewright/stippling/StippleGenerator.h"

#include "base/Luminance.h"
#include "console/Console.h"
#include "stippling/StippleSearch.h"
#include "tracewright/image/PaletteManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracewright::stippling {

namespace {

using image::PaletteManager;

void progress(const std::string &text)
{
    console::write_out("\u2699\ufe0f " + text);
}

void failure(const std::string &text)
{
    console::write_out("\u274c " + text);
}

std::string text(int64_t value)
{
    return std::to_string(value);
}

// Alpha plays no part. The division brings the luminance of 0 to 255 channels down to the 0 to 1
// scale that the spacing, size and weight formulas expect.
double brightnessOf(const Color &color)
{
    return rv::base::luminance<double>(color.r, color.g, color.b) / 255.0;
}

// The standard library throws from the constructor if the random device can't be opened, and the
// exception then leaves the generator's constructor too.
uint32_t deviceSeed()
{
    std::random_device device("/dev/urandom");
    return device();
}

}  // namespace

// Seeds from the system, so two generators over the same grid give different drawings. Pass a seed
// to the other constructor for a repeatable one.
StippleGenerator::StippleGenerator(const ColorGrid &grid, const StippleOptions &options)
    : StippleGenerator(grid, options, deviceSeed())
{ }

StippleGenerator::StippleGenerator(const ColorGrid &grid, const StippleOptions &options, uint32_t seed)
    : color_grid_(grid)
    , options_(options)
    , rng_(seed)
{
    initialize();
}

void StippleGenerator::initialize()
{
    progress(
        "[CONSTRUCTOR] ColorGrid dimensions: " + text(static_cast<int64_t>(color_grid_.size())) + " rows");
    if (!color_grid_.empty())
        progress("[CONSTRUCTOR] First row has " + text(static_cast<int64_t>(color_grid_.front().size()))
            + " columns");
    // The first row sets the width for the whole grid, so no later row may be shorter: the
    // brightness loop below reads that many columns from each. An empty grid gives 0 by 0, which
    // generate turns down.
    grid_width_ = color_grid_.empty() ? 0 : static_cast<int>(color_grid_.front().size());
    grid_height_ = static_cast<int>(color_grid_.size());
    // One grid cell is one image unit, which is why the coordinate conversions further down change
    // nothing.
    image_width_ = grid_width_;
    image_height_ = grid_height_;
    progress("[CONSTRUCTOR] Calculated grid_width_: " + text(grid_width_)
        + ", grid_height_: " + text(grid_height_));
    progress("[CONSTRUCTOR] Image dimensions: " + text(image_width_) + " x " + text(image_height_));

    initializePalette();

    brightness_map_.assign(static_cast<std::size_t>(grid_height_), std::vector<double>(grid_width_));
    for (int y = 0; y < grid_height_; ++y)
        for (int x = 0; x < grid_width_; ++x)
            brightness_map_[y][x] = brightnessOf(color_grid_[y][x]);
}

// Decides what quantized_grid_ holds. With dithering it contains the dithered colours, which
// getQuantizedColorAt reads as they are; without, it is the source grid and the nearest palette
// colour is looked up for each query.
void StippleGenerator::initializePalette()
{
    progress("[PALETTE] Initializing palette system...");
    progress("[PALETTE] Palette source: " + text(static_cast<int32_t>(options_.palette_source))
        + ", size: " + text(options_.palette_size));
    palette_ = PaletteManager::getPalette(options_.palette_source, options_.palette_size, &color_grid_);
    progress("[PALETTE] Generated palette with " + text(static_cast<int64_t>(palette_.size())) + " colors");
    if (options_.use_dithering && !color_grid_.empty()) {
        progress("[PALETTE] Applying Floyd-Steinberg dithering...");
        quantized_grid_ = PaletteManager::applyFloydSteinbergDithering(color_grid_, palette_);
        progress("[PALETTE] Dithering complete");
    } else {
        progress("[PALETTE] Skipping dithering, using direct quantization");
        quantized_grid_ = color_grid_;
    }
}

// The size check has to come first, because cellOf needs at least one row and one column to give a
// valid index. The stipples are rebuilt on each call while the random engine carries on, so a
// second call gives another layout.
std::string StippleGenerator::generate()
{
    progress("[STIPPLE GEN] Starting generate() method");
    progress("[STIPPLE GEN] Grid dimensions: " + text(grid_width_) + " x " + text(grid_height_));
    progress("[STIPPLE GEN] Target stipple count: " + text(options_.num_stipples));
    if (grid_width_ <= 0 || grid_height_ <= 0) {
        failure("[STIPPLE GEN] Invalid grid dimensions: " + text(grid_width_) + " x " + text(grid_height_));
        return "";
    }
    progress("[STIPPLE GEN] Step 1: Initializing stipples...");
    initializeStipples();
    progress("[STIPPLE GEN] Initialized " + text(static_cast<int64_t>(stipples_.size())) + " stipples");
    progress("[STIPPLE GEN] Step 2: Relaxing stipples (" + text(options_.relaxation_iterations)
        + " iterations)...");
    relaxStipples();
    progress("[STIPPLE GEN] Relaxation complete");
    progress("[STIPPLE GEN] Step 3: Generating SVG...");
    std::string svg = generateSVG();
    progress("[STIPPLE GEN] Generated SVG with " + text(static_cast<int64_t>(svg.size())) + " characters");
    return svg;
}

// Maps any point to an existing cell, so the lookups below need no bounds check. With a width of
// 10, 2.5 goes to column 3, 9.6 rounds to 10 and is limited to 9, and -4 goes to 0. NaN passes
// through min and max unchanged and is caught before the cast, which would be undefined for it.
std::pair<int, int> StippleGenerator::cellOf(const Point &point) const
{
    // Halves away from zero, then the upper bound, then the lower one.
    const auto clamp = [](double value, int size) {
        const double rounded = std::round(value);
        double limited = std::min(rounded, static_cast<double>(size - 1));
        limited = std::max(limited, 0.0);
        return std::isnan(limited) ? 0 : static_cast<int>(limited);
    };
    return {clamp(point.x, grid_width_), clamp(point.y, grid_height_)};
}

double StippleGenerator::getBrightnessAt(const Point &point) const
{
    const auto [x, y] = cellOf(point);
    return brightness_map_[y][x];
}

Color StippleGenerator::getColorAt(const Point &point) const
{
    const auto [x, y] = cellOf(point);
    return color_grid_[y][x];
}

Color StippleGenerator::getQuantizedColorAt(const Point &point) const
{
    if (quantized_grid_.empty())
        return Color {0, 0, 0, 255};
    const auto [x, y] = cellOf(point);
    if (options_.use_dithering)
        return quantized_grid_[y][x];
    // With no palette colour to choose the dot keeps its source colour.
    return PaletteManager::findNearestColor(color_grid_[y][x], palette_);
}

// Dark places weigh more: with a density weight of 2, black counts 2.1 and white 0.1. The added
// 0.1 keeps white areas from having no weight at all. computeVoronoiCells carries the same formula
// inline, so the two must change together.
double StippleGenerator::getPixelWeight(const Point &point) const
{
    return (1.0 - getBrightnessAt(point)) * options_.density_weight + 0.1;
}

// Grows linearly from one dot size on black to two on white, times the distance factor. With a dot
// size of 1 and a factor of 1.5 that is 1.5 on black, 2.25 at half brightness and 3 on white.
// initializeStipples derives its bucket width from the white value.
double StippleGenerator::getMinimumDistance(const Point &point) const
{
    return (0.5 + 0.5 * getBrightnessAt(point)) * 2.0 * options_.min_dot_size * options_.min_distance_factor;
}

// Only the candidate's own brightness sets the spacing, not that of the accepted points, so the
// outcome depends on the order in which candidates come. A point at exactly the minimum distance
// is accepted; PointBuckets::any_closer_than must keep the same strict comparison.
bool StippleGenerator::isValidStipplePosition(const Point &point, const std::vector<Point> &accepted) const
{
    const double minimum = getMinimumDistance(point);
    for (const Point &other : accepted) {
        const double dx = point.x - other.x;
        const double dy = point.y - other.y;
        if (std::sqrt(dx * dx + dy * dy) < minimum)
            return false;
    }
    return true;
}

// The upper edges are excluded, and NaN fails the comparisons, so a bad centroid is rejected as
// well.
bool StippleGenerator::isInsideBounds(const Point &point) const
{
    return point.x >= 0.0 && point.x < image_width_ && point.y >= 0.0 && point.y < image_height_;
}

// Whole numbers are the pixel centres: column 3 is at x = 3.0, which agrees with the rounding in
// cellOf.
Point StippleGenerator::gridToImageCoords(int column, int row) const
{
    return {static_cast<double>(column), static_cast<double>(row)};
}

Point StippleGenerator::imageToGridCoords(const Point &point) const
{
    return point;
}

void StippleGenerator::generateCandidatePoints(std::vector<Point> &candidates)
{
    // Widened before the multiplication, since the product can pass 32 bits: 100000 stipples times
    // 30000 is 3000000000.
    const int64_t attempts = static_cast<int64_t>(options_.num_stipples) * options_.candidate_multiplier;
    progress("[CANDIDATES] Target candidates: " + text(attempts) + " (stipples: "
        + text(options_.num_stipples) + " * multiplier: " + text(options_.candidate_multiplier) + ")");
    progress("[CANDIDATES] Image bounds: " + text(image_width_) + " x " + text(image_height_));
    progress("[CANDIDATES] White cutoff: " + text(options_.white_cutoff));
    // A negative count throws the container's length error, as callers expect.
    candidates.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(attempts)));

    // The range ends at the last pixel centre: a width of 10 draws x from 0 up to 9. A width of 1
    // leaves 0 as the sole value.
    std::uniform_real_distribution<double> xs(0.0, image_width_ - 1.0);
    std::uniform_real_distribution<double> ys(0.0, image_height_ - 1.0);
    // With a density weight of 2 the limit is 0.8, and positions brighter than that are drawn
    // again.
    const double brightest = 1.0 - options_.density_weight / 10.0;
    for (int64_t attempt = 0; attempt < attempts; ++attempt) {
        Point point;
        // At most ten tries for each attempt; the tenth stands however bright it is, so the loop
        // also ends on an all-white image and bright areas still get a few candidates.
        for (int draw = 1; draw <= 10; ++draw) {
            point.x = xs(rng_);
            point.y = ys(rng_);
            if (draw == 10 || !(getBrightnessAt(point) > brightest))
                break;
        }
        if (!isInsideBounds(point))
            continue;
        // A cutoff of 0 turns the test off. Otherwise the cutoff is on the 0 to 255 scale and
        // itself counts as white. Rejected attempts aren't replaced, so there may be fewer
        // candidates than attempts.
        if (options_.white_cutoff != 0 && getBrightnessAt(point) * 255.0 >= options_.white_cutoff)
            continue;
        candidates.push_back(point);
    }
}

void StippleGenerator::initializeStipples()
{
    progress("[INIT] Starting stipple initialization...");
    stipples_.clear();
    stipples_.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(options_.num_stipples)));

    progress("[INIT] Generating candidate points...");
    std::vector<Point> candidates;
    generateCandidatePoints(candidates);
    progress("[INIT] Generated " + text(static_cast<int64_t>(candidates.size())) + " candidate points");
    if (candidates.empty()) {
        failure("[INIT] ERROR: No candidate points generated!");
        return;
    }
    progress("[INIT] Shuffling candidates and selecting stipples...");

    // The forward Fisher–Yates shuffle, drawn from the generator's own engine.
    const std::size_t count = candidates.size();
    // Selection below is greedy in list order, so this order decides which of two crowded
    // candidates survives. The offset runs over the part not yet settled: with 4 candidates it is
    // 0 to 3 at the first step and 0 to 1 at the third.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::uniform_int_distribution<std::size_t> pick(0, count - 1 - i);
        const std::size_t j = pick(rng_);
        if (j != 0)
            std::swap(candidates[i], candidates[i + j]);
    }

    // The spacing never exceeds twice the dot size on white: buckets that wide
    // need only the neighbouring ones searched.
    const double widest = 2.0 * options_.min_dot_size * options_.min_distance_factor;
    const double area = static_cast<double>(image_width_) * image_height_;
    // The second value is the side of the square each stipple would have to itself: 100 by 100
    // with 400 stipples gives 5. It stops tiny dots from producing a huge number of buckets, and
    // the inner maximum avoids a division by zero.
    const double cell = std::max(widest, std::sqrt(area / std::max(1, options_.num_stipples)));
    detail::PointBuckets buckets(image_width_, image_height_, cell);
    const bool exhaustive = detail::exhaustive_search();
    std::vector<Point> accepted;
    // The target counts accepted positions, white ones included, so stipples_ can end up shorter
    // than num_stipples.
    const std::size_t target = static_cast<std::size_t>(std::max(0, options_.num_stipples));
    for (const Point &candidate : candidates) {
        if (accepted.size() >= target)
            break;
        // Both searches must give the same answer. The buckets stay empty during an exhaustive run
        // because nothing reads them then.
        const bool valid = exhaustive ? isValidStipplePosition(candidate, accepted)
                                      : !buckets.any_closer_than(candidate, getMinimumDistance(candidate));
        if (!valid)
            continue;
        accepted.push_back(candidate);
        if (!exhaustive)
            buckets.add(candidate);
        // A white position makes no dot but keeps its neighbours away.
        const Color color = getQuantizedColorAt(candidate);
        if (PaletteManager::isWhiteColor(color))
            continue;
        const double brightness = getBrightnessAt(candidate);
        // Darker dots are larger: with a minimum of 0.5 and a range of 2, a brightness of 0.25
        // gives 0.75 × 2 + 0.5 = 2.
        stipples_.push_back({candidate, (1.0 - brightness) * options_.dot_size_range + options_.min_dot_size,
            color, brightness});
    }
}

// Gives each pixel to its nearest stipple and adds it to that stipple's cell, with ties going to
// the lowest index. The cells accumulate, so the caller must pass fresh ones, one for each
// stipple.
void StippleGenerator::computeVoronoiCells(std::vector<VoronoiCell> &cells) const
{
    const bool exhaustive = detail::exhaustive_search();
    std::vector<Point> sites;
    sites.reserve(stipples_.size());
    for (const Stipple &stipple : stipples_)
        sites.push_back(stipple.position);
    // The bucketed search settles every pixel first; the cells are then
    // filled in pixel order all the same, since their running means depend on it.
    std::vector<int> nearestOfPixel;
    if (!exhaustive) {
        // Aims at about one site per bucket. The lower limit of 1 matters: nearest_for_pixels
        // derives its block step from the cell size and needs at least 1.
        const double area = static_cast<double>(image_width_) * image_height_;
        detail::PointBuckets buckets(image_width_, image_height_,
            std::max(1.0, std::sqrt(area / std::max<std::size_t>(1, sites.size()))));
        buckets.assign(sites);
        buckets.nearest_for_pixels(image_width_, image_height_, nearestOfPixel);
    }

    for (int row = 0; row < image_height_; ++row) {
        for (int column = 0; column < image_width_; ++column) {
            const Point pixel = gridToImageCoords(column, row);
            int nearest = -1;
            if (exhaustive) {
                double bestSquared = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < sites.size(); ++i) {
                    const double dx = pixel.x - sites[i].x;
                    const double dy = pixel.y - sites[i].y;
                    const double squared = dx * dx + dy * dy;
                    if (squared < bestSquared) {
                        bestSquared = squared;
                        nearest = static_cast<int>(i);
                    }
                }
            } else {
                nearest = nearestOfPixel[static_cast<std::size_t>(row) * image_width_ + column];
            }
            // Without any site the index stays -1, and the pixel belongs to no cell.
            if (nearest < 0 || static_cast<std::size_t>(nearest) >= cells.size())
                continue;
            VoronoiCell &cell = cells[static_cast<std::size_t>(nearest)];
            const double weight = (1.0 - brightness_map_[row][column]) * options_.density_weight + 0.1;
            // Running weighted mean: weight 1 at x = 0 followed by weight 3 at x = 4 gives (1 × 0
            // + 3 × 4) / 4 = 3. For the first pixel the old weight is 0, so the centroid becomes
            // that pixel.
            const double total = cell.total_weight + weight;
            cell.centroid.x = (cell.total_weight * cell.centroid.x + weight * pixel.x) / total;
            cell.centroid.y = (cell.total_weight * cell.centroid.y + weight * pixel.y) / total;
            cell.total_weight = total;
            ++cell.pixel_count;
        }
    }
}

// Lloyd's relaxation with brightness weights, which pulls dots towards dark areas. The cells are
// computed for all stipples before any of them moves, so each iteration works from one consistent
// set of positions. The minimum spacing isn't checked again.
void StippleGenerator::relaxStipples()
{
    for (int iteration = 0; iteration < options_.relaxation_iterations; ++iteration) {
        std::vector<VoronoiCell> cells(stipples_.size());
        computeVoronoiCells(cells);
        for (std::size_t i = 0; i < stipples_.size(); ++i) {
            const VoronoiCell &cell = cells[i];
            // A stipple can own no pixels, for example when a lower-indexed one sits at the same
            // position and wins all ties. It then stays where it is.
            if (cell.pixel_count <= 0 || !isInsideBounds(cell.centroid))
                continue;
            Stipple &stipple = stipples_[i];
            // Brightness and size are derived from the position, so they have to be refreshed
            // together with it.
            stipple.position = cell.centroid;
            stipple.brightness = getBrightnessAt(cell.centroid);
            stipple.color = getColorAt(cell.centroid);
            stipple.size = (1.0 - stipple.brightness) * options_.dot_size_range + options_.min_dot_size;
        }
    }
}

// Greedy tour: starts at stipple 0 and goes on to the nearest unvisited one, which is quick to
// write down but not the shortest path, and takes quadratic time. Stipples at x = 0, 5, 2, 9 give
// the order 0, 2, 1, 3. The result holds each index once.
std::vector<int> StippleGenerator::solveTSP() const
{
    const std::size_t count = stipples_.size();
    if (count == 0)
        return {};
    std::vector<int> order {0};
    order.reserve(count);
    std::vector<bool> visited(count, false);
    visited[0] = true;
    std::size_t current = 0;
    for (std::size_t step = 1; step < count; ++step) {
        const Point &here = stipples_[current].position;
        std::size_t best = count;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < count; ++i) {
            if (visited[i])
                continue;
            const double dx = stipples_[i].position.x - here.x;
            const double dy = stipples_[i].position.y - here.y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // The first unvisited stipple is taken whatever its distance, so best is a valid index
            // even if a distance is NaN or infinite. Later ones must be strictly closer, so ties
            // go to the lower index.
            if (best == count || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        visited[best] = true;
        order.push_back(static_cast<int>(best));
        current = best;
    }
    return order;
}

}  // namespace tracewright::stippling
