/*
 * Checks the SVG text that the writer produces, from single numbers and escaped strings up to the
 * whole text element. Most expectations are exact strings, so a change in spacing, attribute order
 * or span merging fails here. A font family passes through two layers, CSS quoting first and XML
 * escaping second, and the engine's own style parser reads the CSS layer back. The text element
 * begins inside a start tag that is still open, which is why the expected strings start with the
 * rest of a style attribute.
 */
#include "text/TextSvgWriter.h"

#include "text_engine/Style.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TextContentTestSupport.h"
#include "rvtest/CommaLocale.h"

namespace rv::text {
namespace {

using test::plainRun;

// The fixed tail of the open start tag. Family and alignment, when present, are written before it,
// and its leading space separates it from the declaration in front.
constexpr std::string_view kStartTagEnd = " shape-inside: url(#text-bounds); white-space: pre-wrap\">";
constexpr std::string_view kEnd = "</text>\n</svg>\n";

// Reads in binary so that line endings are compared as stored. A file that can't be opened gives
// an empty string, which then shows up as a mismatch.
std::string readData(const char *name)
{
    std::ifstream file(std::string(RV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gaps belong to the boundaries between paragraphs, so n paragraphs have n - 1 of them. Leaving
// them out is allowed and has a case of its own below.
TextContent paragraphs(std::vector<std::vector<TextRun>> runs, std::vector<double> gaps = {})
{
    TextContent content;
    for (auto &paragraphRuns : runs)
        content.paragraphs.push_back(TextParagraph {std::move(paragraphRuns), {}});
    content.gaps = std::move(gaps);
    return content;
}

TEST(TextSvgWriter, FormatsNumbersWithFourDecimals)
{
    // Values are rounded, not cut (4.23336 gives 4.2334), trailing zeros go, large values get no
    // exponent, and a tiny negative becomes "0" and not "-0".
    const std::pair<double, std::string_view> cases[] = {
        {210.0, "210"},
        {12.5, "12.5"},
        {4.233333, "4.2333"},
        {4.23336, "4.2334"},
        {0.00001, "0"},
        {-0.00001, "0"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1e6, "1000000"},
        {6.35, "6.35"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(formatSvgNumber(value), text) << value;
}

using TextSvgWriterCommaLocale = CommaLocale;

TEST_F(TextSvgWriterCommaLocale, WritesAPointWhateverTheLocale)
{
    // SVG reads a comma as a separator between numbers, so a locale's decimal comma would change
    // the meaning of the value.
    EXPECT_EQ(formatSvgNumber(12.5), "12.5");
}

TEST(TextSvgWriter, EscapesMarkupAndDropsWhatXmlCantHold)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::string_view escaped;
    };
    // A raw CR would be turned into LF by an XML parser, hence &#13;. The control character row
    // passes its length, 9, because the embedded zero would otherwise end the view. Each byte of a
    // malformed sequence becomes one U+FFFD, so the surrogate halves give six; U+FFFE and U+FFFF
    // are well-formed but not allowed in XML, and give one each.
    const Case cases[] = {
        {"markup, CR, LF, tab, UTF-8", "a&b<c>\"d'e\rf\ng\th\xc3\xa9\xf0\x9f\x96\x8a",
            "a&amp;b&lt;c&gt;&quot;d&apos;e&#13;f\ng\th\xc3\xa9\xf0\x9f\x96\x8a"},
        {"control characters",
            std::string_view("a\x01"
                             "b\0c\x1b\x0b\x0c\x7f",
                9),
            "abc\x7f"},
        {"malformed UTF-8", "a\xff\xc3(\xe2\x82", "a\uFFFD\uFFFD(\uFFFD\uFFFD"},
        {"overlong and past U+10FFFF", "\xc0\xaf\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate halves", "\xed\xa0\xbd\xed\xb2\xa9", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", "\uFFFD\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlEscape(c.text), c.escaped);
    }
}

TEST(TextSvgWriter, FontFamiliesStayOneValue)
{
    struct Case
    {
        std::string_view family;
        std::string_view css;
    };
    // The space after a hex escape ends it: in O'Brien, "\27" directly followed by "B" would read
    // as a longer hex number. That is also why "; " becomes "\3B" and two spaces, one ending the
    // escape and one from the name. The ampersand stays as it is, since XML escaping comes later.
    const Case cases[] = {
        {"HersheySans1", "HersheySans1"},
        {"Times New Roman", "Times New Roman"},
        {"EMS_Allure-2", "EMS_Allure-2"},
        {"\xe6\x98\x8e\xe6\x9c\x9d", "\xe6\x98\x8e\xe6\x9c\x9d"},
        {"x; font-size: 900pt; fill: red", "'x\\3B  font-size: 900pt\\3B  fill: red'"},
        {"O'Brien\\", "'O\\27 Brien\\5C '"},
        {"a\nb\x01", "'a\\A b\\1 '"},
        {"A&B", "'A&B'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(cssFontFamily(c.family), c.css);
    }
}

// The engine reads back every family the writer writes, escapes and all.
TEST(TextSvgWriter, FontFamiliesReadBackByTheEngine)
{
    const std::string_view families[] = {"HersheySans1", "Times New Roman", "O'Brien\\",
        "x; font-size: 900pt", "a\nb\x01", "A&B", "\xe6\x98\x8e\xe6\x9c\x9d 'q'"};
    for (const std::string_view family : families) {
        SCOPED_TRACE(family);
        // The family sits between two other declarations. If its semicolon or quote ended the
        // value early, the family or the fill behind it would read back wrong.
        const text_engine::Style declared = text_engine::parseStyleText(
            "font-size: 12pt; font-family: " + cssFontFamily(family) + "; fill: red");
        const text_engine::Style computed = text_engine::cascadeStyle(text_engine::Style(), declared, false);
        EXPECT_EQ(computed.fontFamily, family);
        EXPECT_EQ(computed.fill, "red");
    }
}

TEST(TextSvgWriter, HeadSizesThePageAndTheTextRectangle)
{
    EXPECT_EQ(svgDocument(210, 297, 10, 15, 10, 15, 12), readData("head-a4-12pt.svg"));

    // A paper smaller than its margins still gets a 1 mm rectangle.
    const std::string narrow = svgDocument(210, 297, 120, 15, 100, 300, 12);
    // 210 - 120 - 100 leaves -10 across and 297 - 15 - 300 leaves -18 down; both are raised to 1.
    EXPECT_NE(narrow.find("width=\"1\" height=\"1\"/>"), std::string::npos);
}

TEST(TextSvgWriter, BodyWritesTspansBreaksAndSpacers)
{
    const auto helloWorldBye = [](double gap) {
        TextContent content
            = paragraphs({{plainRun("Hello "), plainRun("world", true)}, {plainRun("Bye")}}, {gap});
        content.fontSize = 12.0;
        return content;
    };
    struct Case
    {
        const char *name;
        TextContent content;
        std::string_view body;
    };
    // A one-line gap is a single &#13; inside the last run's span, while a larger gap adds a
    // spacer line between two breaks. Without a stored gap each boundary is one break, and
    // neighbouring text of equal style shares a span even across paragraphs, so the empty one
    // leaves "&#13;&#13;".
    const Case cases[] = {
        {"gap of one line", helloWorldBye(1.0),
            "<tspan>Hello </tspan><tspan style=\"text-decoration: "
            "underline;\">world&#13;</tspan><tspan>Bye</tspan>"},
        {"gap of two lines", helloWorldBye(2.0),
            "<tspan>Hello </tspan><tspan style=\"text-decoration: underline;\">world</tspan>"
            "&#13;<tspan style=\"line-height: 1.25\"> </tspan>&#13;<tspan>Bye</tspan>"},
        {"no gap stored for a boundary", paragraphs({{plainRun("a")}, {}, {plainRun("b")}}),
            "<tspan>a&#13;&#13;b</tspan>"},
        {"escaped run text", paragraphs({{plainRun("a\r&b\nc")}}), "<tspan>a&#13;&amp;b\nc</tspan>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textElement(c.content, std::nullopt),
            std::string(kStartTagEnd) + std::string(c.body) + std::string(kEnd));
    }
}

TEST(TextSvgWriter, BodyDeclaresFamiliesAndSizes)
{
    TextContent relative
        = paragraphs({{TextRun {"a", "Courier", 18.0, false}, TextRun {"b", "Times", 18.0, false}}});
    // With a content size of 12 a run of 18 is written relative to it, 18 / 12 = 1.5em.
    relative.fontSize = 12.0;
    EXPECT_EQ(textElement(relative, std::nullopt),
        std::string(kStartTagEnd)
            + "<tspan style=\"font-family: Courier; font-size: 1.5em;\">a</tspan>"
              "<tspan style=\"font-family: Times; font-size: 1.5em;\">b</tspan>"
            + std::string(kEnd));

    // There is no content size to relate to here, so points become millimetres: 18 * 25.4 / 72 =
    // 6.35.
    const TextContent absolute = paragraphs({{TextRun {"a", {}, 18.0, false}}});
    EXPECT_EQ(textElement(absolute, std::nullopt),
        std::string(kStartTagEnd) + "<tspan style=\"font-size: 6.35;\">a</tspan>" + std::string(kEnd));

    TextContent withFamily = paragraphs({{plainRun("x"), TextRun {"y", "a;b", {}, false}}});
    withFamily.fontFamily = "A&B";
    EXPECT_EQ(textElement(withFamily, "center"),
        " font-family: &apos;A&amp;B&apos;; text-align: center;" + std::string(kStartTagEnd)
            + "<tspan>x</tspan><tspan style=\"font-family: &apos;a\\3B b&apos;;\">y</tspan>"
            + std::string(kEnd));
}

TEST(TextSvgWriter, WritesOnlyKnownAlignmentWords)
{
    const TextContent content = paragraphs({{plainRun("x")}});
    const std::string plain = textElement(content, std::nullopt);
    // The word ends up inside an attribute, so anything unknown is left out completely instead of
    // being escaped. "justify" is valid CSS but gets the same treatment.
    EXPECT_EQ(textElement(content, "right\"><script>alert(1)</script><x y=\""), plain);
    EXPECT_EQ(textElement(content, "justify"), plain);
    EXPECT_NE(textElement(content, "right").find(" text-align: right;"), std::string::npos);
}

TEST(TextSvgWriter, CommonAlignmentOfVisibleParagraphs)
{
    const auto aligned = [](std::vector<std::pair<std::string, std::optional<std::string>>> items) {
        TextContent content;
        for (auto &[text, alignment] : items)
            content.paragraphs.push_back(TextParagraph {{plainRun(text)}, alignment});
        return content;
    };
    struct Case
    {
        const char *name;
        TextContent content;
        std::optional<std::string> alignment;
    };
    // Blank paragraphs have no say, and no-break and ideographic spaces count as blank. An unset
    // or unknown alignment counts as left, and a shared left is reported as none. Were the
    // malformed byte taken for blank, its row would return "right".
    const Case cases[] = {
        {"two centred and one blank",
            aligned({{"a", "center"}, {" \t\xc2\xa0\xe3\x80\x80", {}}, {"b", "center"}}), "center"},
        {"centred and right", aligned({{"a", "center"}, {"b", "right"}}), std::nullopt},
        {"all left", aligned({{"a", "left"}, {"b", {}}}), std::nullopt},
        {"nothing visible", aligned({{" ", "center"}}), std::nullopt},
        {"a malformed byte is visible", aligned({{"a", "right"}, {"\xff", {}}}), std::nullopt},
        {"an unknown word counts as left", aligned({{"a", "center"}, {"b", "\"><svg onload=x>"}}),
            std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commonAlignment(c.content), c.alignment);
    }
}

}  // namespace
}  // namespace rv::text
