/*
 * Renders small SVG pages through the engine and checks what becomes of each text block: its
 * status and scale, the ink of its output group, the warnings and the recorded placements. A test
 * sets its options, renders, then looks a block up by id with reportOf(), or parses the written
 * SVG again and finds the block's group with outputGroupBefore(). The latter works only if
 * preserve_text was set before the render. The first and the last test need no engine and call the
 * placement helpers directly.
 */
#include "EngineFixture.h"

#include "BlockPlacement.h"
#include "Transform.h"

#include <algorithm>
#include <cmath>

using namespace text_engine;

namespace {

// Walks the source's siblings and returns the one just before it. The id must exist in the
// document. If the source is the first child there is no group, and the element returned is not
// valid, which callers check with is_valid() or through the ink. The result belongs to the
// document passed in and must not be used after it.
Element outputGroupBefore(const Document &document, const std::string &sourceId)
{
    // With preserve_text the source stays, right after its output group.
    const Element source = *document.find_by_id(sourceId);
    Element previous;
    for (const Element &child : source.parent().children()) {
        if (child.get("id") == sourceId)
            return previous;
        previous = child;
    }
    return {};
}

// Returns a reference into the result's own list, so it must not be used once that result has been
// assigned again.
const BlockReport &reportOf(const RenderResult &result, const std::string &id)
{
    for (const BlockReport &block : result.blocks)
        if (block.id == id)
            return block;
    // Static, so that the reference stays good after the return. ADD_FAILURE marks the test as
    // failed but lets it run on, and the caller still needs an object to read.
    static const BlockReport none {"<none>"};
    ADD_FAILURE() << "no report for " << id;
    return none;
}

}  // namespace

TEST(BlockGroupStyle, ThePenColourIsTakenOnlyAsSixHexDigits)
{
    // A colour passes only as # and exactly six hex digits, and comes out in lower case; anything
    // else becomes black. "AABBCC#" has the right length but the hash in the wrong place, and
    // "#AABBCG" fails only at its last digit.
    const std::vector<std::pair<std::string, std::string>> cases {
        {"#AABBCC", "#aabbcc"},
        {"#a1B2c3", "#a1b2c3"},
        {"#ABC", "#000000"},
        {"red", "#000000"},
        {"AABBCC#", "#000000"},
        {"#AABBCG", "#000000"},
        {"", "#000000"},
    };
    Document document = Document::parse("<svg><text/></svg>");
    Element text = document.root().first_child();
    for (const auto &[pen, colour] : cases) {
        SCOPED_TRACE(pen);
        text.set("data-rv-pen", pen);
        EXPECT_EQ(blockGroupStyle(text),
            "stroke:" + colour + ";fill:none;stroke-linecap:round;stroke-linejoin:round");
    }
}

TEST_F(EngineFixture, PointTextIsNeverFittedAndCarriesOnlyItsBlockTransform)
{
    // Fitting is switched on, yet point text has no box to be fitted to, so the scale must be
    // exactly 1 and not merely close to it.
    RenderOptions settings = options();
    settings.constrain_to_box = true;
    settings.preserve_text = true;
    const RenderResult result = engine_->render(
        page("<g transform=\"translate(5,7)\"><text id=\"t\" x=\"10\" y=\"20\" transform=\"scale(2)\" "
             "style=\"font-size:40px\">"
             "a very long line of point text that runs far past any box at all</text></g>"),
        settings);
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].status, BlockFits);
    EXPECT_EQ(result.blocks[0].scale, 1.0);
    EXPECT_FALSE(result.blocks[0].overflowing);
    EXPECT_EQ(result.scale_factor, 1.0);

    const Document output = Document::parse(result.svg);
    const Element group = outputGroupBefore(output, "t");
    ASSERT_TRUE(group.is_valid());
    // The text's own transform only: the enclosing group still applies.
    EXPECT_EQ(parseTransform(group.get("transform")), Matrix::scale(2, 2)) << group.get("transform");
    // The output group still sits inside the translated group. Were the translation copied into
    // its own transform as well, the text would be moved twice.
    EXPECT_EQ(group.parent().get("transform"), "translate(5,7)");
}

