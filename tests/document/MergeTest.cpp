// The CSV data merge over the real text engine: the one-shot preflight for
// the interface, the cached preflight facts and when they go stale, and the
// reactions to what a render reports.
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "MergeProbe.h"
#include "TextDocumentFixture.h"

#include "document/ControllerConcerns.h"
#include "document/DataMerge.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "text/SharedEngine.h"
#include "text/TextRenderRequest.h"

using rv::document::CachedMergeFacts;
using rv::document::ControllerConcerns;
using rv::document::DataMerge;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// The fixture behind these tests opens a letter with a single merge field. It leaves the merge
// switched off, so that each test decides when the facts are first worked out.
class MergeTest : public TextDocumentFixture
{
protected:
    void openLetter()
    {
        // The switch goes off before the load, so opening the letter does not yet start a merge.
        // Tests that want the cached facts set a CSV path first and turn the merge on afterwards.
        settings.setTextDataMergeEnabled(false);
        ASSERT_TRUE(converter.loadDocument(write("letter.txt", "Dear {{name}}\n")));
    }
};

TEST_F(MergeTest, PreflightMergeAnswersTheFactsOrOneError)
{
    // With neither a document nor a CSV, the document error is the one given. The CSV error shows
    // up only once the letter is open, so the checks run in that order and a single error is
    // answered at a time.
    EXPECT_EQ(converter.preflightMerge(),
        (QVariantMap {{"error", "Current document has no text content to merge"}}));

    openLetter();
    EXPECT_EQ(converter.preflightMerge(), (QVariantMap {{"error", "No CSV file selected"}}));

    settings.setTextCsvFilePath(write("people.csv", "name,city\nAda,Rome\nBob,Oslo\n"));
    QVariantMap answer = converter.preflightMerge();
    // QVariantMap sorts its keys, so the expected list is alphabetical whatever order the answer
    // was filled in.
    EXPECT_EQ(
        answer.keys(), (QStringList {"csvValid", "fieldNames", "hasFields", "missingFields", "rowCount"}));
    EXPECT_EQ(answer["hasFields"], true);
    EXPECT_EQ(answer["rowCount"], 2);
    EXPECT_EQ(answer["csvValid"], true);
    // The CSV also has a city column, but the field names come from the letter's text, which uses
    // just name.
    EXPECT_EQ(answer["fieldNames"].toStringList(), QStringList {"name"});
    EXPECT_TRUE(answer["missingFields"].toStringList().isEmpty());

    // This CSV is sound but has no name column. A missing column is reported as data in a full
    // answer, not through the error key.
    settings.setTextCsvFilePath(write("places.csv", "city,zip\nRome,00100\n"));
    answer = converter.preflightMerge();
    EXPECT_EQ(answer.size(), 5) << "missing fields still answer every key";
    EXPECT_EQ(answer["missingFields"].toStringList(), QStringList {"name"});
    // The two answers above counted 2 rows and 1 row, so a preflight that stored its result would
    // show a count other than 0 here.
    EXPECT_EQ(converter.preflightCsvRowCount(), 0) << "the one-shot preflight stores nothing";
    EXPECT_TRUE(converter.preflightMissingFields().isEmpty());
}

// Follows the cached facts through their whole life: worked out, reused, outdated by a change of
// the CSV on disk, worked out again, and dropped by a reset.
TEST_F(MergeTest, PreflightFactsStayCurrentUntilTheirInputsChange)
{
    openLetter();
    const QString csv = write("people.csv", "name,n\nAda,1\nBob,2\n");
    settings.setTextCsvFilePath(csv);
    QSignalSpy changed(&converter, &svgConverter::preflightResultChanged);
    // Turning the merge on draws the text again, which works the facts out.
    settings.setTextDataMergeEnabled(true);

    ControllerConcerns::dataMerge(converter).ensurePreflight();
    ASSERT_TRUE(converter.preflightHasRun());
    EXPECT_EQ(converter.preflightFieldNames(), QStringList {"name"});
    EXPECT_EQ(converter.preflightCsvRowCount(), 2);
    EXPECT_EQ(converter.mergeRows().facts().csvHash.size(), 8);
    // Only a lower bound is checked, because both the redraw and the explicit call may report a
    // result.
    EXPECT_GE(changed.size(), 1);
    const std::optional<CachedMergeFacts> cached = converter.mergeRows().cachedFacts();
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->needsMerge);
    // The letter reads no row beyond the current one, so one document uses one row.
    EXPECT_EQ(cached->rowsPerDocument, 1);

    // The engine's count is shared and may already be above zero, so the test compares with a
    // reading taken here and not with a fixed number.
    const int runs = rv::text::mergePreflightCount();
    ControllerConcerns::dataMerge(converter).ensurePreflight();
    EXPECT_EQ(rv::text::mergePreflightCount(), runs) << "current facts are not worked out again";

    // The path stays the same while the contents grow by one row. A cache keyed on the path alone
    // would go on answering 2 rows.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("Cy,3\n");
    // Closing flushes QFile's buffer. Without it the new row might not be on disk yet, and the
    // size would look unchanged.
    file.close();
    EXPECT_FALSE(converter.mergeRows().cachedFacts().has_value()) << "the CSV's size is part of the key";
    ControllerConcerns::dataMerge(converter).ensurePreflight();
    EXPECT_GT(rv::text::mergePreflightCount(), runs);
    EXPECT_EQ(converter.preflightCsvRowCount(), 3);
    EXPECT_TRUE(converter.mergeRows().cachedFacts().has_value());

    // Turning the merge off makes the next settings apply a reset: the result flag and the cached
    // facts both go, though the letter and the CSV path are still there.
    settings.setTextDataMergeEnabled(false);
    converter.endFlowModeSettingsApply();
    EXPECT_FALSE(converter.preflightHasRun());
    EXPECT_FALSE(converter.mergeRows().cachedFacts().has_value()) << "a reset forgets the facts";
}

