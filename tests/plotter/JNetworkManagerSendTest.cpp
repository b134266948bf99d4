/*
 * Writes lines straight into the manager's line gate and checks which ones reach the simulated
 * plotter and which come back as false. The signal spies sit on the manager, so a refusal or a
 * failed write must also surface there as a connection error with its code and detail text.
 */
#include "LinkProbe.h"
#include "LinkManagerFixture.h"

using rv::plotter::JNetworkManager;

using rv::plottersim::SimStatus;

using JNetworkManagerSend = LinkManagerFixture;

TEST_F(JNetworkManagerSend, BusyPlotterTakesOnlyRealTimeCharacters)
{
    SimStatus running;
    running.state = "Run";
    frame(running);
    QSignalSpy dropped(&manager, &JNetworkManager::busyGateDroppedCommand);
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);

    EXPECT_TRUE(LinkProbe::lineGate(manager).write(QStringLiteral("?\n"), 0));
    EXPECT_TRUE(LinkProbe::lineGate(manager).write(QStringLiteral("!\r\n"), 4));
    // The second argument is the command type; a dropped line carries it into both signals, here
    // 3.
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("$h\n"), 3));

    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 3);
    EXPECT_EQ(dropped.at(0).at(1).toString(), "Plotting");
    ASSERT_EQ(occurred.size(), 1);
    EXPECT_EQ(occurred.at(0).at(0).toInt(), 307);
    EXPECT_EQ(occurred.at(0).at(3).toString(), "commandType=3 machineStat=Plotting");

    // The ? line went out before the ! line, so waiting for the later one covers both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simLines().contains("!\r\n"); }, 2000));
    EXPECT_FALSE(simLines().contains("$h\n"));
    EXPECT_TRUE(simLines().contains("?\n"));
}

TEST_F(JNetworkManagerSend, WriteOnALostPortIsASerialError)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    // The port is gone before the link has noticed.
    LinkProbe::usbChannel(manager).close();
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("$H\n"), 3));
    ASSERT_EQ(occurred.size(), 1);
    EXPECT_EQ(occurred.at(0).at(0).toInt(), 303);
    // QIODevice::write returns -1 on failure, and $H plus the newline makes the 3 expected bytes.
    EXPECT_EQ(occurred.at(0).at(3).toString(), "write returned -1, expected 3 bytes");

    // Once the link knows, nothing is written and nothing is reported.
    LinkProbe::cleanUsbDisconnect(manager);
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("$H\n"), 3));
    EXPECT_EQ(occurred.size(), 1);
}
