// Drawing the active page again through the real text engine: a changed
// text option, the ways a render ends early, the text scale shown to the
// user, and the engine failures of the open.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "PageStoreSupport.h"
#include "TextDocumentFixture.h"
#include "document/ControllerConcerns.h"
#include "document/GenerationGuard.h"

#include "document/ActivePageRender.h"
#include "document/DocumentLoader.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
#include "text/TextRenderRequest.h"

using rv::document::ActivePageRender;
using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

class RenderActivePageTest : public TextDocumentFixture
{
protected:
    // Looks the record up afresh on each call, so it follows a page switch or a reload that
    // replaces the record. A reference kept across either can point at the wrong page. There must
    // be an active page: a negative index would become a huge std::size_t.
    const PageSnapshot &active() const
    {
        return *converter.pages()[std::size_t(converter.activeFileIndex())];
    }
};

TEST_F(RenderActivePageTest, ANewTextOptionRedrawsTheTextPageInARenderTransaction)
{
    // The engine's output and the digest are copied before the option changes, because the redraw
    // replaces both and the checks below need the old values.
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Hello plotter, a few words to set")));
    const std::string before = ControllerConcerns::textRender(converter).lastEngineOutput();
    const QByteArray digestBefore = active().contentDigest;
    std::vector<std::pair<int, int>> seen;  // kind, nesting while the render runs
    // Connected after the load, so that just the redraw's signals are recorded. Kind and nesting
    // have to be sampled inside the signal: once the transaction has closed, nesting is back at 0
    // and no longer shows that one was open.
    QObject::connect(&converter, &svgConverter::contentStateChanged, &converter, [&] {
        seen.emplace_back(
            converter.documentLoader().record().kind, converter.documentLoader().record().nesting);
    });
    // Counts from here to the end of the test, so the setter and the redraw together may announce
    // the edit context once.
    QSignalSpy editContext(&converter, &svgConverter::templateEditContextChanged);

    settings.setTextLetterSpacing(180);
    converter.onRenderOptionsChanged();

    // front() on an empty vector is undefined, hence ASSERT and not EXPECT. The first recorded
    // signal is the one that must come from inside the transaction; later ones are not pinned
    // down.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, svgConverter::LoadTransaction::Render);
    EXPECT_GE(seen.front().second, 1);
    EXPECT_EQ(converter.documentLoader().record().nesting, 0) << "closed afterwards";
    EXPECT_NE(ControllerConcerns::textRender(converter).lastEngineOutput(), before);
    EXPECT_TRUE(converter.hasPlottableContent());
    EXPECT_FALSE(live.curves.empty());
    EXPECT_TRUE(active().changed);
    // The digest has to differ from the old one and also equal the one computed now. A page stored
    // with an outdated digest would count as stale the next time it is shown.
    EXPECT_NE(active().contentDigest, digestBefore);
    EXPECT_EQ(active().contentDigest, converter.contentDigestFor(converter.currentDocId()));
    EXPECT_EQ(active().randSeed, converter.renderSeed()) << "the page's own seed";
    EXPECT_EQ(editContext.size(), 1);
    EXPECT_FALSE(PageStoreProbe::renderInProgress(converter));
}

TEST_F(RenderActivePageTest, AShownTextPageDrawnUnderOldOptionsIsDrawnAgain)
{
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Words on a page")));
    const QByteArray oldDigest = active().contentDigest;
    const std::string oldOutput = ControllerConcerns::textRender(converter).lastEngineOutput();
    // The options change while the page is parked: showing it again finds it stale.
    converter.insertPlaceholderSnapshot(1);
    // Activating the placeholder parks the text page, so the new spacing does not touch it.
    // onRenderOptionsChanged is left out on purpose here: the switch back has to notice the digest
    // mismatch by itself.
    converter.setActiveFileIndex(1);
    settings.setTextLetterSpacing(180);

    converter.setActiveFileIndex(0);

    EXPECT_NE(active().contentDigest, oldDigest);
    EXPECT_EQ(active().contentDigest, converter.contentDigestFor(converter.currentDocId()));
    EXPECT_NE(ControllerConcerns::textRender(converter).lastEngineOutput(), oldOutput);
    EXPECT_TRUE(active().changed);
    EXPECT_FALSE(live.curves.empty());
}

