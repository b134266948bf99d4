// A merged text document over the real text engine: each row resolves to
// its own text and is kept for reuse, the unmerged preview shows the
// template, a render's merge facts reach the step size and the CSV preview,
// a merged render expands into a batch, and a stale page is drawn again in
// place.
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "document/ContentResolution.h"
#include "document/ControllerConcerns.h"
#include "document/GenerationGuard.h"
#include "document/MergeBatch.h"

#include "document/TextDocumentRender.h"
#include "rvtest/QtPrinters.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::ResolvedContent;
using rv::document::svgConverter;

namespace {

// Joins the runs of a paragraph without a gap and ends each paragraph with a newline, the last one
// too. Searches such as "Dear Person1" then work even where the fixed text and the merged value
// sit in separate runs.
std::string plainText(const rv::text::TextContent &content)
{
    std::string text;
    for (const rv::text::TextParagraph &paragraph : content.paragraphs) {
        for (const rv::text::TextRun &run : paragraph.runs)
            text += run.text;
        text += '\n';
    }
    return text;
}

class ResolvedContentTest : public TextDocumentFixture
{
protected:
    // Opens the text unmerged, then turns the merge on with the given preview.
    void open(const QByteArray &text, int rowCount, bool preview)
    {
        // Off during the load, so that the document opens as a single text page. The tests decide
        // for themselves when the merge takes effect.
        settings.setTextDataMergeEnabled(false);
        settings.setTextPreviewMerge(preview);
        settings.setTextCsvFilePath(write("people.csv", csvRows(rowCount)));
        settings.setTextDataRowStart(1);
        settings.setTextDataRowEnd(rowCount);
        // A failed ASSERT leaves just this helper, and it is allowed here because the helper
        // returns void.
        ASSERT_TRUE(converter.loadDocument(write("letter.txt", text)));
        settings.setTextDataMergeEnabled(true);
    }
    // Fetched anew on each call, since a redraw can put a new record in the page's place.
    const PageSnapshot &active() const
    {
        return *converter.pages()[std::size_t(converter.activeFileIndex())];
    }
};

TEST_F(ResolvedContentTest, EachRowResolvesToItsOwnTextAndIsKept)
{
    open("Dear {{name}}\n", 6, true);
    // Each document uses one row here, so six rows give six pages, page 0 holding row 1.
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.fileCount(), 6);
    EXPECT_EQ(converter.generationGuard().state().lastTextContentSource, 1) << "drawn from resolved content";
    EXPECT_TRUE(active().resolved);
    // The store is keyed by document and row, and rows count from 1: {0, 1} is the first row of
    // document 0, and page index 3 below belongs to {0, 4}.
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 1}));
    const std::string pageZero = ControllerConcerns::textRender(converter).lastEngineOutput();

    converter.setActiveFileIndex(3);
    EXPECT_TRUE(active().resolved);
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 4}));
    EXPECT_NE(ControllerConcerns::textRender(converter).lastEngineOutput(), pageZero) << "row 4 is not row 1";

    // Both rows were already resolved when their pages were drawn, so these calls are answered
    // from the store, which the frozen flag reports.
    const ResolvedContent first = converter.contentResolution().resolve(0, 1, 0);
    const ResolvedContent fourth = converter.contentResolution().resolve(0, 4, 0);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(fourth.ok);
    EXPECT_TRUE(first.frozen) << "taken from the store";
    EXPECT_FALSE(first.ephemeral);
    EXPECT_NE(plainText(first.content).find("Dear Person1"), std::string::npos) << plainText(first.content);
    EXPECT_NE(plainText(fourth.content).find("Dear Person4"), std::string::npos) << plainText(fourth.content);

    // A reroll drops the shown row's kept text, which the render makes again.
    const std::int32_t seed = active().randSeed;
    converter.rerollCurrentSeed();
    EXPECT_NE(active().randSeed, seed);
    // Present again because the reroll redraws the shown page and thereby resolves row 4 once
    // more.
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 4}));
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 1}))
        << "only the active row is dropped";
    // Drops the kept texts of all rows but redraws the shown page alone. Row 1 therefore stays
    // absent until something resolves it again.
    converter.rerollAllSeeds();
    EXPECT_FALSE(converter.contentResolution().resolvedTexts().contains({0, 1})) << "every kept text goes";
    EXPECT_TRUE(converter.contentResolution().resolvedTexts().contains({0, 4}))
        << "the shown row is made again";
}

