#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "app/LinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkTuning.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "settings/JSettings.h"

// The link manager with its USB channel open on end A of a pty pair and the
// simulated controller on end B; showControl on; a fake clock for plot times
// and error windows.
class LinkManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(supportDir.isValid());
        settings.setShowControl(true);
        manager.setSettings(&settings);
        manager.setDiagnostics(&diagnostics);
        LinkProbe::setClock(manager, [this] { return clockMs; });
        // The queries and the watchdog of a newly wired port stay out of
        // these tests, which count what is written.
        rv::plotter::JNetworkManager::Tuning tuning;
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        LinkProbe::setTuning(manager, tuning);
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(LinkProbe::attachUsb(manager, QStringLiteral("SIM-0001"), pty.endA()));
    }

    // Sends one frame and waits until the manager has read it.
    void frame(const rv::plottersim::SimStatus &status)
    {
        sim.setStatus(status);
        QSignalSpy fresh(&manager, &rv::plotter::JNetworkManager::freshStatusReportReceived);
        sim.send(status.frame() + "\r\n");
        ASSERT_TRUE(fresh.wait(2000)) << status.frame().constData();
    }

    QList<QByteArray> simLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : sim.log().data())
            lines.append(line);
        return lines;
    }

    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    rv::settings::JSettings settings;
    qint64 clockMs = 1'000'000;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    rv::plotter::JNetworkManager manager;
};
