// The preview area in the real main window over a test-mode context, driven
// with the mouse and keyboard as a user would: the drawing shows on the
// paper, zoom and pan, the artwork and margin drags with their undo steps,
// paging, the options menu, popping out and docking, the G-code save with
// its setup sheet's picture, and the rendered exports of several pages.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ClippedTexts.h"
#include "DrawnOutput.h"
#include "MainWindowFixture.h"
#include "document/LayoutHistory.h"
#include "document/PreviewPicture.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"

using rv::document::LayoutHistory;
using rv::document::svgConverter;

namespace {

// A red frame well inside a 100 x 50 mm drawing.
const QByteArray kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                            "viewBox=\"0 0 100 50\"><path d=\"M10 10 H90 V40 H10 Z\" stroke=\"#ff0000\" "
                            "fill=\"none\"/></svg>";

class PreviewAreaProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::settings::JSettings settings;
        settings.setLinkMargins(false);
        // The machine's picture has colours of its own: the paper alone shows the strokes.
        settings.setShowPlotter(false);
        settings.setShowPreviewAxes(false);
        settings.setShowPreviewRuler(true);
        settings.setSvgXoffset(0);
        settings.setSvgYoffset(0);
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        ASSERT_NO_FATAL_FAILURE(findView());
    }

    void findView()
    {
        view = evaluate(QStringLiteral("previewView")).value<QQuickItem *>();
        ASSERT_TRUE(view);
        paper = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("paper")));
        ASSERT_TRUE(paper);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paper->width() > 10; }, 15000));
    }

    svgConverter &converter() const { return *context->converter(); }
    rv::settings::JSettings &settings() const { return *converter().settings(); }
    LayoutHistory &history() const { return *converter().layoutHistory(); }
    double viewScale() const { return view->property("viewScale").toDouble(); }
    double pxPerMM() const { return view->property("paperToPreviewScale").toDouble(); }

    void open(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths << folder.filePath(name);
            rv::test::writeFileBytes(paths.last(), kDrawing);
        }
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        if (paths.size() == 1)
            evaluate(QStringLiteral("openDocument('%1', false)").arg(paths.first()));
        else
            evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join("','")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == paths.size(); }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
        // The view fits itself on the turn after the document arrived.
        QTest::qWait(200);
    }

    // A point of the paper (unzoomed paper pixels) in the window.
    QPoint onPaper(double x, double y) const { return paper->mapToScene(QPointF(x, y)).toPoint(); }

    QPoint paperCentre() const { return onPaper(paper->width() / 2, paper->height() / 2); }

    // The red strokes on the paper as the window shows them, once the renderer has drawn.
    QRect strokes()
    {
        const QRect onScreen = paper->mapRectToScene(QRectF(0, 0, paper->width(), paper->height())).toRect();
        QRect found;
        (void)QTest::qWaitFor(
            [&] {
                found = redBounds(window->grabWindow(), onScreen);
                return found.isValid();
            },
            10000);
        return found;
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 4);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    }

    void wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }
    void ctrlWheel(QPoint at, int angle) { wheel(at, angle, Qt::ControlModifier); }

    void click(const QString &name)
    {
        auto *button = qobject_cast<QQuickItem *>(findNamed(view, name));
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    QTemporaryDir folder;
    QQuickItem *view = nullptr;
    QQuickItem *paper = nullptr;
};

// A drag moves the artwork by what the pointer moved, in millimetres whatever
// the zoom, as one undo step; a double click fits and centres it instead.
TEST_F(PreviewAreaProgramTest, ADragMovesTheArtworkAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    QMetaObject::invokeMethod(view, "zoomIn");
    ASSERT_NEAR(viewScale(), 1.1, 1e-9);
    const double s = pxPerMM();
    const double z = viewScale();
    const double offsetX = settings().svgXoffset();
    const double offsetY = settings().svgYoffset();
    // 5 mm right and 5 mm down, as the zoomed window shows them.
    const QPoint start = paperCentre();
    drag(start, start + QPoint(qRound(5 * s * z), qRound(5 * s * z)));
    EXPECT_NEAR(settings().svgXoffset() - offsetX, 5.0, 0.6 / (s * z) + 0.01);
    EXPECT_NEAR(settings().svgYoffset() - offsetY, -5.0, 0.6 / (s * z) + 0.01);
    EXPECT_EQ(history().undoText(), "Move");
    history().undo();
    EXPECT_NEAR(settings().svgXoffset(), offsetX, 1e-4);
    EXPECT_NEAR(settings().svgYoffset(), offsetY, 1e-4);

    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(QTest::qWaitFor([&] { return history().undoText() == "Fit and Center"; }, 15000))
        << history().undoText().toStdString();
}

