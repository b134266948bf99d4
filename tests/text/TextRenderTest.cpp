// Renders through the bridge: pass-through, merge checks and page figures,
// the preview row's merge, and the options of the render itself.
#include "BridgeFixture.h"

#include "text/SharedEngine.h"
#include "text/TextRender.h"

#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"

#include <regex>

namespace {

// Gives the text of a test document, since renderText takes the SVG itself and hands it back in
// its result.
std::string fixture(const char *name)
{
    return rv::test::readFileBytes(RV_TEST_DATA(name)).toStdString();
}

std::string csvPath()
{
    return RV_TEST_DATA("people.csv").toStdString();
}

// Names the font and fixes the random seed, so two renders of the same text can be compared.
// Everything else keeps its default: rendering on, data merge off, signature fields allowed.
rv::text::TextRenderRequest hersheyRequest()
{
    rv::text::TextRenderRequest request;
    request.fontSelection = "HersheySans1";
    request.seed = 12345;
    return request;
}

// Merge with preview over all five rows of the CSV, showing one page.
rv::text::TextRenderRequest previewMergeRequest(int page)
{
    rv::text::TextRenderRequest request = hersheyRequest();
    request.dataMergeEnabled = true;
    request.previewMerge = true;
    request.csvPath = csvPath();
    request.rowStart = 1;
    request.rowEnd = 5;
    request.previewPage = page;
    return request;
}

// The greeting with the values written in, for comparing renders.
std::string greetingFor(const std::string &name, const std::string &city)
{
    std::string svg = fixture("greeting.svg");
    // Both tokens are 8 characters long. The city is searched for after the name is written in, so
    // a longer or shorter name does no harm. The fixture must hold both tokens: a failed find
    // would make replace throw.
    svg.replace(svg.find("{{Name}}"), 8, name);
    svg.replace(svg.find("{{City}}"), 8, city);
    return svg;
}

// The drawing without the ids the engine makes up for each render.
std::string drawing(const std::string &svg)
{
    // Compiled once and kept for later calls. The leading space limits the match to an attribute
    // called exactly id.
    static const std::regex ids(" id=\"[^\"]*\"");
    return std::regex_replace(svg, ids, "");
}

using TextRenderTest = BridgeTest;

TEST_F(TextRenderTest, AFlowedBlockIsDrawnAsGlyphPaths)
{
    const std::string svg = fixture("flow.svg");
    // The last argument asks for block layouts. It is false here, so only the fits are reported.
    const rv::text::TextRenderResult result = rv::text::renderText(svg, hersheyRequest(), false);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.fatal);
    EXPECT_TRUE(result.glyphsPlaced);
    EXPECT_NE(result.svg.find("<path"), std::string::npos);
    // The flowed paragraphs must be gone once their glyph paths are drawn, or the text would be in
    // the document twice.
    EXPECT_EQ(result.svg.find("flowPara"), std::string::npos);
    EXPECT_FALSE(result.mergePreflightRan);
    // These counts are compared with fixed numbers, so they must start at zero for each test.
    EXPECT_EQ(rv::text::mergePreflightCount(), 0);
    EXPECT_EQ(rv::text::renderCount(), 1);
    ASSERT_EQ(result.blockFits.size(), 1u);
    EXPECT_EQ(result.blockFits[0].blockId, "body");
    EXPECT_TRUE(result.blockLayouts.empty());

    const rv::text::TextRenderResult withLayouts = rv::text::renderText(svg, hersheyRequest(), true);
    EXPECT_EQ(withLayouts.blockLayouts.size(), 1u);
}

TEST_F(TextRenderTest, DisabledRenderingReturnsTheInputUntouched)
{
    const std::string svg = fixture("greeting.svg");
    rv::text::TextRenderRequest request = hersheyRequest();
    request.enabled = false;
    // Merge is on to show that the enabled switch comes first: neither the check nor the engine's
    // render is reached.
    request.dataMergeEnabled = true;
    const rv::text::TextRenderResult result = rv::text::renderText(svg, request, false);
    EXPECT_EQ(result.svg, svg);
    EXPECT_TRUE(result.ok);
    // ok is true because nothing went wrong; glyphsPlaced is what tells a caller that the text is
    // still text.
    EXPECT_FALSE(result.glyphsPlaced);
    EXPECT_EQ(rv::text::mergePreflightCount(), 0);
    EXPECT_EQ(rv::text::renderCount(), 0);
}

