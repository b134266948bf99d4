// The real program saves the G-code of the document it has open: File >
// Save G-code... (Ctrl+Return) asks where, and the program is written there.
#include <QFileInfo>

#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

const QByteArray kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                            "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\"#ff0000\" "
                            "fill=\"none\"/></svg>";

class SaveGCodeProgramTest : public RunningProgramFixture
{
};

TEST_F(SaveGCodeProgramTest, TheShortcutAsksWhereAndWritesTheProgramThere)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, kDrawing);
    // A name with a space: the dialog's URL must become the plain path.
    const QString output = folder.filePath("my plot.gcode");

    QProcess program;
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
        << sessionLog().toStdString();
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";

    ASSERT_TRUE(pressUntil("ctrl+Return", [] { return sessionLog().contains("G-code save dialog shown"); }))
        << sessionLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(output)) << "nothing is written before the dialog is answered";
    // The dialog window takes the keyboard a moment after it is shown.
    xdotool({"sleep", "1.5"});
    // The dialog opens in the document's folder; the name field comes first
    // after the file list, the Save button after the filter.
    xdotool({"key", "--delay", "300", "Tab", "ctrl+a"});
    xdotool({"type", "--delay", "50", "my plot.gcode"});
    xdotool({"key", "--delay", "300", "Tab", "Tab", "space"});

    ASSERT_TRUE(waitFor([] { return sessionLog().contains("G-code saved:"); })) << sessionLog().toStdString();
    ASSERT_TRUE(QFileInfo(output).size() > 0);
    EXPECT_TRUE(readFileBytes(output).contains("G1"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("drawing.gcode"))) << "only the chosen file is written";

    terminate(program);
}

}  // namespace
