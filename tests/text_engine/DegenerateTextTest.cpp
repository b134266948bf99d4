/*
 * Renders SVG text whose sizes, positions or transforms are zero, infinite or not a number, and
 * checks that none of it leaks into the output. Each case is a page body built by pointText or
 * flowText or written out in full; it is rendered, parsed again, and the attributes of the written
 * groups and paths are searched for "nan" and "inf". The draws flag checks the other side, that
 * glyphs with a usable place are still there.
 */
#include "EngineFixture.h"

#include "text_engine/Document.h"

#include <cctype>

using namespace text_engine;

namespace {

struct DegenerateCase
{
    const char *name;
    std::string body;
    // Whether some glyph still has a place on the page.
    bool draws;
};

// The attribute values, random ids aside and lower-cased, of the groups and
// paths the engine writes (the inputs hold none of their own).
std::string writtenAttributes(const Element &element)
{
    // The blank after each value keeps neighbours apart, since "in" followed by "f" would
    // otherwise read as a hit. Lower-casing lets one search find "NaN" and "nan" alike.
    std::string text;
    if (element.local_name() == "g" || element.local_name() == "path") {
        element.for_each_attribute([&text](std::string_view name, std::string_view value) {
            if (name != "id")
                text.append(value).append(" ");
        });
    }
    for (const Element &child : element.children())
        text += writtenAttributes(child);
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string pointText(const std::string &attributes, const std::string &content = "ab c")
{
    return "<text id=\"t\" " + attributes + ">" + content + "</text>";
}

// The rectangle sets the box the text flows into, so a bad position is given there and not on the
// text.
std::string flowText(const std::string &style, const std::string &rect)
{
    return "<flowRoot id=\"f\" style=\"" + style + "\"><flowRegion><rect " + rect
        + "/></flowRegion><flowPara>ab c</flowPara></flowRoot>";
}

}  // namespace

// Sizes of 0 and places that aren't numbers never reach the SVG as "nan" or
// "inf": such glyphs, lines and copies are left out, and the rest still draws.
TEST_F(EngineFixture, DegenerateSizesAndPlacesWriteOnlyNumbers)
{
    // The raw strings need the X delimiter because values such as scale(0) put a closing
    // parenthesis right before a quote, which would end a plain raw string.
    const std::string box = R"X(x="10" y="20" width="100" height="50")X";
    // One scale of 1e300 still draws, as 10 times 1e300 fits in a double, whose maximum is about
    // 1.8e308; two of them multiply to 1e600 and overflow to infinity. In the tspan case "ab" has
    // a good place and draws while "cd" is left out. In the last case the text sits in defs, so
    // only the copy could draw, and its x is not a number.
    const DegenerateCase cases[] {
        {"size 0", pointText(R"X(x="10" y="20" style="font-size:0px")X"), false},
        {"size 0, flowed", flowText("font-size:0px", box), false},
        {"y NaN, x 1e308", pointText(R"X(x="1e308" y="nan" style="font-size:10px")X"), false},
        {"infinite x and y", pointText(R"X(x="inf" y="-inf" style="font-size:10px")X"), false},
        {"flow box at NaN", flowText("font-size:10px", R"X(x="1e308" y="nan" width="100" height="50")X"),
            false},
        {"huge scale", pointText(R"X(x="10" y="20" transform="scale(1e300)" style="font-size:10px")X"), true},
        {"scale overflowing",
            pointText(R"X(x="10" y="20" transform="scale(1e300) scale(1e300)" style="font-size:10px")X"),
            false},
        {"scale 0, underlined",
            pointText(
                R"X(x="10" y="20" transform="scale(0)" style="font-size:10px;text-decoration:underline")X"),
            false},
        {"underlined tspan at NaN",
            pointText(R"X(x="10" y="20" style="font-size:10px;text-decoration:underline")X",
                R"X(ab<tspan x="nan" y="5">cd</tspan>)X"),
            true},
        {"use at NaN",
            R"X(<defs><text id="src" x="10" y="20" style="font-size:10px">ab</text></defs>)X"
            R"X(<use xlink:href="#src" x="nan" y="3"/>)X",
            false},
    };
    for (const DegenerateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RenderResult result = engine_->render(page(c.body), options());
        const Document output = Document::parse(result.svg);
        const std::string attributes = writtenAttributes(output.root());
        EXPECT_EQ(attributes.find("nan"), std::string::npos) << attributes;
        EXPECT_EQ(attributes.find("inf"), std::string::npos) << attributes;
        // Without this check, an engine that wrote no paths at all would pass the two searches
        // above.
        EXPECT_EQ(!output.root().find_elements("path").empty(), c.draws) << result.svg;
    }
}
