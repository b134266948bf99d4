// The page matrix of flowed documents over tables made by hand: the text
// cache, seeds, estimates, render states of cells, navigation, the cell
// budget, file-name suffixes and the page-limit block.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "FlowProbe.h"
#include "TextDocumentFixture.h"

#include "document/ControllerConcerns.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "text/TextSeeds.h"

using rv::document::ControllerConcerns;
using rv::document::FlowDocumentEntry;
using rv::document::FlowTextCache;
using rv::document::FlowTextCacheEntry;
using rv::document::FlowTextKey;
using rv::document::PageSnapshot;
using rv::document::SnapshotCache;
using rv::document::svgConverter;

namespace {

// The baseline key for the cache tests. Each field holds a value that differs from the one its
// case in the hit test assigns, so every change there is a real mismatch; a new field needs a
// value here and a case of its own.
FlowTextKey validKey()
{
    FlowTextKey key;
    key.docIndex = 0;
    key.effectiveRow = 4;
    key.templateRevision = 77;
    key.csvHash = "abc";
    key.resolvedContentKey = 99;
    key.unmergedPreview = false;
    key.valid = true;
    return key;
}

// The document number picks the cache slot, while the key inside keeps docIndex 0 for every
// document. That is why a lookup with validKey() can match document 3 as well as document 16.
FlowTextCacheEntry cacheEntry(int doc, bool resolved = true)
{
    return {doc, "svg of " + std::to_string(doc), resolved, validKey()};
}

TEST(FlowTextCacheTest, AHitNeedsAResolvedEntryAndAValidKeyEqualInEveryField)
{
    struct Case
    {
        const char *name;
        // Lambdas without captures convert to this plain function pointer, so a case can change
        // only the key it is handed.
        void (*change)(FlowTextKey &);
        bool hit;
    };
    const Case cases[] = {
        {"same key", [](FlowTextKey &) {}, true},
        {"document index", [](FlowTextKey &k) { k.docIndex = 1; }, false},
        {"effective row", [](FlowTextKey &k) { k.effectiveRow = 5; }, false},
        {"template revision", [](FlowTextKey &k) { k.templateRevision = 78; }, false},
        {"CSV hash", [](FlowTextKey &k) { k.csvHash = "abd"; }, false},
        {"resolved-content key", [](FlowTextKey &k) { k.resolvedContentKey = 98; }, false},
        {"unmerged preview", [](FlowTextKey &k) { k.unmergedPreview = true; }, false},
        {"invalid key", [](FlowTextKey &k) { k.valid = false; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowTextCache cache;
        cache.insert(cacheEntry(3));
        FlowTextKey key = validKey();
        c.change(key);
        EXPECT_EQ(cache.find(3, key) != nullptr, c.hit);
    }
    // A peek takes no key and still returns the entry, which shows that the null from find is a
    // refusal and not a failed insert.
    FlowTextCache cache;
    cache.insert(cacheEntry(3, false));
    EXPECT_EQ(cache.find(3, validKey()), nullptr) << "an unresolved text is made again";
    EXPECT_NE(cache.peek(3), nullptr);
}

TEST(FlowTextCacheTest, TheSeventeenthDocumentPushesOutTheLeastRecentlyUsed)
{
    FlowTextCache cache;
    // Documents 0 to 15 fill the cache to its limit of 16 entries, with document 0 the oldest.
    for (int doc = 0; doc < 16; ++doc)
        cache.insert(cacheEntry(doc));
    // This lookup is part of the setup: a hit renews document 0 and leaves document 1 as the
    // oldest. Without it the next insert would push out document 0.
    ASSERT_NE(cache.find(0, validKey()), nullptr) << "document 0 is used again";
    cache.insert(cacheEntry(16));
    EXPECT_EQ(cache.size(), 16u);
    EXPECT_NE(cache.peek(0), nullptr);
    EXPECT_EQ(cache.peek(1), nullptr) << "document 1 was used least recently";
    EXPECT_EQ(cache.find(16, validKey())->svg, "svg of 16");

    // Document 5 is still cached, so inserting it again replaces its entry and pushes out nobody.
    cache.insert(cacheEntry(5));
    EXPECT_EQ(cache.size(), 16u) << "a document has one entry";
}

class FlowMatrixTest : public TextDocumentFixture
{
protected:
    // Takes one page count per document and lays the cells out in that order, so {2, 3, 1} gives
    // cells 0-1, 2-4 and 5. A later call within a test replaces the whole table, and changes made
    // through entry() have to be made again.
    void table(const std::vector<int> &pageCounts, int mode = svgConverter::FlowMerge)
    {
        FlowProbe::setTable(converter, pageCounts, mode);
    }
    FlowDocumentEntry &entry(int doc) { return FlowProbe::entry(converter, doc); }
};

TEST_F(FlowMatrixTest, CellsMapToDocumentsAndPages)
{
    // Document 1 starts at cell 2, so cell 4 is its page 2 counted from zero. The reverse lookup
    // gives -1 for page 3, one past its last page, and for document 3, which the table lacks.
    table({2, 3, 1});
    EXPECT_EQ(converter.flowMatrix().docIndexForCell(0), 0);
    EXPECT_EQ(converter.flowMatrix().docIndexForCell(4), 1);
    EXPECT_EQ(converter.flowMatrix().docIndexForCell(5), 2);
    EXPECT_EQ(converter.flowMatrix().docIndexForCell(6), -1);
    EXPECT_EQ(converter.flowMatrix().docIndexForCell(-1), -1);
    EXPECT_EQ(converter.flowMatrix().docPageForCell(4), 2);
    EXPECT_EQ(converter.flowMatrix().cellForDocPage(1, 2), 4);
    EXPECT_EQ(converter.flowMatrix().cellForDocPage(1, 3), -1);
    EXPECT_EQ(converter.flowMatrix().cellForDocPage(3, 0), -1);

    // A page inserted at or before the active cell moves it and every later document.
    FlowProbe::setActive(converter, 3);
    auto page = std::make_unique<PageSnapshot>();
    ASSERT_TRUE(ControllerConcerns::flowBackground(converter).insertPageIntoDocument(1, 0, page));
    EXPECT_EQ(converter.activeFileIndex(), 4);
    EXPECT_EQ(entry(1).pageCount, 4);
    EXPECT_EQ(entry(2).firstCell, 6);
    EXPECT_EQ(converter.fileCount(), 7);
    // The pointer is passed by reference and is given up only on success, so after a refusal it
    // must still hold the page.
    auto refused = std::make_unique<PageSnapshot>();
    EXPECT_FALSE(ControllerConcerns::flowBackground(converter).insertPageIntoDocument(3, 0, refused));
    EXPECT_NE(refused, nullptr) << "the caller keeps a page no document took";
}

TEST_F(FlowMatrixTest, PropertiesReadZeroOutsideTheFlowModes)
{
    // The cells are laid out as in the flow table below, so the zeros come from the mode and not
    // from an empty table.
    table({3, 2}, svgConverter::MergeBatch);
    FlowProbe::setActive(converter, 1);
    EXPECT_EQ(converter.currentDocNumber(), 0);
    EXPECT_EQ(converter.currentDocPage(), 0);
    EXPECT_EQ(converter.currentDocPageCount(), 0);
    EXPECT_EQ(converter.estimatedTotalPages(), 0);
    EXPECT_EQ(converter.cellRenderState(1), int(svgConverter::CellRenderState::NeverRendered));

    table({3, 2});
    // Cell 4 is the second page of the second document. These properties count from 1, unlike
    // docIndexForCell and docPageForCell.
    FlowProbe::setActive(converter, 4);
    EXPECT_EQ(converter.currentDocNumber(), 2);
    EXPECT_EQ(converter.currentDocPage(), 2);
    EXPECT_EQ(converter.currentDocPageCount(), 2);
}

TEST_F(FlowMatrixTest, EstimatesUseWordsThenTheAverageAndMoveAQuarterOfTheWay)
{
    table({3, 1, 1});
    // Three pages have used up 300 words, which gives 100 words per page and so 10 pages for 1000
    // words. Document 1 has no word counts and is not complete, so it borrows the average, here
    // taken from document 0 alone.
    entry(0).pinnedTotalWords = 1000;
    entry(0).nextStartWord = 300;
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(0), 10) << "1000 words at 100 per page";
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(1), 10)
        << "the average of the documents that count";
    // A complete document counts with its real page count, here 1, and joins the average that
    // document 2 falls back on.
    entry(1).complete = true;
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(1), 1);
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(2), 6) << "(10 + 1) / 2 rounded up";
    // 100000 words at 100 per page would be 1000 pages, but a document's estimate stops at 100.
    // Document 3 is outside the table and reads 0.
    entry(0).pinnedTotalWords = 100000;
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(0), 100) << "capped";
    EXPECT_EQ(converter.flowMatrix().estimatedPagesOfDocument(3), 0);

    // One complete document of one page among ten: raw 10; then of two pages: raw 20.
    table({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    entry(0).complete = true;
    // Drops the earlier estimate so that the next refresh takes the raw value instead of moving
    // towards it.
    FlowProbe::invalidateEstimate(converter);
    converter.flowMatrix().refreshTotalPageEstimate();
    EXPECT_EQ(converter.estimatedTotalPages(), 10) << "the first estimate after a build is the raw one";
    // The average is now 2 pages over ten documents, raw 20. The estimate moves a quarter of the
    // way from 10, 10 + (20 - 10) / 4 = 12.5, and is shown as 13.
    entry(0).pageCount = 2;
    converter.flowMatrix().refreshTotalPageEstimate();
    EXPECT_DOUBLE_EQ(converter.flowMatrix().totalPageEstimate(), 12.5);
    EXPECT_EQ(converter.estimatedTotalPages(), 13);
    EXPECT_FALSE(converter.totalPagesExact());

    table({100, 2});
    entry(1).complete = true;
    converter.flowMatrix().refreshTotalPageEstimate();
    EXPECT_TRUE(converter.totalPagesExact()) << "a document at the cap counts as exact";
    EXPECT_EQ(converter.estimatedTotalPages(), 102);
    // Cell 10 lies in document 0, which is at the cap but not complete. The total treats it as
    // exact, yet its own page count does not read as exact.
    FlowProbe::setActive(converter, 10);
    EXPECT_FALSE(converter.currentDocPageCountExact());
}

TEST_F(FlowMatrixTest, RenderStateOfACell)
{
    // A loaded document supplies a real id and content digest, against which the parked pages are
    // compared. The table made by hand then replaces its cells.
    ASSERT_TRUE(converter.loadDocument(write("words.txt", "Some words")));
    const QString docId = converter.currentDocId();
    table({4});
    const QByteArray digest = converter.contentDigestFor(docId);
    const QByteArray csv = converter.csvHashForSnapshot();
    // Makes a page look rendered and parked without drawing it. Its freshness rests on two things:
    // the token stored in the page and the digest and CSV hash in its file name.
    const auto parked = [&](int cell, const QByteArray &nameDigest, int token) {
        PageSnapshot &page = FlowProbe::page(converter, cell);
        page.docId = docId;
        page.state = PageSnapshot::Parked;
        page.seedValidationToken = token;
        page.cacheFilePath = folder.filePath(SnapshotCache::flowMergeFileName(1, cell, nameDigest, csv));
    };
    const int token = entry(0).rerollToken;
    // Cell 0 is up to date but also rendering and in error, cell 1 has another digest and an
    // error, and cell 2 differs only in its token. Cell 3 is left untouched and cell 4 is outside
    // the table. The overlaps fix the order: rendering, then error, then stale.
    parked(0, digest, token);
    parked(1, "00000000", token);
    parked(2, digest, token + 1);
    FlowProbe::setRenderingCell(converter, 0);
    FlowProbe::addErrorCell(converter, 0);
    FlowProbe::addErrorCell(converter, 1);

    using S = svgConverter::CellRenderState;
    EXPECT_EQ(converter.cellRenderState(0), int(S::Rendering)) << "rendering reads before an error";
    EXPECT_EQ(converter.cellRenderState(1), int(S::RenderError));
    EXPECT_EQ(converter.cellRenderState(2), int(S::Stale)) << "drawn before a reroll";
    EXPECT_EQ(converter.cellRenderState(3), int(S::NeverRendered));
    EXPECT_EQ(converter.cellRenderState(4), int(S::NeverRendered));

    FlowProbe::setRenderingCell(converter, -1);
    EXPECT_EQ(converter.cellRenderState(0), int(S::RenderError));
    // The new table no longer reports the errors of cells 0 and 1, so the states beneath them
    // show. Only the fresh page counts as rendered.
    table({2});
    parked(0, digest, token);
    parked(1, "00000000", token);
    EXPECT_EQ(converter.cellRenderState(0), int(S::Fresh));
    EXPECT_EQ(converter.cellRenderState(1), int(S::Stale)) << "an older digest in the file name";
    EXPECT_EQ(converter.renderedPageCount(), 1);
}

TEST_F(FlowMatrixTest, NavigationClampsWaitsAndKeepsThePageNumber)
{
    // The documents cover cells 0-5, 6-8 and 9-10. Cell 4 is page 5 of the first one, and the
    // second has only three pages, so the jump ends on cell 8.
    table({6, 3, 2});
    FlowProbe::setActive(converter, 4);
    converter.navGoToDocument(2);
    EXPECT_EQ(converter.activeFileIndex(), 8) << "page 5 of document 1 lands on page 3 of document 2";

    converter.navDocNext();
    EXPECT_EQ(converter.currentDocNumber(), 3);
    converter.navDocNext();
    EXPECT_EQ(converter.currentDocNumber(), 3) << "the last document stays";
    converter.navDocFirst();
    converter.navDocPrev();
    EXPECT_EQ(converter.currentDocNumber(), 1) << "the first document stays";
    converter.navPageFirst();
    const int before = converter.activeFileIndex();
    converter.navPagePrev();
    EXPECT_EQ(converter.activeFileIndex(), before) << "page 1 of document 1 has nothing before it";

    converter.navGoToDocPage(0);
    EXPECT_EQ(converter.currentDocPage(), 1);

    // Pages 1-3 discovered of an estimated 10.
    table({3, 2});
    entry(0).pinnedTotalWords = 1000;
    entry(0).nextStartWord = 300;
    FlowProbe::setActive(converter, 1);
    QSignalSpy nav(&converter, &svgConverter::matrixNavStateChanged);
    // Page 50 is first clamped to the estimate of 10, which is index 9 from zero. That page has no
    // cell yet, so the jump is kept as pending and the background timer runs.
    converter.navGoToDocPage(50);
    EXPECT_TRUE(converter.navFillPending());
    EXPECT_EQ(converter.flowMatrix().pendingNavDocument(), 0);
    EXPECT_EQ(converter.flowMatrix().pendingNavPage(), 9);
    EXPECT_EQ(converter.activeFileIndex(), 1) << "the view stays until the page exists";
    EXPECT_TRUE(converter.flowMatrix().backgroundTimer().isActive());
    EXPECT_FALSE(nav.isEmpty());
    // The last page here is the last one discovered, cell 2, and not the estimated tenth.
    converter.navPageLast();
    EXPECT_FALSE(converter.navFillPending()) << "every navigation clears a waiting jump";
    EXPECT_EQ(converter.activeFileIndex(), 2);

    // The last page of a document at the cap goes on to the next document.
    table({100, 2});
    FlowProbe::setActive(converter, 99);
    converter.navPageNext();
    EXPECT_EQ(converter.activeFileIndex(), 100);
    converter.navPagePrev();
    EXPECT_EQ(converter.activeFileIndex(), 99) << "back to the last page of the document before";
}

TEST_F(FlowMatrixTest, BrokenSpansAreLoggedAndNavigationGoesOn)
{
    table({2, 2, 2});
    // Document 1 should start at cell 2, after the two cells of document 0; starting at 3 leaves a
    // gap. Document 2 still starts at 4, so its page index 1 resolves to cell 5.
    entry(1).firstCell = 3;
    rv::test::MessageCapture log;
    converter.flowMatrix().navGoTo(2, 1);
    EXPECT_EQ(converter.activeFileIndex(), 5);
    EXPECT_TRUE(log.contains("nav: document table spans are not contiguous"));
    EXPECT_TRUE(log.contains("nav:   doc 1 firstCell 3 discoveredPages 2"));
    converter.flowMatrix().navGoTo(2, 5);
    EXPECT_TRUE(log.contains("nav: no cell for doc 2 page 5 -- activation refused"));
    EXPECT_EQ(converter.activeFileIndex(), 5);
}

TEST_F(FlowMatrixTest, TheCellBudgetKeepsTheDocumentsThatFit)
{
    // 100 documents of 30 pages: documents 0-79 discovered, the rest one page each.
    std::vector<int> counts(100, 1);
    // 80 documents of 30 pages and 20 of one page make 2400 + 20 = 2420 cells.
    std::fill(counts.begin(), counts.begin() + 80, 30);
    table(counts);
    FlowProbe::setActive(converter, 2410);
    // The check adds the pages a document may still grow by to the cells in the table. Document 79
    // can gain 100 - 30 = 70, giving 2490 of 2500; document 80 can gain 99, giving 2519.
    EXPECT_TRUE(converter.flowMatrix().fitsCellBudget(79)) << "70 + 2420 cells";
    EXPECT_FALSE(converter.flowMatrix().fitsCellBudget(80)) << "99 + 2420 cells";
    EXPECT_FALSE(converter.flowMatrix().fitsCellBudget(100));

    QSignalSpy toasts(&converter, &svgConverter::requestToast);
    rv::test::MessageCapture log;
    // Documents 80 to 99 go, which leaves 2400 cells. The active cell 2410 was among those
    // removed, so the view falls back to the last remaining cell, 2399.
    ControllerConcerns::flowBackground(converter).enforceCellBudget(80);
    EXPECT_EQ(converter.documentCount(), 80);
    EXPECT_EQ(converter.fileCount(), 2400);
    EXPECT_EQ(converter.activeFileIndex(), 2399);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.front().front().toString(),
        "This job is limited to 2500 pages in total. Documents built: 80.");
    EXPECT_TRUE(log.contains("Flow-merge: matrix cell budget 2500 reached -- built 80 documents"));
}