// With no document there is no text to search for signature fields, so the flag is answered as
// true. The preflight still counts as not run, so code that reads the flag must not take it as a
// sign that the row count or field names are current.
TEST_F(MergeTest, WithoutASourceThePreflightAssumesSignatureFields)
{
    settings.setTextDataMergeEnabled(true);
    ControllerConcerns::dataMerge(converter).ensurePreflight();
    EXPECT_TRUE(converter.mergeRows().facts().usesSignatureTokens);
    EXPECT_FALSE(converter.preflightHasRun()) << "the other facts keep their values";
}

TEST_F(MergeTest, ClearCsvForgetsTheFileAndItsFacts)
{
    openLetter();
    settings.setTextCsvFilePath(write("people.csv", "name,n\nAda,1\n"));
    settings.setTextDataMergeEnabled(true);
    ControllerConcerns::dataMerge(converter).ensurePreflight();
    // The facts must exist first; otherwise the empty values below would prove nothing about
    // clearCsv.
    ASSERT_TRUE(converter.preflightHasRun());

    converter.clearCsv();
    EXPECT_TRUE(settings.textCsvFilePath().isEmpty());
    EXPECT_FALSE(converter.preflightHasRun());
    EXPECT_TRUE(converter.mergeRows().facts().csvHash.isEmpty());
    EXPECT_TRUE(converter.preflightFieldNames().isEmpty());
}

// Pages written to a cache file hold text merged from the old rows, so a new CSV hash makes them
// stale. That holds for a merge batch only; the loop runs a single file as the counterexample.
TEST_F(MergeTest, ACsvChangeEmptiesParkedMergePages)
{
    settings.setTextDataMergeEnabled(true);
    MergeProbe::setFacts(converter, {true, 5, 0});
    // The stored hash has to differ from the one passed in below, so the call sees a real change.
    MergeProbe::preflight(converter).csvHash = "11111111";
    const QString cacheFile = write("page1.snap", "parked");
    for (const svgConverter::DocumentMode mode : {svgConverter::SingleFile, svgConverter::MergeBatch}) {
        SCOPED_TRACE(mode);
        MergeProbe::setMode(converter, mode);
        // This reference is used after a second page is added, which works only because a page
        // keeps its address when the list grows.
        PageSnapshot &active = MergeProbe::addPage(converter, 1, PageSnapshot::Active);
        PageSnapshot &parked = MergeProbe::addPage(converter, 2, PageSnapshot::Parked);
        parked.cacheFilePath = cacheFile;

        converter.invalidateMergeCachesOnCsvChange("22222222");
        const bool merge = mode == svgConverter::MergeBatch;
        // In a merge batch the parked page becomes Empty and loses its cache path. In single-file
        // mode it stays Parked and keeps the path.
        EXPECT_EQ(parked.state, merge ? PageSnapshot::Empty : PageSnapshot::Parked);
        EXPECT_EQ(parked.cacheFilePath.isEmpty(), merge);
        EXPECT_EQ(active.state, PageSnapshot::Active);
        // The path is let go before the store is emptied, so clearing the store has no link to the
        // cache file, which the next round names again.
        parked.cacheFilePath.clear();
        converter.clearDocumentStore();
    }
}

