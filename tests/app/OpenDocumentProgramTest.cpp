// The real program opens documents: one named on its command line, one
// chosen with File > Open... and SVG markup copied to the clipboard.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "app/RecentFilesMenu.h"
#include "rvtest/PrivateXServer.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

const QString kClipboardOwner = QStringLiteral(RV_CLIPBOARD_OWNER);

QStringList openedLines()
{
    QStringList lines;
    for (const QString &line : sessionLog().split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("Document opened: "));
        if (at >= 0)
            lines << line.mid(at).trimmed();
    }
    return lines;
}

// The preview logged an upload of at least one curve.
// The page preview took some curves, after that point of the session log.
bool previewUploadedCurves(qsizetype logFrom = 0)
{
    static const QRegularExpression uploaded(QStringLiteral("preview: uploaded ([1-9][0-9]*) curves"));
    return uploaded.match(sessionLog().mid(logFrom)).hasMatch();
}

QStringList recentFiles()
{
    return rv::settings::JSettings().value(rv::app::RecentFilesMenu::storeKey()).toStringList();
}

class OpenDocumentProgramTest : public RunningProgramFixture
{
protected:
    void SetUp() override
    {
        RunningProgramFixture::SetUp();
        // These open one document over another; the question asked before
        // a replacement is tested with the open routes of the main window.
        rv::settings::JSettings().setSkipPictorineLoadConfirmation(true);
    }
};

TEST_F(OpenDocumentProgramTest, OpensFromTheCommandLineTheOpenDialogAndTheClipboard)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, lineDrawing("#ff0000"));
    const QString other = folder.filePath("a.svg");
    writeFileBytes(other, lineDrawing("#0000ff"));

    QProcess program;
    startProgram(program, {path});
    // The log names the output's folder; the session log redacts G-code file names.
    const QString expected
        = QStringLiteral("Document opened: %1 output: %2/<redacted>.gcode files: 1").arg(path, folder.path());
    ASSERT_TRUE(waitFor([&] { return openedLines().contains(expected); })) << sessionLog().toStdString();
    // The page preview takes the drawing's curves.
    EXPECT_TRUE(waitFor([] { return previewUploadedCurves(); }, 20000)) << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return recentFiles().value(0) == path; }, 10000))
        << recentFiles().join(", ").toStdString();

    // File > Open... starts in the current document's folder, whose first
    // entry is a.svg; the keys select it whether or not the list starts
    // with a current row.
    ASSERT_TRUE(pressUntil("ctrl+o", [] { return sessionLog().contains("Open dialog shown"); }));
    xdotool({"key", "--delay", "300", "Down", "Up", "Return"});
    const QString otherOpened = QStringLiteral("Document opened: %1 output: %2/<redacted>.gcode files: 1")
                                    .arg(other, folder.path());
    EXPECT_TRUE(waitFor([&] { return openedLines().contains(otherOpened); }, 20000))
        << openedLines().join("\n").toStdString();
    EXPECT_TRUE(waitFor([&] { return recentFiles().value(0) == other; }, 10000));

    // Markup on the clipboard opens through a temporary file, which isn't listed as recent.
    const QString markup = folder.filePath("markup.txt");
    writeFileBytes(markup, lineDrawing("#00ff00"));
    QProcess owner;
    owner.setProcessEnvironment(xServer.environment());
    owner.start(kClipboardOwner, {markup});
    ASSERT_TRUE(owner.waitForReadyRead(20000));
    const qsizetype before = openedLines().size();
    EXPECT_TRUE(pressUntil("ctrl+shift+v", [&] { return openedLines().size() > before; }))
        << sessionLog().toStdString();
    EXPECT_TRUE(openedLines().last().contains(QStringLiteral(".svg output: ")));
    EXPECT_EQ(recentFiles().value(0), other);
    owner.kill();
    owner.waitForFinished();

    terminate(program);
}

// Opening a drawing while the program runs starts a second process, which
// hands the drawing over and leaves.
TEST_F(OpenDocumentProgramTest, ASecondProcessHandsItsDrawingToTheRunningOne)
{
    const QString path = folder.filePath("later.svg");
    writeFileBytes(path, lineDrawing("#ff0000"));
    QProcess program;
    startProgram(program, {});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";

    QProcess second;
    second.setProcessEnvironment(xServer.environment());
    second.start(QStringLiteral(RV_APP_EXECUTABLE), {path});
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    const QString expected
        = QStringLiteral("Document opened: %1 output: %2/<redacted>.gcode files: 1").arg(path, folder.path());
    EXPECT_TRUE(waitFor([&] { return openedLines().contains(expected); }, 20000))
        << openedLines().join("\n").toStdString();

    terminate(program);
}

TEST_F(OpenDocumentProgramTest, ATextDocumentChosenWithOpenIsDrawnInThePreview)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, lineDrawing("#ff0000"));
    // Listed first in the folder, so the dialog's keys reach it.
    const QString note = folder.filePath("a-note.txt");
    writeFileBytes(note, "Hello plotter\nA second line");

    QProcess program;
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([&] { return openedLines().size() == 1; })) << sessionLog().toStdString();

    ASSERT_TRUE(pressUntil("ctrl+o", [] { return sessionLog().contains("Open dialog shown"); }));
    const qsizetype logBefore = sessionLog().size();
    xdotool({"key", "--delay", "300", "Down", "Up", "Return"});
    const QString opened
        = QStringLiteral("Document opened: %1 output: %2/<redacted>.gcode files: 1").arg(note, folder.path());
    ASSERT_TRUE(waitFor([&] { return openedLines().contains(opened); }, 20000))
        << openedLines().join("\n").toStdString();
    // The text engine's glyph strokes reach the page preview.
    EXPECT_TRUE(waitFor([&] { return previewUploadedCurves(logBefore); }, 20000))
        << sessionLog().mid(logBefore).toStdString();
    EXPECT_FALSE(sessionLog().contains("Text import not initialized"));

    terminate(program);
}

}  // namespace