TEST_F(FlowMatrixTest, FileNameSuffixesOfFlowedPages)
{
    settings.setMergeBatchNamingMode(1);
    table({1, 4});
    // Cell 3 is the third page of the second document. Naming mode 1 puts the stored row, 12, in
    // the suffix and mode 0 the document number, 2; the row is set far from the number so that the
    // two can't be confused.
    entry(1).row = 12;
    EXPECT_EQ(converter.batchPageSuffix(3), "_12_p3");
    settings.setMergeBatchNamingMode(0);
    EXPECT_EQ(converter.batchPageSuffix(3), "_2_p3");
    EXPECT_EQ(converter.batchPageSuffix(9), "");

    // A flowed document without merge has no document part in its suffix, and a single page gets
    // none at all.
    table({1}, svgConverter::FlowDocument);
    EXPECT_EQ(converter.batchPageSuffix(0), "");
    table({2}, svgConverter::FlowDocument);
    EXPECT_EQ(converter.batchPageSuffix(0), "_p1");
    EXPECT_EQ(converter.batchPageSuffix(1), "_p2");
}

TEST_F(FlowMatrixTest, ADocumentCutShortAtTheCapBlocksGeneration)
{
    table({99, 1});
    EXPECT_EQ(converter.blockingErrorKind(), "None");
    table({100, 1});
    EXPECT_EQ(converter.blockingErrorKind(), "PageLimit");
    EXPECT_EQ(converter.blockingErrorMessage(), "Text layout error: each document is limited to 100 pages");
    // A complete document of exactly 100 pages lost no text, so only the mix of reaching the cap
    // and being incomplete blocks.
    entry(0).complete = true;
    EXPECT_EQ(converter.blockingErrorKind(), "None");
}

