// Opening one SVG document: the store, the names, the transaction's final
// signals, refusals and bad files, URL overrides and the load progress.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "document/CollectionModelManager.h"
#include "document/ControllerConcerns.h"
#include "document/DocumentLoader.h"
#include "document/LoadProgressHelper.h"
#include "document/PageSnapshot.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Adds short access to the tool assignments. Skips and assignments live in that manager and not in
// the converter, so tests can change them between loads or while one is running.
class OpenDocumentTest : public OpenDocumentFixture
{
protected:
    rv::tools::RvToolAssignmentManager &manager() { return *library.toolAssignmentManager(); }
};

// The reference case for a successful open: what the store, the names, the models and the shared
// preview hold afterwards, and in which order listeners hear of it.
TEST_F(OpenDocumentTest, AnSvgBecomesTheOnePlacedPageWithItsKeysAndNames)
{
    const QString path = write("drawing.svg", svgDrawing(100, 50, "#00ff00"));
    // Scaling and paper size are set before the load, because the load does the fitting. Width
    // allows 300 / 80 = 3.75 and height 200 / 30 = 6.67; the smaller factor wins, or the drawing
    // would run off the paper.
    settings.setScaleToMaterial(true);
    settings.setPaperX(300);
    settings.setPaperY(200);
    rv::test::SignalLog log(&converter);

    // A file URL goes in, and the names below come back as a local path.
    ASSERT_TRUE(converter.loadDocument(QUrl::fromLocalFile(path).toString()));

    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(converter.inputFile(), path);
    EXPECT_EQ(converter.loadedFileString(), path);
    EXPECT_EQ(converter.outputFile(), folder.filePath("drawing.gcode"));
    // Keys are the stroke colour in upper case without the hash sign.
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"00FF00"});
    EXPECT_EQ(converter.lamodel()->keys().size(), 1);
    EXPECT_EQ(converter.gamodel()->keys().size(), 1);
    EXPECT_FALSE(live.curves.empty()) << "the geometry is back in the shared preview";
    EXPECT_TRUE(converter.hasPlottableContent());
    EXPECT_EQ(converter.pages().front()->state, PageSnapshot::Active);
    EXPECT_EQ(converter.pages().front()->colorOrder, QStringList {"00FF00"});
    EXPECT_FALSE(ControllerConcerns::storedOriginalPath(converter).isEmpty());
    // The 80 × 30 mm stroke is fitted to the 300 × 200 paper.
    EXPECT_NEAR(settings.svgScale(), 300.0f / 80.0f, 1e-4);

    const QStringList &entries = log.entries();
    // Finds the first entry that starts with the given text, so signals can be compared by
    // position without spelling out all their arguments.
    const auto at = [&](const QString &prefix) {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].startsWith(prefix))
                return i;
        }
        return -1;
    };
    EXPECT_LT(at("outputFileChanged"), at("camodelChanged"));
    // The prefix includes the count, so an earlier change to 0 while the store is emptied is not
    // mistaken for the new page.
    EXPECT_LT(at("newSvgOpened"), at("fileCountChanged(1"));
    EXPECT_LT(at("fileCountChanged(1"), at("keyExtractionComplete"));
    // Without this check a short log would give mid a negative start and blur the failure.
    ASSERT_GE(entries.size(), 3);
    // These three close the transaction in a fixed order. Whoever listens to documentOpened can
    // rely on the keys and assignments having been announced already.
    EXPECT_EQ(entries.mid(entries.size() - 3),
        (QStringList {"keyExtractionComplete()", "assignmentsReady(true)", "documentOpened()"}));
}

