/*
 * Reduces an image to a small palette by repeatedly cutting boxes of similar colours in two.
 * quantize samples the image into distinct colours with counts, converts them to Oklab or a plain
 * centred space, and starts with one box that holds them all. split_boxes then runs twice on the
 * same list, first ranking boxes by population and then by volume, and each final box yields its
 * weighted mean as one palette colour. A box computes its population and bounds once, in its
 * constructor, so its colours and counts must not be changed afterwards.
 */
#include "image/MMCQQuantizer.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace tracewright::image {

using color::OklabColor;

namespace {

float component(const OklabColor &c, int axis)
{
    return axis == 0 ? c.L : (axis == 1 ? c.a : c.b);
}

// Without Oklab, r, g, b are held directly, the chroma pair centred on zero.
OklabColor toPlain(const Color &c)
{
    // Red takes the place of L, and 128 maps to 0 in the other two. The colour (255, 128, 0)
    // becomes 1, 0 and about -0.5; fromPlain undoes this.
    return {c.r / 255.0f, (c.g - 128) / 255.0f, (c.b - 128) / 255.0f, 1.0f};
}

uint8_t plainByte(float value)
{
    // Clamping comes first because converting an out-of-range float to uint8_t is undefined. The
    // fraction is cut off, not rounded.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

Color fromPlain(const OklabColor &c)
{
    return {plainByte(c.L * 255.0f), plainByte(c.a * 255.0f + 128.0f), plainByte(c.b * 255.0f + 128.0f), 255};
}

// The count-weighted mean of the colours; the first colour when nothing counts.
OklabColor weightedMean(const ColorBox &box)
{
    float L = 0.0f, a = 0.0f, b = 0.0f, total = 0.0f;
    for (size_t i = 0; i < box.colors.size(); ++i) {
        const float n = static_cast<float>(box.counts[i]);
        L += box.colors[i].L * n;
        a += box.colors[i].a * n;
        b += box.colors[i].b * n;
        total += n;
    }
    // The box must hold at least one colour, since front() is undefined on an empty vector.
    if (total == 0.0f)
        return {box.colors.front().L, box.colors.front().a, box.colors.front().b, 1.0f};
    return {L / total, a / total, b / total, 1.0f};
}

double priority(
    const ColorBox &box, bool byPopulation, const std::vector<float> &weights, const MMCQConfig &config)
{
    // A volume is 0 as soon as one component has no extent, so by volume a box of greys, however
    // long, ranks last in Oklab when its a and b are constant.
    double value = byPopulation ? static_cast<double>(box.population)
                                : static_cast<double>((box.max_c0 - box.min_c0) * (box.max_c1 - box.min_c1)
                                    * (box.max_c2 - box.min_c2));
    if (!weights.empty()) {
        float weighted = 0.0f, counted = 0.0f;
        for (size_t i = 0; i < box.pixel_indices.size() && i < box.counts.size(); ++i) {
            for (const int32_t index : box.pixel_indices[i]) {
                if (index < 0 || static_cast<size_t>(index) >= weights.size())
                    continue;
                weighted += box.counts[i] * weights[index];
                counted += box.counts[i];
            }
        }
        // The factor is 1 plus the mean weight of the indexed pixels, so a mean weight of 0.5
        // multiplies the value by 1.5. With no valid index the value stays unchanged, and no
        // division by zero occurs.
        if (counted > 0.0f)
            value *= 1.0f + weighted / counted;
    }
    if (config.boost_dark && !box.colors.empty() && weightedMean(box).L < config.dark_threshold)
        value *= config.dark_boost;
    return value;
}

}  // namespace

ColorBox::ColorBox(std::vector<OklabColor> colors_, std::vector<uint32_t> counts_,
    std::vector<std::vector<int32_t>> pixel_indices_)
    : colors(std::move(colors_))
    , counts(std::move(counts_))
    , pixel_indices(std::move(pixel_indices_))
{
    // The uint64_t start value makes the whole sum run in 64 bits; a plain 0 would add the counts
    // up in an int.
    population = std::accumulate(counts.begin(), counts.end(), uint64_t {0});
    if (colors.empty())
        return;
    // Finds both bounds of one component in a single pass. minmax_element must not be dereferenced
    // for an empty range, hence the return above, which leaves the bounds at 0.
    const auto extent = [&](int axis, float &low, float &high) {
        const auto [lo, hi] = std::minmax_element(colors.begin(), colors.end(),
            [axis](const auto &p, const auto &q) { return component(p, axis) < component(q, axis); });
        low = component(*lo, axis);
        high = component(*hi, axis);
    };
    extent(0, min_c0, max_c0);
    extent(1, min_c1, max_c1);
    extent(2, min_c2, max_c2);
}

std::pair<std::unique_ptr<ColorBox>, std::unique_ptr<ColorBox>> ColorBox::split() const
{
    if (colors.size() < 2)
        return {};
    const float r0 = max_c0 - min_c0, r1 = max_c1 - min_c1, r2 = max_c2 - min_c2;
    // On a tie the lower component wins, so equal extents cut across component 0.
    const int axis = (r0 >= r1 && r0 >= r2) ? 0 : (r1 >= r2 ? 1 : 2);

    // Sorting positions instead of colours keeps the colours, counts and pixel lists in step.
    std::vector<size_t> order(colors.size());
    std::iota(order.begin(), order.end(), size_t {0});
    std::sort(order.begin(), order.end(),
        [&](size_t p, size_t q) { return component(colors[p], axis) < component(colors[q], axis); });

    const uint64_t half = population / 2;
    uint64_t running = 0;
    size_t taken = order.size();
    for (size_t i = 0; i < order.size(); ++i) {
        running += counts[order[i]];
        if (running >= half) {
            taken = i + 1;
            break;
        }
    }
    // Both halves must keep at least one colour. Sorted counts 1, 1, 8 have half = 5, which is
    // reached only at the third colour, so taken = 3; the limit of size - 1 makes the cut 2,
    // giving {1, 1} and {8}.
    const size_t cut = std::max<size_t>(1, std::min(taken, order.size() - 1));

    const auto part = [&](size_t from, size_t to) {
        std::vector<OklabColor> c;
        std::vector<uint32_t> n;
        std::vector<std::vector<int32_t>> indices;
        for (size_t i = from; i < to; ++i) {
            c.push_back(colors[order[i]]);
            n.push_back(counts[order[i]]);
            if (!pixel_indices.empty())
                indices.push_back(pixel_indices[order[i]]);
        }
        return std::make_unique<ColorBox>(std::move(c), std::move(n), std::move(indices));
    };
    return {part(0, cut), part(cut, order.size())};
}

std::pair<std::vector<Color>, std::vector<uint32_t>> MMCQQuantizer::sample_colors(
    const Image &image, const MMCQConfig &config)
{
    if (image.width < 1 || image.height < 1)
        return {};
    // A higher quality samples more densely: 10 gives step 1, 5 gives step 6 and 1 gives step 10.
    // Results below 2, negative ones included, become 1, so the loops below always advance.
    int32_t step = static_cast<int32_t>(11.0f - config.quality);
    if (step < 2)
        step = 1;

    std::map<uint32_t, uint32_t> histogram;
    for (int32_t y = 0; y < image.height; y += step) {
        for (int32_t x = 0; x < image.width; x += step) {
            // The buffer must hold width × height pixels; only the two sides were checked above.
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            // Fully transparent pixels are left out. Partly transparent ones count in full, and
            // their alpha is dropped.
            if (c.a == 0)
                continue;
            // Packing red into the highest bits makes the map's key order the r, g, b order, so
            // the same image gives the same list every time.
            ++histogram[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b];
        }
    }
    std::pair<std::vector<Color>, std::vector<uint32_t>> result;
    for (const auto &[key, count] : histogram) {
        result.first.push_back({uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key), 255});
        result.second.push_back(count);
    }
    return result;
}