TEST_F(FlowMatrixTest, SeedOverridesOfTheCurrentTable)
{
    table({1, 1, 1});
    EXPECT_TRUE(converter.seedOverridesAsVariant().isEmpty());
    converter.setDocumentSeedOverride(2, 4242);
    // An override is accepted for a row outside the table, but the list further down shows only
    // rows that the table holds.
    converter.setDocumentSeedOverride(40, 17);
    const FlowDocumentEntry overridden = ControllerConcerns::flowPagination(converter).seedForRow(2);
    EXPECT_EQ(overridden.seed, 4242);
    EXPECT_TRUE(overridden.seedOverridden);
    EXPECT_EQ(ControllerConcerns::flowPagination(converter).seedForRow(3).seed,
        rv::text::rowSeed(converter.mergeRows().seedBase(), 3));
    // Asking for a seed leaves the table as it is; the list shows the override once the entry is
    // stored here.
    entry(1) = ControllerConcerns::flowPagination(converter).seedForRow(2);
    const QVariantList listed = converter.seedOverridesAsVariant();
    ASSERT_EQ(listed.size(), 1) << "row 40 is not in the table";
    EXPECT_EQ(listed.front().toMap().value("row").toInt(), 2);
    EXPECT_EQ(listed.front().toMap().value("seed").toInt(), 4242);
    converter.clearDocumentSeedOverrides();
    EXPECT_TRUE(converter.flowTexts().seedOverrides().empty());
}

TEST_F(FlowMatrixTest, CompletionRendersNothingWhenNotNeededAndDeclinesWhenBusy)
{
    table({2}, svgConverter::FlowDocument);
    QSignalSpy toasts(&converter, &svgConverter::requestToast);
    EXPECT_TRUE(converter.completeMatrixForGenerate()) << "mode 3 without merge";
    EXPECT_EQ(converter.fileCount(), 2);
    EXPECT_EQ(FlowProbe::page(converter, 1).state, PageSnapshot::Empty) << "nothing rendered";

    table({2});
    // The flag stands for an activation in progress. The refusal returns false and is only logged;
    // the toast spy, set up before both calls, must stay empty.
    FlowProbe::setActivating(converter, true);
    rv::test::MessageCapture log;
    EXPECT_FALSE(converter.completeMatrixForGenerate());
    FlowProbe::setActivating(converter, false);
    EXPECT_TRUE(log.contains("completeMatrixForGenerate: declined (busy)"));
    EXPECT_TRUE(toasts.isEmpty());
}

}  // namespace
