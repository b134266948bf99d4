// The road from the document to a saved program in the real main window:
// what the margins cut off, the SVG features the plotter doesn't follow, the
// bitmaps it doesn't draw and the colours past the key list's limit are
// told, a program's notes are not told of the next drawing, the save dialog
// saves where the user typed, a run that draws nothing never takes the place
// of a good file, a save still waiting when another document opens writes
// nothing, a batch stopped part way says what it saved, one whose pages share
// a file name saves nothing, a merge batch names the rows that got no file,
// a toolset's split file that can't be written fails the save, one that
// can't replace its target leaves the main program as it was, and tool files
// an earlier save left beside the program, or that a save replaced of
// another program, are named.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "DrawnOutput.h"
#include "MainWindowFixture.h"
#include "base/LocalPath.h"
#include "document/CollectionModelManager.h"
#include "document/svgConverter.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"

using rv::document::CollectionModelManager;
using rv::document::svgConverter;

namespace {

// The document box is the paper: a red line across it from x = 10 to 200 mm.
const QByteArray kAcrossThePaper
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
      "<path d=\"M10 150 H200\" stroke=\"#ff0000\" fill=\"none\"/></svg>";

const QString kClipWarning = QStringLiteral("Parts of the drawing lie in the margins and will not be drawn");

// 104 lines of 100 mm, each of its own colour: four past a list limited to 100.
QByteArray hundredAndFourColours()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                     "viewBox=\"0 0 210 297\">";
    for (int i = 0; i < 104; ++i)
        svg += QStringLiteral("<path d=\"M30 %1 H130\" stroke=\"#%2\" fill=\"none\"/>")
                   .arg(40 + 2 * i)
                   .arg(0x100000 + i * 0x10101, 6, 16, QLatin1Char('0'))
                   .toLatin1();
    return svg + "</svg>";
}

const QString kFourColoursUnlisted
    = QStringLiteral("Groupings past the list's limit, under Other, are not drawn: 4 colors");

class GenerationRoadProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        writeSettings();
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        ASSERT_NO_FATAL_FAILURE(open());
    }

    // The paper, margins and placement the cases below are worked out on.
    virtual void writeSettings()
    {
        rv::settings::JSettings settings;
        settings.setLinkMargins(false);
        settings.setSvgXoffset(0);
        settings.setSvgYoffset(0);
        settings.setSvgScale(1.0f);
        settings.setSvgRotation(0);
        settings.setPaperX(210.0f);
        settings.setPaperY(297.0f);
        settings.setXMargin(20.0f);
        settings.setXMarginRight(20.0f);
        settings.setYMargin(28.0f);
        settings.setYMarginBottom(28.0f);
        settings.setCardPaperOpen(false);
        settings.setCardArtworkOpen(true);
        settings.setUnitsInMM(true);
        settings.setTextDataMergeEnabled(false);
        settings.setTextCsvFilePath(QString());
        settings.setTextDataRowStart(1);
        settings.setTextDataRowEnd(1);
        settings.setMergeBatchNamingMode(0);
    }

    svgConverter &converter() const { return *context->converter(); }

    void open(const QString &name = QStringLiteral("across.svg"), const QByteArray &svg = kAcrossThePaper)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, svg);
        evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return converter().hasPlottableContent() && converter().inputFile() == path; }, 30000));
    }

    // Ctrl+Return, as the user asks for the save.
    QObject *openSaveDialog()
    {
        QObject *dialog = findNamed(root.get(), QStringLiteral("generateAndSaveGCode"));
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
        return dialog;
    }

    // The dialog answered with a file, as picking it in the list does.
    void answer(QObject *dialog, const QString &path)
    {
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(dialog, "close");
        QMetaObject::invokeMethod(dialog, "accepted");
    }

    // The dialog's own file-name field, where the user types.
    QQuickItem *nameField() const
    {
        // Popups live in the window's overlay, under its root item.
        QQuickItem *top = window->contentItem();
        return qobject_cast<QQuickItem *>(findNamed(top, QStringLiteral("fileNameTextField")));
    }

    void typeNameAndPressEnter(const QString &typed)
    {
        QQuickItem *field = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (field = nameField()) && field->isVisible(); }, 15000));
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        for (const QChar c : typed)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }

    QString statusLine() const
    {
        QObject *view = evaluate(QStringLiteral("previewView")).value<QObject *>();
        QObject *status = findNamed(view, QStringLiteral("statusMessage"));
        return status ? status->property("text").toString() : QString();
    }

    void closeSetupSheet() { evaluate(QStringLiteral("generationDialogs.setupSheet.close()")); }

    // The message box, once it has opened; the test fails when it doesn't.
    QObject *openedMessage(int timeoutMs = 15000)
    {
        QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
        EXPECT_TRUE(
            message && QTest::qWaitFor([&] { return message->property("opened").toBool(); }, timeoutMs))
            << "toast: " << evaluate(QStringLiteral("toast.toastText.text")).toString().toStdString();
        return message;
    }

    // The save dialog asks whether to replace `name`, and the user says yes.
    void acceptReplacing(QObject *dialog, const QString &name)
    {
        QObject *replace = findNamed(dialog, QStringLiteral("saveReplaceDialog"));
        ASSERT_TRUE(replace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return replace->property("visible").toBool(); }, 15000));
        EXPECT_TRUE(replace->property("text").toString().contains(name));
        QMetaObject::invokeMethod(replace, "accept");
    }

    // Two pages open together, first.svg and second.svg: the second draws
    // 50 mm inside the margins ("M50 150 H100") where the first draws 170 mm
    // ("M10 150 H200").
    void openFirstAndSecond()
    {
        const QString first = folder.filePath(QStringLiteral("first.svg"));
        const QString second = folder.filePath(QStringLiteral("second.svg"));
        rv::test::writeFileBytes(first, kAcrossThePaper);
        rv::test::writeFileBytes(second, QByteArray(kAcrossThePaper).replace("M10 150 H200", "M50 150 H100"));
        evaluate(QStringLiteral("openDocuments(['%1', '%2'])").arg(first, second));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 2; }, 30000));
    }

    // Saves through the dialog, as Ctrl+Return and picking the file do.
    void save(const QString &output)
    {
        QObject *dialog = openSaveDialog();
        ASSERT_TRUE(dialog);
        QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
        answer(dialog, output);
        ASSERT_TRUE(generated.wait(60000));
    }

    // The warning leads the status line and is the setup sheet's one warning.
    void expectToldEverywhere(const QString &warning)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(warning); }, 15000))
            << statusLine().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 15000));
        const QStringList sheetWarnings
            = evaluate(QStringLiteral("generationDialogs.setupSheet.warnings")).toStringList();
        ASSERT_EQ(sheetWarnings.size(), 1);
        EXPECT_TRUE(sheetWarnings.first().startsWith(warning)) << sheetWarnings.first().toStdString();
        EXPECT_TRUE(converter().setupSheetHtml().contains(warning.toHtmlEscaped()));
    }

    QTemporaryDir folder;
};