// The fit button's tooltip tells of the double click, which shows nothing of itself.
TEST_F(PreviewAreaProgramTest, TheFitButtonsTooltipNamesTheDoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    auto *button = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("fitButton")));
    ASSERT_TRUE(button);
    QTest::mouseMove(
        window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    const QString told
        = QStringLiteral("Fit to View (Ctrl+0)\nDouble-click the artwork to fit and center it on the paper");
    QStringList shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = shownTexts(window->contentItem());
            return shown.contains(told);
        },
        15000))
        << shown.join(QLatin1Char('|')).toStdString();
}

// The strokes show inside the drawable area, and where the placement moves them.
TEST_F(PreviewAreaProgramTest, TheDrawingShowsWhereThePlacementPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    const double s = pxPerMM();
    const QRect drawable(onPaper(settings().xMargin() * s, settings().yMargin() * s),
        onPaper((settings().paperX() - settings().xMarginRight()) * s,
            (settings().paperY() - settings().yMarginBottom()) * s));
    const QRect before = strokes();
    ASSERT_TRUE(before.isValid()) << "no strokes in the window";
    EXPECT_TRUE(drawable.adjusted(-3, -3, 3, 3).contains(before))
        << "strokes at " << before.x() << "," << before.y() << " " << before.width() << "x"
        << before.height();

    settings().setSvgXoffset(settings().svgXoffset() + 20);
    settings().setSvgYoffset(settings().svgYoffset() + 10);
    evaluate(QStringLiteral("previewHost.resizeTimer.restart()"));
    // 20 mm right and 10 mm up (y grows upward on the paper).
    const QPoint expected(qRound(20 * s), -qRound(10 * s));
    QRect after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = strokes();
            return std::abs(after.left() - before.left() - expected.x()) <= 2
                && std::abs(after.top() - before.top() - expected.y()) <= 2;
        },
        5000))
        << after.x() << "," << after.y() << " from " << before.x() << "," << before.y();

    // Zoomed in, the renderer settles on a finer framebuffer and still draws
    // the strokes, 1.21 times as large.
    ctrlWheel(after.center(), 120);
    ctrlWheel(after.center(), 120);
    QTest::qWait(400);
    QRect zoomed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            zoomed = strokes();
            return zoomed.isValid() && std::abs(zoomed.width() - after.width() * 1.21) <= 4;
        },
        5000))
        << "strokes " << zoomed.width() << " wide, " << after.width() << " before the zoom";
}

// Buttons, keys and Ctrl+wheel zoom in 10 % steps within 10 % and 1000 %;
// Fit returns to the fitted view and actual size shows millimetres as pixels.
TEST_F(PreviewAreaProgramTest, ZoomAndPanByButtonsKeysAndWheel)
{
    click(QStringLiteral("zoomInButton"));
    click(QStringLiteral("zoomInButton"));
    EXPECT_EQ(view->property("zoomPercent").toInt(), 121);
    click(QStringLiteral("zoomOutButton"));
    EXPECT_EQ(view->property("zoomPercent").toInt(), 110);

    // The keys work once a click in the preview gave it the focus.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, paperCentre());
    QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(viewScale(), 1.0);
    QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(view->property("zoomPercent").toInt(), 110);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(view->property("zoomPercent").toInt(), 100);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(viewScale(), 0.1);

    QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
    // Ctrl+wheel keeps the paper point under the pointer in place.
    const QPoint pointer = onPaper(paper->width() * 0.3, paper->height() * 0.4);
    ctrlWheel(pointer, 120);
    EXPECT_EQ(view->property("zoomPercent").toInt(), 110);
    EXPECT_LE((onPaper(paper->width() * 0.3, paper->height() * 0.4) - pointer).manhattanLength(), 2);

    // Zoomed in, the plain wheel pans, as the README says, and the arrow
    // keys too, but never past the paper's edge.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
    const int zoomedPercent = view->property("zoomPercent").toInt();
    const double scrolled = view->property("viewOffsetY").toDouble();
    wheel(pointer, -120, Qt::NoModifier);
    EXPECT_EQ(view->property("zoomPercent").toInt(), zoomedPercent);
    EXPECT_LT(view->property("viewOffsetY").toDouble(), scrolled);
    const double panned = view->property("viewOffsetX").toDouble();
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_LT(view->property("viewOffsetX").toDouble(), panned);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    auto *viewport = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("previewViewport")));
    ASSERT_TRUE(viewport);
    const QPointF paperRight = paper->mapToItem(viewport, QPointF(paper->width(), 0));
    EXPECT_NEAR(paperRight.x(), viewport->width(), 1.0) << "no gap beyond the paper";

    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NEAR(viewScale(), std::clamp(1.0 / pxPerMM(), 0.1, 10.0), 1e-9);
    click(QStringLiteral("fitButton"));
    EXPECT_EQ(viewScale(), 1.0);
}

