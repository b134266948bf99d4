// Merge batches over the real text engine: building one page per row group
// from the open document, its refusals, rebuilding the pages for a new row
// range, and expanding a merged single page into a batch.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "PageStoreSupport.h"
#include "TextDocumentFixture.h"

#include "document/ControllerConcerns.h"
#include "document/DataMerge.h"
#include "document/MergeBatch.h"
#include "rvtest/QtPrinters.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Pages are made here in two ways: loadDocumentsFromMerge() builds the batch from the open
// document, and expand() turns a single merged page into one. collapse() is the way back to one
// page.
class MergeBatchTest : public TextDocumentFixture
{
protected:
    // Sets up the CSV, the row range and the document with merging off and turns it on last, so no
    // half-finished setup is merged. A negative csvRowCount leaves the CSV path as it was.
    void open(const QByteArray &text, int csvRowCount, int start, int end)
    {
        settings.setTextDataMergeEnabled(false);
        if (csvRowCount >= 0)
            settings.setTextCsvFilePath(write("people.csv", csvRows(csvRowCount)));
        settings.setTextDataRowStart(start);
        settings.setTextDataRowEnd(end);
        // A failed assertion ends open() but not the test that called it, and merging then stays
        // off.
        ASSERT_TRUE(converter.loadDocument(write("letter.txt", text)));
        settings.setTextDataMergeEnabled(true);
    }
    // The merge row of each page in page order; where a page covers several rows, this is the
    // first of them.
    std::vector<int> rows() const
    {
        std::vector<int> list;
        for (const auto &page : converter.pages())
            list.push_back(page->mergeRowNumber);
        return list;
    }
};

TEST_F(MergeBatchTest, MergeGivesOnePagePerRowWithTheFirstRendered)
{
    open("Dear {{name}}\n", 20, 1, 20);
    QSignalSpy errors(&converter, &svgConverter::loadError);

    converter.loadDocumentsFromMerge();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(converter.documentMode(), svgConverter::MergeBatch);
    ASSERT_EQ(converter.fileCount(), 20);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(rows().front(), 1);
    EXPECT_EQ(rows().back(), 20);
    EXPECT_EQ(converter.pages()[0]->state, PageSnapshot::Active);
    EXPECT_TRUE(converter.hasPlottableContent());
    EXPECT_FALSE(live.curves.empty()) << "page 0 is drawn";
    // Pages beyond the first get their row number at once but no drawing, so a batch of 20 costs
    // one rendering up front.
    for (std::size_t i = 1; i < converter.pages().size(); ++i)
        EXPECT_EQ(converter.pages()[i]->state, PageSnapshot::Empty) << i;
    EXPECT_FALSE(settings.textPreviewMerge()) << "the merge preview is put back";
    EXPECT_EQ(converter.displayRow(), 1);
}

// Nothing of the CSV reaches a document without fields: it stays one page,
// whatever the row range, with or without a CSV.
TEST_F(MergeBatchTest, WithoutFieldsTheDocumentStaysOnePage)
{
    // The pass without a CSV has to come first: open() doesn't clear the path, so after the pass
    // with four rows people.csv would still be selected.
    for (const int csvRows : {-1, 4}) {
        SCOPED_TRACE(csvRows);
        open("Plain words\n", csvRows, 1, 4);
        QSignalSpy errors(&converter, &svgConverter::loadError);
        converter.loadDocumentsFromMerge();
        ControllerConcerns::mergeBatch(converter).expand();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
        EXPECT_EQ(converter.fileCount(), 1);
        EXPECT_EQ(converter.mergeDocumentCount(), 1);
    }
}

// A refusal must raise exactly one error and leave mode and page count alone. The error column
// holds just the start of the message, since details may follow it.
TEST_F(MergeBatchTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char *name;
        QByteArray csv;  // empty: no CSV selected
        QString error;
    };
    const Case cases[] = {
        {"no CSV", {}, "No CSV file selected for data merge"},
        {"unusable CSV", "name\nAda\n", "CSV file problem"},
        {"no data rows", "name,n\n", "CSV file has no data rows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open("Dear {{name}}\n", -1, 1, 3);
        // Runs after open(), which got -1 and so left the path alone. The empty string deselects
        // the CSV explicitly.
        settings.setTextCsvFilePath(c.csv.isEmpty() ? QString() : write("data.csv", c.csv));
        // Attached after the setup, so errors raised while opening or choosing the CSV aren't
        // counted.
        QSignalSpy errors(&converter, &svgConverter::loadError);
        const int pages = converter.fileCount();

        converter.loadDocumentsFromMerge();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().first().toString().startsWith(c.error))
            << errors.first().first().toString().toStdString();
        EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
        EXPECT_EQ(converter.fileCount(), pages);
    }

    // A converter without a document fails earlier, on the missing text, whatever the CSV.
    svgConverter empty {&live};
    QSignalSpy errors(&empty, &svgConverter::loadError);
    empty.loadDocumentsFromMerge();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Current document has no text content to merge");
}

