/*
 * Builds colour palettes and maps colours onto them. A palette is a fixed list cut to the wanted
 * length, a computed grey ramp, or a set of colours clustered from an image. The clustering path
 * thins the image to a few samples, seeds centroids from them, moves those centroids twice towards
 * the mean of their nearest samples and appends white last. It falls back to the default list when
 * there is nothing to cluster. The remaining functions dither, look up a nearest colour and
 * convert to and from hex text.
 */
#include "tracewright/image/PaletteManager.h"

#include "console/Console.h"
#include "fill/DitheringUtils.h"
#include "tracewright/color/ColorUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace tracewright::image {

namespace {

// The first `count` colours; a negative count throws std::length_error, as
// resizing the list does.
std::vector<Color> firstColors(const std::vector<Color> &palette, int count)
{
    std::vector<Color> result = palette;
    // The size is cast to int so that a negative count compares as smaller; compared as unsigned
    // it would look huge and skip the cut. A count beyond the list returns the whole list, so
    // callers may get fewer colours than they asked for.
    if (count < static_cast<int>(result.size()))
        result.resize(static_cast<size_t>(count));
    return result;
}

std::vector<Color> crayola(int count)
{
    const std::vector<Color> &palette = PaletteManager::CRAYOLA_PALETTE;
    const int size = static_cast<int>(palette.size());
    if (count < size) {
        console::write_err("WARNING: Crayola palette has " + std::to_string(size)
            + " colors but truncating to " + std::to_string(count) + " colors");
        // A negative count warns no further; cutting the list then throws.
        for (int i = count; count >= 0 && i < size; ++i) {
            // Indices from count up to the end are the ones about to be dropped, so each lost
            // white is reported before the cut.
            if (PaletteManager::isWhiteColor(palette[i]))
                console::write_err("WARNING: Truncating white color at index " + std::to_string(i));
        }
    }
    return firstColors(palette, count);
}

std::vector<Color> greyscale(int count)
{
    // The lower bound of 2 keeps the divisor n - 1 above zero; a request for 1 therefore yields
    // black and white.
    const int n = std::clamp(count, 2, 20);
    std::vector<Color> palette;
    palette.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing makes the last shade exactly 255. Fractions are cut off: n =
        // 4 gives 0, 85, 170, 255, and n = 3 gives 0, 127, 255.
        const auto v = static_cast<uint8_t>(i * 255.0 / (n - 1));
        palette.push_back({v, v, v, 255});
    }
    console::write_err("Generated greyscale palette with " + std::to_string(n)
        + " evenly spaced shades (requested: " + std::to_string(count) + ")");
    return palette;
}

double nearestCentroidDistance(const Color &sample, const std::vector<Color> &centroids)
{
    // Needs at least one centroid; seedCentroids draws its first before calling this.
    double best = color_utils::distance_squared_rgb_sse2(sample, centroids.front());
    for (size_t i = 1; i < centroids.size(); ++i)
        best = std::min(best, color_utils::distance_squared_rgb_sse2(sample, centroids[i]));
    return best;
}

// k-means++: each further centroid is drawn with a chance proportional to its
// squared distance from the nearest one chosen so far.
std::vector<Color> seedCentroids(const std::vector<Color> &samples, size_t wanted, std::mt19937 &engine)
{
    std::vector<Color> centroids;
    // Both bounds are inclusive, and an empty sample list would wrap the upper one, so the caller
    // returns before seeding in that case.
    std::uniform_int_distribution<size_t> first(0, samples.size() - 1);
    centroids.push_back(samples[first(engine)]);

    std::vector<double> distances(samples.size());
    while (centroids.size() < wanted) {
        double total = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            distances[i] = nearestCentroidDistance(samples[i], centroids);
            total += distances[i];
        }
        // Walks the distances until r is used up. With distances 1, 3, 6 and r = 3.5, the
        // remainders are 2.5 and then -0.5, which picks index 1. If every sample already equals a
        // centroid, total is 0 and index 0 is picked, so centroids can repeat.
        double r = std::uniform_real_distribution<double>(0.0, total)(engine);
        // Stands when rounding leaves r slightly above zero after the last subtraction.
        size_t picked = samples.size() - 1;
        for (size_t i = 0; i < samples.size(); ++i) {
            r -= distances[i];
            if (r <= 0.0) {
                picked = i;
                break;
            }
        }
        centroids.push_back(samples[picked]);
    }
    return centroids;
}

}  // namespace

std::vector<Color> PaletteManager::getPalette(PaletteSource source, int count, const ColorGrid *grid)
{
    switch (source) {
    case PaletteSource::CRAYOLA:
        return crayola(count);
    case PaletteSource::WINDSOR_NEWTON:
        return firstColors(WINDSOR_NEWTON_PALETTE, count);
    case PaletteSource::KURETAKE_48:
        return firstColors(KURETAKE_48_PALETTE, count);
    case PaletteSource::PENTEL:
        return firstColors(PENTEL_PALETTE, count);
    case PaletteSource::PHOENIX_WATERCOLORS:
        return firstColors(PHOENIX_WATERCOLORS_PALETTE, count);
    case PaletteSource::GREYSCALE:
        return greyscale(count);
    case PaletteSource::ADAPTIVE:
        if (grid != nullptr && !grid->empty())
            return generateAdaptivePalette(*grid, count);
        return firstColors(DEFAULT_PALETTE, count);
    }
    // Reached only by a source value that matches none of the cases, as each of them returns.
    return {};
}

