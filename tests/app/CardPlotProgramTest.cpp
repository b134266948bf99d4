// A plot the user starts from the plotter card's file list ("Begin Selected")
// in the main window, with the real link on a pty to the simulated
// controller: how the window tells a plot that stopped part way from one
// that ended as asked, and why one the plotter did not start was not plotted.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "LinkProbe.h"
#include "MainWindowFixture.h"
#include "SimulatedUsbLine.h"
#include "app/LinkDiagnostics.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/LinkTuning.h"
#include "plotter/SdFilesModel.h"
#include "plottersim/BootOutput.h"
#include "plottersim/CardController.h"
#include "plottersim/MachineController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"
#include "settings/JSettings.h"

namespace {

class CardPlotProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::settings::JSettings *settings = context->settings();
        settings->setShowControl(true);
        // The one-time notices of the machine tab would cover the card.
        settings->setShownControlWarning(true);
        settings->setShownFirmwareUpdateNotice(true);
        link.setPlotterConfigManager(context->plotterConfigManager());
        link.setSettings(settings);
        link.setDiagnostics(&diagnostics);
        rv::plotter::JNetworkManager::Tuning tuning;
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        LinkProbe::setTuning(link, tuning);

        ASSERT_NO_FATAL_FAILURE(rv::test::connectToTheSimulatedController(link, pty, sim));

        entryObjects = {.networkManager = &link};
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    void TearDown() override { root.reset(); }

    // The card holds name; the user selects it in the machine card's list
    // and presses Begin Selected, and the plot runs.
    void beginSelected(const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(pressBeginSelected(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile() == name; }, 15000)) << "the plot runs";
    }

    void pressBeginSelected(const QString &name)
    {
        controller.card().storeFile(name, "G0 X1 Y1\nG1 X5 Y5\n");
        controller.cardChanged();
        rv::plotter::sdFilesModel *files = link.filemodel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.canRefresh(); }, 15000));
        link.sdList();
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->findFileByName(name) >= 0; }, 15000));
        files->selectPath(name);
        ASSERT_NO_FATAL_FAILURE(pressOnTheMachineCard(QStringLiteral("beginSelectedButton")));
    }

    void pressOnTheMachineCard(const QString &name)
    {
        ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
        auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
        ASSERT_NO_FATAL_FAILURE(
            click(qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("machineTab")))));
        auto *button = qobject_cast<QQuickItem *>(findNamed(view, name));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return button && button->isVisible() && button->property("available").toBool(); }, 10000))
            << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(click(button));
    }

    QString toastText() const { return evaluate(QStringLiteral("toast.toastText.text")).toString(); }

    bool messageShown() const { return evaluate(QStringLiteral("messageDialog.visible")).toBool(); }

    QTemporaryDir folder;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    rv::plottersim::XModemReceiver receiver {sim};
    rv::plottersim::CardController controller {sim, receiver};
    rv::plottersim::MachineController machine {sim, controller};
    rv::app::LinkDiagnostics diagnostics {folder.filePath(QStringLiteral("support"))};
    rv::plotter::JNetworkManager link;
};

// Half-way through the plot the controller restarts by itself, the user
// cancels it, or it runs to its end. Only the restart stopped the plot with
// nobody asking: the window says so, with the file and how far it got, until
// the user has read it. Neither the user's own cancel nor a finished plot is
// told as an unfinished one.
TEST_F(CardPlotProgramTest, APlotStoppedByARestartOfThePlotterIsSaidNotToHaveFinished)
{
    struct Case
    {
        const char *what;
        std::function<void()> midPlot;
        QString message;  // empty: none
    };
    const Case cases[] = {
        {"the controller restarts", [this] { machine.resetNow(); },
            QStringLiteral("The plotter restarted while plotting restart.gcode, at 50%: the rest of the plot "
                           "was not drawn. Check the sheet before plotting it again.")},
        {"the user cancels",
            [this] { ASSERT_NO_FATAL_FAILURE(pressOnTheMachineCard(QStringLiteral("cancelButton"))); },
            QString()},
        {"the plot runs to its end", [] {}, QString()},
    };
    machine.setRunMs(4000);
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringList {"restart.gcode", "cancel.gcode", "end.gcode"}.at(index++);
        ASSERT_NO_FATAL_FAILURE(beginSelected(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.drawProgress() >= 50; }, 15000));
        ASSERT_NO_FATAL_FAILURE(c.midPlot());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link.machineStat() == QStringLiteral("Idle") && link.currentSdFile().isEmpty(); },
            15000))
            << qPrintable(link.machineStat());
        if (c.message.isEmpty()) {
            QTest::qWait(300);
            EXPECT_FALSE(messageShown()) << qPrintable(evaluate("messageDialog.text").toString());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return messageShown(); }, 5000));
        EXPECT_EQ(evaluate(QStringLiteral("messageDialog.title")).toString(),
            QStringLiteral("Plot Did Not Finish"));
        EXPECT_EQ(evaluate(QStringLiteral("messageDialog.text")).toString(), c.message);
        QMetaObject::invokeMethod(evaluate(QStringLiteral("messageDialog")).value<QObject *>(), "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messageShown(); }, 5000));
    }
}

