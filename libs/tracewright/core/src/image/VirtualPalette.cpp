/*
 * Builds the colours that come from stacking translucent strokes of base colours on paper, and
 * finds a matching entry for a given colour. Generation derives the shades per base from the
 * opacity, counts the recipes before taking memory for them, blends the shades, and then grows the
 * recipe list from single shades by adding layers. Recipes refer to shades by index, and shades
 * lie grouped by base in equal runs, which the layering arithmetic relies on. Lookups return
 * positions in the recipe list.
 */
#include "tracewright/image/VirtualPalette.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "console/Console.h"
#include "image/VirtualPaletteMatching.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright::image {

using virtual_palette::from_bgr;
using virtual_palette::to_bgr;

namespace {

constexpr int kMostShadesPerColor = 10;
constexpr int kWhiteChannel = 250;

bool isWhite(const Color &c)
{
    return c.r >= kWhiteChannel && c.g >= kWhiteChannel && c.b >= kWhiteChannel;
}

// One shade more than the whole part of 1 ÷ opacity, within both caps: opacity 0.3 gives 3 and so
// 4 shades, opacity 0.05 gives 20 and is cut to 10 or to max_strokes. The sum t + 1 cannot
// overflow, as the largest float below 2^31 is 2147483520.
int shadesPerColor(const VirtualPaletteConfig &config)
{
    const int t = virtual_palette::truncated_inverse_opacity(config.opacity);
    if (t < 0)
        return 1;
    return std::min({kMostShadesPerColor, config.max_strokes, t + 1});
}

// Base i with k strokes sits at i * perColor + k - 1, so with 4 per colour base 2 holds shades 8
// to 11. A colour is blended over the one before it, which is why k must run upwards.
std::vector<Shade> makeShades(
    const std::vector<Color> &bases, int perColor, const VirtualPaletteConfig &config)
{
    std::vector<Shade> shades;
    shades.reserve(bases.size() * static_cast<size_t>(perColor));
    for (size_t i = 0; i < bases.size(); ++i) {
        const cv::Vec3b pigment = to_bgr(bases[i]);
        cv::Vec3b running = to_bgr(config.paper_color);
        for (int k = 1; k <= perColor; ++k) {
            running = color_utils::km_blend_color(pigment, running, config.opacity);
            shades.push_back({static_cast<int>(i), k, std::min(1.0f, static_cast<float>(k) * config.opacity),
                from_bgr(running)});
        }
    }
    return shades;
}

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return a > most - b ? most : a + b;
}

std::string tooLargeText(size_t baseCount, int maxStrokes, std::uint64_t count)
{
    const bool saturated = count == std::numeric_limits<std::uint64_t>::max();
    return "The virtual palette is too large: " + std::to_string(baseCount) + " colors stacked up to "
        + std::to_string(maxStrokes) + " strokes deep give " + (saturated ? "more than " : "")
        + std::to_string(count) + " mixes; the limit is " + std::to_string(VirtualPalette::kMostRecipes)
        + ". Use fewer colors or a higher opacity.";
}

// Breadth first: the recipes list is its own queue. A recipe is extended only
// by shades of pigments after its last shade's, so each layer set is made once,
// from its subset without its highest shade index. That is where a search that
// skips the sets it has seen first reaches it, so the order is the same without
// keeping the sets a second time. False when cancelled.
bool addLayeredRecipes(VirtualPaletteResult &result, int maxStrokes, const std::atomic<bool> *cancel)
{
    const int shadeCount = static_cast<int>(result.shades.size());
    for (size_t front = 0; front < result.recipes.size(); ++front) {
        if (cancelled(cancel))
            return false;
        // Copies: appending may move the list.
        const Color parentColor = result.recipes[front].color;
        const int parentStrokes = result.recipes[front].total_strokes;
        // Skips instead of stopping: the queue is ordered by layer count, not by strokes, so a
        // later recipe may still have room.
        if (parentStrokes >= maxStrokes)
            continue;
        // The map is sorted by shade index, so its last key is the highest. With 4 shades per
        // colour, a last shade 5 belongs to base 1 and the search resumes at (1 + 1) * 4 = 8,
        // which keeps a pigment from appearing twice in a recipe.
        const int lastShade = result.recipes[front].layers.rbegin()->first;
        const int firstOfNextBase = (result.shades[lastShade].base_index + 1) * result.shades_per_color;
        for (int j = firstOfNextBase; j < shadeCount; ++j) {
            const Shade &shade = result.shades[j];
            const int strokes = parentStrokes + shade.strokes;
            // No break here: strokes rise within one base but start again at 1 with the next.
            if (strokes > maxStrokes)
                continue;
            std::map<int, int> layers = result.recipes[front].layers;
            layers.emplace(j, 1);
            // The new shade is laid over the parent's finished colour with the shade's summed
            // opacity, so lower base indices lie underneath.
            const cv::Vec3b mixed
                = color_utils::km_blend_color(to_bgr(shade.color), to_bgr(parentColor), shade.opacity);
            result.recipes.push_back({from_bgr(mixed), std::move(layers), strokes});
            result.max_strokes_used = std::max(result.max_strokes_used, strokes);
        }
    }
    return true;
}

}  // namespace

