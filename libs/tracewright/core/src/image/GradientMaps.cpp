#include "image/GradientMaps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/Luminance.h"
#include "fill/DitheringUtils.h"
#include "image/EdgeStrengthGrading.h"
#include "tracewright/color/ColorUtils.h"
#include "tracewright/image/DetailTrace.h"

namespace tracewright::image {

namespace {

float luminance(const Color &c)
{
    return rv::base::luminance<float>(c.r, c.g, c.b);
}

Image grid_to_image(const ColorGrid &grid)
{
    Image image;
    image.width = static_cast<int32_t>(grid.front().size());
    image.height = static_cast<int32_t>(grid.size());
    image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
    for (const std::vector<Color> &row : grid)
        image.pixels.insert(image.pixels.end(), row.begin(), row.begin() + image.width);
    return image;
}

double rgb_distance(const Color &a, const Color &b)
{
    return std::sqrt(color_utils::distance_squared_rgb_sse2(a, b));
}

// The two nearest palette colours blended by inverse distance, so the nearer
// one weighs more and smooth shading keeps its in-between tones.
Color blend_two_nearest(const Color &cell, const std::vector<Color> &palette)
{
    std::vector<size_t> order(palette.size());
    std::iota(order.begin(), order.end(), size_t {0});
    std::vector<double> distance(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        distance[i] = rgb_distance(cell, palette[i]);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance[a] < distance[b]; });
    const size_t second = order.size() > 1 ? order[1] : order[0];
    const Color &c1 = palette[order[0]];
    const Color &c2 = palette[second];
    const double d1 = distance[order[0]];
    const double d2 = distance[second];
    if (d1 + d2 < 0.001)
        return c1;
    const double w1 = d2 / (d1 + d2);
    const double w2 = d1 / (d1 + d2);
    const auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * w1 + b * w2); };
    return {mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b), cell.a};
}

}  // namespace

GradientField computeGradientMagnitude(const Image &image)
{
    const int w = image.width;
    const int h = image.height;
    GradientField field(
        static_cast<size_t>(std::max(h, 0)), std::vector<float>(static_cast<size_t>(std::max(w, 0)), 0.0f));
    if (w <= 2 || h <= 2)
        return field;
    const auto L = [&](int x, int y) { return luminance(image.pixels[static_cast<size_t>(y) * w + x]); };
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const float gx = -L(x - 1, y - 1) + L(x + 1, y - 1) - 2 * L(x - 1, y) + 2 * L(x + 1, y)
                - L(x - 1, y + 1) + L(x + 1, y + 1);
            const float gy = -L(x - 1, y - 1) - 2 * L(x, y - 1) - L(x + 1, y - 1) + L(x - 1, y + 1)
                + 2 * L(x, y + 1) + L(x + 1, y + 1);
            field[y][x] = std::min(std::sqrt(gx * gx + gy * gy) / 765.0f, 1.0f);
        }
    }
    return field;
}

RegionMap classifyImageRegions(const Image &image, float flat_threshold, float edge_threshold)
{
    const GradientField field = computeGradientMagnitude(image);
    RegionMap map;
    map.width = image.width;
    map.height = image.height;
    map.regions.reserve(field.size());
    for (const std::vector<float> &row : field) {
        std::vector<RegionType> &out = map.regions.emplace_back();
        out.reserve(row.size());
        for (const float v : row) {
            out.push_back(v < flat_threshold ? RegionType::FLAT
                    : v < edge_threshold     ? RegionType::GRADIENT
                                             : RegionType::EDGE);
        }
    }
    return map;
}

ColorGrid applyGradientAwareQuantization(
    const ColorGrid &grid, const std::vector<Color> &palette, const GradientAwareQuantizationConfig &config)
{
    if (grid.empty())
        return {};
    if (grid.front().empty() || palette.empty())
        return grid;
    const RegionMap regions
        = classifyImageRegions(grid_to_image(grid), config.flat_threshold, config.edge_threshold);
    const color_utils::NearestColorOptions nearest {ColorSpace::RGB, false};
    ColorGrid result = grid;
    for (size_t y = 0; y < regions.regions.size(); ++y) {
        for (size_t x = 0; x < regions.regions[y].size(); ++x) {
            Color &cell = result[y][x];
            switch (regions.regions[y][x]) {
            case RegionType::FLAT:
                if (!config.keep_flat_colors)
                    cell = palette[static_cast<size_t>(
                        color_utils::find_nearest_color_index(cell, palette, nearest))];
                break;
            case RegionType::GRADIENT:
                if (!config.keep_gradient_colors)
                    cell = blend_two_nearest(cell, palette);
                break;
            case RegionType::EDGE:
                break;
            }
        }
    }
    if (!config.dither_edges)
        return result;
    const ColorGrid dithered = dithering_utils::floyd_steinberg_dither(result, palette, ColorSpace::RGB);
    for (size_t y = 0; y < regions.regions.size(); ++y) {
        for (size_t x = 0; x < regions.regions[y].size(); ++x) {
            if (regions.regions[y][x] == RegionType::EDGE)
                result[y][x] = dithered[y][x];
        }
    }
    return result;
}

cv::Mat computeEdgeStrengthMap(const cv::Mat &image)
{
    if (image.empty())
        return {};
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = image.clone();
    cv::Mat gx, gy, magnitude;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::magnitude(gx, gy, magnitude);
    double largest = 0.0;
    cv::minMaxLoc(magnitude, nullptr, &largest);
    if (largest > 0.0)
        magnitude /= largest;
    return magnitude;
}

cv::Mat computeEdgeStrengthMap(const Image &image)
{
    return computeEdgeStrengthMap(image_to_mat(image));
}

cv::Mat classifyEdgeStrength(const cv::Mat &image, float strong_threshold, float weak_threshold)
{
    return grade_edge_strength(computeEdgeStrengthMap(image), strong_threshold, weak_threshold);
}

cv::Mat grade_edge_strength(const cv::Mat &strength, float strong_threshold, float weak_threshold)
{
    if (strength.empty())
        return {};
    cv::Mat graded(strength.size(), CV_32FC1);
    for (int y = 0; y < strength.rows; ++y) {
        const float *in = strength.ptr<float>(y);
        float *out = graded.ptr<float>(y);
        for (int x = 0; x < strength.cols; ++x) {
            const float s = in[x];
            if (s >= strong_threshold)
                out[x] = 1.0f;
            else if (s >= weak_threshold)
                out[x] = 0.5f + 0.5f * (s - weak_threshold) / (strong_threshold - weak_threshold);
            else
                out[x] = 0.5f * s / weak_threshold;
        }
    }
    return graded;
}

}  // namespace tracewright::image
