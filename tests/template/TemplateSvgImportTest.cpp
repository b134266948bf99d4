/*
 * Imports SVG texts as templates and checks which texts become boxes, which drawings become
 * objects and what stays behind as background. Most tests build a small SVG from kSvgOpen, pass it
 * through importText() and inspect the ImportResult. A root with data-rv-template='1' takes the
 * template route, where ids and the data-rv attributes count; other roots are treated as ordinary
 * drawings. Further tests write models with templateModelToSvg and import them again, and one
 * calls the import helpers directly.
 */
#include "template/TemplateSvgImport.h"

#include "template/ImportHelpers.h"
#include "template/ItemIds.h"
#include "template/ModelEquivalence.h"
#include "template/TemplateSvgWriter.h"
#include "template/TemplateValidation.h"

#include "SanitizerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rv::tmpl;

namespace {

// Left open after the namespace so that a test can add its own attributes and close the tag.
const std::string kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' ";

// Fills in a default font family unless the test sets one, so texts that name no font still get a
// family.
ImportResult importText(const std::string &text, ImportOptions options = {})
{
    if (options.defaultFontFamily.empty())
        options.defaultFontFamily = "EMSAllure";
    return importTemplateSvg(text, options);
}

// Builds depth levels, counting the svg element as the first and the text as the last, with depth
// - 2 groups between. nested(4) gives svg, g, g and the text. Depth must be at least 2.
std::string nested(int depth)
{
    std::string text = "<svg>";
    for (int i = 1; i < depth - 1; ++i)
        text += "<g>";
    text += "x";
    for (int i = 1; i < depth - 1; ++i)
        text += "</g>";
    return text + "</svg>";
}

TEST(TemplateSvgImport, RefusesWhatItCannotRead)
{
    const ImportResult broken = importText("<svg><g></svg>");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.error.rfind("SVG parse error: ", 0), 0u) << broken.error;
    EXPECT_NE(broken.error.find(" at offset "), std::string::npos);
    // 257 levels are 256 elements around a text, and that is refused. One level less may fail for
    // another reason, such as the missing page size, but not for its depth.
    EXPECT_EQ(importText(nested(257)).error, "SVG element nesting is deeper than 256");
    EXPECT_NE(importText(nested(256)).error, "SVG element nesting is deeper than 256");
    // The root's name is compared exactly: capitals are refused, and so is a prefixed root, even
    // when the prefix is bound to the SVG namespace.
    EXPECT_EQ(importText("<SVG width='10' height='10'/>").error, "document root is not <svg>");
    EXPECT_EQ(importText("<svg:svg xmlns:svg='http://www.w3.org/2000/svg' width='10' height='10'/>").error,
        "document root is not <svg>");
    const ImportResult noSize = importText(kSvgOpen + "width='0' height='10'/>");
    EXPECT_EQ(noSize.error, "SVG has no usable width/height or viewBox");
    EXPECT_TRUE(noSize.model.boxes.empty());
}

