#pragma once

// The real program on a private X server, started with the INI settings
// store this test process reads too, driven with xdotool as a user would.
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <functional>

#include "rvtest/PrivateXServer.h"
#include "settings/JSettings.h"

class RunningProgramFixture : public testing::Test
{
protected:
    // The main window is named after its open document, if any.
    static inline const QString kWindowTitle = QStringLiteral("^(.+ — )?Rivvel Vantor$");

    void SetUp() override
    {
        if (xServer.display().isEmpty())
            GTEST_SKIP() << "Xvfb could not be started";
        ASSERT_TRUE(folder.isValid());
        // The program's folders are the real ones: an in-process window test
        // of the same executable may have left the test folders switched on.
        QStandardPaths::setTestModeEnabled(false);
        qputenv("RV_SETTINGS_INIFORMAT", "1");
        // The one-time notices of machine control count as seen: a program
        // that starts with control on would otherwise open one over the window.
        rv::settings::JSettings seen;
        seen.setShownFirmwareUpdateNotice(true);
        seen.setShownControlWarning(true);
    }

    QString xdotool(const QStringList &arguments) const { return xServer.xdotool(arguments); }

    QString windowOf(qint64 pid) const { return xServer.windowOf(pid, kWindowTitle); }

    // A left click at a point of the program's window.
    void clickAt(int x, int y)
    {
        const QString window = xServer.focusWindowOf(m_pid, kWindowTitle);
        xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    }

    // A window's rectangle on the X screen.
    QRect windowGeometry(const QString &window) const
    {
        QRect rect;
        for (const QString &line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const QStringList keyValue = line.split('=');
            if (keyValue.size() != 2)
                continue;
            const int value = keyValue[1].trimmed().toInt();
            if (keyValue[0] == "X")
                rect.moveLeft(value);
            else if (keyValue[0] == "Y")
                rect.moveTop(value);
            else if (keyValue[0] == "WIDTH")
                rect.setWidth(value);
            else if (keyValue[0] == "HEIGHT")
                rect.setHeight(value);
        }
        return rect;
    }

    void startProgram(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = xServer.environment();
        env.insert(QStringLiteral("RV_SETTINGS_INIFORMAT"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program shares ctest's output pipe: if this test process dies
        // without tearing down, the program must go too, or ctest waits on
        // the pipe until its time-out.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start(QStringLiteral(RV_APP_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        m_pid = process.processId();
        ASSERT_TRUE(rv::test::waitFor([&] { return !windowOf(m_pid).isEmpty(); })) << "no main window";
    }

    // Clicks a point of the window until the program reacts: on a loaded
    // machine the first click can come before what is under it is enabled.
    bool clickUntil(int x, int y, const std::function<bool()> &reacted)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            clickAt(x, y);
            if (rv::test::waitFor(reacted, 6000))
                return true;
        }
        return false;
    }

    // Presses a key combination until the program reacts: on a loaded
    // machine the first press can reach the window before it takes keys.
    bool pressUntil(const QString &combination, const std::function<bool()> &reacted)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            xServer.focusWindowOf(m_pid, kWindowTitle);
            xdotool({"key", "--delay", "80", combination});
            if (rv::test::waitFor(reacted, 6000))
                return true;
        }
        return false;
    }

    // Plotter > Set Up Your Plotter... from the keyboard: the menu's key,
    // then its first entry; a menu left open by an attempt that came too
    // early is closed first. Keys, not clicks: a click meant for the menu
    // that comes before it opens lands on the window under it. Returns the
    // wizard's window, a window of its own; empty when it never showed.
    QString openSetupWizard()
    {
        QString wizard;
        for (int attempt = 0; attempt < 5 && wizard.isEmpty(); ++attempt) {
            xServer.focusWindowOf(m_pid, kWindowTitle);
            xdotool({"key", "--delay", "400", "Escape", "alt+p", "Down", "Return"});
            rv::test::waitFor(
                [&] {
                    return !(wizard = xServer.windowOf(m_pid, QStringLiteral("^Set Up Your Plotter")))
                                .isEmpty();
                },
                6000);
        }
        return wizard;
    }

    // Saves the open document's G-code through File > Save G-code... under
    // that name in the document's folder (the fixture's folder), as a user would fill the dialog,
    // and waits for the session log's line about the save.
    void saveGCodeThroughDialog(const QString &outputName)
    {
        ASSERT_TRUE(pressUntil("ctrl+Return", [] {
            return rv::test::sessionLog().contains("G-code save dialog shown");
        })) << rv::test::sessionLog().toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(outputName)))
            << "nothing is written before the dialog is answered";
        ASSERT_NO_FATAL_FAILURE(typeSaveDialogName(outputName));
        // The Save button comes after the filter.
        xdotool({"key", "--delay", "300", "Tab", "Tab", "space"});
        ASSERT_TRUE(rv::test::waitFor([] { return rv::test::sessionLog().contains("G-code saved:"); }))
            << rv::test::sessionLog().toStdString();
    }

    // Types a name into the save dialog that has just been shown. The dialog
    // gives its name field the keyboard a moment after it is shown (later on
    // a loaded machine) and says where the keyboard is; Tab is pressed only
    // while the log says the field doesn't have it.
    void typeSaveDialogName(const QString &name)
    {
        const auto nameFieldHasKeyboard = [] {
            const QString log = rv::test::sessionLog();
            const qsizetype shown = log.lastIndexOf(QStringLiteral(" dialog shown"));
            const qsizetype has
                = log.lastIndexOf(QStringLiteral("Save dialog: the name field has the keyboard"));
            const qsizetype lost
                = log.lastIndexOf(QStringLiteral("Save dialog: the name field lost the keyboard"));
            return has > shown && has > lost;
        };
        bool focused = rv::test::waitFor(nameFieldHasKeyboard, 10000);
        for (int attempt = 0; attempt < 12 && !focused; ++attempt) {
            xdotool({"key", "Tab"});
            focused = rv::test::waitFor(nameFieldHasKeyboard, 3000);
        }
        ASSERT_TRUE(focused) << rv::test::sessionLog().toStdString();
        xdotool({"key", "--delay", "300", "ctrl+a"});
        xdotool({"type", "--delay", "50", name});
    }

    rv::test::PrivateXServer xServer;
    QTemporaryDir folder;
    qint64 m_pid = 0;
};