// Linked margins move together up to 47.5 % of the smaller side, as one
// "Margins" step; unlinked ones write only on release; hovering writes nothing.
TEST_F(PreviewAreaProgramTest, MarginDragsAreOneUndoStepEach)
{
    settings().setPaperX(300);
    settings().setPaperY(200);
    settings().setLinkMargins(true);
    evaluate(QStringLiteral("App.plotterConfig.applyLinkedMargins(20)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(pxPerMM() * 300 - paper->width()) < 0.5; }, 15000));
    history().resyncBaseline();
    const QString undoBefore = history().undoText();
    const double s = pxPerMM();

    // Hover: nothing written, no step.
    const QPoint leftLine = onPaper(20 * s, 100 * s);
    QTest::mouseMove(window, leftLine);
    QTest::mouseMove(window, leftLine + QPoint(15, 0));
    EXPECT_FLOAT_EQ(settings().xMargin(), 20.0f);
    EXPECT_EQ(history().undoText(), undoBefore);

    drag(leftLine, onPaper(200 * s, 100 * s));
    for (float margin :
        {settings().xMargin(), settings().xMarginRight(), settings().yMargin(), settings().yMarginBottom()})
        EXPECT_NEAR(margin, 95.0f, 0.01f);
    EXPECT_EQ(history().undoText(), "Margins");
    history().undo();
    EXPECT_NEAR(settings().xMargin(), 20.0f, 0.01f);
    EXPECT_NEAR(settings().yMarginBottom(), 20.0f, 0.01f);

    // Unlinked: the right line alone, written on release.
    settings().setLinkMargins(false);
    const QPoint rightLine = onPaper(300 * s - 20 * s - 1, 100 * s);
    const QPoint target = onPaper(300 * s - 50 * s - 1, 100 * s);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, rightLine);
    QTest::mouseMove(window, (rightLine + target) / 2);
    QTest::mouseMove(window, target);
    EXPECT_FLOAT_EQ(settings().xMarginRight(), 20.0f) << "nothing is written before release";
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_NEAR(settings().xMarginRight(), 50.0f, 1.0 / s + 0.01);
    EXPECT_NEAR(settings().xMargin(), 20.0f, 0.01f);
    EXPECT_EQ(history().undoText(), "Margins");
    history().undo();
    EXPECT_NEAR(settings().xMarginRight(), 20.0f, 0.01f);
}

// Two documents page with the navigator and pile up behind the paper.
TEST_F(PreviewAreaProgramTest, PagesThroughAMultiPageDocument)
{
    ASSERT_NO_FATAL_FAILURE(open({"one.svg", "two.svg"}));
    EXPECT_EQ(view->property("pageCount").toInt(), 2);
    EXPECT_FALSE(findNamed(view, QStringLiteral("footerNote"))->property("visible").toBool());
    QObject *navigator = findNamed(view, QStringLiteral("pageNavControl"));
    ASSERT_TRUE(navigator);
    auto *next = qobject_cast<QQuickItem *>(findNamed(findNamed(navigator, "pageNavigator"), "next"));
    ASSERT_TRUE(next);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
        next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return converter().activeFileIndex() == 1; }, 15000));
    EXPECT_EQ(view->property("currentPage").toInt(), 2);

    // The page set from the view reaches the controller, and back.
    view->setProperty("currentPage", 1);
    EXPECT_EQ(converter().activeFileIndex(), 0);
    converter().setActiveFileIndex(1);
    EXPECT_EQ(view->property("currentPage").toInt(), 2);
}