// 10 mm of the line lie in each side margin: the program draws X 20 to 190,
// and both the status line and the setup sheet say what was cut.
TEST_F(GenerationRoadProgramTest, WhatTheMarginsCutIsToldOnTheStatusLineAndTheSheet)
{
    EXPECT_FALSE(statusLine().contains(kClipWarning)) << "nothing was cut before a program was made";
    const QString output = folder.filePath(QStringLiteral("across.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(output));
    ASSERT_NO_FATAL_FAILURE(expectToldEverywhere(kClipWarning + QStringLiteral(" (20.0 mm)")));

    const PenDownTrace trace = penDownTrace(rv::test::readFileBytes(output));
    EXPECT_NEAR(trace.box.left(), 20.0, 0.01);
    EXPECT_NEAR(trace.box.right(), 190.0, 0.01);
    EXPECT_NEAR(trace.length, 170.0, 0.05);
}

// The line ends 5 mm into the right margin. Typed inside the margins, the
// status line tells of no cut at once, without a new program; typed into the
// left margin, it tells of the cut there.
TEST_F(GenerationRoadProgramTest, TheMarginWarningFollowsTheArtworkAsItMoves)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("short.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<path d=\"M30 150 H195\" stroke=\"#ff0000\" fill=\"none\"/></svg>"));
    ASSERT_NO_FATAL_FAILURE(save(folder.filePath(QStringLiteral("short.gcode"))));
    closeSetupSheet();
    const QString cut = kClipWarning + QStringLiteral(" (5.0 mm)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(cut); }, 15000))
        << statusLine().toStdString();

    ASSERT_NO_FATAL_FAILURE(typeIntoField(QStringLiteral("xOffset"), QStringLiteral("-5")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !statusLine().contains(kClipWarning); }, 15000))
        << statusLine().toStdString();

    ASSERT_NO_FATAL_FAILURE(typeIntoField(QStringLiteral("xOffset"), QStringLiteral("-15")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(cut); }, 15000))
        << statusLine().toStdString();
}

// A sheet whose font rule the program can't read: the rest applies (the
// hidden line stays hidden, the red one is drawn), and the status line and
// the setup sheet name the rule that was skipped, from the moment the drawing
// is open and after its program is made.
TEST_F(GenerationRoadProgramTest, SkippedStyleRulesAreToldOnTheStatusLineAndTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("styled.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<style>@font-face{font-family:Brand} .hide{display:none} .red{fill:none;stroke:#ff0000}</style>"
        "<path class=\"red\" d=\"M30 150 H130\"/><path class=\"red hide\" d=\"M30 200 H180\"/></svg>"));
    const QString warning = QStringLiteral(
        "Style rules that can't be read were skipped; what they style is drawn without them: @font-face");
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(warning); }, 15000))
        << statusLine().toStdString();

    const QString output = folder.filePath(QStringLiteral("styled.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(output));
    ASSERT_NO_FATAL_FAILURE(expectToldEverywhere(warning));

    const PenDownTrace trace = penDownTrace(rv::test::readFileBytes(output));
    EXPECT_NEAR(trace.length, 100.0, 0.05);
    EXPECT_NEAR(trace.box.left(), 30.0, 0.05);
    EXPECT_NEAR(trace.box.right(), 130.0, 0.05);
}

// A line clipped to its first 50 mm, one with an arrowhead marker and a
// paragraph of HTML: the program draws both lines whole, no arrowhead and no
// paragraph, and the status line and the setup sheet say so from the moment
// the drawing is open. "none" asks for nothing.
TEST_F(GenerationRoadProgramTest, SvgFeaturesThePlotterDoesNotFollowAreTold)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("effects.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<defs><clipPath id=\"left\"><rect x=\"0\" y=\"0\" width=\"80\" height=\"297\"/></clipPath>"
        "<marker id=\"arrow\" markerWidth=\"4\" markerHeight=\"4\" refX=\"2\" refY=\"2\">"
        "<path d=\"M0 0 L4 2 L0 4\" fill=\"none\" stroke=\"#000000\"/></marker></defs>"
        "<path clip-path=\"url(#left)\" d=\"M30 150 H130\" fill=\"none\" stroke=\"#ff0000\"/>"
        "<path style=\"marker-end: url(#arrow)\" d=\"M30 200 H130\" fill=\"none\" stroke=\"#ff0000\"/>"
        "<path clip-path=\"none\" d=\"M30 250 H130\" fill=\"none\" stroke=\"#ff0000\"/>"
        "<foreignObject x=\"30\" y=\"260\" width=\"100\" height=\"20\">"
        "<div xmlns=\"http://www.w3.org/1999/xhtml\">Hello</div></foreignObject></svg>"));
    const QString warning = QStringLiteral("The drawing uses SVG features the plotter doesn't follow: what "
                                           "clip paths hide is drawn, markers are not drawn, foreign objects "
                                           "are not drawn");
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(warning); }, 15000))
        << statusLine().toStdString();

    const QString output = folder.filePath(QStringLiteral("effects.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(output));
    ASSERT_NO_FATAL_FAILURE(expectToldEverywhere(warning));
    EXPECT_NEAR(penDownTrace(rv::test::readFileBytes(output)).length, 300.0, 0.05);
    closeSetupSheet();

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("plain.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<path clip-path=\"none\" mask=\" none\" d=\"M30 150 H130\" fill=\"none\" "
        "stroke=\"#ff0000\"/></svg>"));
    EXPECT_TRUE(converter().warningMessages().isEmpty())
        << converter().warningMessages().join('|').toStdString();
}