TEST_F(TextRenderTest, MergeOnWithPreviewRendersTheValuesOfThePreviewRow)
{
    const rv::text::TextRenderRequest request = previewMergeRequest(3);
    const rv::text::TextRenderResult result = rv::text::renderText(fixture("greeting.svg"), request, false);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.mergePreflightRan);
    EXPECT_EQ(result.fieldNames, (std::vector<std::string> {"city", "name"}));
    EXPECT_TRUE(result.csvValid);
    EXPECT_EQ(result.csvRowCount, 5);
    EXPECT_EQ(result.csvContentHash.size(), 8u);
    // Five rows at one row per page make five pages, so page 3 shows row 3, which is Cid of Lima.
    EXPECT_EQ(result.pageCount, 5);
    EXPECT_EQ(result.previewRow, 3);
    EXPECT_TRUE(result.csvPreviewValid);
    EXPECT_EQ(result.csvPreviewHeader, (std::vector<std::string> {"Name", "City"}));
    EXPECT_EQ(result.csvPreviewRows.size(), 5u);

    // Same font and seed but no merge, so the two drawings can differ only through the text. The
    // second comparison, with Bob of Rome, proves that a wrong row would be noticed.
    rv::text::TextRenderRequest literal = hersheyRequest();
    EXPECT_EQ(
        drawing(result.svg), drawing(rv::text::renderText(greetingFor("Cid", "Lima"), literal, false).svg));
    EXPECT_NE(
        drawing(result.svg), drawing(rv::text::renderText(greetingFor("Bob", "Rome"), literal, false).svg));
}

TEST_F(TextRenderTest, ARowWithLettersTheFontLacksNamesThemOncePerFont)
{
    rv::text::TextRenderRequest request = previewMergeRequest(2);
    request.csvPath = RV_TEST_DATA("accents.csv").toStdString();
    // With one row per page, page 2 is row 2; the range ends there to fit this CSV.
    request.rowEnd = 2;
    const rv::text::TextRenderResult row2 = rv::text::renderText(fixture("greeting.svg"), request, false);
    ASSERT_TRUE(row2.ok) << row2.error;
    // The seven letters share one message that names the font, in place of a message each. They
    // are a remark and not an error: ok stays true and fatal false.
    EXPECT_EQ(row2.missingGlyphs,
        (std::vector<std::string> {"7 characters are not in HersheySans1: \u00EB \u011E \u00FC \u015F "
                                   "\u0141 \u00F3 \u017A"}));
    EXPECT_FALSE(row2.fatal);

    // Row 1 holds only letters the font has, so the list belongs to the row shown and not to the
    // whole CSV.
    request.previewPage = 1;
    EXPECT_TRUE(rv::text::renderText(fixture("greeting.svg"), request, false).missingGlyphs.empty());
}

TEST_F(TextRenderTest, MergeOnWithoutPreviewRendersTheFieldsAsText)
{
    rv::text::TextRenderRequest request = hersheyRequest();
    request.dataMergeEnabled = true;
    request.csvPath = csvPath();
    const std::string svg = fixture("greeting.svg");
    const rv::text::TextRenderResult result = rv::text::renderText(svg, request, false);
    ASSERT_TRUE(result.ok) << result.error;
    // The check still runs without preview, as merge is on; only the writing in of values is left
    // out.
    EXPECT_TRUE(result.mergePreflightRan);
    EXPECT_TRUE(result.glyphsPlaced);
    // Ann of Oslo is the first row, the likeliest one to slip in. A drawing that differs from hers
    // shows that the fields kept their braces.
    EXPECT_NE(drawing(result.svg),
        drawing(rv::text::renderText(greetingFor("Ann", "Oslo"), hersheyRequest(), false).svg));
}

TEST_F(TextRenderTest, MergeChecksRunOnlyWhenFieldsMayBeThere)
{
    // Merge off and no "{{": no check.
    rv::text::renderText(fixture("flow.svg"), hersheyRequest(), false);
    EXPECT_EQ(rv::text::mergePreflightCount(), 0);

    // Merge off with a field and signature fields allowed: checked, and the
    // fields that need no CSV are merged.
    const rv::text::TextRenderResult fields
        = rv::text::renderText(fixture("greeting.svg"), hersheyRequest(), false);
    EXPECT_EQ(rv::text::mergePreflightCount(), 1);
    EXPECT_TRUE(fields.mergePreflightRan);
    EXPECT_TRUE(fields.ok) << fields.error;

    rv::text::TextRenderRequest noSignatures = hersheyRequest();
    // With merge off, signature fields are the one reason left to look for fields. Forbidding them
    // skips the check although the document has "{{" in it, so the count stays at 1.
    noSignatures.signatureFieldsAllowed = false;
    rv::text::renderText(fixture("greeting.svg"), noSignatures, false);
    EXPECT_EQ(rv::text::mergePreflightCount(), 1);
}

