/*
 * Checks how a virtual palette is made and searched. generate lays each paint over the paper in
 * one or more strokes to get shades, then stacks shades of different paints into recipes within
 * the stroke budget. The tests rebuild its colours with km_blend_color, compare its order with a
 * slower search written out here, and hold count_recipes to the number of recipes really made.
 * Refusal of oversized palettes, cancelling and empty input follow. The last two tests cover the
 * matchers that find a recipe for a colour, by brute force and by tree.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "image/VirtualPaletteMatching.h"
#include "tracewright/color/ColorUtils.h"
#include "tracewright/image/PaletteManager.h"
#include "tracewright/image/VirtualPalette.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tracewright;
using namespace tracewright::image;

namespace {

// Distinct, saturated paints; their alpha must not matter.
std::vector<Color> paints(int count)
{
    std::vector<Color> colors;
    // Red stays in byte range up to index 12, where it is 240; index 13 would wrap round.
    for (int i = 0; i < count; ++i)
        colors.push_back({uint8_t(20 * i), uint8_t(255 - 17 * i), uint8_t((90 * i) % 256), 0});
    return colors;
}

VirtualPaletteConfig configOf(float opacity, int maxStrokes)
{
    VirtualPaletteConfig config;
    config.opacity = opacity;
    config.max_strokes = maxStrokes;
    return config;
}

// The blend functions and matchers work in OpenCV's blue, green, red order. This helper and
// opaque() convert both ways; opaque() also sets the full alpha that generated colours must have.
cv::Vec3b bgr(const Color &c)
{
    return {c.b, c.g, c.r};
}

Color opaque(const cv::Vec3b &v)
{
    return {v[2], v[1], v[0], 255};
}

// A palette made by hand: only recipe colours matter to the matchers.
VirtualPaletteResult recipesOf(const std::vector<Color> &colors)
{
    VirtualPaletteResult palette;
    for (const Color &c : colors)
        palette.recipes.push_back({c, {}, 1});
    palette.total_virtual_colors = static_cast<int>(colors.size());
    return palette;
}

// The layer sets in the order of a breadth-first search that tries every
// shade on every recipe and skips the sets it has already made.
std::vector<std::map<int, int>> searchOrder(const VirtualPaletteResult &palette, int maxStrokes)
{
    // The list doubles as the queue: entries are appended while front walks over them, which gives
    // breadth-first order.
    std::vector<std::pair<std::map<int, int>, int>> found;  // layers, strokes
    std::set<std::map<int, int>> seen;
    for (int j = 0; j < palette.total_shades; ++j) {
        found.push_back({{{j, 1}}, palette.shades[j].strokes});
        seen.insert(found.back().first);
    }
    for (size_t front = 0; front < found.size(); ++front) {
        // Copied, not referenced, because push_back below may move the list's storage.
        const auto [layers, strokes] = found[front];
        std::set<int> bases;
        for (const auto &[shade, count] : layers)
            bases.insert(palette.shades[shade].base_index);
        for (int j = 0; j < palette.total_shades; ++j) {
            const Shade &shade = palette.shades[j];
            // A recipe holds at most one shade per paint, so paints already in the set are passed
            // over, as are shades that would break the stroke budget.
            if (bases.count(shade.base_index) || strokes + shade.strokes > maxStrokes)
                continue;
            std::map<int, int> next = layers;
            next[j] = 1;
            // The map is sorted by shade, so shades 0 and 2 make the same key whichever was laid
            // first.
            if (seen.insert(next).second)
                found.push_back({next, strokes + shade.strokes});
        }
    }
    std::vector<std::map<int, int>> order;
    for (const auto &[layers, strokes] : found)
        order.push_back(layers);
    return order;
}

}  // namespace

TEST(VirtualPalette, ShadeAndRecipeCounts)
{
    // Where a paint has as many shades as the budget has strokes, a recipe is a way to share out
    // at most m strokes over n paints, leaving out the empty one: C(n + m, m) − 1. For 6 paints
    // and 5 strokes that is C(11, 5) − 1 = 461. A count of −1 skips the check of the exact number.
    struct Case
    {
        int bases;
        float opacity;
        int maxStrokes;
        int shadesPerColor;
        int shades;
        int recipes;
    };
    const Case cases[] = {
        {2, 0.5f, 2, 2, 4, 5},
        {3, 0.5f, 3, 3, 9, 19},
        {12, 0.5f, 2, 2, 24, 90},
        {6, 0.25f, 5, 5, 30, 461},
        {12, 0.3f, 4, 4, 48, 1819},
        {2, 0.05f, 20, 10, 20, -1},  // the ten-shade ceiling
        {3, 1.0f, 4, 2, 6, -1},
        {4, 0.5f, 1, 1, 4, 4},  // single-shade recipes only
        {3, 0.0f, 3, 1, 3, -1},  // no opacity: one shade each
        {3, -0.5f, 3, 1, 3, -1},
    };
    ConsoleCapture console;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bases) + " bases, opacity " + std::to_string(c.opacity) + ", max "
            + std::to_string(c.maxStrokes));
        const VirtualPaletteResult result
            = VirtualPalette::generate(paints(c.bases), configOf(c.opacity, c.maxStrokes));
        EXPECT_EQ(result.num_base_colors, c.bases);
        // Shades per paint are limited by the budget, by the ceiling of ten and by the opacity. At
        // 0.25 five strokes are allowed, at 1.0 just two, even with a budget of 4.
        EXPECT_EQ(result.shades_per_color, c.shadesPerColor);
        EXPECT_EQ(result.total_shades, c.shades);
        EXPECT_EQ(result.shades.size(), size_t(c.shades));
        if (c.recipes >= 0) {
            EXPECT_EQ(result.total_virtual_colors, c.recipes);
        }
        EXPECT_EQ(result.recipes.size(), size_t(result.total_virtual_colors));

        std::set<std::set<int>> shadeSets;
        int largest = 0;
        for (size_t i = 0; i < result.recipes.size(); ++i) {
            const VirtualColorRecipe &recipe = result.recipes[i];
            std::set<int> bases;
            std::set<int> shades;
            int strokes = 0;
            for (const auto &[shade, count] : recipe.layers) {
                ASSERT_GE(shade, 0);
                ASSERT_LT(shade, result.total_shades);
                EXPECT_EQ(count, 1);
                // A second shade of the same paint would fail to insert here.
                EXPECT_TRUE(bases.insert(result.shades[shade].base_index).second) << "recipe " << i;
                shades.insert(shade);
                strokes += result.shades[shade].strokes;
            }
            EXPECT_EQ(recipe.total_strokes, strokes);
            EXPECT_LE(recipe.total_strokes, std::max(c.maxStrokes, 1));
            EXPECT_EQ(recipe.color.a, 255);
            EXPECT_TRUE(shadeSets.insert(shades).second) << "recipe " << i << " repeats a layer set";
            if (i < size_t(result.total_shades)) {
                // Recipe i is shade i alone for the first total_shades entries, so a shade index
                // can be used as a recipe index there.
                EXPECT_EQ(recipe.layers, (std::map<int, int> {{int(i), 1}}));
            } else {
                EXPECT_GE(recipe.layers.size(), result.recipes[i - 1].layers.size()) << "breadth first";
                // Single shades are left out of this maximum; shades_per_color stands for them in
                // the check below.
                largest = std::max(largest, recipe.total_strokes);
            }
        }
        // With a budget of one stroke nothing is stacked, largest stays 0, and the result is the
        // single stroke of the plain shades.
        EXPECT_EQ(result.max_strokes_used, std::max(result.shades_per_color, largest));
        EXPECT_EQ(VirtualPalette::to_standard_palette(result).size(), result.recipes.size());
    }
}

TEST(VirtualPalette, TwoPaintsAtHalfOpacity)
{
    ConsoleCapture console;
    const std::vector<Color> bases = {{200, 30, 40, 10}, {10, 60, 220, 0}};
    VirtualPaletteConfig config = configOf(0.5f, 2);
    config.paper_color = {250, 245, 230, 0};
    const VirtualPaletteResult result = VirtualPalette::generate(bases, config);

    // The input paints are returned untouched, including their alpha, while generated colours are
    // opaque.
    EXPECT_EQ(result.base_colors, bases);
    ASSERT_EQ(result.shades.size(), 4u);
    const int strokes[] = {1, 2, 1, 2};
    const float opacities[] = {0.5f, 1.0f, 0.5f, 1.0f};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const Shade &shade = result.shades[s];
        // Shades are grouped by paint: 0 and 1 belong to the first, 2 and 3 to the second.
        EXPECT_EQ(shade.base_index, s / 2);
        EXPECT_EQ(shade.strokes, strokes[s]);
        EXPECT_FLOAT_EQ(shade.opacity, opacities[s]);
        // Starts from the paper and lays on one stroke at a time at the configured opacity.
        // Blending once with the shade's combined opacity is a different calculation.
        cv::Vec3b expected = bgr(config.paper_color);
        for (int k = 0; k < shade.strokes; ++k)
            expected = color_utils::km_blend_color(bgr(bases[shade.base_index]), expected, 0.5f);
        EXPECT_EQ(shade.color, opaque(expected));
    }

    ASSERT_EQ(result.recipes.size(), 5u);
    EXPECT_EQ(result.max_strokes_used, 2);
    // The four single shades come first. The only pair within two strokes is one stroke of each
    // paint, shades 0 and 2, so it is recipe 4.
    const VirtualColorRecipe &layered = result.recipes[4];
    EXPECT_EQ(layered.layers, (std::map<int, int> {{0, 1}, {2, 1}}));
    EXPECT_EQ(layered.total_strokes, 2);
    // Shade 2 laid over shade 0 with its own opacity.
    EXPECT_EQ(layered.color,
        opaque(color_utils::km_blend_color(bgr(result.shades[2].color), bgr(result.shades[0].color), 0.5f)));

    const std::vector<std::string> expectedLog = {
        "[VirtualPalette] Generating virtual palette from 2 base colors",
        "[VirtualPalette]   Opacity: 0.5 \u2192 2 shades per color",
        "[VirtualPalette]   Generated 4 total shades",
        "[VirtualPalette]   Starting with 4 single-shade recipes",
        "[VirtualPalette] Generated 5 virtual colors (max 2 strokes)",
    };
    EXPECT_EQ(console.out, expectedLog);
    EXPECT_TRUE(console.err.empty());
}

TEST(VirtualPalette, ThreeLayerColourStacksInAscendingShadeOrder)
{
    ConsoleCapture console;
    const VirtualPaletteResult result = VirtualPalette::generate(paints(3), configOf(0.5f, 3));
    for (const VirtualColorRecipe &recipe : result.recipes) {
        if (recipe.layers.size() != 3)
            continue;
        auto shade = recipe.layers.begin();
        // The lowest shade already includes the paper, so it is the starting colour and not
        // blended again. The shades above it follow in map order, each with its own opacity;
        // another order could give another colour.
        cv::Vec3b expected = bgr(result.shades[shade->first].color);
        for (++shade; shade != recipe.layers.end(); ++shade) {
            const Shade &top = result.shades[shade->first];
            expected = color_utils::km_blend_color(bgr(top.color), expected, top.opacity);
        }
        EXPECT_EQ(recipe.color, opaque(expected));
    }
}

TEST(VirtualPalette, FullOpacityMakesTwoOpaqueShades)
{
    ConsoleCapture console;
    const VirtualPaletteResult result = VirtualPalette::generate(paints(1), configOf(1.0f, 5));
    // Opacity is capped at 1, so the second stroke adds to the stroke count but not to the
    // opacity.
    ASSERT_EQ(result.shades.size(), 2u);
    EXPECT_FLOAT_EQ(result.shades[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(result.shades[1].opacity, 1.0f);
    EXPECT_EQ(result.shades[1].strokes, 2);
}

TEST(VirtualPalette, FailuresAndEmptyBudgets)
{
    {
        ConsoleCapture console;
        // An empty paint list gives a default result and an error line; nothing is logged as
        // progress.
        const VirtualPaletteResult empty = VirtualPalette::generate({}, configOf(0.5f, 2));
        EXPECT_TRUE(empty.base_colors.empty() && empty.shades.empty() && empty.recipes.empty());
        EXPECT_EQ(empty.num_base_colors + empty.shades_per_color + empty.total_shades
                + empty.total_virtual_colors + empty.max_strokes_used,
            0);
        EXPECT_EQ(console.err, std::vector<std::string> {"[VirtualPalette] Error: Empty base palette"});
        EXPECT_TRUE(console.out.empty());
    }
    {
        ConsoleCapture console;
        // A budget of zero is valid and gives an empty palette, whereas a negative one throws.
        const VirtualPaletteResult none = VirtualPalette::generate(paints(3), configOf(0.5f, 0));
        EXPECT_EQ(none.total_shades, 0);
        EXPECT_TRUE(none.recipes.empty());
        ASSERT_FALSE(console.out.empty());
        EXPECT_EQ(console.out.back(), "[VirtualPalette] Generated 0 virtual colors (max 0 strokes)");
    }
    ConsoleCapture console;
    EXPECT_THROW(VirtualPalette::generate(paints(3), configOf(0.5f, -1)), std::length_error);
}

TEST(VirtualPalette, RecipesComeInTheOrderOfASearchThatSkipsSeenSets)
{
    // The cases mix few and many shades per paint, including opacity 1.0, where the budget of 4 is
    // larger than the two shades a paint has.
    const std::pair<int, VirtualPaletteConfig> cases[] = {
        {3, configOf(0.5f, 3)},
        {6, configOf(0.25f, 5)},
        {4, configOf(0.2f, 6)},
        {5, configOf(1.0f, 4)},
    };
    ConsoleCapture console;
    for (const auto &[bases, config] : cases) {
        SCOPED_TRACE(std::to_string(bases) + " bases, max " + std::to_string(config.max_strokes));
        const VirtualPaletteResult result = VirtualPalette::generate(paints(bases), config);
        std::vector<std::map<int, int>> made;
        for (const VirtualColorRecipe &recipe : result.recipes)
            made.push_back(recipe.layers);
        EXPECT_EQ(made, searchOrder(result, config.max_strokes));
    }
}

TEST(VirtualPalette, CountsTheRecipesBeforeMakingThem)
{
    const std::pair<int, VirtualPaletteConfig> made[] = {
        {2, configOf(0.5f, 2)},
        {12, configOf(0.3f, 4)},
        {6, configOf(0.25f, 5)},
        {4, configOf(0.5f, 1)},
        {3, configOf(0.0f, 3)},
        {5, configOf(1.0f, 4)},
        {3, configOf(0.05f, 20)},
        {3, configOf(0.5f, 0)},
    };
    ConsoleCapture console;
    for (const auto &[bases, config] : made) {
        SCOPED_TRACE(std::to_string(bases) + " bases, max " + std::to_string(config.max_strokes));
        // Generation relies on this number to refuse a palette before building it, so it must
        // match what would really be made.
        EXPECT_EQ(VirtualPalette::count_recipes(bases, config),
            VirtualPalette::generate(paints(bases), config).recipes.size());
    }

    // Ten strokes of 10 % paint over 35 paints: C(45, 10) - 1 recipes.
    struct Counted
    {
        size_t bases;
        VirtualPaletteConfig config;
        std::uint64_t recipes;
    };
    // The third count no longer fits a signed 32-bit integer, and the last one is beyond 64 bits
    // and stops at the largest value instead of wrapping to a small one. Zero paints count as 0
    // recipes.
    const Counted counted[] = {
        {23, configOf(0.2f, 5), 98'279},
        {35, configOf(0.2f, 5), 658'007},
        {35, configOf(0.1f, 10), 3'190'187'285},
        {0, configOf(0.1f, 10), 0},
        {10'000, configOf(0.1f, INT_MAX), std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Counted &c : counted)
        EXPECT_EQ(VirtualPalette::count_recipes(c.bases, c.config), c.recipes) << c.bases << " bases";
}

TEST(VirtualPalette, RefusesAPaletteOverTheLimitBeforeMakingIt)
{
    // What the Paint Shades V2 fill asks for at 10 % opacity with all 35
    // Phoenix paints.
    const std::vector<Color> &phoenix = PaletteManager::PHOENIX_WATERCOLORS_PALETTE;
    ASSERT_EQ(phoenix.size(), 35u);
    const std::string expected = "The virtual palette is too large: 35 colors stacked up to 10 strokes deep "
                                 "give 3190187285 mixes; the limit is 1000000. Use fewer colors or a higher "
                                 "opacity.";
    ConsoleCapture console;
    try {
        VirtualPalette::generate(phoenix, configOf(0.1f, 10));
        // Reached only if no exception came; FAIL leaves the test at once. An exception of another
        // type would pass the handler below and fail the test as well.
        FAIL() << "no error";
    } catch (const std::length_error &error) {
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_EQ(console.err, std::vector<std::string> {"[VirtualPalette] Error: " + expected});
    // The two lines are the start message and the opacity; the line reporting the generated shades
    // must not appear.
    EXPECT_EQ(console.out.size(), 2u) << "nothing made after the opacity line";
}

TEST(VirtualPalette, ACancelFlagStopsTheRecipes)
{
    ConsoleCapture console;
    // The flag is already set when generate is called, so the result doesn't depend on timing. A
    // cancelled run returns no shades either, not a half-filled palette.
    std::atomic<bool> cancel {true};
    const VirtualPaletteResult stopped = VirtualPalette::generate(paints(6), configOf(0.25f, 5), &cancel);
    EXPECT_TRUE(stopped.recipes.empty() && stopped.shades.empty());
    EXPECT_EQ(stopped.total_virtual_colors, 0);
    EXPECT_EQ(console.err, std::vector<std::string> {"[VirtualPalette] Cancelled"});

    cancel = false;
    // The same flag, cleared, lets the full set through, so passing a flag does not change the
    // result.
    EXPECT_EQ(VirtualPalette::generate(paints(6), configOf(0.25f, 5), &cancel).recipes.size(), 461u);
}

TEST(VirtualPalette, BruteForceMatcherKeepsWhiteForWhite)
{
    const Color white {255, 255, 255, 255};
    // Counts as white with its lowest channel at 250, while the light pixel below, with a channel
    // at 249, does not.
    const Color nearWhite {251, 250, 252, 255};
    const Color grey {200, 200, 200, 255};
    const Color red {220, 20, 20, 255};
    const VirtualPaletteConfig config = configOf(0.5f, 2);
    using virtual_palette::find_best_recipe;

    struct Case
    {
        const char *what;
        std::vector<Color> recipes;
        cv::Vec3b pixel;  // b, g, r
        int expected;
    };
    const Case cases[] = {
        // The first white recipe wins even though a later one is exact.
        {"white pixel", {red, nearWhite, grey, white}, {255, 255, 255}, 1},
        {"white pixel without white recipes", {red, grey}, {255, 255, 255}, 1},
        // A near-white but not white pixel skips the white recipes.
        {"light pixel", {white, red, grey}, {249, 252, 252}, 2},
        {"all recipes white", {white, nearWhite}, {10, 10, 10}, 0},
        {"tie keeps the lower index", {grey, red, grey}, {205, 205, 205}, 0},
        {"nearest non-white", {white, red, grey}, {30, 30, 200}, 1},
        {"no recipes", {}, {10, 20, 30}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find_best_recipe(c.pixel, recipesOf(c.recipes), config), c.expected);
    }
}

TEST(VirtualPalette, KdTreeIndexesRecipesInLab)
{
    const std::vector<Color> colors
        = {{0, 0, 0, 255}, {255, 255, 255, 255}, {230, 20, 20, 255}, {20, 40, 220, 255}};
    const ColorKDTreeIndex index = build_color_kdtree(recipesOf(colors));
    // Points are stored in recipe order, so the index a search returns is the recipe's own index.
    ASSERT_EQ(index.first->points.size(), colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        double L = 0, a = 0, b = 0;
        ColorSpaceUtils::rgb_to_lab(colors[i].r, colors[i].g, colors[i].b, L, a, b);
        // The exact comparison works because both sides cut the same double values to float.
        EXPECT_EQ(index.first->points[i], (std::array<float, 3> {float(L), float(a), float(b)}));
        EXPECT_EQ(find_best_recipe_kdtree(index.first->points[i], *index.second), int(i));
    }

    const ColorKDTreeIndex empty = build_color_kdtree(VirtualPaletteResult {});
    // An empty tree answers 0, like the brute-force matcher without recipes.
    EXPECT_EQ(find_best_recipe_kdtree({50.0f, 0.0f, 0.0f}, *empty.second), 0);
}
