/*
 * Runs fixtures, hand-written snippets and randomly damaged files through the SVG sanitizer's
 * three entry points: normalizeSvgRoot() for a whole file that becomes an object,
 * sanitizeComposedObject() for an object's markup, and sanitizeBackgroundSvg() for a background.
 * Objects are filtered strictly and their ids carry the object's prefix, while backgrounds keep
 * their ids and editor data. The helpers state what has to hold for an accepted object:
 * expectClean() searches the markup for forbidden content, expectStable() sanitizes it again, and
 * expectParsesWithoutNotice() gives it to the program's own parser. expectFailure() holds the
 * matching rule for a refusal.
 */
#include "template/MarkupSanitizer.h"

#include "gcodecore/svg/SvgImage.h"

#include "SanitizerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace rv::tmpl;
using rvsvgcore::hasOnlyLocalUrlReferences;
using rvsvgcore::localName;
using sanitizertest::expectNoHostileLeftovers;
using sanitizertest::parseInto;
using sanitizertest::printRaw;
using sanitizertest::readFixture;

namespace {

// The viewBox gives a usable size, so a case built on this can't be refused for lacking one. The
// caller adds the closing tag.
constexpr const char *kSvgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";

// Walks sanitized object markup and reports everything the rest of the
// program must never meet in it.
void expectClean(const std::string &markup, const std::string &objectId)
{
    // Cut, because object markup may be megabytes long and would bury the failure.
    SCOPED_TRACE(markup.substr(0, 200));
    pugi::xml_document document;
    // Object markup may have several top-level nodes or bare text, so it needs one parent to be
    // parsed.
    const pugi::xml_node wrapper = parseInto(document, "<svg>" + markup + "</svg>");
    // Compared exactly: XML names are case-sensitive, so an upper-case SCRIPT is a different,
    // unknown element and may stay.
    constexpr std::array<std::string_view, 24> kNever {"script", "foreignObject", "handler", "listener",
        "animate", "animateColor", "animateMotion", "animateTransform", "set", "iframe", "embed", "object",
        "audio", "video", "canvas", "image", "feImage", "use", "symbol", "svg", "style", "a", "switch",
        "mpath"};
    const std::string prefix = objectId + "-";
    for (const pugi::xpath_node &found : wrapper.select_nodes("//*")) {
        const pugi::xml_node element = found.node();
        // The wrapper is an svg, which is itself on the list.
        if (element == wrapper)
            continue;
        const std::string_view name = element.name();
        EXPECT_EQ(std::find(kNever.begin(), kNever.end(), name), kNever.end()) << name;
        // A colon would mean a namespace prefix that was neither stripped nor removed with its
        // element.
        EXPECT_EQ(name.find(':'), std::string_view::npos) << name;
        for (const pugi::xml_attribute &attribute : element.attributes()) {
            const std::string_view attributeName = attribute.name();
            const std::string_view local = localName(attributeName);
            const std::string_view value = attribute.value();
            // Setting bit 0x20 lower-cases an ASCII letter, so onclick, ONLOAD and a bare "on" are
            // all caught. The local name is tested, so a prefix in front doesn't hide a handler.
            EXPECT_FALSE(local.size() >= 2 && (local[0] | 0x20) == 'o' && (local[1] | 0x20) == 'n')
                << attributeName;
            EXPECT_NE(attributeName, "class");
            if (local == "href") {
                // An empty href fails as well, since its first character is then an empty string.
                EXPECT_EQ(value.substr(0, 1), "#") << value;
            }
            EXPECT_TRUE(hasOnlyLocalUrlReferences(value)) << value;
            // A CSS escape can spell url( in a way that a plain search for it misses.
            EXPECT_EQ(value.find('\\'), std::string_view::npos) << value;
            if (attributeName == "id") {
                // The prefix includes the dash, so an id starting with rv-obj-12- doesn't pass for
                // object rv-obj-1.
                EXPECT_EQ(value.substr(0, prefix.size()), prefix) << value;
            }
        }
    }
}

// The application's parser reads the object, wrapped in an svg root, without a notice.
void expectParsesWithoutNotice(const SanitizeResult &result)
{
    // The size comes from the result, so the parser sees the object in the frame it was measured
    // in.
    const std::string w = formatCompactNumber(result.nativeW);
    const std::string h = formatCompactNumber(result.nativeH);
    std::string text
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">" + result.markup + "</svg>";
    rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(std::move(text), "px", 96.0f);
    // ASSERT leaves only this helper, not the calling test, but that is enough to keep the null
    // image from being read.
    ASSERT_NE(image, nullptr);
    // EXPECT and not ASSERT, so that a failure still reaches the nsvgDelete() below.
    EXPECT_EQ(image->flags, 0) << result.markup.substr(0, 200);
    rvsvgcore::nsvgDelete(image);
}

// Sanitizing an Ok result again changes nothing.
void expectStable(const SanitizeResult &result, const std::string &objectId)
{
    // After the first pass each id carries the object's prefix. Reprefix must therefore not add it
    // a second time, and Reject must find nothing foreign.
    for (const ForeignIdPolicy policy : {ForeignIdPolicy::Reprefix, ForeignIdPolicy::Reject}) {
        const SanitizeResult again = sanitizeComposedObject(
            result.markup, objectId, result.nativeW, result.nativeH, policy, kObjectMarkupLimits);
        EXPECT_EQ(again.status, SanitizeStatus::Ok) << again.message;
        EXPECT_EQ(again.markup, result.markup);
        EXPECT_EQ(again.nativeW, result.nativeW);
        EXPECT_EQ(again.nativeH, result.nativeH);
    }
}

// A refusal has to come back without markup and with a zero size, so that a caller who overlooks
// the status has nothing to place.
void expectFailure(const SanitizeResult &result, SanitizeStatus status, const std::string &message)
{
    EXPECT_EQ(result.status, status) << result.message;
    EXPECT_EQ(result.message, message);
    EXPECT_TRUE(result.markup.empty());
    EXPECT_EQ(result.nativeW, 0.0);
    EXPECT_EQ(result.nativeH, 0.0);
}

std::string repeated(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(MarkupSanitizer, FixturesGiveTheirStatus)
{
    struct Case
    {
        const char *file;
        SanitizeStatus status;
        const char *message;
    };
    // Hostile content is removed and the result is still Ok, while the structural problems refuse
    // the whole file. Messages are compared word for word; a raster image has none, as its status
    // says it all.
    const Case cases[] = {
        {"ordinary.svg", SanitizeStatus::Ok, ""},
        {"hostile.svg", SanitizeStatus::Ok, ""},
        {"not-well-formed.svg", SanitizeStatus::Malformed, "XML parse error"},
        {"not-svg.svg", SanitizeStatus::Malformed, "root element is not <svg>"},
        {"non-finite-viewbox.svg", SanitizeStatus::Malformed, "non-finite viewBox"},
        {"raster-in-foreign-object.svg", SanitizeStatus::RasterImage, ""},
        {"raster-in-editor-element.svg", SanitizeStatus::RasterImage, ""},
        {"use-cycle.svg", SanitizeStatus::BadUse, "use cycle through #a"},
        {"use-mutual.svg", SanitizeStatus::BadUse, "use cycle through #q"},
        {"nested-svg-transformed.svg", SanitizeStatus::Unsupported, "nested <svg> could not be flattened"},
        {"no-size.svg", SanitizeStatus::Unsupported, "no usable viewBox or width/height"},
        {"css-import.svg", SanitizeStatus::BadStyleSheet, "CSS at-rule"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string markup = readFixture(c.file);
        const SanitizeResult result = normalizeSvgRoot(markup, "rv-obj-1", kObjectMarkupLimits);
        if (c.status != SanitizeStatus::Ok) {
            expectFailure(result, c.status, c.message);
            continue;
        }
        // Ends the test at the first fixture that should pass and doesn't, since the checks below
        // need its markup.
        ASSERT_EQ(result.status, SanitizeStatus::Ok) << result.message;
        expectClean(result.markup, "rv-obj-1");
        expectStable(result, "rv-obj-1");
        expectParsesWithoutNotice(result);
    }
}

// A background keeps what the drawing is made of (its ids, local references,
// editor elements and attributes) and loses only what runs or reaches outside.
TEST(MarkupSanitizer, BackgroundsLoseOnlyWhatRunsOrReachesOutside)
{
    const SanitizeResult hostile = sanitizeBackgroundSvg(readFixture("hostile.svg"));
    ASSERT_EQ(hostile.status, SanitizeStatus::Ok) << hostile.message;
    expectNoHostileLeftovers(hostile.markup);
    // Much of this would not survive in an object: the editor element, the prefixed rect, the a
    // and switch elements, and the fill that refers to the missing id "gone".
    for (const char *kept : {"xmlns:inkscape=", "<SCRIPT>", "<sodipodi:namedview id=\"view\"/>", "<a>",
             "opacity=\"0.5\"", "<switch>", "inkscape:label=\"dot\"", "style=\"fill:url(#gone);stroke:red\"",
             "mask=\"url(#m)\"", "<svg:rect", "href=\"#nowhere\""})
        EXPECT_NE(hostile.markup.find(kept), std::string::npos) << kept << " in " << hostile.markup;
    // A second pass has to find nothing more to remove.
    EXPECT_EQ(sanitizeBackgroundSvg(hostile.markup).markup, hostile.markup);

    const std::string ordinary = readFixture("ordinary.svg");
    // With nothing to remove, the text comes back byte for byte; an empty background is no error
    // either.
    EXPECT_EQ(sanitizeBackgroundSvg(ordinary).markup, ordinary);
    EXPECT_EQ(sanitizeBackgroundSvg("").markup, "");

    struct Case
    {
        const char *markup;
        const char *gone;
        const char *kept;
    };
    // Keywords are found in any case, and the escape in the third sheet is an r, which makes it
    // url(x). The last sheet refers only to a local id and stays, while the processing instruction
    // that would load another sheet goes.
    const Case sheets[] {
        {"<svg><style>@IMPORT 'x.css';</style><g/></svg>", "IMPORT", "<g"},
        {"<svg><style>g{fill:URL(http://x/p)}</style><g/></svg>", "URL(", "<g"},
        {"<svg><style>g{fill:u\\72l(x)}</style><g/></svg>", "fill", "<g"},
        {"<svg><style>g{fill:url(#p)}</style><g/><?xml-stylesheet href='x.css'?></svg>", "xml-stylesheet",
            "fill:url(#p)"},
    };
    for (const Case &c : sheets) {
        SCOPED_TRACE(c.markup);
        const SanitizeResult sheet = sanitizeBackgroundSvg(c.markup);
        ASSERT_EQ(sheet.status, SanitizeStatus::Ok) << sheet.message;
        EXPECT_EQ(sheet.markup.find(c.gone), std::string::npos) << sheet.markup;
        EXPECT_NE(sheet.markup.find(c.kept), std::string::npos) << sheet.markup;
    }

    expectFailure(sanitizeBackgroundSvg("<html/>"), SanitizeStatus::Malformed, "root element is not <svg>");
    expectFailure(sanitizeBackgroundSvg("<svg>"), SanitizeStatus::Malformed, "XML parse error");
    // Walked without recursion: hostile nesting can't exhaust the stack.
    const SanitizeResult deep = sanitizeBackgroundSvg(
        "<svg>" + repeated("<g>", 200000) + "<script/>" + repeated("</g>", 200000) + "</svg>");
    // Backgrounds have no such nesting limit as objects do: 200,000 levels are accepted, and the
    // script at the bottom is still found.
    ASSERT_EQ(deep.status, SanitizeStatus::Ok);
    EXPECT_EQ(deep.markup.find("script"), std::string::npos);
}

TEST(MarkupSanitizer, HostileMarkupIsCleanedAsExpected)
{
    const SanitizeResult result
        = normalizeSvgRoot(readFixture("hostile.svg"), "rv-obj-1", kObjectMarkupLimits);
    ASSERT_EQ(result.status, SanitizeStatus::Ok) << result.message;
    EXPECT_EQ(result.nativeW, 100.0);
    EXPECT_EQ(result.nativeH, 100.0);
    // The root has become the outer group. The mask's id and the reference to it are renamed
    // together, so the mask still applies; of the style with the missing fill only the stroke is
    // left. SCRIPT stays because its case makes it another element.
    EXPECT_EQ(result.markup,
        "<g><SCRIPT>not an svg element</SCRIPT>"
        "<g><rect x=\"1\" y=\"1\" width=\"10\" height=\"10\" opacity=\"0.5\"/></g>"
        "<g><circle cx=\"50\" cy=\"50\" r=\"5\" xml:space=\"preserve\"/></g>"
        "<rect x=\"20\" y=\"20\" width=\"10\" height=\"10\"/>"
        "<path d=\"M 0 0 L 10 10\"/>"
        "<path d=\"M 0 0 L 5 5\" style=\"stroke:red\"/>"
        "<path d=\"M 1 1 L 9 9\" mask=\"url(#rv-obj-1-m)\"/>"
        "<mask id=\"rv-obj-1-m\"><rect width=\"10\" height=\"10\" fill=\"#fff\"/></mask>"
        "<rect x=\"60\" y=\"60\" width=\"5\" height=\"5\"/>"
        "<g/></g>");
}

TEST(MarkupSanitizer, OrdinaryDrawingKeepsItsLooks)
{
    const SanitizeResult result
        = normalizeSvgRoot(readFixture("ordinary.svg"), "rv-obj-7", kObjectMarkupLimits);
    ASSERT_EQ(result.status, SanitizeStatus::Ok) << result.message;
    EXPECT_EQ(result.nativeW, 200.0);
    EXPECT_EQ(result.nativeH, 100.0);
    pugi::xml_document document;
    // A normalized file is a single group, so unlike composed markup it parses without a wrapper.
    const pugi::xml_node group = parseInto(document, result.markup);
    // Every xlink attribute went with the uses, so no xlink namespace either.
    EXPECT_FALSE(group.attribute("xmlns:xlink"));
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(group.attribute("id").value(), "rv-obj-7-art");
    // The symbol's gradient moved out and still resolves under its new id.
    EXPECT_TRUE(group.find_node([](const pugi::xml_node &n) {
        return std::string_view(n.name()) == "radialGradient"
            && std::string_view(n.attribute("id").value()) == "rv-obj-7-glow";
    }));
    // The reference has to follow the renamed gradient, or the shape would lose its fill.
    EXPECT_TRUE(group.find_node([](const pugi::xml_node &n) {
        return std::string_view(n.attribute("fill").value()) == "url(#rv-obj-7-glow)";
    }));
    // Class and id rules became style; the copies of the star are styled too.
    EXPECT_TRUE(group.find_node([](const pugi::xml_node &n) {
        return std::string_view(n.name()) == "g"
            && std::string_view(n.attribute("style").value()) == "fill:none;stroke:#000";
    }));
    EXPECT_TRUE(group.find_node([](const pugi::xml_node &n) {
        return std::string_view(n.attribute("id").value()) == "rv-obj-7-star"
            && std::string_view(n.attribute("style").value()) == "stroke-width:2";
    }));
    // The nested svg became a group placing its content.
    EXPECT_TRUE(group.find_node([](const pugi::xml_node &n) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the value begins with matrix(.
        return std::string_view(n.attribute("transform").value()).rfind("matrix(", 0) == 0;
    }));
}

TEST(MarkupSanitizer, LimitsHoldAtTheirEdges)
{
    // The padding is an XML comment, which adds bytes without adding elements or depth, so no
    // other limit is met first.
    const std::string head = kSvgStart + std::string("<!--");
    const std::string tail = "--></svg>";
    // The size includes head and tail; asking for less than their sum would wrap the unsigned
    // subtraction.
    const auto ofSize = [&](std::size_t bytes) {
        return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
    };
    // 2 * 1024 * 1024 = 2,097,152 bytes are still accepted, one more is not.
    EXPECT_EQ(normalizeSvgRoot(ofSize(2097152), "rv-obj-1", kObjectMarkupLimits).status, SanitizeStatus::Ok);
    expectFailure(normalizeSvgRoot(ofSize(2097153), "rv-obj-1", kObjectMarkupLimits),
        SanitizeStatus::TooLarge, "2097153 bytes");
    // Blanks hold no element at all, so nothing but the size can refuse this text.
    expectFailure(sanitizeComposedObject(std::string(2097153, ' '), "rv-obj-1", 1, 1,
                      ForeignIdPolicy::Reprefix, kObjectMarkupLimits),
        SanitizeStatus::TooLarge, "2097153 bytes");

    // The svg at depth 1, groups below it, the text deepest.
    const auto nested = [](int groups) {
        return kSvgStart + repeated("<g>", groups) + "x" + repeated("</g>", groups) + "</svg>";
    };
    // With 254 groups the text lies at depth 1 + 254 + 1 = 256, the deepest allowed; one more
    // group makes it 257.
    EXPECT_EQ(normalizeSvgRoot(nested(254), "rv-obj-1", kObjectMarkupLimits).status, SanitizeStatus::Ok);
    expectFailure(normalizeSvgRoot(nested(255), "rv-obj-1", kObjectMarkupLimits), SanitizeStatus::Unsupported,
        "element nesting too deep");
    // Hostile nesting far beyond the limit is refused, not recursed into.
    expectFailure(normalizeSvgRoot(nested(100000), "rv-obj-1", kObjectMarkupLimits),
        SanitizeStatus::Unsupported, "element nesting too deep");
    // Before expansion the path lies at depth 204 and the use at 202, both within 256. Putting the
    // 102 levels of #d in the use's place reaches past 300, so the depth has to be measured again
    // after expansion. The 201 closing tags are for 100 groups, #d itself and 100 more.
    const std::string deepAfterUse = kSvgStart + std::string("<defs>") + repeated("<g>", 100) + "<g id='d'>"
        + repeated("<g>", 100) + "<path/>" + repeated("</g>", 201) + "</defs>" + repeated("<g>", 200)
        + "<use href='#d'/>" + repeated("</g>", 200) + "</svg>";
    expectFailure(normalizeSvgRoot(deepAfterUse, "rv-obj-1", kObjectMarkupLimits),
        SanitizeStatus::Unsupported, "element nesting too deep after use expansion");

    // The svg counts as an element: 19,999 rects make exactly 20,000, and one more gives the
    // 20,001 in the message.
    const auto elements = [](int rects) { return kSvgStart + repeated("<rect/>", rects) + "</svg>"; };
    EXPECT_EQ(normalizeSvgRoot(elements(19999), "rv-obj-1", kObjectMarkupLimits).status, SanitizeStatus::Ok);
    expectFailure(normalizeSvgRoot(elements(20000), "rv-obj-1", kObjectMarkupLimits),
        SanitizeStatus::TooManyElements, "20001 elements");
    // The wrapping svg counts too.
    EXPECT_EQ(sanitizeComposedObject(repeated("<rect/>", 19999), "rv-obj-1", 1, 1, ForeignIdPolicy::Reprefix,
                  kObjectMarkupLimits)
                  .status,
        SanitizeStatus::Ok);
    expectFailure(sanitizeComposedObject(repeated("<rect/>", 20000), "rv-obj-1", 1, 1,
                      ForeignIdPolicy::Reprefix, kObjectMarkupLimits),
        SanitizeStatus::TooManyElements, "20001 elements");
}

TEST(MarkupSanitizer, FiltersElementsAndAttributes)
{
    struct Case
    {
        const char *content;
        const char *markup;
    };
    // An editor's prefixed group goes with all it holds, while a and switch become plain groups
    // and keep their content. A reference may stand before its target: g1 is defined after its use
    // and survives, g2 is defined nowhere and is dropped. A bad value costs the whole attribute,
    // but in a style just the declaration. Blanks before a local href are trimmed. Comments and
    // processing instructions go, CDATA stays.
    const Case cases[] = {
        {"<svg:rect width='1'/>", "<rect width=\"1\"/>"},
        {"<sodipodi:g><rect/></sodipodi:g><rect/>", "<rect/>"},
        {"<a href='#x' id='x'><rect/></a><switch><rect/></switch>",
            "<g href=\"#rv-obj-3-x\" id=\"rv-obj-3-x\"><rect/></g><g><rect/></g>"},
        {"<rect><set/><animate/><animateMotion/></rect>", "<rect/>"},
        {"<rect onclick='x()' ONLOAD='y()' opacity='0.5' xml:space='preserve' inkscape:label='l'/>",
            "<rect opacity=\"0.5\" xml:space=\"preserve\"/>"},
        {"<rect xlink:href=' #r' id='r'/><rect href='http://x.example/'/><rect href=''/>",
            "<rect xlink:href=\"#rv-obj-3-r\" id=\"rv-obj-3-r\"/><rect/><rect/>"},
        {"<rect fill='url(#g1)'/><linearGradient id='g1'/><rect fill='url(#g2)'/>",
            "<rect fill=\"url(#rv-obj-3-g1)\"/><linearGradient id=\"rv-obj-3-g1\"/><rect/>"},
        {"<rect fill='url(data:x)' stroke='a\\b' style='fill:url(#gone);stroke:red'/>",
            "<rect style=\"stroke:red\"/>"},
        {"<rect style=' fill:url(#gone) ; ;'/>", "<rect/>"},
        {"<SCRIPT/><IMAGE/>", "<SCRIPT/><IMAGE/>"},
        {"<!-- c --><?pi x?><![CDATA[a<b]]>", "<![CDATA[a<b]]>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const SanitizeResult result = sanitizeComposedObject(
            c.content, "rv-obj-3", 10, 10, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
        ASSERT_EQ(result.status, SanitizeStatus::Ok) << result.message;
        EXPECT_EQ(result.markup, c.markup);
        // Each expected text is also a fixed point: sanitizing it again under either id policy
        // gives it back.
        expectStable(result, "rv-obj-3");
    }
}

TEST(MarkupSanitizer, AttributeFilterInOrder)
{
    pugi::xml_document document;
    // pugixml doesn't resolve namespaces, so the undeclared prefixes parse. Each refused attribute
    // breaks one rule: a handler name, xml:base, a namespace declaration, the svg prefix, an href
    // that isn't local, a backslash, or a url with an empty id.
    const pugi::xml_node rect = parseInto(document,
        "<rect onX='1' on='1' xml:base='b' xmlns='n' xmlns:q='n' svg:fill='red' xlink:title='t' xml:lang='en'"
        " href='#a' xlink:href='a' d='a\\b' fill='url(#)' stroke='url(#s)' width='1'/>");
    std::string kept;
    for (const pugi::xml_attribute &attribute : rect.attributes()) {
        if (isAttributeAllowed(attribute))
            kept += std::string(attribute.name()) + " ";
    }
    // The stroke passes although nothing has the id s: this filter sees one attribute at a time,
    // and references to missing ids are dropped elsewhere. The trailing blank comes from the
    // joining above.
    EXPECT_EQ(kept, "xlink:title xml:lang href stroke width ");
}

TEST(MarkupSanitizer, ForeignIdsFollowThePolicy)
{
    // Four kinds of id: without a prefix, with another object's, with this object's own, and one
    // that merely looks prefixed, as x is not a number.
    const std::string markup
        = "<linearGradient id='a'/><rect id='rv-obj-12-b' fill='url(#a)'/><rect id='rv-obj-3-c'/>"
          "<rect id='rv-obj-x-d'/>";
    const SanitizeResult reprefixed
        = sanitizeComposedObject(markup, "rv-obj-3", 40, 30, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
    ASSERT_EQ(reprefixed.status, SanitizeStatus::Ok) << reprefixed.message;
    // Another object's prefix is replaced, so rv-obj-12-b becomes rv-obj-3-b, and the object's own
    // is kept. The lookalike is an ordinary id and gets the prefix in front of all of it. The fill
    // follows its gradient.
    EXPECT_EQ(reprefixed.markup,
        "<linearGradient id=\"rv-obj-3-a\"/><rect id=\"rv-obj-3-b\" fill=\"url(#rv-obj-3-a)\"/>"
        "<rect id=\"rv-obj-3-c\"/><rect id=\"rv-obj-3-rv-obj-x-d\"/>");
    // Composed markup has no root to measure, so the size passed in is handed back.
    EXPECT_EQ(reprefixed.nativeW, 40.0);
    EXPECT_EQ(reprefixed.nativeH, 30.0);

    // Both map to rv-obj-3-a: the second is made unique.
    const SanitizeResult clash = sanitizeComposedObject("<rect id='a'/><rect id='rv-obj-12-a'/>", "rv-obj-3",
        1, 1, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
    EXPECT_EQ(clash.markup, "<rect id=\"rv-obj-3-a\"/><rect id=\"rv-obj-3-a-2\"/>");

    // The message names the first foreign id in the markup.
    expectFailure(
        sanitizeComposedObject(markup, "rv-obj-3", 40, 30, ForeignIdPolicy::Reject, kObjectMarkupLimits),
        SanitizeStatus::Unsupported, "id without the object prefix: a");
    // rv-obj-30-x does not carry the prefix rv-obj-3-.
    expectFailure(sanitizeComposedObject("<rect id='rv-obj-30-x'/>", "rv-obj-3", 1, 1,
                      ForeignIdPolicy::Reject, kObjectMarkupLimits),
        SanitizeStatus::Unsupported, "id without the object prefix: rv-obj-30-x");
}

TEST(MarkupSanitizer, ComposedObjectEdges)
{
    // NaN is tried beside zero and a negative size because it compares false with everything, so a
    // plain check for "not above zero" would accept it. Width and height are tried separately.
    for (const double size : {0.0, -1.0, std::nan("")}) {
        expectFailure(sanitizeComposedObject(
                          "<rect/>", "rv-obj-1", size, 1, ForeignIdPolicy::Reprefix, kObjectMarkupLimits),
            SanitizeStatus::Unsupported, "no usable native size");
        expectFailure(sanitizeComposedObject(
                          "<rect/>", "rv-obj-1", 1, size, ForeignIdPolicy::Reprefix, kObjectMarkupLimits),
            SanitizeStatus::Unsupported, "no usable native size");
    }
    struct Case
    {
        const char *markup;
        const char *result;
    };
    // When the one xlink attribute is dropped for its missing target, the namespace declaration
    // goes as well. A fragment that comes without the declaration doesn't get one. Text without
    // any element, and no text at all, are valid objects.
    const Case cases[] = {
        // xmlns:xlink returns on the first element only while xlink attributes remain.
        {"text<g xmlns:xlink='http://www.w3.org/1999/xlink'><rect xlink:href='#rv-obj-1-r' "
         "id='rv-obj-1-r'/></g><g/>",
            "text<g xmlns:xlink=\"http://www.w3.org/1999/xlink\"><rect xlink:href=\"#rv-obj-1-r\" "
            "id=\"rv-obj-1-r\"/>"
            "</g><g/>"},
        {"<g xmlns:xlink='http://www.w3.org/1999/xlink'><rect xlink:href='#gone'/></g>", "<g><rect/></g>"},
        {"<rect xlink:href='#rv-obj-1-r' id='rv-obj-1-r'/>",
            "<rect xlink:href=\"#rv-obj-1-r\" id=\"rv-obj-1-r\"/>"},
        {"", ""},
        {"a &amp; b", "a &amp; b"},
    };
    for (const Case &c : cases) {
        // Reject can be used because each id in these cases already starts with rv-obj-1-.
        const SanitizeResult result = sanitizeComposedObject(
            c.markup, "rv-obj-1", 5, 5, ForeignIdPolicy::Reject, kObjectMarkupLimits);
        EXPECT_EQ(result.status, SanitizeStatus::Ok) << result.message;
        EXPECT_EQ(result.markup, c.result) << c.markup;
    }
    expectFailure(
        sanitizeComposedObject("<rect>", "rv-obj-1", 5, 5, ForeignIdPolicy::Reject, kObjectMarkupLimits),
        SanitizeStatus::Malformed, "XML parse error");
    // Refused as a whole, where other elements that aren't allowed are dropped.
    expectFailure(
        sanitizeComposedObject("<image/>", "rv-obj-1", 5, 5, ForeignIdPolicy::Reject, kObjectMarkupLimits),
        SanitizeStatus::RasterImage, "");
}

TEST(MarkupSanitizer, RootSizeAndPlacement)
{
    struct Case
    {
        const char *rootAttributes;
        SanitizeStatus status;
        double w;
        double h;
        // The expected markup when the status is Ok, otherwise the expected message.
        const char *markupOrMessage;
    };
    // A viewBox starting at (10, 20) is moved to the origin by the transform. The id and fill pass
    // to the group; class, version and x don't. A viewBox with zero width or only three numbers is
    // passed over for width and height: 2in is 2 * 96 = 192. A number that isn't finite refuses
    // the file even beside a good viewBox, while em has no pixel size and leaves none to use.
    const Case cases[] = {
        {"viewBox='10 20 100 50' id='r' class='c' version='1.1' x='1' fill='red'", SanitizeStatus::Ok, 100,
            50, "<g id=\"rv-obj-2-r\" fill=\"red\" transform=\"translate(-10,-20)\"><rect/></g>"},
        {"viewBox='0 0 0 50' width='2in' height='1in'", SanitizeStatus::Ok, 192, 96, "<g><rect/></g>"},
        {"width='30mm' height='15' viewBox='0,0,30'", SanitizeStatus::Ok, 30 * 96 / 25.4, 15,
            "<g><rect/></g>"},
        {"viewBox='0 0 nan 5'", SanitizeStatus::Malformed, 0, 0, "non-finite viewBox"},
        {"viewBox='0 0 10 10' width='inf'", SanitizeStatus::Malformed, 0, 0, "non-finite width"},
        {"viewBox='0 0 10 10' height='1e999'", SanitizeStatus::Malformed, 0, 0, "non-finite height"},
        {"width='10' height='0'", SanitizeStatus::Unsupported, 0, 0, "no usable viewBox or width/height"},
        {"width='10em' height='10'", SanitizeStatus::Unsupported, 0, 0, "no usable viewBox or width/height"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rootAttributes);
        const SanitizeResult result = normalizeSvgRoot(
            std::string("<svg ") + c.rootAttributes + "><rect/></svg>", "rv-obj-2", kObjectMarkupLimits);
        if (c.status != SanitizeStatus::Ok) {
            expectFailure(result, c.status, c.markupOrMessage);
            continue;
        }
        ASSERT_EQ(result.status, SanitizeStatus::Ok) << result.message;
        // Allows for the last bits, as 30 * 96 / 25.4 has no exact double and may be rounded in
        // another order.
        EXPECT_DOUBLE_EQ(result.nativeW, c.w);
        EXPECT_DOUBLE_EQ(result.nativeH, c.h);
        EXPECT_EQ(result.markup, c.markupOrMessage);
        expectStable(result, "rv-obj-2");
    }
}

TEST(MarkupSanitizer, UsersReadSentencesBuiltFromTheLimits)
{
    // Shared by the statuses for which a user can do nothing more specific than export the file
    // again.
    const std::string generic
        = "Vantor can't read this SVG's structure. Re-export it as plain paths and try again.";
    struct Case
    {
        SanitizeStatus status;
        SanitizeLimits limits;
        std::string sentence;
    };
    // The figures come from the limits passed in: 3 * 524,288 bytes are 1.5 * 1,048,576, hence 1.5
    // MB, and 2 MB is written without a decimal. Digits are grouped in threes, so 999 has no
    // comma. The value 42 is no known status and still has to give a sentence.
    const Case cases[] = {
        {SanitizeStatus::Ok, kObjectMarkupLimits, ""},
        {SanitizeStatus::RasterImage, kObjectMarkupLimits,
            "Vantor plots vector artwork. This file contains a raster image; convert it to paths first."},
        {SanitizeStatus::TooLarge, kObjectMarkupLimits,
            "This file is larger than 2 MB. Simplify it or export a smaller version."},
        {SanitizeStatus::TooLarge, {3 * 524288, 1, 1},
            "This file is larger than 1.5 MB. Simplify it or export a smaller version."},
        {SanitizeStatus::TooManyElements, kObjectMarkupLimits,
            "This file has more than 20,000 elements. Simplify it or export a smaller version."},
        {SanitizeStatus::TooManyElements, {1, 1234567, 1},
            "This file has more than 1,234,567 elements. Simplify it or export a smaller version."},
        {SanitizeStatus::TooManyElements, {1, 999, 1},
            "This file has more than 999 elements. Simplify it or export a smaller version."},
        {SanitizeStatus::Malformed, kObjectMarkupLimits, generic},
        {SanitizeStatus::BadUse, kObjectMarkupLimits, generic},
        {SanitizeStatus::Unsupported, kObjectMarkupLimits, generic},
        {SanitizeStatus::BadStyleSheet, kObjectMarkupLimits, generic},
        {static_cast<SanitizeStatus>(42), kObjectMarkupLimits, generic},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizeFailureMessage(c.status, c.limits), c.sentence) << static_cast<int>(c.status);
}

TEST(MarkupSanitizer, TreeHelpers)
{
    pugi::xml_document document;
    parseInto(document, "<svg><g><rect xlink:href='#a'/></g>x</svg>");
    // The document itself counts 0, so svg, g and rect are 1, 2 and 3; an empty document below
    // gives 0.
    EXPECT_EQ(maxNodeDepth(document), 3u);
    EXPECT_TRUE(hasXlinkAttributes(document.document_element()));
    // The svg asked about doesn't count as nested in itself.
    EXPECT_FALSE(hasNestedSvg(document.document_element()));
    pugi::xml_document nested;
    parseInto(nested, "<svg><g><svg/></g></svg>");
    EXPECT_TRUE(hasNestedSvg(nested.document_element()));
    EXPECT_FALSE(hasXlinkAttributes(nested.document_element()));
    pugi::xml_document empty;
    EXPECT_EQ(maxNodeDepth(empty), 0u);
}

// Cuts, duplicates and nests pieces of the fixtures at random (a fixed seed):
// every call ends in a clean Ok or a failure status.
TEST(MarkupSanitizer, MutatedFixturesNeverSlipThrough)
{
    const char *files[] = {"ordinary.svg", "hostile.svg", "use-mutual.svg", "css-import.svg",
        "nested-svg-transformed.svg", "raster-in-editor-element.svg"};
    // The seed and the generator's sequence are fixed by the standard library, and the plain
    // remainders used below keep the picks from depending on a library's distribution, so a
    // failure comes back on the next run.
    std::mt19937 random(20261216);
    for (const char *file : files) {
        const std::string original = readFixture(file);
        for (int round = 0; round < 40; ++round) {
            // Parsed afresh in each round, so damage doesn't build up over the 40 rounds.
            pugi::xml_document document;
            document.load_string(original.c_str());
            std::vector<pugi::xml_node> elements;
            for (pugi::xpath_node found : document.select_nodes("//*"))
                elements.push_back(found.node());
            // The edits need a second element to work with, so they stop when one is left.
            for (int edit = 0; edit < 6 && elements.size() > 1; ++edit) {
                pugi::xml_node source = elements[random() % elements.size()];
                pugi::xml_node place = elements[random() % elements.size()];
                // The root is never copied, which keeps the text from doubling with each edit. The
                // skipped edit still counts as one of the six.
                if (source == document.document_element())
                    continue;
                switch (random() % 3) {
                case 0:
                    // The place may lie inside the source, so an element can end up nested in a
                    // copy of itself.
                    place.append_copy(source);
                    break;
                case 1:
                    // With the root as place, the copy lands beside it and the text gets a second
                    // top-level element.
                    place.parent().insert_copy_after(source, place);
                    break;
                default:
                    if (place != document.document_element())
                        place.parent().remove_child(place);
                    elements.erase(std::remove(elements.begin(), elements.end(), place), elements.end());
                    break;
                }
            }
            std::ostringstream out;
            document.save(out, "", pugi::format_raw);
            std::string text = out.str();
            // Every fourth round also cuts the text at a random length, mostly leaving it
            // malformed. The added 1 makes the full length possible and keeps the divisor from
            // being zero.
            if (round % 4 == 3)
                text.resize(random() % (text.size() + 1));
            SCOPED_TRACE(text.substr(0, 300));
            const SanitizeResult normalized = normalizeSvgRoot(text, "rv-obj-9", kObjectMarkupLimits);
            if (normalized.status == SanitizeStatus::Ok) {
                expectClean(normalized.markup, "rv-obj-9");
                expectStable(normalized, "rv-obj-9");
            } else {
                // Which failure it is depends on the damage, so just the rule that a refusal
                // carries no markup is checked.
                EXPECT_TRUE(normalized.markup.empty());
            }
            // The same text is tried as an object's fragment too, where its root is no longer the
            // root but an svg inside the wrapper.
            const SanitizeResult composed = sanitizeComposedObject(
                text, "rv-obj-9", 10, 10, ForeignIdPolicy::Reprefix, kObjectMarkupLimits);
            if (composed.status == SanitizeStatus::Ok)
                expectClean(composed.markup, "rv-obj-9");
        }
    }
}

}  // namespace