TEST_F(ResolvedContentTest, AChangedCsvIsResolvedAnewNotTakenFromTheStore)
{
    open("Dear {{name}}\n", 3, true);
    // Puts row 2 into the store as Person2. Without this first call the test could not tell a
    // fresh resolve from a reused one.
    ASSERT_NE(
        plainText(converter.contentResolution().resolve(0, 2, 0).content).find("Person2"), std::string::npos);

    // The key {0, 2} stays the same and nothing clears the store by hand, so the changed CSV alone
    // has to make the kept text unusable. Row 2 of the new file is Grace.
    settings.setTextCsvFilePath(write("other.csv", "name,n\nAda,1\nGrace,2\n"));
    const ResolvedContent again = converter.contentResolution().resolve(0, 2, 0);
    ASSERT_TRUE(again.ok);
    EXPECT_NE(plainText(again.content).find("Dear Grace"), std::string::npos) << plainText(again.content);
}

TEST_F(ResolvedContentTest, WhatTheRenderIsDrawnFrom)
{
    struct Case
    {
        const char *name;
        bool merge, preview;
        int source;
        const char *shows;
    };
    // Source 1 stands for resolved content and 2 for the template. With the merge off, the text
    // still goes through resolution but has nothing filled in, so {{name}} shows although the
    // source is 1.
    const Case cases[] = {
        {"merge on, preview off: the template", true, false, 2, "{{name}}"},
        {"merge on, preview on: row 2", true, true, 1, "Person2"},
        {"merge off: the text as typed, resolved", false, false, 1, "{{name}}"},
    };
    open("Dear {{name}}\n", 3, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setTextDataMergeEnabled(c.merge);
        settings.setTextPreviewMerge(c.preview);
        // Starts as true, so the check below also proves that the call sets it. The "fallback"
        // text must not come back in any of the cases.
        bool failed = true;
        const std::string svg = converter.contentResolution().svgForRender(0, 2, "fallback", &failed);
        EXPECT_FALSE(failed);
        EXPECT_EQ(converter.generationGuard().state().lastTextContentSource, c.source);
        EXPECT_NE(svg.find(c.shows), std::string::npos) << svg;
    }
}

TEST_F(ResolvedContentTest, AMissingTemplateIsRebuiltFromTheSourceOrReported)
{
    open("Dear {{name}}\n", 3, true);
    // Keeps no template at all, so the resolve below has to build it again from the source file.
    converter.contentResolution().templates().pruneTo({});
    const ResolvedContent rebuilt = converter.contentResolution().resolve(0, 1, 0);
    EXPECT_TRUE(rebuilt.ok) << rebuilt.error.toStdString();

    // Pruned a second time because the successful resolve has just brought the template back. With
    // it in place, the missing file would go unnoticed.
    converter.contentResolution().templates().pruneTo({});
    ASSERT_TRUE(QFile::remove(converter.inputFile()));
    const ResolvedContent missing = converter.contentResolution().resolve(0, 1, 0);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "template content unavailable for 0");
}

TEST_F(ResolvedContentTest, ARenderSetsTheStepSizeAndTheCsvPreview)
{
    // {{name++1}} takes the name from the following row, so a single document uses two rows and
    // the step becomes 2.
    open("{{name}} and {{name++1}}\n", 20, true);
    QSignalSpy preview(&converter, &svgConverter::csvPreviewDataChanged);
    converter.onRenderOptionsChanged();

    EXPECT_EQ(converter.stepSize(), 2) << "two rows per document";
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_EQ(converter.csvPreviewColumns(), QStringList({"name", "n"}));
    // Counts the rows of the CSV, not the ten documents they would make.
    EXPECT_EQ(converter.csvPreviewTotalRows(), 20);
}