TEST_F(OpenDocumentTest, OutputNamesCutOnlyTheFileNamesExtension)
{
    struct Case
    {
        QString path;
        QString stem;
    };
    // Only the last extension goes, and only from the file name. A dot in a folder, or one that
    // starts the name, does not begin an extension, and a backslash separates folders just as a
    // slash does.
    const Case cases[] = {
        {"/a/b/file.tar.gz", "/a/b/file"},
        {"/x.y/drawing", "/x.y/drawing"},
        {"/a/.profile", "/a/.profile"},
        {"drawing", "drawing"},
        {"C:\\x.y\\art.svg", "C:\\x.y\\art"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(svgConverter::withoutExtension(c.path), c.stem) << c.path.toStdString();

    // The same rule seen through a real load: the dot in the folder x.y must not cut the path down
    // to "x".
    const QString path = write("x.y/drawing", svgDrawing());
    ASSERT_TRUE(converter.loadDocument(path));
    EXPECT_EQ(converter.outputFile(), folder.filePath("x.y/drawing.gcode"));

    converter.setOutputFile("file:///tmp/out.gcode");
    EXPECT_EQ(converter.outputFile(), "/tmp/out.gcode");
    // The scheme is recognised in lower case only, so this text is kept exactly as given.
    converter.setOutputFile("FILE:///tmp/out.gcode");
    EXPECT_EQ(converter.outputFile(), "FILE:///tmp/out.gcode");
}

TEST_F(OpenDocumentTest, CsvAndProjectFilesAreRefusedWithoutTouchingTheStore)
{
    const QString svg = write("drawing.svg", svgDrawing());
    ASSERT_TRUE(converter.loadDocument(svg));
    // A marker value: if a refused file still went through the fitting step, the scale would no
    // longer be 1.5.
    settings.setSvgScale(1.5f);
    struct Case
    {
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"rows.csv",
            "CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge."},
        {"job.rvsp", "Project files are opened with File > Open Project, not as documents."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        rv::test::SignalLog log(&converter);
        // Both files have the same CSV text, so it is the name that decides the refusal and its
        // message.
        EXPECT_FALSE(converter.loadDocument(write(c.name, "a,b\n1,2\n")));
        // The whole log is compared, so a refusal sends the error and no other signal.
        EXPECT_EQ(log.entries(), QStringList {QStringLiteral("loadError(%1)").arg(c.message)});
        EXPECT_EQ(converter.fileCount(), 1);
        EXPECT_EQ(converter.loadedFileString(), svg);
        EXPECT_FLOAT_EQ(settings.svgScale(), 1.5f);
    }
}

TEST_F(OpenDocumentTest, BadFilesGiveClearErrorsAndNoSuccessSignals)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
    };
    // The second file is well-formed apart from the lone byte E9, which is not valid UTF-8. It
    // gets the encoding message, which tells the user what to do, and not the general parse error.
    const Case cases[] = {
        {"garbage.svg", "this is <not an svg", "Failed to parse SVG file"},
        {"latin1.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- \xE9 --></svg>",
            "Cannot open file: unsupported text encoding. Please save as UTF-8."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The spies are created anew for each file, so the counts below belong to one load.
        QSignalSpy errors(&converter, &svgConverter::loadError);
        QSignalSpy opened(&converter, &svgConverter::documentOpened);
        QSignalSpy ready(&converter, &svgConverter::assignmentsReady);
        EXPECT_FALSE(converter.loadDocument(write(c.name, c.bytes)));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0][0].toString(), c.message);
        EXPECT_EQ(opened.size(), 0);
        EXPECT_EQ(ready.size(), 0);
        // The flag has to come down on the failure path too, or the converter would look busy from
        // then on.
        EXPECT_FALSE(converter.svgReloadInProgress());
    }

    QSignalSpy errors(&converter, &svgConverter::loadError);
    EXPECT_FALSE(converter.loadDocument(folder.filePath("missing.svg")));
    ASSERT_EQ(errors.size(), 1);
    // Only the beginning is fixed; what follows the colon is left open.
    EXPECT_TRUE(errors[0][0].toString().startsWith("Cannot open file: "));
}

// Unlike a refused CSV, a file that breaks in the parser has already displaced the earlier
// document. One page remains, but its geometry is gone.
TEST_F(OpenDocumentTest, AFailedOpenAfterAGoodOneLeavesAnEmptyPageOfTheEarlierName)
{
    const QString good = write("good.svg", svgDrawing());
    ASSERT_TRUE(converter.loadDocument(good));
    QSignalSpy count(&converter, &svgConverter::fileCountChanged);
    EXPECT_FALSE(converter.loadDocument(write("bad.svg", "<svg")));
    ASSERT_GE(count.size(), 1);
    // Other counts may be announced on the way, so only the last one is compared.
    EXPECT_EQ(count.last()[0].toInt(), 1);
    EXPECT_EQ(converter.fileCount(), 1);
    EXPECT_TRUE(live.curves.empty());
}

// A valid SVG without shapes is a success and not an error: it gets a page, and only the content
// flag tells it apart.
TEST_F(OpenDocumentTest, AnEmptyDrawingOpensWithoutContent)
{
    ASSERT_TRUE(converter.loadDocument(write("empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>")));
    EXPECT_FALSE(converter.hasPlottableContent());
    EXPECT_EQ(converter.fileCount(), 1);
}

