// Letters the font lacks in the real main window: the status line names
// them as soon as the text is drawn, the setup sheet of the program lists
// them, and a merge batch's sheet names the rows they come from. Text the
// text render leaves out, and text hidden because it doesn't fit, is told
// the same way.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

// Hershey Sans has ASCII only; the curly quotes are drawn straight.
const QByteArray kAccents = "Grand Hotel \xC3\x84\xC3\x96\xC3\x9C \xC3\xA9 \xC3\x9F \xE2\x80\x94 "
                            "\xE2\x80\x9CWillkommen\xE2\x80\x9D\n";
const QString kAccentsMissing = QString::fromUtf8(
    "6 characters are not in HersheySans1: \xC3\x84 \xC3\x96 \xC3\x9C \xC3\xA9 \xC3\x9F \xE2\x80\x94");

const QByteArray kLetter = "Dear {{name}} of {{city}}\n";
const QByteArray kPeople = "name,city\nAnn,Oslo\nZo\xC3\xAB \xC4\x9E\xC3\xBCne\xC5\x9F,\xC5\x81\xC3\xB3"
                           "d\xC5\xBA\nCy,Lima\n";
const QString kRowTwoMissing = QString::fromUtf8(
    "7 characters are not in HersheySans1: \xC3\xAB \xC4\x9E \xC3\xBC \xC5\x9F \xC5\x81 \xC3\xB3 \xC5\xBA");

// More words than a page holds at the default size.
QByteArray manyWords(int count)
{
    QByteArray words;
    for (int i = 0; i < count; ++i)
        words += "word ";
    return words;
}

const QString kTextHidden = QStringLiteral("Text that doesn't fit its area is hidden and is not drawn.");

class MissingGlyphsProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        {
            rv::settings::JSettings settings;
            settings.setTextFontSelection(QStringLiteral("HersheySans1"));
            settings.setTextRenderingEnabled(true);
            settings.setTextDataMergeEnabled(false);
            settings.setTextPreviewMerge(true);
            settings.setTextCsvFilePath(QString());
            settings.setTextDataRowStart(1);
            settings.setTextDataRowEnd(1);
            settings.setTextOverflow(0);
            settings.setMergeBatchNamingMode(0);
            settings.setSkipCsvOpenConfirmation(true);
            settings.setExportFilesDialogPath(QUrl::fromLocalFile(folder.path()));
        }
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    svgConverter &converter() const { return *context->converter(); }

    void openText(const QString &name, const QByteArray &text)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, text);
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
        ASSERT_TRUE(opened.wait(30000) || opened.count() > 0) << "the text document did not open";
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
    }

    QString statusLine() const
    {
        QObject *view = evaluate(QStringLiteral("previewView")).value<QObject *>();
        QObject *status = findNamed(view, QStringLiteral("statusMessage"));
        return status ? status->property("text").toString() : QString();
    }

    QStringList sheetWarnings() const
    {
        return evaluate(QStringLiteral("generationDialogs.setupSheet.warnings")).toStringList();
    }

    void waitForSheet()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluate("generationDialogs.setupSheet.visible").toBool(); }, 30000));
    }

    // The open text merged with the first three rows of `csv`, one page a row;
    // the first row's page is shown and its status line says nothing.
    void mergeThreeRowsOf(const QString &csv)
    {
        converter().settings()->setTextCsvFilePath(csv);
        converter().settings()->setTextDataRowEnd(3);
        converter().settings()->setTextDataMergeEnabled(true);
        evaluate(QStringLiteral("App.svgConverter.loadDocumentsFromMerge()"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 3; }, 30000))
            << "pages: " << converter().fileCount();
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine().isEmpty(); }, 15000))
            << "row 1 is drawn whole: " << statusLine().toStdString();
    }

    // The batch into the folder, as the folder dialog's answer starts it,
    // until its setup sheet shows.
    void saveBatchAndWaitForSheet()
    {
        evaluate(QStringLiteral("generationDialogs.gcodeBatch.folder = '%1'").arg(folder.path()));
        evaluate(QStringLiteral("generationDialogs.gcodeBatch.run()"));
        ASSERT_NO_FATAL_FAILURE(waitForSheet());
    }

    // Ctrl+Return and the save dialog answered with `file`, as the user saves
    // the program; then the setup sheet lists `told` as its one warning, and
    // the status line keeps saying it.
    void saveAndExpectTold(const QString &file, const QString &told)
    {
        QObject *dialog = findNamed(root.get(), QStringLiteral("generateAndSaveGCode"));
        ASSERT_TRUE(dialog);
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 15000));
        QSignalSpy generated(&converter(), SIGNAL(gcodeGenerated()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(folder.filePath(file)));
        QMetaObject::invokeMethod(dialog, "close");
        QMetaObject::invokeMethod(dialog, "accepted");
        ASSERT_TRUE(generated.wait(60000));

        ASSERT_NO_FATAL_FAILURE(waitForSheet());
        const QStringList warnings = sheetWarnings();
        ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
        EXPECT_EQ(warnings.first().trimmed(), told);
        EXPECT_TRUE(converter().setupSheetHtml().contains(told.toHtmlEscaped()));
        EXPECT_EQ(statusLine(), told) << "the program keeps saying it";
    }

    QTemporaryDir folder;
};