TEST(TemplateSvgImport, PageSizeAndMargins)
{
    const ImportResult fromViewBox = importText(kSvgOpen + "viewBox='0 0 96 48'/>");
    ASSERT_TRUE(fromViewBox.ok) << fromViewBox.error;
    // Without width and height the viewBox is read as CSS pixels, 96 to the inch: 96 gives 25.4 mm
    // and 48 gives 12.7 mm. A width in percent falls back to the viewBox in the same way.
    EXPECT_NEAR(fromViewBox.model.page.widthMm, 25.4, 1e-12);
    EXPECT_NEAR(fromViewBox.model.page.heightMm, 12.7, 1e-12);
    EXPECT_NEAR(importText(kSvgOpen + "width='100%' viewBox='0 0 96 48'/>").model.page.widthMm, 25.4, 1e-12);
    // A pixel-sized root read as points.
    ImportOptions points;
    points.rootSizeInPoints = true;
    const std::string pixels = kSvgOpen + "width='72px' height='36px' viewBox='0 0 72 36'/>";
    // As points, 72 units make one inch, or 25.4 mm. As pixels the same root is 72 * 25.4 / 96 =
    // 19.05 mm wide.
    EXPECT_NEAR(importText(pixels, points).model.page.widthMm, 25.4, 1e-9);
    EXPECT_NEAR(importText(pixels).model.page.widthMm, 72 * 25.4 / 96, 1e-9);

    struct Case
    {
        const char *margins;
        Page expected;
    };
    // A negative margin becomes 0 while its neighbours are kept. A list with three entries or with
    // a word in it is dropped as a whole, which leaves four zeros. The size in the expected Page
    // is not compared.
    for (const Case &c :
        {Case {"-5 10 10 10", {0, 0, 0, 10, 10, 10}}, Case {"1 2 3", {}}, Case {"1 x 2 3", {}}}) {
        SCOPED_TRACE(c.margins);
        const Page page
            = importText(kSvgOpen + "width='210mm' height='297mm' data-rv-margins='" + c.margins + "'/>")
                  .model.page;
        EXPECT_EQ(page.marginL, c.expected.marginL);
        EXPECT_EQ(page.marginT, c.expected.marginT);
        EXPECT_EQ(page.marginR, c.expected.marginR);
        EXPECT_EQ(page.marginB, c.expected.marginB);
    }
    // Only "1" marks a template: an own-looking text id is then plain text.
    const ImportResult notTemplate = importText(kSvgOpen
        + "width='210mm' height='297mm' viewBox='0 0 210 297' "
          "data-rv-template='true'><text id='rv-tb-7' x='20' y='50' data-rv-overflow='allow'>A</text></svg>");
    ASSERT_EQ(notTemplate.model.boxes.size(), 1u);
    // Since the root is no template, the text is numbered anew and its data-rv-overflow is
    // ignored, so "allow" still gives Shrink.
    EXPECT_EQ(notTemplate.model.boxes[0].id, "rv-tb-1");
    EXPECT_EQ(notTemplate.model.boxes[0].overflow, Overflow::Shrink);
}

TEST(TemplateSvgImport, IdsAreKeptOnceAndOthersNumbered)
{
    const std::string head
        = kSvgOpen + "width='210mm' height='297mm' viewBox='0 0 210 297' data-rv-template='1'>";
    const ImportResult twice = importText(head
        + "<text id='rv-tb-5' x='20' y='20'>A</text>"
          "<text id='rv-tb-5' x='20' y='40'>B</text></svg>");
    ASSERT_TRUE(twice.ok) << twice.error;
    ASSERT_EQ(twice.model.boxes.size(), 2u);
    // The first holder keeps the id. The second gets the lowest free number, here 1, and counts as
    // reassigned.
    EXPECT_EQ(twice.model.boxes[0].id, "rv-tb-5");
    EXPECT_EQ(twice.model.boxes[1].id, "rv-tb-1");
    EXPECT_EQ(twice.reassignedIdCount, 1);

    const ImportResult next = importText(head
        + "<text id='rv-tb-3' x='20' y='20'>A</text>"
          "<text id='rv-tb-7' x='20' y='40'>B</text><text x='20' y='60'>C</text></svg>");
    ASSERT_EQ(next.model.boxes.size(), 3u);
    // A text without an id follows the highest number in use, 7 + 1 = 8, instead of filling the
    // gaps below it. It had no id to lose, so it does not count as reassigned.
    EXPECT_EQ(next.model.boxes[2].id, "rv-tb-8");
    EXPECT_EQ(next.reassignedIdCount, 0);
}

// Takes turns and native size as raw text, so that odd or unusable values can be passed. The group
// holds a text of its own to show whether the import looks inside.
std::string templateObject(const char *turns, const char *native)
{
    return std::string("<g id='rv-obj-1' data-rv-object='svg' data-rv-native='") + native
        + "' data-rv-quarter-turns='" + turns
        + "' data-rv-rect='10 10 20 20'>"
          "<rect width='10' height='10' fill='red'/><text x='1' y='5'>in</text></g>";
}

