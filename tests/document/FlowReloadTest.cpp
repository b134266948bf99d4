// Reading flowed documents again from disk: the text is new, the seeds and the
// reader's place are the former ones; and flowed text cached from a source
// that was replaced is not used again.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "TextDocumentFixture.h"
#include "document/ControllerConcerns.h"
#include "document/DocumentReload.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "rvtest/QtPrinters.h"
#include "text/TextSeeds.h"

using rv::document::ControllerConcerns;
using rv::document::FlowDocumentEntry;
using rv::document::svgConverter;

namespace {

// n words of one paragraph, the first one given.
QByteArray paragraphWords(int n, const QByteArray &first = "amber")
{
    // Word i is pool[i % 8] except for the first, so n = 3 gives "amber basil cedar" and a
    // newline. Two texts of equal n that differ in the given word share the rest, word for word.
    static const char *const pool[]
        = {"amber", "basil", "cedar", "delta", "ember", "fjord", "grove", "heron"};
    QByteArray text = first;
    for (int i = 1; i < n; ++i)
        text += QByteArray(" ") + pool[i % 8];
    return text + '\n';
}

class FlowReloadTest : public TextDocumentFixture
{
protected:
    // The base fixture is set up first; the small page then makes 300 words run over several
    // pages, which the navigation below depends on.
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        // A small page holds a few dozen words.
        settings.setPaperX(100.0f);
        settings.setPaperY(70.0f);
        settings.setTextOverflow(4);
    }
    // The reference points into the live table, so values needed after a reload are copied out of
    // it beforehand.
    const FlowDocumentEntry &document(int doc = 0) const
    {
        return converter.flowMatrix().documents()[std::size_t(doc)];
    }
    // A copy by value, in table order, which can be held across a reload and compared with the
    // seeds found afterwards.
    std::vector<std::int32_t> documentSeeds() const
    {
        std::vector<std::int32_t> seeds;
        for (const FlowDocumentEntry &entry : converter.flowMatrix().documents())
            seeds.push_back(entry.seed);
        return seeds;
    }
    // The pagination may have no text for a document and then returns null. An empty string in its
    // place makes a search fail the test instead of crashing it.
    std::string flowText(int doc)
    {
        const std::string *text = ControllerConcerns::flowPagination(converter).documentText(doc);
        return text ? *text : std::string();
    }
};

TEST_F(FlowReloadTest, AFlowDocumentIsReadAgainAtTheSamePlaceWithTheSameSeed)
{
    const QString path = write("text.txt", paragraphWords(300));
    ASSERT_TRUE(converter.loadDocument(path));
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    // A seed of the user's own, which a fresh open would not draw again.
    converter.rerollCurrentSeed();
    // A load may stop before the whole text is laid out. Each turn passes the page count reached
    // so far, and a false result ends the test, so a failed render can't loop forever.
    while (!document().complete)
        ASSERT_TRUE(
            ControllerConcerns::flowPagination(converter).renderDocumentPages(0, document().pageCount, 99));
    // At least five pages are needed: the reader goes to page index 3, and one more page must
    // follow it.
    ASSERT_GT(document().pageCount, 4);
    converter.flowMatrix().navGoTo(0, 3);
    ASSERT_EQ(converter.activeFileIndex(), 3);
    // Start word, seed and document id are copied now, because the reload may replace the pages
    // and entries they come from.
    const int readingWord = converter.pages()[3]->flowStartWord;
    const std::int32_t seed = document().seed;
    const QString docId = converter.currentDocId();

    // The new text has the same number of words and differs in the first one, so word numbers mean
    // the same place in both texts while "zebra" proves that the file was read again.
    rv::test::writeFileBytes(path, paragraphWords(300, "zebra"));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    converter.reloadCurrentFile();
    EXPECT_EQ(errors.count(), 0) << errors.value(0).value(0).toString().toStdString();
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    ASSERT_EQ(converter.documentCount(), 1);
    EXPECT_EQ(document().seed, seed);
    EXPECT_EQ(converter.currentDocId(), docId);
    EXPECT_NE(flowText(0).find("zebra"), std::string::npos) << "the text is the file's new text";

    // The reader is on the page that holds the word read before.
    const int active = converter.activeFileIndex();
    // A page holds the word if it starts at or before it and the next page starts after it. With
    // pages starting at words 0, 40 and 80, a reader at word 55 belongs on the second. The last
    // page has no successor, so its upper bound is not checked.
    ASSERT_GE(active, 0);
    EXPECT_LE(converter.pages()[std::size_t(active)]->flowStartWord, readingWord);
    if (active + 1 < converter.fileCount())
        EXPECT_GT(converter.pages()[std::size_t(active) + 1]->flowStartWord, readingWord);
    // Each page's seed is derived from the document's seed and a number. The one document starts
    // at cell 0, so the active cell serves as that number here.
    EXPECT_EQ(converter.pages()[std::size_t(active)]->randSeed, rv::text::rowSeed(seed, active));
}

