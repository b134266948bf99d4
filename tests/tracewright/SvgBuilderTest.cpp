/*
 * Builds small path lists by hand, turns them into SVG text with SVGBuilder and checks that text.
 * Whole documents are compared with stored fixture files; single rules are checked by searching
 * for the exact line or attribute, so spaces and line breaks in the expected strings count. Both
 * layouts are covered: the layered one, which is the default, and the one that preserve_order
 * selects. A ConsoleCapture has to exist before a build whose console lines are to be caught,
 * because a layered build prints diagnostics. One test skips the builder and calls the function
 * that writes a single layer member.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleCapture.h"
#include "svg/SVGBuilderImpl.h"
#include "tracewright/svg/SVGBuilder.h"

namespace {

using namespace tracewright;

// Reads in binary mode so that line endings reach the comparison unchanged. A file that can't be
// opened gives an empty string, not an error, so a wrong name or directory shows up as a mismatch
// against nothing.
std::string readFixture(const std::string &name)
{
    std::ifstream file(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The two time lines come from the local clock: checks their form and that
// they agree, then masks them.
std::string maskTimes(const std::string &svg)
{
    // Group 1 is the creation time to the minute, group 2 the modification time as two runs of
    // non-blanks. The pattern is compiled once and kept for later calls.
    static const std::regex created(
        "- Created: (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2})\n- Modified: (\\S+ \\S+)\n");
    std::smatch match;
    // The failure is recorded without stopping the test, and the unmasked text goes back to the
    // caller, whose fixture comparison then fails too.
    if (!std::regex_search(svg, match, created)) {
        ADD_FAILURE() << "no time lines";
        return svg;
    }
    EXPECT_EQ(match[1].str(), match[2].str());
    return std::regex_replace(svg, created, "- Created: YYYY-MM-DD HH:MM\n- Modified: YYYY-MM-DD HH:MM\n");
}

// Sets colour, width and points only. Opacity, tags and Bezier segments keep the defaults of Path,
// and callers change them afterwards where a case needs it.
Path polyline(Color color, double width, std::vector<Point> points)
{
    Path path;
    path.color = color;
    path.stroke_width = width;
    path.points = std::move(points);
    return path;
}

constexpr Color kBlack {0, 0, 0, 255};
constexpr Color kRed {255, 0, 0, 255};
constexpr Color kBlue {0, 0, 255, 255};
constexpr Color kYellow {255, 255, 0, 255};

// Four layers: black 0.5 (a short, a translucent and a skipped member), red 0.3
// (alpha alone differs), red 0.5 (Bezier data and a width 0.4 thousandths off,
// with a point far outside the content box) and yellow 1.0 (a tagged member).
std::vector<Path> fourLayerPaths()
{
    std::vector<Path> paths;
    paths.push_back(polyline(kBlack, 0.5, {{10, 10}, {20, 10}, {20, 20}}));
    Path bezier;
    bezier.color = kRed;
    bezier.stroke_width = 0.5;
    // The second curve starts at (3, 0), where the first one ends, so the two form one continuous
    // stroke.
    bezier.segments = {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 0}, {4, 1}, {5, 2}, {6, 0}}};
    paths.push_back(bezier);
    Path translucent = polyline(kBlack, 0.5, {{1, 1}, {2, 2}});
    translucent.opacity = 0.5f;
    paths.push_back(translucent);
    Path tagged = polyline(kYellow, 1.0, {{0, 0}, {5, 5}});
    tagged.metadata["region"] = "4";
    paths.push_back(tagged);
    // Has the red of kRed but alpha 128. The end point has three decimals while path data is
    // written with two, so it also exercises rounding: 35.257 becomes 35.26 and 40.004 becomes
    // 40.00.
    paths.push_back(polyline({255, 0, 0, 128}, 0.3, {{30, 40}, {35.257, 40.004}}));
    // Neither points nor segments: this is the member that has nothing to draw.
    Path empty;
    empty.color = kBlack;
    empty.stroke_width = 0.5;
    paths.push_back(empty);
    paths.push_back(polyline(kRed, 0.5004, {{-3, 500}, {70, 80}}));
    return paths;
}

TEST(SvgBuilder, LayeredLightestFirstMatchesTheFixture)
{
    ConsoleCapture console;
    const std::string svg = SVGBuilder().build(fourLayerPaths(), {});
    // The default configuration writes the metadata comment with its clock times, so the text must
    // be masked before it can equal a stored file.
    EXPECT_EQ(maskTimes(svg), readFixture("layered_by_luminance.svg"));
}

TEST(SvgBuilder, LayeredInLayerOrderInsideAMarginMatchesTheFixture)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config;
    // Without metadata the output holds no clock times and can be compared with the fixture
    // directly, with no masking.
    config.include_metadata = false;
    config.sort_by_luminance = false;
    config.margin_mm = 5;
    config.version = "2.0";
    EXPECT_EQ(SVGBuilder().build(fourLayerPaths(), config), readFixture("layered_in_layer_order.svg"));
}

TEST(SvgBuilder, PreservedOrderWithTheDebugOverlayMatchesTheFixture)
{
    Path water;
    water.color = kRed;
    water.stroke_width = 0.5;
    water.segments = {{{0, 0}, {1, 2}, {3, 2}, {4, 0}}};
    water.metadata = {{"stroke_type", "water"}, {"a", "1"}};
    // The first point lies far outside the 100 by 100 content box set below.
    Path translucent = polyline(kBlue, 0.3, {{-3, 500}, {50, 50}});
    translucent.opacity = 0.5f;
    SVGBuilder::ExportConfig config;
    config.include_metadata = false;
    config.preserve_order = true;
    config.debug_overlay = true;
    config.content_width_mm = 100;
    config.content_height_mm = 100;
    ConsoleCapture console;
    // The third path is empty, so the fixture also fixes what a path without geometry does to the
    // output in this layout.
    EXPECT_EQ(SVGBuilder().build({water, translucent, Path {}}, config),
        readFixture("preserved_order_with_overlay.svg"));
    // Unlike the layered layout, this one must print no diagnostics.
    EXPECT_TRUE(console.err.empty());
}

TEST(SvgBuilder, LayeredBuildPrintsItsTwoDiagnosticLinesOnce)
{
    ConsoleCapture console;
    SVGBuilder().build(fourLayerPaths(), {});
    // The whole captured list is compared, so order and number matter: two lines for the build,
    // although the input spreads over four layers. The 60 is the default opacity percentage and
    // 0.5 the width of the first path in the list.
    EXPECT_EQ(console.err,
        (std::vector<std::string> {"[SVGBuilder] write_layered_paths: opacity_percent = 60",
            "[LayerManager] First path stroke_width: 0.5 mm"}));
}

TEST(SvgBuilder, EmptyListsGiveTheFrameOnly)
{
    ConsoleCapture console;
    SVGBuilder::ExportConfig config;
    config.include_metadata = false;
    const std::string layered = SVGBuilder().build({}, config);
    // With no paths the layered layout writes no group at all, whereas the preserved order below
    // still writes its one layer group, with nothing in it.
    EXPECT_EQ(layered.find("<g"), std::string::npos);
    EXPECT_TRUE(layered.ends_with("  version=\"1.1\">\n\n</svg>"));

    config.preserve_order = true;
    EXPECT_TRUE(
        SVGBuilder()
            .build({}, config)
            .ends_with(
                "  version=\"1.1\">\n\n  <g id=\"1\" inkscape:groupmode=\"layer\" inkscape:label=\"1\" "
                "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n  </g>\n</svg>"));
}

TEST(SvgBuilder, PageSizeAndTranslateGroupFollowTheContentBox)
{
    struct Case
    {
        // A content width and height of 0 mean that no content box is given; the margin alone then
        // sets the offset.
        double page_width, margin, content_width, content_height;
        std::string expected;  // the translate group line or the size attributes
    };
    // A content box is centred on the page: 100 by 100 on 210 by 297 gives (210 - 100) / 2 = 55
    // and (297 - 100) / 2 = 98.5. A box 300 wide gives (210 - 300) / 2 = -45, which is not clamped
    // to 0. Sizes are written with six significant digits, so 215.9 stays as it is and 1234567
    // turns into 1.23457e+06.
    const Case cases[] = {
        {210, 5, 0, 0, "  <g transform=\"translate(5.00 5.00)\">\n"},
        {210, 0, 100, 100, "  <g transform=\"translate(55.00 98.50)\">\n"},
        {210, 0, 300, 100, "  <g transform=\"translate(-45.00 98.50)\">\n"},
        // A margin above half the page: negative drawable area, still written.
        {210, 150, 0, 0, "  <g transform=\"translate(150.00 150.00)\">\n"},
        {215.9, 0, 0, 0, "  width=\"215.9mm\"\n  height=\"297mm\"\n  viewBox=\"0 0 215.9 297\"\n"},
        {1234567, 0, 0, 0, "  width=\"1.23457e+06mm\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        SVGBuilder::ExportConfig config;
        config.preserve_order = true;
        // Only the width varies; the height keeps its default of 297, on which the vertical
        // offsets in the table depend.
        config.document_width_mm = c.page_width;
        config.margin_mm = c.margin;
        config.content_width_mm = c.content_width;
        config.content_height_mm = c.content_height;
        const std::string svg = SVGBuilder().build({polyline(kBlack, 0.5, {{1, 1}, {2, 2}})}, config);
        EXPECT_NE(svg.find(c.expected), std::string::npos) << svg;
    }

    // Back to the layered layout: there a content box alone adds no transform, even one larger
    // than the page.
    SVGBuilder::ExportConfig config;
    config.content_width_mm = 300;
    config.content_height_mm = 400;
    ConsoleCapture console;
    EXPECT_EQ(
        SVGBuilder().build({polyline(kBlack, 0.5, {{1, 1}})}, config).find("transform"), std::string::npos);
}

TEST(SvgBuilder, DefaultsWriteUntitledRoundCapsAndTheLayerOpacity)
{
    ConsoleCapture console;
    const std::string svg = SVGBuilder().build({polyline(kBlack, 0.5, {{1, 1}})}, {});
    EXPECT_NE(svg.find("- Title: Untitled\n"), std::string::npos);
    // The default of 60 percent is written as a fraction with two decimals.
    EXPECT_NE(svg.find("     stroke-opacity=\"0.60\"\n"), std::string::npos);
    // The blank before the first line break is part of the written text; an editor that strips it
    // breaks this check.
    EXPECT_NE(
        svg.find("     stroke-linecap=\"round\" \n     stroke-linejoin=\"round\">\n"), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 1.00 1.00\" "), std::string::npos);  // a single point
    EXPECT_EQ(svg.find("tracewright:version"), std::string::npos);
    EXPECT_EQ(svg.find("transform"), std::string::npos);
    EXPECT_TRUE(svg.ends_with("  </g>\n</svg>"));
}

// A member that matches its layer gets the short form. One difference in width, colour or opacity,
// or a single tag, switches to the long form, which names its own values and still writes
// "inherit" for the rest. The path data "M" is passed through as given, so it needs no geometry.
TEST(SvgBuilder, LayerMembersInheritWhatTheyShareWithTheirLayer)
{
    LayerManager::LayerGroup layer;
    layer.color = {255, 0, 0, 255};
    layer.stroke_width = 0.32;
    struct Case
    {
        const char *name;
        Color color;
        double width;
        float opacity;
        std::map<std::string, std::string> tags;
        std::string expected;
    };
    const std::string shortForm
        = "    <path d=\"M\" stroke=\"inherit\" stroke-width=\"inherit\" fill=\"none\" />\n";
    // Widths count as equal within 0.01: 0.325 is 0.005 away from 0.32 and inherits, 0.3 is 0.02
    // away and is written. Alpha is left out of the colour comparison, and an opacity of 0.999
    // counts as full. Tags come out in key order, so b precedes stroke_type although it is listed
    // second.
    const Case cases[] = {
        {"same", {255, 0, 0, 255}, 0.32, 1.0f, {}, shortForm},
        {"alpha alone differs", {255, 0, 0, 10}, 0.32, 1.0f, {}, shortForm},
        {"width within 0.01", {255, 0, 0, 255}, 0.325, 1.0f, {}, shortForm},
        {"opacity 0.999", {255, 0, 0, 255}, 0.32, 0.999f, {}, shortForm},
        {"own width", {255, 0, 0, 255}, 0.3, 1.0f, {},
            "    <path d=\"M\" fill=\"none\" stroke=\"inherit\" stroke-width=\"0.3\" />\n"},
        {"own colour", {1, 0, 0, 255}, 0.32, 1.0f, {},
            "    <path d=\"M\" fill=\"none\" stroke=\"#010000\" stroke-width=\"inherit\" />\n"},
        {"own opacity", {255, 0, 0, 255}, 0.32, 0.5f, {},
            "    <path d=\"M\" fill=\"none\" stroke=\"inherit\" stroke-width=\"inherit\" "
            "stroke-opacity=\"0.500\" />\n"},
        {"tagged", {255, 0, 0, 255}, 0.32, 1.0f, {{"stroke_type", "water"}, {"b", "2"}},
            "    <path d=\"M\" fill=\"none\" stroke=\"inherit\" stroke-width=\"inherit\" data-b=\"2\" "
            "data-stroke_type=\"water\" />\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Path path;
        path.color = c.color;
        path.stroke_width = c.width;
        path.opacity = c.opacity;
        path.metadata = c.tags;
        EXPECT_EQ(svg::layer_member_element(path, "M", layer), c.expected);
    }
}

// Outside texts can't break the comment or the document; the library's own
// texts hold none of the characters involved.
TEST(SvgBuilder, OutsideTextsAreMadeSafeForTheirPlace)
{
    Path path = polyline(kBlack, 0.5, {{1, 1}});
    // Blank and slash can't stand in an attribute name, so each becomes an underscore: "a b/c"
    // gives data-a_b_c.
    path.metadata = {{"a b/c", "say \"hi\" & 'bye' <x>"}};
    SVGBuilder::ExportConfig config;
    // XML forbids two hyphens in a row inside a comment, so a blank goes between neighbours:
    // "a--b--->" becomes "a- -b- - ->".
    config.title = "a--b--->";
    config.line_cap = "r\"o";
    config.version = "<1&2>";
    // Both layouts must treat these texts alike, so the same checks run on each.
    for (const bool preserve : {false, true}) {
        config.preserve_order = preserve;
        ConsoleCapture console;
        const std::string svg = SVGBuilder().build({path}, config);
        EXPECT_NE(svg.find("- Title: a- -b- - ->\n"), std::string::npos);
        EXPECT_NE(svg.find("tracewright:version=\"&lt;1&amp;2&gt;\""), std::string::npos);
        EXPECT_NE(svg.find("stroke-linecap=\"r&quot;o\""), std::string::npos);
        EXPECT_NE(svg.find(" data-a_b_c=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;x&gt;\" />"),
            std::string::npos);
    }
}

TEST(SvgBuilder, BadNumbersAreWrittenByTheFormulas)
{
    SVGBuilder::ExportConfig config;
    config.include_metadata = false;
    config.opacity_percent = -50;
    ConsoleCapture console;
    // NaN compares false with every number, which can upset the grouping and sorting of layers by
    // width. The build must still finish the document, and the layer label shows 0.1mm.
    std::vector<Path> paths {polyline(kBlack, std::nan(""), {{1, 1}}), polyline(kRed, 0.5, {{1, 1}})};
    const std::string layered = SVGBuilder().build(paths, config);
    // The percentage is divided by 100 without clamping: -50 gives -0.50 here and -0.500 in the
    // preserved order, which writes three decimals.
    EXPECT_NE(layered.find("stroke-opacity=\"-0.50\""), std::string::npos);
    EXPECT_NE(layered.find("inkscape:label=\"1 - #000000 0.1mm\""), std::string::npos);
    EXPECT_TRUE(layered.ends_with("</svg>"));

    config.preserve_order = true;
    EXPECT_NE(SVGBuilder().build(paths, config).find("stroke-opacity=\"-0.500\""), std::string::npos);
}

TEST(SvgBuilder, OneBuilderServesSeveralThreadsAlike)
{
    const SVGBuilder builder;
    SVGBuilder::ExportConfig config;
    // Clock times would make the results differ if the minute changed between two builds.
    config.include_metadata = false;
    ConsoleCapture console;
    const std::vector<Path> paths = fourLayerPaths();
    const std::string expected = builder.build(paths, config);
    // Sized before the threads start, because each thread keeps a reference to its own element;
    // growing the vector later would leave those references dangling.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::string &result : results)
        threads.emplace_back([&] { result = builder.build(paths, config); });
    // Joining comes before reading the results, and also before the console capture ends, since
    // the threads print while they build.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &result : results)
        EXPECT_EQ(result, expected);
}

}  // namespace
