/*
 * Reduces an image to the colours of a palette by ordered or error-diffusion dithering. Each
 * function first turns away an empty palette or a pixel list that does not fit the size, then asks
 * a NearestColor for one palette entry per pixel. Ordered dithering treats pixels independently,
 * while the two diffusions hand a pixel's error to neighbours not yet visited, so their scan order
 * is part of the result. The pixelated variant averages blocks, runs one of the other three on the
 * small image and enlarges the outcome. Nothing is kept between calls, and the input image is
 * never modified.
 */
#include "fill/DitheringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "image/BayerMatrices.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright::dithering_utils {

namespace {

// The pixel list must match the size for row arithmetic; anything else (an
// image without pixels included) has nothing to dither.
bool has_pixel_grid(const Image &image)
{
    // The signs are tested first because a negative size would turn into a huge size_t. Both
    // factors are widened before the multiplication, so large sizes do not overflow int.
    return image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// Nothing to dither: a copy of the input, or its size without pixels.
Image undithered(const Image &image)
{
    if (image.pixels.empty())
        return Image {image.width, image.height, {}};
    return image;
}

// Holds the palette by reference and returns references into it, so the palette must outlive this
// object and the colours taken from it. The callers rule out an empty palette beforehand, since
// there would be no entry to return.
class NearestColor
{
public:
    NearestColor(const Palette &palette, ColorSpace space)
        : palette_(palette)
        , options_ {space, false}
    { }

    const Color &operator()(const Color &color) const
    {
        return palette_.colors[static_cast<size_t>(
            color_utils::find_nearest_color_index(color, palette_.colors, options_))];
    }

private:
    const Palette &palette_;
    color_utils::NearestColorOptions options_;
};

uint8_t clamped_byte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

Image ordered_bayer_dither(const Image &image, const Palette &palette, int matrix_size, ColorSpace space)
{
    if (palette.colors.empty() || !has_pixel_grid(image))
        return undithered(image);
    const bool large = matrix_size >= 8;
    const int n = large ? 8 : 4;
    const float cells = large ? 64.0f : 16.0f;
    const int *matrix = large ? image::kBayer8.data() : image::kBayer4.data();
    const NearestColor nearest(palette, space);
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i = static_cast<size_t>(y) * image.width + x;
            // The matrix repeats every n pixels both ways: with n = 4 the pixel at x = 5, y = 2
            // reads element 2 * 4 + 1 = 9. If that element is 12, m is 0.75 and t is 31.875, so a
            // channel of 100 is matched as 131.
            const float m = static_cast<float>(matrix[(y % n) * n + x % n]) / cells;
            const float t = (m - 0.5f) * 255.0f * 0.5f;
            const auto shifted = [t](uint8_t channel) {
                // Clamped before the cast, because converting a float that does not fit a byte is
                // undefined.
                return static_cast<uint8_t>(std::max(0.0f, std::min(255.0f, channel + t)));
            };
            const Color &source = image.pixels[i];
            result.pixels[i] = nearest({shifted(source.r), shifted(source.g), shifted(source.b), source.a});
        }
    }
    return result;
}

Image atkinson_dither(const Image &image, const Palette &palette, ColorSpace space)
{
    if (palette.colors.empty() || !has_pixel_grid(image))
        return undithered(image);
    struct Share
    {
        int dx;
        int dy;
    };
    // Every share leads to a pixel that the scan visits later, so finished palette colours are
    // never altered. No dy is negative, which is why the bounds test below has no check for ny <
    // 0.
    static constexpr std::array<Share, 6> kShares {{{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}};
    const NearestColor nearest(palette, space);
    // One copy serves as input and output: pixels ahead of the scan hold source values plus the
    // error received so far, pixels behind it hold palette colours.
    Image result = image;
    const int W = image.width;
    const int H = image.height;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            Color &pixel = result.pixels[static_cast<size_t>(y) * W + x];
            // Copied by value before the pixel is overwritten, since the error needs both colours.
            const Color old = pixel;
            pixel = nearest(old);
            // Float eighths truncated toward zero, as integer bytes carry them.
            const std::array<int, 3> error {static_cast<int>((old.r - pixel.r) * 0.125f),
                static_cast<int>((old.g - pixel.g) * 0.125f), static_cast<int>((old.b - pixel.b) * 0.125f)};
            // An old value of 100 matched to 0 gives each neighbour 12, so 72 of the 100 travel on
            // at most. A difference smaller than 8 passes on nothing, and shares that fall outside
            // the image are dropped.
            for (const Share &share : kShares) {
                const int nx = x + share.dx;
                const int ny = y + share.dy;
                if (nx < 0 || nx >= W || ny >= H)
                    continue;
                Color &target = result.pixels[static_cast<size_t>(ny) * W + nx];
                target.r = clamped_byte(target.r + error[0]);
                target.g = clamped_byte(target.g + error[1]);
                target.b = clamped_byte(target.b + error[2]);
            }
        }
    }
    return result;
}