TEST_F(RenderActivePageTest, ARenderThatEndsEarlySaysWhyAndPutsItsFlagBack)
{
    struct Case
    {
        const char *name;
        // Prepares the controller; returns nothing.
        std::function<void()> setUp;
        const char *loggedWarning;
        const char *loadError;  // empty: none
        bool mergeErrorStored;
    };
    // A folder with no fonts in it, handed to the engine as its font folder. It is declared
    // outside the loop because it has to exist while the third case renders.
    QTemporaryDir noFonts;
    // Filled by the last case's setUp and read later by the render call, so it lives outside the
    // lambdas. Nothing resets it: a case added after that one would also be rendered from the
    // refused result.
    std::optional<ActivePageRender::PreparedRender> prepared;
    const Case cases[] = {
        {"no source", [] {}, "renderFromSvg: No SVG content available", "", false},
        {"source that isn't an SVG",
            [&] {
                ASSERT_TRUE(converter.loadDocument(write("pic.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "width=\"10mm\" height=\"10mm\"><path "
                    "d=\"M1 1 L9 9\" stroke=\"#000\"/></svg>")));
                // Overwritten after a good load, so the broken text is met by the render and not
                // by the open. The bare < and & keep it from parsing as XML.
                rv::test::writeFileBytes(ControllerConcerns::storedOriginalPath(converter), "this is < not & xml");
            },
            "renderFromSvg: Failed to parse SVG", "Failed to parse SVG content", false},
        {"engine without fonts",
            [&] {
                ASSERT_TRUE(converter.loadDocument(write("words.txt", "Hello")));
                // The fonts go after the load, so the failure falls to the render under test.
                rv::text::resetForTests(noFonts.path());
            },
            "renderFromSvg: Text-engine failed:", "font", false},
        {"merge data the engine refused",
            [&] {
                ASSERT_TRUE(converter.loadDocument(write("letter.txt", "Dear reader")));
                // A ready-made engine result carrying an error, passed in as if the engine had
                // just refused the data. This failure is kept as the blocking merge error, so no
                // loadError is expected for it.
                auto refused = std::make_shared<rv::text::TextRenderResult>();
                refused->error = "CSV missing column for field: name";
                prepared = ActivePageRender::PreparedRender {
                    "<svg/>", ControllerConcerns::textRender(converter).settings(), refused};
            },
            "renderFromSvg: Text-engine failed: CSV missing column for field: name", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case before the next setUp: engine fonts, the merge switch and the
        // stored pages. The "no source" case depends on it, since its setUp is empty and it needs
        // a store without pages.
        rv::text::resetForTests(std::nullopt);
        settings.setTextDataMergeEnabled(false);
        converter.clearDocumentStore();
        c.setUp();
        // Spies and capture start after setUp, so signals and warnings from loading the case's
        // document are not counted.
        QSignalSpy errors(&converter, &svgConverter::loadError);
        QSignalSpy count(&converter, &svgConverter::fileCountChanged);
        rv::test::MessageCapture capture;

        // With no page, active() would index an empty list, so the pointer stays null and the seed
        // falls back to 5.
        const PageSnapshot *page = converter.fileCount() > 0 ? &active() : nullptr;
        ControllerConcerns::activePageRender(converter).render(
            false, page ? page->randSeed : 5, prepared ? &*prepared : nullptr);

        EXPECT_TRUE(capture.contains(QString::fromLatin1(c.loggedWarning)))
            << capture.lines().join('\n').toStdString();
        // An empty expected text means that no loadError may be sent. Otherwise exactly one must
        // arrive, and it need only contain the fragment, such as "font".
        if (*c.loadError) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.at(0).at(0).toString().contains(c.loadError))
                << errors.at(0).at(0).toString().toStdString();
        } else {
            EXPECT_EQ(errors.size(), 0);
        }
        EXPECT_EQ(converter.generationGuard().state().mergeErrorStored, c.mergeErrorStored);
        if (c.mergeErrorStored) {
            EXPECT_EQ(converter.blockingErrorKind(), "MergeData");
            EXPECT_FALSE(converter.hasPlottableContent());
        }
        // Holds for the early ends too: one signal even when nothing was drawn, with 0 as its
        // argument in the case without pages.
        ASSERT_EQ(count.size(), 1) << "the page count is announced at the end";
        EXPECT_EQ(count.at(0).at(0).toInt(), converter.fileCount());
        EXPECT_FALSE(PageStoreProbe::renderInProgress(converter));
    }
}