// The setter does not load at once; the files are opened later from the event loop. A second call
// in the same turn must queue behind the first and not replace it.
TEST_F(OpenDocumentTest, TwoInputFilesInOneTurnOpenBothInOrder)
{
    const QString first = write("first.svg", svgDrawing(100, 50, "#ff0000"));
    const QString second = write("second.svg", svgDrawing(100, 50, "#0000ff"));
    QSignalSpy names(&converter, &svgConverter::loadedFileStringChanged);
    converter.setInputFile(first);
    converter.setInputFile(second);
    EXPECT_EQ(converter.inputFile(), "Unassigned") << "the load sets it, not the call";
    QElapsedTimer clock;
    clock.start();
    // The loads need a running event loop, so the test turns it for 10 ms at a time and gives up
    // after 5 seconds.
    while (names.size() < 2 && clock.elapsed() < 5000)
        svgConverter::waitWithEventLoop(10);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0][0].toString(), first);
    EXPECT_EQ(names[1][0].toString(), second);
    // Both files were opened, but the second replaced the first, so only its colour is left.
    EXPECT_EQ(converter.camodel()->keys(), QStringList {"0000FF"});
}

TEST_F(OpenDocumentTest, PixelSizedRootsAreRescaledByTheSettingWithAToast)
{
    // The generator comment and the sizes without a unit together make this a candidate: 72 may
    // mean points or pixels.
    const QByteArray illustrator = "<?xml version=\"1.0\"?><!-- Generator: Adobe Illustrator 27.0 -->"
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" "
                                   "viewBox=\"0 0 72 72\"><path d=\"M0 0 L72 72\" stroke=\"#000\"/></svg>";
    const QString path = write("ai.svg", illustrator);
    struct Case
    {
        int mode;
        bool rescaled;
    };
    // Mode 0 leaves the size alone, while 1 and 2 both rescale. The same file is loaded in each
    // round, so a result carried over from the round before would show.
    for (const Case c : {Case {0, false}, Case {1, true}, Case {2, true}}) {
        SCOPED_TRACE(c.mode);
        settings.setIllustratorDpiMode(c.mode);
        QSignalSpy toast(&converter, &svgConverter::requestToast);
        ASSERT_TRUE(converter.loadDocument(path));
        EXPECT_EQ(converter.illustratorRescaleApplied(), c.rescaled);
        // Rescaling is offered as available just while it has not been applied, so the two flags
        // are opposites for such a file.
        EXPECT_EQ(converter.illustratorRescaleAvailable(), !c.rescaled);
        EXPECT_EQ(toast.size(), c.rescaled ? 1 : 0);
        // 72 points are an inch; 72 pixels three quarters of one.
        EXPECT_NEAR(converter.loadedFileWidth(), c.rescaled ? 25.4f : 19.05f, 0.01f);
    }
    // A drawing measured in millimetres is not ambiguous, so the offer left by the file before it
    // must disappear.
    ASSERT_TRUE(converter.loadDocument(write("mm.svg", svgDrawing())));
    EXPECT_FALSE(converter.illustratorRescaleOffered());
}

// ---- Load transactions ----

TEST_F(OpenDocumentTest, AFailedInnerTransactionOnlyReappliesSkipMasks)
{
    ASSERT_TRUE(converter.loadDocument(write("a.svg", svgDrawing(100, 50, "#ff0000"))));
    manager().skipKey("FF0000");
    // Makes the skipped colour visible again by hand. If it is hidden at the end, the transaction
    // has applied the skip anew and did not merely leave it alone.
    live.setAllEnable(1);
    rv::test::SignalLog log(&converter);
    {
        svgConverter::LoadTransaction outer(converter.documentLoader(), svgConverter::LoadTransaction::Load);
        {
            // This one ends without a commit, which counts as a failure.
            svgConverter::LoadTransaction inner(converter.documentLoader(), svgConverter::LoadTransaction::Load);
        }
        // The outer commit cannot undo the inner failure: no success signal goes out, and only the
        // visibility of skipped colours is brought up to date.
        outer.commit();
    }
    EXPECT_TRUE(log.entries().isEmpty()) << log.entries().join(", ").toStdString();
    EXPECT_FALSE(live.getGroupingVisibility("FF0000"));
}

