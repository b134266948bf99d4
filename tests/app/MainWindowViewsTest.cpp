// Drives the real program's main window on a private X server with xdotool,
// as a user would: tabs, view shortcuts, the settings panel's controls from
// the keyboard, and the factory reset with its relaunch.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <functional>

#include "rvtest/PrivateXServer.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "tools/RvTool.h"
#include "tools/ToolPaths.h"

using namespace rv::test;

namespace {

const QString kMainWindowViewsAppExecutable = QStringLiteral(RV_APP_EXECUTABLE);
const QString kWindowTitle = QStringLiteral("^Rivvel Vantor$");

// The tab bar's geometry in the window: fixed-width tabs in list order below
// the menu bar.
constexpr int kTabWidth = 104;
constexpr int kTabCentreY = 62;

struct Switch
{
    const char *name;
    std::function<bool(const rv::settings::JSettings &)> read;
};

// The settings panel's switches in their keyboard order (public build).
const std::array<Switch, 9> kSwitches {{
    {"unitsInMM", [](const rv::settings::JSettings &s) { return s.unitsInMM(); }},
    {"autoAssignOnToolsetChange",
        [](const rv::settings::JSettings &s) { return s.autoAssignOnToolsetChange(); }},
    {"showControl", [](const rv::settings::JSettings &s) { return s.showControl(); }},
    {"autoConnectUsb", [](const rv::settings::JSettings &s) { return s.autoConnectUsb(); }},
    {"verifyUploadChecksum", [](const rv::settings::JSettings &s) { return s.verifyUploadChecksum(); }},
    {"autoRecoverUnresponsiveMachine",
        [](const rv::settings::JSettings &s) { return s.autoRecoverUnresponsiveMachine(); }},
    {"queuePregenerate", [](const rv::settings::JSettings &s) { return s.queuePregenerate(); }},
    {"vantorQueueAutoStartPlot",
        [](const rv::settings::JSettings &s) { return s.vantorQueueAutoStartPlot(); }},
    {"includeSupportInfo", [](const rv::settings::JSettings &s) { return s.includeSupportInfo(); }},
}};

class MainWindowViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (xServer.display().isEmpty())
            GTEST_SKIP() << "Xvfb could not be started";
        // This process reads the program's INI store through the same class.
        qputenv("RV_SETTINGS_INIFORMAT", "1");
    }

    void startProgram(QProcess &process)
    {
        QProcessEnvironment env = xServer.environment();
        env.insert(QStringLiteral("RV_SETTINGS_INIFORMAT"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kMainWindowViewsAppExecutable, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        m_pid = process.processId();
        ASSERT_TRUE(waitFor([&] { return !windowOf(m_pid).isEmpty(); })) << "no main window appeared";
        // The start-up report comes first; the preview's first upload follows
        // the window's first frame, after which its controls take input.
        ASSERT_TRUE(waitFor([] {
            const QString log = sessionLog();
            const qsizetype started = log.lastIndexOf(QStringLiteral("  Machine: "));
            return started >= 0 && log.indexOf(QStringLiteral("preview: uploaded"), started) > 0;
        })) << "the window never showed its first frame";
        focusWindow();
    }

    void focusWindow() { m_window = xServer.focusWindowOf(m_pid, kWindowTitle); }

    QString xdotool(const QStringList &arguments) const { return xServer.xdotool(arguments); }

    QString windowOf(qint64 pid) const { return xServer.windowOf(pid, kWindowTitle); }

    qint64 otherProgramPid(qint64 oldPid) const
    {
        for (const QString &window : xServer.windowsNamed(kWindowTitle)) {
            const qint64 pid = xdotool({"getwindowpid", window}).toLongLong();
            if (pid > 0 && pid != oldPid)
                return pid;
        }
        return 0;
    }

    void keys(const QStringList &sequence) const
    {
        QStringList arguments {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        arguments.append(sequence);
        xdotool(arguments);
    }

    void clickTab(int position) const
    {
        xdotool({"mousemove", "--window", m_window, QString::number(position * kTabWidth + kTabWidth / 2),
            QString::number(kTabCentreY), "click", "1"});
    }

    // The view the main window last logged as shown.
    static QString lastView()
    {
        const QString log = sessionLog();
        const QString marker = QStringLiteral("Main window view: ");
        const qsizetype at = log.lastIndexOf(marker);
        if (at < 0)
            return QStringLiteral("prepare");
        return log.mid(at + marker.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    static bool viewBecomes(const QString &view)
    {
        return waitFor([&] { return lastView() == view; }, 10000);
    }

    // On a heavily loaded machine the first key can reach a freshly shown
    // window before it takes keys; pressing again is what a user would do.
    bool shortcutShows(const QString &shortcut, const QString &view)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Focus can move while other programs start on the shared display.
            focusWindow();
            keys({shortcut});
            if (viewBecomes(view))
                return true;
        }
        return false;
    }

    PrivateXServer xServer;
    qint64 m_pid = 0;
    QString m_window;
};

TEST_F(MainWindowViewsTest, EveryViewIsReachedByItsTabAndByItsShortcut)
{
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startProgram(app));

    // Prepare, Text, Tools, Settings: Control is hidden until the settings show it.
    clickTab(1);
    EXPECT_TRUE(viewBecomes(QStringLiteral("text")));
    clickTab(2);
    EXPECT_TRUE(viewBecomes(QStringLiteral("tools")));
    clickTab(3);
    EXPECT_TRUE(viewBecomes(QStringLiteral("settings")));
    clickTab(0);
    EXPECT_TRUE(viewBecomes(QStringLiteral("prepare")));

    keys({"ctrl+3"});
    EXPECT_TRUE(viewBecomes(QStringLiteral("tools")));
    keys({"ctrl+2"});
    EXPECT_TRUE(viewBecomes(QStringLiteral("text")));
    keys({"ctrl+5"});
    EXPECT_TRUE(viewBecomes(QStringLiteral("settings")));
    keys({"ctrl+4", "ctrl+alt+1"});
    keys({"ctrl+1"});
    EXPECT_TRUE(viewBecomes(QStringLiteral("prepare")));
    const QString log = sessionLog();
    EXPECT_FALSE(log.contains(QStringLiteral("Main window view: control")));
    // The hidden view's shortcut did nothing: settings was followed by prepare.
    EXPECT_TRUE(log.contains(QStringLiteral("Main window view: settings\n"))
        && log.indexOf(
               QStringLiteral("Main window view: prepare"), log.lastIndexOf(QStringLiteral("view: settings")))
            > 0);
    terminate(app);
}

// The first run changes the machine; the second changes every other control
// of the settings panel, which the store holds after quitting.
TEST_F(MainWindowViewsTest, EverySettingsControlIsStoredForTheNextRun)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startProgram(first));
    ASSERT_TRUE(shortcutShows(QStringLiteral("ctrl+5"), QStringLiteral("settings")));
    keys({"Tab", "Down"});
    EXPECT_TRUE(waitFor([] { return rv::settings::savedPlotterVersion() == 2; }, 10000))
        << "the second machine of the list, the Canvero 2436";
    terminate(first);

    std::array<bool, kSwitches.size()> before {};
    {
        const rv::settings::JSettings stored;
        for (size_t i = 0; i < kSwitches.size(); ++i)
            before[i] = kSwitches[i].read(stored);
    }

    // Seen on an earlier run: turning machine control on asks nothing.
    rv::settings::JSettings().setShownControlWarning(true);

    QProcess second;
    ASSERT_NO_FATAL_FAILURE(startProgram(second));
    ASSERT_TRUE(shortcutShows(QStringLiteral("ctrl+5"), QStringLiteral("settings")));
    // Machine, units, reload presets, auto-assign, 72-DPI correction, machine
    // control, USB, checksum, recovery, transport, pre-generation, auto start,
    // support bundle, support info.
    keys({"Tab", "Tab", "space", "Tab", "Tab", "space", "Tab", "Down", "Tab", "space", "Tab", "space", "Tab",
        "space", "Tab", "space", "Tab", "Down", "Tab", "space", "Tab", "space", "Tab", "Tab", "space"});
    // The program writes its store soon after a change; the last switch shows
    // that every key was handled.
    const Switch &last = kSwitches.back();
    EXPECT_TRUE(waitFor([&] { return last.read(rv::settings::JSettings()) != before.back(); }, 10000));
    terminate(second);

    const rv::settings::JSettings stored;
    for (size_t i = 0; i < kSwitches.size(); ++i)
        EXPECT_EQ(kSwitches[i].read(stored), !before[i]) << kSwitches[i].name;
    EXPECT_EQ(stored.illustratorDpiMode(), 1);
    EXPECT_EQ(stored.preferredUploadTransport(), 1);
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 2);
}

