/*
 * Parses whole SVG documents from text and checks the sizes, shapes and colours that come out. One
 * group of tests covers the placement of nested drawings and the reading of the root size. The
 * other covers style sheets, both through parseDocumentText, which reports skipped rules as
 * messages, and through inlineDocumentStyleSheets, which returns rewritten text and lists what it
 * skipped.
 */
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/CssInlining.h"
#include "rvtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

using rvsvgcore::DocumentTextOptions;
using rvsvgcore::parseDocumentText;
using rvsvgcore::RootSizeClass;

namespace {

// Walks the linked list in its own order. The pointers still belong to the image, so the parsed
// document must outlive the returned vector.
std::vector<const rvsvgcore::NSVGshape *> shapesOf(const rvsvgcore::NSVGimage &image)
{
    std::vector<const rvsvgcore::NSVGshape *> shapes;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        shapes.push_back(shape);
    return shapes;
}

TEST(DocumentText, NestedSvgIsPlacedInsideTheDocument)
{
    // The inner svg maps its own 10 x 10 view box into 20 x 20 at (50, 40).
    const auto parsed
        = parseDocumentText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="112mm" height="60mm")"
                            R"( viewBox="0 0 112 60"><line x1="1" y1="1" x2="111" y2="1" stroke="red"/>)"
                            R"(<svg x="50" y="40" width="20" height="20" viewBox="0 0 10 10">)"
                            R"(<rect width="10" height="10" stroke="blue"/></svg></svg>)");
    ASSERT_TRUE(parsed.image);
    // The view box is 112 by 60 for a size of 112 mm by 60 mm, so one user unit is one millimetre
    // and the bounds below can be read as mm.
    EXPECT_NEAR(parsed.image->width, 112.0f, 1e-3f);
    EXPECT_NEAR(parsed.image->height, 60.0f, 1e-3f);
    EXPECT_EQ(parsed.rootSizeClass, static_cast<int>(RootSizeClass::PhysicalSize));
    const auto shapes = shapesOf(*parsed.image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0]->bounds[2] - shapes[0]->bounds[0], 110.0f, 0.05f);
    // Minimum x and y, then maximum x and y. The inner scale is 20 / 10 = 2, so the 10 by 10 rect
    // becomes 20 by 20 and runs from (50, 40) to (70, 60).
    const float expected[4] = {50, 40, 70, 60};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shapes[1]->bounds[i], expected[i], 0.05f);
}

TEST(DocumentText, PixelSizeIsReadAsPointsWhenAsked)
{
    const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="720px" height="360px")"
                             R"( viewBox="0 0 720 360"><path d="M0 0 H720" stroke="red"/></svg>)";
    // The class is a plain int because it holds either a RootSizeClass value or
    // kRootSizeRewritten.
    struct Case
    {
        DocumentTextOptions options;
        int sizeClass;
        float width;  // mm
    };
    // The width tells the two readings apart: 720 / 96 * 25.4 = 190.5 mm as pixels and 720 / 72 *
    // 25.4 = 254 mm as points. The last row shows that the second option brings about the points
    // reading while the first is 0.
    const Case cases[] = {
        {{}, static_cast<int>(RootSizeClass::PixelSize), 190.5f},  // 720 px at 96 dpi
        {{1, false}, static_cast<int>(RootSizeClass::PixelSize), 190.5f},  // not written by Illustrator
        {{2, false}, rvsvgcore::kRootSizeRewritten, 254.0f},  // 720 pt
        {{0, true}, rvsvgcore::kRootSizeRewritten, 254.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizeClass);
        const auto parsed = parseDocumentText(text, c.options);
        ASSERT_TRUE(parsed.image);
        EXPECT_EQ(parsed.rootSizeClass, c.sizeClass);
        EXPECT_NEAR(parsed.image->width, c.width, 0.01f);
    }
}