TEST(TemplateSvgImport, TemplateObjects)
{
    const std::string head
        = kSvgOpen + "width='210mm' height='297mm' viewBox='0 0 210 297' data-rv-template='1'>";
    struct Case
    {
        const char *turns;
        int expected;
    };
    // Turns wrap around at 4, so -1 gives 3 and 5 gives 1. Fractions are cut off, and leading
    // space and hexadecimal are accepted.
    for (const Case &c : {Case {"-1", 3}, Case {"5", 1}, Case {"2.9", 2}, Case {" 0x1", 1}}) {
        SCOPED_TRACE(c.turns);
        const ImportResult r = importText(head + templateObject(c.turns, "10 10") + "</svg>");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.model.objects.size(), 1u);
        EXPECT_EQ(r.model.objects[0].quarterTurns, c.expected);
        // The text inside an accepted object belongs to the object's markup and must not become a
        // box as well.
        EXPECT_TRUE(r.model.boxes.empty());
    }
    // A refused group is walked into: its text becomes a box, the rest stays.
    const ImportResult refused = importText(head + templateObject("0", "0 10") + "</svg>");
    // The native width of 0 is what makes the import refuse this group as an object.
    ASSERT_TRUE(refused.ok) << refused.error;
    EXPECT_TRUE(refused.model.objects.empty());
    ASSERT_EQ(refused.model.boxes.size(), 1u);
    ASSERT_TRUE(refused.model.background);
}

TEST(TemplateSvgImport, PlainObjectsFromNestedSvgs)
{
    // One user unit is 2 mm.
    const std::string head = kSvgOpen + "width='200mm' height='200mm' viewBox='0 0 100 100'>";
    // The group holds nothing but blanks, a comment and one nested svg. Blanks and comments do not
    // stop it from being taken as a placed picture.
    const auto wrapped = [&](const char *width) {
        return importText(head + "<g transform='translate(5,0)'> <!-- art --><svg x='1' y='2' width='" + width
            + "' height='20' viewBox='0 0 10 10'><rect width='10' height='10'/></svg></g></svg>");
    };
    struct Case
    {
        const char *width;
        double expectedWidthMm;
    };
    // A width in mm is a size on the page and is not scaled by the viewBox, so 50mm stays 50. A
    // bare number and px both count user units of 2 mm, which gives 100.
    for (const Case &c : {Case {"50mm", 50}, Case {"50", 100}, Case {"50px", 100}}) {
        SCOPED_TRACE(c.width);
        const ImportResult r = wrapped(c.width);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.model.objects.size(), 1u);
        const SvgObject &object = r.model.objects[0];
        EXPECT_EQ(object.id, "rv-obj-1");
        // The viewBox is fitted into the viewport, centred (40 high, square content).
        const double side = std::min(c.expectedWidthMm, 40.0);
        EXPECT_NEAR(object.rect.w, side, 1e-9);
        // The left edge is (5 + 1) units * 2 mm = 12, plus half of the unused width. At 50 mm the
        // square is 40 wide and starts at 12 + 5 = 17; at 100 mm it starts at 12 + 30 = 42.
        EXPECT_NEAR(object.rect.x, 12 + (c.expectedWidthMm - side) / 2, 1e-9);
        EXPECT_NEAR(object.rect.y, 4 + (40 - side) / 2, 1e-9);
        EXPECT_FALSE(r.model.background);
    }
    // A width in percent has no fixed size, so the drawing stays in the background instead of
    // becoming an object.
    const ImportResult percent = wrapped("50%");
    EXPECT_TRUE(percent.model.objects.empty());
    EXPECT_TRUE(percent.model.background);
    // A second element beside the nested svg means the group is more than one placed picture, so
    // it is not lifted.
    const ImportResult twoChildren
        = importText(head + "<g><svg width='5' height='5' viewBox='0 0 5 5'/><rect/></g></svg>");
    EXPECT_TRUE(twoChildren.model.objects.empty());
}

