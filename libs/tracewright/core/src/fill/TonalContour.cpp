/*
 * Splits an image into brightness bands, recolours each band with a shade of one base colour and
 * traces the bands into outline and infill paths in millimetres. The steps run in order: blur and
 * contrast, grey conversion, quantising to tone numbers, then a shade lookup by tone number. The
 * recoloured image goes through the paint-by-numbers decomposition with the same shades as its
 * predefined palette. Tone numbers index the shade list, so both must be made with the same tone
 * count.
 */
#include "tracewright/modes/TonalContour.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/Luminance.h"
#include "fill/TonalDecomposition.h"

namespace tracewright {

namespace {

// The cast drops the fraction instead of rounding, so a brightness of 127.9 counts as 127.
uint8_t grey_level(const Color &c)
{
    return static_cast<uint8_t>(rv::base::luminance<double>(c.r, c.g, c.b));
}

constexpr double kTruncationGuard = 1e-9;

// Gaussian blur over a square window. It reads from the input and writes to a copy, so pixels
// already blurred never feed into their neighbours, and alpha stays as it was. The radius must be
// at least 1, since 0 would make sigma 0 and the weights undefined.
Image blurred(const Image &image, int radius)
{
    Image out = image;
    // The window edge lies three sigmas out, where the weight has fallen to exp(-4.5), about
    // 0.011, so cutting off there leaves no visible step.
    const double sigma = radius / 3.0;
    std::vector<double> weights;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            weights.push_back(std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma)));
    const int side = 2 * radius + 1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            double r = 0.0, g = 0.0, b = 0.0, total = 0.0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= image.height)
                    continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= image.width)
                        continue;
                    // Weights are stored row by row: with radius 1 the side is 3 and the centre,
                    // dy = dx = 0, is entry 4 of 0 to 8.
                    const double w = weights[static_cast<size_t>((dy + radius) * side + dx + radius)];
                    const Color &c = image.pixels[static_cast<size_t>(sy) * image.width + sx];
                    r += w * c.r;
                    g += w * c.g;
                    b += w * c.b;
                    // Positions outside the image are skipped, so dividing by the weight really
                    // used keeps the borders from darkening.
                    total += w;
                }
            }
            // The guard keeps a flat area flat: its weighted mean may land a
            // hair below the level, which truncation would turn into one less.
            Color &pixel = out.pixels[static_cast<size_t>(y) * image.width + x];
            pixel.r = static_cast<uint8_t>(r / total + kTruncationGuard);
            pixel.g = static_cast<uint8_t>(g / total + kTruncationGuard);
            pixel.b = static_cast<uint8_t>(b / total + kTruncationGuard);
        }
    }
    return out;
}

// Contrast around the fixed point 128: with factor 1.2, 200 becomes 214 and 10 becomes -13, which
// is clamped to 0. The clamp has to come before the cast, because converting a value out of range
// to uint8_t is undefined.
uint8_t steepened(uint8_t c, double factor)
{
    return static_cast<uint8_t>(std::clamp(std::trunc((c - 128) * factor + 128), 0.0, 255.0));
}

}  // namespace

// Writes the same grey into all three channels and keeps alpha; the quantiser relies on this and
// reads red alone.
Image tonal_convert_to_grayscale(const Image &image)
{
    Image out = image;
    for (Color &pixel : out.pixels) {
        const uint8_t v = grey_level(pixel);
        pixel = {v, v, v, pixel.a};
    }
    return out;
}

// Cuts 0 to 255 into n equal bands: with n = 4, grey 63 gives tone 0, 64 gives 1 and 255 gives 3.
// The list has width times height entries even if the image holds fewer pixels; entries without a
// pixel stay at tone 0.
std::vector<uint8_t> tonal_quantize_to_tones(const Image &image, int n)
{
    std::vector<uint8_t> tones(static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0), 0);
    if (n < 1)
        return tones;
    const size_t count = std::min(tones.size(), image.pixels.size());
    for (size_t i = 0; i < count; ++i)
        tones[i] = static_cast<uint8_t>(std::min(n - 1, n * image.pixels[i].r / 256));
    return tones;
}

Image tonal_apply_preparation_steps(const Image &image, int steps)
{
    Image result = image;
    // The blur indexes by width and height, so an image whose pixel list is too short is returned
    // unchanged.
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return result;
    // Each step works on the result of the one before, with a wider blur and a steeper contrast.
    // The first has radius 1 and factor 1.0 and so only blurs; the third has radius 3 and factor
    // 1.4.
    for (int s = 0; s < steps; ++s) {
        result = blurred(result, s + 1);
        const double factor = 1.0 + 0.2 * s;
        for (Color &pixel : result.pixels) {
            pixel.r = steepened(pixel.r, factor);
            pixel.g = steepened(pixel.g, factor);
            pixel.b = steepened(pixel.b, factor);
        }
    }
    return result;
}

