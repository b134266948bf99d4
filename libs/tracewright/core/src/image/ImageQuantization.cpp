/*
 * Replaces each pixel of a picture by the nearest palette colour, under a distance that depends on
 * the function called. quantizeWith converts the palette to keys once, converts each pixel to the
 * same kind of key and lets nearestIndex pick the entry; the RGB, CIEDE2000 and Oklab variants
 * differ just in key and distance. The Lab variant runs its own loop over nearestIndex, because it
 * also counts the use of each entry and writes a report through console::write_err. An empty
 * palette leaves the picture as it was.
 */
#include "tracewright/image/ImageQuantization.h"

#include "color/ColorDistance.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "color/OklabConverter.h"
#include "console/Console.h"
#include "image/ColorGridConversion.h"
#include "tracewright/color/ColorUtils.h"
#include "tracewright/image/PaletteManager.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <numeric>
#include <sstream>
#include <string>

namespace tracewright {

namespace {

using color::Lab;
using color::to_lab;

double deltaE76(const Lab &p, const Lab &q)
{
    return ColorSpaceUtils::delta_e_76(p.L, p.a, p.b, q.L, q.a, q.b);
}

double deltaE2000(const Lab &p, const Lab &q)
{
    return ColorSpaceUtils::delta_e_2000(p.L, p.a, p.b, q.L, q.a, q.b);
}

float oklabDistance(const color::OklabColor &p, const color::OklabColor &q)
{
    const float dL = p.L - q.L;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

// The whole palette is scanned with a strict comparison: the first minimum
// wins and no early stop applies.
template <typename Key, typename Distance>
size_t nearestIndex(const Key &pixel, const std::vector<Key> &palette, Distance distance)
{
    // Entry 0 is read unconditionally, so callers must rule out an empty palette first. With
    // distances 5, 2, 2 the result is index 1.
    size_t best = 0;
    auto bestDistance = distance(pixel, palette[0]);
    for (size_t i = 1; i < palette.size(); ++i) {
        const auto d = distance(pixel, palette[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Maps every pixel through `toKey` and the nearest palette key.
template <typename ToKey, typename Distance>
Image quantizeWith(const Image &image, const Palette &palette, ToKey toKey, Distance distance)
{
    Image result = image;
    if (palette.colors.empty())
        return result;
    using Key = decltype(toKey(Color {}));
    // Keys sit at the same indices as palette.colors, so an index found among them selects the
    // colour directly.
    std::vector<Key> keys;
    keys.reserve(palette.colors.size());
    for (const Color &c : palette.colors)
        keys.push_back(toKey(c));
    // The whole Color is replaced, so alpha comes from the palette entry too.
    for (Color &pixel : result.pixels)
        pixel = palette.colors[nearestIndex(toKey(pixel), keys, distance)];
    return result;
}

// The classic locale keeps the decimal point and leaves out digit grouping, whatever global locale
// the host program has set.
std::ostringstream reportLine()
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    return line;
}

std::ostream &writeRgb(std::ostream &out, const Color &c)
{
    // Channels are bytes, which a stream would print as characters without int.
    return out << "RGB(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

std::ostream &writeLab(std::ostream &out, const Lab &lab)
{
    return out << "LAB(" << lab.L << ", " << lab.a << ", " << lab.b << ")";
}

constexpr size_t kReportedPixels = 20;

void reportPixel(size_t index, const Color &pixel, const Lab &pixelLab, size_t match, const Palette &palette,
    const std::vector<Lab> &paletteLab)
{
    std::vector<std::pair<double, size_t>> ranked;
    for (size_t i = 0; i < paletteLab.size(); ++i)
        ranked.emplace_back(deltaE76(pixelLab, paletteLab[i]), i);
    // Pairs sort by distance, then by index, so on equal distances the lower index leads, in
    // agreement with nearestIndex.
    std::sort(ranked.begin(), ranked.end());

    std::ostringstream line = reportLine();
    line << "  Pixel[" << index << "] ";
    writeRgb(line, pixel) << " ";
    writeLab(line, pixelLab) << " -> Matched[" << match << "] ";
    writeRgb(line, palette.colors[match]) << " ";
    writeLab(line, paletteLab[match]) << " \u0394E=" << deltaE76(pixelLab, paletteLab[match]);
    console::write_err(line.str());

    std::ostringstream top = reportLine();
    top << "    Top 3 matches: ";
    // A palette with fewer than three entries lists as many as it has.
    for (size_t i = 0; i < std::min<size_t>(3, ranked.size()); ++i) {
        if (i > 0)
            top << ", ";
        top << "[" << ranked[i].second << "]";
        writeRgb(top, palette.colors[ranked[i].second]) << "\u0394E=" << ranked[i].first;
    }
    console::write_err(top.str());
}

}  // namespace

// Of the config only num_colors is used here; zero, a negative count or an empty picture gives an
// empty palette.
std::vector<Color> generate_palette_kmeans(const Image &image, const KMeansConfig &config)
{
    if (config.num_colors <= 0 || image.pixels.empty())
        return {};
    return image::PaletteManager::generateAdaptivePalette(to_color_grid(image), config.num_colors);
}

Image quantize_image(const Image &image, const Palette &palette)
{
    return quantizeWith(
        image, palette, [](const Color &c) { return c; }, color_utils::distance_squared_rgb_sse2);
}

Image quantize_image_ciede2000(const Image &image, const Palette &palette)
{
    return quantizeWith(image, palette, to_lab, deltaE2000);
}

Image quantize_image_oklab(const Image &image, const Palette &palette)
{
    return quantizeWith(image, palette, color::OklabConverter::rgb_to_oklab, oklabDistance);
}

Image quantize_image_lab(const Image &image, const Palette &palette)
{
    // Starting from a copy carries the size over. An empty palette returns before anything is
    // reported.
    Image result = image;
    if (palette.colors.empty())
        return result;

    const size_t pixelCount = image.pixels.size();
    std::vector<Lab> paletteLab;
    for (const Color &c : palette.colors)
        paletteLab.push_back(to_lab(c));

    console::write_err("\n=== LAB Color Quantization Debug ===");
    std::ostringstream head = reportLine();
    head << "Palette size: " << palette.colors.size() << " colors";
    console::write_err(head.str());
    // Assigning a fresh stream drops the previous line's text.
    head = reportLine();
    head << "Image size: " << image.width << "x" << image.height << " (" << pixelCount << " pixels)";
    console::write_err(head.str());
    console::write_err("\nPalette colors in LAB space:");
    for (size_t i = 0; i < palette.colors.size(); ++i) {
        std::ostringstream line = reportLine();
        line << "  [" << i << "] ";
        writeRgb(line, palette.colors[i]) << " -> ";
        writeLab(line, paletteLab[i]);
        console::write_err(line.str());
    }

    console::write_err("\nSample pixel matching (first 20 pixels):");
    std::vector<size_t> usage(palette.colors.size(), 0);
    for (size_t p = 0; p < pixelCount; ++p) {
        const Lab pixelLab = to_lab(image.pixels[p]);
        const size_t match = nearestIndex(pixelLab, paletteLab, deltaE76);
        result.pixels[p] = palette.colors[match];
        ++usage[match];
        // Reporting costs a sort of the palette and two lines of output per pixel, hence the
        // limit.
        if (p < kReportedPixels)
            reportPixel(p, image.pixels[p], pixelLab, match, palette, paletteLab);
    }

    console::write_err("\nColor usage statistics:");
    for (size_t i = 0; i < palette.colors.size(); ++i) {
        std::ostringstream line = reportLine();
        line << "  [" << i << "] ";
        // The factor 100.0 moves to floating point before the division: 50 of 200 pixels print as
        // 25%.
        writeRgb(line, palette.colors[i]) << " used " << usage[i] << " times ("
                                          << usage[i] * 100.0 / static_cast<double>(pixelCount) << "%)";
        console::write_err(line.str());
    }
    console::write_err("=== End LAB Quantization Debug ===\n");
    return result;
}

}  // namespace tracewright