// A photo beside a line: the program draws the line alone, and the setup
// sheet, the record of the plot, says what the status line says of the photo.
TEST_F(GenerationRoadProgramTest, ABitmapIsToldOnTheSetupSheetToo)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("photo.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<image href=\"photo.png\" x=\"30\" y=\"30\" width=\"100\" height=\"80\"/>"
        "<path d=\"M30 150 H130\" fill=\"none\" stroke=\"#ff0000\"/></svg>"));
    const QString output = folder.filePath(QStringLiteral("photo.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(output));
    ASSERT_NO_FATAL_FAILURE(
        expectToldEverywhere(QStringLiteral("This SVG contains un-rendered bitmap elements")));
    EXPECT_NEAR(penDownTrace(rv::test::readFileBytes(output)).length, 100.0, 0.05);
}

// 104 colours, and the user limits the list to the first 100: the four
// under Other have no tool, so the program draws 100 of the 104 lines. The
// status line says how many colours it leaves out from the moment the
// drawing is open, and with the setup sheet once the program is made; the
// next drawing, within the limit, is told nothing of them.
TEST_F(GenerationRoadProgramTest, ColoursPastTheListsLimitAreToldAsNotDrawn)
{
    const QString path = folder.filePath(QStringLiteral("many.svg"));
    rv::test::writeFileBytes(path, hundredAndFourColours());
    // The load waits for the answer inside the call that opens the drawing:
    // the user answers from the event loop it runs meanwhile.
    QObject *question = findNamed(root.get(), QStringLiteral("groupingLimitDialog"));
    ASSERT_TRUE(question);
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!asked && question->property("visible").toBool()) {
            asked = true;
            QMetaObject::invokeMethod(question, "accept");
        }
    });
    answer.start(20);
    evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return converter().hasPlottableContent() && converter().inputFile() == path; }, 30000));
    EXPECT_TRUE(asked);
    ASSERT_EQ(converter().camodel()->rowCount(), 101);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(kFourColoursUnlisted); }, 15000))
        << statusLine().toStdString();

    const QString output = folder.filePath(QStringLiteral("many.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(output));
    ASSERT_NO_FATAL_FAILURE(expectToldEverywhere(kFourColoursUnlisted));
    EXPECT_NEAR(penDownTrace(rv::test::readFileBytes(output)).length, 100 * 100.0, 0.5);
    closeSetupSheet();

    ASSERT_NO_FATAL_FAILURE(open(
        QStringLiteral("plain.svg"), QByteArray(kAcrossThePaper).replace("M10 150 H200", "M50 150 H100")));
    EXPECT_TRUE(converter().warningMessages().isEmpty())
        << converter().warningMessages().join('|').toStdString();
}

// Opened with another drawing, the 104 colours are limited to 100 without a
// question: the status line of their page is the only word of the four left
// out, and the other page's says nothing of them, as the user turns the pages.
TEST_F(GenerationRoadProgramTest, ColoursPastTheLimitAreToldOnTheirOwnPage)
{
    const QString many = folder.filePath(QStringLiteral("many.svg"));
    const QString plain = folder.filePath(QStringLiteral("plain.svg"));
    rv::test::writeFileBytes(many, hundredAndFourColours());
    rv::test::writeFileBytes(plain, QByteArray(kAcrossThePaper).replace("M10 150 H200", "M50 150 H100"));
    evaluate(QStringLiteral("openDocuments(['%1', '%2'])").arg(many, plain));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 2; }, 30000));

    QObject *pages = findNamed(root.get(), QStringLiteral("pageNavigator"));
    ASSERT_TRUE(pages);
    const auto turnTo = [&](const QString &path, const char *button) {
        if (converter().inputFile() == path)
            return;
        auto *turn = qobject_cast<QQuickItem *>(findNamed(pages, QLatin1String(button)));
        ASSERT_TRUE(turn && QTest::qWaitFor([&] { return turn->isVisible() && turn->isEnabled(); }, 15000));
        click(turn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().inputFile() == path; }, 15000));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(turnTo(many, "previous"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(kFourColoursUnlisted); }, 15000))
            << statusLine().toStdString();
        ASSERT_NO_FATAL_FAILURE(turnTo(plain, "next"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().isEmpty(); }, 15000))
            << statusLine().toStdString();
    }
}

// The program of a drawing whose style rule was skipped, then another drawing
// opened and moved: the status line tells nothing of the first one's rule,
// neither at once nor once the artwork moves.
TEST_F(GenerationRoadProgramTest, AProgramsNotesAreNotToldOfTheNextDrawing)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("styled.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">"
        "<style>@font-face{font-family:Brand} .red{fill:none;stroke:#ff0000}</style>"
        "<path class=\"red\" d=\"M30 150 H130\"/></svg>"));
    ASSERT_NO_FATAL_FAILURE(save(folder.filePath(QStringLiteral("styled.gcode"))));
    closeSetupSheet();
    const QString rules = QStringLiteral("Style rules that can't be read were skipped");
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusLine().startsWith(rules); }, 15000))
        << statusLine().toStdString();

    ASSERT_NO_FATAL_FAILURE(open(
        QStringLiteral("plain.svg"), QByteArray(kAcrossThePaper).replace("M10 150 H200", "M50 150 H100")));
    EXPECT_TRUE(converter().warningMessages().isEmpty())
        << converter().warningMessages().join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(typeIntoField(QStringLiteral("xOffset"), QStringLiteral("5")));
    // The artwork's move is measured once it rests.
    QTest::qWait(1500);
    EXPECT_FALSE(statusLine().contains(rules)) << statusLine().toStdString();
}

