/*
 * Works out which colours an image needs and how a palette can supply them, finds strong colour
 * changes, and exports planned strokes as paths with text metadata. Needed colours come from a
 * sampled and coarsened count; each is then either close enough to a paint or handed to the mixing
 * engine. The mixing analysis and the gradient search measure colour distance the same way, in Lab
 * with the CIEDE2000 formula. The functions keep no state between calls.
 */
#include "tracewright/fill/WatercolorAnalysis.h"

#include <algorithm>
#include <map>
#include <string>

#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "svg/SvgText.h"
#include "tracewright/modes/WatercolorPortraitV2.h"
#include "tracewright/watercolor/ColorMixingEngine.h"

namespace tracewright {

namespace {

constexpr size_t kMostRequiredColors = 100;
// Up to this many colours are taken by rank alone; further ones need a share above one percent.
constexpr size_t kAlwaysRequiredColors = 50;
// A paint nearer than this stands in for the colour without mixing.
constexpr double kCoveredDeltaE = 5.0;
constexpr float kGradientDeltaE = 15.0f;

double delta_e(const Color &a, const Color &b)
{
    double l1, a1, b1, l2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(a.r, a.g, a.b, l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(b.r, b.g, b.b, l2, a2, b2);
    return ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2);
}

// Ranks the colours of a sample grid by frequency. An image without size or with too few pixels
// gives an empty list, as the sampling indexes by width and height.
std::vector<Color> required_colors(const Image &image)
{
    std::vector<Color> required;
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return required;
    // Aims at about 100 samples along the shorter side: 800 by 600 pixels give a step of 6. Small
    // images are read pixel by pixel, since a step of 0 would never advance.
    const int step = std::max(1, std::min(image.width, image.height) / 100);
    std::map<Color, int> counts;
    int samples = 0;
    for (int y = 0; y < image.height; y += step) {
        for (int x = 0; x < image.width; x += step) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            // Dropping the low four bits leaves 16 levels per channel, so near shades are counted
            // together: 55 becomes 48. Alpha is fixed at 255 and cannot split a count.
            ++counts[Color {static_cast<uint8_t>(c.r & 0xF0), static_cast<uint8_t>(c.g & 0xF0),
                static_cast<uint8_t>(c.b & 0xF0), 255}];
            ++samples;
        }
    }
    // The map hands over its entries in colour order, and the stable sort depends on that to rank
    // ties the same way on each run.
    std::vector<std::pair<Color, int>> ranked(counts.begin(), counts.end());
    // Equal counts keep ascending colour order.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[color, count] : ranked) {
        if (required.size() >= kMostRequiredColors)
            break;
        const float share = static_cast<float>(count) / static_cast<float>(samples);
        if (share > 0.01f || required.size() < kAlwaysRequiredColors)
            required.push_back(color);
    }
    return required;
}

// Five fields parted by commas: stroke number, overlap percent, distance, wet or dry, and mixed
// colour. The caller puts semicolons between overlaps.
std::string overlap_item(const watercolor::PlannedStroke::OverlapRegion &overlap)
{
    return rv::base::formatInteger(overlap.other_stroke) + ","
        + rv::base::formatFixedDecimals(6, overlap.overlap_percent) + ","
        + rv::base::formatFixedDecimals(6, overlap.distance) + "," + (overlap.wet_on_wet ? "wet" : "dry")
        + "," + svg::rgb_hex(overlap.mixed_color);
}

template <typename T, typename Format>
std::string joined(const std::vector<T> &items, const char *separator, Format format)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += separator;
        text += format(items[i]);
    }
    return text;
}

}  // namespace