TEST_F(ResolvedContentTest, AMergedRenderExpandsIntoABatch)
{
    open("{{name}} and {{name++1}}\n", 8, true);
    settings.setTextDataRowEnd(8);
    // Back to a single page first, so that the batch seen below can only come from the render.
    ControllerConcerns::mergeBatch(converter).collapse();
    ASSERT_EQ(converter.documentMode(), svgConverter::SingleFile);

    converter.onRenderOptionsChanged();
    EXPECT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    // Eight rows at two per document make four pages, starting at rows 1, 3, 5 and 7. The page at
    // index 3 therefore starts at 1 + 3 * 2 = 7.
    ASSERT_EQ(converter.fileCount(), 4);
    EXPECT_EQ(converter.pages()[3]->mergeRowNumber, 7);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(active().state, PageSnapshot::Active);
}

TEST_F(ResolvedContentTest, AStaleTextPageIsLoadedAgainInPlaceKeepingItsIdentity)
{
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Words on a page")));
    const int contextId = active().contextId;
    // Kept for its address alone. The load replaces the record, so this pointer must not be read
    // through afterwards.
    const PageSnapshot *before = &active();
    const QString output = converter.outputFile();
    converter.insertPlaceholderSnapshot(1);
    converter.setActiveFileIndex(1);
    // Changed while the text page is parked, so the switch back finds a digest that no longer
    // matches and loads the page again.
    settings.setTextLetterSpacing(180);

    converter.setActiveFileIndex(0);
    EXPECT_NE(&active(), before) << "a new record from the load";
    // What refers to the page by its context id, or by the output file checked below, has to
    // survive the replacement of the record.
    EXPECT_EQ(active().contextId, contextId);
    EXPECT_EQ(active().contentDigest, converter.contentDigestFor(converter.currentDocId()));
    EXPECT_EQ(active().state, PageSnapshot::Active);
    EXPECT_EQ(converter.outputFile(), output);
    EXPECT_FALSE(live.curves.empty());
}

TEST_F(ResolvedContentTest, GenerationDrawsAnUnmergedPreviewMergedFirst)
{
    // With the preview off, the batch is drawn from the template, so the page on screen still
    // shows {{name}}.
    open("Dear {{name}}\n", 3, false);
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.generationGuard().state().lastTextContentSource, 2)
        << "the preview shows the template";
    ASSERT_FALSE(active().resolved);
    const int contextId = active().contextId;

    // Admitting the generation first redraws the page with its row's data. Without that step the
    // placeholder itself would go into the output.
    EXPECT_TRUE(converter.generationGuard().admit());
    EXPECT_TRUE(active().resolved) << "drawn again from the resolved row";
    EXPECT_EQ(converter.generationGuard().state().lastTextContentSource, 1);
    EXPECT_EQ(active().contextId, contextId);
    EXPECT_FALSE(converter.generationGuard().state().mergeErrorStored);
}

TEST_F(ResolvedContentTest, AFatalMergeBecomesTheStoredMergeError)
{
    open("Dear {{name}}\n", 3, true);
    // The path is switched after the document has opened, so the missing file is met by the
    // resolve and not by the load.
    settings.setTextCsvFilePath(folder.filePath("gone.csv"));
    QSignalSpy blocking(&converter, &svgConverter::blockingErrorChanged);

    const ResolvedContent failed = converter.contentResolution().resolve(0, 2, 0);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.fatal);
    EXPECT_TRUE(failed.error.startsWith("merge failed: ")) << failed.error.toStdString();
    // 14 is the length of "merge failed: ", and the reason behind it is cut to at most 49
    // characters, so the message has 63 at most.
    EXPECT_LE(failed.error.size(), 14 + 49);
    EXPECT_TRUE(converter.generationGuard().state().mergeErrorStored);
    EXPECT_EQ(converter.generationGuard().state().mergeErrorMessage, failed.error);
    EXPECT_FALSE(blocking.isEmpty());
    // A failure must not enter the store, or a later resolve of row 2 could be answered with it.
    EXPECT_FALSE(converter.contentResolution().resolvedTexts().contains({0, 2})) << "nothing kept";
}

}  // namespace