void MMCQQuantizer::split_boxes(Boxes &boxes, int32_t target, int32_t min_colors, bool by_population,
    const std::vector<float> &weights, int32_t /*image_width*/, const MMCQConfig &config)
{
    while (!boxes.empty() && static_cast<int64_t>(boxes.size()) < target) {
        size_t best = 0;
        double bestPriority = priority(*boxes[0], by_population, weights, config);
        for (size_t i = 1; i < boxes.size(); ++i) {
            const double p = priority(*boxes[i], by_population, weights, config);
            // The strict comparison keeps the earliest box on a tie.
            if (p > bestPriority) {
                bestPriority = p;
                best = i;
            }
        }
        // The loop ends here even if a box of lower priority could still be split, so there may be
        // fewer boxes than the target.
        if (static_cast<int64_t>(boxes[best]->colors.size()) < min_colors)
            return;
        auto [lower, upper] = boxes[best]->split();
        if (!lower || !upper)
            return;
        // The halves take the place of their parent side by side, which fixes the order of the
        // palette. The move comes before the insertion, as that may reallocate the vector.
        boxes[best] = std::move(lower);
        boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(best) + 1, std::move(upper));
    }
}

std::vector<Color> MMCQQuantizer::quantize(
    const Image &image, const MMCQConfig &config, const std::vector<float> &weights)
{
    const Color white {255, 255, 255, 255};
    auto [sampled, counts] = sample_colors(image, config);
    if (sampled.empty())
        return {white};

    std::vector<OklabColor> colors;
    colors.reserve(sampled.size());
    for (const Color &c : sampled)
        colors.push_back(config.use_oklab ? color::OklabConverter::rgb_to_oklab(c) : toPlain(c));

    Boxes boxes;
    boxes.push_back(std::make_unique<ColorBox>(
        std::move(colors), std::move(counts), std::vector<std::vector<int32_t>> {}));
    // White takes one of the requested places. With num_colors = 16, include_white and a fraction
    // of 0.75, n is 15; the first pass aims at 11 boxes and the second goes on to 15.
    const int32_t n
        = (config.include_white && config.num_colors >= 2) ? config.num_colors - 1 : config.num_colors;
    const int32_t byPopulation
        = std::max(1, static_cast<int32_t>(static_cast<float>(n) * config.population_fraction));
    split_boxes(boxes, byPopulation, config.min_box_colors, true, weights, image.width, config);
    // Continues with the boxes of the first pass, so large but thinly populated colour ranges can
    // still gain entries of their own.
    split_boxes(boxes, n, config.min_box_colors, false, weights, image.width, config);

    std::vector<Color> palette;
    for (const auto &box : boxes) {
        const OklabColor mean = weightedMean(*box);
        Color c = config.use_oklab ? color::OklabConverter::oklab_to_rgb(mean) : fromPlain(mean);
        c.a = 255;
        palette.push_back(c);
    }
    if (config.include_white)
        palette.push_back(white);
    return palette;
}

}  // namespace tracewright::image

namespace tracewright {

std::vector<Color> generate_palette_mmcq(const Image &image, const image::MMCQConfig &config)
{
    return image::MMCQQuantizer::quantize(image, config, {});
}

std::vector<Color> generate_palette_mmcq(const Image &image, int32_t num_colors, float quality)
{
    image::MMCQConfig config;
    config.num_colors = num_colors;
    config.quality = quality;
    return generate_palette_mmcq(image, config);
}

}  // namespace tracewright
