// The image tool in the real main window over a test-mode context, driven
// with the mouse as a new user would: the samples card opens the built-in
// picture, which converts at once; Save writes the drawing next to the last
// export; "Save & Load in Vantor" opens it as the document, turned to fit;
// a palette too large to mix is shown as the conversion's failure; a copied
// picture is offered to the image tool; a drawing sent while the template
// editor is open waits for it to close; a cancel keeps the drawing without
// an error; a picture opened during a run is converted after it; the
// drawing stays inside the margins the machine can't draw in; a detail trace
// after a stopped conversion is laid on a drawing of what the window shows,
// and Save then refuses the out-of-date drawing; an export of a drawing per
// brush width that stops part way names the files it saved.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include "../imagetool/PictorineRunHelpers.h"
#include "MainWindowFixture.h"
#include "base/LocalPathFromUrl.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "settings/JSettings.h"
#include "settings/MachineID.h"
#include "settings/PlotterConfigManager.h"

using rv::document::svgConverter;

namespace {

constexpr int kConversionMs = 120000;

// A drawing is stamped with the minute it was made: two conversions of the
// same picture a minute apart differ only there.
QString withoutCreationTime(QString svg)
{
    static const QRegularExpression stamp(QStringLiteral("^- (Created|Modified): [^\\n]*\\n"),
        QRegularExpression::MultilineOption);
    return svg.remove(stamp);
}

class ImageToolProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        {
            rv::settings::JSettings settings;
            settings.setPictorineExportPath(QUrl::fromLocalFile(folder.path()));
            settings.setSkipImageOpenConfirmation(false);
            settings.setSkipPictorineLoadConfirmation(false);
            settings.setCardSamplesOpen(true);
            settings.setUnitsInMM(true);
        }
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        tool = evaluate(QStringLiteral("imageToolHost.toolWindow()")).value<QQuickWindow *>();
        ASSERT_TRUE(tool);
    }

    svgConverter &converter() const { return *context->converter(); }
    QObject *backend() const { return tool->property("backend").value<QObject *>(); }
    rv::imagetool::PictorineBackend *pictorine() const
    {
        return qobject_cast<rv::imagetool::PictorineBackend *>(backend());
    }
    QObject *toolPart(const QString &name) const { return findNamed(tool->contentItem(), name); }
    QObject *toolPopup(const QString &name) const { return findNamed(tool, name); }

    void click(QQuickWindow *in, QQuickItem *target)
    {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        ASSERT_TRUE(target->isEnabled()) << target->objectName().toStdString();
        QTest::mouseClick(in, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // Opens the built-in picture from the samples card and waits for its drawing.
    void openSample()
    {
        QQuickItem *card
            = evaluate(QStringLiteral("mainViews.viewItem('prepare').samplesCard")).value<QQuickItem *>();
        ASSERT_TRUE(card);
        QQuickItem *entry = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (entry = qobject_cast<QQuickItem *>(findNamed(card, "sample_imageProcessor"))); },
            5000));
        ASSERT_NO_FATAL_FAILURE(click(window, entry));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isVisible(); }, 15000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool, kWindowWaitMs));
        ASSERT_NO_FATAL_FAILURE(waitForDrawing());
    }

    // Waits for the run the window started to end (its end reaches the window queued).
    void waitForDrawing()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tool->property("lastProcessedWidthMM").toDouble() > 0; }, kConversionMs))
            << backend()->property("statusMessage").toString().toStdString();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qobject_cast<QQuickItem *>(toolPart("saveButton"))->isEnabled(); }));
    }

    // Clicks a save button and accepts the file the save dialog suggests.
    void save(const QString &buttonName, const QString &expectedName)
    {
        ASSERT_NO_FATAL_FAILURE(click(tool, qobject_cast<QQuickItem *>(toolPart(buttonName))));
        QObject *dialog = findNamed(tool, "saveDialog");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
        EXPECT_EQ(dialog->property("selectedFile").toUrl().toLocalFile(), folder.filePath(expectedName));
        const bool replacing = QFileInfo::exists(folder.filePath(expectedName));
        QMetaObject::invokeMethod(dialog, "accept");
        if (!replacing)
            return;
        // An existing drawing is replaced once the user agrees.
        QObject *replace = findNamed(dialog, "saveReplaceDialog");
        ASSERT_TRUE(replace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return replace->property("visible").toBool(); }, 15000));
        QMetaObject::invokeMethod(replace, "accept");
    }

    // Opens a picture in the tool as the main window does, once asked.
    void openFromMainWindow(const QString &picture)
    {
        evaluate(QStringLiteral("openImages([LocalPath.toUrl('%1')])").arg(picture));
        QObject *ask = findNamed(root.get(), "imageOpenDialog");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ask->property("opened").toBool(); }, 15000));
        ASSERT_NO_FATAL_FAILURE(
            click(window, qobject_cast<QQuickItem *>(findNamed(ask, "imageOpenAcceptButton"))));
        const QString name = QLatin1Char('/') + QFileInfo(picture).fileName();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pictorine()->imagePath().endsWith(name); }, 10000));
    }

    // "Process Image", through the long-run warning when it asks.
    void processImage()
    {
        ASSERT_NO_FATAL_FAILURE(click(tool, qobject_cast<QQuickItem *>(toolPart("processImageButton"))));
        if (toolPopup("warningDialog")->property("visible").toBool())
            ASSERT_NO_FATAL_FAILURE(
                click(tool, qobject_cast<QQuickItem *>(toolPopup("warningProceedButton"))));
    }

    // Makes a change that starts a conversion, and cancels that conversion
    // while it is held.
    void cancelTheRunOf(const std::function<void()> &change)
    {
        rv::test::PipelineGate gate;
        ASSERT_NO_FATAL_FAILURE(change());
        ASSERT_TRUE(gate.waitUntilHeld());
        auto *cancel = qobject_cast<QQuickItem *>(toolPopup("processingCancelButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 15000));
        ASSERT_NO_FATAL_FAILURE(click(tool, cancel));
    }

    QTemporaryDir folder;
    QQuickWindow *tool = nullptr;
};

TEST_F(ImageToolProgramTest, SampleConvertsSavesAndLoadsAsTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    EXPECT_EQ(backend()->property("renderMode").toString(), "lines");
    EXPECT_TRUE(backend()->property("imagePath").toString().endsWith("PAROT_TEST.png"));
    EXPECT_FALSE(toolPopup("warningDialog")->property("visible").toBool()) << "no warning for the sample";
    EXPECT_TRUE(qobject_cast<QQuickItem *>(toolPart("svgPreview"))->isVisible());

    ASSERT_NO_FATAL_FAILURE(save("saveButton", "PAROT_TEST.svg"));
    const QString saved = folder.filePath("PAROT_TEST.svg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(saved).size() > 0; }, 15000));
    EXPECT_EQ(rv::settings::JSettings().pictorineExportPath().toLocalFile(), folder.path());
    EXPECT_TRUE(tool->isVisible()) << "Save alone keeps the tool open";

    // The picture is wider than tall, so the paper turned landscape; on the
    // portrait page the drawing is turned a quarter to fit.
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    ASSERT_NO_FATAL_FAILURE(save("saveAndLoadButton", "PAROT_TEST.svg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(QFileInfo(converter().loadedFileString()).fileName(), "PAROT_TEST.svg");
    EXPECT_EQ(evaluate(QStringLiteral("mainViews.currentView")).toString(), "prepare");
    EXPECT_EQ(rv::settings::JSettings().svgRotation(), 3);

    // A picture whose name holds "#" and "%", opened as a file: its drawing
    // is suggested, written and opened under that name. A document is open
    // now, so the user confirms the replacement and asks not to again.
    QDir(folder.path()).mkdir("pictures");
    const QString picture = folder.filePath("pictures/a #1 %2.png");
    ASSERT_TRUE(QFile::copy(":/test-images/PAROT_TEST.png", picture));
    tool->setProperty("lastProcessedWidthMM", 0);
    evaluate(QStringLiteral("openImages([LocalPath.toUrl('%1')])").arg(picture));
    QObject *ask = findNamed(root.get(), "imageOpenDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask->property("opened").toBool(); }, 15000));
    ASSERT_NO_FATAL_FAILURE(
        click(window, qobject_cast<QQuickItem *>(findNamed(ask, "imageOpenAcceptButton"))));
    ASSERT_NO_FATAL_FAILURE(waitForDrawing());
    EXPECT_EQ(rv::base::localPathFromUrlString(backend()->property("imagePath").toString()), picture);
    ASSERT_NO_FATAL_FAILURE(save("saveAndLoadButton", "a #1 %2.svg"));
    QObject *confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            confirm = findNamed(root.get(), "replaceDocumentDialog");
            return confirm && confirm->property("opened").toBool();
        },
        5000));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("a #1 %2.svg")));
    findNamed(confirm, "skipPictorineLoadConfirmation")->setProperty("checked", true);
    opened.clear();
    ASSERT_NO_FATAL_FAILURE(
        click(window, qobject_cast<QQuickItem *>(findNamed(confirm, "replaceDocumentAcceptButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_EQ(converter().loadedFileString(), folder.filePath("a #1 %2.svg"));
    EXPECT_TRUE(rv::settings::JSettings().skipPictorineLoadConfirmation());
}

// A window left taller than the screen and low on it, as one placed for
// a larger screen: it opens inside this one, its Save buttons within reach.
// Its paper is the main window's A4, turned for the wide picture, until a
// paper is picked in the tool.
TEST_F(ImageToolProgramTest, OpensInsideTheScreenOnTheMainWindowsPaper)
{
    const QRect screen = tool->screen()->availableGeometry();
    tool->setGeometry(screen.x() + 40, screen.y() + 215, 1200, screen.height() + 100);
    evaluate(QStringLiteral("App.layoutEdits.paperXuser = 210"));
    evaluate(QStringLiteral("App.layoutEdits.paperYuser = 297"));
    ASSERT_NO_FATAL_FAILURE(openSample());

    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.contains(tool->frameGeometry()); }, 5000))
        << "window " << tool->frameGeometry().y() << "+" << tool->frameGeometry().height() << " on "
        << screen.y() << "+" << screen.height();
    for (const char *name : {"saveButton", "saveAndLoadButton"}) {
        auto *button = qobject_cast<QQuickItem *>(toolPart(QString::fromLatin1(name)));
        ASSERT_TRUE(button);
        EXPECT_LE(button->mapToScene(QPointF(0, button->height())).y(), tool->height()) << name;
    }

    EXPECT_EQ(toolPart("paperCombo")->property("currentIndex").toInt(), 11);
    EXPECT_EQ(toolPart("paperCombo")->property("currentText").toString(), "ISO A4 - 210 × 297 mm");
    EXPECT_DOUBLE_EQ(backend()->property("paperWidthMM").toDouble(), 297.0);
    EXPECT_DOUBLE_EQ(backend()->property("paperHeightMM").toDouble(), 210.0);

    // Every paper's name is read whole in the box that shows it.
    toolPart("paperLayoutSection")->setProperty("expanded", true);
    QObject *paperCombo = toolPart("paperCombo");
    auto *paperText = paperCombo->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(paperText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paperText->isVisible() && paperText->width() > 0; }));
    for (int index = 0; index < paperCombo->property("count").toInt(); ++index) {
        paperCombo->setProperty("currentIndex", index);
        EXPECT_FALSE(paperText->property("truncated").toBool())
            << paperText->property("text").toString().toStdString() << " in " << paperText->width();
    }
    QMetaObject::invokeMethod(paperCombo, "activated", Q_ARG(int, 11));

    // A paper picked here stays when the main window's paper changes.
    QMetaObject::invokeMethod(toolPart("paperCombo"), "activated", Q_ARG(int, 12));
    evaluate(QStringLiteral("App.layoutEdits.paperXuser = 215.9"));
    evaluate(QStringLiteral("App.layoutEdits.paperYuser = 279.4"));
    tool->hide();
    evaluate(QStringLiteral("imageToolHost.toolWindow().openWithImage(imageToolHost.imageProcessorSample)"));
    EXPECT_EQ(toolPart("paperCombo")->property("currentIndex").toInt(), 12);
    // Reset goes back to the main window's paper, now Letter.
    QMetaObject::invokeMethod(tool, "resetSettings");
    EXPECT_EQ(toolPart("paperCombo")->property("currentIndex").toInt(), 0);
}

