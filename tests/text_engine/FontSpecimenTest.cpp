/*
 * Checks the font table and the glyph table, from the position and style of each text up to a full
 * engine render. The fixture helpers scan a folder into a fresh registry, render into the caller's
 * document and return the ids of the texts. A test therefore sets options_ first, calls a helper,
 * and then reads the result back from the same document. The page measures taken from the root
 * element are tested on their own, without the fixture.
 */
#include "EngineFixture.h"

#include "FontSpecimen.h"
#include "text_engine/FontRegistry.h"

using namespace text_engine;

namespace {

struct SpecimenText
{
    std::string x;
    std::string y;
    std::string style;
    std::string text;
};

// Keeps only direct text children, in document order, so an index here also fits
// group.children("text") and can be compared with the returned ids.
std::vector<SpecimenText> textsOf(const Element &group)
{
    std::vector<SpecimenText> texts;
    for (const Element &text : group.children("text"))
        texts.push_back({text.get("x"), text.get("y"), text.get("style"), text.text()});
    return texts;
}

class FontSpecimenTest : public EngineFixture
{
protected:
    // The registry lives only for this call. What outlasts it is the table added to the document
    // and the returned ids, which are plain strings.
    std::vector<std::string> fontTable(Document &document)
    {
        FontRegistry registry(fonts_.path(""));
        registry.scan();
        return renderFontTable({document, registry, options_});
    }

    // The folder is a parameter so that a test can write its own font files first; the scan then
    // runs after those writes and finds them.
    std::vector<std::string> glyphTable(Document &document, const std::string &folder)
    {
        FontRegistry registry(folder);
        registry.scan();
        return renderGlyphTable({document, registry, options_});
    }

    // Both helpers read these options when called, so a test has to change them before the call.
    RenderOptions options_ = makeRenderOptions("Alpha", "");
};

}  // namespace

TEST_F(FontSpecimenTest, TheFontTableSetsEachFontsNameBeforeASampleInIt)
{
    Document document = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5in\"/>");
    options_.sample_text = "Sample";
    const std::vector<std::string> ids = fontTable(document);

    const Element layer = document.root().first_child();
    EXPECT_EQ(layer.get("id"), "strokefont-table");
    const Element group = layer.first_child();
    EXPECT_EQ(group.get("id"), "strokefont-font-table");
    EXPECT_EQ(group.get("transform"), "");

    // Each row pairs a label ending at x 244.8 with a sample starting one font size further right:
    // 244.8 + 12.48 = 257.28. The page is 8.5 * 96 = 816 units wide, and 244.8 is three tenths of
    // that. Rows lie 1.5 font sizes apart, which gives y 18.72 and 37.44. The label style is the
    // same in both rows; the sample's family changes with the font.
    const std::string label
        = "font-family:vuzedizivirizozo;font-size:12.48px;fill:black;stroke:none;text-anchor:end";
    const auto sample = [](const std::string &family) {
        return "font-family:" + family + ";font-size:12.48px;fill:black;stroke:none;text-anchor:start";
    };
    const std::vector<SpecimenText> texts = textsOf(group);
    // A wrong count has to stop the test, because the loop below uses the same index for expected.
    ASSERT_EQ(texts.size(), 4u);
    const std::vector<std::vector<std::string>> expected {
        {"244.8", "18.72", label, "Alpha"},
        {"257.28", "18.72", sample("Alpha"), "Sample"},
        {"244.8", "37.44", label, "Beta"},
        {"257.28", "37.44", sample("Beta"), "Sample"},
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            (std::vector<std::string> {texts[i].x, texts[i].y, texts[i].style, texts[i].text}), expected[i]);
    }
    ASSERT_EQ(ids.size(), 4u);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(group.children("text")[i].get("id"), ids[i]);
}

