// Flowed text documents over the real text engine: page boundaries come from
// the start words the engine reports.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <cstring>

#include <gtest/gtest.h>

#include "FlowProbe.h"
#include "TextDocumentFixture.h"

#include "document/ContentResolution.h"
#include "document/ControllerConcerns.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/RefusingFolder.h"
#include "text/TextContentSerializer.h"
#include "text/TextDocumentHandler.h"
#include "text/TextSeeds.h"

using rv::document::ControllerConcerns;
using rv::document::FlowDocumentEntry;
using rv::document::FlowMatrix;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// n words of one paragraph.
QByteArray words(int n)
{
    // The words are taken in turn, so words(3) is "amber basil cedar" and a line feed. A shorter
    // text is always the beginning of a longer one, which the page limit test relies on.
    static const char *const pool[]
        = {"amber", "basil", "cedar", "delta", "ember", "fjord", "grove", "heron"};
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        if (i)
            text += ' ';
        text += pool[i % 8];
    }
    return text + '\n';
}

class FlowDocumentTest : public TextDocumentFixture
{
protected:
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        // A small page holds a few dozen words.
        settings.setPaperX(100.0f);
        settings.setPaperY(70.0f);
        // With overflow 4 a text runs on to further pages. Set to 0, the same document falls back
        // to a single file without a table of pages.
        settings.setTextOverflow(4);
    }
    // A fatal assertion leaves only this helper, and the test that called it runs on. The mode is
    // checked here so that a failure shows up at its cause.
    void open(const QByteArray &text, const QString &name = "text.txt")
    {
        ASSERT_TRUE(converter.loadDocument(write(name, text)));
        ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    }
    // The entry is looked up again on each call. Repagination and a rebuilt merge replace the
    // table, so a reference kept across them may no longer be valid.
    const FlowDocumentEntry &document(int doc = 0) const
    {
        return converter.flowMatrix().documents()[std::size_t(doc)];
    }
    // Discovers the rest of a document the way idle rendering does.
    void discoverAll(int doc = 0)
    {
        // Page indexes start at 0, so pageCount is the index of the first page not yet laid out.
        // The cap has to be part of the condition: a text cut off at the cap never becomes
        // complete, and the loop would not end.
        while (!document(doc).complete && document(doc).pageCount < FlowMatrix::kPageCap)
            ASSERT_TRUE(ControllerConcerns::flowPagination(converter).renderDocumentPages(
                doc, document(doc).pageCount, 99));
    }
    // Merge on over a 10-row CSV: one flowed document per row.
    void openFlowMerge(int rows)
    {
        // The merge settings are in place before the document is opened, because the open decides
        // between one flowed document and one per row. The CSV gets just as many rows as the range
        // covers.
        settings.setTextCsvFilePath(write("people.csv", csvRows(rows)));
        settings.setTextDataRowStart(1);
        settings.setTextDataRowEnd(rows);
        settings.setTextDataMergeEnabled(true);
        settings.setTextPreviewMerge(true);
        ASSERT_TRUE(converter.loadDocument(write("letter.txt", "Dear {{name}}, " + words(20))));
        ASSERT_EQ(converter.documentMode(), svgConverter::FlowMerge);
    }
};

