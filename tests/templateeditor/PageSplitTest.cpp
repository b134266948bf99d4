// Cutting a composed page into one document per box, and the number text and
// hashes that name the boxes' renders.
#include "templateeditor/PageSplit.h"
#include "templateeditor/BoxRenderKeys.h"

#include "rvtest/CommaLocale.h"
#include "rvtest/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace rv::tmpl;
using namespace rv::templateeditor;

// Reads the file byte for byte, since the split documents are compared whole, line ends included.
std::string fixture(const char *name)
{
    return rv::test::readFileBytes(RV_TEST_DATA(name)).toStdString();
}

// The page of data/split-page.svg: a turned box, a plain box whose id the page
// holds twice, a box the page lacks, and an object.
TemplateModel splitModel()
{
    TemplateModel model;
    model.page = {210, 297, 10, 10, 10, 10};
    model.background = Background {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", {}, {}, {}};
    TextBox turned;
    turned.id = "rv-tb-1";
    turned.rect = {50, 60, 30, 10};
    turned.quarterTurns = 1;
    TextBox plain;
    plain.id = "rv-tb-2";
    plain.rect = {0, 0, 40, 20};
    TextBox missing;
    missing.id = "rv-tb-3";
    missing.rect = {0, 0, 5, 5};
    model.boxes = {turned, plain, missing};
    SvgObject object;
    object.id = "rv-obj-1";
    object.rect = {20, 5, 4, 4};
    model.objects = {object};
    return model;
}

// The start tag that the box documents open with, left unclosed so that each case can add its size
// and viewBox. The page's namespace declarations are carried over even where a box uses none of
// them.
constexpr const char *kRoot = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:rv=\"urn:rv-test\" ";

TEST(PageSplitTest, OneStandaloneDocumentPerBoxBackgroundFirst)
{
    const std::vector<BoxSvg> boxes = splitPageSvg(fixture("split-page.svg"), splitModel());
    // The background, two of the three text boxes and the object; "rv-tb-3" isn't on the page and
    // gets no document. The loop below indexes the expected entries by this count, so a wrong
    // count must stop the test.
    ASSERT_EQ(boxes.size(), 4u);

    struct Expected
    {
        std::string id;
        int kind;
        RectMm rect;
        std::string svg;
    };
    // Documents come in the order background, text boxes, objects. The object's outer group moves
    // by -20, -5 and so cancels its own translate(20,5): it is drawn at the origin of its 4 by 4
    // viewBox.
    const Expected expected[] = {
        {"rv-background", BoxSvg::Background, {0, 0, 210, 297}, fixture("split-background.svg")},
        {"rv-tb-1", BoxSvg::TextBox, {50, 60, 30, 10}, fixture("split-box-turned.svg")},
        {"rv-tb-2", BoxSvg::TextBox, {0, 0, 40, 20},
            std::string(kRoot)
                + "width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\"><defs><rect id=\"rv-tb-2-bounds\" "
                  "x=\"0\" "
                  "y=\"0\" width=\"40\" height=\"20\"/></defs><text id=\"rv-tb-2\">second</text></svg>"},
        {"rv-obj-1", BoxSvg::Object, {20, 5, 4, 4},
            std::string(kRoot)
                + "width=\"4mm\" height=\"4mm\" viewBox=\"0 0 4 4\"><g transform=\"translate(-20 -5)\"><g "
                  "id=\"rv-obj-1\" data-rv-object=\"svg\" transform=\"translate(20,5)\"><circle "
                  "r=\"2\"/></g></g></svg>"},
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(boxes[i].id, expected[i].id);
        EXPECT_EQ(boxes[i].kind, expected[i].kind);
        EXPECT_EQ(boxes[i].rect.x, expected[i].rect.x);
        EXPECT_EQ(boxes[i].rect.w, expected[i].rect.w);
        EXPECT_EQ(boxes[i].svg, expected[i].svg);
        // The digest follows from the box's own document, so a change elsewhere on the page that
        // leaves this text alone leaves the digest alone too.
        EXPECT_EQ(boxes[i].digest, fnv64Hex(boxes[i].svg));
    }
}

TEST(PageSplitTest, WithoutBackgroundOrWithoutAnSvgPageThereIsLess)
{
    TemplateModel model = splitModel();
    model.background.reset();
    const std::vector<BoxSvg> boxes = splitPageSvg(fixture("split-page.svg"), model);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes.front().id, "rv-tb-1");

    // An unclosed root, a root other than svg and an empty text each give no boxes rather than a
    // partial list.
    for (const char *page :
        {"<svg><text id=\"rv-tb-1\">x</svg>", "<html><text id=\"rv-tb-1\">x</text></html>", ""}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(splitPageSvg(page, splitModel()).empty());
    }
}