TEST_F(MainWindowViewsTest, FactoryResetRemovesUserToolsAndRelaunches)
{
    ASSERT_TRUE(QDir().mkpath(rv::tools::ToolPaths::toolFolder()));
    rv::tools::RvTool tool;
    tool.setName(QStringLiteral("Old Pen"));
    const QString toolFile = tool.fileName();
    {
        QFile file(toolFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tool.toJsonString().toUtf8());
    }

    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startProgram(app));
    const qint64 oldPid = app.processId();
    ASSERT_TRUE(shortcutShows(QStringLiteral("ctrl+5"), QStringLiteral("settings")));
    // To "FACTORY RESET" (the seventeenth control) and open it.
    QStringList toReset;
    for (int i = 0; i < 17; ++i)
        toReset << QStringLiteral("Tab");
    toReset << QStringLiteral("space");
    keys(toReset);
    // The open dialog holds the keyboard with no button chosen: Cancel, then
    // the confirmation.
    QThread::msleep(1500);
    keys({"Tab", "Tab", "space"});

    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(toolFile));

    qint64 newPid = 0;
    ASSERT_TRUE(waitFor([&] { return (newPid = otherProgramPid(oldPid)) > 0; }))
        << "the program started again; session log:\n"
        << sessionLog().toStdString();
    ::kill(static_cast<pid_t>(newPid), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(newPid)); }));
}

}  // namespace