TEST(TemplateSvgImport, BackgroundKeepsWhatIsNotLifted)
{
    const ImportResult r
        = importText("<svg viewBox='0 0 210 297' id='root' width='210mm' height='297mm' "
                     "xmlns='http://www.w3.org/2000/svg'><style>text{fill:red}</style>"
                     "<rect id='rv-tb-3' width='5' height='5'/><rect id='rv-tb-3-bg' width='1' "
                     "height='1'/><text x='5' y='5'>kept</text>"
                     "<defs><text>defined</text></defs></svg>");
    ASSERT_TRUE(r.ok) << r.error;
    // The style element has a rule for text, and such a rule keeps texts from being lifted.
    EXPECT_TRUE(r.model.boxes.empty());
    ASSERT_TRUE(r.model.background);
    const Background &bg = *r.model.background;
    // The root is written with xmlns, width, height and viewBox first and the remaining attributes
    // after them, whatever their order in the source.
    EXPECT_EQ(bg.svgBytes.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                                "viewBox=\"0 0 210 297\" id=\"root\">",
                  0),
        0u)
        << bg.svgBytes;
    // Background ids that look like box ids are renamed to keep them free for boxes. The suffix
    // "-bg" would give rv-tb-3-bg, which the second rect already has, so a number is added. That
    // second id also looks like a box id and gets a suffix of its own.
    EXPECT_EQ(bg.renamedIds.at("rv-tb-3"), "rv-tb-3-bg-2");
    EXPECT_EQ(bg.renamedIds.at("rv-tb-3-bg"), "rv-tb-3-bg-bg");
    // The text inside defs is not drawn where it stands and is not counted.
    EXPECT_EQ(r.backgroundTextCount, 1);

    // A blank style element blocks nothing; only defs left: no background.
    const ImportResult lifted = importText(kSvgOpen
        + "width='210mm' height='297mm' viewBox='0 0 210 297'>"
          "<style> \n</style><defs><rect id='d'/></defs>"
          "<text x='5' y='5'>A</text></svg>");
    ASSERT_TRUE(lifted.ok) << lifted.error;
    EXPECT_EQ(lifted.model.boxes.size(), 1u);
    EXPECT_FALSE(lifted.model.background);
}

// What an import keeps as background passes the sanitizer, from a plain SVG
// and from a template SVG's background group alike.
TEST(TemplateSvgImport, BackgroundsComeInClean)
{
    const std::string hostile = sanitizertest::readFixture("hostile.svg");
    const ImportResult plain = importText(hostile);
    ASSERT_TRUE(plain.ok) << plain.error;
    ASSERT_TRUE(plain.model.background);
    sanitizertest::expectNoHostileLeftovers(plain.model.background->svgBytes);
    // The mask must survive, or an import that dropped the whole drawing would pass as well.
    EXPECT_NE(plain.model.background->svgBytes.find("<mask id=\"m\">"), std::string::npos);

    TemplateModel written;
    written.page = {100, 100, 0, 0, 0, 0};
    // Places the raw markup in the background directly, so that importing the written SVG has to
    // clean it on the template route.
    written.background = Background {hostile, {}, {}, {}};
    const ImportResult back = importText(templateModelToSvg(written));
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_TRUE(back.model.background);
    sanitizertest::expectNoHostileLeftovers(back.model.background->svgBytes);
}

TEST(TemplateSvgImport, FrameRectsLeaveOnlyWhenUnreferenced)
{
    const std::string head = kSvgOpen
        + "xmlns:xlink='http://www.w3.org/1999/xlink' width='210mm' height='297mm' "
          "viewBox='0 0 210 297'><rect id='r' x='5' y='5' width='20' height='10'/>"
          "<text id='t' style='shape-inside:url(#r)'>A</text><circle r='3'/>";
    const ImportResult unreferenced = importText(head + "</svg>");
    ASSERT_TRUE(unreferenced.ok) << unreferenced.error;
    ASSERT_TRUE(unreferenced.model.background);
    // The rect served only as the frame of text t, so it leaves the background together with the
    // text. Frames are listed after the texts. The text's own shape-inside does not count as a
    // remaining reference.
    EXPECT_EQ(unreferenced.model.background->liftedIds, (std::vector<std::string> {"t", "r"}));
    EXPECT_EQ(unreferenced.model.background->svgBytes.find("<rect"), std::string::npos);
    const ImportResult used = importText(head + "<use xlink:href='#r'/></svg>");
    ASSERT_EQ(used.model.boxes.size(), 1u);
    // The use element still draws r, so removing the rect would change the picture. The text is
    // lifted all the same.
    EXPECT_EQ(used.model.background->liftedIds, (std::vector<std::string> {"t"}));
    EXPECT_NE(used.model.background->svgBytes.find("<rect"), std::string::npos);
}