// Four renders share one options object: constrain_to_box is off for the first and stays on for
// the rest.
TEST_F(EngineFixture, FlowedBlocksAreFittedAndReported)
{
    const std::string longText = "many words of text that will not fit into this narrow little box at all";
    RenderOptions settings = options();
    settings.preserve_text = true;

    // Without fitting, ink below the box marks the block overflowing.
    RenderResult result = engine_->render(page(flowed("over", longText, 60, 15)), settings);
    EXPECT_EQ(reportOf(result, "over").status, BlockOverflowing);
    EXPECT_TRUE(reportOf(result, "over").overflowing);

    // Fitted into a box of height 0 (no height limit): never overflowing.
    settings.constrain_to_box = true;
    result = engine_->render(page(flowed("open", longText, 60, 0)), settings);
    EXPECT_NE(reportOf(result, "open").status, BlockOverflowing);
    EXPECT_FALSE(reportOf(result, "open").overflowing);

    // A word wider than the box is fitted to its width.
    result = engine_->render(page(flowed("wide", "abcdefghijklmnop", 60, 100)), settings);
    // Read before the next render replaces the result it points into.
    const BlockReport &wide = reportOf(result, "wide");
    EXPECT_TRUE(wide.scaled_down);
    EXPECT_EQ(wide.status, BlockScaledDown);
    EXPECT_LT(wide.scale, 1.0);
    // The parsed document is a temporary that lives until the end of this statement, just long
    // enough for elementInk() to read the group. A group that is kept needs a named document, as
    // for the tight block below.
    const InkBounds wideInk = elementInk(outputGroupBefore(Document::parse(result.svg), "wide"), Matrix());
    ASSERT_TRUE(wideInk.valid);
    // Sixteen letters of 5 px make about 80 px, more than the box's 60; after fitting, the ink
    // itself spans the box's width.
    EXPECT_NEAR(wideInk.maxX - wideInk.minX, 60.0, 1e-3);

    // Fitted both ways into a box the text can't fill at scale 1.
    result
        = engine_->render(page(flowed("tight", longText, 60, 15, "data-rv-overflow=\"shrink\"")), settings);
    const BlockReport &tight = reportOf(result, "tight");
    EXPECT_LT(tight.scale, 1.0);
    EXPECT_EQ(tight.status, BlockScaledDown);
    const Document output = Document::parse(result.svg);
    const Element group = outputGroupBefore(output, "tight");
    const InkBounds ink = elementInk(group, Matrix());
    ASSERT_TRUE(ink.valid);
    // The box starts at (10, 20) and measures 60 by 15, so its far edges are 10 + 60 = 70 and 20 +
    // 15 = 35.
    EXPECT_GE(ink.minX, 10.0 - 1e-6);
    EXPECT_LE(ink.maxX, 70.0 + 1e-6);
    EXPECT_GE(ink.minY, 20.0 - 1e-6);
    EXPECT_LE(ink.maxY, 35.0 + 1e-6);
}

TEST_F(EngineFixture, TheScaleFactorIsTheBlockScaleFarthestFromOne)
{
    // One block has far too much room and the other far too little, so a single render scales one
    // up and the other down.
    RenderOptions settings = options();
    settings.overflow = 3;
    const RenderResult result
        = engine_->render(page(flowed("small", "ab", 200, 200)
                              + flowed("large", "ab cd ef gh ij kl mn op qr st uv wx yz", 30, 10)),
            settings);
    ASSERT_EQ(result.blocks.size(), 2u);
    const double up = reportOf(result, "small").scale;
    const double down = reportOf(result, "large").scale;
    EXPECT_GT(up, 1.0);
    EXPECT_LT(down, 1.0);
    // The distance from 1 decides, not the size of the scale: with 1.8 and 0.4, for example, the
    // distances are 0.8 and 0.6, and 1.8 would be reported.
    EXPECT_EQ(result.scale_factor, std::abs(up - 1.0) > std::abs(down - 1.0) ? up : down);
}

