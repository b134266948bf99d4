/*
 * Pins the exact markup a TextBox is written as, the character data reported through a callback
 * during that writing, and the geometry of quarter turns. Small builders make boxes with one fixed
 * rectangle, so expected coordinates can be worked out by hand. The last test closes the loop by
 * importing what was written and comparing font families.
 */
#include "template/TextBoxWriter.h"
#include "template/QuarterTurns.h"
#include "template/TemplateSvgImport.h"
#include "template/TemplateSvgWriter.h"
#include "template/TextStyle.h"

#include "text_engine/Style.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace rv::tmpl;

namespace {

TextBox boxWith(std::vector<Paragraph> paragraphs)
{
    TextBox box;
    box.id = "rv-tb-1";
    box.rect = {5, 5, 20, 10};
    box.paragraphs = std::move(paragraphs);
    return box;
}

// One paragraph holding one span of 12 pt. That is 12 × 25.4 / 72 = 4.2333333333 mm, the font-size
// found in the expected strings below.
Paragraph paragraph(std::string text, double gap = 1.0, Align align = Align::Left, std::string family = "")
{
    return {align, gap, {{std::move(text), std::move(family), 12}}};
}

struct Call
{
    int kind;
    std::size_t paragraph;
    std::size_t span;
    std::string text;
    friend bool operator==(const Call &, const Call &) = default;
};

// Drops the markup and keeps the calls in the order they were made, so comparing lists checks
// order and count too.
std::vector<Call> callsOf(const TextBox &box)
{
    std::vector<Call> calls;
    textBoxSvg(box, [&calls](const BoxCharData &d) {
        calls.push_back({d.kind, d.paragraph, d.span, d.text});
    });
    return calls;
}

void PrintTo(const Call &c, std::ostream *out)
{
    *out << "(" << c.kind << ", " << c.paragraph << ", " << c.span << ", '" << c.text << "')";
}

TEST(QuarterTurns, PivotAndFrame)
{
    // A 30 × 10 box turned once has local content of 10 × 30. Rotating by 90 degrees about (15,15)
    // sends (x,y) to (30 - y, x), so that content covers 0..30 by 0..10 again. Three turns need
    // (5,5) for this, as the point then goes to (y, 10 - x).
    EXPECT_EQ(quarterTurnPivot(1, 30, 10), (PointMm {15, 15}));
    EXPECT_EQ(quarterTurnPivot(2, 30, 10), (PointMm {15, 5}));
    EXPECT_EQ(quarterTurnPivot(3, 30, 10), (PointMm {5, 5}));
    EXPECT_EQ(quarterTurnPivot(0, 30, 10), (PointMm {0, 0}));
    // Turns count modulo four, negative ones included.
    EXPECT_EQ(quarterTurnPivot(5, 30, 10), quarterTurnPivot(1, 30, 10));
    EXPECT_EQ(quarterTurnPivot(-1, 30, 10), quarterTurnPivot(3, 30, 10));
    for (const int turns : {1, 3}) {
        const RectMm r = quarterTurnedRect({7, 8, 30, 10}, turns);
        EXPECT_EQ(std::vector<double>({r.x, r.y, r.w, r.h}), std::vector<double>({0, 0, 10, 30}));
    }
    const RectMm r = quarterTurnedRect({7, 8, 30, 10}, 2);
    EXPECT_EQ(std::vector<double>({r.x, r.y, r.w, r.h}), std::vector<double>({0, 0, 30, 10}));
}

TEST(TextBoxWriter, ElementAttributes)
{
    TextBox empty = boxWith({});
    EXPECT_EQ(textBoxSvg(empty),
        "<text id=\"rv-tb-1\" data-rv-overflow=\"shrink\" data-rv-pen=\"#000000\" style=\"font-size: "
        "4.2333333333; "
        "stroke: #000000; shape-inside: url(#rv-tb-1-bounds); white-space: pre-wrap\"></text>\n");

    TextBox turned = boxWith({});
    // The translate is the corner of the rectangle and the pivot for three turns is half its
    // height; both happen to be (5,5) here. The half turn below tells them apart with its pivot
    // (10,5).
    turned.quarterTurns = 3;
    turned.overflow = Overflow::Allow;
    turned.penColor = "#Ab12cD";
    EXPECT_EQ(textBoxSvg(turned),
        "<text id=\"rv-tb-1\" data-rv-overflow=\"allow\" data-rv-pen=\"#Ab12cD\" data-rv-rotation=\"3\" "
        "transform=\"translate(5,5) rotate(270, 5, 5)\" style=\"font-size: 4.2333333333; stroke: #Ab12cD; "
        "shape-inside: url(#rv-tb-1-bounds); white-space: pre-wrap\"></text>\n");
    turned.quarterTurns = 2;
    // A colour name instead of a hex value and an overflow outside the enum both fall back to a
    // default.
    turned.penColor = "red";
    turned.overflow = static_cast<Overflow>(7);
    const std::string half = textBoxSvg(turned);
    EXPECT_NE(half.find(" transform=\"translate(5,5) rotate(180, 10, 5)\""), std::string::npos) << half;
    EXPECT_NE(half.find(" data-rv-pen=\"#000000\""), std::string::npos) << half;
    EXPECT_NE(half.find(" data-rv-overflow=\"shrink\""), std::string::npos) << half;
    turned.quarterTurns = 4;
    EXPECT_EQ(textBoxSvg(turned).find("transform"), std::string::npos);

    // The first span of the first paragraph that has one sets the box's size.
    TextBox sized = boxWith({{Align::Left, 1.0, {}}, {Align::Left, 1.0, {{"x", "", 10}, {"y", "", 20}}}});
    EXPECT_NE(textBoxSvg(sized).find("style=\"font-size: 3.5277777778;"), std::string::npos);
}

TEST(TextBoxWriter, ContentAndCallbacks)
{
    const TextBox two = boxWith({paragraph("A"), paragraph("B", 1.0, Align::Right, "Open Sans")});
    const std::string text = textBoxSvg(two);
    EXPECT_NE(
        text.find("><tspan data-rv-p=\"0\" style=\"text-align: left\"><tspan style=\"font-size: "
                  "4.2333333333\">A</tspan></tspan>&#13;<tspan data-rv-p=\"1\" style=\"text-align: right\">"
                  "<tspan style=\"font-family: &apos;Open Sans&apos;; font-size: "
                  "4.2333333333\">B</tspan></tspan></text>\n"),
        std::string::npos)
        << text;
    // A separator is reported as kind 0 under the paragraph it precedes, so the first paragraph
    // has none.
    EXPECT_EQ(callsOf(two), (std::vector<Call> {{1, 0, 0, "A"}, {0, 1, 0, "\r"}, {1, 1, 0, "B"}}));

    // A gap of 1.5 becomes a spacer line of (1.5 - 1) × 1.25 = 0.625, while 1.0000000005 is close
    // enough to 1 to get none. CR LF and a lone CR each turn into one space, the control character
    // vanishes, and the unknown alignment is written as left.
    const TextBox gapped
        = boxWith({paragraph("a\r\nb\rc&<\a", 1.5, static_cast<Align>(9)), paragraph("d", 1.0000000005)});
    const std::string gappedText = textBoxSvg(gapped);
    EXPECT_NE(gappedText.find(
                  "><tspan style=\"line-height: 0.625\"> </tspan>&#13;<tspan data-rv-p=\"0\" "
                  "style=\"text-align: left\"><tspan style=\"font-size: 4.2333333333\">a b c&amp;&lt;</tspan>"
                  "</tspan>&#13;<tspan data-rv-p=\"1\""),
        std::string::npos)
        << gappedText;
    // The callback sees plain characters where the markup has entities, and the spacer arrives in
    // one call with its carriage return.
    EXPECT_EQ(callsOf(gapped),
        (std::vector<Call> {{0, 0, 0, " \r"}, {1, 0, 0, "a b c&<"}, {0, 1, 0, "\r"}, {1, 1, 0, "d"}}));
}

}  // namespace

