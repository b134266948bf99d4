// Reading a merge batch's document again: every row keeps its seed and the
// page of the active row stays active.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "rvtest/QtPrinters.h"

namespace {

using MergeReloadTest = TextDocumentFixture;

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
    EXPECT_FALSE(converter.replaceDocuments({{0, letter, false}, {1, letter, false}}).ok);
    EXPECT_EQ(
        errors.takeFirst().at(0).toString(), "The documents to reload do not match the pages that are open.");
}

}  // namespace