TEST_F(EngineFixture, TextThatCannotFitEvenAtTheSmallestScaleIsOverflowingThoughItsInkFits)
{
    RenderOptions settings = options();
    settings.constrain_to_box = true;
    // This limit sets the case apart from the tight block above, which carries the same shrink
    // attribute and comes out scaled down.
    settings.max_scale_to_fit = 1.0;
    const RenderResult result
        = engine_->render(page(flowed("packed", "words and words and words and words and more words", 30, 10,
                              "data-rv-overflow=\"shrink\"")),
            settings);
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].status, BlockOverflowing);
    // Only the first warning is looked at here. The same block also gets one for its hidden text,
    // which the next test checks.
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_EQ(result.warnings[0].code, 200);
    EXPECT_EQ(result.warnings[0].element_id, "packed");
}

// Only lines stopped at the box's bottom are told as text left out; lines
// below the box, text scaled into it and text flowing on to the next page
// are drawn.
TEST_F(EngineFixture, TextHiddenAtTheBottomOfItsBoxIsToldAsLeftOut)
{
    struct Case
    {
        const char *name;
        std::int32_t overflow;
        const char *text;
        double height;
        bool told;
    };
    const char *packed = "words and words and words and words and more words";
    // Each later row differs from the first in one thing only: "fits" in the height, the others in
    // the overflow mode. So the change of that one value accounts for the missing warning.
    const Case cases[] = {
        {"hidden", OverflowHide, packed, 10, true},
        {"fits", OverflowHide, packed, 400, false},
        {"below the box", OverflowAllow, packed, 10, false},
        {"scaled to fit", OverflowFit, packed, 10, false},
        {"flows on", OverflowFlowOn, packed, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderOptions settings = options();
        settings.constrain_to_box = true;
        settings.overflow = c.overflow;
        const RenderResult result = engine_->render(page(flowed("box", c.text, 30, c.height)), settings);
        // Counted rather than searched for, so that a warning given twice fails as well.
        const auto told = std::count_if(result.warnings.begin(), result.warnings.end(),
            [](const RenderWarning &warning) { return warning.code == kHiddenOverflowCode; });
        EXPECT_EQ(told, c.told ? 1 : 0);
    }

    // Text that can't be shrunk enough is cut too, and told besides its own warning.
    RenderOptions settings = options();
    settings.constrain_to_box = true;
    settings.max_scale_to_fit = 1.0;
    const RenderResult result
        = engine_->render(page(flowed("packed", packed, 30, 10, "data-rv-overflow=\"shrink\"")), settings);
    // The exact count allows indexing both entries, and the order is fixed: the failed fit comes
    // first, the hidden text second.
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].code, 200);
    EXPECT_EQ(result.warnings[1].code, kHiddenOverflowCode);
    EXPECT_EQ(result.warnings[1].message, "Text that doesn't fit its area is hidden and is not drawn.");
}

// The object replacement character stands for a picture of the source
// document: told once as left out, however many blocks hold it, and never
// named as a missing letter.
TEST_F(EngineFixture, ObjectPlaceholdersAreToldOnceAndNotAsMissingGlyphs)
{
    // The placeholder stands between letters in the first block and alone in the second, so the
    // check covers blocks with and without other text.
    const RenderResult result = engine_->render(
        page(flowed("one", "a \xEF\xBF\xBC b", 200, 100) + flowed("two", "\xEF\xBF\xBC", 200, 100)),
        options());
    EXPECT_TRUE(result.missing_glyphs.empty());
    std::vector<std::int32_t> codes;
    for (const RenderWarning &warning : result.warnings)
        codes.push_back(warning.code);
    // Comparing the whole list shows two things at once: two blocks give a single warning, and no
    // other warning comes with it.
    EXPECT_EQ(codes, std::vector<std::int32_t> {kEmbeddedObjectCode});
}

