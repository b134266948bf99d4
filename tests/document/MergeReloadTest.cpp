// Reading a merge batch's document again: every row keeps its seed and the
// page of the active row stays active.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "document/DocumentReload.h"
#include "rvtest/QtPrinters.h"

using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

using MergeReloadTest = TextDocumentFixture;

// Index 2 is row 3 in the range 1 to 4. Seeds and the document id are copied before the reload,
// since the pages may be replaced by it.
TEST_F(MergeReloadTest, RowsKeepTheirSeedsAndTheActiveRowStays)
{
    settings.setTextDataMergeEnabled(false);
    settings.setTextCsvFilePath(write("people.csv", csvRows(4)));
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(4);
    const QString letter = write("letter.txt", "Dear {{name}}\n");
    ASSERT_TRUE(converter.loadDocument(letter));
    settings.setTextDataMergeEnabled(true);
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.fileCount(), 4);
    converter.setActiveFileIndex(2);
    ASSERT_EQ(converter.activeFileIndex(), 2);
    std::vector<std::int32_t> seeds;
    for (const auto &page : converter.pages())
        seeds.push_back(page->randSeed);
    const QString docId = converter.pages()[2]->docId;

    // Same path and same field but other words, so the reload has new text to read while the row
    // groups stay as they were.
    rv::test::writeFileBytes(letter, "Hello {{name}}\n");
    QSignalSpy errors(&converter, &svgConverter::loadError);
    converter.reloadCurrentFile();
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.fileCount(), 4);
    EXPECT_EQ(converter.activeFileIndex(), 2);
    EXPECT_EQ(converter.pages()[2]->mergeRowNumber, 3);
    EXPECT_EQ(converter.pages()[2]->docId, docId);
    for (std::size_t i = 0; i < seeds.size(); ++i)
        EXPECT_EQ(converter.pages()[i]->randSeed, seeds[i]) << i;

    // Several entries are refused outside file batches.
    errors.clear();
    // A merge batch comes from one document, so a list of two entries doesn't fit it and must fail
    // with one message.
    EXPECT_FALSE(converter.documentReload().replace({{0, letter, false}, {1, letter, false}}).ok);
    EXPECT_EQ(
        errors.takeFirst().at(0).toString(), "The documents to reload do not match the pages that are open.");
}

// Applies the correction while row 2 is active. The request has to reach the three pages, but just
// the active one is redrawn at once; the others lose their cached drawing and are drawn when
// shown.
TEST_F(MergeReloadTest, The72DpiCorrectionEmptiesTheOtherRowsAndDrawsTheActiveOne)
{
    settings.setIllustratorDpiMode(0);
    settings.setTextDataMergeEnabled(false);
    settings.setTextCsvFilePath(write("people.csv", csvRows(3)));
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(3);
    // A pixel-sized root: 72 units are an inch once read as points.
    ASSERT_TRUE(converter.loadDocument(write("card.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 72 72\">"
        "<path d=\"M0 0 L72 72\" stroke=\"#000\"/><text x=\"5\" y=\"30\" "
        "font-size=\"8\">{{name}}</text></svg>")));
    settings.setTextDataMergeEnabled(true);
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.fileCount(), 3);
    converter.setActiveFileIndex(1);
    ASSERT_EQ(converter.activeFileIndex(), 1);
    ASSERT_EQ(converter.illustratorRescaleState(), 0);
    // Page 0 must hold a drawing here, or finding it empty after the correction would prove
    // nothing.
    ASSERT_NE(converter.pages()[0]->state, PageSnapshot::Empty) << "the first row was drawn";

    // An assertion failing inside the helper would end just the helper; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(applyRescaleExpectingOneToast(converter));
    ASSERT_EQ(converter.fileCount(), 3);
    EXPECT_EQ(converter.activeFileIndex(), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PageSnapshot &page = *converter.pages()[std::size_t(i)];
        EXPECT_TRUE(page.illustratorRescaleRequested);
        // Page 1 is the active one and has been redrawn, so it is left out of the checks for
        // emptiness.
        if (i != 1) {
            EXPECT_EQ(page.state, PageSnapshot::Empty);
            EXPECT_TRUE(page.cacheFilePath.isEmpty());
        }
    }

    // Shown again, another row is drawn corrected.
    converter.setActiveFileIndex(0);
    EXPECT_TRUE(converter.illustratorRescaleApplied());
    // A width of 72 at 72 units an inch is one inch, 25.4 mm; at the 96 of CSS pixels it would be
    // 19.05 mm.
    EXPECT_NEAR(converter.loadedFileWidth(), 25.4f, 0.01f);
}

}  // namespace
