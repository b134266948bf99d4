/*
 * Drives a real JUSBChannel on one end of a pty pair against a simulated controller on the other,
 * and checks opening, closing, reading, writing and the timed reset actions. The fixture hands
 * over the channel already open as SIM-0001, so a test that needs a closed port closes it first.
 * Signals arrive through the event loop: a test waits for what must come, then waits on for a
 * fixed time to show that nothing more does.
 */
#include <QElapsedTimer>
#include <QSignalSpy>

#include <QThread>

#include "UsbLinkFixture.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::JUSBChannel;

using JUSBChannelTest = UsbLinkFixture;

TEST_F(JUSBChannelTest, OpensAt115200EightNoneOne)
{
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(channel.serialId(), QStringLiteral("SIM-0001"));
    EXPECT_EQ(channel.portName(), pty.endA());
    EXPECT_EQ(channel.port().baudRate(), 115200);
    EXPECT_EQ(channel.port().dataBits(), QSerialPort::Data8);
    EXPECT_EQ(channel.port().parity(), QSerialPort::NoParity);
    EXPECT_EQ(channel.port().stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(channel.port().flowControl(), QSerialPort::NoFlowControl);
}

TEST_F(JUSBChannelTest, ReopeningAnOpenPortSkipsTheSettleButRewiresOnce)
{
    QElapsedTimer clock;
    clock.start();
    // A settle takes at least 50 ms per attempt, so staying under 50 ms shows that none ran.
    EXPECT_TRUE(channel.open(QStringLiteral("SIM-0002"), pty.endA()));
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_EQ(channel.serialId(), QStringLiteral("SIM-0002"));

    QSignalSpy data(&channel, &JUSBChannel::dataReceived);
    QSignalSpy lines(&channel, &JUSBChannel::lineReceived);
    sim.send("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.isEmpty(); }));
    // A doubled connection would report the same bytes again; the extra 100 ms give such a repeat
    // time to show.
    QTest::qWait(100);
    EXPECT_EQ(data.size(), 1);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0][0].toByteArray(), data[0][0].toByteArray());
}

TEST_F(JUSBChannelTest, FailedOpenSleepsPerAttemptAndStaysWiredForReopen)
{
    rv::plottersim::PtyPair later;
    JUSBChannel other;
    QElapsedTimer clock;
    clock.start();
    // The pair has not been started, so there is no device to open yet and all three attempts
    // fail.
    EXPECT_FALSE(other.open(QStringLiteral("SIM-0003"), later.endA()));
    EXPECT_GE(clock.elapsed(), 150) << "three attempts, three settles";

    ASSERT_TRUE(later.start());
    rv::plottersim::SerialSim lateSim;
    ASSERT_TRUE(lateSim.open(later.endB()));
    clock.restart();
    // reopen() takes no arguments: it relies on the serial id and port kept from the failed
    // open().
    EXPECT_TRUE(other.reopen());
    EXPECT_GE(clock.elapsed(), 50) << "a first attempt that succeeds still settles";
    QSignalSpy lines(&other, &JUSBChannel::lineReceived);
    lateSim.send("ok\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines.isEmpty(); }));
    EXPECT_EQ(lines[0][0].toByteArray(), QByteArray("ok\n"));
}

TEST_F(JUSBChannelTest, NothingIsEmittedAfterClose)
{
    QSignalSpy data(&channel, &JUSBChannel::dataReceived);
    channel.close();
    EXPECT_FALSE(channel.isOpen());
    sim.send("ok\n");
    QTest::qWait(200);
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(JUSBChannelTest, WritesTextBytesAndTheCancelByte)
{
    // Text goes out as UTF-8: four bytes for "G0 X", two for the accented letter and one for the
    // newline make 7.
    EXPECT_EQ(channel.write(QStringLiteral("G0 X\u00e9\n")), 7);
    channel.writeBinary("$I\n");
    EXPECT_EQ(channel.writeCancel(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.log().entries().size() == 3; }));
    EXPECT_EQ(sim.log().data(), QList<QByteArray>({"G0 X\xc3\xa9\n", "$I\n", "\x18"}));
}

TEST_F(JUSBChannelTest, WritesToAClosedPortFailWithTheirLogLines)
{
    channel.close();
    rv::test::MessageCapture capture;
    // The cancel write comes first because the silence check reads the whole capture, which the
    // two later writes fill.
    EXPECT_EQ(channel.writeCancel(), -1);
    EXPECT_TRUE(capture.messages().isEmpty()) << "the cancel write logs nothing";
    EXPECT_EQ(channel.write(QStringLiteral("?\n")), -1);
    channel.writeBinary("?\n");
    EXPECT_TRUE(capture.contains(QtWarningMsg, QStringLiteral("port not writable")));
    EXPECT_TRUE(capture.contains(QtWarningMsg, QStringLiteral("port not writable (binary write)")));
}

TEST_F(JUSBChannelTest, PurgeDiscardsWhatTheDeviceStillHolds)
{
    QSignalSpy data(&channel, &JUSBChannel::dataReceived);
    sim.send("stale boot noise\n");
    // Let socat move the bytes into end A's input queue without reading them here.
    QThread::msleep(200);
    // The sleep runs no event loop, so the channel has not read the stale bytes; a qWait there
    // would emit them before the purge.
    EXPECT_TRUE(channel.purge());
    sim.send("ok\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.isEmpty(); }));
    QTest::qWait(100);
    QByteArray received;
    for (const QList<QVariant> &chunk : data)
        received += chunk[0].toByteArray();
    EXPECT_EQ(received, QByteArray("ok\n"));
}

TEST_F(JUSBChannelTest, ResetPulseLastsItsLengthThenCallsDone)
{
    // A pty has no modem lines: only the timing can be seen here.
    channel.setResetPulseMs(300);
    QElapsedTimer clock;
    qint64 doneAt = -1;
    clock.start();
    channel.pulseReset([&] { doneAt = clock.elapsed(); });
    // Calling an empty std::function throws, so the channel has to test it first; this second
    // pulse must not lose the first one's callback either.
    channel.pulseReset({});  // an empty done is allowed
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneAt >= 0; }));
    EXPECT_GE(doneAt, 280);
    EXPECT_LT(doneAt, 1000);
}

TEST_F(JUSBChannelTest, ResetPulseOfADestroyedChannelNeverCallsDone)
{
    bool called = false;
    {
        JUSBChannel shortLived;
        shortLived.setResetPulseMs(50);
        shortLived.pulseReset([&] { called = true; });
    }
    QTest::qWait(150);
    EXPECT_FALSE(called);
}

TEST_F(JUSBChannelTest, TouchAt1200BaudClosesThePortASecondLater)
{
    channel.touch1200Baud(false);
    EXPECT_TRUE(channel.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !channel.isOpen(); }, 3000));

    ASSERT_TRUE(channel.open(QStringLiteral("SIM-0001"), pty.endA()));
    channel.touch1200Baud(true);
    EXPECT_FALSE(channel.isOpen()) << "released at once";
    ASSERT_TRUE(channel.open(QStringLiteral("SIM-0001"), pty.endA()));
    // The wait outlasts the one-second delay. Serial id and port name are the same as before the
    // touch, so they can't tell the reopened port from the old one.
    QTest::qWait(1300);
    EXPECT_TRUE(channel.isOpen()) << "the delayed close leaves a port opened after the touch alone";
}