// The name typed in the dialog, and Enter: an absolute path and one from the
// home folder stand for themselves; a folder that isn't there is said and
// nothing is written, nor is the folder made.
TEST_F(GenerationRoadProgramTest, TheSaveDialogSavesWhereTheUserTyped)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("elsewhere/out")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("home")));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", folder.filePath(QStringLiteral("home")).toLocal8Bit());
    struct Case
    {
        QString typed;
        QString written;  // empty: refused
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("elsewhere/out/a.gcode")),
            folder.filePath(QStringLiteral("elsewhere/out/a.gcode"))},
        {QStringLiteral("~/b.gcode"), folder.filePath(QStringLiteral("home/b.gcode"))},
        {folder.filePath(QStringLiteral("elsewhere/missing/c.gcode")), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QObject *dialog = openSaveDialog();
        ASSERT_TRUE(dialog);
        QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
        ASSERT_NO_FATAL_FAILURE(typeNameAndPressEnter(c.typed));
        if (c.written.isEmpty()) {
            QObject *problem = findNamed(dialog, QStringLiteral("saveProblemDialog"));
            ASSERT_TRUE(problem);
            EXPECT_TRUE(QTest::qWaitFor([&] { return problem->property("visible").toBool(); }, 15000));
            EXPECT_TRUE(problem->property("text").toString().contains(QStringLiteral("does not exist")));
            EXPECT_FALSE(generated.wait(2000));
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("elsewhere/missing"))));
            QMetaObject::invokeMethod(problem, "close");
            continue;
        }
        ASSERT_TRUE(generated.wait(60000));
        EXPECT_EQ(converter().outputFile(), c.written);
        EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(c.written)), 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 15000));
        closeSetupSheet();
    }
    qputenv("HOME", home);
    // Nothing lands inside the dialog's own folder under the typed name.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("~"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(folder.filePath(QStringLiteral("elsewhere")).mid(1))));
}

// Every colour skipped, as after switching machine without auto-assign: the
// user agrees to replace mine.gcode, is told there is nothing to draw, and
// mine.gcode stays byte for byte, not even touched.
TEST_F(GenerationRoadProgramTest, NothingToDrawLeavesTheEarlierProgramAlone)
{
    CollectionModelManager *colours = converter().camodel();
    for (int row = 0; row < colours->rowCount(); ++row)
        converter().setKeySkipped(colours->getCollectionString(row), true);
    const QString mine = folder.filePath(QStringLiteral("mine.gcode"));
    rv::test::writeFileBytes(mine, "G0 X1 Y1\n(good old program)\n");
    const QDateTime modified = QFileInfo(mine).lastModified();
    QTest::qWait(1100);  // a rewrite would show in the modification time

    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy blocked(&converter(), SIGNAL(generationBlocked(QString)));
    answer(dialog, mine);
    ASSERT_NO_FATAL_FAILURE(acceptReplacing(dialog, QStringLiteral("mine.gcode")));
    ASSERT_TRUE(blocked.wait(60000));

    QObject *message = openedMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Nothing to Draw");
    EXPECT_EQ(rv::test::readFileBytes(mine), "G0 X1 Y1\n(good old program)\n");
    EXPECT_EQ(QFileInfo(mine).lastModified(), modified);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList {"across.svg", "mine.gcode"}));
}

// The question before a save replaces a file puts its buttons in the same
// places every time it is asked; "No" leaves the file as it was.
TEST_F(GenerationRoadProgramTest, TheReplaceQuestionKeepsItsButtonsInPlace)
{
    const QString mine = folder.filePath(QStringLiteral("mine.gcode"));
    rv::test::writeFileBytes(mine, "G0 X1 Y1\n");
    QList<QList<qreal>> placements;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        QObject *dialog = openSaveDialog();
        ASSERT_TRUE(dialog);
        answer(dialog, mine);
        QObject *replace = findNamed(dialog, QStringLiteral("saveReplaceDialog"));
        ASSERT_TRUE(replace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return replace->property("opened").toBool(); }, 15000));
        auto *footer = replace->property("footer").value<QObject *>();
        auto *yes = qobject_cast<QQuickItem *>(findNamed(footer, QStringLiteral("saveReplaceYesButton")));
        auto *no = qobject_cast<QQuickItem *>(findNamed(footer, QStringLiteral("saveReplaceNoButton")));
        ASSERT_TRUE(yes && no);
        EXPECT_EQ(yes->property("text").toString(), QStringLiteral("Yes"));
        EXPECT_EQ(no->property("text").toString(), QStringLiteral("No"));
        placements.append({yes->mapToScene(QPointF()).x(), no->mapToScene(QPointF()).x()});
        EXPECT_NE(placements.last().at(0), placements.last().at(1));
        click(no);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !replace->property("visible").toBool(); }, 15000));
    }
    EXPECT_EQ(placements.at(0), placements.at(1));
    EXPECT_EQ(rv::test::readFileBytes(mine), "G0 X1 Y1\n");
}

// A save asked for just before another document opens: the program of the
// document that opens doesn't take the place of that one's own file, nothing
// is written under the chosen name, and the window says the save didn't
// happen. The next save goes where it is asked to.
TEST_F(GenerationRoadProgramTest, ADocumentOpenedBeforeTheSaveRunsMakesItSaveNothing)
{
    const QString other = folder.filePath(QStringLiteral("other.svg"));
    rv::test::writeFileBytes(other, kAcrossThePaper);
    const QString otherProgram = folder.filePath(QStringLiteral("other.gcode"));
    rv::test::writeFileBytes(otherProgram, "G0 X1 Y1\n(kept)\n");
    const QString chosen = folder.filePath(QStringLiteral("chosen.gcode"));
    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    answer(dialog, chosen);
    evaluate(QStringLiteral("openDocument('%1', false)").arg(other));

    QObject *message = openedMessage(30000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
    EXPECT_EQ(message->property("text").toString(),
        "The document was replaced before its G-code was made; the G-code was not saved.");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return converter().inputFile() == other && converter().hasPlottableContent(); }, 30000));
    EXPECT_FALSE(generated.wait(2500));
    EXPECT_EQ(rv::test::readFileBytes(otherProgram), "G0 X1 Y1\n(kept)\n");
    EXPECT_FALSE(QFileInfo::exists(chosen));

    QMetaObject::invokeMethod(message, "close");
    ASSERT_NO_FATAL_FAILURE(save(chosen));
    EXPECT_EQ(converter().outputFile(), chosen);
    EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(chosen)), 1);
    EXPECT_EQ(rv::test::readFileBytes(otherProgram), "G0 X1 Y1\n(kept)\n");
}

