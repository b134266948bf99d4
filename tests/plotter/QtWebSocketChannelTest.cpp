/*
 * Runs the Qt WebSocket channel against a simulated server on a loopback address and checks its
 * signals, its sending and its errors. Both ends live in the test's thread, so nothing moves
 * between them except while qWaitFor runs the event loop. The spies collect over a whole test,
 * which is why the expected counts grow from step to step.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "plotter/ConnectionError.h"
#include "plotter/QtWebSocketChannel.h"
#include "plottersim/WebSocketSim.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::IWebSocketChannel;
using rv::plotter::QtWebSocketChannel;

TEST(QtWebSocketChannel, ReceivesThePageIdAndFramesThenClosesNormally)
{
    rv::plottersim::WebSocketSim sim;
    ASSERT_TRUE(sim.listen(QHostAddress(QStringLiteral("127.0.0.3"))));
    sim.script().when(QStringLiteral("^\\?$"), {QStringLiteral("<Idle|MPos:0.000,0.000,0.000|FS:0,0>")});

    QtWebSocketChannel channel;
    // The calls go through the interface, so the test covers what callers see and not just the
    // concrete class.
    IWebSocketChannel &link = channel;
    QSignalSpy connected(&link, &IWebSocketChannel::connected);
    QSignalSpy texts(&link, &IWebSocketChannel::textMessageReceived);
    QSignalSpy disconnected(&link, &IWebSocketChannel::disconnected);
    link.open(sim.url());
    // The server sends these three texts on its own after the connection opens; the test has asked
    // for nothing yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.size() == 3; }));
    EXPECT_EQ(connected.size(), 1);
    EXPECT_TRUE(link.isValid());
    EXPECT_EQ(link.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(texts[0][0].toString(), QStringLiteral("CURRENT_ID: 7"));
    EXPECT_EQ(texts[1][0].toString(), QStringLiteral("ACTIVE_ID: 7"));
    EXPECT_EQ(texts[2][0].toString(), QStringLiteral("PING:"));

    // The return value is the number of bytes sent, one for "?".
    EXPECT_EQ(link.sendTextMessage(QStringLiteral("?")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.size() == 4; }));
    EXPECT_EQ(texts[3][0].toString(), QStringLiteral("<Idle|MPos:0.000,0.000,0.000|FS:0,0>"));

    link.close();
    // Waits for both sides, because the close code is read from the server, which may see the end
    // of the link at another moment than the client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 1 && sim.clientCount() == 0; }));
    EXPECT_EQ(sim.lastCloseCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_TRUE(sim.lastCloseReason().isEmpty());
}

TEST(QtWebSocketChannel, ReportsRefusedAndClosedLinksAsSocketErrors)
{
    rv::plottersim::WebSocketSim sim;
    ASSERT_TRUE(sim.listen(QHostAddress(QStringLiteral("127.0.0.3"))));
    QtWebSocketChannel channel;
    QSignalSpy connected(&channel, &IWebSocketChannel::connected);
    QSignalSpy disconnected(&channel, &IWebSocketChannel::disconnected);
    QSignalSpy errors(&channel, &IWebSocketChannel::errorOccurred);

    channel.open(sim.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 1; }));
    sim.closeClients(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 1; }));

    sim.setRefusing(true);
    channel.open(sim.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }));
    // Takes the newest error, so anything the earlier close may have recorded doesn't matter.
    const auto error = errors.last()[0].value<QAbstractSocket::SocketError>();
    EXPECT_EQ(error, QAbstractSocket::ConnectionRefusedError);
    EXPECT_EQ(rv::plotter::ConnectionError::fromSocketError(error),
        rv::plotter::ConnectionError::Code::WifiUnreachable);
    EXPECT_FALSE(channel.errorString().isEmpty());

    // A refused attempt must not spoil the channel: the same object opens again, which makes two
    // connections in all.
    sim.setRefusing(false);
    channel.open(sim.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 2; }));
}