TEST(TemplateSvgImport, Placement)
{
    const std::string text = kSvgOpen
        + "width='100mm' height='100mm' viewBox='0 0 100 100'>"
          "<circle r='5'/><text x='10' y='20' font-size='10'>A</text></svg>";
    const ImportResult plain = importText(text);
    ASSERT_TRUE(plain.ok) << plain.error;
    // Serves as the baseline: the checks below compare the placed import with this one, not with
    // fixed numbers.
    const TextBox &before = plain.model.boxes.at(0);

    ImportOptions options;
    options.page = Page {300, 400, 1, 2, 3, 4};
    // Maps (x, y) to (250 - 2y, 2x), a quarter turn at double size. The point (10, 20) lands at
    // (210, 20).
    options.placement = Affine {0, 2, -2, 0, 250, 0};
    const ImportResult turned = importText(text, options);
    ASSERT_TRUE(turned.ok) << turned.error;
    EXPECT_FALSE(turned.placementRefused);
    EXPECT_EQ(turned.model.page.widthMm, 300);
    const TextBox &after = turned.model.boxes.at(0);
    EXPECT_EQ(after.quarterTurns, 1);
    // The quarter turn swaps the sides and the scale doubles them, so the new width comes from the
    // old height. The font size doubles too.
    EXPECT_NEAR(after.rect.w, 2 * before.rect.h, 1e-9);
    EXPECT_NEAR(after.rect.h, 2 * before.rect.w, 1e-9);
    EXPECT_NEAR(after.paragraphs[0].spans[0].fontSizePt, 2 * before.paragraphs[0].spans[0].fontSizePt, 1e-9);
    EXPECT_EQ(turned.model.background->placement, *options.placement);

    // The 0.5 shears the drawing, which a box with quarter turns cannot express. The placement is
    // refused and the given page with it, so the size stays at the file's 100 mm.
    options.placement = Affine {1, 0, 0.5, 1, 0, 0};
    const ImportResult sheared = importText(text, options);
    EXPECT_TRUE(sheared.placementRefused);
    EXPECT_EQ(sheared.model.page.widthMm, 100);

    options.placement = Affine {};
    const ImportResult identity = importText(text, options);
    // An identity placement still brings in the given page, while the boxes keep their
    // coordinates.
    EXPECT_EQ(identity.model.page.widthMm, 300);
    EXPECT_NEAR(identity.model.boxes.at(0).rect.x, before.rect.x, 1e-12);
}

TEST(TemplateSvgImport, PageClipWrappersUnwrapOnlyWhenExact)
{
    const std::string head = kSvgOpen
        + "width='210mm' height='297mm' viewBox='0 0 210 297' data-rv-template='1'>"
          "<defs><clipPath id='rv-page-clip' data-rv-page-clip='1'><rect/></clipPath>"
          "</defs>";
    const ImportResult exact = importText(head
        + "<g data-rv-page-clip='1' clip-path='url(#rv-page-clip)'>"
          "<circle r='4'/></g></svg>");
    // The group has exactly the attributes of a page clip wrapper, so both it and its clipPath are
    // taken out of the background.
    ASSERT_TRUE(exact.model.background);
    EXPECT_EQ(exact.model.background->svgBytes.find("clipPath"), std::string::npos);
    const ImportResult extra = importText(head
        + "<g data-rv-page-clip='1' clip-path='url(#rv-page-clip)' "
          "opacity='1'><circle r='4'/></g></svg>");
    // One more attribute, even an opacity of 1 that changes nothing visible, makes the wrapper an
    // ordinary group, and the clip stays.
    EXPECT_NE(extra.model.background->svgBytes.find("clipPath"), std::string::npos);
}