// The window closed (not quit) in the second before the save runs stays
// open, says it closes once the save is done, and then closes.
TEST_F(GenerationRoadProgramTest, TheWindowClosedBeforeTheSaveRunsClosesOnceItIsSaved)
{
    const QString chosen = folder.filePath(QStringLiteral("chosen.gcode"));
    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    answer(dialog, chosen);
    window->close();
    EXPECT_TRUE(window->isVisible()) << "the window closed before the save";
    EXPECT_EQ(evaluate(QStringLiteral("toast.toastText.text")).toString(),
        QStringLiteral("Vantor quits once the G-code is saved."));
    ASSERT_TRUE(generated.wait(30000));
    EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(chosen)), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 15000)) << "the close was dropped";
}

// A batch stopped part way says which of its files were saved and that the
// others were not: here another document opens while the second page's
// program waits to be made.
TEST_F(GenerationRoadProgramTest, ABatchStoppedPartWaySaysWhatItSaved)
{
    const QString first = folder.filePath(QStringLiteral("first.svg"));
    const QString second = folder.filePath(QStringLiteral("second.svg"));
    const QString other = folder.filePath(QStringLiteral("other.svg"));
    for (const QString &path : {first, second, other})
        rv::test::writeFileBytes(path, kAcrossThePaper);
    evaluate(QStringLiteral("openDocuments(['%1', '%2'])").arg(first, second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 2; }, 30000));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    QObject *batch = evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>();
    ASSERT_TRUE(batch);
    batch->setProperty("folder", out);
    QMetaObject::invokeMethod(batch, "run");
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch->property("pageIndex").toInt() == 1; }, 60000));
    ASSERT_EQ(batch->property("written").toInt(), 1);
    evaluate(QStringLiteral("openDocument('%1', false)").arg(other));

    QObject *message = openedMessage(30000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
    EXPECT_EQ(message->property("text").toString().toStdString(),
        QStringLiteral("The document was replaced before its G-code was made; the G-code was not saved.\n\n"
                       "1 of the 2 G-code files was saved to %1 before the batch stopped; the other was not.")
            .arg(out)
            .toStdString());
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
}

// The popped-out preview stays in reach while a batch's progress covers the
// main window. A page turned there while the batch waits for the next page
// must not take that page's place: each page's drawing goes to its own file,
// for the G-code and the rendered export alike.
TEST_F(GenerationRoadProgramTest, APageTurnedInThePoppedOutPreviewDuringABatchKeepsEachPagesFile)
{
    ASSERT_NO_FATAL_FAILURE(openFirstAndSecond());
    evaluate(QStringLiteral("previewHost.popOutPreview()"));
    auto *preview = evaluate(QStringLiteral("previewHost.previewWindow")).value<QQuickWindow *>();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview, kWindowWaitMs));
    QQuickItem *back = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QObject *pages = findNamed(preview->contentItem(), QStringLiteral("pageNavigator"));
            back = pages ? qobject_cast<QQuickItem *>(findNamed(pages, QStringLiteral("previous"))) : nullptr;
            return back && back->isVisible();
        },
        15000))
        << "no page navigator in the popped-out preview";

    const QStringList sources = QDir(folder.path()).entryList(QDir::Files);
    const struct
    {
        const char *batch;
        const char *ending;
        std::function<void(const QDir &)> expectPagesApart;
    } cases[] = {
        {"gcodeBatch", ".gcode",
            [](const QDir &out) {
                EXPECT_NEAR(
                    penDownTrace(rv::test::readFileBytes(out.filePath("first.gcode"))).length, 170.0, 0.01);
                EXPECT_NEAR(
                    penDownTrace(rv::test::readFileBytes(out.filePath("second.gcode"))).length, 50.0, 0.01);
            }},
        {"exportBatch", ".svg",
            [](const QDir &out) {
                EXPECT_TRUE(rv::test::readFileBytes(out.filePath("first.svg")).contains("M10 150 H200"));
                EXPECT_TRUE(rv::test::readFileBytes(out.filePath("second.svg")).contains("M50 150 H100"));
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.batch);
        const QDir out(folder.filePath(QStringLiteral("out-%1").arg(QLatin1String(c.batch))));
        ASSERT_TRUE(QDir().mkpath(out.path()));
        QObject *batch
            = evaluate(QStringLiteral("generationDialogs.") + QLatin1String(c.batch)).value<QObject *>();
        ASSERT_TRUE(batch);
        batch->setProperty("folder", out.path());
        QMetaObject::invokeMethod(batch, "run");
        ASSERT_TRUE(QTest::qWaitFor([&] { return batch->property("pageIndex").toInt() == 1; }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return back->isEnabled(); }, 5000))
            << "the preview is not on page 2";
        QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier,
            back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->property("running").toBool(); }, 60000));

        EXPECT_EQ(out.entryList(QDir::Files),
            QStringList({QStringLiteral("first") + c.ending, QStringLiteral("second") + c.ending}));
        c.expectPagesApart(out);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), sources)
            << "a file was written beside the drawings";
    }
}

// A page shown again is restored from its parked copy without a new render:
// the SVG export of the first page took the drawing rendered last, the
// second page's, and saved it under the first page's name.
TEST_F(GenerationRoadProgramTest, AnSvgExportBatchWritesEachPagesOwnDrawing)
{
    ASSERT_NO_FATAL_FAILURE(openFirstAndSecond());
    // The user looks at the second page and goes back to the first.
    for (const int page : {1, 0}) {
        converter().setActiveFileIndex(page);
        ASSERT_EQ(converter().activeFileIndex(), page);
    }

    const QDir out(folder.filePath(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    QObject *batch = evaluate(QStringLiteral("generationDialogs.exportBatch")).value<QObject *>();
    ASSERT_TRUE(batch);
    batch->setProperty("folder", out.path());
    QMetaObject::invokeMethod(batch, "run");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->property("running").toBool(); }, 60000));
    const QByteArray firstSaved = rv::test::readFileBytes(out.filePath("first.svg"));
    EXPECT_TRUE(firstSaved.contains("M10 150 H200")) << firstSaved.toStdString();
    EXPECT_FALSE(firstSaved.contains("M50 150 H100")) << "the first page's file holds the second page";
    EXPECT_TRUE(rv::test::readFileBytes(out.filePath("second.svg")).contains("M50 150 H100"));
}