// A family is one quoted CSS string: a ";" or a quote in it starts no
// declaration of its own, for the importer or for a reader that splits a
// style at every ";", and it reads back whole.
TEST(TextBoxWriter, FontFamiliesStayOneQuotedFamily)
{
    // In CSS a backslash followed by 3b stands for a semicolon, so the third name checks that its
    // backslash is kept as a literal character.
    for (const std::string family : {"A;fill:red", "B';stroke:red;x:'", "C\\3b D", "Open Sans"}) {
        SCOPED_TRACE(family);
        TemplateModel model;
        model.page = {100, 100, 0, 0, 0, 0};
        model.boxes.push_back(boxWith({paragraph("x", 1.0, Align::Left, family)}));

        pugi::xml_document element;
        ASSERT_TRUE(element.load_string(textBoxSvg(model.boxes[0]).c_str()));
        const pugi::xml_node span = element.first_child().first_child().first_child();
        const PropertyMap properties = readStyleProperties(span);
        EXPECT_EQ(properties.size(), 2u);
        EXPECT_EQ(firstFontFamily(properties.at("font-family")), family);
        const text_engine::Style engineStyle = text_engine::parseStyleText(span.attribute("style").value());
        EXPECT_FALSE(engineStyle.stroke);
        EXPECT_TRUE(engineStyle.fontFamily);

        ImportOptions options;
        // Differs from each family under test, so a lost name can't pass by falling back to it.
        options.defaultFontFamily = "EMSAllure";
        const ImportResult back = importTemplateSvg(templateModelToSvg(model), options);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.model.boxes.size(), 1u);
        EXPECT_EQ(back.model.boxes[0].paragraphs.at(0).spans.at(0).fontFamily, family);
    }
}
