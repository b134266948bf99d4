/*
 * Feeds small SVG documents to the template importer and checks which text elements become
 * editable boxes, which stay in the background, and what rectangle, paragraphs and spans a box
 * gets. Most tests go through boxesOf, which wraps a body in one of two page heads, imports it and
 * returns the boxes. The plain head stands for a foreign drawing, the template head for a document
 * in the program's own format, whose data attributes are then read. A few tests call the style and
 * rotation helpers directly, where a whole document would hide the detail.
 */
#include "template/TextLifting.h"
#include "template/TemplateSvgImport.h"
#include "template/TextStyle.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace rv::tmpl;

namespace {

// A 210 × 297 mm page with one user unit per millimetre and 10 mm margins.
const std::string kPlainHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:sodipodi='s' width='210mm' "
                               "height='297mm' viewBox='0 0 210 297' data-rv-margins='10 10 10 10'>";
const std::string kTemplateHead = "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm' "
                                  "viewBox='0 0 210 297' data-rv-template='1'>";

// The head leaves its svg element open and it is closed here, so a body must be balanced in
// itself. Text that sets no font size gets 12 pt, about 4.2333 user units on these pages.
ImportResult importBody(const std::string &head, const std::string &body)
{
    ImportOptions options;
    options.defaultFontFamily = "EMSAllure";
    options.defaultFontSizePt = 12;
    return importTemplateSvg(head + body + "</svg>", options);
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A failed import
// therefore still returns a list, and callers should check its size before they index it.
std::vector<TextBox> boxesOf(const std::string &body, const std::string &head = kPlainHead)
{
    const ImportResult r = importBody(head, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.model.boxes;
}

// Joins the spans of each paragraph, so the result shows line breaks but not where spans were
// split. An empty paragraph yields an empty string and keeps its place.
std::vector<std::string> paragraphTexts(const TextBox &box)
{
    std::vector<std::string> texts;
    for (const Paragraph &p : box.paragraphs) {
        std::string t;
        for (const Span &s : p.spans)
            t += s.text;
        texts.push_back(t);
    }
    return texts;
}

TEST(TextLifting, WhatStaysInTheBackground)
{
    struct Case
    {
        std::string body;
        bool lifted;
    };
    const std::string text = "<text id='t1' x='20' y='20'>A</text>";
    // Lifting needs a text that can be redrawn alone from a box. A use that refers to it, a
    // per-glyph rotation, a class, a text path, a switch around it or a style sheet each prevent
    // that. Among transforms, a full turn counts as no turn, while a quarter turn or unequal
    // scales keep the text out. A frame must be a rect with usable sizes, but shape-inside set to
    // none simply means no frame.
    const Case cases[] = {
        {text, true},
        {text + "<use href='#t1'/>", false},
        {"<text x='1' y='1'><tspan rotate='0 10'>A</tspan></text>", false},
        {"<text x='1' y='1'><tspan class='c'>A</tspan></text>", false},
        {"<text x='1' y='1'><textPath>A</textPath></text>", false},
        {"<g transform='rotate(360)'>" + text + "</g>", true},
        {"<g transform='rotate(90)'>" + text + "</g>", false},
        {"<switch>" + text + "</switch>", false},
        {"<g transform='scale(2,3)'>" + text + "</g>", false},
        {"<text x='1' y='1' style='shape-inside: none'>A</text>", true},
        {"<rect id='r' width='5' height='5'/><text style='shape-inside: URL(#r)'>A</text>", false},
        {"<rect id='r' width='-1' height='5'/><text style='shape-inside: url(#r)'>A</text>", false},
        {"<rect id='r' width='auto' height='5'/><text style='shape-inside: url(#r)'>A</text>", false},
        {"<circle id='r' r='5'/><text style='shape-inside: url(#r)'>A</text>", false},
        {"<style>text{fill:red}</style>" + text, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const ImportResult r = importBody(kPlainHead, c.body);
        // Leaving text in the background is a normal outcome: the import still succeeds and the
        // text is counted.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.model.boxes.size(), c.lifted ? 1u : 0u);
        if (!c.lifted)
            EXPECT_GE(r.backgroundTextCount, 1);
    }
}

TEST(TextLifting, FrameRectangles)
{
    // The transform on the frame itself moves the box: 5 + 10 = 15. The text has no position of
    // its own, so the box is exactly the transformed rectangle.
    for (const auto &[transform, x] : {std::pair {"", 5.0}, std::pair {"translate(10,0)", 15.0}}) {
        const auto boxes = boxesOf(std::string("<rect id='r' x='5' y='5' width='20' height='10' transform='")
            + transform + "'/><text style=\"shape-inside:url('#r')\">A</text>");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].rect.x, x, 1e-9);
        EXPECT_NEAR(boxes[0].rect.y, 5, 1e-9);
        EXPECT_NEAR(boxes[0].rect.w, 20, 1e-9);
        EXPECT_NEAR(boxes[0].rect.h, 10, 1e-9);
    }
}

TEST(TextLifting, OwnBoxes)
{
    // Builds a box in the program's own format. The bounds are in the unturned local frame, 40 ×
    // 30, so a box turned once is 30 × 40 on the page and its pivot is (15,15), half the page
    // width of 30.
    const auto ownBox = [](const std::string &rotation, const std::string &transform, const char *boundsX,
                            const std::string &extra = "") {
        return boxesOf("<defs><rect id='rv-tb-1-bounds' x='" + std::string(boundsX)
                + "' y='0' width='40' height='30'/></defs><text id='rv-tb-1' data-rv-rotation='" + rotation
                + "' transform='" + transform + "' style='shape-inside:url(#rv-tb-1-bounds)' " + extra
                + "><tspan data-rv-p=''>A</tspan></text>",
            kTemplateHead);
    };
    // Keyword matching is case-sensitive: "Allow" is not "allow", so the overflow stays Shrink.
    const auto turned = ownBox(
        "1", "translate(10,20) rotate(90, 15, 15)", "0", "data-rv-overflow='Allow' data-rv-pen='#00FF00'");
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].id, "rv-tb-1");
    EXPECT_EQ(turned[0].quarterTurns, 1);
    EXPECT_NEAR(turned[0].rect.x, 10, 1e-9);
    EXPECT_NEAR(turned[0].rect.y, 20, 1e-9);
    EXPECT_NEAR(turned[0].rect.w, 30, 1e-9);
    EXPECT_NEAR(turned[0].rect.h, 40, 1e-9);
    EXPECT_EQ(turned[0].overflow, Overflow::Shrink);
    EXPECT_EQ(turned[0].penColor, "#00FF00");
    // Each of these four breaks one agreement: the attribute against the angle, the angle against
    // a true quarter, the pivot against the size, and the bounds against a zero origin. A pivot
    // off by 0.0001 is already too much, and the text is then not lifted at all.
    EXPECT_TRUE(ownBox("0", "translate(10,20) rotate(90, 15, 15)", "0").empty());
    EXPECT_TRUE(ownBox("1", "translate(10,20) rotate(90.5, 15, 15)", "0").empty());
    EXPECT_TRUE(ownBox("1", "translate(10,20) rotate(90, 15.0001, 15)", "0").empty());
    EXPECT_TRUE(ownBox("1", "translate(10,20) rotate(90, 15, 15)", "1").empty());

