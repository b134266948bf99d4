/*
 * Follows a style from its text to numbers: declarations or attributes are parsed into a Style,
 * cascadeStyle() lays a child's own values over its parent's, and the resolvers turn the result
 * into pixels. A field can be absent, which differs from holding an empty string, so the tests
 * check for both. Style::allAbsent() is the blank to fill in, while a default Style() already
 * carries values and serves as the topmost parent.
 */
#include "text_engine/Style.h"
#include "StyleValues.h"
#include "text_engine/Document.h"

#include <gtest/gtest.h>

using namespace text_engine;

namespace {

Style declared(const std::string &styleText)
{
    return parseStyleText(styleText);
}

}  // namespace

TEST(StyleProperties, EveryRowIsFoundByItsExactName)
{
    for (const StyleProperty &property : kStyleProperties) {
        SCOPED_TRACE(std::string(property.name));
        EXPECT_EQ(lookupStyleProperty(property.name), &property);
        Style style = Style::allAbsent();
        setStyleValue(style, property, "  v ");
        EXPECT_EQ(style.*property.field, "v");
        EXPECT_FALSE(style.empty());
    }
    // Names are matched byte for byte, so neither upper case nor a trailing space finds a row.
    EXPECT_EQ(lookupStyleProperty("FONT-SIZE"), nullptr);
    EXPECT_EQ(lookupStyleProperty("font-size "), nullptr);
    EXPECT_TRUE(Style::allAbsent().empty());
    EXPECT_FALSE(Style().empty());
}

TEST(StyleText, ReadsDeclarations)
{
    // Empty declarations and the one without a colon are skipped, and the upper-case name matches
    // nothing. The split is at the first colon, so font-family keeps "a:b".
    Style style = declared("fill:red;;stroke : blue ;bogus;FONT-SIZE: 12px; font-family: a:b");
    EXPECT_EQ(style.fill, "red");
    EXPECT_EQ(style.stroke, "blue");
    EXPECT_FALSE(style.fontSize);
    EXPECT_EQ(style.fontFamily, "a:b");

    // Parsing into a filled style overlays it: an empty value leaves red alone, and the later
    // stroke wins.
    parseStyleDeclarations(style, "fill:;stroke:green;stroke:black");
    EXPECT_EQ(style.fill, "red");
    EXPECT_EQ(style.stroke, "black");
}

TEST(StyleText, StyleAttributeWinsOverPresentationAttributes)
{
    const Document document
        = Document::parse("<r><a font-size='10px' style='font-size:20px'/>"
                          "<b style='font-size:20px' font-size='10px'/>"
                          "<c shape-inside='url(#x)' Fill='red' svg:fill='red' fill=' blue '/>"
                          "<d style='shape-inside:url(#x); white-space:pre'/></r>");
    const Element root = document.root();
    EXPECT_EQ(parseNodeStyle(root.first_child("a")).fontSize, "20px");
    EXPECT_EQ(parseNodeStyle(root.first_child("b")).fontSize, "20px");
    const Style c = parseNodeStyle(root.first_child("c"));
    // shape-inside counts inside a style attribute, as d shows, but not as an attribute of its
    // own.
    EXPECT_FALSE(c.shapeInside);
    EXPECT_EQ(c.fill, "blue");
    const Style d = parseNodeStyle(root.first_child("d"));
    EXPECT_EQ(d.shapeInside, "url(#x)");
    EXPECT_EQ(d.whiteSpace, "pre");

    const Style fromMap
        = styleFromAttributes("fill: green", {{"fill", "red"}, {"stroke", "blue"}, {"white-space", "pre"}});
    EXPECT_EQ(fromMap.fill, "green");
    EXPECT_EQ(fromMap.stroke, "blue");
    EXPECT_FALSE(fromMap.whiteSpace);
}

TEST(Cascade, ResolvesNormalInheritAndQuotes)
{
    Style parent = Style::allAbsent();
    parent.letterSpacing = "2px";
    parent.fill = "red";
    parent.baselineShift = "super";

    const Style computed = cascadeStyle(parent,
        declared("letter-spacing:normal; font-weight:NORMAL; fill:inherit; stroke:Inherit; "
                 "font-family:'Open Sans'; text-decoration:underline"),
        false);
    EXPECT_EQ(computed.letterSpacing, "0");
    EXPECT_EQ(computed.fontWeight, "");
    EXPECT_EQ(computed.fill, "red");
    // The parent has no stroke to inherit, so the field ends up absent instead of holding the
    // keyword.
    EXPECT_FALSE(computed.stroke);
    EXPECT_EQ(computed.fontFamily, "Open Sans");
    EXPECT_FALSE(computed.baselineShift);
    EXPECT_FALSE(computed.textDecoration);

    const struct
    {
        const char *family;
        // One matching outer pair of quotes is removed without looking inside, so "'A', 'B'" loses
        // just its first and last character. A lone quote is too short to be a pair.
        const char *expected;
    } families[]
        = {{"'A', 'B'", "A', 'B"}, {"\"Quoted\"", "Quoted"}, {"'half", "'half"}, {"'", "'"}, {"'\"", "'\""}};
    for (const auto &[family, expected] : families) {
        SCOPED_TRACE(family);
        Style own = Style::allAbsent();
        own.fontFamily = family;
        EXPECT_EQ(cascadeStyle(Style(), own, false).fontFamily, expected);
    }
}