// On a machine that can't draw within 25.5 mm of the paper's foot, the
// sample's drawing is laid inside that margin on every side, whatever the
// tool's own margin says: nothing of it is cut off when it is plotted.
TEST_F(ImageToolProgramTest, TheDrawingIsLaidInsideTheMachinesMargins)
{
    context->plotterConfigManager()->setMachineType(int(rv::settings::Machine::Scriveno85));
    ASSERT_NO_FATAL_FAILURE(openSample());
    const double margin = backend()->property("machineMarginMM").toDouble();
    ASSERT_DOUBLE_EQ(margin, 25.5);
    ASSERT_LT(backend()->property("paperMarginMM").toDouble(), margin);

    const double width = backend()->property("paperWidthMM").toDouble();
    const double height = backend()->property("paperHeightMM").toDouble();
    const std::unique_ptr<rvsvgcore::NSVGimage, rvsvgcore::NSVGimageDelete> drawing(
        rvsvgcore::parseDocument(backend()->property("svgOutput").toString().toStdString()));
    ASSERT_TRUE(drawing);
    int strokes = 0;
    for (const rvsvgcore::NSVGshape *shape = drawing->shapes; shape; shape = shape->next) {
        if (shape->stroke.type == rvsvgcore::NSVG_PAINT_NONE || !shape->paths)
            continue;
        ++strokes;
        const float *b = shape->bounds;
        ASSERT_GE(b[0], margin - 0.01) << "stroke " << strokes;
        ASSERT_GE(b[1], margin - 0.01) << "stroke " << strokes;
        ASSERT_LE(b[2], width - margin + 0.01) << "stroke " << strokes;
        ASSERT_LE(b[3], height - margin + 0.01) << "stroke " << strokes;
    }
    EXPECT_GT(strokes, 100);
}