TEST_F(MissingGlyphsProgramTest, TheStatusLineAndTheSetupSheetNameTheLettersTheFontLacks)
{
    ASSERT_NO_FATAL_FAILURE(openText(QStringLiteral("accents.txt"), kAccents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == kAccentsMissing; }, 15000))
        << statusLine().toStdString();

    ASSERT_NO_FATAL_FAILURE(saveAndExpectTold(QStringLiteral("accents.gcode"), kAccentsMissing));
}

TEST_F(MissingGlyphsProgramTest, AMergeBatchNamesTheRowsWhoseLettersTheFontLacks)
{
    const QString csv = folder.filePath(QStringLiteral("people.csv"));
    rv::test::writeFileBytes(csv, kPeople);
    ASSERT_NO_FATAL_FAILURE(openText(QStringLiteral("letter.txt"), kLetter));
    ASSERT_NO_FATAL_FAILURE(mergeThreeRowsOf(csv));

    ASSERT_NO_FATAL_FAILURE(saveBatchAndWaitForSheet());
    EXPECT_EQ(sheetWarnings(), QStringList {QStringLiteral("Row 2: ") + kRowTwoMissing});
    EXPECT_TRUE(converter().batchSetupSheetHtml().contains(
        (QStringLiteral("Row 2: ") + kRowTwoMissing).toHtmlEscaped()));

    // The page of row 2 says it on the status line when shown.
    evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));
    converter().setActiveFileIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == kRowTwoMissing; }, 15000))
        << statusLine().toStdString();
}

// Text on a path and text placed by a list of numbers the render can't
// read are left out: the status line says so once the drawing is open, the
// setup sheet after its program is made, in the text render's own words.
TEST_F(MissingGlyphsProgramTest, TextTheRenderLeavesOutIsToldOnTheStatusLineAndTheSheet)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString told;
    };
    const Case cases[] = {
        {"on-path.svg",
            "<path id=\"way\" d=\"M40 60 H150\" fill=\"none\"/>"
            "<text x=\"40\" y=\"60\" font-size=\"10\"><textPath href=\"#way\">Hello</textPath></text>",
            QStringLiteral("Text on path is not supported. Text-on-path elements were skipped.")},
        {"placed.svg", "<text x=\"auto\" y=\"60\" font-size=\"10\">Hello</text>",
            QStringLiteral(
                "Unable to process text with complex positioning. Some text elements were skipped.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openText(QString::fromLatin1(c.name),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
            "viewBox=\"0 0 210 297\"><path d=\"M30 150 H180\" stroke=\"#ff0000\" fill=\"none\"/>"
                + c.text + "</svg>"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == c.told; }, 15000))
            << statusLine().toStdString();

        ASSERT_NO_FATAL_FAILURE(
            saveAndExpectTold(QString::fromLatin1(c.name) + QStringLiteral(".gcode"), c.told));
        evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));
    }
}

// "Hide overflowing text" cuts what doesn't fit: the cut is told like text
// left out, for a single document and for the one row of a merge batch
// whose text is too long.
TEST_F(MissingGlyphsProgramTest, TextHiddenBecauseItDoesNotFitIsTold)
{
    converter().settings()->setTextOverflow(1);
    ASSERT_NO_FATAL_FAILURE(openText(QStringLiteral("long.txt"), manyWords(3000)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == kTextHidden; }, 15000))
        << statusLine().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndExpectTold(QStringLiteral("long.gcode"), kTextHidden));
    evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));

    const QString csv = folder.filePath(QStringLiteral("notes.csv"));
    rv::test::writeFileBytes(csv, "name,note\nAnn,Hello\nBo," + manyWords(3000) + "\nCy,Bye\n");
    ASSERT_NO_FATAL_FAILURE(openText(QStringLiteral("note.txt"), "Dear {{name}}, {{note}}\n"));
    ASSERT_NO_FATAL_FAILURE(mergeThreeRowsOf(csv));

    ASSERT_NO_FATAL_FAILURE(saveBatchAndWaitForSheet());
    EXPECT_EQ(sheetWarnings(), QStringList {QStringLiteral("Row 2: ") + kTextHidden});

    evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));
    converter().setActiveFileIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == kTextHidden; }, 15000))
        << statusLine().toStdString();
}

// A picture in an HTML or RTF document reaches the text as a placeholder:
// it is told as not drawn, not as a letter the font lacks.
TEST_F(MissingGlyphsProgramTest, APictureInATextDocumentIsToldAsNotDrawn)
{
    const QString told = QStringLiteral("Pictures and other objects embedded in the text are not drawn.");
    const std::pair<const char *, QByteArray> documents[] = {
        {"picture.html",
            "<html><body><p>Hello <img src=\"logo.png\" width=\"20\" height=\"20\"> there</p></body></html>"},
        {"picture.rtf", "{\\rtf1 Hello {\\pict\\pngblip 89504e470d0a} there\\par}"},
    };
    for (const auto &[name, text] : documents) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(openText(QString::fromLatin1(name), text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusLine() == told; }, 15000))
            << statusLine().toStdString();
        ASSERT_NO_FATAL_FAILURE(
            saveAndExpectTold(QString::fromLatin1(name) + QStringLiteral(".gcode"), told));
        evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));
    }
}

}  // namespace
