/*
 * Builds template models by hand, passes them to templateModelToSvg and compares exact pieces of
 * the SVG text, so spacing, attribute order and number format are part of what is pinned here.
 * Most cases start from one shared page model and change a field or two before writing again. The
 * colour rewriting and the background size rule are also called directly on small parsed
 * documents. The last test sends a full page through a file and the SVG parser to see that the
 * written size is read back in millimetres.
 */
#include "template/TemplateSvgWriter.h"
#include "template/TextBoxWriter.h"
#include "template/ValueEncodings.h"

#include "gcodecore/svg/SvgImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace rv::tmpl;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Stops inside the root start tag, so each expectation can append the page attributes that it is
// checking.
const std::string kRootStart
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

TemplateModel pageModel()
{
    TemplateModel model;
    // Width and height come first, then the four margins. The margins are equal, so a test that
    // needs to tell them apart has to change one.
    model.page = {210, 297, 10, 10, 10, 10};
    return model;
}

// The background group's start tag, or the empty text.
std::string backgroundTag(const std::string &svg)
{
    const std::size_t at = svg.find("<g data-rv-background=\"1\"");
    // The tag is cut at the first '>' after the match, so this works only while no attribute value
    // holds a raw '>'. A document without the group gives the empty text, which is how a dropped
    // background is detected.
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find('>', at) + 1 - at);
}

// The default placement adds neither a placement attribute nor a matrix to the group, so any
// transform seen then comes from the background's own units.
std::string withBackground(const std::string &bytes, const Affine &placement = {})
{
    TemplateModel model = pageModel();
    model.background = Background {bytes, {}, {}, placement};
    return templateModelToSvg(model);
}

TEST(TemplateSvgWriter, DocumentAndRoot)
{
    // A default model still gives a complete document: zero sizes are written as numbers and no
    // group or defs element appears.
    EXPECT_EQ(templateModelToSvg({}),
        kDeclaration + kRootStart
            + " width=\"0mm\" height=\"0mm\" viewBox=\"0 0 0 0\" data-rv-template=\"1\" data-rv-margins=\"0 "
              "0 0 0\">\n"
              "</svg>\n");
    TemplateModel model = pageModel();
    EXPECT_EQ(templateModelToSvg(model),
        kDeclaration + kRootStart
            + " width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\" data-rv-template=\"1\" "
              "data-rv-margins=\"10 10 10 10\">\n</svg>\n");
    model.page.widthMm = 215.9;
    // Too small for the precision used for page values, so it must come out as a plain 0 and not
    // in exponent form. It lands second in data-rv-margins, which shows that the top margin
    // follows the left one.
    model.page.marginT = 0.00004;
    // Once this field is assigned, data-rv-source follows the margins. The models above leave it
    // alone and get no such attribute.
    model.sourcePlatform = "";
    const std::string text = templateModelToSvg(model);
    EXPECT_NE(text.find(" width=\"215.9mm\""), std::string::npos);
    EXPECT_NE(text.find(" data-rv-margins=\"10 0 10 10\" data-rv-source=\"\">\n</svg>\n"), std::string::npos)
        << text;
}