Image floyd_steinberg_dither(const Image &image, const Palette &palette, ColorSpace space)
{
    if (palette.colors.empty() || !has_pixel_grid(image))
        return undithered(image);
    const NearestColor nearest(palette, space);
    const size_t W = static_cast<size_t>(image.width);
    const size_t H = static_cast<size_t>(image.height);
    using Rgb = std::array<double, 3>;
    std::vector<Rgb> planes(image.pixels.size());
    for (size_t i = 0; i < planes.size(); ++i) {
        const Color &c = image.pixels[i];
        planes[i] = {double(c.r), double(c.g), double(c.b)};
    }
    // Does no bounds check of its own; each call below is guarded by the edge tests.
    const auto spread = [&](size_t x, size_t y, const Rgb &error, double weight) {
        Rgb &cell = planes[y * W + x];
        for (int ch = 0; ch < 3; ++ch)
            cell[ch] += error[ch] * weight;
    };
    Image result {image.width, image.height, std::vector<Color>(image.pixels.size())};
    for (size_t y = 0; y < H; ++y) {
        for (size_t x = 0; x < W; ++x) {
            const size_t i = y * W + x;
            Rgb v = planes[i];
            for (double &channel : v)
                channel = std::clamp(channel, 0.0, 255.0);
            const Color &chosen
                = nearest({static_cast<uint8_t>(std::round(v[0])), static_cast<uint8_t>(std::round(v[1])),
                    static_cast<uint8_t>(std::round(v[2])), image.pixels[i].a});
            result.pixels[i] = chosen;
            // The error comes from the clamped but unrounded value: 100.4 is looked up as 100, yet
            // matched to 0 it sends on 100.4, of which 43.925 goes right. What the clamp cut off
            // is not passed on, so error cannot pile up without limit where the palette lacks a
            // colour.
            const Rgb error {v[0] - chosen.r, v[1] - chosen.g, v[2] - chosen.b};
            if (x + 1 < W)
                spread(x + 1, y, error, 7.0 / 16.0);
            if (y + 1 < H) {
                if (x > 0)
                    spread(x - 1, y + 1, error, 3.0 / 16.0);
                spread(x, y + 1, error, 5.0 / 16.0);
                if (x + 1 < W)
                    spread(x + 1, y + 1, error, 1.0 / 16.0);
            }
        }
    }
    return result;
}

Image pixelated_diffusion_dither(const Image &image, const Palette &palette, int pixel_size,
    const std::string &algorithm, ColorSpace space)
{
    if (palette.colors.empty() || pixel_size < 1 || !has_pixel_grid(image))
        return undithered(image);
    const int W = image.width;
    const int H = image.height;
    // Written so that a huge block size cannot overflow.
    const int bw = W / pixel_size + (W % pixel_size != 0 ? 1 : 0);
    // Rounded up so that a partial block at the edge counts: a height of 10 with blocks of 4 gives
    // 3, the last one 2 rows high.
    const int bh = H / pixel_size + (H % pixel_size != 0 ? 1 : 0);
    const int64_t size = pixel_size;
    Image blocks {bw, bh, std::vector<Color>(static_cast<size_t>(bw) * bh)};
    for (int j = 0; j < bh; ++j) {
        for (int i = 0; i < bw; ++i) {
            std::array<int64_t, 4> sum {};
            int64_t count = 0;
            for (int64_t y = j * size; y < std::min<int64_t>(H, (j + 1) * size); ++y) {
                for (int64_t x = i * size; x < std::min<int64_t>(W, (i + 1) * size); ++x) {
                    const Color &c = image.pixels[static_cast<size_t>(y * W + x)];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                    ++count;
                }
            }
            // The count is at least 1, because rounding up makes each block start inside the
            // image.
            const auto mean
                = [count](int64_t total) { return clamped_byte(static_cast<int>(total / count)); };
            blocks.pixels[static_cast<size_t>(j) * bw + i]
                = {mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])};
        }
    }
    // The block image has a matching pixel list and the palette is not empty, so each dither
    // returns bw × bh pixels, which the lookup below relies on.
    Image dithered;
    if (algorithm == "ordered" || algorithm == "bayer")
        dithered = ordered_bayer_dither(blocks, palette, 4, space);
    else if (algorithm == "atkinson")
        dithered = atkinson_dither(blocks, palette, space);
    else
        dithered = floyd_steinberg_dither(blocks, palette, space);

    Image result {W, H, std::vector<Color>(image.pixels.size())};
    for (int y = 0; y < H; ++y) {
        const int by = std::min(bh - 1, y / pixel_size);
        for (int x = 0; x < W; ++x) {
            const int bx = std::min(bw - 1, x / pixel_size);
            result.pixels[static_cast<size_t>(y) * W + x]
                = dithered.pixels[static_cast<size_t>(by) * bw + bx];
        }
    }
    return result;
}

}  // namespace tracewright::dithering_utils