// "Cancel" in the processing overlay while the pipeline runs, in every
// render mode: the earlier drawing stays and no error is shown.
TEST_F(ImageToolProgramTest, CancelKeepsTheDrawingInEveryMode)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    const QString drawing = pictorine()->svgOutput();
    for (const char *mode : {"lines", "paint-by-numbers-v5", "paint-shades", "paint-shades-v2"}) {
        SCOPED_TRACE(mode);
        toolPart("renderModeSection")->setProperty("renderMode", QString::fromLatin1(mode));
        rv::test::RunLog log(pictorine());
        ASSERT_NO_FATAL_FAILURE(cancelTheRunOf([&] { processImage(); }));
        ASSERT_TRUE(rv::test::waitForRunEnd(log, kConversionMs));
        EXPECT_EQ(log.events.last(), "processingCancelled");
        EXPECT_EQ(pictorine()->statusMessage(), "Processing cancelled");
        EXPECT_FALSE(toolPopup("errorDialog")->property("visible").toBool());
        EXPECT_FALSE(toolPopup("processingOverlay")->property("visible").toBool());
        EXPECT_EQ(pictorine()->svgOutput(), drawing);
        EXPECT_TRUE(qobject_cast<QQuickItem *>(toolPart("saveButton"))->isEnabled());
    }
}