TEST(TemplateSvgWriter, BackgroundGroup)
{
    // The scale turns background units into millimetres: 100 mm across 200 viewBox units is 0.5.
    // Size and viewBox have attributes of their own, while the remaining root attributes are
    // percent-encoded into data-rv-bg-attrs. The XML declaration is not carried over.
    EXPECT_EQ(
        backgroundTag(withBackground(
            "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' "
            "viewBox='0 0 200 100'>\n  <rect width='5' height='5'/>\n</svg>")),
        "<g data-rv-background=\"1\" data-rv-bg-width=\"100mm\" data-rv-bg-height=\"50mm\" "
        "data-rv-bg-viewbox=\"0 0 "
        "200 100\" data-rv-bg-attrs=\"xmlns=http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg\" "
        "transform=\"scale(0.5)\">");
    // Here 100 mm over 100 units is a scale of 1, and an identity transform is left out
    // altogether.
    EXPECT_EQ(backgroundTag(withBackground("<svg width='100mm' height='100mm' viewBox='0 0 100 100'/>")),
        "<g data-rv-background=\"1\" data-rv-bg-width=\"100mm\" data-rv-bg-height=\"100mm\" "
        "data-rv-bg-viewbox=\"0 0 100 100\">");
    // Without size or viewBox, one unit is a CSS pixel: 25.4 / 96 = 0.2645833333 mm.
    EXPECT_EQ(backgroundTag(withBackground("<svg/>")),
        "<g data-rv-background=\"1\" transform=\"scale(0.2645833333)\">");
    const std::string doubled = backgroundTag(withBackground(
        "<svg width='100mm' height='50mm' viewBox='0 0 100 50'><rect/></svg>", {2, 0, 0, 2, 0, 0}));
    // The placement is stored separately in data-rv-bg-placement and also leads the transform. The
    // searched text stops before the closing quote, so this check does not fix what may follow the
    // matrix.
    EXPECT_NE(doubled.find(" data-rv-bg-placement=\"2 0 0 2 0 0\" transform=\"matrix(2 0 0 2 0 0)"),
        std::string::npos)
        << doubled;
    // Copied root attributes, lifted and renamed ids.
    TemplateModel model = pageModel();
    // Every root attribute except the size is recorded in data-rv-bg-attrs, but only fill, style
    // and the prefixed namespace declarations are repeated on the group. The root's own scale(3)
    // is recorded and not applied: with no viewBox the group gets just the pixel scale. The blank
    // entry among the lifted ids vanishes from the joined list, and the renamed pairs come out
    // ordered by old id, with a before z.
    model.background
        = Background {"<svg id='r' x='1' version='1.1' transform='scale(3)' fill='red' style='a:b' "
                      "xmlns:inkscape='i' xmlns:xlink='odd' data-rv-x='1' width='210mm' height='297mm'>"
                      "<!-- c --> <rect/></svg>",
            {"a", "", "b c"}, {{"z", "z2"}, {"a", "a 1"}}, {}};
    const std::string text = templateModelToSvg(model);
    EXPECT_EQ(backgroundTag(text),
        "<g data-rv-background=\"1\" data-rv-bg-width=\"210mm\" data-rv-bg-height=\"297mm\" "
        "data-rv-bg-attrs=\"id=r&amp;x=1&amp;version=1.1&amp;transform=scale%283%29&amp;fill=red&amp;style=a%"
        "3Ab&amp;"
        "xmlns%3Ainkscape=i&amp;xmlns%3Axlink=odd&amp;data-rv-x=1\" data-rv-lifted=\"a b c\" "
        "data-rv-renamed=\"a=a%201&amp;z=z2\" fill=\"red\" style=\"a:b\" xmlns:inkscape=\"i\" "
        "xmlns:xlink=\"odd\" transform=\"scale(0.2645833333)\">");
    // Blank text stays, comments go; no clip for a background inside the page.
    EXPECT_NE(text.find("scale(0.2645833333)\"> <rect/></g>\n</svg>\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("rv-page-clip"), std::string::npos);
    // A background that fails to parse is dropped without an error, and the page is written just
    // as if it had none.
    EXPECT_EQ(backgroundTag(withBackground("<svg><rect></svg>")), "");
    EXPECT_EQ(withBackground("not xml"), templateModelToSvg(pageModel()));
}

TEST(TemplateSvgWriter, PageClipOnlyWhenTheBackgroundLeavesThePage)
{
    const std::string bytes
        = "<svg width='100mm' height='50mm' viewBox='0 0 100 50'><rect width='9' height='9'/></svg>";
    // The drawing is 100 mm wide, so a shift of 110 ends exactly at the page edge of 210, which
    // still counts as inside.
    const std::string inside = withBackground(bytes, {1, 0, 0, 1, 110, 0});
    EXPECT_EQ(inside.find("rv-page-clip"), std::string::npos);
    // One millimetre more reaches 211 and brings in the clip. The 9 mm rect itself ends at 120, so
    // the decision rests on the background's full size and not on its shapes.
    const std::string outside = withBackground(bytes, {1, 0, 0, 1, 111, 0});
    EXPECT_NE(
        outside.find(">\n<defs><clipPath id=\"rv-page-clip\" data-rv-page-clip=\"1\"><rect x=\"0\" y=\"0\" "
                     "width=\"210\" height=\"297\"/></clipPath></defs>\n<g data-rv-page-clip=\"1\" "
                     "clip-path=\"url(#rv-page-clip)\">\n<g data-rv-background=\"1\""),
        std::string::npos)
        << outside;
    // The clip adds a second group around the background, hence two closing tags before the root
    // ends.
    EXPECT_NE(outside.find("</g>\n</g>\n</svg>\n"), std::string::npos);
    // Nothing drawable: never clipped.
    EXPECT_EQ(
        withBackground("<svg width='500mm' height='50mm'><defs><rect/></defs></svg>").find("rv-page-clip"),
        std::string::npos);
}

TEST(TemplateSvgWriter, BoxesAndObjects)
{
    TemplateModel model = pageModel();
    TextBox flat;
    flat.id = "rv-tb-1";
    flat.rect = {10.5, 20, 30, 40};
    flat.paragraphs.push_back({Align::Left, 1.0, {{"Hi", "EMSAllure", 12}}});
    TextBox turned = flat;
    turned.id = "rv-tb-2";
    turned.rect = {10, 20, 30, 40};
    // With a quarter turn the bounds are written at the origin with the sides swapped, 40 by 30
    // for a 30 by 40 rect, whereas the flat box keeps its page position.
    turned.quarterTurns = 1;
    model.boxes = {flat, turned};
    SvgObject object;
    object.id = "rv-obj-1";
    object.markup
        = "<path d=\"M0 0\" fill=\"none\" stroke=\"#ff0000\"/><!-- kept verbatim --><rect style=\"x:y\"/>";
    object.nativeW = 60;
    object.nativeH = 80;
    object.rect = {10, 20, 30, 40};
    // The rect is the space taken after turning, so the native 60 by 80 is first fitted to 40 by
    // 30: 40 / 60 = 0.6666666667 and 30 / 80 = 0.375. Rotating about (15, 15) sends (x, y) to (30
    // - y, x), which puts the result back into 0..30 by 0..40 before the translation.
    object.quarterTurns = 1;
    model.objects = {object};
    const std::string text = templateModelToSvg(model);
    EXPECT_NE(
        text.find("\n<defs><rect id=\"rv-tb-1-bounds\" x=\"10.5\" y=\"20\" width=\"30\" height=\"40\"/>"
                  "<rect id=\"rv-tb-2-bounds\" x=\"0\" y=\"0\" width=\"40\" height=\"30\"/></defs>\n<text"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(textBoxSvg(flat) + textBoxSvg(turned)), std::string::npos);
    EXPECT_NE(
        text.find(
            "<g id=\"rv-obj-1\" data-rv-object=\"svg\" data-rv-native=\"60 80\" data-rv-quarter-turns=\"1\" "
            "data-rv-rect=\"10 20 30 40\" transform=\"translate(10,20) rotate(90, 15, 15) "
            "scale(0.6666666667,0.375)\">"
            + object.markup + "</g>\n</svg>\n"),
        std::string::npos)
        << text;

    model.boxes.clear();
    // Four turns equal none: the count is written as 0 and the rotation disappears.
    model.objects[0].quarterTurns = 4;
    // A zero native width is divided as if it were 1, giving a scale of 30 / 1, while
    // data-rv-native still reports the 0. The height scales as usual, 40 / 80 = 0.5.
    model.objects[0].nativeW = 0;
    // Not in #rrggbb form, so no one-pen attribute is written and the markup keeps its own
    // colours.
    model.objects[0].onePenColor = "red";
    const std::string plain = templateModelToSvg(model);
    EXPECT_EQ(plain.find("<defs>"), std::string::npos);
    EXPECT_NE(plain.find("data-rv-native=\"0 80\" data-rv-quarter-turns=\"0\" data-rv-rect=\"10 20 30 40\" "
                         "transform=\"translate(10,20) scale(30,0.5)\">"
                  + object.markup + "</g>"),
        std::string::npos)
        << plain;

    model.objects[0].onePenColor = "#00aa00";
    // Covers the recolouring rules together: "none" is recognised in any letter case and with
    // blanks around it and stays, other fills and strokes take the pen colour, and stop-color is
    // left alone.
    model.objects[0].markup = "<path d=\"M0 0\" fill=\"none\" stroke=\"#ff0000\"/><!-- gone --><g><rect "
                              "style=\"fill: red !important;"
                              "stroke:NONE;\" stop-color=\"#123456\" fill=\" None \"/></g>";
    const std::string onePen = templateModelToSvg(model);
    // The untouched markup travels along in base64, because the visible copy loses its colours and
    // comments. The fill on the group is inherited by shapes that set none themselves.
    EXPECT_NE(onePen.find(" data-rv-one-pen=\"#00aa00\" data-rv-rect=\"10 20 30 40\" data-rv-source-markup=\""
                  + base64Encode(model.objects[0].markup) + "\" fill=\"#00aa00\" transform=\""),
        std::string::npos)
        << onePen;
    EXPECT_NE(
        onePen.find("><path d=\"M0 0\" fill=\"none\" stroke=\"#00aa00\"/><g><rect style=\"fill: #00aa00;"
                    "stroke:NONE;\" stop-color=\"#123456\" fill=\" None \"/></g></g>"),
        std::string::npos)
        << onePen;
    // One-pen markup that does not parse is written as it is.
    model.objects[0].markup = "<g>";
    EXPECT_NE(templateModelToSvg(model).find("\"><g></g>\n</svg>"), std::string::npos);
}

TEST(TemplateSvgWriter, StyleRecolouringKeepsSemicolons)
{
    struct Case
    {
        const char *style;
        const char *result;
    };
    // A replaced value loses its !important and trailing blanks, but the property name, the blanks
    // around the colon and the separators stay. An empty value after the colon is filled in, a
    // name without a colon is not, and stroke-width must not be mistaken for stroke.
    const Case cases[] = {
        {"fill: red !important;stroke:NONE;", "fill: #00aa00;stroke:NONE;"},
        {" Stroke :  blue ; opacity:1", " Stroke :  #00aa00; opacity:1"},
        {"fill:", "fill:#00aa00"},
        {";;fill", ";;fill"},
        {"stroke-width:2;fill:none", "stroke-width:2;fill:none"},
    };
    for (const Case &c : cases) {
        pugi::xml_document document;
        document.load_string((std::string("<g><rect style='") + c.style + "'/></g>").c_str());
        // The group is passed in and the style is read from its child, so this also shows that the
        // rewrite descends into the tree.
        rewriteObjectColors(document.document_element(), "#00aa00");
        EXPECT_STREQ(document.document_element().first_child().attribute("style").value(), c.result)
            << c.style;
    }
}

TEST(TemplateSvgWriter, BackgroundSizeFallsBackInOrder)
{
    struct Case
    {
        const char *root;
        double width;
        double height;
    };
    // The order is root size, then viewBox in pixels, then the page size passed in. Zero, negative
    // and percentage sizes are skipped, so 96 by 192 units become 25.4 by 50.8 mm. A viewBox with
    // a zero side is refused whole: its height of 5 is not used and the result is 210 by 297.
    const Case cases[] = {
        {"<svg width='100mm' height='2in' viewBox='0 0 5 5'/>", 100, 50.8},
        {"<svg width='0' height='-1' viewBox='0 0 96 192'/>", 25.4, 50.8},
        {"<svg width='10%' viewBox='0 0 0 5'/>", 210, 297},
        {"<svg width='96' height='48'/>", 25.4, 12.7},
    };
    for (const Case &c : cases) {
        pugi::xml_document document;
        document.load_string(c.root);
        const SizeMm size = backgroundSizeMm(document.document_element(), 210, 297);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.root;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.root;
    }
}

TEST(TemplateSvgWriter, WrittenPageOpensAtThePageSize)
{
    TemplateModel model = pageModel();
    // Read in SVG matrix order, this placement sends (x, y) to (150 - y, x), so the 100 by 50
    // drawing covers x 100..150 and y 0..100, within the page.
    model.background = Background {"<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' "
                                   "viewBox='0 0 100 50'><path d='M0 0 L100 50' "
                                   "stroke='#000'/></svg>",
        {}, {}, {0, 1, -1, 0, 150, 0}};
    TextBox box;
    box.id = "rv-tb-1";
    box.rect = {20, 20, 60, 30};
    box.quarterTurns = 1;
    model.boxes = {box};
    SvgObject object;
    object.id = "rv-obj-1";
    object.markup = "<g><rect id=\"rv-obj-1-a\" width=\"10\" height=\"10\" stroke=\"#f00\"/></g>";
    object.nativeW = 10;
    object.nativeH = 10;
    object.rect = {100, 200, 20, 20};
    model.objects = {object};

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "rv-template-writer-test.svg";
    {
        // The inner block closes the stream, so all bytes are on disk before the file is read
        // back. Binary mode keeps the line ends as written.
        std::ofstream file(path, std::ios::binary);
        file << templateModelToSvg(model);
        ASSERT_TRUE(file.good());
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    // Asking for millimetres makes the parsed size directly comparable with the page. A wrong unit
    // on the root would show up as a different width.
    rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(text.str(), "mm", 96.0f);
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->width, 210.0f, 1e-3);
    EXPECT_NEAR(image->height, 297.0f, 1e-3);
    // The background path and the object's rect are the two shapes counted on; a minimum leaves
    // room for more. These checks do not return on failure, so the image is still freed below.
    EXPECT_GE(image->shapeCount, 2);
    rvsvgcore::nsvgDelete(image);
}

}  // namespace