// Two pages of a batch that would get the same file name: the later would
// replace the earlier while the window counted both as saved. The batch
// saves nothing and says which pages share which name.
TEST_F(GenerationRoadProgramTest, PagesThatShareAFileNameSaveNothing)
{
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const auto writeIn = [&](const QString &name, const QByteArray &bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        rv::test::writeFileBytes(path, bytes);
        return path;
    };
    const QByteArray captioned = QByteArray(kAcrossThePaper)
                                     .replace("</svg>",
                                         "<text x=\"20\" y=\"100\" font-size=\"8\">Dear "
                                         "{{name}}</text></svg>");
    const struct
    {
        const char *what;
        std::function<void()> openPages;
        QString told;
    } cases[] = {
        {"two documents of one name from two folders",
            [&] {
                evaluate(QStringLiteral("openDocuments(['%1', '%2'])")
                             .arg(writeIn(QStringLiteral("a/card.svg"), kAcrossThePaper),
                                 writeIn(QStringLiteral("b/card.svg"), kAcrossThePaper)));
                ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 2; }, 30000));
            },
            QStringLiteral("Pages 1 and 2 would both be saved as card.gcode, the second replacing the first, "
                           "so no file was saved. Rename one of the two documents and save again.")},
        {"merged rows named by a first column that repeats",
            [&] {
                ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("letter.svg"), captioned));
                converter().settings()->setMergeBatchNamingMode(2);
                auto *panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
                QObject *card = panel ? findNamed(panel, QStringLiteral("mergeCard")) : nullptr;
                ASSERT_TRUE(card);
                QMetaObject::invokeMethod(card, "chooseCsv",
                    Q_ARG(QVariant,
                        writeIn(QStringLiteral("people.csv"), "name,city\nAnn,Oslo\nBo,Rome\nAnn,Lima\n")));
                ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 3; }, 30000))
                    << "pages: " << converter().fileCount();
            },
            QStringLiteral("Pages 1 and 3 would both be saved as letter_Ann.gcode, the second replacing the "
                           "first, so no file was saved. Choose another File Names setting in the Text tab's "
                           "Merge section, or give each CSV row its own value in the first column.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.openPages());
        converter().fillUnassignedKeys(true);
        ASSERT_TRUE(evaluate(QStringLiteral("processAndSaveAction.enabled")).toBool());
        evaluate(QStringLiteral("processAndSaveAction.trigger()"));
        ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out));

        QObject *message = openedMessage(30000);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
        EXPECT_EQ(message->property("text").toString().toStdString(), c.told.toStdString());
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
        QMetaObject::invokeMethod(message, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message->property("visible").toBool(); }, 15000));
        for (const QString &name : QDir(out).entryList(QDir::Files))
            QFile::remove(QDir(out).filePath(name));
    }
}

// A flowed letter whose rows run past the page limit, the cut found only
// when its pages are laid out for the save: the save button still offered
// it, and the batch saves nothing of the cut text but says why.
TEST_F(GenerationRoadProgramTest, AFlowedLetterCutAtThePageLimitSavesNothing)
{
    rv::settings::JSettings &settings = *converter().settings();
    // A small page holds a few dozen words: 6000 reach past page 100.
    settings.setPaperX(100.0f);
    settings.setPaperY(70.0f);
    settings.setXMargin(5.0f);
    settings.setXMarginRight(5.0f);
    settings.setYMargin(5.0f);
    settings.setYMarginBottom(5.0f);
    settings.setTextOverflow(4);
    QByteArray text = "Dear {{name}},";
    for (int i = 0; i < 6000; ++i)
        text += i % 2 ? " amber" : " basil";
    const QString csv = folder.filePath(QStringLiteral("people.csv"));
    rv::test::writeFileBytes(csv, "name,n\nAda,1\nBo,2\n");
    settings.setTextCsvFilePath(csv);
    settings.setTextDataRowStart(1);
    settings.setTextDataRowEnd(2);
    settings.setTextDataMergeEnabled(true);
    settings.setTextPreviewMerge(true);
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("letter.txt"), text + '\n'));
    ASSERT_EQ(converter().fileCount(), 2);
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    converter().fillUnassignedKeys(true);
    ASSERT_TRUE(evaluate(QStringLiteral("processAndSaveAction.enabled")).toBool());
    evaluate(QStringLiteral("processAndSaveAction.trigger()"));
    ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out));

    QObject *message = openedMessage(240000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
    EXPECT_EQ(
        message->property("text").toString(), "Text layout error: each document is limited to 100 pages");
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
    EXPECT_EQ(evaluate(QStringLiteral("processAndSaveAction.text")).toString(), "PAGE LIMIT REACHED");
}

// A merge whose rows leave nothing to draw: those rows get no file, and the
// window says which they are, in the rows' numbers the setup sheet uses.
TEST_F(GenerationRoadProgramTest, AMergeBatchNamesTheRowsThatGotNoFile)
{
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QByteArray template_
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 "
          "297\">"
          "<text x=\"20\" y=\"100\" font-size=\"8\" fill=\"#ff0000\">{{name}}</text></svg>";
    const struct
    {
        const char *csv;
        int pages;
        QStringList files;
        QString told;
    } cases[] = {
        {"name,city\nAnn,Oslo\n,Rome\nCy,Lima\n", 3, {"name1_1.gcode", "name1_3.gcode"},
            QStringLiteral("2 G-code files saved to %1; row 2 draws nothing and got no file.").arg(out)},
        {"name,city\n,Oslo\nBo,Rome\n,Lima\n,Bern\n", 4, {"name2_2.gcode"},
            QStringLiteral("1 G-code file saved to %1; rows 1, 3 and 4 draw nothing and got no file.")
                .arg(out)},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csv);
        // Files of their own: the opening waits for the template by its name.
        ++run;
        const QString csv = folder.filePath(QStringLiteral("people%1.csv").arg(run));
        rv::test::writeFileBytes(csv, c.csv);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("name%1.svg").arg(run), template_));
        converter().settings()->setTextDataRowEnd(c.pages);
        auto *panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
        QObject *card = panel ? findNamed(panel, QStringLiteral("mergeCard")) : nullptr;
        ASSERT_TRUE(card);
        QMetaObject::invokeMethod(card, "chooseCsv", Q_ARG(QVariant, csv));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == c.pages; }, 30000))
            << "pages: " << converter().fileCount();
        converter().fillUnassignedKeys(true);
        evaluate(QStringLiteral("toast.toastText.text = ''"));
        evaluate(QStringLiteral("processAndSaveAction.trigger()"));
        ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out));

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return evaluate(QStringLiteral("toast.toastText.text")).toString() == c.told; }, 60000))
            << evaluate(QStringLiteral("toast.toastText.text")).toString().toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files), c.files);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 15000));
        closeSetupSheet();
        for (const QString &name : QDir(out).entryList(QDir::Files))
            QFile::remove(QDir(out).filePath(name));
    }
}

