// The merge calls: the warning-code rule, and real merges through the
// shared engine.
#include "BridgeFixture.h"

#include "text/TextMerge.h"

#include "rvtest/TestFiles.h"

namespace {

using text_engine::MergeResult;
using text_engine::RenderWarning;

// The two texts differ so that a test can tell from the outcome whether it got the input back or
// the merged document.
const std::string kInput = "<svg>input</svg>";
const std::string kMerged = "<svg>merged</svg>";

TEST(MergeOutcomeRule, WarningCodesDecideTheOutcome)
{
    using Rule = rv::text::MergeOutcome (*)(const std::string &, const MergeResult &);
    // Both rules share one signature, so a single table can drive them with made-up engine results
    // and no engine.
    const Rule csvRow = rv::text::csvRowMergeOutcome;
    const Rule fieldsOnly = rv::text::fieldMergeOutcome;
    struct Case
    {
        const char *name;
        Rule rule;
        std::vector<RenderWarning> warnings;
        bool ok;
        std::string error;
    };
    // In the row rule 11 and 12 are tolerated, while 0 and 100 are mere notices. An ordinary error
    // reports only the first message, but 21 and 22 push it aside: 5 "A", 21 "B", 22 "C" gives "B
    // C". The field rule tolerates no row code, so 12 counts as an error there, and it joins every
    // error message.
    const Case cases[] = {
        {"row: none", csvRow, {}, true, ""},
        {"row: tolerated only", csvRow, {{12, "short CSV", ""}}, true, ""},
        {"row: notices only", csvRow, {{0, "n", ""}, {100, "m", ""}}, true, ""},
        {"row: first error wins", csvRow, {{5, "A", ""}, {7, "B", ""}}, false, "A"},
        {"row: soft replace errors", csvRow, {{5, "A", ""}, {21, "B", ""}, {22, "C", ""}}, false, "B C"},
        {"row: tolerated beside an error", csvRow, {{11, "T", ""}, {40, "D", ""}}, false, "D"},
        {"fields: none", fieldsOnly, {}, true, ""},
        {"fields: notice", fieldsOnly, {{150, "B", ""}}, true, ""},
        {"fields: error and notice", fieldsOnly, {{3, "A", ""}, {150, "B", ""}}, false, "A"},
        {"fields: every error", fieldsOnly, {{3, "A", ""}, {12, "B", ""}, {25, "C", ""}}, false, "A B C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const rv::text::MergeOutcome outcome = c.rule(kInput, MergeResult {kMerged, c.warnings});
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.error, c.error);
        // The engine result holds merged text in every case, yet a failed outcome must carry the
        // input instead.
        EXPECT_EQ(outcome.svg, c.ok ? kMerged : kInput);
    }
}

using TextMergeTest = BridgeTest;

TEST_F(TextMergeTest, MergesOneRowOfTheCsv)
{
    const std::string svg = rv::test::readFileBytes(RV_TEST_DATA("greeting.svg")).toStdString();
    const std::string csv = RV_TEST_DATA("people.csv").toStdString();
    const rv::text::MergeOutcome row4
        = rv::text::mergeCsvRow(svg, csv, 4, true, rv::text::TextRenderRequest {});
    ASSERT_TRUE(row4.ok) << row4.error;
    // Rows count from 1 and leave out the header, so row 4 of Ann, Bob, Cid, Dee and Eve is Dee.
    EXPECT_NE(row4.svg.find("Dear Dee of Kiev"), std::string::npos) << row4.svg;

    // Too few rows is tolerated: the document stays as the engine left it.
    const rv::text::MergeOutcome beyond
        = rv::text::mergeCsvRow(svg, csv, 9, true, rv::text::TextRenderRequest {});
    EXPECT_TRUE(beyond.ok) << beyond.error;
    EXPECT_EQ(beyond.svg, svg);
}

TEST_F(TextMergeTest, ASignatureFieldTheFontCantDrawRefusesTheMerge)
{
    const std::string svg = rv::test::readFileBytes(RV_TEST_DATA("signed.svg")).toStdString();
    rv::text::TextRenderRequest request;
    request.fontSelection = "HersheySans1";
    // The call without a CSV and the row call with no CSV path must refuse the document in the
    // same way and hand it back unchanged.
    for (const rv::text::MergeOutcome &outcome :
        {rv::text::mergeWithoutCsv(svg, request), rv::text::mergeCsvRow(svg, "", 1, true, request)}) {
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.svg, svg);
        EXPECT_NE(outcome.error.find("{{sigalt}} needs an alternate signature glyph"), std::string::npos)
            << outcome.error;
    }
}

TEST_F(TextMergeTest, AnEngineThatCantBeHadIsAFailedMerge)
{
    // From here on the engine finds no font directories, so getting hold of it fails before any
    // merging.
    resetBridge(QString());
    const rv::text::MergeOutcome outcome = rv::text::mergeWithoutCsv(kInput, rv::text::TextRenderRequest {});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.svg, kInput);
    EXPECT_EQ(outcome.error, "No font directories found for text-engine");

    const rv::text::MergeOutcome row
        = rv::text::mergeCsvRow(kInput, "x.csv", 1, true, rv::text::TextRenderRequest {});
    // The error names the fonts and not x.csv, which shows that the engine is fetched before the
    // CSV matters. The failure arrives as an outcome, not as an exception.
    EXPECT_FALSE(row.ok);
    EXPECT_EQ(row.error, "No font directories found for text-engine");
}

}  // namespace