// Models as an import makes them, written and read back.
TemplateModel generatedModel(int variant)
{
    // The rect's id looks like a box id and so forces a renaming, and the text with id "label" is
    // lifted. The background thus has entries in both renamedIds and liftedIds for the read-back
    // test to compare.
    const ImportResult plain = importText(kSvgOpen
        + "width='210mm' height='297mm' viewBox='0 0 210 297'>"
          "<rect id='rv-tb-3' width='20' height='20'/><circle id='c' "
          "r='4'/><text id='label' x='30' y='40'>Plain</text></svg>");
    TemplateModel model = plain.model;
    model.docId = "doc";
    model.page.marginL = 10 + variant;
    // Identity, double size with an offset, a quarter turn, and a half turn at half size. Variants
    // 0 to 3 use one each.
    const Affine placements[] = {{}, {2, 0, 0, 2, 5, 5}, {0, 1, -1, 0, 297, 0}, {-0.5, 0, 0, -0.5, 100, 100}};
    model.background->placement = placements[variant % 4];

    TextBox turned;
    turned.id = "rv-tb-9";
    turned.rect = {10, 20, 30, 40};
    // Gives 1, 2, 3 and 1 for variants 0 to 3, so this box is always turned; the lifted "Plain"
    // text provides another box.
    turned.quarterTurns = 1 + variant % 3;
    turned.overflow = Overflow::Allow;
    turned.penColor = "#00FF00";
    turned.paragraphs
        = {Paragraph {Align::Left, 1.0, {Span {"A", "EMSAllure", 12}, Span {"b", "EMSReadability", 9}}},
            Paragraph {Align::Center, 1.5 + variant, {Span {"B", "EMSAllure", 14}}},
            Paragraph {Align::Right, 1.0, {}}};
    model.boxes.push_back(turned);

    TemplateModel scratch;
    // Built against an empty model and then given its id by hand, so the id does not depend on
    // what the real model holds.
    SvgObject object = *makeObjectFromMarkup(scratch,
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 20' width='10' height='20'>"
        "<path d='M0 0 L10 20' stroke='red'/></svg>",
        RectMm {50, 60, 10.0 + variant, 20});
    object.id = "rv-obj-4";
    object.quarterTurns = variant % 4;
    object.onePenColor = "#123456";
    model.objects.push_back(object);
    // A variant that is not valid should fail here, before the writer or the import is blamed for
    // it.
    EXPECT_TRUE(validateTemplateModel(model).ok);
    return model;
}

TEST(TemplateSvgImport, WrittenModelsReadBack)
{
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        const TemplateModel model = generatedModel(variant);
        ImportOptions options;
        options.docId = model.docId;
        const ImportResult first = importText(templateModelToSvg(model), options);
        ASSERT_TRUE(first.ok) << first.error;
        // Coordinates pass through decimal text, so a small tolerance is allowed.
        EXPECT_TRUE(modelsEquivalent(first.model, model, 0.001, 0.001));
        EXPECT_EQ(first.reassignedIdCount, 0);
        EXPECT_EQ(first.backgroundTextCount, 0);

        // Importing a second time shows that nothing builds up: a suffix added to a renamed id on
        // each trip, or an error in the placement, would appear here.
        const ImportResult second = importText(templateModelToSvg(first.model), options);
        ASSERT_TRUE(second.ok) << second.error;
        ASSERT_TRUE(second.model.background);
        EXPECT_EQ(second.model.background->renamedIds, model.background->renamedIds);
        EXPECT_EQ(second.model.background->liftedIds, model.background->liftedIds);
        EXPECT_TRUE(second.model.background->placement.isNear(model.background->placement, {1e-9, 1e-9}));
    }
}

