#include "SvgTestSupport.h"

#include "gcodecore/svg/SvgParseContext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace svgtest;

namespace {

constexpr float kSvgUsesEps = 1e-4f;

struct Parsed
{
    ImagePtr image;
    std::string output;  // what the parse wrote to standard output
};

Parsed parseCapturing(const std::string &body)
{
    testing::internal::CaptureStdout();
    ImagePtr image = parseBody(body);
    return {std::move(image), testing::internal::GetCapturedStdout()};
}

Parsed parseWithBudget(const std::string &body, const rvsvgcore::svgparse::CopyBudget &budget)
{
    std::string text = R"(<svg width="100" height="100" viewBox="0 0 100 100">)" + body + "</svg>";
    testing::internal::CaptureStdout();
    ImagePtr image(rvsvgcore::svgparse::parseWith(text.data(), "px", 96.0f, {budget}));
    return {std::move(image), testing::internal::GetCapturedStdout()};
}

void expectBox(const rvsvgcore::NSVGshape &shape, float minX, float minY, float maxX, float maxY)
{
    EXPECT_NEAR(shape.bounds[0], minX, kSvgUsesEps);
    EXPECT_NEAR(shape.bounds[1], minY, kSvgUsesEps);
    EXPECT_NEAR(shape.bounds[2], maxX, kSvgUsesEps);
    EXPECT_NEAR(shape.bounds[3], maxY, kSvgUsesEps);
}

// Symbols s0 … s<levels - 1> that each use the next twice; the last holds `leaf`.
std::string doublingSymbols(int levels, const std::string &leaf)
{
    std::string body;
    for (int level = 0; level < levels; ++level) {
        const std::string next = "#s" + std::to_string(level + 1);
        body += R"(<symbol id="s)" + std::to_string(level) + R"(">)";
        body += level + 1 < levels ? R"(<use href=")" + next + R"("/><use href=")" + next + R"("/>)" : leaf;
        body += "</symbol>";
    }
    return body + R"(<use href="#s0"/>)";
}

}  // namespace