TEST_F(FontSpecimenTest, TheTableGoesIntoTheNamedCurrentLayerCancellingItsTransform)
{
    const std::string sodipodi = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
    struct Case
    {
        std::string namedview;
        bool intoLayer;
    };
    // The attribute counts with or without its prefix, but the id must belong to an existing
    // element and the namedview must be in the sodipodi namespace. Otherwise the table gets a
    // layer of its own directly under the root.
    const std::vector<Case> cases {
        {"<sodipodi:namedview inkscape:current-layer=\"layer1\"/>", true},
        {"<sodipodi:namedview current-layer=\"layer1\"/>", true},
        {"<sodipodi:namedview inkscape:current-layer=\"layer9\"/>", false},
        {"<other:namedview xmlns:other=\"urn:other\" inkscape:current-layer=\"layer1\"/>", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.namedview);
        Document document = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:sodipodi=\""
            + sodipodi + "\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">" + c.namedview
            + "<g id=\"layer1\" transform=\"translate(10,20) scale(2)\"/></svg>");
        fontTable(document);
        const Element table = *document.find_by_id("strokefont-font-table");
        if (c.intoLayer) {
            EXPECT_EQ(table.parent().get("id"), "layer1");
            // The layer maps x to 2x + 10 and y to 2y + 20. Its inverse is 0.5x - 5 and 0.5y - 10,
            // so the table keeps page coordinates inside the transformed layer.
            EXPECT_EQ(table.get("transform"), "matrix(0.5,0,0,0.5,-5,-10)");
            EXPECT_FALSE(document.find_by_id("strokefont-table").has_value());
        } else {
            EXPECT_EQ(table.parent().get("id"), "strokefont-table");
            EXPECT_EQ(table.parent().parent().local_name(), "svg");
            EXPECT_EQ(table.get("transform"), "");
        }
    }

    // A layer without a usable inverse: singular, or one whose inverse
    // overflows into NaN. The table then goes in without a transform.
    for (const char *transform : {"scale(0)", "matrix(1e200,0,0,1e200,1e200,0)"}) {
        SCOPED_TRACE(transform);
        // In the second transform the determinant is 1e200 * 1e200, beyond the range of a double,
        // so it becomes infinite although the matrix itself is finite. A check for a zero
        // determinant alone would let it through.
        Document singular = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:sodipodi=\""
            + sodipodi + "\"><sodipodi:namedview current-layer=\"l\"/><g id=\"l\" transform=\"" + transform
            + "\"/></svg>");
        fontTable(singular);
        EXPECT_EQ(singular.find_by_id("strokefont-font-table")->get("transform"), "");
    }
}

TEST_F(FontSpecimenTest, TheGlyphTableIsASquareGridOfEveryDrawnAlternate)
{
    ScratchFolder folder;
    // Two drawn alternates of "e" count as two entries. "z" has no path data and the space has an
    // empty one, so neither gets a cell. With the seven letters and U+00E9 below, that makes 2 + 7
    // + 1 = 10.
    std::string glyphs = "<glyph unicode=\"e\" d=\"M 0 0 L 1 1\"/><glyph unicode=\"e\" d=\"M 0 0 L 2 2\"/>"
                         "<glyph unicode=\"z\"/><glyph unicode=\" \" d=\"\"/>";
    for (char c : std::string("abcdfgh"))
        glyphs += std::string("<glyph unicode=\"") + c + "\" d=\"M 0 0 L 1 0\"/>";
    glyphs += "<glyph unicode=\"&#xE9;\" d=\"M 0 0 L 1 0\"/>";
    folder.write("Grid.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
        "<font-face font-family=\"Grid\" units-per-em=\"1000\"/>"
            + glyphs + "</font></defs></svg>");
    options_.font_face = "Grid";
    Document document
        = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 300\"/>");
    const std::vector<std::string> ids = glyphTable(document, folder.path(""));

    // Ten entries: 3 columns, 4 rows, cells of 400 / 4.
    ASSERT_EQ(ids.size(), 10u);
    const Element group = *document.find_by_id("strokefont-glyph-table");
    const std::vector<SpecimenText> texts = textsOf(group);
    // The grid is sorted by character, not by the order in the font file, where "e" comes first.
    // The last entry is U+00E9 in UTF-8.
    const std::string order[] = {"a", "b", "c", "d", "e", "e", "f", "g", "h", "\xC3\xA9"};
    const std::string style = "font-family:Grid;font-size:66.6667px;fill:black;stroke:none;text-anchor:start";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, order[i]);
        // Column and row follow from the index. Entry 9 is in column 0 of row 3, so x is 50, half
        // a cell in, and y is (3 + 1) * 100 = 400.
        EXPECT_EQ(texts[i].x, std::to_string(static_cast<int>((i % 3) * 100 + 50)));
        EXPECT_EQ(texts[i].y, std::to_string(static_cast<int>((i / 3 + 1) * 100)));
        EXPECT_EQ(texts[i].style, style);
    }

    // A face the registry does not find, or one without drawn glyphs.
    folder.write("Blank.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font><font-face font-family=\"Blank\"/>"
        "<glyph unicode=\"a\"/></font></defs></svg>");
    for (const std::string face : {"Nowhere", "Blank"}) {
        SCOPED_TRACE(face);
        options_.font_face = face;
        Document untouched = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>");
        const std::string before = untouched.to_string();
        FontRegistry registry(folder.path(""));
        registry.scan();
        // Leaves the lookup without a default key. Grid.svg is still in the folder, so an empty
        // result also shows that its glyphs do not stand in for the requested face.
        registry.defaultKey.clear();
        EXPECT_TRUE(renderGlyphTable({untouched, registry, options_}).empty());
        EXPECT_EQ(untouched.to_string(), before);
    }
}