TEST_F(FlowReloadTest, AFlowMergeIsReadAgainWithEveryRowSeedAndTheSameDocumentShown)
{
    // Data rows 1 to 4 make one document each, so the table has four entries with a seed of their
    // own.
    settings.setTextCsvFilePath(write("people.csv", csvRows(4)));
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(4);
    settings.setTextDataMergeEnabled(true);
    settings.setTextPreviewMerge(true);
    const QString letter = write("letter.txt", "Dear {{name}}, " + paragraphWords(20));
    ASSERT_TRUE(converter.loadDocument(letter));
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowMerge);
    // Navigation counts documents from 1 and the table from 0, so document 3 is entry 2 in the
    // checks below.
    converter.navGoToDocument(3);
    converter.rerollCurrentSeed();
    ASSERT_TRUE(document(2).seedOverridden);
    // Taken after the reroll, so the list holds the seed the user drew for the third document
    // beside the three untouched ones.
    const std::vector<std::int32_t> seeds = documentSeeds();

    // The greeting alone changes, which tells new text from old while the merge field stays in
    // place.
    rv::test::writeFileBytes(letter, "Hello {{name}}, " + paragraphWords(20));
    QSignalSpy errors(&converter, &svgConverter::loadError);
    converter.reloadCurrentFile();
    EXPECT_EQ(errors.count(), 0) << errors.value(0).value(0).toString().toStdString();
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowMerge);
    ASSERT_EQ(converter.documentCount(), 4);
    EXPECT_EQ(documentSeeds(), seeds);
    // The mark has to survive along with the value, or the seed would no longer count as the
    // user's own.
    EXPECT_TRUE(document(2).seedOverridden);
    EXPECT_EQ(converter.currentDocNumber(), 3);
    EXPECT_NE(flowText(2).find("Hello"), std::string::npos);

    // Several entries are still refused in the flow modes.
    errors.clear();
    // The spy was emptied just before, so the first entry is the error of this call. The refusal
    // must also leave the open table as it was, hence the document count at the end.
    EXPECT_FALSE(converter.documentReload().replace({{0, letter, false}, {1, letter, false}}).ok);
    EXPECT_EQ(
        errors.value(0).value(0).toString(), "The documents to reload do not match the pages that are open.");
    EXPECT_EQ(converter.documentCount(), 4);
}

TEST_F(FlowReloadTest, FlowTextCachedFromAReplacedSourceIsDropped)
{
    // An effective source on a flowed document.
    ASSERT_TRUE(converter.loadDocument(write("text.txt", paragraphWords(300))));
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    // The cache has to hold something first, or the zero checked after the replacement would prove
    // nothing.
    ASSERT_GT(converter.flowTexts().cache().size(), 0u);
    QString error;
    ASSERT_TRUE(converter.applyEffectiveSource(0, QString::fromUtf8(svgDrawing()), &error))
        << error.toStdString();
    EXPECT_EQ(converter.flowTexts().cache().size(), 0u);

    // A batch page read again after its effective source is dropped.
    const QStringList paths
        = {write("a.txt", paragraphWords(5, "alpha")), write("b.txt", paragraphWords(5, "bravo"))};
    // Without merge data two text files open as a batch, so this half covers a mode other than the
    // flowed document above.
    ASSERT_TRUE(converter.loadDocuments(paths, {}, {}));
    ASSERT_EQ(converter.documentMode(), svgConverter::FileBatch);
    ASSERT_FALSE(flowText(0).empty());
    ASSERT_GT(converter.flowTexts().cache().size(), 0u);
    const QString docId = converter.pages()[std::size_t(converter.activeFileIndex())]->docId;
    // The source is set in the store by document id and not through applyEffectiveSource as above.
    // The reload then has to drop both this source and the flowed text in the cache.
    ASSERT_TRUE(ControllerConcerns::inputSources(converter).setEffective(docId, svgDrawing()));
    converter.reloadCurrentFile();
    EXPECT_FALSE(ControllerConcerns::inputSources(converter).hasEffective(docId));
    EXPECT_EQ(converter.flowTexts().cache().size(), 0u);
}

}  // namespace
