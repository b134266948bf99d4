/*
 * Feeds literal SVG text to the helpers that locate the root tag, read its attributes, judge
 * lengths and rewrite the root size, and compares the exact results. Ranges are byte offsets into
 * the text that was passed, and slice turns them back into text. Two length readers are covered
 * and their rules differ: classifyLength ignores case and outer blanks, while parseLength takes
 * lower-case units only and rejects a blank after the unit. The tests share no state, and the
 * tables trace each input so that a failure names its case.
 */
#include <gtest/gtest.h>

#include "gcodecore/svg/SvgTextUtils.h"

#include <string>

using namespace rvsvgcore;

namespace {

// The end offset is exclusive, and the range must come from this same text. The result is a copy,
// so it stays valid when the text was a temporary.
std::string slice(std::string_view text, ByteRange range)
{
    return std::string(text.substr(range.begin, range.end - range.begin));
}

}  // namespace

TEST(ScanProlog, SkipsThePrologAndQuotedBrackets)
{
    const std::string text = "\xEF\xBB\xBF";  // a byte-order mark is not skipped
    EXPECT_FALSE(scanProlog(text + "<svg></svg>").found);

    // Every part before the root holds a decoy: a commented-out svg tag, a quoted ">" in the
    // entity, an svg tag in CDATA. A plain search for the first "<svg" would stop inside the
    // comment.
    const std::string document = "<?xml version=\"1.0\"?>\n<!-- <svg no> -->"
                                 "<!DOCTYPE svg [ <!ENTITY a \"x>y\"> ]><![CDATA[<svg>]]>\r\n"
                                 "<svg width=\"10\" title='a>b'><g/></svg><!-- </svg> -->";
    const RootTagScan scan = scanProlog(document);
    ASSERT_TRUE(scan.found);
    // The attributes start right after "<svg", so the leading blank belongs to them. The ">" in
    // 'a>b' is quoted and does not end the tag.
    EXPECT_EQ(scan.attributes, " width=\"10\" title='a>b'");
    // The last "</svg>" of the whole text, even inside a trailing comment.
    EXPECT_EQ(scan.content, "<g/></svg><!-- ");
    EXPECT_EQ(rootContent(document), scan.content);
    // Unlike the attributes, this range spans the whole opening tag, from "<" through ">".
    EXPECT_EQ(slice(document, findRootSvgTagRange(document)), "<svg width=\"10\" title='a>b'>");

    const RootTagScan selfClosing = scanProlog("<svg width=\"1\"/>");
    ASSERT_TRUE(selfClosing.found);
    // The slash of a self-closing tag is not part of the attributes.
    EXPECT_EQ(selfClosing.attributes, " width=\"1\"");
    EXPECT_EQ(selfClosing.content, "");
}