// Every entry of the options menu does what it says; popping out makes a
// fresh view in its own window, and the Close shortcut docks it again.
TEST_F(PreviewAreaProgramTest, OptionsMenuPopOutAndDock)
{
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    QObject *menu = findNamed(view, QStringLiteral("renderingOptionsMenu"));
    ASSERT_TRUE(menu);
    const auto trigger = [&](const char *entry) {
        QObject *item = findNamed(menu, QString::fromLatin1(entry));
        EXPECT_TRUE(item) << entry;
        if (item)
            QMetaObject::invokeMethod(item, "triggered");
    };
    const bool grid = settings().showPreviewGrid();
    trigger("showGridEntry");
    EXPECT_NE(settings().showPreviewGrid(), grid);
    trigger("showGridEntry");
    const bool axes = settings().showPreviewAxes();
    trigger("showAxesEntry");
    EXPECT_NE(settings().showPreviewAxes(), axes);
    trigger("showAxesEntry");
    trigger("showRulerEntry");
    EXPECT_FALSE(settings().showPreviewRuler());
    EXPECT_EQ(findNamed(view, "previewRuler")->property("opacity").toDouble(), 0.0);
    EXPECT_GT(findNamed(view, "previewRuler")->property("gridIntervalMM").toDouble(), 0.0)
        << "the hidden ruler still gives the grid interval";
    trigger("showRulerEntry");
    trigger("strokeWidthEntry");
    EXPECT_TRUE(context->bezierGrouping()->renderStrokeWidth());
    trigger("thinLinesEntry");
    EXPECT_FALSE(context->bezierGrouping()->renderStrokeWidth());
    trigger("svgColorsEntry");
    EXPECT_FALSE(context->bezierGrouping()->useToolColors());
    const bool neat = settings().neatenMultipagePile();
    trigger("neatenPileEntry");
    EXPECT_NE(settings().neatenMultipagePile(), neat);
    trigger("neatenPileEntry");
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
    EXPECT_TRUE(findNamed(menu, "showGridEntry")->property("visible").toBool());
    EXPECT_FALSE(findNamed(menu, "neatenPileEntry")->property("visible").toBool()) << "one page";
    EXPECT_FALSE(findNamed(menu, "eggPreviewEntry")->property("visible").toBool()) << "not the egg machine";
    QMetaObject::invokeMethod(menu, "close");

    trigger("popOutEntry");
    auto *popped = qobject_cast<QQuickWindow *>(findNamed(root.get(), QStringLiteral("previewWindow")));
    ASSERT_TRUE(popped);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popped, kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(findView());
    EXPECT_TRUE(view->property("detached").toBool());
    EXPECT_EQ(view->window(), popped);
    EXPECT_EQ(viewScale(), 1.0);
    EXPECT_TRUE(findNamed(view, "processAndSaveButton")->property("visible").toBool());
    EXPECT_EQ(findNamed(view, "processAndSaveButton")->property("text").toString(), "PROCESS AND SAVE");

    ASSERT_NO_FATAL_FAILURE(activate(popped));
    QTest::keyClick(popped, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popped->isVisible(); }, 15000));
    ASSERT_NO_FATAL_FAILURE(findView());
    EXPECT_FALSE(view->property("detached").toBool());
    EXPECT_EQ(view->window(), window);
}

