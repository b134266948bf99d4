// The real program saves the G-code of the document it has open: File >
// Save G-code... (Ctrl+Return) asks where, and the program is written there.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "DrawnOutput.h"
#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

constexpr int kStartMachine = 1;

class SaveGCodeProgramTest : public RunningProgramFixture
{
protected:
    void TearDown() override { rv::settings::JSettings().removeLastSelectedToolsetNameForID(kStartMachine); }

    // Opens the drawing, saves it through the dialog under the given name
    // and waits for the session log's line about the save.
    void openAndSave(const QString &outputName, const QByteArray &drawing = lineDrawing())
    {
        ASSERT_NO_FATAL_FAILURE(openDrawing(drawing));
        ASSERT_NO_FATAL_FAILURE(saveGCodeThroughDialog(outputName));
    }

    void openDrawing(const QByteArray &drawing = lineDrawing())
    {
        const QString path = folder.filePath("drawing.svg");
        writeFileBytes(path, drawing);
        startProgram(program, {path});
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
            << sessionLog().toStdString();
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
    }

    // Two drawings open as one batch and Ctrl+Return answered with the
    // folder "batch/out": the batch's run starts.
    void startBatchIntoOut()
    {
        rv::settings::JSettings().removeLastSelectedToolsetNameForID(kStartMachine);
        const QString out = batchFolder();
        ASSERT_TRUE(QDir().mkpath(out));
        // The folder dialog opens where exports went last: a folder without
        // subfolders, which Open then picks.
        rv::settings::JSettings().setExportFilesDialogPath(QUrl::fromLocalFile(out));
        QStringList paths {folder.filePath("first.svg"), folder.filePath("second.svg")};
        for (const QString &path : paths)
            writeFileBytes(path, lineDrawing());
        startProgram(program, {});
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
        // Handed over together, as a file manager does, they open as one batch.
        QProcess handOver;
        handOver.setProcessEnvironment(xServer.environment());
        handOver.start(QStringLiteral(RV_APP_EXECUTABLE), paths);
        ASSERT_TRUE(handOver.waitForFinished(kProcessDeadlineMs));
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("files: 2"); }, 20000))
            << sessionLog().toStdString();

        ASSERT_TRUE(pressUntil("ctrl+Return", [] {
            return sessionLog().contains("G-code batch folder dialog shown");
        })) << sessionLog().toStdString();
        xdotool({"sleep", "1.5"});
        xdotool({"key", "--delay", "300", "Return"});
    }

    QString batchFolder() const { return folder.filePath("batch/out"); }

    void expectBatchWritten() const
    {
        for (const char *name : {"first.gcode", "second.gcode"}) {
            const QByteArray written = readFileBytes(QDir(batchFolder()).filePath(name));
            EXPECT_GE(penDownMoveCount(written), 1) << name;
        }
    }

    QProcess program;
};

// A first start (nothing chosen yet) prepares with the machine's own
// toolset, so the saved program draws the line with a real tool.
TEST_F(SaveGCodeProgramTest, TheShortcutAsksWhereAndWritesTheProgramThere)
{
    rv::settings::JSettings().removeLastSelectedToolsetNameForID(kStartMachine);
    // A name with a space: the dialog's URL must become the plain path.
    const QString output = folder.filePath("my plot.gcode");
    openAndSave("my plot.gcode");

    const QByteArray written = readFileBytes(output);
    EXPECT_TRUE(written.contains("(## Install Red")) << written.toStdString();
    EXPECT_GE(penDownMoveCount(written), 1) << written.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("drawing.gcode"))) << "only the chosen file is written";
    // The job's setup sheet follows the save (the log redacts its file name).
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Setup sheet shown: Setup Sheet:"); }))
        << sessionLog().toStdString();
    terminate(program);
}

// An exported drawing whose lines get their stroke from its internal style
// sheet, and whose square view box sits on a 100 x 50 mm page: the program
// draws the two visible lines at half size (40 and 20 mm), not stretched,
// and leaves out the line its class hides.
TEST_F(SaveGCodeProgramTest, StyledLinesAreDrawnInTheViewBoxProportions)
{
    const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm")"
                               R"( viewBox="0 0 100 100"><style>.pen{fill:none;stroke:#ff0000})"
                               R"( .off{display:none}</style>)"
                               R"(<line class="pen" x1="10" y1="10" x2="90" y2="10"/>)"
                               R"(<line class="pen" x1="10" y1="50" x2="50" y2="50"/>)"
                               R"(<line class="pen off" x1="10" y1="90" x2="90" y2="90"/></svg>)";
    openAndSave("styled.gcode", drawing);

    const PenDownTrace drawn = penDownTrace(readFileBytes(folder.filePath("styled.gcode")));
    EXPECT_NEAR(drawn.length, 60.0, 0.01);
    EXPECT_NEAR(drawn.box.width(), 40.0, 0.01);
    EXPECT_NEAR(drawn.box.height(), 20.0, 0.01);
    terminate(program);
}