// White takes one of the k places: k = 8 reads up to 32 samples, clusters 7 colours and adds
// white. At least one centroid is always seeded, so k = 1 returns two colours.
std::vector<Color> PaletteManager::generateAdaptivePalette(const ColorGrid &grid, int k)
{
    if (k < 1 || grid.empty())
        return DEFAULT_PALETTE;
    const std::vector<Color> samples = sampleImageColors(grid, 4 * k);
    if (samples.empty())
        return DEFAULT_PALETTE;

    // The seed comes from the system, so the same image can give different palettes from one call
    // to the next.
    std::random_device device;
    std::mt19937 engine(device());
    std::vector<Color> centroids = seedCentroids(samples, static_cast<size_t>(std::max(k - 1, 1)), engine);
    performKMeansIteration(samples, centroids);
    performKMeansIteration(samples, centroids);
    // Added after the iterations, so averaging can't shift it away from pure white.
    centroids.push_back({255, 255, 255, 255});
    return centroids;
}

std::vector<Color> PaletteManager::sampleImageColors(const ColorGrid &grid, int sampleLimit)
{
    // A limit of 0 asks for nothing (and would divide by zero below).
    if (grid.empty() || sampleLimit == 0)
        return {};
    // The first row sets the width for the whole grid, so no later row may be shorter.
    const int32_t width = static_cast<int32_t>(grid.front().size());
    const int32_t height = static_cast<int32_t>(grid.size());
    const int32_t total = width * height;
    // Steps through the grid row by row: 100 cells with a limit of 32 give a step of 3, reading
    // cells 0, 3, 6 and so on up to 93, where the limit ends the loop.
    int32_t step = total / sampleLimit;
    // With fewer cells than the limit the quotient is 0, which would read the first cell over and
    // over.
    if (step < 2)
        step = 1;

    std::vector<Color> samples;
    samples.reserve(static_cast<size_t>(sampleLimit));
    for (int32_t s = 0; s < total && samples.size() < static_cast<size_t>(sampleLimit); s += step) {
        const int32_t row = s / width;
        if (row < height)
            samples.push_back(grid[row][s % width]);
    }
    return samples;
}

// One round of assign, then move. Centroids change only after all samples are assigned, so the
// order of the samples has no effect.
void PaletteManager::performKMeansIteration(const std::vector<Color> &samples, std::vector<Color> &centroids)
{
    if (samples.empty() || centroids.empty())
        return;

    struct Sum
    {
        int64_t r = 0, g = 0, b = 0, n = 0;
    };
    std::vector<Sum> sums(centroids.size());
    for (const Color &sample : samples) {
        size_t best = 0;
        double bestDistance = color_utils::distance_squared_rgb_sse2(sample, centroids[0]);
        for (size_t i = 1; i < centroids.size(); ++i) {
            const double d = color_utils::distance_squared_rgb_sse2(sample, centroids[i]);
            // The strict comparison gives a tie to the earlier centroid, so a duplicate further on
            // receives no samples.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        Sum &sum = sums[best];
        sum.r += sample.r;
        sum.g += sample.g;
        sum.b += sample.b;
        ++sum.n;
    }
    for (size_t i = 0; i < centroids.size(); ++i) {
        const Sum &sum = sums[i];
        // A centroid that attracted no samples keeps its colour; averaging it would divide by
        // zero.
        if (sum.n == 0)
            continue;
        centroids[i] = {static_cast<uint8_t>(sum.r / sum.n), static_cast<uint8_t>(sum.g / sum.n),
            static_cast<uint8_t>(sum.b / sum.n), 255};
    }
}

ColorGrid PaletteManager::applyFloydSteinbergDithering(
    const ColorGrid &grid, const std::vector<Color> &palette)
{
    return dithering_utils::floyd_steinberg_dither(grid, palette, ColorSpace::RGB);
}

Color PaletteManager::findNearestColor(const Color &color, const std::vector<Color> &palette)
{
    if (palette.empty())
        return color;
    return palette[color_utils::find_nearest_color_index(color, palette, {ColorSpace::RGB, false})];
}

bool PaletteManager::isWhiteColor(const Color &color)
{
    // Near-white counts too: 251 in all three channels passes, 250 in any one fails. Alpha is
    // ignored.
    return color.r > 250 && color.g > 250 && color.b > 250;
}

std::string PaletteManager::colorToHex(const Color &color)
{
    // Holds '#', six digits and the terminating zero; alpha is not written.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

Color PaletteManager::hexToColor(const std::string &hex)
{
    const Color black {0, 0, 0, 255};
    // Guarantees that the three pairs at 1, 3 and 5 exist. Text after the seventh character is
    // ignored, and "#ff8000" becomes 255, 128, 0.
    if (hex.size() < 7 || hex.front() != '#')
        return black;
    try {
        const auto pair
            = [&](size_t at) { return static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
        return {pair(1), pair(3), pair(5), 255};
    } catch (const std::logic_error &) {
        // std::stoi reports both unparsable and out-of-range text with exceptions derived from
        // std::logic_error, so either ends as black.
        return black;
    }
}

}  // namespace tracewright::image