// The plotter does not start the plot the user begins: it refuses the run,
// or homes first and then can't open the file. The window says why nothing
// was plotted, and that is what it shows last: not the bare report of the
// failed command, nor nothing at all.
TEST_F(CardPlotProgramTest, APlotThePlotterDoesNotStartSaysWhy)
{
    using Homing = rv::plottersim::MachineController::HomingBeforeRun;
    struct Case
    {
        const char *name;
        int refusal;
        Homing homing;
        QString shown;
    };
    const Case cases[] = {
        {"refused.gcode", 60, Homing::Off,
            QStringLiteral("The plotter's SD card is missing or could not be read, so nothing was plotted.")},
        {"unopened.gcode", 0, Homing::CannotOpen,
            QStringLiteral("The plotter homed but could not open unopened.gcode afterwards, so nothing was "
                           "plotted.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        machine.setRunRefusal(c.refusal);
        machine.setHomingBeforeRun(c.homing);
        machine.setHomed(false);
        evaluate(QStringLiteral("toast.toastText.text = ''"));
        QSignalSpy settled(&link, &rv::plotter::JNetworkManager::plotStartSettled);
        ASSERT_NO_FATAL_FAILURE(pressBeginSelected(QString::fromLatin1(c.name)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settled.isEmpty(); }, 15000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return toastText() == c.shown; }, 5000)) << qPrintable(toastText());
        QTest::qWait(300);
        EXPECT_EQ(toastText().toStdString(), c.shown.toStdString()) << "nothing covers it";
        EXPECT_TRUE(link.currentSdFile().isEmpty());
    }
}

// Half-way through the plot the USB cable is pulled; while it is out the
// plotter stops (a power cut), or runs the file to its end, which the card
// marks. Once the cable is back the plotter is idle: only the card can tell
// how the plot ended, and the window says what it tells, or that it could
// not be read or no longer holds the file, rather than letting the plot
// vanish as if it had finished.
TEST_F(CardPlotProgramTest, APlotThatEndedWhileTheLinkWasDownIsToldAsTheCardTellsIt)
{
    enum class Then { Stops, RunsToItsEnd, StopsCardUnreadable, StopsFileDeleted, StopsBannerAfterReturn };
    struct Case
    {
        const char *name;
        Then then;
        QString title;  // empty: no message
        QString message;
    };
    const Case cases[] = {
        {"stopped.gcode", Then::Stops, QStringLiteral("Plot Did Not Finish"),
            QStringLiteral(
                "The link to the plotter went while it was plotting stopped.gcode, at 50%, and the "
                "plotter's card does not mark it as finished: the rest of the plot was not drawn. "
                "Check the sheet before plotting it again.")},
        {"finished.gcode", Then::RunsToItsEnd, QString(), QString()},
        {"unread.gcode", Then::StopsCardUnreadable, QStringLiteral("Plot May Not Have Finished"),
            QStringLiteral("The link to the plotter went while it was plotting unread.gcode, at 50%, and the "
                           "plotter's card could not be read to tell whether it finished. Check the sheet "
                           "before plotting it again.")},
        {"gone.gcode", Then::StopsFileDeleted, QStringLiteral("Plot May Not Have Finished"),
            QStringLiteral(
                "The link to the plotter went while it was plotting gone.gcode, at 50%, and the file "
                "is no longer on the plotter's card to tell whether it finished. Check the sheet "
                "before plotting it again.")},
        // The restart is seen after all: it is told, once.
        {"rebooted.gcode", Then::StopsBannerAfterReturn, QStringLiteral("Plot Did Not Finish"),
            QStringLiteral(
                "The plotter restarted while plotting rebooted.gcode, at 50%: the rest of the plot "
                "was not drawn. Check the sheet before plotting it again.")},
    };
    machine.setRunMs(4000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        ASSERT_NO_FATAL_FAILURE(beginSelected(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.drawProgress() >= 50; }, 15000));
        LinkProbe::onUsbPortRemoved(link, pty.endA());
        ASSERT_EQ(link.machineStat(), QStringLiteral("Unknown"));
        if (c.then != Then::RunsToItsEnd)
            machine.resetNow();
        // Out of sight, the plot ends either way.
        const QString marked = QString(QChar(0x2713)) + name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return c.then == Then::RunsToItsEnd ? controller.card().contains(marked)
                                                    : sim.status().state == "Idle";
            },
            15000));
        QTest::qWait(1000);
        controller.setListingRefused(c.then == Then::StopsCardUnreadable);
        if (c.then == Then::StopsFileDeleted) {
            controller.card().remove(name);
            controller.cardChanged();
        }

        ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
        LinkProbe::detectedFirmware(link).set(
            QStringLiteral("v2.11.5"), rv::plotter::DetectedFirmware::OverUsb);
        QByteArray back = sim.status().frame() + "\r\n";
        if (c.then == Then::StopsBannerAfterReturn)
            back += rv::plottersim::boot::bannerLine();
        sim.send(back);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link.machineStat() == QStringLiteral("Idle") && link.currentSdFile().isEmpty(); },
            15000));
        if (!c.title.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return messageShown(); }, 15000));
            EXPECT_EQ(evaluate(QStringLiteral("messageDialog.title")).toString(), c.title);
            EXPECT_EQ(evaluate(QStringLiteral("messageDialog.text")).toString(), c.message);
            QMetaObject::invokeMethod(evaluate(QStringLiteral("messageDialog")).value<QObject *>(), "close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !messageShown(); }, 5000));
        }
        QTest::qWait(2000);
        EXPECT_FALSE(messageShown()) << qPrintable(evaluate("messageDialog.text").toString());
        controller.setListingRefused(false);
    }
}

}  // namespace