TEST(ImportHelpers, ReferencesTextsAndLengths)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<svg><use href=' #a '/><g fill=\"url( '#b')\" mask='url(#)'/>"
                                "<style>#c-1 { } a#d{}</style><defs><text/></defs><symbol><text/></symbol>"
                                "<g><g><text/></g></g></svg>"));
    // References come from href, from url() in attributes and from selectors in style text. Blanks
    // and quotes around a target are dropped, and the bare "#" in the mask adds nothing.
    EXPECT_EQ(collectReferencedIds(doc), (std::set<std::string> {"a", "b", "c-1", "d"}));
    // Only the text in the nested groups counts; those in defs and symbol do not.
    EXPECT_EQ(countBackgroundTexts(doc), 1);
    // The second argument is the size of a user unit in mm. It does not affect "10mm", but it
    // turns "10" into 10 * 0.5 = 5. Percentages and zero give no length.
    EXPECT_NEAR(*lengthToMm("10mm", 7), 10, 1e-12);
    EXPECT_NEAR(*lengthToMm("10", 0.5), 5, 1e-12);
    EXPECT_FALSE(lengthToMm("50%", 1));
    EXPECT_FALSE(lengthToMm("0", 1));
    EXPECT_EQ(uniqueIdWithPrefix("rv-tb-", {"rv-tb-1", "rv-tb-2"}), "rv-tb-3");
}

}  // namespace

namespace {

// Returns the background markup a template import ends up with, or an empty string if there is
// none. With empty groupAttributes no background group is written, so only rest can supply
// content.
std::string backgroundOf(
    const std::string &groupAttributes, const std::string &rest = "<defs><rect id='d'/></defs>")
{
    const ImportResult r = importText(kSvgOpen
        + "width='210mm' height='297mm' viewBox='0 0 210 297' data-rv-template='1'>" + rest
        + (groupAttributes.empty() ? ""
                                   : "<g data-rv-background='1' " + groupAttributes + "><circle r='1'/></g>")
        + "</svg>");
    EXPECT_TRUE(r.ok) << r.error;
    return r.model.background ? r.model.background->svgBytes : std::string();
}

TEST(TemplateSvgImport, TemplateBackgroundGroup)
{
    // The placement stays outside the markup and later applies to the whole background, including
    // the defs that stood outside the group. Those are wrapped in the inverse to cancel it. The
    // placement maps (x, y) to (-2y - 5, 2x + 5), so the inverse is (0.5y - 2.5, -0.5x - 2.5), the
    // matrix expected below.
    const std::string turned = backgroundOf("data-rv-bg-placement='0 2 -2 0 -5 5' "
                                            "transform='matrix(0 1 -1 0 0 0) translate(5,5) scale(2)'");
    EXPECT_NE(turned.find("<g transform=\"matrix(0 -0.5 0.5 0 -2.5 -2.5)\"><defs>"), std::string::npos)
        << turned;
    // Without a turn the inverse is written as a scale and a translate: first take off 5, then
    // halve.
    EXPECT_NE(backgroundOf("data-rv-bg-placement='2 0 0 2 5 5' transform='translate(5,5) scale(2)'")
                  .find("<g transform=\"scale(0.5,0.5) translate(-5,-5)\">"),
        std::string::npos);
    // Without data-rv-bg-placement the placement comes from the group's transform. The "-0" is the
    // negated zero offset as it is printed.
    EXPECT_NE(
        backgroundOf("transform='scale(4)'").find("<g transform=\"scale(0.25,0.25) translate(-0,-0)\">"),
        std::string::npos);
    // The attribute list is split at "&", which XML writes as &amp;. The separate data-rv-bg-width
    // wins over the width in the list, so 10mm stays and 99mm is dropped, while id is taken over.
    const std::string attrs = backgroundOf("data-rv-bg-width='10mm' data-rv-bg-attrs='width=99mm&amp;id=bg'");
    EXPECT_EQ(attrs.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" id=\"bg\">", 0), 0u)
        << attrs;
    // Without a background group the loose content becomes the background, inside a plain group
    // and under the size and viewBox of the page itself.
    EXPECT_EQ(backgroundOf("", "<circle r='2'/>"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<g><circle r=\"2\"/></g></svg>");
}

}  // namespace