// Internal style sheets, as illustration programs export them: classes and
// ids carry the paint and display:none.
TEST(DocumentText, StyleSheetsGiveClassesAndIdsTheirPaint)
{
    // The sheet sits in defs ahead of the body, and the body is the same in all cases, so
    // differences in colour come from the sheet.
    const auto document = [](const std::string &sheet, const std::string &body) {
        return R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm")"
               R"( viewBox="0 0 100 100"><defs><style type="text/css">)"
            + sheet + "</style></defs>" + body + "</svg>";
    };
    const std::string body
        = R"(<rect class="hidden" width="10" height="10"/>)"
          R"(<line class="st0" x1="0" y1="20" x2="50" y2="20"/>)"
          R"(<line id="b" class="st0" x1="0" y1="30" x2="50" y2="30"/>)"
          R"(<g class="hidden"><line stroke="#00ff00" x1="0" y1="40" x2="50" y2="40"/></g>)";
    // Without the sheet the rect shows its black fill and only the green line has a stroke.
    const std::vector<std::uint32_t> unstyled {0xff000000u, 0xff00ff00u};
    // 3,000 copies of one rule of 20 characters make a sheet of 60 kB, small in itself but costly
    // once copied into each matching line.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += ".st0{stroke:#123456}";
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += R"(<line class="st0" x2="50"/>)";
    struct Case
    {
        const char *name;
        std::string text;
        // Colours are written as alpha, red, green, blue: #FF0000 gives 0xffff0000.
        std::vector<std::uint32_t> colours;  // stroke of a stroked shape, else fill, in order
        const char *warning;  // empty: none
    };
    // In the first case display:none removes the rect and also the green line, whose group carries
    // the class. Two lines remain: one takes red from .st0, the other has the id b, whose rule
    // overrides the class with blue. In the bounded case the sheet is dropped as a whole, so the
    // 1,000 extra lines get no stroke and add no shapes.
    const Case cases[] = {
        {"applied", document(".hidden{display:none}.st0{fill:none;stroke:#FF0000}#b{stroke:#0000ff}", body),
            {0xffff0000u, 0xff0000ffu}, ""},
        {"at-rule skipped", document("@media print{.hidden{display:none}}", body), unstyled,
            "the document: style rule not applied: @media"},
        // 3,000 rules for each of 1,000 lines would write 60 MB into a 90 kB document.
        {"bounded", document(many, body + lines), unstyled,
            "the document: style rule not applied: the whole sheet (inlined styles larger than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must be alive before the parse starts, since the warnings are raised during it.
        const rv::test::MessageCapture capture;
        const auto parsed = parseDocumentText(c.text);
        ASSERT_TRUE(parsed.image);
        std::vector<std::uint32_t> colours;
        for (const rvsvgcore::NSVGshape *shape : shapesOf(*parsed.image))
            colours.push_back(
                shape->stroke.type == rvsvgcore::NSVG_PAINT_COLOR ? shape->stroke.color : shape->fill.color);
        EXPECT_EQ(colours, c.colours);
        // An empty text means that the parse must stay silent, so a needless warning fails the
        // case too.
        if (*c.warning)
            EXPECT_TRUE(capture.contains(QString::fromUtf8(c.warning)))
                << capture.lines().join('\n').toStdString();
        else
            EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join('\n').toStdString();
    }
}

// A drawing's sheet applies every rule that can be read, combinators and
// compound selectors included, and names what it skips; the rest of the
// document's styles stay as they are.
TEST(DocumentText, DrawingSheetsApplyWhatTheyCanRead)
{
    struct Case
    {
        const char *sheet;
        const char *style;  // of the rect below
        // In the order in which the parts stand in the sheet; the comparison below is on the whole
        // list.
        std::vector<std::string> skipped;
    };
    // <g class="off"><g id="inner"><rect class="a b"/></g></g>
    const Case cases[] = {
        {"g > rect{fill:red} .off > rect{fill:blue}", "fill:red", {}},
        {".off rect{fill:red} g.off g#inner > rect.a.b{stroke:blue} * {opacity:1}",
            "opacity:1;fill:red;stroke:blue", {}},
        {"rect.c{fill:red} svg > rect{fill:blue} rect{stroke:green}", "stroke:green", {}},
        {"@font-face{font-family:x;src:url(#f)} @import url(#x); rect{fill:red}", "fill:red",
            {"@font-face", "@import"}},
        {"@media print{rect{fill:blue}} rect:hover, rect{fill:red} a + rect{fill:blue}", "fill:red",
            {"@media", "rect:hover", "a + rect"}},
        {"[class] {fill:blue} rect{fill:red; stroke:url(http://x/y); opacity:.5", "fill:red;opacity:.5",
            {"[class]", "stroke:url(http://x/y)"}},
        {"rect{fill:red} /* left open", "fill:red", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const std::string text = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg"><style>)") + c.sheet
            + R"(</style><g class="off"><g id="inner"><rect class="a b"/></g></g></svg>)";
        std::vector<std::string> skipped;
        const std::string inlined = rvsvgcore::inlineDocumentStyleSheets(text, skipped);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(inlined.c_str()));
        // pugixml matches names as written and ignores namespaces, so the plain name finds the
        // rect despite the xmlns on the root.
        const pugi::xml_node rect = document.select_node("//rect").node();
        EXPECT_STREQ(rect.attribute("style").value(), c.style);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// Only a document with a style element is rewritten.
TEST(DocumentText, TextWithoutAUsableSheetIsLeftAsItIs)
{
    const std::string texts[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg"><!-- kept --><rect style="fill:red" width="1"/></svg>)",
        R"(<svg><style>rect{fill:red}</style><rect></svg>)",  // not well-formed
    };
    for (const std::string &text : texts) {
        // Starts with an entry so that the test notices if the list is not cleared when the text
        // is returned unchanged.
        std::vector<std::string> skipped {"stale"};
        // The text is compared character by character, so even a parse and rewrite that kept the
        // meaning would fail.
        EXPECT_EQ(rvsvgcore::inlineDocumentStyleSheets(text, skipped), text);
        EXPECT_TRUE(skipped.empty());
    }
}

}  // namespace
