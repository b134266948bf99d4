/*
 * Renders small colour grids to SVG and checks the text, or the path objects, that come back. Most
 * builder cases go through the layout helper, whose defaults fix the page and switch off metadata
 * and luminance sorting, so a case spells out just what it varies. Two cases compare whole
 * documents with stored fixtures; the others look for fragments, layer labels, fills or element
 * counts. Each case that builds SVG first creates a ConsoleCapture, because the builder writes
 * messages that some cases compare.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "svg/GridToPath.h"
#include "tracewright/image/PaletteManager.h"
#include "tracewright/svg/SVGBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tracewright;
using Mode = SVGBuilder::RenderMode;

namespace {

const Color kBlack {0, 0, 0, 255};
const Color kWhite {255, 255, 255, 255};
const Color kRed {0xFF, 0, 0, 255};
const Color kColorGridSvgBlue {0x1F, 0x75, 0xFE, 255};
const Color kCrayolaRed {0xEE, 0x20, 0x4D, 255};

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A fixture that
// can't be opened yields an empty string, which shows up as a failed comparison rather than an
// exception.
std::string readFixture(const std::string &name)
{
    std::ifstream file(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The metadata carries the time of the run, so the fixture holds this placeholder instead. Only a
// date in exactly this layout is replaced; one written in another format stays in the text and
// fails the comparison.
std::string maskDate(const std::string &svg)
{
    static const std::regex date("Date: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\n");
    return std::regex_replace(svg, date, "Date: YYYY-MM-DD HH:MM:SS\n");
}

// With keepAspect set, the tests below expect the page height to follow from the width and the
// grid's shape, so height then has no effect.
SVGBuilder::PageConfig page(double width, double height, double margin, bool keepAspect = false)
{
    return {width, height, margin, keepAspect};
}

// Leaving out the metadata also leaves out its timestamp, which is why output made with this
// config can be compared without maskDate.
SVGBuilder::ExportConfig plain()
{
    SVGBuilder::ExportConfig config;
    config.include_metadata = false;
    config.sort_by_luminance = false;
    return config;
}

// Uses a new builder per call, so nothing carries over inside the object between two layouts. The
// default page leaves an 80 by 80 mm area inside its margins, and a cornerPercent of 0 asks for
// square corners.
std::string layout(const ColorGrid &grid, Mode mode, const SVGBuilder::HatchConfig &hatch = {},
    const SVGBuilder::ExportConfig &config = plain(),
    const SVGBuilder::PageConfig &onPage = page(100, 100, 10), double cornerPercent = 0)
{
    return SVGBuilder().build_with_layout(grid, config, onPage, mode, hatch, {cornerPercent});
}

// Layer labels in document order.
std::vector<std::string> labels(const std::string &svg)
{
    static const std::regex label("inkscape:label=\"([^\"]*)\"");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
size_t countOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(ColorGridSvg, PixelFillMatchesTheFixture)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config = plain();
    config.include_metadata = true;
    // XML forbids two hyphens in a row inside a comment, and the title is written into one; the
    // fixture fixes what becomes of them.
    config.title = "Grid -- test";
    SVGBuilder::HatchConfig hatch;
    hatch.opacity_percent = 80;
    const ColorGrid grid = {{kBlack, {0x12, 0x34, 0x56, 7}}, {kColorGridSvgBlue, kWhite}};
    const std::string svg = layout(grid, Mode::PIXEL_FILL, hatch, config, page(100, 100, 10), 80);
    EXPECT_EQ(maskDate(svg), readFixture("grid_pixel_fill.svg"));
    // Comparing the whole list also fails on an extra message: the opacity is reported once for
    // the build, not once per cell.
    EXPECT_EQ(
        console.err, std::vector<std::string> {"[SVGBuilder] write_pixel_fill_layers: opacity_percent = 80"});
}

TEST(ColorGridSvg, VerticalHatchingMatchesTheFixture)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config = plain();
    config.sort_by_luminance = true;
    config.version = "3.1";
    SVGBuilder::HatchConfig hatch;
    hatch.vertical = true;
    hatch.line_inset_mm = 0.25;
    hatch.include_white = true;
    hatch.stroke_width_mm = 0.35;
    hatch.opacity_percent = 50;
    const Color R = kCrayolaRed;
    // Six rows of two columns on a 20 mm wide page without margins make 10 mm cells, so the page
    // is 60 mm high. Read downwards, the first column has red in rows 0 to 2, then single white,
    // black and red cells; the second has black, red, then black in rows 2 to 5. Both columns thus
    // return to a colour after a break.
    const ColorGrid grid
        = {{R, kBlack}, {R, R}, {R, kBlack}, {kWhite, kBlack}, {kBlack, kBlack}, {R, kBlack}};
    // The page height follows the grid's shape, not height_mm.
    const std::string svg = layout(grid, Mode(7), hatch, config, page(20, 999, 0, true));
    // No date needs masking here, because plain() switches the metadata off.
    EXPECT_EQ(svg, readFixture("grid_vertical_hatching.svg"));
}

TEST(ColorGridSvg, CommentAndSizes)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config = plain();
    config.include_metadata = true;
    // Two rows of three cells: the constructor takes rows first, while the text expected below
    // gives columns first, 3×2.
    const ColorGrid grid(2, std::vector<Color>(3, kRed));
    const std::string svg = layout(grid, Mode::HATCHING, {}, config, page(210, 297, 10));
    // The newline at each end of the searched text makes the whole line match, so added words on
    // the line would fail.
    EXPECT_NE(svg.find("\nRivvel Vexel Export\n"), std::string::npos);
    EXPECT_NE(svg.find("\nTitle: Untitled\n"), std::string::npos);
    EXPECT_NE(svg.find("\nOriginal Image: 3\u00D72 cells\n"), std::string::npos);
    EXPECT_NE(svg.find("\nRender Mode: Hatching\n"), std::string::npos);
    EXPECT_NE(svg.find("\nPage Size: 210.0mm width, Margin: 10.0mm\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(svg, std::regex("\nDate: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\n")));

    // Four columns by two rows on a 200 mm width give a height of 200 × 2 / 4 = 100 mm; the 50
    // passed in is overridden.
    const std::string wide = layout({{kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed}}, Mode::PIXEL_FILL,
        {}, plain(), page(200, 50, 0, true));
    EXPECT_NE(wide.find("height=\"100.0mm\""), std::string::npos);
    EXPECT_NE(wide.find("viewBox=\"0 0 200.0 100.0\""), std::string::npos);
    EXPECT_EQ(wide.substr(wide.size() - 6), "</svg>");

    // An empty grid yields an empty string, not a document without layers.
    EXPECT_EQ(layout({}, Mode::PIXEL_FILL), "");
}

TEST(ColorGridSvg, WhiteCellsAndLayerOrder)
{
    ConsoleCapture console;
    for (const Mode mode : {Mode::PIXEL_FILL, Mode::HATCHING}) {
        const std::string white = layout({{kWhite}}, mode);
        EXPECT_TRUE(labels(white).empty());
        // With its only cell skipped, the document holds no empty group either: the closing tag
        // follows the opening one after a blank line.
        EXPECT_NE(white.find("version=\"1.1\">\n\n</svg>"), std::string::npos);
    }
    SVGBuilder::HatchConfig withWhite;
    withWhite.include_white = true;
    const std::string hatchedWhite = layout({{kWhite}}, Mode::HATCHING, withWhite);
    EXPECT_EQ(labels(hatchedWhite), std::vector<std::string> {"White"});
    EXPECT_EQ(countOf(hatchedWhite, "<line"), 1u);

    // Red, white, red in one row: two one-cell lines, plus the white one when included.
    const ColorGrid row = {{kRed, kWhite, kRed}};
    // The skipped white cell still breaks the run. Joining the two reds across it would give one
    // line instead of two.
    const std::string skipped = layout(row, Mode::HATCHING);
    EXPECT_EQ(labels(skipped), std::vector<std::string> {"FF0000"});
    EXPECT_EQ(countOf(skipped, "<line"), 2u);
    EXPECT_EQ(labels(layout(row, Mode::HATCHING, withWhite)), (std::vector<std::string> {"FF0000", "White"}));

    const ColorGrid three = {{kRed, kBlack, kColorGridSvgBlue}};
    EXPECT_EQ(
        labels(layout(three, Mode::PIXEL_FILL)), (std::vector<std::string> {"Black", "Blue", "FF0000"}));
    SVGBuilder::ExportConfig sorted = plain();
    sorted.sort_by_luminance = true;
    // Sorting puts the lightest layer first and black last. Red is labelled by its hex digits,
    // while black and this blue have names.
    EXPECT_EQ(labels(layout(three, Mode::PIXEL_FILL, {}, sorted)),
        (std::vector<std::string> {"Blue", "FF0000", "Black"}));
}

TEST(ColorGridSvg, HorizontalRunsAndSquareCorners)
{
    ConsoleCapture console;
    SVGBuilder::HatchConfig hatch;
    // The inset shortens a run at its two ends, not at each cell. Columns 0 and 1 span x from 10
    // to 50, which gives 11 to 49; column 3 spans 70 to 90, which gives 71 to 89. The line lies at
    // mid-height, 10 + 20 / 2 = 20.
    hatch.line_inset_mm = 1;
    hatch.stroke_width_mm = 0.3;
    hatch.opacity_percent = 100;
    const std::string svg
        = layout({{kRed, kRed, kWhite, kRed}}, Mode::HATCHING, hatch, plain(), page(100, 40, 10));
    // Cells are 20 × 20 mm: the run of columns 0-1 and column 3 alone.
    EXPECT_NE(svg.find("<line x1=\"11.000\" y1=\"20.000\" x2=\"49.000\" y2=\"20.000\" stroke=\"#FF0000\" "
                       "stroke-width=\"0.30\" stroke-opacity=\"1.00\" stroke-linecap=\"butt\"/>"),
        std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"71.000\" y1=\"20.000\" x2=\"89.000\""), std::string::npos);

    const std::string square = layout({{kRed}}, Mode::PIXEL_FILL);
    EXPECT_EQ(square.find(" rx="), std::string::npos);
}

// The process writes the horizontal line's message once, so this runs in a
// fresh process.
TEST(ColorGridSvgDeathTest, HorizontalLineMessageOncePerProcess)
{
    // This style starts the test program again for the child, so a once-only flag set by an
    // earlier test in the parent is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can hand back only its exit code, so the comparison happens inside it and 0 stands
    // for a match. Two builds of two cells each must leave a single message.
    EXPECT_EXIT(
        {
            ConsoleCapture console;
            SVGBuilder::HatchConfig hatch;
            hatch.opacity_percent = 80;
            layout({{kRed, kBlack}}, Mode::HATCHING, hatch);
            layout({{kRed, kBlack}}, Mode::HATCHING, hatch);
            const std::vector<std::string> expected
                = {"[SVGBuilder] write_horizontal_line: opacity_percent = 80 (opacity = 0.8)"};
            std::exit(console.err == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ColorGridSvg, PaletteIsAppliedOnlyWhenAsked)
{
    ConsoleCapture console;
    const ColorGrid grid
        = {{{10, 200, 30, 255}, {200, 30, 120, 255}}, {{90, 90, 90, 255}, {250, 240, 10, 255}}};
    const auto build = [&](bool apply) {
        return SVGBuilder().build_with_layout_and_palette(grid, plain(), page(100, 100, 10), Mode::PIXEL_FILL,
            {}, {}, image::PaletteSource::PENTEL, 12, apply);
    };
    std::set<std::string> pentel;
    // The first seven characters of the hex text are "#RRGGBB", the form the fill pattern
    // captures.
    for (const Color &c : image::PaletteManager::PENTEL_PALETTE)
        pentel.insert(c.to_hex().substr(0, 7));
    static const std::regex fill("fill=\"(#[0-9A-F]{6})\"");
    const std::string applied = build(true);
    int fills = 0;
    for (auto it = std::sregex_iterator(applied.begin(), applied.end(), fill); it != std::sregex_iterator();
         ++it) {
        EXPECT_TRUE(pentel.count((*it)[1].str())) << (*it)[1].str();
        ++fills;
    }
    // Without this check the loop above would pass on output in which the pattern matches nothing.
    EXPECT_GT(fills, 0);
    // Unmapped, the first cell keeps its own colour: 10, 200, 30 is 0A, C8, 1E in hex.
    EXPECT_NE(build(false).find("fill=\"#0AC81E\""), std::string::npos);
}

TEST(GridToPath, RectanglesAndHatchStrokes)
{
    const ColorGrid grid = {{kRed, kWhite, kBlack}, {kColorGridSvgBlue, kRed, kBlack}};
    const std::vector<Path> cells = GridToPath::convert_grid(grid, GridToPath::RenderMode::PIXEL_FILL);
    ASSERT_EQ(cells.size(), 5u);
    // Row by row with the white cell left out, so six cells give five paths.
    const Color order[] = {kRed, kBlack, kColorGridSvgBlue, kRed, kBlack};
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].color, order[i]);
        EXPECT_EQ(cells[i].segments.size(), 4u);
        EXPECT_EQ(cells[i].stroke_width, 0);
    }
    const Path square = GridToPath::create_rectangle(2, 1, kRed, 2.0);
    ASSERT_EQ(square.segments.size(), 4u);
    // Column 2, row 1 at cell size 2 covers x 4 to 6 and y 2 to 4. A straight edge is stored as a
    // cubic curve with its control points at thirds: 4 + 2/3 = 14/3 and 4 + 4/3 = 16/3. The edges
    // run top, right, bottom, left and end where they began.
    EXPECT_EQ(square.segments[0], (BezierSegment {{4, 2}, {14.0 / 3, 2}, {16.0 / 3, 2}, {6, 2}}));
    EXPECT_EQ(square.segments[1].end, (Point {6, 4}));
    EXPECT_EQ(square.segments[2].end, (Point {4, 4}));
    EXPECT_EQ(square.segments[3].end, (Point {4, 2}));

    GridToPath::HatchConfig vertical;
    vertical.vertical = true;
    const std::vector<Path> strokes = GridToPath::create_hatch_lines(grid, vertical);
    ASSERT_EQ(strokes.size(), 5u);
    EXPECT_EQ(strokes[1].stroke_width, 0.2);
    // The last stroke belongs to column 2, row 1. It stands 0.3 in from the cell's left edge and
    // stops 0.3 short of the bottom: x = 2.3, y from 1 to 1.7.
    const BezierSegment &cell21 = strokes.back().segments.at(0);
    EXPECT_DOUBLE_EQ(cell21.start.x, 2.3);
    EXPECT_DOUBLE_EQ(cell21.start.y, 1);
    EXPECT_DOUBLE_EQ(cell21.end.x, 2.3);
    EXPECT_DOUBLE_EQ(cell21.end.y, 1.7);
    const std::vector<Path> hatched = GridToPath::convert_grid(grid, GridToPath::RenderMode(3));
    const BezierSegment &across = hatched.front().segments.at(0);
    EXPECT_EQ(across.start, (Point {0, 0.3}));
    EXPECT_EQ(across.end, (Point {0.7, 0.3}));

    EXPECT_TRUE(GridToPath::convert_grid({}, GridToPath::RenderMode::PIXEL_FILL).empty());
    // A grid whose only row has no cells counts as empty too.
    EXPECT_TRUE(GridToPath::create_hatch_lines({{}}, {}).empty());
}

TEST(ColorGridSvg, GridBuildGoesThroughTheMainDialect)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config = plain();
    const ColorGrid grid = {{kRed, kWhite}};
    const std::string svg = SVGBuilder().build(grid, config);
    // Both build overloads must give identical text, so a grid passed directly equals one
    // converted to filled paths first.
    EXPECT_EQ(
        svg, SVGBuilder().build(GridToPath::convert_grid(grid, GridToPath::RenderMode::PIXEL_FILL), config));
    EXPECT_NE(svg.find("<path"), std::string::npos);
}