// Split by toolset: beside the main program each tool's part is a file of
// its own, "1-<tool>.gcode".
class SplitFilesProgramTest : public GenerationRoadProgramTest
{
protected:
    void writeSettings() override
    {
        GenerationRoadProgramTest::writeSettings();
        rv::settings::JSettings().setSplitColorFiles(true);
    }
};

// The tool's file of the next save is a link to a card now read-only: the
// save fails with the file's name, no main program stands there, and the
// window doesn't call the save done.
TEST_F(SplitFilesProgramTest, AToolsFileThatCannotBeWrittenFailsTheSave)
{
    ASSERT_NO_FATAL_FAILURE(save(folder.filePath(QStringLiteral("first.gcode"))));
    closeSetupSheet();
    const QStringList split = QDir(folder.path()).entryList({QStringLiteral("1-*.gcode")}, QDir::Files);
    ASSERT_EQ(split.size(), 1) << split.join(' ').toStdString();
    const QString toolFile = folder.filePath(split.first());

    rv::test::RefusingFolder card(folder.filePath(QStringLiteral("card")));
    if (!card.isReady())
        GTEST_SKIP() << card.skipReason().toStdString();
    const QString onCard = QDir(card.path()).filePath(split.first());
    rv::test::writeFileBytes(onCard, "G0 X1 Y1\n");
    ASSERT_TRUE(card.refuse(rv::test::RefusingFolder::Refusal::ReadOnly));
    ASSERT_TRUE(QFile::remove(toolFile));
    ASSERT_TRUE(QFile::link(onCard, toolFile));

    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy blocked(&converter(), SIGNAL(generationBlocked(QString)));
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    const QString second = folder.filePath(QStringLiteral("second.gcode"));
    answer(dialog, second);
    ASSERT_TRUE(blocked.wait(60000));
    QObject *message = openedMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
    EXPECT_EQ(message->property("text").toString(),
        QStringLiteral("Could not write %1: Read-only file system").arg(toolFile));
    EXPECT_TRUE(generated.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(rv::test::readFileBytes(onCard), "G0 X1 Y1\n");
}

// Two tools, so two files beside the main program; where the second should
// go stands a folder, so it can't replace its target. The main program the
// user picked stays as it was, and the window names the tool's file that was
// saved before the failure.
TEST_F(SplitFilesProgramTest, AToolsFileThatCannotReplaceItsTargetLeavesTheMainProgram)
{
    QByteArray twoColours = kAcrossThePaper;
    twoColours.replace("</svg>", "<path d=\"M30 100 H180\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("two.svg"), twoColours));
    const QString main = folder.filePath(QStringLiteral("two.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(main));
    closeSetupSheet();
    const QStringList split = QDir(folder.path()).entryList({QStringLiteral("?-*.gcode")}, QDir::Files);
    ASSERT_EQ(split.size(), 2) << split.join(' ').toStdString();
    const QString first = folder.filePath(split[0]);
    const QString second = folder.filePath(split[1]);
    rv::test::writeFileBytes(main, "old main program\n");
    rv::test::writeFileBytes(first, "old first tool\n");
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QDir().mkdir(second));

    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy blocked(&converter(), SIGNAL(generationBlocked(QString)));
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    answer(dialog, main);
    // The user agrees to replace the program that is there.
    ASSERT_NO_FATAL_FAILURE(acceptReplacing(dialog, QFileInfo(main).fileName()));
    ASSERT_TRUE(blocked.wait(60000));
    QObject *message = openedMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("title").toString(), "Can't Save G-code");
    EXPECT_EQ(message->property("text").toString(),
        QStringLiteral(
            "Could not replace %1: Is a directory. Already saved: %2. The other files were not saved.")
            .arg(second, first));
    EXPECT_TRUE(generated.isEmpty());
    EXPECT_EQ(rv::test::readFileBytes(main), "old main program\n");
    EXPECT_NE(rv::test::readFileBytes(first), "old first tool\n");
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

// Three tools, then the drawing changed to two and saved again under the
// same name: the third tool's file of the earlier save stays in the folder,
// and the status line and the setup sheet name it as no part of this
// program. The files this save replaced and a numbered file of the user's
// own are not named.
TEST_F(SplitFilesProgramTest, ToolFilesAnEarlierSaveLeftAreNamed)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                            "viewBox=\"0 0 210 297\">"
                            "<path d=\"M30 100 H180\" stroke=\"#ff0000\" fill=\"none\"/>"
                            "<path d=\"M30 150 H180\" stroke=\"#0000ff\" fill=\"none\"/>";
    const QByteArray third = "<path d=\"M30 200 H180\" stroke=\"#00ff00\" fill=\"none\"/>";
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("three.svg"), head + third + "</svg>"));
    const QString main = folder.filePath(QStringLiteral("card.gcode"));
    ASSERT_NO_FATAL_FAILURE(save(main));
    closeSetupSheet();
    const QStringList earlier = QDir(folder.path()).entryList({QStringLiteral("?-*.gcode")}, QDir::Files);
    ASSERT_EQ(earlier.size(), 3) << earlier.join(' ').toStdString();
    const QString warning
        = QStringLiteral("Tool files from an earlier save are still in the program's folder");
    EXPECT_FALSE(statusLine().contains(warning)) << statusLine().toStdString();
    rv::test::writeFileBytes(folder.filePath(QStringLiteral("4-notes.gcode")), "G0 X0 Y0\n");

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("two.svg"), head + "</svg>"));
    QObject *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
    answer(dialog, main);
    ASSERT_NO_FATAL_FAILURE(acceptReplacing(dialog, QFileInfo(main).fileName()));
    ASSERT_TRUE(generated.wait(60000));
    const QString told = warning + QStringLiteral(" and are not part of this program: %1").arg(earlier[2]);
    ASSERT_NO_FATAL_FAILURE(expectToldEverywhere(told));
    EXPECT_TRUE(converter().warningMessages().contains(told))
        << converter().warningMessages().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(earlier[2])));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("?-*.gcode")}, QDir::Files),
        earlier + QStringList {QStringLiteral("4-notes.gcode")});
}