// Shades run from black through the colour itself to white. For n = 5, a channel of 100 becomes 0,
// 50, 100, 177 and 255. An even n has no shade at exactly the base colour.
std::vector<Color> tonal_create_palette(const Color &color, int n)
{
    std::vector<Color> shades;
    if (n < 1)
        return shades;
    if (n == 1)
        return {{color.r, color.g, color.b, 255}};  // nothing to spread: the colour itself
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const auto channel = [t](uint8_t c) {
            if (t < 0.5)
                return static_cast<uint8_t>(2.0 * t * c);
            return static_cast<uint8_t>(c + (t - 0.5) * 2.0 * (255 - c));
        };
        shades.push_back({channel(color.r), channel(color.g), channel(color.b), 255});
    }
    return shades;
}

TonalContourResult generate_tonal_contour(const Image &image, const Color &color,
    const TonalContourConfig &config, double width_mm, double height_mm)
{
    const auto started = std::chrono::steady_clock::now();
    TonalContourResult result;
    result.base_color = color;
    // Used by each exit once the clock has started, so early returns carry a processing time too.
    const auto finish = [&started, &result]() {
        result.processing_time_ms
            = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count()
            / 1e6;
        return result;
    };
    if (config.num_tones < 1)
        return finish();

    const Image prepared = tonal_apply_preparation_steps(image, config.preparation_steps);
    const std::vector<uint8_t> tones
        = tonal_quantize_to_tones(tonal_convert_to_grayscale(prepared), config.num_tones);
    const std::vector<Color> shades = tonal_create_palette(color, config.num_tones);
    Image toned = prepared;
    // Tone numbers stay below num_tones, the length of the shade list, so the lookup needs no
    // check of its own.
    for (size_t i = 0; i < std::min(tones.size(), toned.pixels.size()); ++i)
        toned.pixels[i] = shades[tones[i]];

    for (int i = 0; i < config.num_tones; ++i)
        result.tone_values.push_back(
            config.num_tones > 1 ? static_cast<double>(i) / (config.num_tones - 1) : 0.0);
    // The tone values are already filled here, so an image without a full pixel list still returns
    // them, only without paths. The check also keeps the scale below from dividing by zero.
    if (toned.width <= 0 || toned.height <= 0
        || toned.pixels.size() != static_cast<size_t>(toned.width) * static_cast<size_t>(toned.height))
        return finish();

    const fill::TonalDecompositionSettings settings {config.min_region_size, config.contour_epsilon,
        config.infill_spacing_mm, config.stroke_width_mm, config.generate_infill};
    const modes::PaintByNumbersV5Result decomposition = modes::generate_paint_by_numbers_v5(
        toned, fill::tonal_decomposition_config(shades, settings), width_mm, height_mm);
    // One factor serves both axes and keeps the proportions: 100 mm over 400 pixels gives 0.25 mm
    // per pixel. The height in millimetres goes to the decomposition only.
    const double scale = width_mm / toned.width;
    const auto path_of = [&](const std::vector<cv::Point_<float>> &points, int index) {
        return fill::scaled_point_path(
            points, scale, fill::shade_or_black(shades, index), config.stroke_width_mm, 1.0f);
    };
    for (const image::ContourResult &entry : decomposition.contours) {
        for (const image::Contour &contour : entry.contours) {
            if (!contour.points.empty())
                result.contour_paths.push_back(path_of(contour.points, entry.label));
        }
    }
    if (config.generate_infill) {
        for (size_t k = 0; k < decomposition.infills.size(); ++k) {
            for (const image::InfillPath &infill : decomposition.infills[k].paths) {
                if (!infill.points.empty())
                    result.infill_paths.push_back(
                        path_of(infill.points, fill::infill_label(decomposition, k)));
            }
        }
    }
    return finish();
}

TonalContourResult generate_tonal_contour(const Image &image, const std::vector<Color> &palette,
    const TonalContourConfig &config, double width_mm, double height_mm)
{
    // An empty palette or a negative index gives an empty result. An index past the end takes the
    // last colour: 7 in a palette of three picks entry 2.
    if (palette.empty() || config.palette_index < 0)
        return {};
    const size_t index = std::min(static_cast<size_t>(config.palette_index), palette.size() - 1);
    return generate_tonal_contour(image, palette[index], config, width_mm, height_mm);
}

}  // namespace tracewright