namespace virtual_palette {

int truncated_inverse_opacity(float opacity)
{
    // Dividing by zero gives an infinity, and the comparisons below are negated so that a NaN is
    // caught too; converting either to int would be undefined. The lower bound rounds to
    // -2147483648 as a float, and for exactly that quotient the branch returns what the cast
    // would.
    const float inverse = 1.0f / opacity;
    // The hardware truncation yields its most negative int for these.
    if (!(inverse < 2147483648.0f) || !(inverse > -2147483649.0f))
        return std::numeric_limits<int>::min();
    return static_cast<int>(inverse);
}

int find_best_recipe(
    const cv::Vec3b &bgr, const VirtualPaletteResult &palette, const VirtualPaletteConfig &config)
{
    const bool pixelWhite = isWhite(from_bgr(bgr));
    const std::vector<VirtualColorRecipe> &recipes = palette.recipes;
    // A white pixel takes the first white recipe without measuring distances. If the palette has
    // none, it goes on to the scan below, where nothing is then skipped.
    if (pixelWhite) {
        const auto white = std::find_if(
            recipes.begin(), recipes.end(), [](const VirtualColorRecipe &r) { return isWhite(r.color); });
        if (white != recipes.end())
            return static_cast<int>(white - recipes.begin());
    }
    double best = std::numeric_limits<double>::max();
    int bestIndex = 0;
    for (size_t i = 0; i < recipes.size(); ++i) {
        if (!pixelWhite && isWhite(recipes[i].color))
            continue;
        const double distance
            = color_utils::hue_biased_color_distance(bgr, to_bgr(recipes[i].color), config.hue_bias_weight);
        if (distance < best) {
            best = distance;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

}  // namespace virtual_palette

// Counts one base at a time without building recipes. With 2 bases, 2 shades each and at most 2
// strokes, ways goes from {1} to {1, 1, 1} and then {1, 2, 3}; leaving out the empty set gives 2 +
// 3 = 5: either base with 1 or 2 strokes, and one stroke of both.
std::uint64_t VirtualPalette::count_recipes(std::size_t base_count, const VirtualPaletteConfig &config)
{
    const int perColor = shadesPerColor(config);
    if (perColor < 1 || config.max_strokes < 1)
        return 0;
    const size_t maxStrokes = static_cast<size_t>(config.max_strokes);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // ways[t]: the layer sets over the bases counted so far that stack t strokes.
    std::vector<std::uint64_t> ways {1};
    std::uint64_t total = 0;
    for (size_t base = 0; base < base_count && total < most; ++base) {
        std::vector<std::uint64_t> next(std::min(maxStrokes, ways.size() - 1 + perColor) + 1, 0);
        for (size_t t = 0; t < ways.size(); ++t) {
            next[t] = saturatingAdd(next[t], ways[t]);
            for (size_t k = 1; k <= static_cast<size_t>(perColor) && t + k < next.size(); ++k)
                next[t + k] = saturatingAdd(next[t + k], ways[t]);
        }
        ways = std::move(next);
        total = 0;
        for (size_t t = 1; t < ways.size(); ++t)
            total = saturatingAdd(total, ways[t]);
    }
    return total;
}

VirtualPaletteResult VirtualPalette::generate(const std::vector<Color> &base_colors,
    const VirtualPaletteConfig &config, const std::atomic<bool> *cancel)
{
    VirtualPaletteResult result;
    if (base_colors.empty()) {
        console::write_err("[VirtualPalette] Error: Empty base palette");
        return result;
    }
    result.num_base_colors = static_cast<int>(base_colors.size());
    result.base_colors = base_colors;
    result.shades_per_color = shadesPerColor(config);
    console::write_out("[VirtualPalette] Generating virtual palette from "
        + rv::base::formatInteger(result.num_base_colors) + " base colors");
    console::write_out("[VirtualPalette]   Opacity: " + rv::base::formatGeneral(6, config.opacity)
        + " \u2192 " + rv::base::formatInteger(result.shades_per_color) + " shades per color");
    // Has to come before makeShades, where a negative count would be cast to a huge size.
    if (result.shades_per_color < 0)
        throw std::length_error("VirtualPalette: the stroke budget is negative");
    const std::uint64_t recipeCount = count_recipes(base_colors.size(), config);
    if (recipeCount > kMostRecipes) {
        const std::string text = tooLargeText(base_colors.size(), config.max_strokes, recipeCount);
        console::write_err("[VirtualPalette] Error: " + text);
        throw std::length_error(text);
    }

    result.shades = makeShades(base_colors, result.shades_per_color, config);
    result.total_shades = static_cast<int>(result.shades.size());
    console::write_out(
        "[VirtualPalette]   Generated " + rv::base::formatInteger(result.total_shades) + " total shades");

    result.recipes.reserve(recipeCount);
    for (int j = 0; j < result.total_shades; ++j) {
        const Shade &shade = result.shades[j];
        result.recipes.push_back({shade.color, {{j, 1}}, shade.strokes});
    }
    console::write_out("[VirtualPalette]   Starting with " + rv::base::formatInteger(result.total_shades)
        + " single-shade recipes");

    result.max_strokes_used = result.shades_per_color;
    // A cancelled run drops the partial list, so the caller gets an empty result and not a
    // half-built palette.
    if (!addLayeredRecipes(result, config.max_strokes, cancel)) {
        console::write_err("[VirtualPalette] Cancelled");
        return {};
    }
    result.total_virtual_colors = static_cast<int>(result.recipes.size());
    console::write_out("[VirtualPalette] Generated " + rv::base::formatInteger(result.total_virtual_colors)
        + " virtual colors (max " + rv::base::formatInteger(result.max_strokes_used) + " strokes)");
    return result;
}

std::vector<Color> VirtualPalette::to_standard_palette(const VirtualPaletteResult &palette)
{
    std::vector<Color> colors;
    colors.reserve(palette.recipes.size());
    for (const VirtualColorRecipe &recipe : palette.recipes)
        colors.push_back(recipe.color);
    return colors;
}

ColorKDTreeIndex build_color_kdtree(const VirtualPaletteResult &palette)
{
    auto cloud = std::make_unique<LABColorCloud>();
    cloud->points.reserve(palette.recipes.size());
    for (const VirtualColorRecipe &recipe : palette.recipes) {
        double L = 0, a = 0, b = 0;
        ColorSpaceUtils::rgb_to_lab(recipe.color.r, recipe.color.g, recipe.color.b, L, a, b);
        // Points are stored in recipe order, so the position the tree reports is the recipe index.
        cloud->points.push_back({static_cast<float>(L), static_cast<float>(a), static_cast<float>(b)});
    }
    // The tree keeps a reference to the cloud, so the two are returned together and the cloud must
    // live as long. Moving the pointers leaves the cloud at its address.
    auto index = std::make_unique<ColorKDTree>(3, *cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    return {std::move(cloud), std::move(index)};
}

int find_best_recipe_kdtree(const std::array<float, 3> &lab, const ColorKDTree &index)
{
    size_t nearest = 0;
    float distance = 0;
    nanoflann::KNNResultSet<float, size_t> found(1);
    found.init(&nearest, &distance);
    // The 10.0f is the search tolerance: a branch is dropped when 11 times its least distance
    // exceeds the best found so far, so the result is a close recipe but can differ from the
    // nearest.
    if (!index.findNeighbors(found, lab.data(), nanoflann::SearchParams(32, 10.0f, true)))
        return 0;
    return static_cast<int>(nearest);
}

}  // namespace tracewright::image