// A picture opened from the main window while a conversion runs is
// converted once that run is over, and Save writes its drawing under its name.
TEST_F(ImageToolProgramTest, PictureOpenedDuringARunIsConvertedAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    const QString sampleDrawing = pictorine()->svgOutput();
    // Landscape like the sample, so the paper does not turn (which would
    // start a conversion of its own).
    const QString picture = folder.filePath("second.png");
    ASSERT_TRUE(rv::test::blockPicture(300, 200).save(picture));

    rv::test::RunLog log(pictorine());
    const auto completed = [&] { return log.events.count("processingCompleted"); };
    {
        rv::test::PipelineGate gate;
        ASSERT_NO_FATAL_FAILURE(processImage());
        ASSERT_TRUE(gate.waitUntilHeld());
        ASSERT_NO_FATAL_FAILURE(openFromMainWindow(picture));
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return completed() == 2 && !pictorine()->isProcessing(); }, kConversionMs))
        << log.events.join(", ").toStdString();
    const QString converted = pictorine()->svgOutput();
    EXPECT_NE(withoutCreationTime(converted), withoutCreationTime(sampleDrawing));

    // Converting the new picture again gives the drawing shown.
    ASSERT_NO_FATAL_FAILURE(processImage());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return completed() == 3 && !pictorine()->isProcessing(); }, kConversionMs));
    const QString again = pictorine()->svgOutput();
    EXPECT_EQ(withoutCreationTime(again), withoutCreationTime(converted));

    ASSERT_NO_FATAL_FAILURE(save("saveButton", "second.svg"));
    const QString saved = folder.filePath("second.svg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(saved).size() > 0; }, 15000));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), again);
}