TEST_F(FlowDocumentTest, ALongTextShowsPageOneAtOnceAndFillsInWhenIdle)
{
    open(words(300));
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_TRUE(converter.hasPlottableContent());
    EXPECT_FALSE(live.curves.empty()) << "page 1 is on screen";
    EXPECT_FALSE(document().complete);
    // The word total is known from the first page on, while the number of pages is still open.
    EXPECT_EQ(document().pinnedTotalWords, 300);
    EXPECT_TRUE(converter.flowMatrix().backgroundTimer().isActive());
    EXPECT_EQ(converter.flowMatrix().backgroundTimer().interval(), 600);
    EXPECT_TRUE(converter.backgroundWorkPending());

    // Idle rendering adds one page per tick until the text ends.
    QSignalSpy counts(&converter, &svgConverter::fileCountChanged);
    ASSERT_TRUE(counts.wait(5000));
    EXPECT_EQ(converter.fileCount(), 2);
    EXPECT_EQ(converter.flowMatrix().backgroundTimer().interval(), 50) << "the next page follows 50 ms later";
    QElapsedTimer clock;
    clock.start();
    while (!document().complete && clock.elapsed() < 20000)
        counts.wait(1000);
    // Page 1 was there before the spy, so the first signal reports 2 files, the next 3 and so on.
    // A tick that added two pages would break the row.
    for (int i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts.at(i).front().toInt(), i + 2) << "one page per tick";
    ASSERT_TRUE(document().complete);
    const int pages = converter.fileCount();
    EXPECT_GT(pages, 5);
    EXPECT_EQ(document().pageCount, pages);
    EXPECT_EQ(converter.renderedPageCount(), pages);
    EXPECT_EQ(converter.estimatedTotalPages(), pages);
    EXPECT_TRUE(converter.totalPagesExact());
    EXPECT_EQ(converter.displayedFileCount(), pages);
    EXPECT_EQ(converter.activeFileIndex(), 0) << "the reader stays on page 1";
    EXPECT_FALSE(live.curves.empty());

    // Pages follow each other word for word, each with its own seed.
    const int docSeed = document().seed;
    // Start words are counted from 0. Beginning at -1 lets page 1, which starts at word 0, pass
    // the same strict comparison as the pages after it.
    int previousStart = -1;
    for (int k = 0; k < pages; ++k) {
        const PageSnapshot &page = *converter.pages()[std::size_t(k)];
        EXPECT_GT(page.flowStartWord, previousStart) << k;
        EXPECT_EQ(page.randSeed, rv::text::rowSeed(docSeed, k)) << k;
        EXPECT_EQ(page.mergeRowNumber, -1);
        previousStart = page.flowStartWord;
    }
    EXPECT_EQ(converter.pages().front()->flowStartWord, 0);
    // The next start word is one past the last word laid out: 300 words have the numbers 0 to 299,
    // so 300 means that nothing is left.
    EXPECT_EQ(document().nextStartWord, 300);

    clock.restart();
    // The timer may still be running when the last page is found. Events are processed until a
    // tick finds no work and stops it, for at most five seconds.
    while (converter.flowMatrix().backgroundTimer().isActive() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(converter.flowMatrix().backgroundTimer().isActive()) << "no work left: idle rendering rests";
}

TEST_F(FlowDocumentTest, ATextThatFitsOnePageIsCompleteAtOnce)
{
    open("Just a few words\n");
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_TRUE(document().complete);
    EXPECT_EQ(document().pageCount, 1);
    EXPECT_FALSE(converter.backgroundWorkPending());
    EXPECT_EQ(converter.batchPageSuffix(0), "");
    EXPECT_EQ(converter.blockingErrorKind(), "None");

    // The change of overflow takes effect through onRenderOptionsChanged. The document stays open
    // as one file, but no flowed document is counted any more.
    settings.setTextOverflow(0);
    converter.onRenderOptionsChanged();
    EXPECT_EQ(converter.documentMode(), svgConverter::SingleFile) << "without flowing the table goes";
    EXPECT_EQ(converter.documentCount(), 0);
    EXPECT_EQ(converter.fileCount(), 1);
}

TEST_F(FlowDocumentTest, ARestoredFlowPageWithoutGeometryIsLaidOutAgain)
{
    open(words(100));
    ASSERT_FALSE(live.curves.empty());
    // Restoring the shown page once more hands its geometry back to the record.
    rv::test::MessageCapture log;
    ControllerConcerns::pageSwitch(converter).restore(0);
    EXPECT_FALSE(live.curves.empty());
    // The log line shows that the page was really rebuilt. Curves on screen alone could also be
    // the ones from before the restore.
    EXPECT_TRUE(log.contains("restore backstop: rebuilt empty flow cell 0 from pinned digest"));
    EXPECT_TRUE(converter.hasPlottableContent());
    EXPECT_EQ(converter.pages().front()->flowStartWord, 0);
}

TEST_F(FlowDocumentTest, RepaginationKeepsTheReaderOnTheWordReadBefore)
{
    open(words(300));
    discoverAll();
    ASSERT_GT(document().pageCount, 5);
    // Document and page are both counted from 0 here, so this is the fifth page of the only
    // document.
    converter.flowMatrix().navGoTo(0, 4);
    ASSERT_EQ(converter.activeFileIndex(), 4);
    // The word is copied now, because repagination replaces the pages, and the page index no
    // longer means the same place in the text.
    const int readingWord = converter.pages()[4]->flowStartWord;
    const int pagesBefore = converter.fileCount();

    // A wider page holds more words: the same word now lies on an earlier page.
    settings.setPaperX(160.0f);
    QSignalSpy actives(&converter, &svgConverter::activeFileIndexChanged);
    ControllerConcerns::flowPagination(converter).repaginateDocument();
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowDocument);
    ASSERT_EQ(converter.documentCount(), 1);
    const int active = converter.activeFileIndex();
    ASSERT_GE(active, 0);
    ASSERT_FALSE(actives.isEmpty());
    EXPECT_EQ(actives.last().front().toInt(), active);
    EXPECT_LT(converter.fileCount(), pagesBefore) << "discovery stops once it reached the word";
    EXPECT_LE(converter.pages()[std::size_t(active)]->flowStartWord, readingWord);
    const int lastStart = converter.pages().back()->flowStartWord;
    // Discovery must get far enough to tell which page holds the word. If the word read was 120
    // and pages now start at 0, 50, 100 and 150, the start at 150 shows that 120 lies on the third
    // page.
    EXPECT_TRUE(lastStart >= readingWord || document().complete);
    for (int k = 0; k < converter.fileCount(); ++k)
        EXPECT_EQ(converter.pages()[std::size_t(k)]->randSeed, rv::text::rowSeed(document().seed, k)) << k;
    EXPECT_FALSE(live.curves.empty()) << "the page read is on screen";
    EXPECT_TRUE(converter.flowMatrix().backgroundTimer().isActive()) << "the rest fills in when idle";
}