TEST_F(TextRenderTest, ADocumentWithoutTextIsCheckedButNotRendered)
{
    rv::text::TextRenderRequest request = hersheyRequest();
    request.dataMergeEnabled = true;
    const std::string svg = fixture("shapes.svg");
    const rv::text::TextRenderResult result = rv::text::renderText(svg, request, false);
    // The check comes before the test for text, so its facts are filled in even here, while the
    // document passes through byte for byte.
    EXPECT_TRUE(result.mergePreflightRan);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.svg, svg);
    EXPECT_EQ(rv::text::renderCount(), 0);
}

TEST_F(TextRenderTest, RowsPerPageComeFromTheLargestRowOffset)
{
    const rv::text::TextRenderRequest request = previewMergeRequest(2);
    const rv::text::TextRenderResult result = rv::text::renderText(fixture("pair.svg"), request, false);
    ASSERT_TRUE(result.ok) << result.error;
    // The largest offset of 1 means that a page reads its own row and the next, so it takes 1 + 1
    // = 2 rows. Five rows give two full pages and the fifth row gets none. Page 2 starts at row 1
    // + 1 * 2 = 3.
    EXPECT_EQ(result.maxRowOffset, 1);
    EXPECT_EQ(result.rowsPerPage, 2);
    EXPECT_EQ(result.pageCount, 2);
    EXPECT_EQ(result.previewRow, 3);
}

TEST_F(TextRenderTest, PageFiguresOfTheRowRange)
{
    struct Case
    {
        int rowStart, rowEnd, rowsPerPage, requestedPage;
        int pageCount, previewPage, previewRow;
    };
    // Rows 3 to 10 are 8 rows, so 2 per page give 4 pages. Page 9 is pulled back to 4, whose first
    // row is 3 + 3 * 2 = 9; pages 0 and -3 become 1. With 3 per page only 2 full pages fit, and
    // page 2 starts at 3 + 3 = 6. A range that is reversed or shorter than one page still counts
    // as one page, starting at its first row.
    for (const Case &c : {Case {3, 10, 2, 1, 4, 1, 3}, Case {3, 10, 2, 9, 4, 4, 9},
             Case {3, 10, 2, 0, 4, 1, 3}, Case {3, 10, 2, -3, 4, 1, 3}, Case {3, 10, 3, 3, 2, 2, 6},
             Case {5, 4, 1, 2, 1, 1, 5}, Case {1, 1, 2, 1, 1, 1, 1}}) {
        SCOPED_TRACE(
            testing::Message() << "rows " << c.rowStart << "-" << c.rowEnd << " page " << c.requestedPage);
        rv::text::TextRenderRequest request = hersheyRequest();
        // Cached facts stand in for the check, so each case can set its rows per page without a
        // document to match. The count of zero after the loop confirms that no check ran.
        request.useCachedMergeFacts = true;
        request.cachedRowsPerPage = c.rowsPerPage;
        request.csvPath = csvPath();
        request.rowStart = c.rowStart;
        request.rowEnd = c.rowEnd;
        request.previewPage = c.requestedPage;
        const rv::text::TextRenderResult result = rv::text::renderText(fixture("flow.svg"), request, false);
        EXPECT_EQ(result.rowsPerPage, c.rowsPerPage);
        EXPECT_EQ(result.pageCount, c.pageCount);
        EXPECT_EQ(result.previewPage, c.previewPage);
        EXPECT_EQ(result.previewRow, c.previewRow);
    }
    EXPECT_EQ(rv::text::mergePreflightCount(), 0);
}

TEST_F(TextRenderTest, AFailedMergeReturnsTheInputUnrendered)
{
    const std::string svg = fixture("signed.svg");
    rv::test::MessageCapture capture;
    // Merge is off in this request, yet signature fields are allowed and so are still merged. The
    // glyph missing from the font makes that merge fail.
    const rv::text::TextRenderResult result = rv::text::renderText(svg, hersheyRequest(), false);
    EXPECT_TRUE(result.mergePreflightRan);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.glyphsPlaced);
    EXPECT_NE(result.error.find("{{sigalt}} needs an alternate signature glyph"), std::string::npos)
        << result.error;
    EXPECT_EQ(result.svg, svg);
    // The render must not start after a failed merge, or the caller would get a drawing with
    // half-filled fields instead of its own document.
    EXPECT_EQ(rv::text::renderCount(), 0);
    EXPECT_TRUE(capture.contains("rivvel.svg: Data merge failed: {{sigalt}} needs"));
}