// The active page is followed by its row, not by its index. Row 5 sits at index 4 in the range 1
// to 10 and at index 3 once the range starts at 2, and the view must stay on it.
TEST_F(MergeBatchTest, ANewRowRangeRebuildsThePagesAroundTheActiveRow)
{
    open("Dear {{name}}\n", 12, 1, 10);
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.fileCount(), 10);
    converter.setActiveFileIndex(4);
    ASSERT_EQ(converter.displayRow(), 5);

    settings.setTextDataRowStart(2);
    converter.updatePageStateFromRowRange(2, 10);
    EXPECT_EQ(rows(), (std::vector<int> {2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(converter.activeFileIndex(), 3);
    EXPECT_EQ(converter.displayRow(), 5);
    EXPECT_EQ(converter.pages()[3]->state, PageSnapshot::Active);
    EXPECT_TRUE(converter.hasPlottableContent());

    const std::vector<int> before = rows();
    converter.updatePageStateFromRowRange(2, 10);
    EXPECT_EQ(rows(), before) << "an unchanged range rebuilds nothing";
}

TEST_F(MergeBatchTest, ExpandingMakesPagesForTheRowGroups)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        int csvRows, start, end;
        std::vector<int> firstRows;
        int pages, lastRow;
    };
    // {{name++1}} reads the row after the page's own, so a page uses two rows: 5 to 12 is eight
    // rows and four pages, the last starting at 11. In the second case the end of 100000 is cut to
    // the 300 rows of the CSV, then to 250 pages of one row.
    const Case cases[] = {
        {"two rows per page", "{{name}} and {{name++1}}\n", 20, 5, 12, {5, 7, 9, 11}, 4, 11},
        {"capped at 250 pages", "Dear {{name}}\n", 300, 1, 100000, {1, 2, 3}, 250, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.text, c.csvRows, c.start, c.end);
        ControllerConcerns::dataMerge(converter).ensurePreflight();
        // Turning the merge on already drew and expanded it; start again from one page.
        ControllerConcerns::mergeBatch(converter).collapse();
        ASSERT_EQ(converter.documentMode(), svgConverter::SingleFile);

        ControllerConcerns::mergeBatch(converter).expand();
        EXPECT_EQ(converter.documentMode(), svgConverter::MergeBatch);
        ASSERT_EQ(converter.fileCount(), c.pages);
        const std::vector<int> made = rows();
        // Compares just the leading rows, so the capped case needn't list 250 numbers. The page
        // count asserted above keeps the iterator inside the list.
        EXPECT_EQ(std::vector<int>(made.begin(), made.begin() + qsizetype(c.firstRows.size())), c.firstRows);
        EXPECT_EQ(made.back(), c.lastRow);
        const int active = converter.activeFileIndex();
        // Checked before the cast below, where -1 would become a huge index.
        ASSERT_GE(active, 0);
        EXPECT_EQ(converter.pages()[std::size_t(active)]->state, PageSnapshot::Active);

        ControllerConcerns::mergeBatch(converter).collapse();
        EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
        EXPECT_EQ(converter.fileCount(), 1);
        EXPECT_EQ(converter.activeFileIndex(), 0);
    }
}

TEST_F(MergeBatchTest, MergeSettingsReachTheBatch)
{
    open("Dear {{name}}\n", 6, 1, 6);
    converter.loadDocumentsFromMerge();
    ASSERT_EQ(converter.fileCount(), 6);
    // Going to page 1 and back draws it once and leaves it parked, which gives the preview change
    // below something to drop.
    converter.setActiveFileIndex(1);
    converter.setActiveFileIndex(0);
    ASSERT_EQ(converter.pages()[1]->state, PageSnapshot::Parked);

    settings.setTextPreviewMerge(true);
    EXPECT_EQ(converter.pages()[1]->state, PageSnapshot::Empty) << "a preview change drops parked pages";
    EXPECT_TRUE(converter.pages()[1]->cacheFilePath.isEmpty());

    QSignalSpy csvPath(&converter, &svgConverter::templateCsvPathChanged);
    settings.setTextCsvFilePath(write("other.csv", csvRows(3)));
    EXPECT_EQ(csvPath.size(), 1);
    EXPECT_FALSE(converter.preflightHasRun()) << "a new CSV path forgets the facts";

    // Leaving the batch keeps the document's identity: it is the same document shown as one page,
    // not a new load.
    const QString docId = converter.currentDocId();
    settings.setTextDataMergeEnabled(false);
    EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile);
    EXPECT_EQ(converter.currentDocId(), docId);
}

TEST_F(MergeBatchTest, RerollsDrawNewSeeds)
{
    open("Dear {{name}}\n", 3, 1, 3);
    converter.loadDocumentsFromMerge();
    const PageSnapshot &active = *converter.pages()[0];
    // Copied by value, because the page behind the reference gets a new seed below.
    const std::int32_t seed = active.randSeed;
    const std::int32_t token = PageStoreProbe::rerollToken(converter);

    converter.rerollCurrentSeed();
    EXPECT_NE(converter.pages()[0]->randSeed, seed);
    // Rerolling one page keeps the converter's token, while rerolling all of them replaces it and
    // the active page must carry the new one.
    EXPECT_EQ(converter.pages()[0]->seedValidationToken, token);
    EXPECT_TRUE(converter.pages()[0]->changed);
    EXPECT_TRUE(converter.hasPlottableContent());

    converter.rerollAllSeeds();
    EXPECT_NE(PageStoreProbe::rerollToken(converter), token);
    EXPECT_EQ(converter.pages()[0]->seedValidationToken, PageStoreProbe::rerollToken(converter));
}

}  // namespace