TEST(PageSplitTest, BoxKeysAndSeeds)
{
    // These are values of the 64-bit FNV-1a hash; for an empty text it is the offset basis the
    // hash starts from.
    EXPECT_EQ(fnv64Hex(""), "cbf29ce484222325");
    EXPECT_EQ(fnv64Hex("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(fnv64Hex("foobar"), "85944171f73967e8");
    // The seeds are pinned as numbers because a different derivation would give the same page and
    // box another seed. A negative page seed still gives a positive one: -7 becomes 1925970816.
    EXPECT_EQ(boxSeed(12345, "rv-tb-1"), 1704093850);
    EXPECT_EQ(boxSeed(2, "rv-background"), 1496942982);
    EXPECT_EQ(boxSeed(-7, "rv-obj-3"), 1925970816);
}

TEST(PageSplitTest, BoxRequestRendersOneBoxWithoutMerging)
{
    rv::text::TextRenderRequest page;
    page.seed = 99;
    page.dataMergeEnabled = true;
    page.previewMerge = true;
    page.csvPath = "/tmp/people.csv";
    page.csvPreviewCardOpen = true;
    page.defectsEnabled = true;
    page.overflow = 4;
    // The box's own seed replaces the page's 99, and the merge settings are switched off with
    // fixed facts put in their place, while defects stay as the page has them.
    const rv::text::TextRenderRequest box = boxRenderRequest(page, 1234);
    EXPECT_EQ(box.seed, 1234);
    EXPECT_FALSE(box.dataMergeEnabled);
    EXPECT_FALSE(box.previewMerge);
    EXPECT_TRUE(box.csvPath.empty());
    EXPECT_FALSE(box.csvPreviewCardOpen);
    EXPECT_EQ(box.renderMode, 2);
    EXPECT_TRUE(box.useCachedMergeFacts);
    EXPECT_FALSE(box.cachedHasFields);
    EXPECT_EQ(box.cachedRowsPerPage, 1);
    EXPECT_EQ(box.overflow, 2);
    EXPECT_TRUE(box.defectsEnabled);
    // An overflow of 4 became 2 above, but 3 passes through unchanged.
    page.overflow = 3;
    EXPECT_EQ(boxRenderRequest(page, 1234).overflow, 3);
}

using FormatMmTest = CommaLocale;

TEST_F(FormatMmTest, PointAndTrimmedWhateverTheLocale)
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    };
    // Trailing zeros go after the point but not before it, so 100 stays "100". A value that rounds
    // to zero loses its sign: -0.00001 at four decimals is "0". A decimal comma would matter in
    // SVG, where a comma separates numbers.
    const Case cases[] = {
        {12.5, 4, "12.5"},
        {100, 4, "100"},
        {0.12345, 4, "0.1235"},
        {-0.00001, 4, "0"},
        {3, 3, "3"},
        {-20, 4, "-20"},
        {15, 10, "15"},
        {1.0 / 3.0, 10, "0.3333333333"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatMm(c.value, c.decimals), c.text);
    }
}

}  // namespace
