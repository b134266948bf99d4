/*
 * Tidies pictures made of flat colours by treating each 4-connected patch of one RGB value as a
 * region. find_color_regions lists the regions by flood fill; the removal, merging and palette
 * steps decide by region and repaint its pixel indices, while the morphological and gap steps
 * examine a square window around each pixel. Each pass reads its input and writes to a copy, so
 * pixels already changed do not affect later decisions. clean_regions_topological chains the
 * passes in a fixed order. The cleanup passes return a picture that valid refuses unchanged.
 */
#include "tracewright/image/IndexedRegionCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "base/Luminance.h"
#include "tracewright/color/ColorSpaceUtils.h"

namespace tracewright {

namespace {

// Puts red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha is dropped. RGB(255, 128,
// 0) becomes 0xFF8000.
uint32_t packed(const Color &c)
{
    return (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
}

Color unpacked(uint32_t rgb)
{
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}

bool same_rgb(const Color &a, const Color &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool valid(const Image &image)
{
    // The sides are widened before multiplying, as an int product could overflow. Extra pixels at
    // the end are accepted.
    return image.width > 0 && image.height > 0
        && image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// Counts by packed colour; an ordered map so that ties go to the lowest
// packed colour, which keeps results independent of hashing.
class ColorTally
{
public:
    void add(const Color &c)
    {
        ++counts_[packed(c)];
        ++total_;
    }
    bool empty() const { return counts_.empty(); }
    int total() const { return total_; }
    // The most frequent colour and its count; the lowest packed one on ties.
    std::pair<uint32_t, int> top() const
    {
        std::pair<uint32_t, int> best {0, 0};
        for (const auto &[rgb, count] : counts_) {
            // Keys come in ascending order, so the strict comparison keeps the lowest colour on
            // ties. An empty tally yields {0, 0}, black with count 0, which callers have to tell
            // apart.
            if (count > best.second)
                best = {rgb, count};
        }
        return best;
    }

private:
    std::map<uint32_t, int> counts_;
    int total_ = 0;
};

constexpr int kDx[4] = {0, 1, 0, -1};  // up, right, down, left
constexpr int kDy[4] = {-1, 0, 1, 0};

// Gives the region the colour most of its differing 4-neighbours in the input
// carry; a region without such neighbours stays.
void dissolve(const RegionInfo &region, const Image &input, Image &output)
{
    ColorTally tally;
    for (int index : region.pixels) {
        const int x = index % input.width, y = index / input.width;
        for (int k = 0; k < 4; ++k) {
            const int nx = x + kDx[k], ny = y + kDy[k];
            if (nx < 0 || ny < 0 || nx >= input.width || ny >= input.height)
                continue;
            const Color &neighbour = input.pixels[static_cast<size_t>(ny) * input.width + nx];
            // A neighbour pixel is counted once for each side it shares with the region, so the
            // colour with the longest common edge wins: 3 red sides against 2 blue ones give red.
            if (!same_rgb(neighbour, region.color))
                tally.add(neighbour);
        }
    }
    // Without this check a region filling the whole picture would turn black.
    if (tally.empty())
        return;
    const Color colour = unpacked(tally.top().first);
    for (int index : region.pixels)
        output.pixels[index] = colour;
}

// Regions and votes come from the unmodified picture, so the result does not depend on the order
// in which regions are dissolved.
template <typename Predicate> Image dissolve_where(const Image &image, Predicate predicate)
{
    Image output = image;
    if (!valid(image))
        return output;
    for (const RegionInfo &region : find_color_regions(image)) {
        if (predicate(region))
            dissolve(region, image, output);
    }
    return output;
}

// Gives each pixel the most frequent colour in its window of 2d + 1 pixels a side, clipped at the
// picture's edges. The centre is counted too, so the tally is never empty; with d = 0 the colours
// stay and alpha becomes 255.
Image dilate_pass(const Image &in, int d)
{
    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            ColorTally tally;
            for (int wy = std::max(0, y - d); wy <= std::min(in.height - 1, y + d); ++wy)
                for (int wx = std::max(0, x - d); wx <= std::min(in.width - 1, x + d); ++wx)
                    tally.add(in.pixels[static_cast<size_t>(wy) * in.width + wx]);
            out.pixels[static_cast<size_t>(y) * in.width + x] = unpacked(tally.top().first);
        }
    }
    return out;
}

// Replaces each pixel by the first differing colour in its window, searched row by row from the
// top left, so both sides of a colour boundary change. With d = 0 the window holds just the centre
// and nothing is replaced.
Image erode_pass(const Image &in, int d)
{
    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const Color &centre = in.pixels[static_cast<size_t>(y) * in.width + x];
            bool replaced = false;
            for (int wy = std::max(0, y - d); wy <= std::min(in.height - 1, y + d) && !replaced; ++wy) {
                for (int wx = std::max(0, x - d); wx <= std::min(in.width - 1, x + d); ++wx) {
                    const Color &other = in.pixels[static_cast<size_t>(wy) * in.width + wx];
                    if (!same_rgb(other, centre)) {
                        out.pixels[static_cast<size_t>(y) * in.width + x] = other;
                        replaced = true;
                        break;
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace

// Breadth-first flood fill started from each unvisited pixel in row order. Regions do not overlap,
// cover the whole picture and have an id equal to their place in the result, which
// merge_similar_regions uses for indexing. Alpha is ignored when comparing; a region's colour
// carries the alpha of its first pixel.
std::vector<RegionInfo> find_color_regions(const Image &image)
{
    std::vector<RegionInfo> regions;
    if (!valid(image))
        return regions;
    const int w = image.width, h = image.height;
    std::vector<uint8_t> visited(static_cast<size_t>(w) * h, 0);
    std::deque<std::pair<int, int>> queue;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            const size_t seed = static_cast<size_t>(sy) * w + sx;
            if (visited[seed])
                continue;
            RegionInfo region;
            region.id = static_cast<int>(regions.size());
            region.color = image.pixels[seed];
            region.min_x = region.max_x = sx;
            region.min_y = region.max_y = sy;
            visited[seed] = 1;
            queue.emplace_back(sx, sy);
            while (!queue.empty()) {
                const auto [x, y] = queue.front();
                queue.pop_front();
                region.pixels.push_back(y * w + x);
                region.min_x = std::min(region.min_x, x);
                region.max_x = std::max(region.max_x, x);
                region.min_y = std::min(region.min_y, y);
                region.max_y = std::max(region.max_y, y);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    region.touches_border = true;
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + kDx[k], ny = y + kDy[k];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const size_t n = static_cast<size_t>(ny) * w + nx;
                    if (!visited[n] && same_rgb(image.pixels[n], region.color)) {
                        // Marked when queued, not when taken out; otherwise a pixel reached from
                        // two sides would be queued and listed twice.
                        visited[n] = 1;
                        queue.emplace_back(nx, ny);
                    }
                }
            }
            region.area = static_cast<double>(region.pixels.size());
            regions.push_back(std::move(region));
        }
    }
    return regions;
}

Image remove_small_regions(const Image &image, int min_size)
{
    return dissolve_where(image, [min_size](const RegionInfo &r) { return r.area < min_size; });
}

// Measures the bounding box, not the local thickness. With min_width 3, a straight line of 10 by 1
// pixels is dissolved, while a one-pixel staircase spanning 10 by 10 stays.
Image remove_narrow_regions(const Image &image, int min_width)
{
    return dissolve_where(image, [min_width](const RegionInfo &r) {
        return r.max_x - r.min_x + 1 < min_width || r.max_y - r.min_y + 1 < min_width;
    });
}

// Each region not yet merged, in discovery order, recolours the adjacent ones whose Lab distance
// lies below threshold. Merging goes one step: for regions A, B, C in a row with both touching
// pairs close, A takes B, B is then skipped, and C keeps its colour.
Image merge_similar_regions(const Image &image, double threshold)
{
    Image output = image;
    if (!valid(image))
        return output;
    const std::vector<RegionInfo> regions = find_color_regions(image);
    // Region of every pixel, so neighbours are found without searching lists.
    std::vector<int> owner(image.pixels.size(), -1);
    for (const RegionInfo &region : regions)
        for (int index : region.pixels)
            owner[index] = region.id;

    std::vector<std::set<int>> neighbours(regions.size());
    for (const RegionInfo &region : regions) {
        for (int index : region.pixels) {
            const int x = index % image.width, y = index / image.width;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                    continue;
                const int other = owner[static_cast<size_t>(ny) * image.width + nx];
                if (other != region.id)
                    neighbours[region.id].insert(other);
            }
        }
    }

    std::vector<bool> merged(regions.size(), false);
    for (const RegionInfo &group : regions) {
        // A recoloured region must not pass on its old colour, which group.color still holds.
        if (merged[group.id])
            continue;
        double l1, a1, b1;
        ColorSpaceUtils::rgb_to_lab(group.color.r, group.color.g, group.color.b, l1, a1, b1);
        for (int id : neighbours[group.id]) {
            if (merged[id])
                continue;
            const Color &c = regions[id].color;
            double l2, a2, b2;
            ColorSpaceUtils::rgb_to_lab(c.r, c.g, c.b, l2, a2, b2);
            if (ColorSpaceUtils::delta_e_76(l1, a1, b1, l2, a2, b2) >= threshold)
                continue;
            for (int index : regions[id].pixels)
                output.pixels[index] = group.color;
            merged[id] = true;
        }
    }
    return output;
}

Image morphological_operation(const Image &image, MorphOperation operation, int kernel_size)
{
    if (!valid(image))
        return image;
    // Reach of the window to each side: kernel sizes 2 and 3 give 1, 5 gives 2, and sizes up to 1
    // give 0.
    const int d = std::max(kernel_size, 0) / 2;
    switch (operation) {
    case MorphOperation::Erode:
        return erode_pass(image, d);
    case MorphOperation::Dilate:
        return dilate_pass(image, d);
    case MorphOperation::Open:
        return dilate_pass(erode_pass(image, d), d);
    case MorphOperation::Close:
        return erode_pass(dilate_pass(image, d), d);
    }
    return image;
}

Image smooth_region_boundaries(const Image &image, int kernel_size)
{
    return morphological_operation(morphological_operation(image, MorphOperation::Open, kernel_size),
        MorphOperation::Close, kernel_size);
}

// Recolours an inner pixel when one colour holds more than 70 percent of its window, the pixel
// itself left out. With radius 1 there are 8 neighbours and 0.7 * 8 = 5.6, so 6 must agree. The
// outermost rows and columns are not changed but do vote.
Image fill_gaps(const Image &image, int radius)
{
    Image output = image;
    if (!valid(image) || image.width < 3 || image.height < 3 || radius < 0)
        return output;
    for (int y = 1; y < image.height - 1; ++y) {
        for (int x = 1; x < image.width - 1; ++x) {
            ColorTally tally;
            for (int wy = std::max(0, y - radius); wy <= std::min(image.height - 1, y + radius); ++wy) {
                for (int wx = std::max(0, x - radius); wx <= std::min(image.width - 1, x + radius); ++wx) {
                    if (wx != x || wy != y)
                        tally.add(image.pixels[static_cast<size_t>(wy) * image.width + wx]);
                }
            }
            const auto [rgb, count] = tally.top();
            // A radius of 0 leaves the tally empty; 0 > 0 is false, so the pixel stays.
            if (count > 0.7 * tally.total())
                output.pixels[static_cast<size_t>(y) * image.width + x] = unpacked(rgb);
        }
    }
    return output;
}

// Gives palette entries used by fewer than min_pixels pixels one region each, smallest regions
// first and just those below min_pixels, until entries or regions run out.
Image ensure_palette_utilization(const Image &image, const Palette &palette, int min_pixels)
{
    Image output = image;
    if (palette.colors.empty() || !valid(image))
        return output;
    std::vector<int> usage(palette.colors.size(), 0);
    for (const Color &pixel : image.pixels) {
        // The first matching entry gets the count, so a later duplicate stays at 0; colours
        // outside the palette are not counted.
        const auto entry = std::find_if(palette.colors.begin(), palette.colors.end(),
            [&pixel](const Color &c) { return same_rgb(c, pixel); });
        if (entry != palette.colors.end())
            ++usage[static_cast<size_t>(entry - palette.colors.begin())];
    }
    std::vector<size_t> under_used;
    for (size_t i = 0; i < usage.size(); ++i) {
        if (usage[i] < min_pixels)
            under_used.push_back(i);
    }
    if (under_used.empty())
        return output;

    std::vector<RegionInfo> regions = find_color_regions(image);
    // Equal areas keep their discovery order.
    std::stable_sort(regions.begin(), regions.end(),
        [](const RegionInfo &a, const RegionInfo &b) { return a.area < b.area; });
    size_t next = 0;
    for (const RegionInfo &region : regions) {
        if (next == under_used.size())
            break;
        if (region.area >= min_pixels)
            continue;
        const Color colour = palette.colors[under_used[next++]];
        for (int index : region.pixels)
            output.pixels[index] = colour;
    }
    return output;
}

// Palette filling comes last, because it recolours patches smaller than min_region_size, which
// remove_small_regions would dissolve again.
Image clean_regions_topological(
    const Image &image, const Palette &palette, const RegionProcessingConfig &config)
{
    Image result = remove_small_regions(image, config.min_region_size);
    result = remove_narrow_regions(result, config.min_region_width);
    if (config.merge_similar)
        result = merge_similar_regions(result, config.merge_threshold);
    result = morphological_operation(result, MorphOperation::Open, 3);
    result = morphological_operation(result, MorphOperation::Close, 3);
    result = fill_gaps(result, 3);
    return ensure_palette_utilization(result, palette, config.min_region_size);
}

// Sobel gradient magnitude of the luminance, as opaque grey. A straight vertical edge with a
// luminance step of 30 gives gx = 30 + 60 + 30 = 120 and gy = 0, so the pixel becomes 120 if
// threshold is below that and 0 otherwise. An invalid picture gives an empty one.
Image compute_edge_strength(const Image &image, const EdgeDetectionParams &params)
{
    Image output;
    if (!valid(image))
        return output;
    output.width = image.width;
    output.height = image.height;
    output.pixels.assign(image.pixels.size(), Color {0, 0, 0, 0});
    const int w = image.width, h = image.height;
    const auto luminance = [&](int x, int y) {
        const Color &c = image.pixels[static_cast<size_t>(y) * w + x];
        return rv::base::luminance<double>(c.r, c.g, c.b);
    };
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const double gx = (luminance(x + 1, y - 1) + 2 * luminance(x + 1, y) + luminance(x + 1, y + 1))
                - (luminance(x - 1, y - 1) + 2 * luminance(x - 1, y) + luminance(x - 1, y + 1));
            const double gy = (luminance(x - 1, y + 1) + 2 * luminance(x, y + 1) + luminance(x + 1, y + 1))
                - (luminance(x - 1, y - 1) + 2 * luminance(x, y - 1) + luminance(x + 1, y - 1));
            const double m = std::sqrt(gx * gx + gy * gy);
            // The magnitude can exceed a byte, as a luminance step of 100 already gives 400;
            // converting such a value without the limit would be undefined.
            const auto v = static_cast<uint8_t>(m > params.threshold ? std::min(m, 255.0) : 0.0);
            output.pixels[static_cast<size_t>(y) * w + x] = {v, v, v, 255};
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                output.pixels[static_cast<size_t>(y) * w + x] = {0, 0, 0, 255};
        }
    }
    return output;
}

// Spreads the hues evenly: 4 regions get 0, 0.25, 0.5 and 0.75. The indices are row-major, so
// width must be that of the picture the regions were found in.
Image create_region_visualization(const std::vector<RegionInfo> &regions, int width, int height)
{
    Image output;
    output.width = std::max(width, 0);
    output.height = std::max(height, 0);
    output.pixels.assign(static_cast<size_t>(output.width) * output.height, Color {0, 0, 0, 255});
    const double n = static_cast<double>(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        Color colour {0, 0, 0, 255};
        ColorSpaceUtils::hsl_to_rgb(i / n, 0.7, 0.5, colour.r, colour.g, colour.b);
        for (int index : regions[i].pixels) {
            if (index >= 0 && static_cast<size_t>(index) < output.pixels.size())
                output.pixels[index] = colour;
        }
    }
    return output;
}

}  // namespace tracewright