// A run converts the picture open when it was asked for, with that
// picture's settings, even when another picture opens before it begins.
TEST_F(ImageToolProgramTest, ARunConvertsThePictureOpenWhenItWasAskedFor)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    const QString sampleDrawing = withoutCreationTime(pictorine()->svgOutput());
    const QString picture = folder.filePath("second.png");
    ASSERT_TRUE(rv::test::blockPicture(200, 300).save(picture));

    rv::test::RunLog log(pictorine());
    {
        // The run has begun but not yet taken its picture when the next opens.
        rv::test::PipelineGate gate(QStringLiteral("Processing image..."));
        ASSERT_NO_FATAL_FAILURE(processImage());
        ASSERT_TRUE(gate.waitUntilHeld());
        ASSERT_NO_FATAL_FAILURE(openFromMainWindow(picture));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.count("processingCompleted") == 1; }, kConversionMs))
        << log.events.join(", ").toStdString();
    EXPECT_EQ(withoutCreationTime(pictorine()->svgOutput()), sampleDrawing);
}

// The detail trace is laid on the drawing of what the window shows: after a
// stopped conversion of another picture, of the picture mirrored or of
// another mode, switching the trace on converts that, and does not trace the
// last drawing made. Until then the preview says the drawing is out of date.
TEST_F(ImageToolProgramTest, ADetailTraceAfterAStoppedConversionDrawsWhatIsShown)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // Landscape like the sample, so the paper does not turn.
    const QString picture = folder.filePath("second.png");
    ASSERT_TRUE(rv::test::blockPicture(300, 200).save(picture));
    QObject *adjustments = toolPart("imageAdjustmentsSection");
    QObject *detail = toolPart("detailTraceSection");
    QObject *mode = toolPart("renderModeSection");
    const struct
    {
        const char *what;
        std::function<void()> make;
    } changes[] = {
        {"another picture", [&] { openFromMainWindow(picture); }},
        {"the picture mirrored", [&] { QMetaObject::invokeMethod(adjustments, "flipHorizontalRequested"); }},
        {"another mode", [&] { mode->setProperty("renderMode", QStringLiteral("paint-by-numbers-v5")); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        rv::test::RunLog log(pictorine());
        const auto completedRuns = [&](qsizetype runs) {
            return QTest::qWaitFor(
                [&] {
                    return log.events.count("processingCompleted") == runs && !pictorine()->isProcessing();
                },
                kConversionMs);
        };
        // A drawing of what is open, without the trace, as the last one made.
        detail->setProperty("detailTraceEnabled", false);
        mode->setProperty("renderMode", QStringLiteral("lines"));
        ASSERT_NO_FATAL_FAILURE(processImage());
        ASSERT_TRUE(completedRuns(1)) << log.events.join(", ").toStdString();
        const QString lastDrawing = pictorine()->svgOutput();

        log.events.clear();
        ASSERT_NO_FATAL_FAILURE(cancelTheRunOf(change.make));
        ASSERT_TRUE(rv::test::waitForRunEnd(log, kConversionMs));
        ASSERT_EQ(log.events.last(), "processingCancelled");
        ASSERT_TRUE(pictorine()->svgOutput() == lastDrawing) << "a cancel keeps the drawing";
        EXPECT_TRUE(tool->property("pendingChanges").toBool()) << "the drawing shown is out of date";

        log.events.clear();
        detail->setProperty("detailTraceEnabled", true);
        ASSERT_TRUE(completedRuns(1)) << log.events.join(", ").toStdString();
        const QString traced = withoutCreationTime(pictorine()->svgOutput());
        EXPECT_FALSE(tool->property("pendingChanges").toBool());

        // Converting what is shown again gives the drawing shown.
        ASSERT_NO_FATAL_FAILURE(processImage());
        ASSERT_TRUE(completedRuns(2));
        EXPECT_TRUE(withoutCreationTime(pictorine()->svgOutput()) == traced)
            << "the trace was laid on an earlier drawing";
    }
}

// After a stopped conversion of another picture or of the picture mirrored,
// both save buttons refuse the drawing shown, which is of what was open
// before, and say so; once converted, Save writes the new drawing under the
// new picture's name.
TEST_F(ImageToolProgramTest, SaveRefusesADrawingOfWhatIsNoLongerOpen)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // Landscape like the sample, so the paper does not turn.
    const QString picture = folder.filePath("second.png");
    ASSERT_TRUE(rv::test::blockPicture(300, 200).save(picture));
    QObject *adjustments = toolPart("imageAdjustmentsSection");
    QObject *saveDialog = findNamed(tool, "saveDialog");
    QObject *error = toolPopup("errorDialog");
    const struct
    {
        const char *what;
        const char *button;
        std::function<void()> make;
    } changes[] = {
        {"another picture", "saveButton", [&] { openFromMainWindow(picture); }},
        {"the picture mirrored", "saveAndLoadButton",
            [&] { QMetaObject::invokeMethod(adjustments, "flipHorizontalRequested"); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        const QString before = pictorine()->svgOutput();
        rv::test::RunLog log(pictorine());
        ASSERT_NO_FATAL_FAILURE(cancelTheRunOf(change.make));
        ASSERT_TRUE(rv::test::waitForRunEnd(log, kConversionMs));
        ASSERT_EQ(log.events.last(), "processingCancelled");
        ASSERT_TRUE(pictorine()->svgOutput() == before);

        ASSERT_NO_FATAL_FAILURE(click(tool, qobject_cast<QQuickItem *>(toolPart(change.button))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return error->property("visible").toBool(); }, 5000));
        EXPECT_EQ(error->property("title").toString(), "Drawing Out of Date");
        EXPECT_EQ(findNamed(error, "errorMessage")->property("text").toString(),
            "The drawing shown was made before the latest changes to the picture or its settings. "
            "Click 'Process Image' to convert them, then save.");
        EXPECT_FALSE(saveDialog->property("visible").toBool());
        ASSERT_NO_FATAL_FAILURE(click(tool, qobject_cast<QQuickItem *>(toolPopup("errorDismissButton"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !error->property("visible").toBool(); }, 5000));

        ASSERT_NO_FATAL_FAILURE(processImage());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return log.events.count("processingCompleted") == 1 && !pictorine()->isProcessing(); },
            kConversionMs))
            << log.events.join(", ").toStdString();
        const QString drawing = pictorine()->svgOutput();
        const QString saved = folder.filePath("second.svg");
        QFile::remove(saved);
        ASSERT_NO_FATAL_FAILURE(save("saveButton", "second.svg"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(saved).size() > 0; }, 15000));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()) == drawing) << "the file holds the drawing shown";
    }
}