    // The second text lacks an id of the program's form, so it gets the next number after the 2 in
    // use and its overflow attribute is not honoured. The first keeps its id and overflow, but its
    // named colour becomes black.
    const auto red = boxesOf("<text id='rv-tb-2' data-rv-pen='red' data-rv-overflow='allow' x='20' y='20'>"
                             "<tspan data-rv-p=''>A</tspan></text><text id='label' data-rv-overflow='allow' "
                             "x='20' y='40'>B</text>",
        kTemplateHead);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].penColor, "#000000");
    EXPECT_EQ(red[0].overflow, Overflow::Allow);
    EXPECT_EQ(red[1].id, "rv-tb-3");
    EXPECT_EQ(red[1].overflow, Overflow::Shrink);

    // The count must be written as a single plain digit; a leading zero is refused although the
    // transform itself is a quarter turn.
    EXPECT_EQ(parseBoxRotation("01", "translate(1) rotate(90 0 0)").has_value(), false);
    // A translate with one argument leaves y at 0, as SVG defines it.
    const auto rotation = parseBoxRotation("3", "translate(1) rotate(270 4 5)");
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->translateY, 0);
    EXPECT_EQ(rotation->pivotY, 5);
}

TEST(TextLifting, PlainRectangles)
{
    struct Case
    {
        const char *align;
        double x;
        double w;
    };
    // The margins leave x from 10 to 200. Left-aligned text at 20 may run to 200, a width of 180.
    // Centred text grows equally both ways, so the nearer margin, 10 away, limits it to 10..30.
    // Right-aligned text runs back from 20 to 10.
    for (const Case &c : {Case {"left", 20, 180}, Case {"center", 10, 20}, Case {"right", 10, 10}}) {
        SCOPED_TRACE(c.align);
        const auto boxes = boxesOf(std::string("<text x='20' y='50' text-align='") + c.align + "'>A</text>");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].rect.x, c.x, 1e-9);
        EXPECT_NEAR(boxes[0].rect.w, c.w, 1e-9);
    }
    // The top lies one font size above the baseline, 50 - 4.2333 = 45.7667, and each line takes
    // 1.25 font sizes: 2 × 1.25 × 4.2333 = 10.5833.
    const auto twoLines = boxesOf("<text x='20' y='50' font-size='4.2333333333333'>A&#13;B</text>");
    ASSERT_EQ(twoLines.size(), 1u);
    EXPECT_NEAR(twoLines[0].rect.y, 45.7666667, 1e-6);
    EXPECT_NEAR(twoLines[0].rect.h, 10.583333, 1e-6);
    EXPECT_NEAR(twoLines[0].paragraphs[0].spans[0].fontSizePt, 12, 1e-6);
    // The group's scale goes into the stored size, so 12 pt becomes 24 pt.
    const auto scaled
        = boxesOf("<g transform='scale(2)'><text x='20' y='50' font-size='4.2333333333333'>A</text></g>");
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0].paragraphs[0].spans[0].fontSizePt, 24, 1e-6);
}