TEST_F(TextRenderTest, AnUnreadableCsvIsReportedAndLogged)
{
    rv::text::TextRenderRequest request = hersheyRequest();
    request.dataMergeEnabled = true;
    request.previewMerge = true;
    request.csvPath = RV_TEST_DATA("missing.csv").toStdString();
    rv::test::MessageCapture capture;
    const rv::text::TextRenderResult result = rv::text::renderText(fixture("greeting.svg"), request, false);
    // A CSV that can't be read is no exception: the result carries the flag and a text for the
    // user, and the preview stays invalid.
    EXPECT_FALSE(result.csvValid);
    EXPECT_FALSE(result.csvProblem.empty());
    EXPECT_FALSE(result.csvPreviewValid);
    // One summary line gives path, columns and rows; the warnings follow on indented lines of
    // their own.
    EXPECT_TRUE(capture.contains("CSV preflight: csv_valid=false for path: "
        + QString::fromStdString(request.csvPath) + " columns: 0 rows: 0 warnings:"));
    EXPECT_TRUE(capture.contains("  preflight warning:"));
}

TEST_F(TextRenderTest, WithoutFontsRenderingThrows)
{
    resetBridge(QString());
    // The merge and check calls turn a missing engine into a failed record, but renderText lets
    // the exception out. Its callers must be ready to catch it.
    EXPECT_THROW(rv::text::renderText(fixture("flow.svg"), hersheyRequest(), false), std::runtime_error);
}

TEST_F(TextRenderTest, RenderOptionsFollowTheRequest)
{
    rv::text::TextRenderRequest request;
    request.fontSelection = "";
    request.seed = 77;
    request.flowStartWord = 12;
    request.signature = "M0 0L1 1";
    request.signatureAspect = 2.5;
    request.signatureFieldsAllowed = false;
    request.defectLeading = 1;
    request.defectScrunch = 6;
    // These options come from the request alone. engineRenderOptions, used further down, also
    // takes the two flags that belong to a single render.
    const text_engine::RenderOptions options = rv::text::makeRenderOptions(request);
    EXPECT_EQ(options.font_face, "PlumoSpeculation");
    EXPECT_EQ(options.rand_seed, 77);
    EXPECT_EQ(options.start_word, 12);
    EXPECT_EQ(options.user_signature, "M0 0L1 1");
    // The aspect of the signature goes to the engine as its width.
    EXPECT_EQ(options.signature_width, 2.5);
    EXPECT_FALSE(options.sig_enable);
    EXPECT_FALSE(options.distort_signature);
    EXPECT_EQ(options.leading_var, 1);
    EXPECT_EQ(options.scrunch, 6);

    struct Case
    {
        int renderMode;
        int scriptMode;
    };
    // The two sides number their modes differently: 0, 1 and 2 become 1, 2 and 0. Passing the
    // number straight through would be wrong for all three.
    for (const Case &c : {Case {0, 1}, Case {1, 2}, Case {2, 0}}) {
        request.renderMode = c.renderMode;
        EXPECT_EQ(rv::text::engineRenderOptions(request, false, false).script_mode, c.scriptMode)
            << "render mode " << c.renderMode;
    }
    // force_process needs both merge on in the request and the second argument true. The first two
    // calls each lack one of them, the third has both.
    request.dataMergeEnabled = false;
    EXPECT_FALSE(rv::text::engineRenderOptions(request, true, false).force_process);
    request.dataMergeEnabled = true;
    EXPECT_FALSE(rv::text::engineRenderOptions(request, false, false).force_process);
    EXPECT_TRUE(rv::text::engineRenderOptions(request, true, false).force_process);
    // The third argument only asks for metrics.
    EXPECT_TRUE(rv::text::engineRenderOptions(request, true, true).report_metrics);
}

TEST(FatalRenderError, NamesTheErrorsOrSaysTheRenderFailed)
{
    // Both codes are notices, so no message qualifies and the fixed text is used. The caller thus
    // has something to show even when the engine names no error.
    EXPECT_EQ(
        rv::text::fatalRenderError({{100, "notice", ""}, {300, "other", ""}}), "Text-engine render failed");
    // Codes 1 and 99 are errors and 150 is a notice, so "B" is left out and the others are joined
    // by a space in their order.
    EXPECT_EQ(rv::text::fatalRenderError({{1, "A", ""}, {150, "B", ""}, {99, "C", ""}}), "A C");
    EXPECT_EQ(rv::text::fatalRenderError({}), "Text-engine render failed");
}

}  // namespace
