// The real program takes what the user does right as its window appears: the
// main window is drawn before its views, and a key pressed the moment it
// shows, with a drawing named on the command line, must neither be lost nor
// lose the drawing. (On this display the press usually lands after the
// window has completed itself, so this does not time a press that finishes it.)
#include <QProcess>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "rvtest/PrivateXServer.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

class StartActionsProgramTest : public RunningProgramFixture
{
};

TEST_F(StartActionsProgramTest, AKeyPressedAsTheWindowAppearsAndTheCommandLineDrawingBothArrive)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, lineDrawing());

    QProcess program;
    startProgram(program, {path});
    // Once, the moment the window shows.
    xServer.focusWindowOf(m_pid, kWindowTitle);
    xdotool({"key", "ctrl+3"});

    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Main window view: tools"); }, 20000))
        << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return sessionLog().contains("Document opened: " + path); }, 20000))
        << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Window complete"); }, 20000))
        << sessionLog().toStdString();
    EXPECT_FALSE(windowOf(m_pid).isEmpty());
}

}  // namespace