// Feeds a hand-made render result to each method that reads one, without drawing anything. The
// same result serves the facts, the step size and the preview.
TEST_F(MergeTest, RenderResultsFeedTheFactsStepAndPreview)
{
    settings.setTextDataMergeEnabled(true);
    rv::text::TextRenderResult result;
    result.mergePreflightRan = true;
    result.fieldNames = {"name", "city"};
    result.missingFields = {"city"};
    // The offset of 1 and the 3 rows per page below lead to different step sizes, so the test can
    // tell which of them was used.
    result.maxRowOffset = 1;
    result.csvColumns = {"name"};
    result.csvRowCount = 4;
    result.csvValid = false;
    result.csvProblem = "Bad quote. On row 2.";
    result.csvContentHash = "abcdef01";
    result.rowsPerPage = 3;
    result.csvPreviewHeader = {"name"};
    result.csvPreviewRows = {{"Ada"}, {"Bob"}};
    result.csvPreviewRowCount = 4;
    result.csvPreviewFirstRow = 2;
    result.csvPreviewProblem = "cannot read row 9";
    QSignalSpy preflight(&converter, &svgConverter::preflightResultChanged);
    QSignalSpy preview(&converter, &svgConverter::csvPreviewDataChanged);
    rv::test::MessageCapture log;

    // With false as the last argument the result replaces all the facts, the field names included.
    // The path is used for the log line about the invalid CSV.
    ControllerConcerns::dataMerge(converter).takeRenderFacts(result, "/data/people.csv", false);
    EXPECT_EQ(preflight.size(), 1);
    EXPECT_EQ(converter.preflightFieldNames(), (QStringList {"name", "city"}));
    EXPECT_EQ(converter.preflightMissingFieldsMessage(), "Data merge error: CSV file missing column: city");
    EXPECT_EQ(converter.preflightCsvErrorSummary(), "Bad quote.");
    EXPECT_EQ(converter.mergeRows().facts().csvHash, "abcdef01");
    EXPECT_TRUE(converter.preflightHasRun());
    EXPECT_TRUE(log.contains("CSV preflight failed for file: /data/people.csv"));

    // The field list is emptied so that overwriting would be noticed. With true as the last
    // argument the two names from the first call must survive.
    result.fieldNames = {};
    ControllerConcerns::dataMerge(converter).takeRenderFacts(result, {}, true);
    EXPECT_EQ(converter.preflightFieldNames().size(), 2) << "field facts of the text path are kept";

    // With false the step is the result's rowsPerPage, 3. With true it comes from the furthest row
    // offset, 1 + 1 = 2, because offsets count from the current row.
    converter.setStepSizeFromRender(result, false);
    EXPECT_EQ(converter.stepSize(), 3);
    converter.setStepSizeFromRender(result, true);
    EXPECT_EQ(converter.stepSize(), 2) << "the preflight's offset plus one";

    // With false the preview is ignored: no signal is sent, even though the result carries preview
    // rows.
    ControllerConcerns::dataMerge(converter).takeCsvPreview(result, false);
    EXPECT_EQ(preview.size(), 0);
    ControllerConcerns::dataMerge(converter).takeCsvPreview(result, true);
    EXPECT_EQ(preview.size(), 1);
    EXPECT_EQ(converter.csvPreviewColumns(), QStringList {"name"});
    EXPECT_EQ(converter.csvPreviewRows(), (QVariantList {QStringList {"Ada"}, QStringList {"Bob"}}));
    EXPECT_EQ(converter.csvPreviewTotalRows(), 4);
    EXPECT_EQ(converter.csvPreviewFirstRowIndex(), 2);
    // A preview problem is logged but does not discard the rows that were read; the checks above
    // still find both.
    EXPECT_TRUE(log.contains("CSV readCsvRange error: cannot read row 9"));
}

TEST_F(MergeTest, TruncationIsToldOncePerRunAndFatalWarningsAreLogged)
{
    QSignalSpy toast(&converter, &svgConverter::requestToast);
    rv::text::TextRenderResult truncated;
    // The three codes take different paths: 201 stands for truncated text and leads to the toast,
    // 5 is logged as fatal, and 150 does neither.
    truncated.warnings = {{201, "cut", ""}, {5, "font missing", ""}, {150, "notice", ""}};
    const rv::text::TextRenderResult whole;
    // The second truncated result is silent because the first was already told. The whole result
    // ends that run, so the last one is told again: two toasts from four calls.
    for (const rv::text::TextRenderResult *result :
        std::initializer_list<const rv::text::TextRenderResult *> {
            &truncated, &truncated, &whole, &truncated})
        ControllerConcerns::dataMerge(converter).noteTruncation(*result);
    ASSERT_EQ(toast.size(), 2);
    EXPECT_EQ(toast.first().first().toString(),
        "Text is too long to fit the area even at the smallest size; some text was truncated.");

    rv::test::MessageCapture log;
    DataMerge::logFatalWarnings("renderFromSvg", truncated);
    EXPECT_EQ(
        log.messages(), QStringList {"renderFromSvg: text engine reported a fatal warning: font missing"});

    QSignalSpy scale(&converter, &svgConverter::textOverflowScaleChanged);
    rv::text::TextRenderResult shrunk;
    shrunk.scale = 0.5;
    converter.updateTextOverflowScale(shrunk);
    converter.updateTextOverflowScale(shrunk);
    // The second call brings the same scale of 0.5, so it sends no signal.
    EXPECT_EQ(scale.size(), 1);
    EXPECT_DOUBLE_EQ(live.textOverflowScale, 0.5);
}

}  // namespace