TEST_F(EngineFixture, ABlockThatPlacesNoGlyphLeavesNoGroup)
{
    // Glyphs without strokes: laid out, but nothing is drawn.
    writeFont("Hollow.svg", "Hollow", "");
    // A new engine is built over the folder after the font was written, so that its fonts include
    // Hollow.
    TextEngine engine(fonts_.path(""));
    RenderOptions settings = options("Hollow");
    settings.preserve_text = true;
    const RenderResult result = engine.render(page("<text id=\"t\" x=\"1\" y=\"2\">ab</text>"), settings);
    // The block is still reported although it draws nothing; only its group is left out of the
    // SVG.
    ASSERT_EQ(result.blocks.size(), 1u);
    const Document output = Document::parse(result.svg);
    EXPECT_TRUE(output.root().find_elements("g").empty()) << result.svg;
}

TEST_F(EngineFixture, PlacementsMapFlowedLinesBackToTheSource)
{
    RenderOptions settings = options();
    settings.report_metrics = true;
    const RenderResult result = engine_->render(
        page(flowed("f", "ab cd ef", 16, 100) + "<text id=\"p\" x=\"1\" y=\"2\">xy</text>"), settings);
    ASSERT_EQ(result.placements.size(), 1u) << "point text is not recorded";
    const TextPlacement &placement = result.placements[0];
    EXPECT_EQ(placement.id, "f");
    // A flowed paragraph ends with a break.
    EXPECT_EQ(placement.text, U"ab cd ef\n");
    EXPECT_EQ(placement.status, BlockFits);
    // Each character of the text has its own entry in the source map, the closing break included.
    EXPECT_EQ(placement.source_index.size(), placement.text.size());
    // Letters are 5 px wide at 10 px: "ab " fits 16 px, "ab cd" does not.
    ASSERT_EQ(placement.lines.size(), 3u);
    // Ends are exclusive, and the blank at which a line wraps belongs to the line before it: "ab "
    // is 5 + 5 + 2.5 = 12.5 px wide, while one more letter would make 17.5. The last line stops at
    // 8, before the break.
    const std::vector<std::pair<int, int>> spans {{0, 3}, {3, 6}, {6, 8}};
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        const PlacementLine &line = placement.lines[i];
        EXPECT_EQ(line.first_char, spans[i].first);
        EXPECT_EQ(line.end_char, spans[i].second);
        // The two lines that end by wrapping have kind 1; the last one, ended by the paragraph's
        // break, has kind 0.
        EXPECT_EQ(line.kind, i < 2 ? 1 : 0);
        EXPECT_DOUBLE_EQ(line.x, 10.0);
        EXPECT_DOUBLE_EQ(line.ascent, 8.0);
        EXPECT_DOUBLE_EQ(line.descent, -2.0);
        ASSERT_GE(line.glyphs.size(), 2u);
        EXPECT_DOUBLE_EQ(line.glyphs[0].x, 10.0);
        EXPECT_DOUBLE_EQ(line.glyphs[1].x, 15.0);
        EXPECT_DOUBLE_EQ(line.glyphs[0].y, line.baseline_y);
        EXPECT_TRUE(line.glyphs[0].drawn);
        // Source positions run on within a line, so the second glyph lies one past the line's
        // first source character.
        EXPECT_EQ(line.glyphs[1].source_index, line.source_first + 1);
        if (i > 0) {
            // The line pitch is 1.25 times the 10 px size.
            EXPECT_DOUBLE_EQ(line.baseline_y - placement.lines[i - 1].baseline_y, 12.5);
        }
    }
    EXPECT_DOUBLE_EQ(placement.caret_x, 10.0);
    EXPECT_DOUBLE_EQ(placement.caret_y, placement.lines[0].baseline_y);
    // The first baseline of a flowed region: the first line's bottom less
    // half the line, plus an eighth of the size and a seventh of the
    // reference size.
    EXPECT_NEAR(placement.caret_y, 20.0 + 12.5 - (6.25 - 1.25 - 10.0 / 7.0), 1e-9);
    EXPECT_DOUBLE_EQ(placement.ascent, 8.0);
    // The block's descent is a positive depth, whereas its lines carry the same distance as -2.
    EXPECT_DOUBLE_EQ(placement.descent, 2.0);
    // Past the last line and its break.
    EXPECT_EQ(placement.end_index, placement.source_index.back() + placement.source_count.back());
}

