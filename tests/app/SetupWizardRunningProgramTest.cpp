// The plotter setup wizard in the real program on a desktop with a window
// manager, which frames and maps its windows itself: opened from the
// Plotter menu with the keyboard, it shows its first page, start after start,
// on the screen itself: what lies at its place is read, not its own pixels.
#include <QImage>
#include <QProcess>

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
        // The menu's key, then its first entry, "Set Up Your Plotter...";
        // a menu left open by an attempt that came too early is closed first.
        QString wizard;
        for (int attempt = 0; attempt < 5 && wizard.isEmpty(); ++attempt) {
            xServer.focusWindowOf(m_pid, kWindowTitle);
            xdotool({"key", "--delay", "400", "Escape", "alt+p", "Down", "Return"});
            waitFor(
                [&] {
                    return !(wizard = xServer.windowOf(m_pid, QStringLiteral("^Set Up Your Plotter")))
                                .isEmpty();
                },
                6000);
        }
        ASSERT_FALSE(wizard.isEmpty()) << sessionLog().toStdString();
        double share = 0.0;
        EXPECT_TRUE(
            waitFor([&] { return (share = paintedShare(xServer.grabScreenAt(wizard))) > 0.5; }, 15000))
            << "painted share " << share;
        terminate(program);
    }
}

}  // namespace