TEST(FontSpecimenPage, MeasuresComeFromTheRootsSizeAndViewBox)
{
    struct Case
    {
        std::string attributes;
        double widthInches;
        double inchesPerUnit;
        double pageWidth;
    };
    // A missing or unreadable width counts as 8 inches at 96 units per inch. With a viewBox, the
    // scale is inches divided by units. Where the axes differ, the mean is expected: 10 / 100 =
    // 0.1 and 10 / 50 = 0.2 give 0.15. The page width remains the viewBox width of 100 even then.
    const std::vector<Case> cases {
        {"", 8.0, 1.0 / 96.0, 768.0},
        {"width=\"8.5in\" height=\"11in\"", 8.5, 1.0 / 96.0, 816.0},
        {"width=\"10in\" height=\"5in\" viewBox=\"0,0 100 50\"", 10.0, 0.1, 100.0},
        {"width=\"10in\" height=\"10in\" viewBox=\"0 0 100 50\" preserveAspectRatio=\"none\"", 10.0, 0.15,
            100.0},
        {"width=\"wide\"", 8.0, 1.0 / 96.0, 768.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attributes);
        const Document document = Document::parse("<svg " + c.attributes + "/>");
        EXPECT_DOUBLE_EQ(documentWidthInches(document), c.widthInches);
        EXPECT_NEAR(inchesPerUserUnit(document), c.inchesPerUnit, 1e-12);
        EXPECT_DOUBLE_EQ(pageWidthUserUnits(document), c.pageWidth);
    }
    EXPECT_DOUBLE_EQ(documentHeightInches(Document::parse("<svg/>")), 10.0);
}

TEST_F(FontSpecimenTest, SpecimenModesRenderOnlyTheirOwnTexts)
{
    RenderOptions settings = options();
    settings.mode = "font_table";
    settings.preserve_text = true;
    const std::string input = page("<text id=\"mine\" x=\"1\" y=\"2\">keep</text>");
    const RenderResult result = engine_->render(input, settings);
    // Two fonts with a name and a sample each give four blocks.
    EXPECT_EQ(result.blocks.size(), 4u);
    const Document output = Document::parse(result.svg);
    ASSERT_EQ(output.root().find_elements("text").size(), 1u) << "the specimen texts are drawn, not kept";
    EXPECT_EQ(output.root().find_elements("text")[0].get("id"), "mine");

    settings.mode = "glyph_table";
    settings.font_face = "Nowhere";
    const RenderResult none = engine_->render(page("<rect/>"), settings);
    EXPECT_TRUE(none.blocks.empty());
    // The input is parsed and serialised as well, so that differences in formatting alone do not
    // fail the comparison.
    EXPECT_EQ(none.svg, Document::parse(page("<rect/>")).to_string());

    // The built-in fonts: an empty face means the default family.
    TextEngine builtIn(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    settings.font_face = "";
    const RenderResult grid = builtIn.render(page(""), settings);
    EXPECT_FALSE(grid.blocks.empty());
    EXPECT_TRUE(grid.warnings.empty());
    EXPECT_NE(grid.svg.find("strokefont-glyph-table"), std::string::npos);
}