// First measures how many words fill exactly 100 pages, then opens a text of that length and one
// that is a word longer. The first must end complete and without a message; the second is cut at
// the cap and reported.
TEST_F(FlowDocumentTest, AHundredPagesEndTheTextOrCutItShort)
{
    // Where page 101 would start, found on a longer text by a second controller.
    int hundredPageWords = 0;
    {
        rv::renderer::BezierGrouping scratchLive;
        // The second controller has its own live geometry, so the fixture's screen isn't touched.
        // It shares settings and tools, so its pages break at the same words. Declared after the
        // geometry it points to, it is destroyed before it.
        svgConverter scratch {&scratchLive};
        scratch.setSettings(&settings);
        scratch.setToolLibrary(&library);
        ASSERT_TRUE(scratch.loadDocument(write("long.txt", words(6000))));
        // The open has laid out page index 0. This asks for more pages than the cap allows and
        // relies on discovery stopping at 100.
        ASSERT_TRUE(ControllerConcerns::flowPagination(scratch).renderDocumentPages(0, 1, 120));
        ASSERT_EQ(scratch.flowMatrix().documents().front().pageCount, 100)
            << "the text must reach beyond page 100";
        hundredPageWords = scratch.flowMatrix().documents().front().nextStartWord;
    }

    QSignalSpy toasts(&converter, &svgConverter::requestToast);
    QSignalSpy blocking(&converter, &svgConverter::blockingErrorChanged);
    open(words(hundredPageWords), "exact.txt");
    discoverAll();
    EXPECT_EQ(document().pageCount, 100);
    EXPECT_TRUE(document().complete);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(converter.blockingErrorKind(), "None");

    // Signals from opening the first text are dropped, so what is counted from here on belongs to
    // the text that is too long.
    blocking.clear();
    rv::test::MessageCapture log;
    open(words(hundredPageWords + 1), "over.txt");
    discoverAll();
    EXPECT_EQ(document().pageCount, 100);
    EXPECT_FALSE(document().complete);
    EXPECT_FALSE(blocking.isEmpty());
    EXPECT_EQ(converter.blockingErrorKind(), "PageLimit");
    EXPECT_EQ(converter.blockingErrorMessage(), "Text layout error: each document is limited to 100 pages");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(
        toasts.front().front().toString(), "Each document is limited to 100 pages; the text was cut short.");
    EXPECT_TRUE(log.contains("Flow: page cap 100 reached at page 100 - halting pagination"));
    // A request beyond the cap succeeds and adds nothing, so a caller doesn't take the limit for a
    // failed render.
    EXPECT_TRUE(ControllerConcerns::flowPagination(converter).renderDocumentPages(0, 100, 120))
        << "nothing beyond index 99";
    EXPECT_EQ(converter.fileCount(), 100);

    open(words(hundredPageWords + 1), "again.txt");
    discoverAll();
    EXPECT_EQ(toasts.size(), 1) << "the toast is shown once";
}