// The button under the views starts the same save as the shortcut.
TEST_F(SaveGCodeProgramTest, TheButtonUnderTheViewsAsksWhereToSave)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, lineDrawing());
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
        << sessionLog().toStdString();

    // Centred in the controls column (560 wide), 64 high at the window's foot.
    const QRect window = windowGeometry(windowOf(program.processId()));
    ASSERT_TRUE(clickUntil(280, window.height() - 32, [] {
        return sessionLog().contains("G-code save dialog shown");
    })) << sessionLog().toStdString();
    terminate(program);
}

// With a toolset that has no tools nothing gets drawn: no program is
// written, and the user is told. The name is typed and Enter pressed in the
// name field, which saves as the Save button does.
TEST_F(SaveGCodeProgramTest, AProgramThatDrawsNothingIsNotWritten)
{
    rv::settings::JSettings().setLastSelectedToolsetForID(
        kStartMachine, QString(), QStringLiteral("Ungrouped Tools"));
    ASSERT_NO_FATAL_FAILURE(openDrawing());
    ASSERT_TRUE(pressUntil("ctrl+Return", [] { return sessionLog().contains("G-code save dialog shown"); }))
        << sessionLog().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeSaveDialogName("empty.gcode"));
    xdotool({"key", "Return"});

    ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code save refused: Nothing to draw"); }))
        << sessionLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("empty.gcode")));
    terminate(program);
}

// Ctrl+Q pressed right after the save was answered comes before the program
// is made: the quit waits for the save. A save that writes its file ends the
// program after it; one that is refused keeps the program open to say why.
TEST_F(SaveGCodeProgramTest, AQuitRightAfterTheSaveWaitsForTheSave)
{
    struct Case
    {
        const char *name;
        // The toolset the machine starts with; empty for the machine's own.
        const char *toolset;
        bool written;
    };
    const Case cases[] = {
        {"a drawing", "", true},
        {"nothing to draw", "Ungrouped Tools", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rv::settings::JSettings settings;
        if (QString(c.toolset).isEmpty())
            settings.removeLastSelectedToolsetNameForID(kStartMachine);
        else
            settings.setLastSelectedToolsetForID(kStartMachine, QString(), QString(c.toolset));
        const QString output = folder.filePath(QStringLiteral("quit-%1.gcode").arg(int(c.written)));
        ASSERT_NO_FATAL_FAILURE(openDrawing());
        ASSERT_TRUE(pressUntil("ctrl+Return", [] {
            return sessionLog().contains("G-code save dialog shown");
        })) << sessionLog().toStdString();
        ASSERT_NO_FATAL_FAILURE(typeSaveDialogName(QFileInfo(output).fileName()));
        // Enter in the name field saves; the quit follows within the second
        // before the program is made.
        xdotool({"key", "--delay", "150", "Return", "ctrl+q"});

        if (c.written) {
            ASSERT_TRUE(program.waitForFinished(kProcessDeadlineMs)) << "the quit was dropped";
            EXPECT_TRUE(sessionLog().contains("Quit held until the save ends")) << sessionLog().toStdString();
            EXPECT_GE(penDownMoveCount(readFileBytes(output)), 1) << "the program ended without the file";
            continue;
        }
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code save refused: Nothing to draw"); }))
            << sessionLog().toStdString();
        xdotool({"sleep", "1"});
        EXPECT_EQ(program.state(), QProcess::Running) << "the program ended over the refusal";
        EXPECT_FALSE(QFileInfo::exists(output));
        terminate(program);
    }
}

// Several open drawings are saved together: the program asks for a folder,
// writes one file per drawing there and shows the batch's setup sheet.
TEST_F(SaveGCodeProgramTest, SeveralDrawingsAreSavedIntoOneFolderAndTheBatchSheetFollows)
{
    ASSERT_NO_FATAL_FAILURE(startBatchIntoOut());
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code batch finished: 2 files"); }, 30000))
        << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Setup sheet shown: Batch Setup Sheet"); }))
        << sessionLog().toStdString();
    expectBatchWritten();
    terminate(program);
}

// Ctrl+Q while the batch goes page by page: the program ends once every
// page's file is written, not with the batch half done.
TEST_F(SaveGCodeProgramTest, AQuitDuringTheBatchWaitsForItsLastFile)
{
    ASSERT_NO_FATAL_FAILURE(startBatchIntoOut());
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code batch started"); }, 30000))
        << sessionLog().toStdString();
    xServer.focusWindowOf(m_pid, kWindowTitle);
    xdotool({"key", "ctrl+q"});
    ASSERT_TRUE(program.waitForFinished(kProcessDeadlineMs)) << "the quit was dropped";
    EXPECT_TRUE(sessionLog().contains("Quit held until the save ends")) << sessionLog().toStdString();
    EXPECT_TRUE(sessionLog().contains("G-code batch finished: 2 files")) << sessionLog().toStdString();
    expectBatchWritten();
}

}  // namespace