// PROCESS AND SAVE asks where; the named file is written and passes the checker.
TEST_F(PreviewAreaProgramTest, ProcessAndSaveWritesTheNamedFile)
{
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    converter().fillUnassignedKeys(true);
    ASSERT_TRUE(evaluate(QStringLiteral("processAndSaveAction.enabled")).toBool());
    // From the preview, which a click focuses.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, paperCentre());
    // The preview as it stands before the dialog covers it.
    ASSERT_TRUE(strokes().isValid());
    ASSERT_TRUE(
        evaluate(QStringLiteral("previewRenderer.captureAndEncodePreview(App.svgConverter, 0, 0)")).toBool());
    const QString uncovered = converter().previewPicture().base64();
    converter().clearPreviewImage();
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    QObject *dialog = findNamed(root.get(), QStringLiteral("generateAndSaveGCode"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
    EXPECT_EQ(dialog->property("title").toString(), "Save G-Code");
    EXPECT_EQ(dialog->property("defaultSuffix").toString(), "gcode");

    // The name set in the dialog, and the dialog answered: closed first, as
    // a dialog closes before it reports the answer. (Typing into the real
    // dialog is the running program's test.)
    const QString output = folder.filePath(QStringLiteral("my plot.gcode"));
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(output));
    QMetaObject::invokeMethod(dialog, "close");
    QMetaObject::invokeMethod(dialog, "accepted");
    ASSERT_TRUE(generated.wait(60000));
    EXPECT_EQ(converter().outputFile().toStdString(), output.toStdString());

    // The job's setup sheet carries the page as the preview showed it, with
    // no trace of the dialog that was over it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 15000));
    ASSERT_TRUE(converter().previewPicture().hasPicture());
    EXPECT_TRUE(converter().setupSheetHtml().contains(
        QStringLiteral("data:image/png;base64,") + converter().previewPicture().base64()));
    QByteArray png = QByteArray::fromBase64(converter().previewPicture().base64().toLatin1());
    QBuffer buffer(&png);
    const QImage picture = QImageReader(&buffer, "PNG").read();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(redBounds(picture, picture.rect()).isValid()) << "the red frame is in the picture";
    EXPECT_TRUE(converter().previewPicture().base64() == uncovered) << "the picture is the uncovered preview";

    QProcess checker;
    const int machine = int(context->plotterConfigManager()->machineType());
    checker.start(QStringLiteral(RV_GCODE_CHECK), QStringList {output, QString::number(machine)});
    ASSERT_TRUE(checker.waitForFinished(60000));
    EXPECT_EQ(checker.exitCode(), 0) << checker.readAllStandardOutput().toStdString()
                                     << checker.readAllStandardError().toStdString();
}

// With several pages open, File > Save SVG as... and Save Plob as... ask for
// a folder and write one file per page there, named after each page's
// document; the pages keep their G-code outputs and the page shown.
TEST_F(PreviewAreaProgramTest, SeveralPagesExportAsOneFilePerPage)
{
    ASSERT_NO_FATAL_FAILURE(open({"first.svg", "second.svg"}));
    converter().setActiveFileIndex(1);
    const QString gcodeOutput = converter().outputFile();
    const struct
    {
        const char *format, *first, *second;
    } cases[] = {{"svg", "first.svg", "second.svg"}, {"plob", "first_plob.svg", "second_plob.svg"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const QDir out(folder.filePath(QStringLiteral("out_") + c.format));
        ASSERT_TRUE(out.mkpath("."));
        evaluate(QStringLiteral("generationDialogs.renderedExportDialog.openFor('%1')").arg(c.format));
        QObject *dialog = findNamed(root.get(), QStringLiteral("exportBatchFolderDialog"));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
        EXPECT_FALSE(
            findNamed(root.get(), QStringLiteral("renderedExportDialog"))->property("visible").toBool());

        QObject *batch = evaluate(QStringLiteral("generationDialogs.exportBatch")).value<QObject *>();
        QSignalSpy finished(batch, SIGNAL(finished(int, int)));
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(out.path()));
        QMetaObject::invokeMethod(dialog, "close");
        QMetaObject::invokeMethod(dialog, "accepted");
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(finished.front().front().toInt(), 2);

        EXPECT_EQ(out.entryList(QDir::Files), (QStringList {c.first, c.second}));
        for (const char *name : {c.first, c.second}) {
            const QByteArray written = rv::test::readFileBytes(out.filePath(name));
            EXPECT_TRUE(written.contains("<svg")) << name;
            EXPECT_TRUE(written.contains("</svg>")) << name;
        }
        EXPECT_EQ(converter().activeFileIndex(), 1);
        EXPECT_EQ(converter().outputFile(), gcodeOutput);
    }
    converter().setActiveFileIndex(0);
    EXPECT_TRUE(converter().outputFile().endsWith(".gcode")) << converter().outputFile().toStdString();
}

// A page whose file can't be written stops the export there and says so;
// the pages keep their G-code outputs.
TEST_F(PreviewAreaProgramTest, AnExportPageThatCantBeWrittenStopsTheBatch)
{
    ASSERT_NO_FATAL_FAILURE(open({"first.svg", "second.svg"}));
    const QString gcodeOutput = converter().outputFile();
    const QDir out(folder.filePath(QStringLiteral("out")));
    // A folder where the second page's file would go.
    ASSERT_TRUE(out.mkpath(QStringLiteral("second.svg")));
    evaluate(QStringLiteral("generationDialogs.renderedExportDialog.openFor('svg')"));
    QObject *dialog = findNamed(root.get(), QStringLiteral("exportBatchFolderDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
    QObject *batch = evaluate(QStringLiteral("generationDialogs.exportBatch")).value<QObject *>();
    QSignalSpy stopped(batch, SIGNAL(stopped(QString)));
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(out.path()));
    QMetaObject::invokeMethod(dialog, "close");
    QMetaObject::invokeMethod(dialog, "accepted");

    // The folder in the way counts as a file there already.
    QObject *replace = findNamed(root.get(), QStringLiteral("exportBatchReplaceDialog"));
    ASSERT_TRUE(replace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replace->property("visible").toBool(); }, 15000));
    QMetaObject::invokeMethod(replace, "close");
    QMetaObject::invokeMethod(replace, "accepted");
    // The saver's reason, not a guess at a full disk.
    const QString reason = QStringLiteral("Couldn't save \"%1\": Is a directory")
                               .arg(out.filePath(QStringLiteral("second.svg")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !stopped.isEmpty() && stopped.back().front() == reason; }, 60000));
    QObject *toastText = root->findChild<QObject *>(QStringLiteral("toastText"));
    ASSERT_TRUE(toastText);
    // With what the batch saved before it stopped.
    EXPECT_EQ(toastText->property("text").toString(),
        reason
            + QStringLiteral(
                " 1 of the 2 SVG files was saved to %1 before the batch stopped; the other was not.")
                  .arg(out.path()));
    EXPECT_FALSE(batch->property("running").toBool());
    EXPECT_TRUE(QFileInfo(out.filePath("first.svg")).isFile()) << "the first page was written";
    EXPECT_EQ(converter().activeFileIndex(), 0);
    EXPECT_EQ(converter().outputFile(), gcodeOutput);
}