TEST_F(EngineFixture, ABlankFlowedBlockGetsAnEmptyPlacementAndAReport)
{
    RenderOptions settings = options();
    settings.report_metrics = true;
    const RenderResult result = engine_->render(
        page("<flowRoot id=\"empty\" style=\"font-size:10px;line-height:1.25\"><flowRegion>"
             "<rect x=\"10\" y=\"20\" width=\"50\" height=\"50\"/></flowRegion></flowRoot>"),
        settings);
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].id, "empty");
    EXPECT_EQ(result.blocks[0].status, BlockFits);
    ASSERT_EQ(result.placements.size(), 1u);
    const TextPlacement &placement = result.placements[0];
    // For a block without text the placement says BlockScaledDown while the report says BlockFits,
    // so neither status can stand in for the other.
    EXPECT_EQ(placement.status, BlockScaledDown);
    EXPECT_TRUE(placement.lines.empty());
    EXPECT_DOUBLE_EQ(placement.caret_x, 10.0);
    // With no line to take a baseline from, the caret is placed from the box's top: half the 12.5
    // px line plus a sixth of the size, 20 + 6.25 + 1.667 = 27.917.
    EXPECT_NEAR(placement.caret_y, 20.0 + 6.25 + 10.0 / 6.0, 1e-9);
}

TEST(StripInk, GlyphBoxesStandInForPathDataAndMismatchesAreMeasuredExactly)
{
    Document document = Document::parse("<svg><g id=\"strip\" transform=\"translate(10,0)\"><g>"
                                        "<path d=\"M 0 0 L 2 3\" transform=\"matrix(2,0,0,2,1,1)\"/>"
                                        "<path d=\"M 0 0 L 1 1\"/></g></g></svg>");
    const Element strip = document.root().first_child();
    std::vector<PlacedStrip> placed(2);
    // Each entry holds a path's box before its transform, and the matrix repeats the transform
    // written on that path.
    placed[0].ink = {0, 0, 2, 3, true};
    placed[0].matrix = Matrix(2, 0, 0, 2, 1, 1);
    placed[1].ink = {0, 0, 1, 1, true};

    // Starts at a value no check expects, so the 1 found after the second call must have been
    // written by measureStripsInk().
    std::size_t exact = 99;
    const InkBounds fromBoxes = measureStripsInk({{strip, &placed}}, Matrix::translate(0, 5), &exact);
    // The first box grows to (1, 1)-(5, 7) under its matrix, and the second path extends that to
    // (0, 0)-(5, 7). The strip's own shift of 10 and the outer shift of 5 then give (10, 5)-(15,
    // 12).
    ASSERT_TRUE(fromBoxes.valid);
    EXPECT_NEAR(fromBoxes.minX, 10.0, 1e-6);
    EXPECT_NEAR(fromBoxes.maxX, 15.0, 1e-6);
    EXPECT_NEAR(fromBoxes.minY, 5.0, 1e-6);
    EXPECT_NEAR(fromBoxes.maxY, 12.0, 1e-6);

    // One strip entry for two paths: the group is measured from its paths.
    placed.pop_back();
    const InkBounds exactInk = measureStripsInk({{strip, &placed}}, Matrix::translate(0, 5), &exact);
    // Counts the strips measured from their path data, here the only one. The box must come out
    // the same as before.
    EXPECT_EQ(exact, 1u);
    EXPECT_DOUBLE_EQ(exactInk.minX, 10.0);
    EXPECT_DOUBLE_EQ(exactInk.maxX, 15.0);
    EXPECT_DOUBLE_EQ(exactInk.maxY, 12.0);

    // An unreadable transform is ignored, not an error.
    Document broken = Document::parse("<svg><g transform=\"rotate(\"><path d=\"M 1 2 L 3 4\"/></g></svg>");
    const InkBounds ink = elementInk(broken.root(), Matrix());
    EXPECT_TRUE(ink.valid);
    // The group counts as untransformed, so the path keeps its own largest x of 3.
    EXPECT_DOUBLE_EQ(ink.maxX, 3.0);
    // Without a path there is no ink, and valid is false; it has to be checked before the
    // coordinates mean anything.
    EXPECT_FALSE(elementInk(Document::parse("<svg><g/></svg>").root(), Matrix()).valid);
}
