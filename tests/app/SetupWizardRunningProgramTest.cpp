// The real program on a desktop with a window manager, which frames and maps
// its windows itself. The plotter setup wizard, opened from the Plotter menu
// with the keyboard, shows its first page, start after start, on the screen
// itself: what lies at its place is read, not its own pixels. The menu bar
// opens a menu on the first click, also after Escape closed one under the
// pointer.
#include <QImage>
#include <QProcess>
#include <QThread>

#include "RunningProgramFixture.h"

using namespace rv::test;

namespace {

class SetupWizardRunningProgramTest : public RunningProgramFixture
{
protected:
    void SetUp() override
    {
        RunningProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        windowManager.setProcessEnvironment(xServer.environment());
        windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager.waitForStarted(10000)) << "openbox is part of the test set-up";
        // Managing once it has announced itself on the root window.
        ASSERT_TRUE(
            waitFor([&] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"); }, 20000));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
            terminate(program);
        windowManager.terminate();
        windowManager.waitForFinished(10000);
    }

    QString rootProperty(const char *name) const
    {
        QProcess xprop;
        xprop.setProcessEnvironment(xServer.environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
        xprop.waitForFinished(10000);
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    }

    // The share of the window's pixels that are not black.
    static double paintedShare(const QImage &image)
    {
        qint64 painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                painted += (row[x] & 0xffffff) != 0;
        }
        return image.isNull() ? 0.0 : double(painted) / (double(image.width()) * image.height());
    }

    QProcess windowManager;
    QProcess program;
};

TEST_F(SetupWizardRunningProgramTest, TheWizardPaintsUnderAWindowManager)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(startProgram(program, {}));
        const QString wizard = openSetupWizard();
        ASSERT_FALSE(wizard.isEmpty()) << sessionLog().toStdString();
        double share = 0.0;
        EXPECT_TRUE(
            waitFor([&] { return (share = paintedShare(xServer.grabScreenAt(wizard))) > 0.5; }, 15000))
            << "painted share " << share;
        terminate(program);
    }
}

TEST_F(SetupWizardRunningProgramTest, AClickOnAMenuTitleOpensItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(program, {}));
    const QString window = xServer.focusWindowOf(m_pid, kWindowTitle);
    // The view tabs below the File title, which its open menu covers: the
    // views below them still change while they are made after the first frame.
    const QRect menuArea(0, 44, 300, 30);
    const auto shown = [&] { return xServer.grabScreenAt(window).copy(menuArea); };
    // The closed look, once the window is complete and has settled: until
    // then the window may show its bare background for longer than a second.
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Window complete"); }, 30000))
        << sessionLog().toStdString();
    QImage closed;
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage before = shown();
            QThread::msleep(1000);
            return !before.isNull() && (closed = shown()) == before;
        },
        30000));
    const auto menuOpen = [&] { return shown() != closed; };
    const QPoint fileTitle(24, 18);

    // The first click comes once the window takes input.
    ASSERT_TRUE(clickUntil(fileTitle.x(), fileTitle.y(), menuOpen));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Escape with the pointer still on the title, then one click.
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitFor([&] { return !menuOpen(); }, 6000));
        clickAt(fileTitle.x(), fileTitle.y());
        EXPECT_TRUE(waitFor(menuOpen, 6000)) << "one click after Escape opens the menu";
        // A click on the open menu's title closes it, the next opens it.
        clickAt(fileTitle.x(), fileTitle.y());
        EXPECT_TRUE(waitFor([&] { return !menuOpen(); }, 6000));
        clickAt(fileTitle.x(), fileTitle.y());
        EXPECT_TRUE(waitFor(menuOpen, 6000));
    }
    xdotool({"key", "Escape"});
    terminate(program);
}

}  // namespace