TEST_F(FlowDocumentTest, AFailedRenderBecomesAnErrorCell)
{
    open(words(200));
    // After this reset the text engine no longer renders. Page 1 was laid out by the open and
    // stays; the next page fails.
    rv::text::resetForTests(QString());
    QSignalSpy toasts(&converter, &svgConverter::requestToast);
    EXPECT_FALSE(ControllerConcerns::flowPagination(converter).renderDocumentPages(0, 1, 5));
    EXPECT_EQ(converter.fileCount(), 1) << "nothing inserted";
    // The failed cell is remembered. Otherwise idle rendering would find the same page again on
    // each tick and never come to rest.
    EXPECT_TRUE(converter.flowMatrix().renderErrorCells().contains(1));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.front().front().toString().startsWith("Rendering stopped during text flow: "));
    EXPECT_FALSE(converter.backgroundWorkPending()) << "discovery passes over the failed cell";
}

TEST_F(FlowDocumentTest, ThePinnedWordTotalIsCheckedNotEnforced)
{
    open(words(100));
    // A copy of the entry, so the checks below change the totals here and leave the document's own
    // table alone.
    FlowDocumentEntry entry = document();
    rv::test::MessageCapture log;
    ControllerConcerns::flowPagination(converter).checkPinnedTotal(entry, 140, 60);
    EXPECT_EQ(entry.pinnedTotalWords, 100);
    EXPECT_TRUE(log.contains("Flow: engine total 140 diverges from pinned document total 100 at startWord 60 "
                             "- accepting page (pinned-digest invariant broken)"));
    // A total of 0 means that none is pinned yet, and the engine's figure is taken over. A pinned
    // total is kept: 140 against 100 is only logged, and the page is accepted.
    entry.pinnedTotalWords = 0;
    ControllerConcerns::flowPagination(converter).checkPinnedTotal(entry, 140, 0);
    EXPECT_EQ(entry.pinnedTotalWords, 140);
}

TEST_F(FlowDocumentTest, TheDigestHoldsTheContentBytesAndKeepsTheTextAlive)
{
    open(words(40));
    const QString digest = converter.flowTexts().digestPath();
    ASSERT_FALSE(digest.isEmpty());
    EXPECT_TRUE(digest.endsWith("/flow_digest.bin"));
    QFile file(digest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
        rv::text::TextContentSerializer::serialize(
            ControllerConcerns::textRender(converter).document()->content()));
    file.close();

    // Clears the text in the document and in the templates, so that what comes back can't have
    // been left over in memory.
    const auto forget = [&] {
        ControllerConcerns::textRender(converter).document()->setContent({});
        converter.contentResolution().templates().clear();
    };
    // The digest brings the text back.
    forget();
    EXPECT_TRUE(ControllerConcerns::flowPagination(converter).ensureContentLive());
    EXPECT_EQ(
        rv::text::countContentWords(ControllerConcerns::textRender(converter).document()->content()), 40);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *logged;
    };
    const Case cases[] = {
        {"empty", "", "ensureFlowContentLive: flow digest unusable, falling back to re-import from"},
        {"bad magic", "XXXX\0\0\0\0", "could not be read:"},
    };
    // Each case damages the digest and forgets the text. The content must then come back from the
    // input file with all 40 words, and the log must name the reason the digest was passed over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rv::test::writeFileBytes(digest, c.bytes);
        forget();
        rv::test::MessageCapture log;
        EXPECT_TRUE(ControllerConcerns::flowPagination(converter).ensureContentLive())
            << "re-imported from the input file";
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(
            rv::text::countContentWords(ControllerConcerns::textRender(converter).document()->content()), 40);
    }

    // With neither a digest nor an input file there is nothing left to bring the text back from,
    // and the call has to say so.
    forget();
    FlowProbe::setFlowDigestPath(converter, QString());
    FlowProbe::setInputFile(converter, QString());
    EXPECT_FALSE(ControllerConcerns::flowPagination(converter).ensureContentLive());
}