TEST(Cascade, RewritesEmAndExLineHeights)
{
    const struct
    {
        const char *lineHeight;
        // em becomes a bare multiple and ex counts as half an em: 3ex gives 3 * 0.5 = 1.5, written
        // with six decimals. Upper-case units and an em without a number pass through unchanged.
        const char *expected;
    } cases[] = {
        {"1.5em", "1.500000"},
        {"3ex", "1.500000"},
        {"2", "2"},
        {"150%", "150%"},
        {"1.5EM", "1.5EM"},
        {"em", "em"},
        {"xem", "xem"},
        {"normal", "1.25"},
    };
    for (const auto &[lineHeight, expected] : cases) {
        SCOPED_TRACE(lineHeight);
        Style own = Style::allAbsent();
        own.lineHeight = lineHeight;
        EXPECT_EQ(cascadeStyle(Style(), own, true).lineHeight, expected);
    }
}

TEST(Cascade, BlockFieldsFollowOnlyDeclaringBlocks)
{
    const Document document
        = Document::parse("<svg><flowRoot style='font-size:20px;line-height:2em'>"
                          "<flowPara font-size='30px'><flowSpan id='s'/></flowPara></flowRoot>"
                          "<text id='t'/></svg>");
    const Style fromNothing = ancestorStyle(*document.find_by_id("t"), Style());
    EXPECT_EQ(fromNothing.fontSize, "16px");
    EXPECT_EQ(fromNothing.blockFontSize, "12px");

    const Style inBlock = ancestorStyle(*document.find_by_id("s"), Style());
    EXPECT_EQ(inBlock.fontSize, "30px");
    // flowPara declares a font size, so the block size moves to 30px. It declares no line height,
    // so the 2em of flowRoot still holds.
    EXPECT_EQ(inBlock.blockFontSize, "30px");
    EXPECT_EQ(inBlock.blockLineHeight, "2.000000");

    // A span cascaded inline keeps its block's size.
    const Style span = cascadeStyle(inBlock, declared("font-size:8px"), false);
    EXPECT_EQ(span.fontSize, "8px");
    EXPECT_EQ(span.blockFontSize, "30px");
}

TEST(StyleValues, ResolveFontSizesAgainstTheirParents)
{
    EXPECT_DOUBLE_EQ(resolveFontSize(declared("font-size:2em"), 20), 40);
    // 16 stands in for a size that is not a readable length, whatever the parent's, and also for a
    // parent of zero: 50% of 16 is 8.
    EXPECT_DOUBLE_EQ(resolveFontSize(declared("font-size:larger"), 20), 16);
    EXPECT_DOUBLE_EQ(resolveFontSize(declared("font-size:50%"), 0), 8);
    EXPECT_DOUBLE_EQ(resolveFontSize(Style::allAbsent(), 13), 13);

    const Document document = Document::parse(
        "<svg font-size='20px'><g style='font-size:2em'><g font-size='inherit'><text id='a'/></g>"
        "<text id='b'/></g></svg>");
    EXPECT_DOUBLE_EQ(inheritedFontSize(*document.find_by_id("a"), 10), 16);
    EXPECT_DOUBLE_EQ(inheritedFontSize(*document.find_by_id("b"), 10), 40);
    // An element's own size is not counted: the root declares 20px, yet with nothing above it the
    // fallback of 10 comes back.
    EXPECT_DOUBLE_EQ(inheritedFontSize(document.root(), 10), 10);
}

TEST(StyleValues, SpacingShiftAndLineHeight)
{
    EXPECT_DOUBLE_EQ(letterSpacingPx(declared("letter-spacing:0.5em"), 10), 5);
    EXPECT_DOUBLE_EQ(letterSpacingPx(declared("letter-spacing:normal"), 10), 0);
    EXPECT_DOUBLE_EQ(wordSpacingPx(declared("word-spacing:wide"), 10), 0);
    EXPECT_DOUBLE_EQ(wordSpacingPx(declared("word-spacing:3px"), 10), 3);

    const struct
    {
        const char *shift;
        // At a font size of 20, super is 0.4 * 20 = 8 and sub is -0.2 * 20 = -4. The keywords are
        // case-sensitive, so Super gives 0.
        double px;
    } shifts[] = {{"super", 8}, {"sub", -4}, {"50%", 10}, {"Super", 0}, {"baseline", 0}, {"2px", 2}};
    for (const auto &[shift, px] : shifts) {
        SCOPED_TRACE(shift);
        EXPECT_DOUBLE_EQ(baselineShiftPx(declared(std::string("baseline-shift:") + shift), 20), px);
    }

    const struct
    {
        const char *lineHeight;
        // At a font size of 10, an absent, normal or unreadable height gives 1.25 * 10 = 12.5, and
        // a bare number is a multiple.
        double px;
    } heights[] = {{nullptr, 12.5}, {"2", 20}, {"150%", 15}, {"24px", 24}, {"normal", 12.5}, {"tall", 12.5}};
    for (const auto &[lineHeight, px] : heights) {
        SCOPED_TRACE(lineHeight ? lineHeight : "absent");
        Style style = Style::allAbsent();
        if (lineHeight)
            style.lineHeight = lineHeight;
        EXPECT_DOUBLE_EQ(lineHeightPx(style, 10), px);
    }
}

TEST(StyleValues, UnderlinePrefersTheLineProperty)
{
    // Whole words are compared without regard to case, with tabs as separators too. Once
    // text-decoration-line is present it alone decides, so its none beats an underline in
    // text-decoration.
    EXPECT_TRUE(hasUnderline(declared("text-decoration:Underline overline")));
    EXPECT_FALSE(hasUnderline(declared("text-decoration:underline; text-decoration-line:none")));
    EXPECT_TRUE(hasUnderline(declared("text-decoration-line:overline\tUNDERLINE")));
    EXPECT_FALSE(hasUnderline(declared("text-decoration:underlined")));
    EXPECT_FALSE(hasUnderline(Style()));
}
