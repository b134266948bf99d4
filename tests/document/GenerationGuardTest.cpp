// The guard's rules over one page, flowed or not, with a stand-in for the
// controller that counts what the guard asked for.
#include <gtest/gtest.h>

#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/GenerationGuard.h"
#include "document/PageSnapshot.h"
#include "rvtest/QtPrinters.h"

using rv::document::DocumentKinds;
using rv::document::DocumentPages;
using rv::document::GenerationGuard;
using rv::document::PageSnapshot;

// Each test sets the plain flags at the end of the fixture, calls the guard, and then reads its
// state and the counters. The guard sees those flags only through the callbacks it was built with.
class GenerationGuardTest : public testing::Test
{
protected:
    // Static because it runs while the members are still being initialised. The front page is the
    // new one only because the list starts empty.
    static PageSnapshot &addActivePage(DocumentPages &pages)
    {
        pages.push_back(std::make_unique<PageSnapshot>());
        pages.setActiveIndex(0);
        return *pages.front();
    }

    DocumentPages pages;
    // Must stay between pages and guard: its initialiser fills the list. The reference points into
    // a page that the list owns.
    PageSnapshot &page = addActivePage(pages);
    // Ties is filled by position, so the order of the callbacks matters. They read members
    // declared further down, which have their values only once the whole fixture is built.
    GenerationGuard guard {pages, GenerationGuard::Ties {
        [this] { return flowed; },
        [this](int) { return fromMergeRow; },
        [this](int) {
            ++rerenders;
            // Sampled during the call because the guard drops this mark again before admit()
            // returns.
            mergingDuringRerender = guard.mergeForGeneration();
            page.resolved = rerenderResolves;
        },
        [this] { return previewUnmerged; },
        [this] { ++notified; },
    }};

    // An unresolved text page whose preparation failed: the latch holds a
    // preparation failure.
    void latchPreparationFailure()
    {
        guard.clearMergeError();
        guard.setTextContent(0, false);
        page.documentText = DocumentKinds::TextDocument;
        // rerenderResolves is false unless a test sets it, so any rerender asked for here leaves
        // the page unresolved.
        ASSERT_FALSE(guard.admit());
        ASSERT_TRUE(guard.state().preparationFailed);
    }

    bool flowed = false;
    bool fromMergeRow = false;
    bool rerenderResolves = false;
    bool previewUnmerged = false;
    int rerenders = 0;
    bool mergingDuringRerender = false;
    int notified = 0;
};

