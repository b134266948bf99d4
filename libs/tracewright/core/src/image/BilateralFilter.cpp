/*
 * Smooths an image while keeping edges, by averaging each pixel with neighbours whose weight falls
 * with both distance and colour difference. One version visits the full square window; the fast
 * one runs a horizontal and then a vertical pass. Both return an image with inconsistent
 * dimensions unchanged, take their settings from the same resolved parameters and keep each
 * pixel's own alpha.
 */
#include <algorithm>
#include <cmath>

#include "image/BilateralFilterRadius.h"
#include "tracewright/color/ColorUtils.h"
#include "tracewright/image/ImageAdjustments.h"

namespace tracewright {

namespace {

struct Resolved
{
    int radius;
    double sigma_spatial;
    double sigma_color;
};

// The floors keep the divisors in the exponents above zero. The radius comes from the unfloored
// sigma: with radius 0 and sigma_spatial 0.1 it is 1, while the weights use 0.5.
Resolved resolve(const BilateralFilterParams &params)
{
    return {image::bilateral_filter_radius(params), std::max(params.sigma_spatial, 0.5),
        std::max(params.sigma_color, 1.0)};
}

uint8_t rounded(double value)
{
    return static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

struct Sum
{
    double r = 0.0, g = 0.0, b = 0.0, w = 0.0;

    void add(const Color &q, double weight)
    {
        r += weight * q.r;
        g += weight * q.g;
        b += weight * q.b;
        w += weight;
    }
    // Dividing by w corrects for windows cut off at the border. At least one sample must have been
    // added; both filters' windows include the centre pixel.
    Color mean(uint8_t alpha) const { return Color {rounded(r / w), rounded(g / w), rounded(b / w), alpha}; }
};

// One one-dimensional pass along x (dx = 1) or y (dy = 1).
Image pass(const Image &source, const Resolved &r, int dx, int dy)
{
    const double spatial = 2.0 * r.sigma_spatial * r.sigma_spatial;
    const double colour = 2.0 * r.sigma_color * r.sigma_color;
    // Results go to a copy, so a pixel already filtered in this pass never feeds into its
    // neighbours.
    Image out = source;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const Color &p = source.pixels[static_cast<size_t>(y) * source.width + x];
            Sum sum;
            for (int k = -r.radius; k <= r.radius; ++k) {
                const int qx = x + k * dx;
                const int qy = y + k * dy;
                if (qx < 0 || qx >= source.width || qy < 0 || qy >= source.height)
                    continue;
                const Color &q = source.pixels[static_cast<size_t>(qy) * source.width + qx];
                const double d = color_utils::distance_squared_rgb_sse2(p, q);
                sum.add(q, std::exp(-double(k * k) / spatial) * std::exp(-d / colour));
            }
            out.pixels[static_cast<size_t>(y) * source.width + x] = sum.mean(p.a);
        }
    }
    return out;
}

// The filters index pixels by width and height without further checks, so the count must match
// exactly. The casts come before the multiplication so that large dimensions do not overflow int.
bool usable(const Image &image)
{
    return image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

int image::bilateral_filter_radius(const BilateralFilterParams &params)
{
    if (params.radius > 0)
        return params.radius;
    // For example, a sigma_spatial of 1.2 gives ⌈2.4⌉ = 3, a window 7 pixels wide.
    return std::max(1, static_cast<int>(std::ceil(2.0 * params.sigma_spatial)));
}

Image bilateral_filter(const Image &image, const BilateralFilterParams &params)
{
    if (!usable(image))
        return image;
    const Resolved r = resolve(params);
    const int side = 2 * r.radius + 1;
    // The spatial weight depends only on the offset, so it is computed once per offset; radius 2
    // needs 5 × 5 = 25 entries.
    std::vector<double> kernel(static_cast<size_t>(side) * side);
    for (int dy = -r.radius; dy <= r.radius; ++dy) {
        for (int dx = -r.radius; dx <= r.radius; ++dx) {
            kernel[static_cast<size_t>(dy + r.radius) * side + (dx + r.radius)]
                = std::exp(-double(dx * dx + dy * dy) / (2.0 * r.sigma_spatial * r.sigma_spatial));
        }
    }
    const double colour = 2.0 * r.sigma_color * r.sigma_color;
    Image out = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color &p = image.pixels[static_cast<size_t>(y) * image.width + x];
            Sum sum;
            // Clipping the loop bounds replaces a per-sample border test: at y = 1 with radius 3,
            // dy starts at -1.
            for (int dy = std::max(-r.radius, -y); dy <= std::min(r.radius, image.height - 1 - y); ++dy) {
                const Color *row = &image.pixels[static_cast<size_t>(y + dy) * image.width];
                // Points at the middle of the kernel row, so kernelRow[dx] is valid for negative
                // dx down to -radius.
                const double *kernelRow = &kernel[static_cast<size_t>(dy + r.radius) * side + r.radius];
                for (int dx = std::max(-r.radius, -x); dx <= std::min(r.radius, image.width - 1 - x); ++dx) {
                    const Color &q = row[x + dx];
                    const double d = color_utils::distance_squared_rgb_sse2(p, q);
                    sum.add(q, kernelRow[dx] * std::exp(-d / colour));
                }
            }
            out.pixels[static_cast<size_t>(y) * image.width + x] = sum.mean(p.a);
        }
    }
    return out;
}

Image bilateral_filter_fast(const Image &image, const BilateralFilterParams &params)
{
    if (!usable(image))
        return image;
    const Resolved r = resolve(params);
    // At radius 5 this takes at most 11 + 11 samples per pixel instead of 121. The result only
    // approximates the full filter, because the second pass compares colours the first has already
    // smoothed.
    return pass(pass(image, r, 1, 0), r, 0, 1);
}

}  // namespace tracewright