TEST(SvgUses, UseOfAShapeCopiesItInDocumentOrder)
{
    const auto [image, output] = parseCapturing(R"(<path id="a" fill="#00ff00" d="M0 0 L1 0"/>)"
                                                R"(<use href="#a" x="10" fill="red" opacity="0.5"/>)"
                                                R"(<rect id="r" width="1" height="1"/>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(output, "");
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_STREQ(shapes[1]->id, "a");
    expectBox(*shapes[1], 10, 0, 11, 0);
    // The copy is the referenced shape's: paints, opacity, number; only the place is the use's.
    EXPECT_EQ(shapes[1]->fill.color, 0xFF00FF00u);
    EXPECT_EQ(shapes[1]->opacity, 1.0f);
    EXPECT_EQ(shapes[1]->index, 0);
    EXPECT_EQ(shapes[1]->visible, 1);
    EXPECT_EQ(shapes[1]->href[0], '\0');
    EXPECT_EQ(shapes[1]->prev, shapes[0]);
    EXPECT_EQ(shapes[2]->prev, shapes[1]);
    EXPECT_EQ(shapes[2]->index, 2);
    EXPECT_EQ(image->shapeCount, 3);  // the use placeholder took a number too
    EXPECT_EQ(image->flags, 0);
}

TEST(SvgUses, ReferenceForms)
{
    struct Case
    {
        const char *use;
        bool resolves;
    };
    const Case cases[] = {
        {R"(<use href="#a"/>)", true},
        {R"(<use xlink:href="#a"/>)", true},
        {R"(<use href="a"/>)", true},
        {R"~(<use href="url(#a)"/>)~", false},
        {R"(<use href="other.svg#a"/>)", false},
        {R"(<use href="#missing"/>)", false},
        {R"(<use />)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.use);
        const auto [image, output]
            = parseCapturing(std::string(R"(<defs><path id="a" d="M0 0 L1 0"/></defs>)") + c.use);
        ASSERT_TRUE(image);
        EXPECT_EQ(shapesOf(*image).size(), c.resolves ? 1u : 0u);
        EXPECT_EQ(output, c.resolves ? "" : "Error: Symbol resolution failed\n");
        EXPECT_EQ(image->flags, c.resolves ? 0 : rvsvgcore::NSVG_FLAG_UNRESOLVED_REFERENCE);
    }
}

TEST(SvgUses, UseWithoutReferenceInsideASymbolCopiesNothing)
{
    // Told apart from shapes by what it is, not by its reference: no pathless copy.
    const auto [image, output]
        = parseCapturing(R"(<symbol id="s"><rect width="1" height="1"/><use /></symbol><use href="#s"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NE(shapes[0]->paths, nullptr);
    EXPECT_EQ(output, "Error: Symbol resolution failed\n");
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_UNRESOLVED_REFERENCE);
}

TEST(SvgUses, SymbolMembersReplaceTheUse)
{
    const auto [image, output]
        = parseCapturing(R"(<symbol id="s"><circle r="1"/><rect width="2" height="2"/></symbol>)"
                         R"(<path d="M0 0 L1 0"/><use href="#s" x="5"/><path d="M0 0 L2 0"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 4u);
    expectBox(*shapes[1], 4, -1, 6, 1);
    expectBox(*shapes[2], 5, 0, 7, 2);
    EXPECT_STREQ(shapes[1]->id, "s");
    // Symbol members never entered the image list themselves.
    EXPECT_EQ(shapes[1]->index, 0);
    EXPECT_EQ(shapes[2]->index, 0);
    EXPECT_EQ(shapes[3]->index, 2);
    EXPECT_EQ(image->shapeCount, 3);
    EXPECT_EQ(output, "");
}

TEST(SvgUses, SelfUseIsACycleReportedOnce)
{
    const auto [image, output] = parseCapturing(
        R"(<symbol id="loop"><rect width="1" height="1"/><use href="#loop"/></symbol><use href="#loop"/>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(shapesOf(*image).size(), 1u);
    EXPECT_EQ(output, "Cycle detected in symbol resolution for ID: loop\n");
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_REFERENCE_CYCLE);
}

TEST(SvgUses, SymbolUsedTwiceIsNoCycle)
{
    const auto [image, output] = parseCapturing(
        R"(<symbol id="leaf"><rect width="1" height="1"/></symbol>)"
        R"(<symbol id="pair"><use href="#leaf"/><use href="#leaf" x="5"/></symbol><use href="#pair"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    expectBox(*shapes[0], 0, 0, 1, 1);
    expectBox(*shapes[1], 5, 0, 6, 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(image->flags, 0);
}

TEST(SvgUses, ChainsStopAfter65Levels)
{
    std::string body;
    for (int level = 0; level < 70; ++level) {
        body += R"(<symbol id="s)" + std::to_string(level) + R"("><rect x=")" + std::to_string(level)
            + R"(" width="1" height="1"/>)";
        if (level + 1 < 70)
            body += R"(<use href="#s)" + std::to_string(level + 1) + R"("/>)";
        body += "</symbol>";
    }
    const auto [image, output] = parseCapturing(body + R"(<use href="#s0"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 65u);
    expectBox(*shapes.back(), 64, 0, 65, 1);
    EXPECT_EQ(output, "Max symbol depth reached\n");
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED);
}

TEST(SvgUses, VisibilityOfTheReferencedShape)
{
    const auto [image, output]
        = parseCapturing(R"(<path id="own" display="none" d="M0 0 L1 0"/>)"
                         R"(<g display="none"><path id="inner" d="M0 0 L2 0"/></g>)"
                         R"(<defs><path id="kept" d="M0 0 L3 0"/><use href="#kept" y="7"/></defs>)"
                         R"(<use href="#own"/><use href="#inner"/><use href="#kept"/>)"
                         R"(<g inkscape:groupmode="layer" inkscape:label="%off"><use href="#kept"/></g>)"
                         R"(<g display="none"><use href="#kept"/></g>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    // The use inside defs (outside a symbol) is not drawn.
    ASSERT_EQ(shapes.size(), 2u);
    expectBox(*shapes[0], 0, 0, 2, 0);
    expectBox(*shapes[1], 0, 0, 3, 0);
    for (const rvsvgcore::NSVGshape *shape : shapes)
        EXPECT_EQ(shape->visible, 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(image->flags, 0);
}

TEST(SvgUses, CopyKeepsTheSourcePaintsAndKeys)
{
    const auto [image, output] = parseCapturing(
        R"(<g inkscape:groupmode="layer" inkscape:label="L"><path id="a" stroke="#010203" d="M0 0 L1 0"/></g>)"
        R"(<g><use href="#a" fill="red" stroke="blue"/></g>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    const rvsvgcore::NSVGshape &copy = *shapes[1];
    // A path without a fill of its own takes the use's; its own stroke stays.
    EXPECT_EQ(copy.fill.color, 0xFFFF0000u);
    EXPECT_EQ(copy.stroke.color, 0xFF010203u);
    EXPECT_EQ(copy.layerId, 1);
    EXPECT_EQ(copy.groupNumber, 1);
    EXPECT_EQ(*image->layerIds, (std::set<int32_t> {1}));
    EXPECT_EQ(*image->groupNumbers, (std::set<int32_t> {1}));
}

TEST(SvgUses, TransformsOfUsesAndSymbols)
{
    const auto [image, output] = parseCapturing(
        // x and y translate inside the use's transform: p lands at 2 (p + (10, 0)).
        R"~(<path id="a" d="M1 1 L2 2"/><use href="#a" transform="scale(2)" x="10"/>)~"
        // Transforms inside a symbol are ignored; the symbol's ancestors don't place its copies.
        R"~(<g transform="translate(100,0)"><symbol id="s"><g transform="scale(5)">)~"
        R"~(<rect transform="translate(7,7)" width="1" height="1"/></g></symbol></g>)~"
        R"(<use href="#s"/>)"
        // A nested use applies its own placement first, then the outer use's.
        R"(<symbol id="inner"><rect width="1" height="1"/></symbol>)"
        R"(<symbol id="outer"><use href="#inner" x="5"/></symbol>)"
        R"~(<use href="#outer" transform="translate(0,10)"/>)~"
        // A group's scale scales the use's x and y as well: the square lands at 40..60.
        R"~(<defs><rect id="r" width="10" height="10"/></defs>)~"
        R"~(<g transform="scale(2)"><use href="#r" x="20" y="20"/></g>)~");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 5u);
    expectBox(*shapes[1], 22, 2, 24, 4);
    EXPECT_EQ(shapes[1]->xform[0], 1.0f);  // the use's transform is not folded into xform
    expectBox(*shapes[2], 0, 0, 1, 1);
    expectBox(*shapes[3], 5, 10, 6, 11);
    EXPECT_EQ(shapes[3]->paths->end[0], 5.0f);
    EXPECT_EQ(shapes[3]->paths->end[1], 10.0f);
    expectBox(*shapes[4], 40, 40, 60, 60);
}

TEST(SvgUses, SymbolViewBoxFillsTheSizeItIsUsedAt)
{
    struct Case
    {
        const char *symbolAttributes;
        const char *useAttributes;
        float box[4];
    };
    const Case cases[] = {
        // The symbol's own size when the use gives none; no size at all maps nothing.
        {R"(viewBox="0 0 10 10" width="100" height="100")", "", {0, 0, 100, 100}},
        {R"(viewBox="0 0 10 10")", "", {0, 0, 10, 10}},
        // Meet, centred by default: the spare height is split above and below.
        {R"(viewBox="0 0 10 10")", R"(x="5" y="5" width="20" height="40")", {5, 15, 25, 35}},
        {R"(viewBox="0 0 10 10" preserveAspectRatio="none")", R"(width="20" height="40")", {0, 0, 20, 40}},
        {R"(viewBox="0 0 10 10" preserveAspectRatio="xMinYMin slice")", R"(width="20" height="40")",
            {0, 0, 40, 40}},
        {R"(viewBox="5 5 10 10" width="100" height="100")", R"(width="20" height="20")", {-10, -10, 10, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.symbolAttributes) + " / " + c.useAttributes);
        const auto [image, output] = parseCapturing(std::string(R"(<symbol id="s" )") + c.symbolAttributes
            + R"(><rect width="10" height="10"/></symbol><use href="#s" )" + c.useAttributes + "/>");
        ASSERT_TRUE(image);
        ASSERT_EQ(shapesOf(*image).size(), 1u);
        expectBox(*image->shapes, c.box[0], c.box[1], c.box[2], c.box[3]);
        EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_SYMBOL_VIEWPORT);
    }
    // A symbol used inside another symbol is fitted too.
    const auto [nested, output] = parseCapturing(
        R"(<symbol id="inner" viewBox="0 0 1 1"><rect width="1" height="1"/></symbol>)"
        R"(<symbol id="outer"><use href="#inner" width="4" height="4"/></symbol><use href="#outer" x="1"/>)");
    ASSERT_TRUE(nested);
    ASSERT_EQ(shapesOf(*nested).size(), 1u);
    expectBox(*nested->shapes, 1, 0, 5, 4);
}

TEST(SvgUses, CopyIsPlacedByTheUsesAncestorsOnly)
{
    struct Case
    {
        const char *body;
        float box[4];
    };
    const Case cases[] = {
        // A clone in a shifted layer lands on its original, not shifted twice.
        {R"~(<g transform="translate(0,-20)"><rect id="r" x="10" y="30" width="5" height="5"/>)~"
         R"~(<use href="#r" x="20"/></g>)~",
            {30, 10, 35, 15}},
        // Referenced from outside the group: the group's shift is not the use's.
        {R"~(<g transform="translate(50,50)"><rect id="r" width="5" height="5"/></g><use href="#r"/>)~",
            {0, 0, 5, 5}},
        // The element's own transform goes with it; its parent's scale does not.
        {R"~(<g transform="scale(3)"><rect id="r" transform="translate(1,1)" width="2" height="2"/></g>)~"
         R"~(<g transform="translate(10,0)"><use href="#r"/></g>)~",
            {11, 1, 13, 3}},
        // A symbol inside a shifted group is drawn where the use stands.
        {R"~(<g transform="translate(50,50)"><symbol id="s"><rect width="5" height="5"/></symbol></g>)~"
         R"~(<use href="#s" x="1"/>)~",
            {1, 0, 6, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto [image, output] = parseCapturing(c.body);
        ASSERT_TRUE(image);
        const auto shapes = shapesOf(*image);
        ASSERT_FALSE(shapes.empty());
        expectBox(*shapes.back(), c.box[0], c.box[1], c.box[2], c.box[3]);
        EXPECT_EQ(output, "");
    }
    // A parent that flattens its shapes to nothing leaves nothing to place.
    const auto [flat, output] = parseCapturing(
        R"~(<g transform="scale(0)"><rect id="r" width="5" height="5"/></g><use href="#r"/>)~");
    ASSERT_TRUE(flat);
    EXPECT_EQ(shapesOf(*flat).size(), 1u);
}

TEST(SvgUses, GroupIsCopiedWhole)
{
    const auto [image, output] = parseCapturing(
        R"~(<g id="grp" transform="translate(5,0)" stroke="#ff0000">)~"
        R"~(<path d="M0 0 L1 0"/><g transform="scale(2)"><path d="M0 1 L2 1"/></g>)~"
        R"~(<path id="own" d="M0 0 L3 0" stroke="#0000ff"/><path d="M0 0 L9 9" display="none"/>)~"
        R"~(<g style="display:none"><path d="M0 0 L9 9"/></g></g>)~"
        R"~(<g transform="translate(0,100)"><use href="#grp" y="10"/></g>)~");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 6u);
    // In order, each with its own transform and paints, the group's transform on top.
    expectBox(*shapes[3], 5, 110, 6, 110);
    expectBox(*shapes[4], 5, 112, 9, 112);
    expectBox(*shapes[5], 5, 110, 8, 110);
    EXPECT_EQ(shapes[3]->stroke.color & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(shapes[5]->stroke.color & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(output, "");

    // Of two groups with one id the later is copied, also by a use that only a symbol holds.
    const auto [twice, twiceOutput] = parseCapturing(
        R"~(<g id="twice"><path d="M0 0 L1 0"/></g><g id="twice"><path d="M0 0 L2 0"/><path d="M0 0 L3 0"/></g>)~"
        R"~(<symbol id="s"><use href="#twice"/></symbol><use href="#s" y="20"/>)~");
    ASSERT_TRUE(twice);
    const auto twiceShapes = shapesOf(*twice);
    ASSERT_EQ(twiceShapes.size(), 5u);
    expectBox(*twiceShapes[3], 0, 20, 2, 20);
    expectBox(*twiceShapes[4], 0, 20, 3, 20);
    EXPECT_EQ(twiceOutput, "");

    // A group with display none draws nothing, even through a use.
    const auto [hidden, hiddenOutput]
        = parseCapturing(R"~(<g id="grp" display="none"><path d="M0 0 L1 0"/></g><use href="#grp"/>)~");
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(shapesOf(*hidden).empty());
}

TEST(SvgUses, UseOfAUseFollowsTheChain)
{
    const auto [image, output]
        = parseCapturing(R"~(<rect id="r" width="1" height="1"/><use id="u1" href="#r" x="10"/>)~"
                         R"~(<g transform="translate(0,50)"><use id="u2" href="#u1" y="5"/></g>)~"
                         R"~(<use href="#u2" x="100"/>)~");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 4u);
    expectBox(*shapes[1], 10, 0, 11, 1);
    expectBox(*shapes[2], 10, 55, 11, 56);
    expectBox(*shapes[3], 110, 5, 111, 6);
    EXPECT_EQ(output, "");
    EXPECT_EQ(image->flags, 0);
}

TEST(SvgUses, UsesNamingEachOtherEndInACycle)
{
    const auto [image, output]
        = parseCapturing(R"~(<rect width="1" height="1"/><use id="a" href="#b"/><use id="b" href="#a"/>)~"
                         R"~(<g id="g"><rect width="2" height="2"/><use href="#g" x="5"/></g>)~");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_REFERENCE_CYCLE);
    EXPECT_NE(output.find("Cycle detected in symbol resolution for ID: "), std::string::npos);
    EXPECT_EQ(output.find("Symbol resolution failed"), std::string::npos);
}

TEST(SvgUses, CopyBudgetStopsRunawayExpansion)
{
    rvsvgcore::svgparse::CopyBudget shapesBudget;
    shapesBudget.maxShapes = 10;
    const auto byShapes
        = parseWithBudget(doublingSymbols(7, R"(<rect width="1" height="1"/>)"), shapesBudget);
    ASSERT_TRUE(byShapes.image);
    EXPECT_EQ(shapesOf(*byShapes.image).size(), 10u);
    EXPECT_EQ(byShapes.output, "Max symbol copies reached\n");
    EXPECT_EQ(byShapes.image->flags, rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED);

    rvsvgcore::svgparse::CopyBudget pointsBudget;
    pointsBudget.maxPoints = 50;  // a rect has 13 points: three copies fit
    const auto byPoints
        = parseWithBudget(R"(<rect id="r" width="1" height="1"/>)"
                          R"(<use href="#r"/><use href="#r"/><use href="#r"/><use href="#r"/>)",
            pointsBudget);
    ASSERT_TRUE(byPoints.image);
    EXPECT_EQ(shapesOf(*byPoints.image).size(), 4u);
    EXPECT_EQ(byPoints.output, "Max symbol copies reached\n");
}

TEST(SvgUses, DocumentsUnderTheBudgetExpandFully)
{
    const rvsvgcore::svgparse::CopyBudget defaults;
    EXPECT_EQ(defaults.maxShapes, 1'000'000);
    EXPECT_EQ(defaults.maxPoints, 50'000'000);

    const auto [image, output] = parseCapturing(doublingSymbols(11, R"(<rect width="1" height="1"/>)"));
    ASSERT_TRUE(image);
    EXPECT_EQ(shapesOf(*image).size(), 1024u);
    EXPECT_EQ(output, "");
    EXPECT_EQ(image->flags, 0);
}

TEST(SvgUses, ExpansionOfNothingButUsesIsBoundedToo)
{
    // 2^40 references without a single shape: must end, with the notice.
    const auto [image, output] = parseCapturing(doublingSymbols(41, ""));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->shapes, nullptr);
    EXPECT_EQ(output, "Max symbol copies reached\n");
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_DEPTH_LIMIT_REACHED);
}

// Uses look shapes up by id once the document is read; a use inside a
// symbol names an id too, and of two shapes with one id the last is drawn.
TEST(SvgUses, UseInsideASymbolCopiesTheLastShapeOfItsId)
{
    const auto [image, output]
        = parseCapturing(R"(<path id="a" d="M0 0 L1 0"/><path id="a" d="M0 0 L2 0"/>)"
                         R"(<symbol id="s"><use href="#a" y="5"/></symbol><use href="#s"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    expectBox(*shapes[2], 0, 5, 2, 5);
    EXPECT_EQ(output, "");
}