// On the egg machine the 3D view shares the column: the drawing is turned
// by dragging it, the tilt stops at 80°, and the page renders for a 4096
// pixel texture with a dimmed grid.
TEST_F(PreviewAreaProgramTest, TheEggMachinesDrawingTurnsInThe3DView)
{
    evaluate(QStringLiteral("App.plotterConfig.setMachineType(4)"));
    settings().setShowEggPreview3D(true);
    ASSERT_NO_FATAL_FAILURE(open({"drawing.svg"}));
    QObject *menu = findNamed(view, QStringLiteral("renderingOptionsMenu"));
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
    EXPECT_TRUE(findNamed(menu, "eggPreviewEntry")->property("visible").toBool());
    EXPECT_TRUE(findNamed(menu, "eggShapeEntry")->property("visible").toBool());
    QMetaObject::invokeMethod(menu, "close");
    auto *egg = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("eggPreview3D")));
    ASSERT_TRUE(egg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return egg->height() > 50; }, 15000));

    auto *renderer = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("pagePreview")));
    ASSERT_TRUE(renderer);
    EXPECT_FLOAT_EQ(renderer->property("gridDimAlpha").toFloat(), 0.3f);
    EXPECT_TRUE(renderer->property("skipMarginColoring").toBool());
    EXPECT_GE(renderer->property("renderScale").toDouble() * paper->width(), 4095.0);

    const QPoint centre = egg->mapToScene(QPointF(egg->width() / 2, egg->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
    const double spin = egg->property("spinDeg").toDouble();
    QTest::mouseMove(window, centre + QPoint(40, 0));
    EXPECT_NEAR(egg->property("spinDeg").toDouble(), std::fmod(spin + 20.0, 360.0), 1e-6);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, centre + QPoint(40, step * 40));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre + QPoint(40, 400));
    EXPECT_DOUBLE_EQ(egg->property("tiltDeg").toDouble(), 80.0);
    // Left alone it spins on.
    const double resting = egg->property("spinDeg").toDouble();
    EXPECT_TRUE(QTest::qWaitFor([&] { return egg->property("spinDeg").toDouble() != resting; }, 15000));

    evaluate(QStringLiteral("App.plotterConfig.setMachineType(1)"));
}

}  // namespace