TEST_F(FlowDocumentTest, ADigestThatCannotBeWrittenIsNotKept)
{
    open(words(40));
    const QString root = ControllerConcerns::inputSources(converter).root();
    rv::test::RefusingFolder refusing(root);
    if (!refusing.isReady())
        GTEST_SKIP() << refusing.skipReason().toStdString();
    // Writes in the folder of the digest now fail as on a full disk. Where such a folder can't be
    // set up, the test is skipped above.
    ASSERT_TRUE(refusing.refuse(rv::test::RefusingFolder::Refusal::Full));
    rv::test::MessageCapture log;
    ControllerConcerns::flowPagination(converter).writeDigest();
    // The path is cleared after the failed write, so nothing later reads a partial file as the
    // whole text.
    EXPECT_TRUE(converter.flowTexts().digestPath().isEmpty()) << "a short write is no digest";
    EXPECT_TRUE(log.contains("writeFlowDigest: failed to write"));
}

TEST_F(FlowDocumentTest, NavigationDiscoversTheNextPageAndWaitsForFarOnes)
{
    open(words(300));
    ASSERT_TRUE(ControllerConcerns::flowPagination(converter).renderDocumentPages(0, 1, 2));
    converter.navGoToDocPage(50);
    // The request is held to the last page of the estimate. Page numbers for the user start at 1
    // and this target at 0, hence the estimate less one.
    const int target = converter.flowMatrix().pendingNavPage();
    EXPECT_TRUE(converter.navFillPending());
    EXPECT_EQ(target, converter.estimatedDocPageCount() - 1);
    EXPECT_EQ(converter.activeFileIndex(), 0);

    // Idle rendering reaches the page and goes there.
    int ticks = 0;
    // Ticks are called directly instead of waiting for the timer, and at most 50 of them, so a
    // page that is never reached fails the test and doesn't hang it.
    while (converter.navFillPending() && ticks++ < 50)
        converter.onBackgroundRenderTick();
    // The target came from an estimate. If the text turns out to have fewer pages, the reader
    // lands on its last one.
    EXPECT_EQ(converter.activeFileIndex(), std::min(target, document().pageCount - 1));
    EXPECT_FALSE(live.curves.empty());

    // Next on the last discovered page lays out the page after it.
    open(words(300), "again.txt");
    // The page is laid out within the call, so the counts are right at once, without a tick or an
    // event loop.
    converter.navPageNext();
    EXPECT_EQ(converter.fileCount(), 2);
    EXPECT_EQ(converter.activeFileIndex(), 1);
    EXPECT_EQ(converter.currentDocPage(), 2);
    EXPECT_FALSE(live.curves.empty());
    converter.navPagePrev();
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_FALSE(live.curves.empty());
}

TEST_F(FlowDocumentTest, AFlowMergeBuildsOneDocumentPerRowAndFillsNearTheReaderFirst)
{
    openFlowMerge(10);
    ASSERT_EQ(converter.documentCount(), 10);
    EXPECT_EQ(converter.fileCount(), 10);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    using S = svgConverter::CellRenderState;
    EXPECT_EQ(converter.cellRenderState(0), int(S::Fresh));
    for (int doc = 1; doc < 10; ++doc) {
        // Rows are counted from 1 and documents from 0, so document 1 holds row 2. Each document
        // has one cell so far, which makes its first cell equal to its own index.
        EXPECT_EQ(document(doc).row, doc + 1);
        EXPECT_EQ(document(doc).firstCell, doc);
        EXPECT_EQ(converter.cellRenderState(doc), int(S::NeverRendered)) << doc;
    }

    converter.navGoToDocument(5);
    ASSERT_EQ(converter.currentDocNumber(), 5);
    EXPECT_FALSE(live.curves.empty()) << "document 5 is laid out when shown";
    std::vector<int> order;
    int doc = 0;
    int page = 0;
    bool discovery = false;
    // findBackgroundWork shows which cell is next and step() then renders it, so the order is
    // recorded without changing it. The limit of 20 ends the loop if a cell were offered again and
    // again.
    while (converter.flowMatrix().findBackgroundWork(doc, page, discovery) && order.size() < 20) {
        order.push_back(doc);
        ASSERT_TRUE(ControllerConcerns::flowBackground(converter).step());
    }
    // Document 5 for the user is index 4. It was laid out when shown, and index 0 when opened, so
    // neither appears. Index 5 follows it, 3 precedes it, and the rest come in rising order.
    EXPECT_EQ(order, (std::vector<int> {5, 3, 1, 2, 6, 7, 8, 9}))
        << "the next document, the one before, then from the first up";
    EXPECT_EQ(converter.renderedPageCount(), converter.fileCount());
    EXPECT_EQ(converter.currentDocNumber(), 5);
}