// Sorts each required colour into one of three outcomes: a direct match, a set of recipes, or
// neither when the engine finds no candidates. With mixing switched off only the required colours
// are returned and both counts are left untouched.
MixingOpportunities analyzeImageForMixing(
    const Image &image, const std::vector<Color> &palette, const WatercolorPortraitV2Config &config)
{
    MixingOpportunities opportunities;
    opportunities.required_colors = required_colors(image);
    if (!config.enable_mixing)
        return opportunities;

    watercolor::ColorMixingEngine engine;
    for (const Color &color : opportunities.required_colors) {
        // A negative value means that no paint has been compared yet; it stays negative for an
        // empty palette, which therefore never counts as a direct match.
        double nearest = -1.0;
        for (const Color &paint : palette) {
            const double difference = delta_e(color, paint);
            if (nearest < 0.0 || difference < nearest)
                nearest = difference;
        }
        if (nearest >= 0.0 && nearest < kCoveredDeltaE) {
            ++opportunities.direct_match_count;
            continue;
        }
        // Colours far from the palette get more room: a nearest paint at 35 gives a tolerance of
        // 20, one at 12 gives 15.
        const float tolerance = palette.empty() || nearest > 30.0 ? 20.0f : 15.0f;
        std::vector<watercolor::ColorMixingEngine::MixingPair> candidates
            = engine.findMixingCandidates(color, palette, tolerance, 3);
        if (candidates.empty())
            continue;
        // Required colours are distinct, so no recipe entry is overwritten and the count equals
        // the number of entries added.
        opportunities.recipes[color] = std::move(candidates);
        ++opportunities.mixable_count;
    }
    return opportunities;
}

std::vector<Path> plannedStrokesToPaths(const std::vector<watercolor::PlannedStroke> &strokes)
{
    std::vector<Path> paths;
    paths.reserve(strokes.size());
    for (const watercolor::PlannedStroke &stroke : strokes) {
        // The path is copied first and then given the stroke's colour, width and opacity, which
        // replace whatever the path carried. Metadata under other keys is kept.
        Path path = stroke.path;
        path.color = stroke.color;
        path.stroke_width = static_cast<double>(stroke.width);
        path.opacity = stroke.opacity;
        path.metadata["stroke_id"] = rv::base::formatInteger(stroke.stroke_id);
        path.metadata["sequence_order"] = rv::base::formatInteger(stroke.sequence_order);
        path.metadata["is_water_stroke"] = stroke.is_water_stroke ? "true" : "false";
        // Fixed six decimals with a "." whatever the process locale: readers parse it back.
        path.metadata["mixing_confidence"] = rv::base::formatFixedDecimals(6, stroke.mixing_confidence);
        path.metadata["target_color"] = stroke.target_color.to_hex();
        // Empty lists write no key, so a reader must be ready to find it missing.
        if (!stroke.overlaps.empty())
            path.metadata["overlaps"] = joined(stroke.overlaps, ";", overlap_item);
        if (!stroke.affected_strokes.empty())
            path.metadata["affected_strokes"] = joined(
                stroke.affected_strokes, ",", [](int32_t index) { return rv::base::formatInteger(index); });
        paths.push_back(std::move(path));
    }
    return paths;
}

// Compares the pixels left and right of each grid point, then those above and below it, so one
// grid point can add two regions. Each region keeps both end points, their colours and the
// difference.
std::vector<GradientRegion> detectGradients(const Image &image, int spacing)
{
    std::vector<GradientRegion> regions;
    // A spacing below 1 would never advance the loops, and a short pixel list would be read past
    // its end.
    if (spacing < 1
        || image.pixels.size() < static_cast<size_t>(std::max(image.width, 0)) * std::max(image.height, 0))
        return regions;
    const auto pixel
        = [&image](int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; };
    const auto compare = [&](int x0, int y0, int x1, int y1) {
        const Color a = pixel(x0, y0), b = pixel(x1, y1);
        const auto difference = static_cast<float>(delta_e(a, b));
        if (difference > kGradientDeltaE)
            regions.push_back({double(x0), double(y0), double(x1), double(y1), a, b, difference});
    };
    // Staying one spacing away from the borders keeps both compared pixels inside: with 10 pixels
    // and spacing 3 the centres are 3 and 6, and the reads cover 0 to 9.
    for (int y = spacing; y < image.height - spacing; y += spacing) {
        for (int x = spacing; x < image.width - spacing; x += spacing) {
            compare(x - spacing, y, x + spacing, y);
            compare(x, y - spacing, x, y + spacing);
        }
    }
    return regions;
}

// Rounds each channel down to a multiple of the step and makes the colour opaque: 4 levels give
// step 64, so 200 becomes 192. The step is a whole number, so a level count that does not divide
// 256 can give more values than asked for: 3 levels give step 85 and the values 0, 85, 170 and
// 255.
Color quantizeColor(const Color &color, int levels)
{
    // Outside 1 … 256 the step would be 0 and the remainder divide by zero.
    const int step = 256 / std::clamp(levels, 1, 256);
    const auto reduce = [step](uint8_t c) { return static_cast<uint8_t>(c - c % step); };
    return {reduce(color.r), reduce(color.g), reduce(color.b), 255};
}

}  // namespace tracewright