TEST(TextStyle, Properties)
{
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<text font-size='10' style=\"font-size: 20px !important; FONT-FAMILY : 'A B', "
                        "serif;bad;:x\"/>"));
    // A style declaration beats the attribute of the same name. Property names are lower-cased and
    // trimmed, the important flag is cut off, and entries lacking a name or a colon are skipped.
    const PropertyMap map = readStyleProperties(doc.first_child());
    EXPECT_EQ(map.at("font-size"), "20px");
    EXPECT_EQ(firstFontFamily(map.at("font-family")), "A B");
    // An empty first entry gives an empty name; the search does not move on to the next family.
    EXPECT_EQ(firstFontFamily(", Arial"), "");
    EXPECT_FALSE(styleValue({{"font-family", "Inherit"}}, "font-family"));

    // Dividing by 72 / 25.4, the points in a millimetre, turns the stored size back into user
    // units, so each case can be read against the parent size of 10.
    const auto sizeUnder10 = [](const char *size) {
        return boxesOf(
                   std::string("<g font-size='10'><text x='20' y='20' font-size='") + size + "'>A</text></g>")
                   .at(0)
                   .paragraphs[0]
                   .spans[0]
                   .fontSizePt
            / 2.834645669291339;
    };
    struct Case
    {
        const char *size;
        double userUnits;
    };
    // Relative sizes scale the parent's 10: 1ex is half of it, and larger and smaller multiply or
    // divide by 1.2. An absolute 12pt is 12 × 96 / 72 = 16. The last four are not usable sizes, so
    // the inherited 10 stays.
    for (const Case &c : {Case {"150%", 15}, Case {"2em", 20}, Case {"1ex", 5}, Case {"larger", 12},
             Case {"smaller", 8.333333333333334}, Case {"x-large", 24}, Case {"12pt", 16}, Case {"-3px", 10},
             Case {"0", 10}, Case {"auto", 10}, Case {"10vw", 10}}) {
        SCOPED_TRACE(c.size);
        EXPECT_NEAR(sizeUnder10(c.size), c.userUnits, 1e-9);
    }

    ResolvedTextStyle style;
    style.textAnchor = "middle";
    EXPECT_EQ(resolveAlignment(style, false), Align::Center);
    // With false the anchor wins over text-align, with true it is the reverse. Justify has no
    // counterpart and becomes Left.
    style.textAlign = "right";
    EXPECT_EQ(resolveAlignment(style, false), Align::Center);
    EXPECT_EQ(resolveAlignment(style, true), Align::Right);
    style = {};
    style.textAlign = "justify";
    EXPECT_EQ(resolveAlignment(style, true), Align::Left);
    // A percentage needs no font size, so 0 is fine there. A length is divided by the font size,
    // 20 / 10 = 2, and has no ratio when that size is 0.
    EXPECT_NEAR(*lineHeightRatio("150%", 0), 1.5, 1e-12);
    EXPECT_NEAR(*lineHeightRatio("20px", 10), 2, 1e-12);
    EXPECT_FALSE(lineHeightRatio("20px", 0));
    EXPECT_FALSE(lineHeightRatio("-1", 10));
}