TEST(ScanProlog, FailsWithoutAPlainSvgRoot)
{
    // Covers a prefixed root, an svg that is not the root, a longer tag name, a root never closed,
    // and a quote that swallows the rest of the text.
    for (const char *text : {"", "   ", "<svg:svg></svg:svg>", "<g><svg></svg></g>", "<svgx></svgx>",
             "<svg width=\"1\">", "<svg title=\"unterminated></svg>", "<!-- only a comment -->", "<svg"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(scanProlog(text).found);
        EXPECT_FALSE(findRootSvgTagRange(text).found());
    }
    // A bare tag has no attributes to locate it by.
    EXPECT_TRUE(scanProlog("<svg></svg>").found);
    EXPECT_FALSE(findRootSvgTagRange("<svg></svg>").found());
}

TEST(SkipDelimited, MovesPastTheCloseOrToTheEnd)
{
    std::size_t position = 2;
    // The comment is 10 bytes long and starts at 2, so the position lands on 12. No opening stands
    // there, so the second call returns false and must leave the position as it was.
    EXPECT_TRUE(skipDelimited("  <!-- a --> b", position, "<!--", "-->"));
    EXPECT_EQ(position, 12u);
    EXPECT_FALSE(skipDelimited("  <!-- a --> b", position, "<!--", "-->"));
    EXPECT_EQ(position, 12u);
    position = 0;
    // A missing close still counts as skipped: the position goes to the end of the text, here 5.
    EXPECT_TRUE(skipDelimited("<?xml", position, "<?", "?>"));
    EXPECT_EQ(position, 5u);
    // The close is searched after the whole opening sequence.
    position = 0;
    EXPECT_TRUE(skipDelimited("<!-->", position, "<!--", "-->"));
    EXPECT_EQ(position, 5u);
}

TEST(FindAttributeValue, MatchesWholeNamesOnly)
{
    // The names before the real width either end or start with "width", so a substring match would
    // return 2, 3 or 9. Blanks around the equals sign are allowed.
    const std::string tag = "<svg stroke-width=\"2\" data-width='3' widthx=\"9\" width = '4' height=\"5\">";
    EXPECT_EQ(slice(tag, findAttributeValue(tag, "width")), "4");
    EXPECT_EQ(slice(tag, findAttributeValue(tag, "height")), "5");
    EXPECT_FALSE(findAttributeValue(tag, "x").found());
    // An unquoted or unterminated value counts as missing.
    EXPECT_FALSE(findAttributeValue(" width=4 width=\"5\"", "width").found());
    EXPECT_FALSE(findAttributeValue(" width=\"4", "width").found());
    // Bare attribute text works too, with no tag and no blank before the name.
    EXPECT_EQ(slice("width=\"7\"", findAttributeValue("width=\"7\"", "width")), "7");

    const std::string document = "<svg viewBox=\"0 0 1 1\" width=\"2mm\"><rect height=\"3\"/></svg>";
    EXPECT_EQ(rootAttribute(document, "width"), "2mm");
    EXPECT_EQ(rootAttribute(document, "viewBox"), "0 0 1 1");
    // Only the rect has a height, and the lookup must not reach past the root tag.
    EXPECT_EQ(rootAttribute(document, "height"), "");
}

TEST(ClassifyLength, ReadsTheNumberRunAndTheUnit)
{
    struct Case
    {
        const char *value;
        LengthClass expected;
    };
    // The unit is whatever follows the number run, so "5ex" leaves "x". Without a number a value
    // is Missing even if it names a known unit, as "mm" does.
    const Case cases[] = {
        {"210mm", LengthClass::Absolute},
        {" 10 MM \t", LengthClass::Absolute},
        {"2q", LengthClass::Absolute},
        {"1in", LengthClass::Absolute},
        {"800", LengthClass::PixelOrUnitless},
        {"800PX", LengthClass::PixelOrUnitless},
        {"1e3", LengthClass::PixelOrUnitless},
        {"100%", LengthClass::OtherUnit},
        {"100em", LengthClass::OtherUnit},  // the run is "100e", the unit "m"
        {"5ex", LengthClass::OtherUnit},
        {"", LengthClass::Missing},
        {" \t", LengthClass::Missing},
        {"mm", LengthClass::Missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(classifyLength(c.value), c.expected);
    }
}

TEST(ClassifyRootSize, UnitsViewBoxAndGeneratorMarkers)
{
    const std::string pixelRoot = "<svg width=\"800\" height=\"600\" viewBox=\"0 0 800 600\">";
    const std::string illustrator = "<!-- Generator: Adobe Illustrator 27.0 -->";
    // Pushes the generator comment more than 8192 bytes into the text, where it no longer changes
    // the class.
    const std::string padding(8192, ' ');
    struct Case
    {
        std::string text;
        RootSizeClass expected;
    };
    // Both sides must agree in kind: 210mm beside a plain 800 stays Undetermined. The view box
    // needs four numbers and a width other than zero, may use commas, and may have text after the
    // fourth. An inkscape attribute outweighs the generator comment.
    const Case cases[] = {
        {"<svg width=\"210mm\" height=\"297mm\"></svg>", RootSizeClass::PhysicalSize},
        {"<svg width=\"210mm\" height=\"800\" viewBox=\"0 0 1 1\"></svg>", RootSizeClass::Undetermined},
        {"<svg width=\"100%\" height=\"800\" viewBox=\"0 0 1 1\"></svg>", RootSizeClass::Undetermined},
        {"<svg height=\"800\" viewBox=\"0 0 1 1\"></svg>", RootSizeClass::Undetermined},
        {pixelRoot + "</svg>", RootSizeClass::PixelSize},
        {illustrator + pixelRoot + "</svg>", RootSizeClass::IllustratorPixelSize},
        {pixelRoot + padding + illustrator + "</svg>", RootSizeClass::PixelSize},
        {illustrator + pixelRoot + "<g inkscape:label=\"x\"/></svg>", RootSizeClass::PixelSize},
        {"<svg xmlns:i=\"&ns_ai;\" width=\"8px\" height=\"6\" viewBox=\"0,0,8,6\"></svg>",
            RootSizeClass::IllustratorPixelSize},
        {"<svg width=\"8\" height=\"6\" viewBox=\"0 0 8\"></svg>", RootSizeClass::Undetermined},
        {"<svg width=\"8\" height=\"6\" viewBox=\"0 0 0 6\"></svg>", RootSizeClass::Undetermined},
        {"<svg width=\"8\" height=\"6\" viewBox=\"0 0 8 x\"></svg>", RootSizeClass::Undetermined},
        {"<svg width=\"8\" height=\"6\" viewBox=\"0 0 8 6 junk\"></svg>", RootSizeClass::PixelSize},
        {"\xEF\xBB\xBF" + pixelRoot + "</svg>", RootSizeClass::Undetermined},
        {"<svg:svg width=\"800\" height=\"600\" viewBox=\"0 0 800 600\"></svg:svg>",
            RootSizeClass::Undetermined},
        // The root's own attributes count, not a copy of them in the prolog.
        {"<!-- width=\"5px\" width=\"8mm\" height=\"6mm\" --><svg width=\"8mm\" height=\"6mm\"></svg>",
            RootSizeClass::PhysicalSize},
    };
    for (const Case &c : cases) {
        // Cut to 120 characters because one case carries the long padding.
        SCOPED_TRACE(c.text.substr(0, 120));
        EXPECT_EQ(classifyRootSize(c.text), c.expected);
    }
}

TEST(MarkRootSizeAsPoints, RewritesOnlyTheRootSize)
{
    // Only the unit changes: the quote style and the digits stay, while the blank in '600 px'
    // goes. The look-alike attributes and the rect keep their values.
    EXPECT_EQ(markRootSizeAsPoints("<svg stroke-width=\"2\" data-width=\"5\" width=\"800px\" height='600 px' "
                                   "viewBox=\"0 0 800 600\"><rect width=\"10\" height=\"20\"/></svg>"),
        "<svg stroke-width=\"2\" data-width=\"5\" width=\"800pt\" height='600pt' "
        "viewBox=\"0 0 800 600\"><rect width=\"10\" height=\"20\"/></svg>");
    // The number is kept as written, so "12." becomes "12.pt" and is not normalised.
    EXPECT_EQ(markRootSizeAsPoints("<svg width=\"12.\" height=\"6\" viewBox=\"0 0 12 6\"/>"),
        "<svg width=\"12.pt\" height=\"6pt\" viewBox=\"0 0 12 6\"/>");
    // Roots that classifyRootSize does not report as pixel sized come back byte for byte.
    for (const std::string &text :
        {std::string("\xEF\xBB\xBF<svg width=\"8\" height=\"6\" viewBox=\"0 0 8 6\"></svg>"),
            std::string("<svg:svg width=\"8\" height=\"6\" viewBox=\"0 0 8 6\"></svg:svg>"),
            std::string("<svg width=\"8mm\" height=\"6mm\"></svg>")}) {
        EXPECT_EQ(markRootSizeAsPoints(text), text);
    }
}

TEST(ParseLength, UnitsPercentagesAndRejects)
{
    struct Case
    {
        const char *text;
        bool ok;
        // A percentage sets this and fills value but leaves ok false, so a caller that tests ok
        // alone treats it as a failure.
        bool percent;
        double value;
    };
    // Results are pixels at 96 to the inch: 3pt is 3 / 72 * 96 = 4, and 2pc is 2 * 16 = 32.
    const Case cases[] = {
        {"10mm", true, false, 37.795275590551185},
        {"10 mm", true, false, 37.795275590551185},
        {" 1cm", true, false, 37.79527559055118},
        {"1in", true, false, 96.0},
        {"3pt", true, false, 4.0},
        {"2pc", true, false, 32.0},
        {"5px", true, false, 5.0},
        {"5", true, false, 5.0},
        {"-2.5\t", true, false, -2.5},
        {"50%", false, true, 50.0},
        {"50 %junk", false, true, 50.0},
        {"10mm ", false, false, 0.0},
        {"2q", false, false, 0.0},
        {"1em", false, false, 0.0},
        {"1MM", false, false, 0.0},
        {"mm", false, false, 0.0},
        {"", false, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedLength length = parseLength(c.text);
        EXPECT_EQ(length.ok, c.ok);
        EXPECT_EQ(length.percent, c.percent);
        // The doubles are compared exactly, so even reordering the arithmetic of a conversion can
        // fail a case by its last digit.
        EXPECT_EQ(length.value, c.value);
    }
    EXPECT_FALSE(parseLength(nullptr).ok);
}

TEST(EnsureSvgNamespace, AddsTheDefaultNamespaceOnce)
{
    // The argument is an attribute run with its own leading blank, the form scanProlog returns, so
    // it is appended without a separator.
    EXPECT_EQ(ensureSvgNamespace(" width=\"10\""), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\">");
    EXPECT_EQ(ensureSvgNamespace(""), "<svg xmlns=\"http://www.w3.org/2000/svg\">");
    EXPECT_EQ(ensureSvgNamespace(" xmlns=\"http://www.w3.org/2000/svg\" width=\"1\""),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\">");
    // A line break before xmlns separates as well as a blank, and a declaration already there is
    // kept whatever its value.
    EXPECT_EQ(ensureSvgNamespace("\nxmlns='x'"), "<svg\nxmlns='x'>");
    // Neither a name that ends in xmlns nor a prefixed declaration sets the default namespace, so
    // it is still added.
    EXPECT_EQ(ensureSvgNamespace(" data-xmlns=\"a\" xmlns:svg=\"b\""),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" data-xmlns=\"a\" xmlns:svg=\"b\">");
}
