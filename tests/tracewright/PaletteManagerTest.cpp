/*
 * Fixes the observable behaviour of the palette manager: the built-in colour lists, how a
 * requested count shapes a palette, the messages written along the way, and the fallbacks for
 * empty input. Adaptive palettes are covered from the bottom up, first the strided sampling, then
 * a single k-means step, then the complete generation that ends in white. Floyd–Steinberg
 * dithering is checked with a hand-computed grid and with colours that need no correction. Grids
 * are stored as rows, so a cell is grid[y][x]. Palettes and inputs often carry different alpha
 * values, so that a result shows which of them it was taken from.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "fill/DitheringUtils.h"
#include "tracewright/image/PaletteManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tracewright;
using tracewright::image::PaletteManager;
using tracewright::image::PaletteSource;

namespace {

// Hex text leaves alpha out, so a caller that cares about opacity has to check it separately.
std::vector<std::string> hexes(const std::vector<Color> &palette)
{
    std::vector<std::string> result;
    for (const Color &c : palette)
        result.push_back(PaletteManager::colorToHex(c));
    return result;
}

ColorGrid uniformGrid(int width, int height, Color color)
{
    return ColorGrid(height, std::vector<Color>(width, color));
}

const Color kPaletteManagerWhite {255, 255, 255, 255};

}  // namespace

TEST(PaletteManager, BuiltInPalettesHoldTheirColoursInOrderAndOpaque)
{
    const std::vector<std::string> crayola
        = {"#030303", "#1f75fe", "#b4674d", "#26ac1c", "#ff7538", "#e30202", "#926eae", "#ffd600", "#ffffff"};
    struct Case
    {
        const char *name;
        // A reference, so the palette that PaletteManager holds is examined rather than a copy.
        const std::vector<Color> &palette;
        std::vector<std::string> colors;
    };
    const Case cases[] = {
        {"crayola", PaletteManager::CRAYOLA_PALETTE, crayola},
        {"windsor-newton", PaletteManager::WINDSOR_NEWTON_PALETTE,
            {"#ffe600", "#e91e63", "#9c27b0", "#3f51b5", "#2196f3", "#009688", "#4caf50", "#cddc39",
                "#8d6e63", "#607d8b", "#212121", "#ffffff"}},
        {"kuretake", PaletteManager::KURETAKE_48_PALETTE,
            {"#ffffff", "#d7ba8c", "#e0a086", "#b49ac8", "#f7a6c1", "#000000", "#8c98a2", "#e34234",
                "#ff4e3a", "#d32f2f", "#f36f21", "#e35d75", "#b51e2e", "#9e2c43", "#6f3d6b", "#4c3c7d",
                "#7b5ba6", "#fbe64b", "#f2d13b", "#ffd12a", "#c3922e", "#8e4b32", "#5c4637", "#c5d33e",
                "#3dbe9a", "#6fc17a", "#2e8b57", "#4e8e3c", "#6b7b3c", "#149f85", "#1b5e20", "#0f8b8d",
                "#2d6b3f", "#8ed94f", "#2e5cb8", "#7fa1d6", "#3db7cc", "#2a9fd6", "#3f51b5", "#12355b",
                "#274472", "#475569", "#9cc3e6", "#7c3f3a", "#5a2e2e", "#c7a007", "#a18f3a", "#d8d5c2"}},
        {"pentel", PaletteManager::PENTEL_PALETTE,
            {"#000000", "#808080", "#fada5e", "#cc9a00", "#ffff00", "#fff700", "#ffa700", "#ffa85e",
                "#e34234", "#ff0000", "#800080", "#b22266", "#3f00ff", "#0047ab", "#003153", "#87ceeb",
                "#50c878", "#40826d", "#056608", "#9acd32", "#8b4513", "#623314", "#ffffff"}},
        {"phoenix", PaletteManager::PHOENIX_WATERCOLORS_PALETTE,
            {"#fef200", "#ffd700", "#ffcc33", "#e49b0f", "#ffa500", "#ff7f50", "#ff2400", "#ed2939",
                "#e32636", "#ea4c88", "#e30b5c", "#9400d3", "#4169e1", "#00b7eb", "#007ba7", "#0047ab",
                "#003153", "#4b0082", "#00ced1", "#40e0d0", "#00a86b", "#9acd32", "#32cd32", "#6b8e23",
                "#688232", "#808000", "#fada5e", "#daa520", "#826644", "#e97451", "#cd5c5c", "#654321",
                "#536878", "#141414", "#ffffff"}},
        {"monochrome", PaletteManager::MONOCHROME_PALETTE, {"#000000", "#ffffff"}},
        {"default", PaletteManager::DEFAULT_PALETTE, crayola},
    };
    // Runs parallel to the cases above, so a palette inserted there needs its size at the same
    // position here.
    const size_t sizes[] = {9, 12, 48, 23, 35, 2, 9};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].palette.size(), sizes[i]);
        EXPECT_EQ(hexes(cases[i].palette), cases[i].colors);
        for (const Color &c : cases[i].palette)
            EXPECT_EQ(c.a, 255);
    }
    EXPECT_EQ(PaletteManager::DEFAULT_PALETTE, PaletteManager::CRAYOLA_PALETTE);
}

TEST(PaletteManager, GetPaletteCutsNeverPadsAndReportsOnStandardError)
{
    const ColorGrid picture = uniformGrid(4, 4, {10, 200, 30, 255});
    const std::vector<Color> &crayola = PaletteManager::CRAYOLA_PALETTE;
    struct Case
    {
        const char *name;
        // A plain int rather than the enum, so that the table can also hold 7, which matches no
        // source and must give an empty palette.
        int source;
        int count;
        const ColorGrid *grid;
        std::vector<Color> expected;
        std::vector<std::string> err;
    };
    // Needs n to be no larger than the palette, because the end iterator is formed without a
    // check.
    const auto first
        = [](const std::vector<Color> &p, size_t n) { return std::vector<Color>(p.begin(), p.begin() + n); };
    // A count above the palette's size returns the whole list, and a smaller one cuts it from the
    // end. Only Crayola warns about a cut, adding a second line because its white sits last, at
    // index 8. Greyscale instead raises the count to at least 2 and reports both the used and the
    // requested number; its shades are truncated, so the middle one of three is 127.5 → 127.
    // Adaptive with a grid and a count of 0 or less gives the full default palette, whereas
    // without a grid the count cuts it.
    const std::vector<Case> cases = {
        {"crayola 9", 0, 9, nullptr, crayola, {}},
        {"crayola 20", 0, 20, nullptr, crayola, {}},
        {"crayola 8", 0, 8, nullptr, first(crayola, 8),
            {"WARNING: Crayola palette has 9 colors but truncating to 8 colors",
                "WARNING: Truncating white color at index 8"}},
        {"crayola 0", 0, 0, nullptr, {},
            {"WARNING: Crayola palette has 9 colors but truncating to 0 colors",
                "WARNING: Truncating white color at index 8"}},
        {"pentel 0", 3, 0, nullptr, {}, {}},
        {"pentel 100", 3, 100, nullptr, PaletteManager::PENTEL_PALETTE, {}},
        {"kuretake 3", 2, 3, nullptr, first(PaletteManager::KURETAKE_48_PALETTE, 3), {}},
        {"greyscale 3", 5, 3, nullptr, {{0, 0, 0, 255}, {127, 127, 127, 255}, kPaletteManagerWhite},
            {"Generated greyscale palette with 3 evenly spaced shades (requested: 3)"}},
        {"greyscale 5", 5, 5, nullptr,
            {{0, 0, 0, 255}, {63, 63, 63, 255}, {127, 127, 127, 255}, {191, 191, 191, 255},
                kPaletteManagerWhite},
            {"Generated greyscale palette with 5 evenly spaced shades (requested: 5)"}},
        {"greyscale 0", 5, 0, nullptr, {{0, 0, 0, 255}, kPaletteManagerWhite},
            {"Generated greyscale palette with 2 evenly spaced shades (requested: 0)"}},
        {"greyscale 1", 5, 1, nullptr, {{0, 0, 0, 255}, kPaletteManagerWhite},
            {"Generated greyscale palette with 2 evenly spaced shades (requested: 1)"}},
        {"greyscale -4", 5, -4, nullptr, {{0, 0, 0, 255}, kPaletteManagerWhite},
            {"Generated greyscale palette with 2 evenly spaced shades (requested: -4)"}},
        {"adaptive without grid", 6, 5, nullptr, first(crayola, 5), {}},
        {"adaptive with grid, count 0", 6, 0, &picture, crayola, {}},
        {"adaptive with grid, count -3", 6, -3, &picture, crayola, {}},
        {"unknown source", 7, 5, nullptr, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop so that the lines compared belong to this case alone.
        ConsoleCapture capture;
        EXPECT_EQ(
            PaletteManager::getPalette(static_cast<PaletteSource>(c.source), c.count, c.grid), c.expected);
        EXPECT_EQ(capture.err, c.err);
        EXPECT_TRUE(capture.out.empty());
    }

    // An empty grid behaves like a missing one: the default palette cut to the count.
    // generateAdaptivePalette called directly with an empty grid returns that palette uncut.
    const ColorGrid empty;
    EXPECT_EQ(PaletteManager::getPalette(PaletteSource::ADAPTIVE, 5, &empty), first(crayola, 5));

    ConsoleCapture capture;
    const std::vector<Color> ramp = PaletteManager::getPalette(PaletteSource::GREYSCALE, 50);
    // Requests above 20 shades are held at 20, and the message still names the 50 asked for.
    ASSERT_EQ(ramp.size(), 20u);
    EXPECT_EQ(ramp.front(), (Color {0, 0, 0, 255}));
    EXPECT_EQ(ramp[1], (Color {13, 13, 13, 255}));  // 255 / 19 = 13.4
    EXPECT_EQ(ramp.back(), kPaletteManagerWhite);
    EXPECT_EQ(capture.err,
        std::vector<std::string> {
            "Generated greyscale palette with 20 evenly spaced shades (requested: 50)"});
}

TEST(PaletteManager, NegativeCountThrowsTheListsLengthErrorAfterTheCrayolaWarning)
{
    // Source 5 is left out because greyscale raises a negative count to 2 and does not throw.
    for (const int source : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(source);
        ConsoleCapture capture;
        EXPECT_THROW(PaletteManager::getPalette(static_cast<PaletteSource>(source), -1), std::length_error);
        // The exception comes between the two Crayola messages: the cut is announced, but the line
        // about losing white is never reached.
        const std::vector<std::string> expected = source == 0
            ? std::vector<std::string> {"WARNING: Crayola palette has 9 colors but truncating to -1 colors"}
            : std::vector<std::string> {};
        EXPECT_EQ(capture.err, expected);
    }
}

TEST(PaletteManager, SampleImageColorsWalksAFixedStride)
{
    // Each cell's red value is its position in reading order, 0 to 99, so the samples reveal which
    // cells were visited.
    ColorGrid grid(10, std::vector<Color>(10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            grid[y][x] = {static_cast<uint8_t>(y * 10 + x), 0, 0, 255};

    std::vector<uint8_t> positions;
    for (const Color &c : PaletteManager::sampleImageColors(grid, 8))
        positions.push_back(c.r);
    // The stride is 100 / 8 = 12 and runs on across row ends: position 12 is row 1, column 2.
    // Position 96 would also fit the stride, but the limit of 8 stops the walk at 84.
    EXPECT_EQ(positions, (std::vector<uint8_t> {0, 12, 24, 36, 48, 60, 72, 84}));

    // Limits near the cell count fall back to every cell.
    EXPECT_EQ(PaletteManager::sampleImageColors(grid, 60).size(), 60u);
    EXPECT_EQ(PaletteManager::sampleImageColors(grid, 500).size(), 100u);
    EXPECT_TRUE(PaletteManager::sampleImageColors({}, 8).empty());
    // A limit of 0 asks for nothing rather than dividing by it.
    EXPECT_TRUE(PaletteManager::sampleImageColors(grid, 0).empty());
    EXPECT_THROW(PaletteManager::sampleImageColors(grid, -2), std::length_error);
}

TEST(PaletteManager, KMeansStepTruncatesMeansAndTiesGoToTheLowerCentroid)
{
    const std::vector<Color> samples = {{10, 0, 0, 7}, {11, 0, 0, 7}, {5, 0, 0, 7}, {100, 1, 2, 9}};
    // (5, 0, 0) lies 5 from both of the first two centroids: the first takes it.
    std::vector<Color> centroids = {{0, 0, 0, 0}, {10, 0, 0, 0}, {200, 200, 200, 3}};
    PaletteManager::performKMeansIteration(samples, centroids);
    // 121 / 3, 1 / 3 and 2 / 3 truncate.
    EXPECT_EQ(centroids, (std::vector<Color> {{5, 0, 0, 255}, {40, 0, 0, 255}, {200, 200, 200, 3}}));

    std::vector<Color> none;
    PaletteManager::performKMeansIteration(samples, none);
    EXPECT_TRUE(none.empty());
    // Without samples nothing is recomputed, so even the alpha stays at 4.
    std::vector<Color> untouched = {{1, 2, 3, 4}};
    PaletteManager::performKMeansIteration({}, untouched);
    EXPECT_EQ(untouched, (std::vector<Color> {{1, 2, 3, 4}}));
}

TEST(PaletteManager, AdaptivePaletteEndsInWhiteAndDrawsItsColoursFromTheImage)
{
    // Two vertical halves of two colours.
    ColorGrid grid = uniformGrid(20, 20, {200, 20, 20, 255});
    for (auto &row : grid)
        std::fill(row.begin(), row.begin() + 10, Color {20, 20, 200, 255});

    for (const int k : {1, 2, 3, 6}) {
        SCOPED_TRACE(k);
        const std::vector<Color> palette = PaletteManager::generateAdaptivePalette(grid, k);
        // White takes one place of the k, leaving k - 1 cluster colours. For k = 1 one cluster
        // colour is still produced, so the palette has two entries.
        ASSERT_EQ(palette.size(), static_cast<size_t>(std::max(k, 2)));
        EXPECT_EQ(palette.back(), kPaletteManagerWhite);
        for (size_t i = 0; i + 1 < palette.size(); ++i) {
            // A cluster colour is a mean of the two image colours (less a
            // truncated unit or two), never anything else.
            EXPECT_EQ(palette[i].g, 20);
            EXPECT_EQ(palette[i].a, 255);
            // Red and blue add up to 220 in both image colours, and so in any mean of them: equal
            // halves give 110 + 110. Truncating each channel separately loses less than 2 in
            // total, so the check holds however the samples are grouped.
            EXPECT_GE(int(palette[i].r) + int(palette[i].b), 218);
            EXPECT_LE(int(palette[i].r) + int(palette[i].b), 220);
        }
    }

    const Color single {40, 90, 140, 255};
    const std::vector<Color> flat = PaletteManager::generateAdaptivePalette(uniformGrid(7, 5, single), 4);
    // More clusters than distinct colours give repeated entries; they are neither merged nor
    // dropped.
    EXPECT_EQ(flat, (std::vector<Color> {single, single, single, kPaletteManagerWhite}));

    EXPECT_EQ(PaletteManager::generateAdaptivePalette(grid, 0), PaletteManager::DEFAULT_PALETTE);
    EXPECT_EQ(PaletteManager::generateAdaptivePalette({}, 4), PaletteManager::DEFAULT_PALETTE);
    // A grid of empty rows has nothing to sample.
    EXPECT_EQ(PaletteManager::generateAdaptivePalette(ColorGrid(3), 4), PaletteManager::DEFAULT_PALETTE);
}

TEST(FloydSteinbergDither, DiffusesTheClampedErrorRowByRow)
{
    // An alpha of 200 differs from the input's 255, so a match shows that the output cell is the
    // palette entry itself.
    std::vector<Color> greys;
    for (int v = 0; v <= 250; v += 10)
        greys.push_back({uint8_t(v), uint8_t(v), uint8_t(v), 200});
    const auto grey = [](uint8_t v) { return Color {v, v, v, 200}; };

    // Worked by hand: 5 ties to 0; 7.1875 → 10 (error −2.8125 from the
    // unrounded value); 6.0352 → 10; 2.699 → 0.
    const ColorGrid result
        = dithering_utils::floyd_steinberg_dither(uniformGrid(2, 2, {5, 5, 5, 255}), greys, ColorSpace::RGB);
    EXPECT_EQ(result, (ColorGrid {{grey(0), grey(10)}, {grey(10), grey(0)}}));

    // Palette colours pass unchanged but take the palette's alpha.
    const std::vector<Color> palette = {{0, 0, 0, 10}, {255, 255, 255, 20}, {255, 0, 0, 30}, {0, 0, 255, 40}};
    // Every colour here has an exact match, so no error arises and each cell can be checked on its
    // own.
    const ColorGrid exact = {{{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 0}},
        {{255, 255, 255, 1}, {0, 0, 0, 2}, {255, 0, 0, 3}}};
    EXPECT_EQ(PaletteManager::applyFloydSteinbergDithering(exact, palette),
        (ColorGrid {{palette[0], palette[2], palette[3]}, {palette[1], palette[0], palette[2]}}));

    // One cell diffuses nothing; empty inputs come back as they were.
    EXPECT_EQ(PaletteManager::applyFloydSteinbergDithering({{{120, 120, 120, 255}}}, greys),
        (ColorGrid {{grey(120)}}));
    EXPECT_TRUE(PaletteManager::applyFloydSteinbergDithering({}, greys).empty());
    // An empty palette returns the grid with its own alpha values, unlike a match, which would
    // replace them.
    EXPECT_EQ(PaletteManager::applyFloydSteinbergDithering(exact, {}), exact);
    EXPECT_EQ(PaletteManager::applyFloydSteinbergDithering(ColorGrid(2), greys), ColorGrid(2));
}

TEST(PaletteManager, HexTextAndSmallUtilities)
{
    struct Case
    {
        const char *text;
        Color expected;
    };
    // Text must start with # and have at least six digits after it, otherwise the result is opaque
    // black; ff8000a is long enough but lacks the #. Two further digits are accepted but do not
    // set alpha. Each pair is read as a number up to the first character that does not fit, so "f
    // " gives 15, and "-1" gives -1, which becomes 255 in a byte.
    const Case cases[] = {
        {"#ff8000", {255, 128, 0, 255}},
        {"#FF8000", {255, 128, 0, 255}},
        {"#ff800080", {255, 128, 0, 255}},
        {"#ff800", {0, 0, 0, 255}},
        {"ff8000a", {0, 0, 0, 255}},
        {"#zz8000", {0, 0, 0, 255}},
        {"", {0, 0, 0, 255}},
        {"#f 8000", {15, 128, 0, 255}},
        {"#-18000", {255, 128, 0, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PaletteManager::hexToColor(c.text), c.expected);
    }
    EXPECT_EQ(PaletteManager::colorToHex({255, 128, 0, 7}), "#ff8000");
    EXPECT_EQ(PaletteManager::colorToHex({1, 2, 3, 255}), "#010203");

    // Every channel has to exceed 250, so one channel at exactly 250 is enough to fail. Alpha
    // plays no part: the first colour has 0 and still counts as white.
    EXPECT_TRUE(PaletteManager::isWhiteColor({251, 251, 251, 0}));
    EXPECT_FALSE(PaletteManager::isWhiteColor({250, 255, 255, 255}));

    const std::vector<Color> palette = {{0, 0, 0, 9}, {250, 250, 250, 8}};
    // The result is the palette entry with its own alpha of 8, not the input colour's 255.
    EXPECT_EQ(PaletteManager::findNearestColor({200, 180, 220, 255}, palette), palette[1]);
    // Nothing to choose from: the colour stays as it is.
    EXPECT_EQ(PaletteManager::findNearestColor({200, 180, 220, 255}, {}), (Color {200, 180, 220, 255}));
}