// A new row range of a flow merge is laid out again by the background render.
TEST_F(FlowDocumentTest, ANewRowRangeOfAFlowMergeMakesItsDocumentsAgain)
{
    openFlowMerge(10);
    ASSERT_EQ(converter.documentCount(), 10);
    settings.setTextDataRowStart(3);
    settings.setTextDataRowEnd(6);
    converter.updatePageStateFromRowRange(3, 6);
    // Rows 3 to 6, both included, make four documents, with row 3 at index 0 and row 6 at index 3.
    ASSERT_EQ(converter.documentCount(), 4);
    EXPECT_EQ(document(0).row, 3);
    EXPECT_EQ(document(3).row, 6);
    EXPECT_EQ(converter.documentMode(), svgConverter::FlowMerge);
}

TEST_F(FlowDocumentTest, CompletionBeforeGenerationRendersEveryPageAndReturnsToTheReader)
{
    openFlowMerge(4);
    settings.setTextPreviewMerge(false);
    converter.navGoToDocument(3);
    // The helper lives on this test's stack while the controller outlives it, so the controller's
    // pointer is taken back as soon as the headings are checked.
    rv::document::LoadProgressHelper progress;
    converter.setLoadProgressHelper(&progress);
    QSignalSpy headings(&progress, &rv::document::LoadProgressHelper::headingChanged);

    EXPECT_TRUE(converter.completeMatrixForGenerate());
    EXPECT_EQ(converter.renderedPageCount(), converter.fileCount());
    for (int d = 0; d < converter.documentCount(); ++d)
        EXPECT_TRUE(document(d).complete) << d;
    EXPECT_EQ(converter.currentDocNumber(), 3);
    EXPECT_EQ(converter.currentDocPage(), 1);
    EXPECT_FALSE(live.curves.empty());
    EXPECT_TRUE(converter.generationGuard().state().mergedForOutput);
    // Both marks of a running completion must be down again afterwards, or later page changes
    // would still be treated as part of it.
    EXPECT_FALSE(ControllerConcerns::flowPagination(converter).finalRenderActive());
    EXPECT_FALSE(FlowProbe::completingAllPages(converter));
    EXPECT_FALSE(headings.isEmpty());
    EXPECT_EQ(progress.heading(), "Preparing document 4 of 4");
    converter.setLoadProgressHelper(nullptr);

    // A page that fails to render cancels the generation.
    rv::text::resetForTests(QString());
    QSignalSpy toasts(&converter, &svgConverter::requestToast);
    // All pages are already rendered, so the document is marked unfinished to give completion
    // something to look for. That search meets the reset engine and fails.
    FlowProbe::entry(converter, 1).complete = false;
    EXPECT_FALSE(converter.completeMatrixForGenerate());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.back().front().toString(), "Generation cancelled: a page failed to render.");
}

// Once every page is found, the overall total is their count, not the
// estimate made while they were being found.
TEST_F(FlowDocumentTest, CompletionMakesTheTotalACountAndSaysSo)
{
    settings.setTextCsvFilePath(write("people.csv", csvRows(3)));
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(3);
    settings.setTextDataMergeEnabled(true);
    settings.setTextPreviewMerge(true);
    // The letter is longer than the one openFlowMerge writes, so that a row can take more than one
    // page. More than 3 files for 3 rows confirms it below.
    ASSERT_TRUE(converter.loadDocument(write("letter.txt", "Dear {{name}}, " + words(120))));
    ASSERT_EQ(converter.documentMode(), svgConverter::FlowMerge);
    ASSERT_FALSE(converter.totalPagesExact());
    QSignalSpy navStates(&converter, &svgConverter::matrixNavStateChanged);

    ASSERT_TRUE(converter.completeMatrixForGenerate());
    EXPECT_TRUE(converter.totalPagesExact());
    EXPECT_GT(converter.fileCount(), 3);
    EXPECT_EQ(converter.estimatedTotalPages(), converter.fileCount());
    EXPECT_FALSE(navStates.isEmpty()) << "the navigator hears of the counts";
}

