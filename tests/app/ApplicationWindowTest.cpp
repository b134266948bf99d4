// Starts the real executable on the test command's X display, waits for its
// main window and asks it to quit the way a desktop session would.
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool windowIsMapped(const QString &title)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000))
        return false;
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput())
        .contains(QStringLiteral("\"%1\"").arg(title));
}

}  // namespace

TEST(ApplicationWindow, OpensTheMainWindowAndQuitsCleanly)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display that the test command provides";

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    // Under the sanitizer build the leak checker would report the one-off
    // allocations of fontconfig and the GL driver, which are not ours.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(RV_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    bool shown = false;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && app.state() == QProcess::Running) {
        if ((shown = windowIsMapped(QStringLiteral("Rivvel Vantor"))))
            break;
        QThread::msleep(200);
    }
    EXPECT_TRUE(shown) << "no window titled \"Rivvel Vantor\" appeared";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