// Row 2 has neither a merge row nor an unmerged preview, so its refusal comes from the latched
// message alone.
TEST_F(GenerationGuardTest, AFlowedCellShownUnmergedIsRefused)
{
    struct Case
    {
        const char *name;
        bool fromMergeRow;
        bool unmergedPreview;
        QString latched;
        bool admitted;
        QString message;
    };
    const Case cases[] = {
        {"merge row shown unmerged", true, true, {}, false, "merge failed: this page was not merged"},
        {"a latched message is kept", false, false, "merge failed: CSV has 0 rows", false,
            "merge failed: CSV has 0 rows"},
        {"merge row shown merged", true, false, {}, true, {}},
        {"no merge row", false, true, {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one guard. Without this, the message latched in row 2 would also refuse
        // rows 3 and 4.
        guard.clearMergeError();
        if (!c.latched.isEmpty())
            guard.storeMergeError(c.latched, false);
        // Reset after the setup calls, so that notices they may raise are not counted as
        // admit()'s.
        notified = rerenders = 0;
        page.documentText = DocumentKinds::TextDocument;
        page.unmergedPreview = c.unmergedPreview;
        flowed = true;
        fromMergeRow = c.fromMergeRow;

        EXPECT_EQ(guard.admit(), c.admitted);
        EXPECT_EQ(guard.state().mergeErrorStored, !c.admitted);
        EXPECT_EQ(guard.state().mergeErrorMessage, c.message);
        EXPECT_FALSE(guard.state().preparationFailed);
        // A refusal is announced once, even in row 2, where the message was there before.
        EXPECT_EQ(notified, c.admitted ? 0 : 1);
        EXPECT_EQ(rerenders, 0) << "a flowed cell is generated as it is drawn";
    }
}

TEST_F(GenerationGuardTest, NoActivePageIsNothingToGuard)
{
    // The page stays in the list and only the index moves. A text page like this one is refused in
    // latchPreparationFailure() while it is active, so admission here rests on the index.
    pages.setActiveIndex(-1);
    page.documentText = DocumentKinds::TextDocument;
    EXPECT_TRUE(guard.admit());
    EXPECT_EQ(rerenders, 0);
    EXPECT_FALSE(guard.state().mergeErrorStored);
}

TEST_F(GenerationGuardTest, AnSvgPageShownUnmergedIsDrawnMergedForTheOutput)
{
    page.documentText = DocumentKinds::SvgWithText;
    previewUnmerged = true;
    // Admitted although the rerender left page.resolved false, unlike the text page in
    // latchPreparationFailure().
    EXPECT_TRUE(guard.admit());
    EXPECT_EQ(rerenders, 1);
    EXPECT_TRUE(mergingDuringRerender);
    // The merge mark lasts only for the rerender, while the resolved mark below stays until
    // clearGenerationMarks().
    EXPECT_FALSE(guard.mergeForGeneration());
    EXPECT_TRUE(guard.resolvedForGeneration());

    // Set first, so that the false from takeMergedForOutput() shows the mark was cleared and not
    // merely never set.
    guard.setMergedForOutput(true);
    guard.clearGenerationMarks();
    EXPECT_FALSE(guard.resolvedForGeneration());
    EXPECT_FALSE(guard.takeMergedForOutput());
}

TEST_F(GenerationGuardTest, AGoodRenderReleasesTheLatchUnlessAPreparationFailureHolds)
{
    struct Case
    {
        const char *name;
        bool preparationFailed;
        std::int32_t source;
        bool resolveFailed;
        bool released;
    };
    // A plain merge error goes with any render that resolved. A preparation failure needs more:
    // with source 2 it stays latched and nobody is notified, with source 1 it is released with one
    // notice.
    const Case cases[] = {
        {"a merge error", false, 0, false, true},
        {"the render's own resolution failed", false, 0, true, false},
        {"preparation failed, template shown", true, 2, false, false},
        {"preparation failed, resolved content drawn", true, 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 2 ends with its error still latched; the helper clears that before it latches row
        // 3's failure.
        if (c.preparationFailed)
            latchPreparationFailure();
        else
            guard.storeResolutionError("merge failed: CSV has 0 rows", false);
        // Must follow the helper, which sets the source back to 0.
        guard.setTextContent(c.source, false);
        notified = 0;

        guard.releaseAfterGoodRender(c.resolveFailed);
        EXPECT_EQ(guard.state().mergeErrorStored, !c.released);
        EXPECT_EQ(guard.state().preparationFailed, c.preparationFailed && !c.released);
        EXPECT_EQ(notified, c.released ? 1 : 0);
    }

    // The last row released the latch, so this second good render finds nothing to release and
    // must stay silent.
    notified = 0;
    guard.releaseAfterGoodRender(false);
    EXPECT_EQ(notified, 0) << "nothing latched, nothing to say";
}

TEST_F(GenerationGuardTest, OnlyAResolutionErrorReplacesAPreparationFailure)
{
    latchPreparationFailure();
    EXPECT_EQ(guard.state().mergeErrorMessage, "Document preparation failed.");

    // The newer message replaces the text, but the preparation flag survives it. Text and flag are
    // therefore checked apart.
    guard.storeMergeError("merge failed: CSV has 0 rows", false);
    EXPECT_TRUE(guard.state().preparationFailed);
    EXPECT_EQ(guard.state().mergeErrorMessage, "merge failed: CSV has 0 rows");

    // A resolution error replaces the whole latch: the flag falls, and the second argument marks
    // the error as a signature one.
    guard.storeResolutionError("signature missing", true);
    EXPECT_FALSE(guard.state().preparationFailed);
    EXPECT_TRUE(guard.state().mergeErrorIsSignature);
    EXPECT_EQ(guard.state().mergeErrorMessage, "signature missing");
}