// Completing a matrix keeps one page's geometry in memory at a time, and the
// pages it completed draw what laying each page out afresh draws.
TEST_F(FlowDocumentTest, CompletionKeepsOnePageLiveAndItsPagesDrawAsLaidOutAfresh)
{
    openFlowMerge(3);
    settings.setTextPreviewMerge(false);
    ASSERT_TRUE(converter.completeMatrixForGenerate());
    const int cells = converter.fileCount();
    ASSERT_GE(cells, 3);
    const int shown = converter.activeFileIndex();
    for (int cell = 0; cell < cells; ++cell) {
        const PageSnapshot &page = FlowProbe::page(converter, cell);
        if (cell == shown)
            continue;
        EXPECT_EQ(page.state, PageSnapshot::Parked) << cell;
        EXPECT_FALSE(page.image) << cell;
        // The capacity is checked, not the size, since a cleared vector can keep its memory. Zero
        // means that the page's geometry is really released.
        EXPECT_EQ(page.grouping ? page.grouping->curves.capacity() : 0u, 0u)
            << "cell " << cell << " holds geometry";
    }

    // The curves are returned as a copy, because showing the next page replaces the live ones.
    const auto shownCurves = [&](int cell) {
        converter.setActiveFileIndex(cell);
        EXPECT_EQ(converter.activeFileIndex(), cell);
        return live.curves;
    };
    std::vector<std::vector<rv::renderer::CurveVertex>> completed;
    for (int cell = 0; cell < cells; ++cell)
        completed.push_back(shownCurves(cell));
    // Page 1 is shown first, so that each page emptied below is off screen at that moment and has
    // to be restored when it is shown.
    converter.setActiveFileIndex(0);
    for (int cell = 1; cell < cells; ++cell) {
        // Without its cache file the page is laid out again from the text.
        PageSnapshot &page = FlowProbe::page(converter, cell);
        // With the state Empty and no cache path, the page can't be read back and must be laid out
        // from the text, with its own seed.
        page.state = PageSnapshot::Empty;
        page.cacheFilePath.clear();
        const std::vector<rv::renderer::CurveVertex> afresh = shownCurves(cell);
        ASSERT_FALSE(afresh.empty()) << cell;
        ASSERT_EQ(afresh.size(), completed[std::size_t(cell)].size()) << cell;
        // Compared byte by byte, without a tolerance: the same text and seed must give the very
        // same vertices. The sizes are checked before, so that memcmp stays inside both buffers.
        EXPECT_EQ(std::memcmp(afresh.data(), completed[std::size_t(cell)].data(),
                      afresh.size() * sizeof(rv::renderer::CurveVertex)),
            0)
            << cell;
    }
}

TEST_F(FlowDocumentTest, RerollingAllSeedsKeepsTheSeedsTheUserFixed)
{
    openFlowMerge(3);
    // The override is stored for row 2, which is the document at index 1. It reaches the table
    // only when the matrix is built again.
    converter.setDocumentSeedOverride(2, 4242);
    ControllerConcerns::flowBackground(converter).buildMergeMatrix();
    ASSERT_EQ(converter.documentCount(), 3);
    EXPECT_EQ(document(1).seed, 4242) << "the table takes the override when built";
    const int before = document(2).seed;
    const int tokenBefore = document(0).rerollToken;

    converter.rerollAllSeeds();
    EXPECT_EQ(document(1).seed, 4242);
    EXPECT_NE(document(2).seed, before);
    // A new seed comes from the new base and the row number, so document 0 takes the one for row
    // 1. The fixed seed of row 2 is left out of this.
    EXPECT_EQ(document(0).seed, rv::text::rowSeed(converter.mergeRows().seedBase(), 1));
    EXPECT_NE(document(0).rerollToken, tokenBefore);
    EXPECT_EQ(converter.pages().front()->seedValidationToken, document(0).rerollToken)
        << "the document on screen is laid out again";
    // Rerolling adds no overrides of its own: the one for row 2 is still the only entry.
    const QVariantList overrides = converter.seedOverridesAsVariant();
    ASSERT_EQ(overrides.size(), 1);
    EXPECT_EQ(overrides.front().toMap().value("row").toInt(), 2);
}

}  // namespace
