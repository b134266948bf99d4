/*
 * Checks the text that generatePlob writes for images built point by point or parsed from SVG.
 * Most tests build an image in millimetres, write it and look for an exact fragment, so spacing,
 * attribute order and number format are all part of what is fixed. Layer tests first cut out the
 * part between the metadata and the plot data, and one test compares a whole file with a stored
 * one.
 */
#include "ImageBuilder.h"

#include "gcodecore/gcode/PlobWriter.h"
#include "gcodecore/svg/SvgImageCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace svgtest;
using rvsvgcore::generatePlob;
using rvsvgcore::PlobOptions;
using rvsvgcore::PlotData;

namespace {

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that can't be
// opened reads as an empty string, which shows up as a mismatch rather than an exception.
std::string readFixture(const char *name)
{
    std::ifstream in(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string plobOf(const rvsvgcore::NSVGimage &image, const PlobOptions &options = {})
{
    return generatePlob(image, options, PlotData {});
}

// The text between the metadata element and the plot-data element.
std::string layersOf(const std::string &plob)
{
    const std::string open = "   <metadata/>";
    const std::size_t begin = plob.find(open);
    const std::size_t end = plob.find("\n  <vx:plotdata");
    // Without this check npos plus the marker's length would wrap round to a small index and cut
    // out unrelated text; the replacement text makes the caller's comparison fail legibly.
    if (begin == std::string::npos || end == std::string::npos)
        return "(no layer section)";
    return plob.substr(begin + open.size(), end - begin - open.size());
}

// A straight cubic between two points, as the parser writes a line.
ImageBuilder &line(ImageBuilder &builder, Point from, Point to)
{
    // Inner control points at one and two thirds keep the cubic straight and evenly paced, so
    // flattening leaves just its two ends.
    const float dx = (to.x - from.x) / 3.0f;
    const float dy = (to.y - from.y) / 3.0f;
    return builder.path({from, {from.x + dx, from.y + dy}, {to.x - dx, to.y - dy}, to});
}

}  // namespace

TEST(PlobWriter, TwoLayerImageMatchesTheGoldenFile)
{
    ImageBuilder builder(254, 127);
    builder.layerName(0, "Outline").layerName(1, "Details");
    // A path is a start point followed by three points per cubic: four points make one curve,
    // seven make two that share the fourth point.
    builder.shape(0)
        .path({{25.4f, 25.4f}, {50.8f, 25.4f}, {76.2f, 25.4f}, {101.6f, 25.4f}})
        .path({{0, 0}, {0, 12.7f}, {0, 25.4f}, {0, 50.8f}, {12.7f, 50.8f}, {38.1f, 50.8f}, {50.8f, 50.8f}});
    // The second argument 0 makes the shape invisible, so this page-sized outline must leave no
    // polyline in the file.
    builder.shape(0, 0).path({{0, 0}, {254, 0}, {254, 127}, {0, 127}});
    // Halved once at the 10 mm tolerance: both halves are then flat.
    builder.shape(1).path({{0, 0}, {0, 25.4f}, {25.4f, 25.4f}, {25.4f, 0}});
    // A single point holds no cubic and draws nothing; the second path is a straight line whose
    // two inner control points coincide at its middle.
    builder.shape(0).path({{5, 5}}).path({{254, 127}, {127, 127}, {127, 127}, {0, 127}});
    PlotData data;
    data.application = "Rivvel Vantor Software - 1.2.3";
    data.model = "8";
    const std::string plob = generatePlob(builder.image(), PlobOptions {10.0f, 8, "mm"}, data);
    EXPECT_EQ(plob, readFixture("plob-two-layers.svg"));
}

TEST(PlobWriter, PageSizeIsWrittenInInches)
{
    ImageBuilder builder(215.9f, 279.4f);
    // The default options take sizes as millimetres: 215.9 / 25.4 = 8.5 and 279.4 / 25.4 = 11.
    const std::string plob = plobOf(builder.image());
    EXPECT_NE(plob.find(R"( version="1.1" width="8.5in" height="11in" viewBox="0 0 8.5 11">)"
                        "\n"),
        std::string::npos)
        << plob;
}

TEST(PlobWriter, UnitsDecideTheDivisor)
{
    struct Case
    {
        const char *units;
        float size;
        const char *expected;
    };
    // The divisors are 25.4 for mm, 96 for px and 1 for in. Unit names are case-sensitive: "MM" is
    // not recognised and its size is written undivided.
    const Case cases[] = {
        {"mm", 25.4f, R"(width="1in")"},
        {"px", 96.0f, R"(width="1in")"},
        {"in", 2.5f, R"(width="2.5in")"},
        {"MM", 25.4f, R"(width="25.4in")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        ImageBuilder builder(c.size, c.size);
        EXPECT_NE(
            plobOf(builder.image(), PlobOptions {0.1f, 8, c.units}).find(c.expected), std::string::npos);
    }
}

TEST(PlobWriter, ImageWithoutShapesHasNoLayers)
{
    ImageBuilder builder(25.4f, 25.4f);
    const std::string plob = plobOf(builder.image());
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(plob.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns:dc=", 0), 0u);
    EXPECT_NE(plob.find("viewBox=\"0 0 1 1\">\n   <metadata/>\n  <vx:plotdata\n     application=\"\""),
        std::string::npos)
        << plob;
    // 23 is the length of the expected ending; the two must change together.
    EXPECT_EQ(plob.substr(plob.size() - 23), "     row=\"0\" />\n</svg>\n");
}

TEST(PlobWriter, LayerGroupOpensAtEveryChangeOfLayer)
{
    ImageBuilder builder(100, 100);
    builder.layerName(4, "Ink").layerName(7, "Wash");
    line(builder.shape(4), {0, 0}, {25.4f, 0});
    line(builder.shape(4), {0, 0}, {0, 25.4f});
    line(builder.shape(7), {0, 0}, {25.4f, 25.4f});
    // No name is registered for layer -3, so its group gets the root label.
    line(builder.shape(-3), {0, 0}, {50.8f, 0});
    // A group's number is that of the next polyline, not a count of groups: two polylines precede
    // "Wash", hence layer3.
    EXPECT_EQ(layersOf(plobOf(builder.image())),
        R"(<g inkscape:groupmode="layer" inkscape:label="Ink" id="layer1">)"
        R"(<polyline id="1" points="0,0 1,0"/><polyline id="2" points="0,0 0,1"/></g>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="Wash" id="layer3">)"
        R"(<polyline id="3" points="0,0 1,1"/></g>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="__digest-root__" id="layer4">)"
        R"(<polyline id="4" points="0,0 2,0"/></g>)");
}

TEST(PlobWriter, InvisibleShapesAndShortPathsDrawNothingButKeepTheirLayer)
{
    ImageBuilder builder(100, 100);
    builder.layerName(1, "A").layerName(2, "B");
    line(builder.shape(1), {0, 0}, {25.4f, 0});
    line(builder.shape(2, 0), {0, 0}, {25.4f, 0});
    // Three points are one short of a cubic, so nothing is drawn, yet returning to layer 1 opens a
    // second group for "A". No polyline was added since "B" opened, so both groups are numbered
    // layer2.
    builder.shape(1).path({{0, 0}, {25.4f, 0}, {50.8f, 0}});
    EXPECT_EQ(layersOf(plobOf(builder.image())),
        R"(<g inkscape:groupmode="layer" inkscape:label="A" id="layer1"><polyline id="1" points="0,0 1,0"/></g>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="B" id="layer2"></g>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="A" id="layer2"></g>)");
}

TEST(PlobWriter, CoordinatesAreInchesWithFourDecimals)
{
    struct Case
    {
        Point from, to;
        const char *points;
    };
    // Trailing zeros are dropped (12.7 mm is 0.5), and values are rounded to four places: 1 / 25.4
    // = 0.03937 becomes 0.0394. A tiny negative value rounds to zero but keeps its sign.
    const Case cases[] = {
        {{25.4f, 12.7f}, {50.8f, 25.4f}, "1,0.5 2,1"},
        {{0.00001f, 0}, {0.00001f, 25.4f}, "0,0 0,1"},
        {{-0.00001f, 0}, {-0.00001f, 25.4f}, "-0,0 -0,1"},
        {{1, 2}, {3, 4}, "0.0394,0.0787 0.1181,0.1575"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points);
        ImageBuilder builder(100, 100);
        line(builder.shape(0), c.from, c.to);
        const std::string expected = std::string(R"(<polyline id="1" points=")") + c.points + R"("/>)";
        EXPECT_NE(plobOf(builder.image()).find(expected), std::string::npos);
    }
}

TEST(PlobWriter, CurvesAreFlattenedCubicByCubic)
{
    ImageBuilder builder(100, 100);
    // Two quarter circles of radius 25.4 mm: each needs several pieces at 0.1 mm.
    builder.shape(0).path(
        {{0, 0}, {0, 14.03f}, {11.37f, 25.4f}, {25.4f, 25.4f}, {39.43f, 25.4f}, {50.8f, 14.03f}, {50.8f, 0}});
    const std::string layers = layersOf(plobOf(builder.image()));
    const std::string open = R"(points=")";
    const std::size_t begin = layers.find(open) + open.size();
    const std::string points = layers.substr(begin, layers.find('"', begin) - begin);
    EXPECT_EQ(points.rfind("0,0 ", 0), 0u) << points;
    EXPECT_NE(points.find(" 1,1 "), std::string::npos) << "the joint appears once, in the middle";
    // First and last match being the same means the end of the first cubic is not repeated as the
    // start of the second.
    EXPECT_EQ(points.find(" 1,1 "), points.rfind(" 1,1 "));
    EXPECT_EQ(points.substr(points.size() - 4), " 2,0");
    // Spaces separate points, so more than 6 of them means at least 8 points, or 7 pieces over the
    // two curves.
    EXPECT_GT(std::count(points.begin(), points.end(), ' '), 6);
}

TEST(PlobWriter, AttributeTextIsEscaped)
{
    struct Case
    {
        const char *raw;
        const char *written;
    };
    // An ampersand is kept only where it starts a complete character reference or one of XML's
    // five predefined entities. "&#xZ;" has no hex digit and "&#12 " no semicolon, so theirs are
    // escaped.
    const Case cases[] = {
        {"Plain name", "Plain name"},
        {R"(x" foo="y)", "x&quot; foo=&quot;y"},
        {"<b>", "&lt;b&gt;"},
        {"Fish & Chips", "Fish &amp; Chips"},
        {"Fish &amp; Chips", "Fish &amp; Chips"},
        {"&#38; &#x26; &lt; &gt; &quot; &apos;", "&#38; &#x26; &lt; &gt; &quot; &apos;"},
        {"&#; &#x; &#xZ; &#12 &amp &", "&amp;#; &amp;#x; &amp;#xZ; &amp;#12 &amp;amp &amp;"},
        // Undeclared entities would make the file unreadable: they are shown as written.
        {"a&nbsp;b", "a&amp;nbsp;b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        ImageBuilder builder(10, 10);
        // A shape without paths is enough to open the layer group, and with it the label under
        // test.
        builder.layerName(0, c.raw).shape(0);
        PlotData data;
        data.application = c.raw;
        data.model = c.raw;
        data.randSeed = c.raw;
        const std::string plob = generatePlob(builder.image(), {}, data);
        const std::string written = c.written;
        // Each search includes the closing quote and what follows it, so a value with extra text
        // after the expected part can't match.
        EXPECT_NE(plob.find("inkscape:label=\"" + written + "\" id=\"layer1\""), std::string::npos);
        EXPECT_NE(plob.find("application=\"" + written + "\"\n"), std::string::npos);
        EXPECT_NE(plob.find("model=\"" + written + "\"\n"), std::string::npos);
        EXPECT_NE(plob.find("rand_seed=\"" + written + "\"\n"), std::string::npos);
    }
}

TEST(PlobWriter, PlotDataValuesAreWrittenInAlphabeticalOrder)
{
    ImageBuilder builder(10, 10);
    // The braces fill PlotData in member order, which is not the order written: 0 is auto_rot,
    // written second, and 17 is row, written last. Reordering the members would shift these
    // values.
    const PlotData data {"App", "3", 2, 1, 5, 1, 0, 17, "99", 1, 300, 2, 1};
    const std::string plob = generatePlob(builder.image(), {}, data);
    EXPECT_NE(
        plob.find("\n  <vx:plotdata\n     application=\"App\"\n     auto_rot=\"0\"\n     handling=\"2\"\n"
                  "     hiding=\"1\"\n     layer=\"5\"\n     model=\"3\"\n     optim=\"1\"\n"
                  "     pause_dist=\"300\"\n     pause_ref=\"2\"\n     pause_warn=\"1\"\n"
                  "     plob_version=\"1\"\n     rand_seed=\"99\"\n     rand_start=\"1\"\n"
                  "     row=\"17\" />\n</svg>\n"),
        std::string::npos)
        << plob;
}

// The copy carries exactly what the writer reads: an unmoved copy of a parsed
// document writes the same file.
TEST(PlobWriter, IdentityCopyOfAParsedDocumentWritesTheSameFile)
{
    const auto image = parse(
        R"(<svg xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
        R"(width="100mm" height="50mm" viewBox="0 0 100 50">)"
        R"(<path d="M5 5 L20 5"/>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="Ink"><circle cx="30" cy="20" r="10"/></g>)"
        R"(<g inkscape:groupmode="layer" inkscape:label="Wash"><path d="M1 1 C 10 40 40 40 50 1"/></g>)"
        R"(</svg>)",
        "mm");
    ASSERT_TRUE(image);
    // The empty transform leaves every shape where it is, and the size is passed on unchanged, so
    // any difference in the text comes from the copying itself.
    const ImagePtr copy(rvsvgcore::nsvgTransformedCopy(image.get(), {}, image->width, image->height));
    ASSERT_TRUE(copy);
    const std::string original = plobOf(*image);
    EXPECT_EQ(plobOf(*copy), original);
    // The labels show that the equal texts hold real layers; the path outside both groups accounts
    // for the root one.
    EXPECT_NE(original.find(R"(inkscape:label="Ink")"), std::string::npos);
    EXPECT_NE(original.find(R"(inkscape:label="Wash")"), std::string::npos);
    EXPECT_NE(original.find(R"(inkscape:label="__digest-root__")"), std::string::npos);
}