TEST(TextStyle, Lines)
{
    struct Case
    {
        std::string body;
        std::vector<std::string> paragraphs;
    };
    // A CR LF pair is one break, and a raw newline breaks only where white space is preserved by
    // style. For positioned text a new y or a nonzero dy starts a paragraph, while an unchanged y
    // or a zero dy continues it. Inside a frame those positions are ignored. An empty line element
    // still counts as a paragraph.
    const Case cases[] = {
        {"<text x='20' y='20'>A&#13;&#10;B</text>", {"A", "B"}},
        {"<text x='20' y='20'>A   B</text>", {"A B"}},
        {"<text x='20' y='20'>  A  </text>", {"A"}},
        {"<text x='20' y='20' xml:space='preserve'>A  B</text>", {"A  B"}},
        {"<text x='20' y='20'>A\nB</text>", {"A B"}},
        {"<text x='20' y='20' style='white-space:pre'>A\nB</text>", {"A", "B"}},
        {"<text x='20' y='20'><tspan y='10'>A</tspan><tspan y='20'>B</tspan></text>", {"A", "B"}},
        {"<text x='20' y='20'><tspan y='10'>A</tspan><tspan y='10'>B</tspan></text>", {"AB"}},
        {"<text x='20' y='20'><tspan>A</tspan><tspan dy='0'>B</tspan></text>", {"AB"}},
        {"<text x='20' y='20'><tspan>A</tspan><tspan dy='5'>B</tspan></text>", {"A", "B"}},
        {"<rect id='r' width='50' height='50'/><text style='shape-inside:url(#r)'><tspan y='10'>A</tspan>"
         "<tspan y='20'>B</tspan></text>",
            {"AB"}},
        {"<text x='20' y='20'><tspan sodipodi:role='line'>A</tspan><tspan sodipodi:role='line'></tspan>"
         "<tspan sodipodi:role='line'>B</tspan></text>",
            {"A", "", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto boxes = boxesOf(c.body);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(paragraphTexts(boxes[0]), c.paragraphs);
    }

    // A line holding just a space with its own line-height is a spacer, not a paragraph. It is
    // folded into the gap of the next one: 1 + 1.25 / 1.25 = 2.
    const auto inkscape = boxesOf("<text x='20' y='20'><tspan sodipodi:role='line'>A</tspan>"
                                  "<tspan sodipodi:role='line' style='line-height:1.25'> </tspan>"
                                  "<tspan sodipodi:role='line'>B</tspan></text>");
    ASSERT_EQ(inkscape.size(), 1u);
    EXPECT_EQ(paragraphTexts(inkscape[0]), (std::vector<std::string> {"A", "B"}));
    EXPECT_DOUBLE_EQ(inkscape[0].paragraphs[1].gapBeforeRatio, 2.0);

    // Neighbouring spans of equal style merge, so c and d become one span beside ab.
    const auto fonts = boxesOf("<text x='20' y='20' font-size='10'>ab<tspan font-size='12'>c</tspan>"
                               "<tspan font-size='12'>d</tspan></text>");
    ASSERT_EQ(fonts.at(0).paragraphs.at(0).spans.size(), 2u);
    EXPECT_EQ(fonts[0].paragraphs[0].spans[1].text, "cd");
}

TEST(TextStyle, OwnParagraphs)
{
    // In the program's own boxes the marked tspans are the paragraphs. The spacer becomes a gap of
    // 1 + 0.625 / 1.25 = 1.5, other unmarked text is dropped, and an empty marked tspan survives
    // as a paragraph without spans.
    const auto boxes
        = boxesOf("<text id='rv-tb-1' x='20' y='20'><tspan data-rv-p=''>A</tspan>"
                  "<tspan style='line-height:0.625'> </tspan><tspan>ignored</tspan>"
                  "<tspan data-rv-p='' text-align='center'><tspan font-size='5'>B</tspan></tspan>"
                  "<tspan data-rv-p=''></tspan></text>",
            kTemplateHead);
    ASSERT_EQ(boxes.size(), 1u);
    const auto &p = boxes[0].paragraphs;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].spans.at(0).text, "A");
    EXPECT_DOUBLE_EQ(p[1].gapBeforeRatio, 1.5);
    EXPECT_EQ(p[1].align, Align::Center);
    EXPECT_NEAR(p[1].spans.at(0).fontSizePt, 5 * 2.834645669291339, 1e-9);
    EXPECT_TRUE(p[2].spans.empty());
}

}  // namespace
