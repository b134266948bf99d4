/*
 * Checks the rewriting of svg elements inside an svg root into g elements whose matrix does the
 * work of x, y, width, height and viewBox. There are two outcomes: the text comes back byte for
 * byte, or it is written out anew, which drops comments, processing instructions and the white
 * space between tags. viewBoxTransform and formatMatrixNumber, tested on their own as well, cover
 * the scaling and the number text in that matrix.
 */
#include <gtest/gtest.h>

#include "gcodecore/svg/NestedSvgFlattening.h"

#include <string>

using namespace rvsvgcore;

namespace {

const std::string kOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
const std::string kClose = "</svg>";
// Expected at the front of rewritten text whose input had no declaration of its own.
const std::string kDeclaration = "<?xml version=\"1.0\"?>";

std::string document(const std::string &body)
{
    return kOpen + body + kClose;
}

}  // namespace

// Three ways to be left alone: no nested svg, text that doesn't parse because the root is never
// closed, and a root that isn't an svg. The surviving comment and line breaks show that the text
// was returned rather than written out again.
TEST(FlattenNestedSvgs, WithoutNestedSvgTheTextIsUntouched)
{
    const std::string text = "<!-- kept -->\n<svg>\n  <g id=\"a\"><rect width=\"1\"/></g>\n</svg>\n";
    EXPECT_EQ(flattenNestedSvgs(text), text);
    const std::string malformed = "<svg><svg x=\"1\"></svg>";
    EXPECT_EQ(flattenNestedSvgs(malformed), malformed);
    const std::string noRoot = "<g><svg x=\"1\"/></g>";
    EXPECT_EQ(flattenNestedSvgs(noRoot), noRoot);
}