TEST_F(ImageToolProgramTest, TooLargeAVirtualPaletteIsShownAsTheFailure)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // Phoenix's 35 paints, the lowest line opacity and Paint Shades, as the
    // controls choose them; the change converts on its own.
    QMetaObject::invokeMethod(toolPart("paletteCombo"), "activated", Q_ARG(int, 3));
    QMetaObject::invokeMethod(toolPart("lineOpacitySlider"), "edited", Q_ARG(double, 10.0));
    QMetaObject::invokeMethod(toolPart("renderModeCombo"), "activated", Q_ARG(int, 2));
    ASSERT_EQ(backend()->property("renderMode").toString(), "paint-shades-v2");
    ASSERT_EQ(backend()->property("colorCount").toInt(), 35);

    QObject *dialog = toolPopup("errorDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 60000))
        << backend()->property("statusMessage").toString().toStdString();
    const QString shown = findNamed(dialog, "errorMessage")->property("text").toString();
    EXPECT_TRUE(shown.startsWith("Pipeline error: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("The virtual palette is too large: 35 colors stacked up to 10 strokes deep"))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("Use fewer colors or a higher opacity.")) << shown.toStdString();
    EXPECT_FALSE(tool->property("processing").toBool());
}

// Paint Shades with a brush per width: Save writes a drawing per width that
// paints, then the whole one. When a width's file can't be written the
// window says so and names the file that was saved before the export stopped.
TEST_F(ImageToolProgramTest, AMultiBrushExportStoppedPartWayNamesWhatItSaved)
{
    // A card of the main window's, small enough for the slow mode to be quick.
    evaluate(QStringLiteral("App.layoutEdits.paperXuser = 60"));
    evaluate(QStringLiteral("App.layoutEdits.paperYuser = 45"));
    ASSERT_NO_FATAL_FAILURE(openSample());
    QMetaObject::invokeMethod(toolPart("renderModeCombo"), "activated", Q_ARG(int, 2));
    QObject *multiBrush = toolPart("multiBrushCheck");
    ASSERT_TRUE(multiBrush);
    multiBrush->setProperty("checked", true);
    QMetaObject::invokeMethod(multiBrush, "toggled");
    ASSERT_EQ(backend()->property("renderMode").toString(), "paint-shades-v2");
    ASSERT_TRUE(backend()->property("paintShadesV2UseMultiBrush").toBool());
    // The changes convert on their own, once they rest.
    const auto drawn = [&] {
        return !pictorine()->isProcessing() && pictorine()->brushSvgs().size() >= 2
            && !tool->property("pendingChanges").toBool();
    };
    ASSERT_TRUE(QTest::qWaitFor(drawn, kConversionMs))
        << backend()->property("statusMessage").toString().toStdString();
    QTest::qWait(800);
    ASSERT_TRUE(QTest::qWaitFor(drawn, kConversionMs));
    const QList<double> widths = pictorine()->brushSvgs().keys();
    const auto fileOf
        = [](double width) { return QStringLiteral("PAROT_TEST_%1mm.svg").arg(width, 0, 'f', 1); };

    // Widths are written from the finest: the second can't replace a folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(fileOf(widths[1])));
    QObject *error = toolPopup("errorDialog");
    ASSERT_NO_FATAL_FAILURE(save("saveButton", "PAROT_TEST.svg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->property("visible").toBool(); }, 15000));
    EXPECT_EQ(findNamed(error, "errorMessage")->property("text").toString().toStdString(),
        QStringLiteral(
            "Failed to write file: %1\n\n1 of the %2 files was saved before the export stopped: %3")
            .arg(folder.filePath(fileOf(widths[1])))
            .arg(widths.size() + 1)
            .arg(fileOf(widths[0]))
            .toStdString());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({fileOf(widths[0])}));
}

TEST_F(ImageToolProgramTest, CopiedPictureIsOfferedToTheImageTool)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    evaluate(QStringLiteral("App.clipboardOpener.openFromClipboard()"));
    QObject *ask = findNamed(root.get(), "imageOpenDialog");
    ASSERT_TRUE(ask);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask->property("opened").toBool(); }, 15000));
    EXPECT_EQ(ask->property("title").toString(), "Open in Image Processor?");
    EXPECT_FALSE(tool->isVisible());

    ASSERT_NO_FATAL_FAILURE(
        click(window, qobject_cast<QQuickItem *>(findNamed(ask, "imageOpenAcceptButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isVisible(); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend()->property("imageLoaded").toBool(); }, 10000));
    EXPECT_TRUE(backend()->property("imagePath").toString().endsWith(".png"));
}

TEST_F(ImageToolProgramTest, SeveralImagesAreRefused)
{
    evaluate(QStringLiteral("openImages(['/p/a.png', '/p/b.jpg'])"));
    QObject *message = findNamed(root.get(), "messageDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->property("opened").toBool(); }, 15000));
    EXPECT_EQ(message->property("title").toString(), "Multiple Image Files");
    EXPECT_FALSE(findNamed(root.get(), "imageOpenDialog")->property("visible").toBool());
}

TEST_F(ImageToolProgramTest, DrawingSentDuringTheTemplateEditorWaitsForIt)
{
    const QString drawing = folder.filePath("waiting.svg");
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"20mm\" viewBox=\"0 0 50 20\">"
        "<path d=\"M1 1 H49 V19\" stroke=\"#000\" fill=\"none\"/></svg>");
    file.close();

    QObject editor;
    registry.registerModal(&editor, rv::app::RvModalRegistry::ModalKind::EditorSession);
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    tool->show();
    evaluate(QStringLiteral("imageToolHost.pictorineWindow.openSVGInVantor('%1')").arg(drawing));
    EXPECT_FALSE(opened.wait(500));
    EXPECT_TRUE(tool->isVisible()) << "nothing happens while the editor is open";

    registry.unregister(&editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_EQ(converter().loadedFileString(), drawing);
    EXPECT_FALSE(tool->isVisible());
}

}  // namespace
