/*
 * Sets up a link manager that talks over a pty pair to a simulated controller, and a queue that
 * uses this manager. SetUp opens the line, attaches the manager, sends a first status and waits
 * for the card listing before it makes the queue. A test then calls initialize itself, drives the
 * link with frame and reads the controller's log to see what was sent.
 */
#pragma once

// The queue beside the real link manager, whose USB line runs over a pty pair
// to the simulated controller and its card.
#include <QSignalSpy>
#include <QTest>

#include "LinkProbe.h"
#include "QueueFixture.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/LinkTuning.h"
#include "plottersim/CardController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"
#include "settings/JSettings.h"

namespace rv::test {

class QueueLink : public QueueFixture
{
protected:
    void SetUp() override
    {
        settings.setShowControl(true);
        manager.setSettings(&settings);
        // Only the frames the test sends; no queries of the link's own.
        rv::plotter::JNetworkManager::Tuning tuning;
        // Ten minutes is longer than the waits in this fixture, so the link's own queries stay out
        // of the log. The tuning must be set before the line is attached.
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        LinkProbe::setTuning(manager, tuning);
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(LinkProbe::attachUsb(manager, QStringLiteral("SIM-0001"), pty.endA()));
        // Set directly, because the query that would find the firmware is put off.
        LinkProbe::detectedFirmware(manager).set(
            QStringLiteral("v2.11.5"), rv::plotter::DetectedFirmware::OverUsb);
        frame({});
        // The card listing that the link's arrival started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canRefresh(); }, 15000));
        queue = makeQueue();
        queue->setNetworkManager(&manager);
    }

    void frame(const plottersim::SimStatus &status)
    {
        sim.setStatus(status);
        // The spy is created before sending, so a report that arrives quickly is not missed.
        // Waiting for it means the manager has taken in the status when frame returns.
        QSignalSpy fresh(&manager, &rv::plotter::JNetworkManager::freshStatusReportReceived);
        sim.send(status.frame() + "\r\n");
        ASSERT_TRUE(fresh.wait(2000)) << status.frame().constData();
    }

    static plottersim::SimStatus running(const QByteArray &file)
    {
        plottersim::SimStatus status;
        status.state = "Run";
        status.sdPercent = "12.5";
        status.sdFile = file;
        return status;
    }

    static plottersim::SimStatus inAlarm()
    {
        plottersim::SimStatus status;
        status.state = "Alarm";
        return status;
    }

    // How often the controller received this line.
    int linesSent(const QByteArray &line) const
    {
        int count = 0;
        for (const QByteArray &sent : sim.log().data())
            count += sent.trimmed() == line ? 1 : 0;
        // Only whole lines count, compared after trimming the line end; a longer line that merely
        // contains the text does not.
        return count;
    }

    bool runSent(const QByteArray &file) const
    {
        for (const QByteArray &line : sim.log().data()) {
            // The name must match exactly as sent, including a leading slash if there is one.
            if (line.trimmed() == "$SD/Run=" + file)
                return true;
        }
        return false;
    }

    rv::settings::JSettings settings;
    plottersim::PtyPair pty;
    plottersim::SerialSim sim;
    plottersim::XModemReceiver receiver {sim};
    plottersim::CardController controller {sim, receiver};
    rv::plotter::JNetworkManager manager;
    // Declared last and so destroyed first, while the manager it points to still exists; the
    // manager in turn goes before the simulator and the pty.
    std::unique_ptr<queue::RvVantorJobQueue> queue;
};

}  // namespace rv::test
