/*
 * Covers the three stages of reading an SVG transform: splitting the text into named operations,
 * composing them into one affine matrix, and reducing that to scale and translation where no
 * rotation or skew remains. The last test chains such reductions from an element up to an
 * ancestor. A stage that cannot accept its input returns an empty optional.
 */
#include "template/TransformList.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace rv::tmpl;

namespace {

void expectAffineNear(const Affine &m, const Affine &expected)
{
    EXPECT_TRUE(m.isNear(expected, {1e-12, 1e-12}))
        << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f;
}

TEST(TransformList, ParsesNamesAndArgumentsWithoutJudgingThem)
{
    // Names and argument counts are not checked at this stage, so foo passes here and is refused
    // when composing. Malformed syntax already fails.
    const auto ops = parseTransformList(" translate(10) ,scale( 2 , 3 ) foo(1 2 3) bar()");
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 4u);
    EXPECT_EQ((*ops)[0].name, "translate");
    EXPECT_EQ((*ops)[1].args, (std::vector<double> {2, 3}));
    EXPECT_EQ((*ops)[2].args.size(), 3u);
    EXPECT_TRUE((*ops)[3].args.empty());
    EXPECT_TRUE(parseTransformList("  ")->empty());
    for (const char *bad : {"translate(1 2", "translate3d(1)", "(1)", "scale(x)", "rotate 90"})
        EXPECT_FALSE(parseTransformList(bad)) << bad;
}

TEST(TransformList, ComposesInSvgOrder)
{
    // The rightmost operation acts first: x = 1 is scaled to 2, then moved to 12.
    expectAffineNear(
        *composeTransformList(*parseTransformList("translate(10) scale(2)")), {2, 0, 0, 2, 10, 0});
    // A quarter turn about (10,10) sends (x,y) to (20 - y, x), hence the translation (20,0).
    const Affine turned = *composeTransformList(*parseTransformList("rotate(90 10 10)"));
    EXPECT_TRUE(turned.isNear({0, 1, -1, 0, 20, 0}, {1e-12, 1e-12}));
    expectAffineNear(*composeTransformList(*parseTransformList("matrix(1 2 3 4 5 6)")), {1, 2, 3, 4, 5, 6});
    for (const char *bad : {"scale(1,2,3)", "foo(1)", "matrix(1 2 3)", "skewX(1 2)"})
        EXPECT_FALSE(composeTransformList(*parseTransformList(bad))) << bad;
}

TEST(TransformList, AxisAlignedReading)
{
    const AxisAlignedTransform t = *parseAxisAlignedTransform("translate(10) scale(2)");
    EXPECT_DOUBLE_EQ(t.scaleX * 1 + t.translateX, 12);
    EXPECT_DOUBLE_EQ(t.scaleY * 1 + t.translateY, 2);
    const AxisAlignedTransform m = *parseAxisAlignedTransform("matrix(2 0 0 3 4 5)");
    EXPECT_EQ(m.scaleX, 2);
    EXPECT_EQ(m.scaleY, 3);
    EXPECT_EQ(m.translateX, 4);
    EXPECT_EQ(m.translateY, 5);
    // Whole turns count as identity, whatever their sign or centre.
    for (const char *identity : {"", "rotate(360)", "skewX(720)", "rotate(-360 5 5)"}) {
        const auto r = parseAxisAlignedTransform(identity);
        ASSERT_TRUE(r) << identity;
        EXPECT_EQ(r->scaleX, 1);
        EXPECT_EQ(r->translateX, 0);
    }
    // Even a shear of 0.0001 is too much to be read as axis-aligned.
    for (const char *bad :
        {"rotate(90)", "matrix(2 0.0001 0 3 4 5)", "scale(1,2,3)", "skewY(10)", "translate(1 2"})
        EXPECT_FALSE(parseAxisAlignedTransform(bad)) << bad;
}

TEST(TransformList, ToAncestorPassesOnlyGroupsAndLinks)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<svg transform='scale(2)'><g transform='translate(1,2)'><a>"
                                "<text id='t' transform='scale(3)'/></a></g>"
                                "<clipPath><text id='c'/></clipPath></svg>"));
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node t = root.find_node(
        [](const pugi::xml_node &n) { return std::string(n.attribute("id").value()) == "t"; });
    // The ancestor's own transform is included: 2 × 3 = 6 for the scale, and (1,2) doubled gives
    // (2,4). Passing false leaves out the element's own scale of 3.
    const AxisAlignedTransform with = *axisAlignedTransformToAncestor(t, root, true);
    EXPECT_EQ(with.scaleX, 6);
    EXPECT_EQ(with.translateX, 2);
    EXPECT_EQ(with.translateY, 4);
    EXPECT_EQ(axisAlignedTransformToAncestor(t, root, false)->scaleX, 2);
    // A clipPath on the way up stops the walk, and so does an ancestor that is not above the node.
    const pugi::xml_node c = root.child("clipPath").child("text");
    EXPECT_FALSE(axisAlignedTransformToAncestor(c, root, true));
    EXPECT_FALSE(axisAlignedTransformToAncestor(root, t, true));
}

}  // namespace