TEST_F(OpenDocumentTest, RenderAndEmptyLoadTransactionsEmitWhatTheirKindSays)
{
    {
        QSignalSpy ready(&converter, &svgConverter::assignmentsReady);
        QSignalSpy extracted(&converter, &svgConverter::keyExtractionComplete);
        {
            svgConverter::LoadTransaction load(converter.documentLoader(), svgConverter::LoadTransaction::Load);
            // Even a committed load stays silent when the store has no pages.
            load.commit();
        }
        EXPECT_EQ(ready.size(), 0) << "no pages, nothing to announce";
        EXPECT_EQ(extracted.size(), 0);
        {
            // A render transaction reports in the same empty state, and its argument is false
            // where a finished load sends true.
            svgConverter::LoadTransaction render(converter.documentLoader(), svgConverter::LoadTransaction::Render);
            render.commit();
        }
        ASSERT_EQ(ready.size(), 1);
        EXPECT_FALSE(ready[0][0].toBool());
    }
    // Each transaction has to give back its level. A leftover level would make the next one look
    // like an inner one, and its closing signals would not be sent.
    EXPECT_EQ(converter.documentLoader().record().nesting, 0);

    converter.documentLoader().beginFreshOpen();  // outside a transaction: only a warning
    EXPECT_FALSE(converter.documentLoader().record().freshOpen);
}

// A fresh open treats the two kinds of state differently: tools assigned to colours are dropped,
// while skipped colours stay skipped for the next file.
TEST_F(OpenDocumentTest, AFreshOpenDropsAssignmentsButKeepsSkipsAndShowsUnskippedKeysAgain)
{
    ASSERT_TRUE(converter.loadDocument(write("a.svg", svgDrawing(100, 50, "#ff0000"))));
    manager().skipKey("FF0000");
    // The first file has no such colour. The skip is set ahead of time so that the second file
    // arrives with it already hidden.
    manager().skipKey("00FF00");
    manager().createToolAssignment("0000FF", QUuid::createUuid());
    const QString second = write("b.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\">"
        "<path d=\"M1 1 L9 9\" stroke=\"#ff0000\"/><path d=\"M1 9 L9 1\" stroke=\"#00ff00\"/></svg>");
    {
        svgConverter::LoadTransaction outer(converter.documentLoader(), svgConverter::LoadTransaction::Load);
        ASSERT_TRUE(outer.isOutermost());
        // This must come inside the transaction and before the load. The next test but two lines
        // up in kind, a call outside, leaves the record unchanged.
        converter.documentLoader().beginFreshOpen();
        ASSERT_TRUE(converter.loadDocumentSeeded(second, false, QString(), nullptr, true, 0));
        // At this point the load has already hidden the colour, so the commit has to compare with
        // the current skips and show it again.
        manager().unskipKey("00FF00");  // unskipped while the load runs
        outer.commit();
    }
    EXPECT_TRUE(manager().isSkippedForStrategy(0, "FF0000"));
    EXPECT_FALSE(live.getGroupingVisibility("FF0000"));
    EXPECT_TRUE(live.getGroupingVisibility("00FF00")) << "re-enabled after the load";
    // "--" is the manager's answer for a colour without a tool.
    EXPECT_EQ(manager().findToolAssignmentByGrouping("0000FF"), "--") << "a fresh open starts unassigned";
}

TEST_F(OpenDocumentTest, RestoredGroupingOrderIsAppliedAtTheEnd)
{
    const QString path = write("b.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\">"
        "<path d=\"M1 1 L9 9\" stroke=\"#ff0000\"/><path d=\"M1 9 L9 1\" stroke=\"#00ff00\"/></svg>");
    {
        svgConverter::LoadTransaction outer(converter.documentLoader(), svgConverter::LoadTransaction::Load);
        ASSERT_TRUE(converter.loadDocument(path));
        // The load found red before green. The reversed order is set while the outer transaction
        // is still open, as when a saved order is restored after reading the file.
        manager().setGroupingOrder(0, {"00FF00", "FF0000"});
        // Tells the loader that the manager's order is to be used. The commit then carries it into
        // the colour model and the page.
        converter.documentLoader().noteRestoredGroupingOrder();
        outer.commit();
    }
    EXPECT_EQ(converter.camodel()->keys(), (QStringList {"00FF00", "FF0000"}));
    // The model, the page and the listing by page each give the order, so all three have to agree.
    EXPECT_EQ(converter.pages().front()->colorOrder, (QStringList {"00FF00", "FF0000"}));
    EXPECT_EQ(converter.collectionKeysForPage(0, 0), (QStringList {"00FF00", "FF0000"}));
    // There is no second page, and asking for its keys gives an empty list.
    EXPECT_TRUE(converter.collectionKeysForPage(1, 0).isEmpty());
}

// ---- URL overrides ----