namespace {

// An editor's drawing: point text, two-line text, flowed text in a frame,
// text on a path, and a placed picture.
const char *const kOrdinaryDrawing = R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
  xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="210mm" height="297mm" viewBox="0 0 210 297">
  <sodipodi:namedview id="view"/>
  <defs><rect id="frame" x="20" y="100" width="80" height="40"/><path id="curve" d="M0 0 L50 50"/></defs>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1">
    <text xml:space="preserve" style="font-size:4.23333px;line-height:1.25;font-family:'EMS Tech', sans-serif"
      x="20" y="30" id="point"><tspan sodipodi:role="line" x="20" y="30">Point text</tspan></text>
    <text xml:space="preserve" style="font-size:4.23333px;line-height:1.25" x="20" y="50" id="lines"><tspan
      sodipodi:role="line" x="20" y="50">First</tspan><tspan sodipodi:role="line" x="20" y="55.3">Second</tspan></text>
    <text xml:space="preserve" style="shape-inside:url(#frame);font-size:6.35px" id="flowed"><tspan x="20"
      y="106">Flowed words</tspan></text>
    <path d="M 0 0 L 10 10" stroke="black"/>
    <text id="onpath"><textPath href="#curve">on a path</textPath></text>
  </g>
  <g id="picture" transform="translate(100,200)">
    <svg width="40mm" height="20mm" viewBox="0 0 40 20"><circle cx="10" cy="10" r="5"/></svg>
  </g>
</svg>)svg";

TEST(TemplateSvgImport, OrdinaryDrawing)
{
    const ImportResult r = importText(kOrdinaryDrawing);
    ASSERT_TRUE(r.ok) << r.error;
    const TemplateModel &m = r.model;
    // Four texts are in the drawing, but the one on a path cannot become a box and stays behind.
    ASSERT_EQ(m.boxes.size(), 3u);
    EXPECT_EQ(m.boxes[0].id, "rv-tb-1");
    EXPECT_EQ(m.boxes[2].id, "rv-tb-3");
    EXPECT_EQ(m.boxes[0].paragraphs.at(0).spans.at(0).text, "Point text");
    // The first family in the CSS list is taken, without its quotes.
    EXPECT_EQ(m.boxes[0].paragraphs[0].spans[0].fontFamily, "EMS Tech");
    // One user unit is 1 mm here, so 4.23333 units are 4.23333 / 25.4 * 72 = 12 pt.
    EXPECT_NEAR(m.boxes[0].paragraphs[0].spans[0].fontSizePt, 12, 1e-3);
    // The two line tspans become two paragraphs of one box, not two boxes.
    ASSERT_EQ(m.boxes[1].paragraphs.size(), 2u);
    EXPECT_EQ(m.boxes[1].paragraphs[1].spans.at(0).text, "Second");
    // The box takes its place and width from the frame rect in defs, not from the x and y of the
    // tspan.
    EXPECT_NEAR(m.boxes[2].rect.x, 20, 1e-9);
    EXPECT_NEAR(m.boxes[2].rect.w, 80, 1e-9);
    EXPECT_EQ(m.boxes[2].paragraphs.at(0).spans.at(0).text, "Flowed words");

    ASSERT_EQ(m.objects.size(), 1u);
    // The group's translate gives the corner. The 40 by 20 viewBox has the proportions of the 40mm
    // by 20mm viewport, so no centring offset is added.
    EXPECT_NEAR(m.objects[0].rect.x, 100, 1e-9);
    EXPECT_NEAR(m.objects[0].rect.y, 200, 1e-9);
    EXPECT_NEAR(m.objects[0].rect.w, 40, 1e-9);
    EXPECT_NEAR(m.objects[0].rect.h, 20, 1e-9);

    ASSERT_TRUE(m.background);
    // Texts come first in document order, then the group of the picture, and the used frame last,
    // although it stands first in the file.
    EXPECT_EQ(
        m.background->liftedIds, (std::vector<std::string> {"point", "lines", "flowed", "picture", "frame"}));
    EXPECT_EQ(r.backgroundTextCount, 1);
    EXPECT_NE(m.background->svgBytes.find("on a path"), std::string::npos);
    EXPECT_EQ(m.background->svgBytes.find("Point text"), std::string::npos);
}

}  // namespace
