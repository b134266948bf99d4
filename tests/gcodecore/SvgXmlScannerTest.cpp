#include "SvgTestSupport.h"

#include "gcodecore/svg/SvgText.h"
#include "gcodecore/svg/SvgXmlScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace svgtest;
using rvsvgcore::svgparse::nsvgParseXML;

namespace {

// Every handler call as text: "<name a=v b=w>" for starts, "</name>" for ends.
std::vector<std::string> scan(std::string text)
{
    std::vector<std::string> events;
    const auto onStart = [](void *context, const char *name, const char **attributes) {
        std::string event = std::string("<") + name;
        for (int i = 0; attributes[i]; i += 2)
            event += std::string(" ") + attributes[i] + "=" + attributes[i + 1];
        static_cast<std::vector<std::string> *>(context)->push_back(event + ">");
    };
    const auto onEnd = [](void *context, const char *name) {
        static_cast<std::vector<std::string> *>(context)->push_back(std::string("</") + name + ">");
    };
    nsvgParseXML(text.data(), onStart, onEnd, &events);
    return events;
}

using Events = std::vector<std::string>;

}  // namespace

TEST(SvgXmlScanner, QuirksOfTheAcceptedFormat)
{
    struct Case
    {
        const char *text;
        Events events;
    };
    const Case cases[] = {
        {R"(<a x="1" y='2'>t</a>)", {"<a x=1 y=2>", "</a>"}},
        {R"(<a x="1"/>)", {"<a x=1>", "</a>"}},
        {R"(<a x="1" />)", {"<a x=1>", "</a>"}},
        {"<g/>", {"<g/>"}},  // the name runs to the first blank
        {"<  g >< / g>", {"<g>", "</>"}},
        {R"(<a w=10 h="5" x="3">)", {"<a w=5 x=3>"}},  // an unquoted value takes the next quoted text
        {R"(<a t="&amp;&lt;">)", {"<a t=&amp;&lt;>"}},  // no entity decoding
        {R"(<a t="it's" u='say "hi"'>)", {R"(<a t=it's u=say "hi">)"}},
        {R"(<a x="1" bare>)", {"<a x=1>"}},  // no quote left: the list ends
        {R"(<a x="unterminated>)", {"<a x=unterminated>"}},
        {"<?xml version=\"1.0\"?><!DOCTYPE svg><a>", {"<a>"}},
        {"<!-- <b> and > --><a>", {"<a>"}},
        {"<a><!-- never closed <b>", {"<a>"}},
        {"<!-><a>", {"<a>"}},  // not a comment: a declaration passed over
        {"<a><!-", {"<a>"}},
        {"<a\vx='1'\fy='2'=z='3'>", {"<a x=1 y=2 =3>"}},  // a name ends at a blank or "="
        {"<![CDATA[ x ]]><a>", {"<a>"}},
        {"<a><b", {"<a>"}},  // an unterminated tag is dropped
        {"<>text<a\n\tx='1'\r\n/>", {"<a x=1>", "</a>"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scan(c.text), c.events);
    }
}

TEST(SvgXmlScanner, ReadsAtMost127Attributes)
{
    std::string many = "<a";
    for (int i = 0; i < 127; ++i)
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const Events exact = scan(many + "/>");
    // The closing slash after the 127th attribute is not read either.
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_NE(exact[0].find("a126=126>"), std::string::npos);
    const Events more = scan(many + " b=\"x\" c=\"y\">");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].find("b=x"), std::string::npos);
}

TEST(SvgXmlScanner, SvgNamespacePrefixesAreStripped)
{
    const auto image = parse(R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" xmlns:foo="urn:other">)"
                             R"(<s:g><s:path d="M0 0 L1 0"/></s:g><foo:path d="M0 0 L2 0"/>)"
                             R"(<s:rect width="1" height="1"/></s:svg>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->groupNumber, 1);
    EXPECT_EQ(shapes[1]->paths->npts, 13);
}

TEST(SvgXmlScanner, AtMostFourPrefixesAreRecorded)
{
    std::string root = "<svg";
    for (const char *prefix : {"a", "b", "c", "d", "e"})
        root += std::string(" xmlns:") + prefix + "=\"http://www.w3.org/2000/svg\"";
    root += " xmlns:" + std::string(32, 'p') + "=\"http://www.w3.org/2000/svg\">";
    const auto image = parse(root + R"(<d:path d="M0 0 L1 0"/><e:path d="M0 0 L2 0"/>)" + "<"
        + std::string(32, 'p') + R"(:path d="M0 0 L3 0"/></svg>)");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapesOf(*image).size(), 1u);
    EXPECT_EQ(image->shapes->bounds[2], 1.0f);
}

