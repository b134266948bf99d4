/*
 * Tests the stipple generator from three sides. The SVG tests put dots into a generator through a
 * probe and compare the text it writes, so they need no random placement. The generator tests
 * build grids, run the whole of generate() with fixed seeds and check spacing, colours, white
 * handling, printed lines and repeatability. The last tests hold the bucketed nearest-point search
 * against plain loops over the sites. Console output is captured by an object on the stack, and
 * the exhaustive-search switch is state outside the generators, so it has to be reset before other
 * runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "stippling/StippleSearch.h"
#include "tracewright/image/PaletteManager.h"
#include "tracewright/stippling/StippleGenerator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tracewright::stippling {

// Places dots by hand, so the writer can be checked against fixtures.
struct StippleGeneratorProbe
{
    // Hands out a reference to the generator's own vector, so an assignment replaces its dots. It
    // is valid only as long as the generator lives.
    static std::vector<Stipple> &stipples(StippleGenerator &generator) { return generator.stipples_; }
};

}  // namespace tracewright::stippling

using namespace tracewright;
using namespace tracewright::stippling;
using image::PaletteManager;
using testing::Contains;
using testing::ElementsAre;

namespace {

// In hex this is 1F75FE, the stroke colour expected in the SVG text below.
const Color kBlue {31, 117, 254, 255};
// The bytes are 12, 34 and 56 in hex, which makes the fallback name "123456" easy to recognise.
const Color kNavy {18, 52, 86, 255};

std::string fixture(const std::string &name)
{
    // Binary mode keeps line ends as they are on disk, since the comparison is byte for byte. A
    // fixture that cannot be opened is reported by name and the test then goes on with the text it
    // has.
    std::ifstream file(std::string(RV_TEST_DATA_DIR) + "/stipple/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Grids are indexed row first, grid[y][x], so the outer vector has the height and the inner ones
// the width.
ColorGrid uniformGrid(int width, int height, Color color)
{
    return ColorGrid(
        static_cast<std::size_t>(height), std::vector<Color>(static_cast<std::size_t>(width), color));
}

// Dark on the left to light on the right, tinted down the rows.
ColorGrid gradientGrid(int width, int height)
{
    ColorGrid grid(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column reaches exactly 255: at width 80, x = 79 gives 255 × 79 / 79. The
            // max() avoids a division by zero for a one-column grid, which gets level 0.
            const auto level = static_cast<uint8_t>(255 * x / std::max(1, width - 1));
            // Green grows with the row but stays below the level: in the last of 50 rows, 255
            // becomes 255 × 49 / 50 = 249.
            grid[y].push_back({level, static_cast<uint8_t>(level * y / std::max(1, height)), level, 255});
        }
    }
    return grid;
}

double distance(const Point &a, const Point &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Restores the default search when a test ends.
struct ExhaustiveSearch
{
    explicit ExhaustiveSearch(bool on) { detail::set_exhaustive_search(on); }
    // Runs even when a failed ASSERT leaves the scope early, so the switch cannot leak into later
    // tests. It sets the switch to off and not to its former value, so these objects must not be
    // nested.
    ~ExhaustiveSearch() { detail::set_exhaustive_search(false); }
};

}  // namespace

TEST(StippleSvg, MatchesTheHandWrittenDocuments)
{
    const std::vector<Stipple> one = {{{10, 20}, 2.8, kBlue, 0.3}};
    // Two blue dots and one navy dot, so the writer has to deal with more than one colour, and
    // with a fractional position.
    const std::vector<Stipple> three
        = {{{10, 20}, 2.8, kBlue, 0.3}, {{30, 1}, 4.4, kBlue, 0.1}, {{12.5, 18.25}, 2.0, kNavy, 0.2}};
    struct Case
    {
        const char *file;
        std::vector<Stipple> stipples;
        bool spiral;
        bool path;
    };
    const Case cases[] = {
        {"none.svg", {}, false, false},
        {"none_with_path.svg", {}, true, true},
        {"one_circle_with_path.svg", one, false, true},
        {"one_spiral.svg", one, true, false},
        {"three_circle_with_path.svg", three, false, true},
        {"three_spiral.svg", three, true, false},
    };
    const ColorGrid grid = uniformGrid(40, 30, Color {128, 128, 128, 255});
    ConsoleCapture console;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.file);
        StippleOptions options;
        options.spiral_dots = test.spiral;
        options.show_tsp_path = test.path;
        StippleGenerator generator(grid, options, 1);
        // The dots go in after construction and generate() is not called, so the text depends on
        // these values and not on the seed.
        StippleGeneratorProbe::stipples(generator) = test.stipples;
        EXPECT_EQ(generator.generateSVG(), fixture(test.file));
    }
}

TEST(StippleSvg, DotLinesNamesAndWhiteDots)
{
    const ColorGrid grid = uniformGrid(50, 50, Color {0, 0, 0, 255});
    StippleOptions options;
    options.show_tsp_path = true;
    // Catches the lines the constructor prints. The second capture starts after it, so that one
    // holds just what generateSVG() prints.
    ConsoleCapture quiet;
    StippleGenerator generator(grid, options, 1);
    const Color white {251, 252, 253, 255};
    // The nearest dot to the first is the third, one unit away, so the path visits the list as 0,
    // 2, 1. The middle dot is not pure white but still counts as white, which leaves blue as the
    // single layer.
    StippleGeneratorProbe::stipples(generator)
        = {{{10, 20}, 3.0, kBlue, 0.0}, {{40, 40}, 1.0, white, 1.0}, {{11, 20}, 1.0, kBlue, 0.0}};
    ConsoleCapture console;
    const std::string svg = generator.generateSVG();

    // The size is a diameter: 3.0 is written as radius 1.50.
    EXPECT_NE(svg.find("    <circle cx=\"10.00\" cy=\"20.00\" r=\"1.50\" fill=\"none\" stroke=\"#1F75FE\" "
                       "stroke-width=\"0.50\"/>\n"),
        std::string::npos);
    // The white dot has no element of its own but stays on the path.
    EXPECT_EQ(svg.find("#FBFCFD"), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 10.00,20.00 L 11.00,20.00 L 40.00,40.00\" stroke=\"#000000\""),
        std::string::npos)
        << svg;
    EXPECT_THAT(console.out, ElementsAre("\u2699\ufe0f [SVG] Grouped stipples into 1 color layers"));

    EXPECT_EQ(generator.getColorName(kBlue), "Blue");
    EXPECT_EQ(generator.getColorName(kNavy), "123456");
    // Alpha is 0 here and the name is still found, so the lookup must not depend on alpha.
    EXPECT_EQ(generator.getColorName(Color {33, 33, 33, 0}), "LampBlack");
    // The palette manager's own Crayola black is not a named pigment here.
    EXPECT_EQ(generator.getColorName(Color {3, 3, 3, 255}), "030303");
}

TEST(StippleSvg, TravellingOrderTakesTheLowerIndexOnTies)
{
    const ColorGrid grid = uniformGrid(20, 20, Color {0, 0, 0, 255});
    const StippleOptions options;
    ConsoleCapture console;
    StippleGenerator generator(grid, options, 1);
    // A reference, so the assignments below change the dots that the next solveTSP() call sees.
    auto &stipples = StippleGeneratorProbe::stipples(generator);
    EXPECT_TRUE(generator.solveTSP().empty());
    stipples = {{{5, 5}, 1, kBlue, 0}};
    EXPECT_THAT(generator.solveTSP(), ElementsAre(0));
    stipples = {{{5, 5}, 1, kBlue, 0}, {{9, 5}, 1, kBlue, 0}, {{1, 5}, 1, kBlue, 0}, {{5, 6}, 1, kBlue, 0}};
    // From (5, 5) dot 3 is nearest, at distance 1. From there dots 1 and 2 are both √17 away, and
    // the lower index goes first.
    EXPECT_THAT(generator.solveTSP(), ElementsAre(0, 3, 1, 2));
    stipples = {{{5, 5}, 1, kBlue, 0}, {{9, 5}, 1, kBlue, 0}, {{1, 5}, 1, kBlue, 0}};
    // Both remaining dots are 4 away from the start, so the tie falls on the very first step.
    EXPECT_THAT(generator.solveTSP(), ElementsAre(0, 1, 2));
}

TEST(StippleGenerator, PerPointOperations)
{
    ColorGrid grid = uniformGrid(4, 3, Color {0, 0, 0, 255});
    // Row 2, column 3: the point {3, 2} in the calls below, where x comes first.
    grid[2][3] = Color {255, 255, 255, 255};
    grid[0][1] = Color {100, 150, 200, 255};
    StippleOptions options;
    options.use_dithering = false;
    ConsoleCapture console;
    const StippleGenerator generator(grid, options, 1);

    // Halves round away from zero; the column is clamped to the grid.
    EXPECT_EQ(generator.getColorAt({0.5, -0.4}), (Color {100, 150, 200, 255}));
    // Clamped to column 3, row 2, the white pixel.
    EXPECT_EQ(generator.getColorAt({9.0, 7.0}), (Color {255, 255, 255, 255}));
    // The column is clamped up to 0, and 2.5 rounds to 3 and is clamped down to row 2.
    EXPECT_EQ(generator.getColorAt({-3.0, 2.5}), (Color {0, 0, 0, 255}));
    // The weighted sum is 29.9 + 88.05 + 22.8 = 140.75, so the brightness is about 0.55 on a scale
    // from 0 to 1.
    EXPECT_DOUBLE_EQ(generator.getBrightnessAt({1, 0}), (0.299 * 100 + 0.587 * 150 + 0.114 * 200) / 255.0);
    EXPECT_DOUBLE_EQ(generator.getBrightnessAt({3, 2}), (0.299 + 0.587 + 0.114) * 255 / 255.0);
    EXPECT_DOUBLE_EQ(generator.getPixelWeight({0, 0}), 2.1);
    // Black has brightness 0, which leaves half of 3.5. White gets nearly the full 3.5, so dots in
    // light areas stand about twice as far apart.
    EXPECT_DOUBLE_EQ(generator.getMinimumDistance({0, 0}), 1.75);
    EXPECT_DOUBLE_EQ(
        generator.getMinimumDistance({3, 2}), (0.5 + 0.5 * generator.getBrightnessAt({3, 2})) * 3.5);
    EXPECT_TRUE(generator.isInsideBounds({0, 0}));
    // The upper bound is exclusive: in a grid 4 wide, x = 4 is already outside.
    EXPECT_FALSE(generator.isInsideBounds({4, 0}));
    EXPECT_FALSE(generator.isInsideBounds({0, -0.1}));
    EXPECT_EQ(generator.gridToImageCoords(2, 1), (Point {2, 1}));
    EXPECT_EQ(generator.imageToGridCoords({1.5, 2.5}), (Point {1.5, 2.5}));

    // Exactly the minimum distance is allowed; a hair closer is not.
    EXPECT_TRUE(generator.isValidStipplePosition({0, 0}, {}));
    EXPECT_TRUE(generator.isValidStipplePosition({0, 0}, {{1.75, 0}}));
    // nextafter gives the largest double below 1.75. The far dot comes first in the list, so the
    // check has to look beyond the first entry.
    EXPECT_FALSE(generator.isValidStipplePosition({0, 0}, {{5, 5}, {std::nextafter(1.75, 0.0), 0}}));
}

TEST(StippleGenerator, OnePixelGivesOneDotAtTheOrigin)
{
    const ColorGrid grid = uniformGrid(1, 1, Color {30, 60, 90, 255});
    // The dot count stays at its default of 2000, yet one pixel has no room for a second dot at a
    // minimum distance of 1.75 or more.
    StippleOptions options;
    options.relaxation_iterations = 3;
    ConsoleCapture console;
    StippleGenerator generator(grid, options, 42);
    const std::string svg = generator.generate();
    ASSERT_EQ(generator.stipples().size(), 1u);
    EXPECT_EQ(generator.stipples()[0].position, (Point {0, 0}));
    EXPECT_NE(svg.find("<circle cx=\"0.00\" cy=\"0.00\""), std::string::npos);
    EXPECT_THAT(console.out, Contains("\u2699\ufe0f [STIPPLE GEN] Initialized 1 stipples"));
}

TEST(StippleGenerator, SpacingCountsAndPaletteColours)
{
    const ColorGrid grid = gradientGrid(80, 50);
    StippleOptions options;
    options.num_stipples = 300;
    // Without relaxation the dots keep the palette colours they were placed with; relaxed dots
    // take colours from the grid instead, so the palette check below would not hold for them.
    options.relaxation_iterations = 0;
    ConsoleCapture console;
    StippleGenerator generator(grid, options, 7);
    generator.generate();
    const std::vector<Stipple> &stipples = generator.stipples();
    ASSERT_FALSE(stipples.empty());
    // The target is an upper limit: spacing and dropped white dots can leave fewer.
    EXPECT_LE(stipples.size(), 300u);

    const std::vector<Color> palette
        = PaletteManager::getPalette(options.palette_source, options.palette_size, &grid);
    // The order of the vector is the order of selection, and the minimum distance is taken at the
    // later dot j. Testing the pair the other way round could fail, because an earlier dot in a
    // lighter place has a larger minimum of its own.
    for (std::size_t j = 0; j < stipples.size(); ++j) {
        SCOPED_TRACE(j);
        const Stipple &dot = stipples[j];
        EXPECT_TRUE(generator.isInsideBounds(dot.position));
        EXPECT_THAT(palette, Contains(dot.color));
        EXPECT_FALSE(PaletteManager::isWhiteColor(dot.color));
        EXPECT_DOUBLE_EQ(dot.brightness, generator.getBrightnessAt(dot.position));
        // Darker means larger: brightness 0 gives 5.75 and brightness 1 gives 1.75.
        EXPECT_DOUBLE_EQ(dot.size, (1.0 - dot.brightness) * 4.0 + 1.75);
        // Each dot kept its distance from every dot selected before it.
        for (std::size_t i = 0; i < j; ++i)
            ASSERT_GE(
                distance(stipples[i].position, dot.position), generator.getMinimumDistance(dot.position));
    }
}

TEST(StippleGenerator, RelaxedDotsTakeTheSourceColourOfTheirNewPixel)
{
    const ColorGrid grid = gradientGrid(40, 30);
    StippleOptions options;
    options.num_stipples = 60;
    options.relaxation_iterations = 2;
    ConsoleCapture console;
    StippleGenerator generator(grid, options, 11);
    generator.generate();
    ASSERT_FALSE(generator.stipples().empty());
    for (const Stipple &dot : generator.stipples()) {
        // The colour must be that of the pixel at the final position, so moving a dot without
        // looking its colour up again would fail here.
        EXPECT_EQ(dot.color, generator.getColorAt(dot.position));
        EXPECT_DOUBLE_EQ(dot.size, (1.0 - dot.brightness) * 4.0 + 1.75);
    }
}

TEST(StippleGenerator, WhiteCutoffAndWhitePaletteRegions)
{
    // Left half light grey, right half black.
    ColorGrid grid = uniformGrid(40, 20, Color {0, 0, 0, 255});
    // Columns 0 … 19 become light and 20 … 39 stay black.
    for (auto &row : grid)
        std::fill(row.begin(), row.begin() + 20, Color {252, 252, 252, 255});
    ConsoleCapture console;

    StippleOptions cutoff;
    cutoff.num_stipples = 100;
    cutoff.relaxation_iterations = 0;
    // The cutoff is on the 0 … 255 scale while getBrightnessAt() returns 0 … 1, hence the factor
    // 255 in the check. The light half, at 252, is above 200 and gets no dots.
    cutoff.white_cutoff = 200;
    cutoff.density_weight = 0.0;  // no redraws: candidates land on both halves
    StippleGenerator cut(grid, cutoff, 3);
    cut.generate();
    ASSERT_FALSE(cut.stipples().empty());
    for (const Stipple &dot : cut.stipples())
        EXPECT_LT(cut.getBrightnessAt(dot.position) * 255.0, 200.0);

    // Without dithering the light half matches the palette's white: no dots
    // there, but its positions still count toward the target.
    StippleOptions direct;
    // Far more than 800 pixels can hold at this spacing, so the run cannot stop early at its
    // target and tries positions all over the grid.
    direct.num_stipples = 100000;
    direct.relaxation_iterations = 0;
    direct.use_dithering = false;
    direct.palette_size = 9;
    direct.density_weight = 0.0;
    direct.candidate_multiplier = 1;
    StippleGenerator plain(grid, direct, 3);
    plain.generate();
    ASSERT_FALSE(plain.stipples().empty());
    // 19.5 is the smallest x that rounds to column 20, the first black one.
    for (const Stipple &dot : plain.stipples())
        EXPECT_GE(dot.position.x, 19.5);

    // Now the target is within reach: 40 × 10 = 400 candidates for 40 dots. Positions chosen in
    // the light half use up part of the 40 and give no dot.
    direct.num_stipples = 40;
    direct.candidate_multiplier = 10;
    StippleGenerator few(grid, direct, 3);
    few.generate();
    EXPECT_LT(few.stipples().size(), 40u) << "white positions count toward the target";
}

TEST(StippleGenerator, FailuresAndProgressLines)
{
    const ColorGrid empty;
    StippleOptions options;
    ConsoleCapture console;
    StippleGenerator none(empty, options, 1);
    EXPECT_EQ(none.generate(), "");
    EXPECT_TRUE(none.stipples().empty());
    // The whole list is compared, order included. With no rows there is no "First row" line, and
    // dithering is skipped although the options leave it on.
    EXPECT_THAT(console.out,
        ElementsAre("\u2699\ufe0f [CONSTRUCTOR] ColorGrid dimensions: 0 rows",
            "\u2699\ufe0f [CONSTRUCTOR] Calculated grid_width_: 0, grid_height_: 0",
            "\u2699\ufe0f [CONSTRUCTOR] Image dimensions: 0 x 0",
            "\u2699\ufe0f [PALETTE] Initializing palette system...",
            "\u2699\ufe0f [PALETTE] Palette source: 0, size: 8",
            "\u2699\ufe0f [PALETTE] Generated palette with 8 colors",
            "\u2699\ufe0f [PALETTE] Skipping dithering, using direct quantization",
            "\u2699\ufe0f [STIPPLE GEN] Starting generate() method",
            "\u2699\ufe0f [STIPPLE GEN] Grid dimensions: 0 x 0",
            "\u2699\ufe0f [STIPPLE GEN] Target stipple count: 2000",
            "\u274c [STIPPLE GEN] Invalid grid dimensions: 0 x 0"));

    // Every candidate is too bright for the cutoff.
    console.out.clear();
    // White has brightness 255, above a cutoff of 1, so all candidates are turned down and the
    // list below reports 0 of the 50 aimed for.
    const ColorGrid white = uniformGrid(10, 10, Color {255, 255, 255, 255});
    options.white_cutoff = 1;
    options.num_stipples = 5;
    options.relaxation_iterations = 2;
    StippleGenerator blank(white, options, 1);
    const std::string svg = blank.generate();
    EXPECT_TRUE(blank.stipples().empty());
    // Having no dots is not treated like an invalid grid: a complete document comes back, with
    // nothing between the opening tag and the end.
    EXPECT_THAT(svg, testing::EndsWith("version=\"1.1\">\n\n</svg>"));
    // Relaxation and SVG writing still run after the failed initialization, so their lines must
    // follow the error line.
    const std::vector<std::string> expected = {"\u2699\ufe0f [CONSTRUCTOR] ColorGrid dimensions: 10 rows",
        "\u2699\ufe0f [CONSTRUCTOR] First row has 10 columns",
        "\u2699\ufe0f [CONSTRUCTOR] Calculated grid_width_: 10, grid_height_: 10",
        "\u2699\ufe0f [CONSTRUCTOR] Image dimensions: 10 x 10",
        "\u2699\ufe0f [PALETTE] Initializing palette system...",
        "\u2699\ufe0f [PALETTE] Palette source: 0, size: 8",
        "\u2699\ufe0f [PALETTE] Generated palette with 8 colors",
        "\u2699\ufe0f [PALETTE] Applying Floyd-Steinberg dithering...",
        "\u2699\ufe0f [PALETTE] Dithering complete", "\u2699\ufe0f [STIPPLE GEN] Starting generate() method",
        "\u2699\ufe0f [STIPPLE GEN] Grid dimensions: 10 x 10",
        "\u2699\ufe0f [STIPPLE GEN] Target stipple count: 5",
        "\u2699\ufe0f [STIPPLE GEN] Step 1: Initializing stipples...",
        "\u2699\ufe0f [INIT] Starting stipple initialization...",
        "\u2699\ufe0f [INIT] Generating candidate points...",
        "\u2699\ufe0f [CANDIDATES] Target candidates: 50 (stipples: 5 * multiplier: 10)",
        "\u2699\ufe0f [CANDIDATES] Image bounds: 10 x 10", "\u2699\ufe0f [CANDIDATES] White cutoff: 1",
        "\u2699\ufe0f [INIT] Generated 0 candidate points",
        "\u274c [INIT] ERROR: No candidate points generated!",
        "\u2699\ufe0f [STIPPLE GEN] Initialized 0 stipples",
        "\u2699\ufe0f [STIPPLE GEN] Step 2: Relaxing stipples (2 iterations)...",
        "\u2699\ufe0f [STIPPLE GEN] Relaxation complete",
        "\u2699\ufe0f [STIPPLE GEN] Step 3: Generating SVG...",
        "\u2699\ufe0f [SVG] Grouped stipples into 0 color layers",
        "\u2699\ufe0f [STIPPLE GEN] Generated SVG with " + std::to_string(svg.size()) + " characters"};
    EXPECT_EQ(console.out, expected);

    options.num_stipples = -1;
    StippleGenerator negative(white, options, 1);
    // The constructor accepts the negative count; the exception has to come from generate().
    EXPECT_THROW(negative.generate(), std::length_error);
}

TEST(StippleGenerator, FixedSeedRepeatsAndRunsGoOn)
{
    const ColorGrid grid = gradientGrid(60, 40);
    StippleOptions options;
    options.num_stipples = 150;
    options.relaxation_iterations = 3;
    options.show_tsp_path = true;
    ConsoleCapture console;
    StippleGenerator first(grid, options, 99);
    StippleGenerator second(grid, options, 99);
    const std::string svg = first.generate();
    // Equal grid, options and seed must give the same text, byte for byte, from two separate
    // generators.
    EXPECT_EQ(second.generate(), svg);
    // The engine runs on: a second call draws another set.
    EXPECT_NE(first.generate(), svg);
}

TEST(StippleGenerator, BucketedSearchesMatchTheExhaustiveOnes)
{
    struct Case
    {
        int width;
        int height;
        int count;
        int iterations;
        double minDot;
    };
    // The cases cover a single pixel asked for three dots, a tiny grid, a landscape and a portrait
    // one, and small and large dot sizes, which change the spacing and with it how many neighbours
    // a search meets.
    const Case cases[] = {{1, 1, 3, 1, 1.75}, {7, 3, 20, 2, 1.75}, {60, 40, 200, 3, 1.75},
        {33, 71, 120, 2, 0.4}, {50, 50, 40, 2, 6.0}};
    ConsoleCapture console;
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height);
        const ColorGrid grid = gradientGrid(test.width, test.height);
        StippleOptions options;
        options.num_stipples = test.count;
        options.relaxation_iterations = test.iterations;
        options.min_dot_size = test.minDot;
        options.show_tsp_path = true;
        std::string exhaustiveSvg;
        std::vector<Stipple> exhaustiveDots;
        {
            // The inner block ends the exhaustive mode before the second generator runs; without
            // it both runs would use the same search and the comparison would prove nothing.
            ExhaustiveSearch on(true);
            StippleGenerator generator(grid, options, 5);
            exhaustiveSvg = generator.generate();
            exhaustiveDots = generator.stipples();
        }
        StippleGenerator generator(grid, options, 5);
        EXPECT_EQ(generator.generate(), exhaustiveSvg);
        // Has to be an ASSERT, because the loop indexes both vectors up to the size of one.
        ASSERT_EQ(generator.stipples().size(), exhaustiveDots.size());
        for (std::size_t i = 0; i < exhaustiveDots.size(); ++i) {
            // The SVG rounds coordinates to two decimals, so equal texts could still hide small
            // differences in position.
            EXPECT_EQ(generator.stipples()[i].position, exhaustiveDots[i].position);
            EXPECT_EQ(generator.stipples()[i].color, exhaustiveDots[i].color);
        }
    }
}

TEST(StippleSearch, NearestKeepsTheLowestIndexOnTies)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(0, 19);
    for (int round = 0; round < 20; ++round) {
        // Whole-number sites with repeats: plenty of equal distances.
        std::vector<Point> sites(static_cast<std::size_t>(1 + round * 3));
        for (Point &site : sites)
            site = {static_cast<double>(coordinate(random)), static_cast<double>(coordinate(random))};
        // The last argument cycles through 1.0 … 5.0 over the rounds, while the number of sites
        // grows from 1 to 58.
        detail::PointBuckets buckets(20, 20, 1.0 + round % 5);
        buckets.assign(sites);
        std::vector<int> byPixel;
        buckets.nearest_for_pixels(20, 20, byPixel);
        ASSERT_EQ(byPixel.size(), 400u);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const Point pixel {static_cast<double>(x), static_cast<double>(y)};
                int expected = -1;
                double best = 1e300;
                for (std::size_t i = 0; i < sites.size(); ++i) {
                    const double dx = pixel.x - sites[i].x, dy = pixel.y - sites[i].y;
                    // The strict comparison keeps the first of several equal sites: if sites 2 and
                    // 5 are both at squared distance 4, the answer stays 2. Whole-number
                    // coordinates make these squares exact, so ties are true ties and not a matter
                    // of rounding.
                    if (dx * dx + dy * dy < best) {
                        best = dx * dx + dy * dy;
                        expected = static_cast<int>(i);
                    }
                }
                ASSERT_EQ(buckets.nearest(pixel), expected) << round << " " << x << "," << y;
                // The result is stored row by row: pixel x 3, y 2 is at index 2 × 20 + 3 = 43.
                ASSERT_EQ(byPixel[static_cast<std::size_t>(y) * 20 + x], expected)
                    << round << " " << x << "," << y;
            }
        }
    }
    // No sites were assigned, so a single lookup gives -1 and the pixel table is still filled to
    // its full 25 entries.
    const detail::PointBuckets none(5, 5, 1.0);
    EXPECT_EQ(none.nearest({1, 1}), -1);
    std::vector<int> byPixel;
    none.nearest_for_pixels(5, 5, byPixel);
    EXPECT_EQ(byPixel, std::vector<int>(25, -1));
}
