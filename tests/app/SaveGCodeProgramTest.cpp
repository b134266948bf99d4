// The real program saves the G-code of the document it has open: File >
// Save G-code... (Ctrl+Return) asks where, and the program is written there.
#include <QFileInfo>
#include <QRegularExpression>

#include "DrawnOutput.h"
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

const QByteArray kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                            "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\"#ff0000\" "
                            "fill=\"none\"/></svg>";
constexpr int kStartMachine = 1;

class SaveGCodeProgramTest : public RunningProgramFixture
{
protected:
    void TearDown() override { JSettings().removeLastSelectedToolsetNameForID(kStartMachine); }

    // Opens the drawing, saves it through the dialog under the given name
    // and waits for the session log's line about the save.
    void openAndSave(const QString &outputName)
    {
        const QString path = folder.filePath("drawing.svg");
        writeFileBytes(path, kDrawing);
        startProgram(program, {path});
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
            << sessionLog().toStdString();
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
        ASSERT_NO_FATAL_FAILURE(saveGCodeThroughDialog(outputName));
    }

    QProcess program;
};

// A first start (nothing chosen yet) prepares with the machine's own
// toolset, so the saved program draws the line with a real tool.
TEST_F(SaveGCodeProgramTest, TheShortcutAsksWhereAndWritesTheProgramThere)
{
    JSettings().removeLastSelectedToolsetNameForID(kStartMachine);
    // A name with a space: the dialog's URL must become the plain path.
    const QString output = folder.filePath("my plot.gcode");
    openAndSave("my plot.gcode");

    const QByteArray written = readFileBytes(output);
    EXPECT_TRUE(written.contains("(## Install Red")) << written.toStdString();
    EXPECT_GE(penDownMoveCount(written), 1) << written.toStdString();
    EXPECT_FALSE(sessionLog().contains("without drawing moves"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("drawing.gcode"))) << "only the chosen file is written";
    // The job's setup sheet follows the save (the log redacts its file name).
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Setup sheet shown: Setup Sheet:"); }))
        << sessionLog().toStdString();
    terminate(program);
}

// With a toolset that has no tools nothing gets drawn: the program is
// still written, and the user is told instead of a plain success.
TEST_F(SaveGCodeProgramTest, AProgramThatDrawsNothingIsReportedAsSuch)
{
    JSettings().setLastSelectedToolsetForID(kStartMachine, QString(), QStringLiteral("Ungrouped Tools"));
    openAndSave("empty.gcode");

    ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code saved without drawing moves:"); }))
        << sessionLog().toStdString();
    EXPECT_EQ(penDownMoveCount(readFileBytes(folder.filePath("empty.gcode"))), 0);
    terminate(program);
}

}  // namespace