TEST(SvgXmlScanner, SelfClosingGroupWithoutBlankIsNoGroup)
{
    const auto image = parseBody(R"(<g/><path d="M0 0 L1 0"/><g /><path d="M0 0 L1 0"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->groupNumber, 0);
    EXPECT_EQ(shapes[1]->groupNumber, 1);
}

TEST(SvgXmlScanner, NestingBeyondTheStackPopsOnlyRealPushes)
{
    std::string body = R"(<g fill="red">)";
    for (int i = 0; i < 200; ++i)
        body += "<g>";
    body += R"(<path d="M0 0 L1 0"/>)";
    for (int i = 0; i < 200; ++i)
        body += "</g>";
    body += R"(<path d="M0 0 L2 0"/></g><path d="M0 0 L3 0"/>)";
    const auto image = parseBody(body);
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->fill.color, 0xFFFF0000u);
    EXPECT_EQ(shapes[1]->fill.color, 0xFFFF0000u);  // still inside the red group
    EXPECT_EQ(shapes[2]->fill.color, 0xFF000000u);
    EXPECT_EQ(shapes[0]->groupNumber, 201);
}

// A link is a group with its paint and transform; what a clip path, mask,
// pattern or marker holds is drawn only where it is referred to; a style
// element's sheet is not the parser's to read.
TEST(SvgXmlScanner, ElementsAroundShapesActAsRenderersHaveThem)
{
    const auto image = parseBody(
        R"~(<a fill="red" transform="scale(9)"><switch><path d="M0 0 L1 0"/></switch></a>)~"
        R"(<clipPath><rect width="1" height="1"/></clipPath><mask><rect width="2" height="2"/></mask>)"
        R"(<pattern><rect width="3" height="3"/></pattern><marker><rect width="4" height="4"/></marker>)"
        R"(<style>path { fill: red }</style><path class="x" d="M0 0 L1 0"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->fill.color, 0xFFFF0000u);
    EXPECT_EQ(shapes[0]->bounds[2], 9.0f);
    EXPECT_EQ(shapes[1]->fill.color, 0xFF000000u);
}

TEST(SvgXmlScanner, TheCallersBufferIsWrittenInPlace)
{
    char text[] = R"(<svg><path d="M0 0 L1 1"/></svg>)";
    ImagePtr image(rvsvgcore::nsvgParse(text, "px", 96.0f));
    ASSERT_TRUE(image);
    EXPECT_EQ(shapesOf(*image).size(), 1u);
    // The scanner terminated the first tag name in place.
    EXPECT_STREQ(text, "");

    // The overload taking a string works on its own copy.
    const std::string kept = R"(<svg><path d="M0 0 L1 1"/></svg>)";
    ImagePtr again(rvsvgcore::nsvgParse(kept, "px", 96.0f));
    ASSERT_TRUE(again);
    EXPECT_EQ(kept, R"(<svg><path d="M0 0 L1 1"/></svg>)");
}

// Names compare whole: a short name is not a prefix of a longer one, and
// prefix tests need the whole prefix.
TEST(SvgXmlScanner, NameComparisons)
{
    using rvsvgcore::svgparse::equals;
    using rvsvgcore::svgparse::startsWith;
    struct Case
    {
        const char *a;
        const char *b;
        bool equal;
    };
    const Case cases[] = {{"", "", true}, {"x", "x", true}, {"x", "x1", false}, {"x1", "x", false},
        {"cx", "cx", true}, {"cx", "cy", false}, {"c", "cx", false}, {"cx", "c", false}, {"", "x", false},
        {"width", "width", true}, {"width", "widths", false}, {"stroke", "stroke-width", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equals(c.a, c.b), c.equal);
    }
    EXPECT_TRUE(startsWith("mm", "mm"));
    EXPECT_TRUE(startsWith("mmx", "mm"));
    EXPECT_FALSE(startsWith("m", "mm"));
    EXPECT_FALSE(startsWith("", "mm"));
    EXPECT_TRUE(startsWith("", ""));
    EXPECT_TRUE(startsWith("scale(2)", "scale"));
    EXPECT_FALSE(startsWith("skewX(2)", "scale"));
}