TEST_F(RenderActivePageTest, TheTextScaleShownIsThePreviewsRoundedPercent)
{
    struct Case
    {
        double scale;
        int percent;
        bool active;
    };
    // The percent is rounded, 0.746 giving 75, and a half goes up, so 0.745 gives 75 as well.
    // Whether scaling counts as active depends on the scale itself, not on the percent: 1.0000005
    // is close enough to 1 to be inactive, while 1.00001 is active although both show 100.
    const Case cases[] = {{0.746, 75, true}, {1.0, 100, false}, {1.0000005, 100, false}, {1.00001, 100, true},
        {0.745, 75, true}, {0.5, 50, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        live.textOverflowScale = c.scale;
        EXPECT_DOUBLE_EQ(converter.textOverflowScale(), c.scale);
        EXPECT_EQ(converter.textScalePercent(), c.percent);
        EXPECT_EQ(converter.textScalingActive(), c.active);
    }
    // Built without a preview, so there is no stored scale to read and the neutral 1.0 comes back.
    svgConverter noPreview {nullptr};
    EXPECT_DOUBLE_EQ(noPreview.textOverflowScale(), 1.0);
}

TEST_F(RenderActivePageTest, AParkedMergePageDrawnFromOtherContentIsRenderedAgainNotRead)
{
    buildPageStore(converter, {write("a.txt", "First page"), write("b.txt", "Second page")});
    converter.setDocumentMode(svgConverter::MergeBatch);
    // Page 0 becomes row 1 and page 1 becomes row 2, which is where the "r1" in the file name
    // below comes from.
    for (int i = 0; i < 2; ++i)
        converter.setSnapshotExtendedState(
            i, i + 1, 5, PageStoreProbe::rerollToken(converter), QString(), 0.0);
    ControllerConcerns::pageSwitch(converter).markActiveChanged();
    converter.setActiveFileIndex(1);
    const QString file = QFileInfo(converter.pages()[0]->cacheFilePath).fileName();
    // The name of a parked page's file carries its row and the digest of the content it was drawn
    // from. That is how a later switch can tell that the file no longer fits.
    EXPECT_TRUE(file.startsWith("merge_r1_" + converter.contentDigestFor(converter.pages()[0]->docId) + "_"))
        << file.toStdString();

    // Unchanged content: the file is read back.
    rv::test::MessageCapture unchanged;
    // The log line is what tells reading back from rendering again, as both end with page 0 shown.
    converter.setActiveFileIndex(0);
    EXPECT_TRUE(unchanged.contains("activate: deserialize")) << unchanged.lines().join('\n').toStdString();

    // The options changed while the page was parked: its file no longer matches.
    converter.setActiveFileIndex(1);
    settings.setTextLetterSpacing(170);
    const int identity = ControllerConcerns::pageSwitch(converter).snapshotIdAt(0);
    // A fresh capture is needed, because the first one already holds a deserialize line.
    rv::test::MessageCapture changed;
    converter.setActiveFileIndex(0);
    EXPECT_FALSE(changed.contains("activate: deserialize"));
    // Together with the check above, this shows that the stale file was passed over from the
    // start, not tried first and then replaced by a render after a failed read.
    EXPECT_FALSE(changed.contains("Failed to deserialize"));
    EXPECT_EQ(ControllerConcerns::pageSwitch(converter).snapshotIdAt(0), identity);
    EXPECT_EQ(active().mergeRowNumber, 1);
    EXPECT_EQ(active().contentDigest, converter.contentDigestFor(active().docId));
    EXPECT_FALSE(live.curves.empty());
}

}  // namespace

namespace {

// An export renders the page's text again and writes that render: the file
// holds the engine's last output inside the export's own root.
TEST_F(RenderActivePageTest, AnExportOfATextPageWritesItsTextRenderedAgain)
{
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Hello plotter, a few words to set")));
    const QString path = folder.filePath("note-export.svg");
    // The target is given as a file URL here and as a plain path for the plot object below; both
    // forms are accepted.
    ASSERT_TRUE(converter.writeRenderedTo(QUrl::fromLocalFile(path).toString(), "svg"));
    const QByteArray written = rv::test::readFileBytes(path);
    // Read after the export, because the export renders the text again and so replaces the last
    // output.
    const QByteArray render
        = QByteArray::fromStdString(ControllerConcerns::textRender(converter).lastEngineOutput());
    ASSERT_FALSE(render.isEmpty());
    // Cuts out what lies between the root's opening tag and the last closing one. In <svg
    // w="1"><path/></svg> the first > is at 10, so rootEnd is 11, the last </svg> starts at 18,
    // and the 7 characters <path/> remain.
    const qsizetype rootEnd = render.indexOf('>', render.indexOf("<svg")) + 1;
    const QByteArray content = render.mid(rootEnd, render.lastIndexOf("</svg>") - rootEnd);
    // Guards the containment check below, which an empty content would pass whatever had been
    // written.
    ASSERT_TRUE(content.contains("<path")) << render.toStdString();
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg "));
    EXPECT_TRUE(written.contains(content)) << written.toStdString();
    EXPECT_TRUE(written.endsWith("</svg>\n"));

    // The plot object is drawn from the page's drawing, with the paper's size.
    ASSERT_TRUE(converter.writeRenderedTo(folder.filePath("note.plob"), "plob"));
    EXPECT_TRUE(rv::test::readFileBytes(folder.filePath("note.plob")).contains("<polyline"));
}

}  // namespace