// The attributes that go into the matrix, and overflow, are removed; others such as id stay, with
// transform added after them. In the centred case the scale is min(100 / 100, 50 / 100) = 0.5, the
// box is 50 wide in a viewport of 100, and half the spare 50 is added to x: 10 + 25 = 35. A
// millimetre is 96 / 25.4 = 3.7795276 units, so the view box origin of 5 gives 3.7795276 - 5 *
// 3.7795276 = -15.11811. An unusable viewBox leaves only the shift by x and y.
TEST(FlattenNestedSvgs, NestedViewportsBecomeGroups)
{
    struct Case
    {
        const char *name;
        std::string nested;
        std::string flattened;
    };
    const Case cases[] = {
        {"viewBox scaled into the viewport",
            "<svg x=\"10\" y=\"20\" width=\"100\" height=\"50\" viewBox=\"0 0 200 100\" overflow=\"visible\" "
            "id=\"n\"><rect width=\"1\" height=\"2\"/></svg>",
            "<g id=\"n\" transform=\"matrix(0.5,0,0,0.5,10,20)\"><rect width=\"1\" height=\"2\"/></g>"},
        {"no uniform scaling",
            "<svg x=\"10\" y=\"20\" width=\"100\" height=\"50\" viewBox=\"0 0 200 200\" "
            "preserveAspectRatio=\"none\"/>",
            "<g transform=\"matrix(0.5,0,0,0.25,10,20)\"/>"},
        {"centred by default", "<svg x=\"10\" y=\"20\" width=\"100\" height=\"50\" viewBox=\"0 0 100 100\"/>",
            "<g transform=\"matrix(0.5,0,0,0.5,35,20)\"/>"},
        {"view box origin and millimetres",
            "<svg x=\"1mm\" width=\"10mm\" height=\"10mm\" viewBox=\"5,5,10,10\"/>",
            "<g transform=\"matrix(3.7795276,0,0,3.7795276,-15.11811,-18.897638)\"/>"},
        {"no viewBox or position", "<svg/>", "<g transform=\"matrix(1,0,0,1,0,0)\"/>"},
        {"unusable viewBox still removed",
            "<svg x=\"3\" y=\"4\" width=\"7\" height=\"8\" viewBox=\"0 0 0 10\"/>",
            "<g transform=\"matrix(1,0,0,1,3,4)\"/>"},
        {"too few viewBox numbers", "<svg x=\"3\" width=\"7\" height=\"8\" viewBox=\"0 0 10\"/>",
            "<g transform=\"matrix(1,0,0,1,3,0)\"/>"},
        {"two levels, the inner in the outer's units",
            "<svg x=\"10\" width=\"200\" height=\"200\" viewBox=\"0 0 100 100\"><svg x=\"5\" y=\"5\"/></svg>",
            "<g transform=\"matrix(2,0,0,2,10,0)\"><g transform=\"matrix(1,0,0,1,5,5)\"/></g>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The comment, the processing instruction and the white space put around the element here
        // must all be missing from the result.
        EXPECT_EQ(flattenNestedSvgs(document("<!-- dropped --><?pi dropped?>\n  " + c.nested + "\n")),
            kDeclaration + document(c.flattened));
    }
}

// A declaration in the input is kept as it is instead of getting a second one, and the new g takes
// over the prefix of the element it replaces.
TEST(FlattenNestedSvgs, KeepsDeclarationDoctypeAndPrefix)
{
    EXPECT_EQ(
        flattenNestedSvgs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg>\n"
                          "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:svg y=\"2\"/></svg:svg>"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE svg>"
        "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:g "
        "transform=\"matrix(1,0,0,1,0,2)\"/></svg:svg>");
}

// The name may be ended by a line break or the closing bracket, and may carry a prefix other than
// the root's. Names that merely begin with svg, such as svgx and svg-a, must pass through
// unchanged.
TEST(FlattenNestedSvgs, NestedTagsWrittenAnyWayAreFound)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::string flattened;
    };
    const Case cases[] = {
        {"name ended by a line break", document("<svg\nx=\"1\"/>"),
            kDeclaration + document("<g transform=\"matrix(1,0,0,1,1,0)\"/>")},
        {"name ended by the tag's end", document("<svg></svg>"),
            kDeclaration + document("<g transform=\"matrix(1,0,0,1,0,0)\"/>")},
        {"a prefix of its own below a declared svg prefix",
            "<svg xmlns:svg=\"http://www.w3.org/2000/svg\"><a:svg xmlns:a=\"n\" y=\"2\"/></svg>",
            kDeclaration
                + "<svg xmlns:svg=\"http://www.w3.org/2000/svg\"><a:g xmlns:a=\"n\" "
                  "transform=\"matrix(1,0,0,1,0,2)\"/></svg>"},
        {"root not first among look-alike names", document("<svgx/><svg-a/><svg x=\"3\"/>"),
            kDeclaration + document("<svgx/><svg-a/><g transform=\"matrix(1,0,0,1,3,0)\"/>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flattenNestedSvgs(c.text), c.flattened);
    }
    // Two bytes a character: the reader decodes it, so it is flattened too.
    std::string wide = "\xFF\xFE";
    // Builds little-endian UTF-16: the two bytes above are its byte order mark, and each ASCII
    // character is followed by a zero byte. The result is searched as single-byte text.
    for (const char c : document("<svg x=\"1\"/>")) {
        wide += c;
        wide += '\0';
    }
    EXPECT_NE(flattenNestedSvgs(wide).find("<g transform=\"matrix(1,0,0,1,1,0)\"/>"), std::string::npos);
}

// It is all or nothing: the first nested svg could be rewritten, but its sibling stops that too.
// What blocks it is a transform of its own, a defs or style child under any prefix, a percentage
// position without a viewBox, or a viewBox without a usable width and height. Where a viewBox does
// give the size, a percentage x counts as 0 in the matrix.
TEST(FlattenNestedSvgs, OneInexpressibleNestedSvgLeavesEverythingAlone)
{
    const std::string flattenable = "<svg x=\"1\"/>";
    for (const std::string &blocker :
        {std::string("<svg transform=\"scale(2)\"/>"), std::string("<svg><defs/></svg>"),
            std::string("<svg><svg:style xmlns:svg=\"s\"/></svg>"), std::string("<svg x=\"10%\"/>"),
            std::string("<svg width=\"100%\" height=\"10\" viewBox=\"0 0 1 1\"/>"),
            std::string("<svg height=\"10\" viewBox=\"0 0 1 1\"/>")}) {
        SCOPED_TRACE(blocker);
        const std::string text = document(flattenable + blocker);
        EXPECT_EQ(flattenNestedSvgs(text), text);
    }
    // A percentage position is fine once a viewBox gives the size.
    EXPECT_EQ(flattenNestedSvgs(document("<svg x=\"10%\" width=\"4\" height=\"4\" viewBox=\"0 0 2 2\"/>")),
        kDeclaration + document("<g transform=\"matrix(2,0,0,2,0,0)\"/>"));
}

// Meet takes the smaller scale and slice the larger; the alignment then shares out the space left
// over, which is negative for slice. For "xMinYMax slice" the scale is max(200 / 100, 100 / 100) =
// 2, x moves by -10 * 2 = -20, and y by -20 * 2 + (100 - 200) = -140. A misspelt alignment falls
// back to centred, and a view box size of zero or less gives the identity.
TEST(ViewBoxTransform, AlignsMeetsAndSlices)
{
    struct Case
    {
        const char *par;
        double vx, vy, vw, vh, width, height;
        ViewBoxTransform expected;
    };
    const Case cases[] = {
        {"", 0, 0, 100, 100, 200, 100, {1, 1, 50, 0}},
        {"xMinYMin", 0, 0, 100, 100, 200, 100, {1, 1, 0, 0}},
        {"xMaxYMax meet", 0, 0, 100, 100, 200, 100, {1, 1, 100, 0}},
        {"xMidYMid slice", 0, 0, 100, 100, 200, 100, {2, 2, 0, -50}},
        {"xMinYMax slice", 10, 20, 100, 100, 200, 100, {2, 2, -20, -140}},
        {"xmaxymax", 0, 0, 100, 100, 200, 100, {1, 1, 50, 0}},  // case matters
        {"none", 10, 20, 100, 50, 200, 200, {2, 4, -20, -80}},
        {"", 0, 0, 0, 50, 200, 200, {1, 1, 0, 0}},
        {"none", 0, 0, 100, -1, 200, 200, {1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.par);
        const ViewBoxTransform t = viewBoxTransform(c.par, c.vx, c.vy, c.vw, c.vh, c.width, c.height);
        // Exact comparison works because the expected values are all whole numbers.
        EXPECT_EQ(t.scaleX, c.expected.scaleX);
        EXPECT_EQ(t.scaleY, c.expected.scaleY);
        EXPECT_EQ(t.translateX, c.expected.translateX);
        EXPECT_EQ(t.translateY, c.expected.translateY);
    }
}

// Trailing zeros are dropped, very small and very large numbers switch to an exponent, and
// negative zero loses its sign.
TEST(FormatMatrixNumber, EightSignificantDigits)
{
    EXPECT_EQ(formatMatrixNumber(0.26458333333), "0.26458333");
    EXPECT_EQ(formatMatrixNumber(0.00001), "1e-05");
    EXPECT_EQ(formatMatrixNumber(2.0), "2");
    EXPECT_EQ(formatMatrixNumber(-3.5), "-3.5");
    EXPECT_EQ(formatMatrixNumber(-0.0), "0");
    EXPECT_EQ(formatMatrixNumber(123456789.0), "1.2345679e+08");
}

// With a million nested groups, one recursive call per level anywhere in reading, walking, writing
// or freeing the tree would overflow the stack. The input has no white space or comments to lose,
// so its length may change only by the added declaration and the one replaced tag.
TEST(FlattenNestedSvgs, DeepDocumentsDoNotExhaustTheStack)
{
    const int depth = 1'000'000;
    std::string text = "<svg>";
    for (int i = 0; i < depth; ++i)
        text += "<g>";
    text += "<svg x=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        text += "</g>";
    text += "</svg>";
    const std::string flattened = flattenNestedSvgs(text);
    EXPECT_NE(flattened.find("<g transform=\"matrix(1,0,0,1,1,0)\"/>"), std::string::npos);
    EXPECT_EQ(flattened.size(),
        kDeclaration.size() + text.size() - std::string("<svg x=\"1\"/>").size()
            + std::string("<g transform=\"matrix(1,0,0,1,1,0)\"/>").size());
}