// A batch of two pages drawn with one tool: the second page's tool file
// replaces the first's under the same name, and the batch's setup sheet says
// so of the second page.
TEST_F(SplitFilesProgramTest, ABatchSaysWhichToolFilesOfAnEarlierPageItReplaced)
{
    ASSERT_NO_FATAL_FAILURE(openFirstAndSecond());
    converter().fillUnassignedKeys(true);
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    evaluate(QStringLiteral("processAndSaveAction.trigger()"));
    ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 60000));
    const QStringList tools = QDir(out).entryList({QStringLiteral("?-*.gcode")}, QDir::Files);
    ASSERT_EQ(tools.size(), 1) << tools.join(' ').toStdString();
    const QStringList sheetWarnings
        = evaluate(QStringLiteral("generationDialogs.setupSheet.warnings")).toStringList();
    EXPECT_TRUE(sheetWarnings.contains(
        QStringLiteral("second.gcode: This save replaced tool files of other programs: %1 of first.gcode")
            .arg(tools.first())))
        << sheetWarnings.join('|').toStdString();
}

// A window just started and the developer command, on the same drawing and
// machine: the command makes the window's program, byte for byte but for
// the date of the run.
class WindowAndCommandProgramTest : public GenerationRoadProgramTest
{
protected:
    void writeSettings() override { }

    // The program the command writes under that name into its own folder.
    QByteArray commandProgram(const QString &drawing, const QString &name)
    {
        const QString output = folder.filePath(QStringLiteral("command/") + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(output).absolutePath()));
        QProcess command;
        command.start(QStringLiteral(RV_GCODE_GENERATE),
            {QStringLiteral("--machine"), QString::number(rv::settings::savedPlotterVersion()), drawing,
                output});
        EXPECT_TRUE(command.waitForFinished(120000));
        EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
        return rv::test::readFileBytes(output);
    }
};

QByteArray withoutDateLine(QByteArray program)
{
    const qsizetype start = program.indexOf("\n; Date: ");
    const qsizetype end = start < 0 ? -1 : program.indexOf('\n', start + 1);
    return end < 0 ? program : program.remove(start, end - start);
}

TEST_F(WindowAndCommandProgramTest, TheCommandMakesTheWindowsProgram)
{
    struct Case
    {
        const char *name;
        QByteArray svg;
    };
    const Case cases[] = {
        {"plain",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120mm\" height=\"80mm\" viewBox=\"0 0 120 "
            "80\">"
            "<path d=\"M10 10 H110 M110 70 L10 20\" stroke=\"#000000\" fill=\"none\"/></svg>"},
        {"colours",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"150mm\" height=\"100mm\" viewBox=\"0 0 150 "
            "100\">"
            "<path d=\"M60 10 H10 V40\" stroke=\"#ff0000\" fill=\"none\"/>"
            "<circle cx=\"90\" cy=\"50\" r=\"20\" stroke=\"#0000ff\" fill=\"none\"/>"
            "<path d=\"M10 90 C40 60 80 120 140 90\" stroke=\"#00a000\" fill=\"none\"/>"
            "<path d=\"M140 10 L100 30\" stroke=\"#ff0000\" fill=\"none\"/></svg>"},
        // The window lists the colours of the drawing before those of the text
        // it sets; here they come in that order in the file too.
        {"text",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160mm\" height=\"60mm\" viewBox=\"0 0 160 "
            "60\">"
            "<path d=\"M10 45 H150\" stroke=\"#ff0000\" fill=\"none\"/>"
            "<text x=\"10\" y=\"35\" font-size=\"16\">Hello road</text></svg>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString drawing = folder.filePath(name + QStringLiteral(".svg"));
        ASSERT_NO_FATAL_FAILURE(open(name + QStringLiteral(".svg"), c.svg));
        const QString output = folder.filePath(QStringLiteral("window/") + name + QStringLiteral(".gcode"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(output).absolutePath()));
        ASSERT_NO_FATAL_FAILURE(save(output));
        closeSetupSheet();

        const QByteArray window = rv::test::readFileBytes(output);
        ASSERT_TRUE(window.contains("\n; Date: "));
        EXPECT_GE(penDownMoveCount(window), 2);
        EXPECT_EQ(withoutDateLine(commandProgram(drawing, name + QStringLiteral(".gcode"))).toStdString(),
            withoutDateLine(window).toStdString());
    }
}

// The file a save dialog's answer names, from what it joined to its folder.
TEST(SaveDialogPath, TypedPathsStandForThemselves)
{
    const rv::base::LocalPath local;
    const QString folder = QStringLiteral("file:///work/in");
    struct Case
    {
        QString selected;
        QString path;
    };
    const Case cases[] = {
        {QStringLiteral("file:///work/in/a.gcode"), QStringLiteral("/work/in/a.gcode")},
        {QStringLiteral("file:///work/in//home/me/out/a.gcode"), QStringLiteral("/home/me/out/a.gcode")},
        {QStringLiteral("file:///work/in/~/out/a.gcode"), QDir::homePath() + QStringLiteral("/out/a.gcode")},
        {QStringLiteral("file:///work/in/sub/a.gcode"), QStringLiteral("/work/in/sub/a.gcode")},
        {QStringLiteral("file:///elsewhere/a%20b.gcode"), QStringLiteral("/elsewhere/a b.gcode")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        EXPECT_EQ(local.savePath(c.selected, folder), c.path);
    }
}

}  // namespace
