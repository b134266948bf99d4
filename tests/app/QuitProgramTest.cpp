// The real program quits the ways a user or the session asks it to: File >
// Quit (Ctrl+Q) with nothing to lose, and with unsaved project work, where it
// asks first; the termination signal with unsaved work or the plotter setup
// wizard open, where nobody is there to answer. Each way the process ends
// promptly and the toolsets are written back to disk on the way out.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <functional>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "document/ZipArchiveWriter.h"
#include "rvtest/TestFiles.h"
#include "settings/PlotterVersion.h"
#include "tools/ToolPaths.h"

using namespace rv::test;

namespace {

// A quit that nobody has to answer ends within this even on a loaded machine
// (well under a second on an idle one); one that waits for an answer never does.
constexpr int kQuitDeadlineMs = 20000;

// Where the question's "Quit Without Saving" is from the window's centre.
constexpr int kQuitWithoutSavingDx = 4;
constexpr int kQuitWithoutSavingDy = 48;

// One drawing and no settings, so it opens without a question.
QByteArray oneDrawingBundle()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rv::document::ZipArchiveWriter writer(&buffer);
    EXPECT_TRUE(writer.open());
    EXPECT_TRUE(writer.addDirectory("files/"));
    EXPECT_TRUE(writer.addFile("files/0_drawing.svg", lineDrawing()));
    const QJsonObject snapshot {
        {"zipEntry", "files/0_drawing.svg"}, {"docId", "doc-0"}, {"svgScale", 1.0}, {"originalFilePath", ""}};
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "FileBatch"},
        {"snapshots", QJsonArray {snapshot}}};
    EXPECT_TRUE(writer.addFile("meta.json", QJsonDocument(root).toJson()));
    EXPECT_TRUE(writer.finalize());
    return buffer.data();
}

class QuitProgramTest : public RunningProgramFixture
{
public:
    static QStringList toolsetFiles()
    {
        return QDir(rv::tools::ToolPaths::toolsetFolder()).entryList(QDir::Files);
    }

    void startAndSettle(const QStringList &arguments = {})
    {
        ASSERT_NO_FATAL_FAILURE(startProgram(program, arguments));
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); }))
            << sessionLog().toStdString();
    }

    // A project with a changed setting: the program asks before it drops it.
    void startWithUnsavedWork()
    {
        const QString bundle = folder.filePath("work.rvsp");
        writeFileBytes(bundle, oneDrawingBundle());
        ASSERT_NO_FATAL_FAILURE(startAndSettle({bundle}));
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("Project opened: "); }))
            << sessionLog().toStdString();
        ASSERT_TRUE(pressUntil("ctrl+5", [] { return sessionLog().contains("Main window view: settings"); }));
        // The machine list comes first; the next machine changes the project's settings.
        // On a loaded machine a key can reach the view before it takes keys:
        // the list may have the focus without having moved, or not have it yet.
        const int machine = rv::settings::savedPlotterVersion();
        const auto machineChanged = [&] { return rv::settings::savedPlotterVersion() != machine; };
        bool changed = false;
        for (const QStringList &keys : {QStringList {"Tab", "Down"}, {"Down"}, {"Tab", "Down"}}) {
            xServer.focusWindowOf(m_pid, kWindowTitle);
            xdotool(QStringList {"key", "--delay", "80"} + keys);
            if ((changed = waitFor(machineChanged, 10000)))
                break;
        }
        ASSERT_TRUE(changed) << "the machine list did not move";
    }

    // The wizard holds the main window while it is open.
    void startWithSetupWizard()
    {
        ASSERT_NO_FATAL_FAILURE(startAndSettle());
        ASSERT_FALSE(openSetupWizard().isEmpty()) << "no setup wizard";
    }

    // Whatever toolset files are there after the process ended, it wrote on
    // its way out.
    void forgetSavedToolsets()
    {
        const QDir toolsets(rv::tools::ToolPaths::toolsetFolder());
        for (const QString &name : toolsets.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(toolsets.filePath(name)));
    }

    void expectEndedPromptlyWithToolsetsSaved(const QElapsedTimer &sinceQuit)
    {
        ASSERT_TRUE(program.waitForFinished(kQuitDeadlineMs - int(sinceQuit.elapsed())))
            << "still running " << sinceQuit.elapsed() << " ms after the quit";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(sessionLog().contains("Tool library data saved successfully"))
            << sessionLog().toStdString();
        EXPECT_FALSE(toolsetFiles().isEmpty()) << "no toolset written on the way out";
    }

    void sendSignal(int signalNumber)
    {
        // An ended program has id 0, and kill(0, …) would signal the whole
        // process group: the test runner and its X server with it.
        const qint64 pid = program.processId();
        ASSERT_GT(pid, 0) << "the program ended before the signal";
        ::kill(static_cast<pid_t>(pid), signalNumber);
    }

    QProcess program;
};

TEST_F(QuitProgramTest, CtrlQWithNothingUnsavedEnds)
{
    ASSERT_NO_FATAL_FAILURE(startAndSettle());
    forgetSavedToolsets();
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    xServer.focusWindowOf(m_pid, kWindowTitle);
    xdotool({"key", "ctrl+q"});
    expectEndedPromptlyWithToolsetsSaved(sinceQuit);
    EXPECT_FALSE(sessionLog().contains("Unsaved work question shown"));
}

TEST_F(QuitProgramTest, CtrlQWithUnsavedWorkAsksAndQuitWithoutSavingEnds)
{
    ASSERT_NO_FATAL_FAILURE(startWithUnsavedWork());
    ASSERT_TRUE(pressUntil("ctrl+q", [] { return sessionLog().contains("Unsaved work question shown"); }))
        << sessionLog().toStdString();
    xdotool({"sleep", "1"});
    EXPECT_EQ(program.state(), QProcess::Running) << "the program waits for the answer";

    forgetSavedToolsets();
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    // The question sits in the middle of the window, "Quit Without Saving"
    // just below and right of the centre.
    const QRect window = windowGeometry(windowOf(m_pid));
    clickAt(window.width() / 2 + kQuitWithoutSavingDx, window.height() / 2 + kQuitWithoutSavingDy);
    expectEndedPromptlyWithToolsetsSaved(sinceQuit);
}

TEST_F(QuitProgramTest, TerminationSignalEndsWithoutAskingWhatIsOpen)
{
    struct Case
    {
        const char *name;
        int signalNumber;
        std::function<void(QuitProgramTest &)> open;
    };
    const Case cases[] = {
        {"unsaved work, SIGTERM", SIGTERM, [](QuitProgramTest &t) { t.startWithUnsavedWork(); }},
        {"the setup wizard, SIGTERM", SIGTERM, [](QuitProgramTest &t) { t.startWithSetupWizard(); }},
        {"unsaved work, SIGHUP", SIGHUP, [](QuitProgramTest &t) { t.startWithUnsavedWork(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.open(*this));
        forgetSavedToolsets();
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        sendSignal(c.signalNumber);
        ASSERT_NO_FATAL_FAILURE(expectEndedPromptlyWithToolsetsSaved(sinceQuit));
        EXPECT_FALSE(sessionLog().contains("Unsaved work question shown"));
    }
}

}  // namespace
