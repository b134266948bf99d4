/*
 * Feeds small SVG documents with style sheets through inlineStyleSheets() and compares the tree or
 * the refusal that comes out. inlined() parses, inlines in place and prints; rectStyle() builds on
 * it for the cases where a single rect's style attribute tells the result. Both give a refusal
 * back as text with the same prefix, so one string comparison covers success and failure. The
 * cases fix which CSS subset is accepted, in what order matching rules are written, and how much
 * may be written in total.
 */
#include "gcodecore/svg/CssInlining.h"
#include "template/SanitizeRecords.h"

#include "SanitizerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rvsvgcore;
using rv::tmpl::kMaxInlinedStyleBytes;
using sanitizertest::parseInto;
using sanitizertest::printRaw;

namespace {

// The tree after inlining, or "error: " and the message.
std::string inlined(const std::string &svg)
{
    // Owns the nodes: root is just a handle into it, so the document has to outlive the printing.
    pugi::xml_document document;
    const pugi::xml_node root = parseInto(document, svg);
    // Printed before the call, which edits the tree in place; afterwards there would be nothing
    // left to compare a refusal with.
    const std::string before = printRaw(root);
    std::string error;
    if (!inlineStyleSheets(root, error, kMaxInlinedStyleBytes)) {
        EXPECT_EQ(printRaw(root), before) << "a refused sheet leaves the tree alone";
        return "error: " + error;
    }
    return printRaw(root);
}

// The style the one rect gets from the sheet.
std::string rectStyle(const std::string &sheet, const std::string &rectAttributes = "")
{
    // The sheet goes in as raw markup, so a CDATA section in a case is real XML and a bare
    // less-than sign would end the text.
    const std::string result
        = inlined("<svg><style>" + sheet + "</style><rect " + rectAttributes + "/></svg>");
    if (result.rfind("error: ", 0) == 0)
        return result;
    pugi::xml_document document;
    // A missing attribute reads as an empty string, so an expected "" also stands for no style
    // attribute.
    return parseInto(document, result).child("rect").attribute("style").value();
}

TEST(CssInlining, RulesApplyBySpecificityThenSourceOrder)
{
    struct Case
    {
        const char *sheet;
        const char *rect;
        const char *style;
    };
    // Element rules are written first, then class, then id, then the element's own style, so the
    // last of a repeated property wins: the first case ends up blue. Among equal rules the sheet's
    // order counts, not the class attribute's. Repeated declarations are kept, as the list
    // matching one rect three times shows. Names must match whole: .c doesn't hit class cc.
    const Case cases[] = {
        {".a{fill:red} #b{fill:blue} rect{fill:green}", "id='b' class='x a' style='stroke:black'",
            "fill:green;fill:red;fill:blue;stroke:black"},
        {".a{fill:red} .b{fill:blue}", "class='b a'", "fill:red;fill:blue"},
        {"rect{ fill : red ;; stroke:blue }", "", "fill:red;stroke:blue"},
        {"rect, .a, #b { stroke-width: 2 }", "id='b' class='a'",
            "stroke-width:2;stroke-width:2;stroke-width:2"},
        {"a,{fill:red} rect{}", "style=' opacity:1 '", "opacity:1"},
        {"rect{}", "", ""},
        {"{fill:red}", "", ""},
        {"<![CDATA[<!-- rect{fill:red} -->]]>", "", "fill:red"},
        {"/* a */rect/**/{fill:/* b */red}/* c */", "", "fill:red"},
        {"rect{fill:url(#g)}", "", "fill:url(#g)"},
        {"circle{fill:red} .c{fill:red} #r{fill:red}", "class='cc' id='rr'", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectStyle(c.sheet, c.rect), c.style) << c.sheet;
}

TEST(CssInlining, RefusedSheetsGiveTheirMessage)
{
    struct Case
    {
        const char *sheet;
        const char *error;
    };
    // One unsupported part refuses the whole sheet, also after a good rule, as with @media here.
    // Declarations are quoted trimmed and complete, not just the bad one. A blank after the
    // trailing comma makes an empty selector, while the same comma right before the brace passes
    // above. In the last case the opening star can't also close the comment.
    const Case cases[] = {
        {"@import url(#x);", "error: CSS at-rule"},
        {"rect{fill:red} @media print { rect{} }", "error: CSS at-rule"},
        {"rect", "error: CSS selector without a block"},
        {"rect{fill:red", "error: unterminated CSS block"},
        {"rect{fill:red; g{x:y}}", "error: nested CSS block"},
        {"rect{fill}", "error: unsupported CSS declarations 'fill'"},
        {"rect{ fill: ; stroke:red }", "error: unsupported CSS declarations 'fill: ; stroke:red'"},
        {"rect{fill:url(http://x.example/a#b)}",
            "error: unsupported CSS declarations 'fill:url(http://x.example/a#b)'"},
        {"rect{fill:red\\9}", "error: unsupported CSS declarations 'fill:red\\9'"},
        {"a, {fill:red}", "error: unsupported CSS selector ''"},
        {"a,,b{fill:red}", "error: unsupported CSS selector ''"},
        {"rect.a{fill:red}", "error: unsupported CSS selector 'rect.a'"},
        {"g > rect{fill:red}", "error: unsupported CSS selector 'g > rect'"},
        {"[fill]{fill:red}", "error: unsupported CSS selector '[fill]'"},
        {"a:hover{fill:red}", "error: unsupported CSS selector 'a:hover'"},
        {"*{fill:red}", "error: unsupported CSS selector '*'"},
        {".1a{fill:red}", "error: unsupported CSS selector '.1a'"},
        {"rect{fill:red} /* open", "error: unterminated CSS comment"},
        {"/*/ rect{}", "error: unterminated CSS comment"},
    };
    // Some of these selectors could never match the rect, so a refusal doesn't depend on a match.
    for (const Case &c : cases)
        EXPECT_EQ(rectStyle(c.sheet), c.error) << c.sheet;
}

TEST(CssInlining, SheetsAreReadInStackOrderAndRemoved)
{
    // The root's own sheet first, then later subtrees before earlier ones: the
    // second g's sheet is read before the first g's, so its class rule comes
    // first among equals.
    EXPECT_EQ(inlined("<svg><g><style>.a{fill:red}</style></g><g><style>.a{fill:blue}</style></g>"
                      "<style>rect{stroke:#000}</style><rect class='a'/></svg>"),
        "<svg><g/><g/><rect class=\"a\" style=\"stroke:#000;fill:blue;fill:red\"/></svg>");
    // Split across two elements, one text with a line break between.
    EXPECT_EQ(inlined("<svg><style>rect{fill:red}</style><style><![CDATA[ #r{stroke:blue} ]]></style>"
                      "<rect id='r'/></svg>"),
        "<svg><rect id=\"r\" style=\"fill:red;stroke:blue\"/></svg>");
    // A sheet without rules is still removed and adds no style attribute.
    EXPECT_EQ(inlined("<svg><style> /* nothing */ \n</style><rect/></svg>"), "<svg><rect/></svg>");
    // Inlining leaves class attributes in place; removeClassAttributes() takes them away.
    EXPECT_EQ(inlined("<svg><rect class='a'/></svg>"), "<svg><rect class=\"a\"/></svg>");
}

TEST(CssInlining, WhatInliningWritesIsBounded)
{
    // 3,000 rules of 17 bytes each for 1,000 elements would write 51 MB.
    std::string sheet;
    for (int i = 0; i < 3000; ++i)
        sheet += ".a{fill:#123456}";
    // Each piece is 17 characters, so a tenth of the string, 1,700, is exactly 100 whole elements.
    std::string rects;
    for (int i = 0; i < 1000; ++i)
        rects += "<rect class='a'/>";
    // The limit, 32 * 1024 * 1024, counts the styles written and not the sheet, which is small
    // here.
    EXPECT_EQ(inlined("<svg><style>" + sheet + "</style>" + rects + "</svg>"),
        "error: inlined styles larger than 33554432 bytes");
    // A tenth of the elements fits.
    EXPECT_EQ(inlined("<svg><style>" + sheet + "</style>" + rects.substr(0, rects.size() / 10) + "</svg>")
                  .rfind("error", 0),
        std::string::npos);
}

TEST(CssInlining, ClassAttributesGoEverywhere)
{
    pugi::xml_document document;
    const pugi::xml_node root
        = parseInto(document, "<svg class='s'><g class='a'><rect class='b' id='x'/></g></svg>");
    // The root loses its class too; ids stay, since references point at them.
    removeClassAttributes(root);
    EXPECT_EQ(printRaw(root), "<svg><g><rect id=\"x\"/></g></svg>");
}

}  // namespace