TEST_F(OpenDocumentTest, UrlPaperAndMarginOverridesAreCheckedAndClamped)
{
    const QString path = write("a.svg", svgDrawing());
    settings.setPaperXmax(400);
    settings.setPaperYmax(300);

    // The overrides are only noted here and take effect in the next load, so they must be set
    // before it.
    converter.setUrlPaperOverride(500, 200);
    converter.setUrlMarginOverride(5, 6, 7, 8);
    ASSERT_TRUE(converter.loadDocument(path));
    // The requested width is kept as the user's value, while the paper in use is limited to the
    // 400 of the machine.
    EXPECT_FLOAT_EQ(settings.paperXuser(), 500);
    EXPECT_FLOAT_EQ(settings.paperX(), 400) << "clamped to the machine";
    EXPECT_FLOAT_EQ(settings.paperY(), 200);
    EXPECT_FLOAT_EQ(settings.xMargin(), 5);
    EXPECT_FLOAT_EQ(settings.yMargin(), 6);
    EXPECT_FLOAT_EQ(settings.xMarginRight(), 7);
    EXPECT_FLOAT_EQ(settings.yMarginBottom(), 8);
    // Four different margins can't stay linked, or changing one would alter the others.
    EXPECT_FALSE(settings.linkMargins());

    // Nonsense is dropped; margins that would eat the paper are capped.
    converter.setUrlPaperOverride(std::numeric_limits<float>::quiet_NaN(), 100);
    converter.setUrlMarginOverride(390, 1, 2, 3);
    ASSERT_TRUE(converter.loadDocument(path));
    EXPECT_FLOAT_EQ(settings.paperX(), 400);
    // The right margin of 2 is kept and the left one gives way: 400 - 2 - 20 = 378, which leaves
    // 20 of paper between them.
    EXPECT_FLOAT_EQ(settings.xMargin(), 400 - 2 - 20);
    EXPECT_LT(settings.xMargin() + settings.xMarginRight(), settings.paperX());

    converter.setUrlMarginOverride(-1, 1, 1, 1);
    ASSERT_TRUE(converter.loadDocument(path));
    EXPECT_FLOAT_EQ(settings.yMargin(), 1) << "negative margins are dropped";

    // A load that fails to read clears the overrides.
    converter.setUrlPaperOverride(100, 100);
    // The failed load uses up the 100 × 100 override. If it stayed, the next file would be opened
    // on paper the user had asked for with another one.
    EXPECT_FALSE(converter.loadDocument(folder.filePath("missing.svg")));
    ASSERT_TRUE(converter.loadDocument(path));
    EXPECT_FLOAT_EQ(settings.paperX(), 400);
}

// ---- Progress ----

TEST_F(OpenDocumentTest, ProgressStagesHeadingAndTheSmallFileLock)
{
    // The first load starts the text engine, which may take longer than the lock holds.
    ASSERT_TRUE(converter.loadDocument(write("warm.svg", svgDrawing())));
    rv::document::LoadProgressHelper progress;
    // The helper lives on the test's stack, so the converter only borrows it.
    converter.setLoadProgressHelper(&progress);

    // The argument says whether generation follows the load. Without it the list ends at preparing
    // the display, and processing the shapes carries by far the largest weight.
    const QVariantList stages = svgConverter::loadStages(false);
    QStringList described;
    for (const QVariant &stage : stages)
        described << QStringLiteral("%1:%2")
                         .arg(stage.toMap()["name"].toString())
                         .arg(stage.toMap()["weight"].toInt());
    EXPECT_EQ(described,
        (QStringList {"Read file:1", "Text engine:2", "Parse SVG:5", "Process shapes:85", "Sort groupings:1",
            "Prepare display:1"}));
    EXPECT_EQ(svgConverter::loadStages(true).last().toMap()["name"].toString(), "Generate G-Code");

    // The spies start after the warm-up load, so they see the small file alone.
    QSignalSpy heading(&progress, &rv::document::LoadProgressHelper::headingChanged);
    QSignalSpy stageChanges(&progress, &rv::document::LoadProgressHelper::currentStageChanged);
    ASSERT_TRUE(converter.loadDocument(write("small.svg", svgDrawing())));
    // The heading shows the file name without its folder.
    EXPECT_EQ(progress.heading(), "Loading file \"small.svg\"");
    // The load has ended by the time loadDocument returns, so the helper must be idle again.
    EXPECT_FALSE(progress.active());
    EXPECT_FALSE(progress.stagesLocked()) << "the finish frees the lock";
    // A small file never begins a stage: the only stage changes are the finish's.
    EXPECT_LE(stageChanges.size(), 1);
}

}  // namespace
