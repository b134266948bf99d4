#pragma once

// The program tests' USB line from the real link to the simulated
// controller, as a plotter plugged in and answering makes it.

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"

namespace rv::test {

// Opens the line, names the firmware, and returns once the link has taken
// the controller's first status report and may list the card.
inline void connectToTheSimulatedController(
    rv::plotter::JNetworkManager &link, rv::plottersim::PtyPair &pty, rv::plottersim::SerialSim &sim)
{
    ASSERT_TRUE(pty.start());
    ASSERT_TRUE(sim.open(pty.endB()));
    ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
    LinkProbe::detectedFirmware(link).set(QStringLiteral("v2.11.5"), rv::plotter::DetectedFirmware::OverUsb);
    QSignalSpy fresh(&link, &rv::plotter::JNetworkManager::freshStatusReportReceived);
    sim.setStatus({});
    sim.send(rv::plottersim::SimStatus().frame() + "\r\n");
    ASSERT_TRUE(fresh.wait(2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canRefresh(); }, 15000));
}

}  // namespace rv::test
