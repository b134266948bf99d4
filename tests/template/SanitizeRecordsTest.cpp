/*
 * Checks the string and tree helpers behind the markup sanitizer: trimming, url() extraction,
 * element counting, number formatting and splitting names at colons. The tests pass literal input
 * to one or two helpers and compare exact results, so they share no state. Number formatting runs
 * on a CommaLocale fixture, while the rest are plain tests.
 */
#include "rvtest/CommaLocale.h"

#include "template/SanitizeRecords.h"

#include "SanitizerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace rv::tmpl;
using rvsvgcore::hasOnlyLocalUrlReferences;
using rvsvgcore::localName;
using rvsvgcore::trimSvgWhitespace;
using rvsvgcore::urlReferences;

namespace {

using Refs = std::vector<std::string>;

TEST(SanitizeRecords, TrimKeepsVerticalTab)
{
    EXPECT_EQ(trimSvgWhitespace(" \t\n\f\r x y \r\n"), "x y");
    // Vertical tab stays although C's isspace accepts it, so a trim built on isspace would fail
    // here.
    EXPECT_EQ(trimSvgWhitespace("\vx\v"), "\vx\v");
    EXPECT_EQ(trimSvgWhitespace(" \n "), "");
}

TEST(SanitizeRecords, UrlReferencesAndLocality)
{
    struct Case
    {
        const char *text;
        Refs references;
        bool local;
    };
    // One foreign target makes the whole text non-local, as "#g1" beside a data URI shows. A text
    // without url() counts as local, but an empty target or a bare "#" does not.
    const Case cases[] = {
        {"fill:URL(#a);stroke:url( '#b' )", {"#a", "#b"}, true},
        {"url()", {""}, false},
        {"url(#)", {"#"}, false},
        {"url(\"#g1\") url(data:image/png;base64,AA)", {"#g1", "data:image/png;base64,AA"}, false},
        {"url(http://x.example/a.svg#b)", {"http://x.example/a.svg#b"}, false},
        {"red", {}, true},
        {"", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(urlReferences(c.text), c.references);
        EXPECT_EQ(hasOnlyLocalUrlReferences(c.text), c.local);
    }
}

TEST(SanitizeRecords, CountElementsSkipsTextAndCountsTheNodeItself)
{
    pugi::xml_document document;
    const pugi::xml_node root = sanitizertest::parseInto(
        document, "<svg><g>text<rect/><![CDATA[x]]></g><circle><title>t</title></circle></svg>");
    // svg, g, rect, circle and title make 5; the text and CDATA nodes add nothing.
    EXPECT_EQ(countElements(root), 5u);
    EXPECT_EQ(countElements(root.first_child()), 2u);
    EXPECT_EQ(countElements(document), 5u);
    EXPECT_EQ(countElements(root.first_child().first_child()), 0u);
}

class CompactNumberInCommaLocale : public CommaLocale
{
};

TEST_F(CompactNumberInCommaLocale, WritesTenSignificantDigitsWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // The double 0.1 + 0.2 is 0.30000000000000004, which ten significant digits round to "0.3".
    // Negative zero loses its sign.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {12.5, "12.5"},
        {1.0 / 3.0, "0.3333333333"},
        {1e21, "1e+21"},
        {2.5e-7, "2.5e-07"},
        {-10, "-10"},
        {96, "96"},
        {1234567890123.0, "1.23456789e+12"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatCompactNumber(c.value), c.text) << c.value;
}

TEST(SanitizeRecords, NamesSplitAtColons)
{
    EXPECT_EQ(localName("svg:rect"), "rect");
    EXPECT_EQ(localName("a:b:c"), "c");
    EXPECT_EQ(localName("rect"), "rect");
    // The prefix ends at the first colon and the local name starts after the last, so the "b" of
    // "a:b:c" is in neither.
    EXPECT_EQ(namePrefix("a:b:c"), "a");
    EXPECT_EQ(namePrefix("rect"), "");
}

}  // namespace
