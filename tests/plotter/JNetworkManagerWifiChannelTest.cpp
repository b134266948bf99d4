#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrlQuery>

#include "LinkProbe.h"
#include "WifiLinkFixture.h"
#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/SdFilesModel.h"
#include "plotter/WifiChannel.h"

using rv::plotter::IWebSocketChannel;
using rv::plotter::JNetworkManager;

using rv::plottersim::HttpReply;
using WifiConnState = JNetworkManager::WifiConnState;

namespace {

// The channel reports every failed open as a close too: Disconnected
// comes between the attempts and is left out here.
QList<WifiConnState> connStates(const QSignalSpy &spy)
{
    QList<WifiConnState> states;
    for (const QList<QVariant> &args : spy) {
        const auto state = args.at(0).value<WifiConnState>();
        if (state != WifiConnState::Disconnected && (states.isEmpty() || states.last() != state))
            states.append(state);
    }
    return states;
}

}  // namespace

TEST_F(WifiLinkFixture, ConnectFromOfflineIdentifiesThePlotterAndTiesCommandsToThePageId)
{
    startLink(QStringLiteral("127.0.0.101"));
    QSignalSpy success(&manager, &JNetworkManager::connectionSuccessful);
    connectLink();
    EXPECT_EQ(success.size(), 1);
    EXPECT_EQ(*LinkProbe::wifiChannel(manager).pageId(), 7);
    EXPECT_FALSE(manager.tryingToConnect());

    // The controller is asked who it is, for its card, its name and whether it is homed, in that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.homed(); }, kWifiWaitMs));
    QStringList asked;
    for (const QByteArray &target : requestTargets()) {
        for (const char *what : {"[ESP800]", "/sdmenu", "[ESP112]", "[ESP903]"}) {
            if (target.contains(what))
                asked.append(QString::fromLatin1(what));
        }
    }
    EXPECT_EQ(asked, QStringList({"[ESP800]", "/sdmenu", "[ESP112]", "[ESP903]"}));
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "wifi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.reportIntervalMs() == 250; }, kWifiWaitMs));
    EXPECT_TRUE(controller.ws().log().data().contains("$Report/Interval=250\n"));

    // A plain command carries the page id; controller commands never do.
    const qsizetype before = controller.http().requests().size();
    manager.filePause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.http().requests().size() > before; }, kWifiWaitMs));
    for (const QByteArray &target : requestTargets()) {
        if (!target.startsWith("/command"))
            continue;
        SCOPED_TRACE(target.constData());
        EXPECT_EQ(target.contains("&PAGEID=7"), !target.contains("[ESP"));
    }
}

// The plotter card shows the attempt while it runs, and the plotter once its
// status reports come in.
TEST_F(WifiLinkFixture, ConnectAnnouncesTheAttemptAndItsEndInOrder)
{
    startLink(QStringLiteral("127.0.0.128"));
    QStringList heard;
    // Goes before heard does: the manager announces more as it is taken down.
    QObject listener;
    QObject::connect(&manager, &JNetworkManager::serialStatusChanged, &listener,
        [&](bool open) { heard.append(QStringLiteral("serial %1").arg(open)); });
    QObject::connect(&manager, &JNetworkManager::tryingToConnectChanged, &listener,
        [&](bool trying) { heard.append(QStringLiteral("trying %1").arg(trying)); });
    QObject::connect(&manager, &JNetworkManager::connectionUiStateChanged, &listener,
        [&] { heard.append(QStringLiteral("ui ") + manager.connectionUiState()); });
    connectLink();
    EXPECT_EQ(
        heard, QStringList({"ui connecting", "trying 1", "ui disconnected", "trying 0", "ui connected"}));
}

TEST_F(WifiLinkFixture, PageIdComesFromCurrentIdFramesOnly)
{
    startLink(QStringLiteral("127.0.0.102"));
    connectLink();
    struct Case
    {
        const char *frame;
        int expected;
    };
    const Case cases[] = {
        {"CURRENT_ID:9", 9},
        {"CURRENT_ID: 300", 9},
        {"CURRENT_ID: -1", 9},
        {"CURRENT_ID: seven", 9},
        {"ACTIVE_ID: 4", 9},
        {"CURRENT_ID: 0", 0},
        {"CURRENT_ID: 255", 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        QSignalSpy alive(&manager, &JNetworkManager::websocketConnectionAlive);
        controller.ws().sendText(QString::fromLatin1(c.frame));
        ASSERT_TRUE(alive.wait(kWifiWaitMs));
        EXPECT_EQ(LinkProbe::wifiChannel(manager).pageId(), c.expected);
    }

    // Status text and binary frames reach the receive path.
    QSignalSpy fresh(&manager, &JNetworkManager::freshStatusReportReceived);
    controller.ws().sendBinary("<Run|MPos:0.000,0.000,0.000|FS:0,0>");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Run; }, kWifiWaitMs));
    EXPECT_EQ(fresh.last().at(1).value<JNetworkManager::Transport>(), JNetworkManager::WiFi);
}

TEST_F(WifiLinkFixture, UnreachablePlotterIsReopenedFiveTimesWithGrowingBackOffThenOffline)
{
    tuning.reconnectStepMs = 100;
    startLink(QStringLiteral("127.0.0.103"), false);
    QSignalSpy states(&manager, &JNetworkManager::wifiConnStateChanged);
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    QList<qint64> reopenedAt;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        &manager, &JNetworkManager::websocketTimeout, &manager, [&] { reopenedAt.append(clock.elapsed()); });

    manager.reconnectFromOffline();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Offline; }, kWifiWaitMs));
    const qint64 offlineAt = clock.elapsed();

    QList<WifiConnState> expected {WifiConnState::Connecting};
    for (int i = 0; i < 5; ++i)
        expected << WifiConnState::Reconnecting << WifiConnState::Connecting;
    expected.removeLast();
    expected << WifiConnState::Offline;
    EXPECT_EQ(connStates(states), expected);
    ASSERT_EQ(reopenedAt.size(), 5);
    // Each re-open waits one step longer than the one before; offline comes six steps after the last.
    qint64 previous = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(reopenedAt.at(i) - previous, (i + 1) * 100 - 20) << "re-open " << i + 1;
        previous = reopenedAt.at(i);
    }
    EXPECT_GE(offlineAt - previous, 600 - 20);
    EXPECT_FALSE(manager.tryingToConnect());

    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last().at(1).toString(), "RV-503");
    EXPECT_EQ(errors.last().at(3).toString(), "6 reconnect attempts failed");
    EXPECT_EQ(errors.last().at(4).toString(), "wifi");
    for (const QList<QVariant> &error : errors)
        EXPECT_TRUE(error.at(0).toInt() == 501 || error.at(0).toInt() == 503) << error.at(0).toInt();

    // Offline stays put until the user asks again; the banner's retry reconnects.
    QTest::qWait(300);
    EXPECT_EQ(manager.wifiConnState(), WifiConnState::Offline);
    ASSERT_TRUE(controller.listen(QHostAddress(plotterAddress)));
    manager.retryLastConnectionError();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Connected; }, kWifiWaitMs));
    EXPECT_EQ(LinkProbe::wifiChannel(manager).reconnectAttempts(), 0);
}

TEST_F(WifiLinkFixture, SilenceOutsideATransferIsALossThatTheNextFrameHeals)
{
    tuning.webSocketKeepAliveMs = 400;
    startLink(QStringLiteral("127.0.0.104"));
    connectLink();
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);

    controller.setSilent(true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Reconnecting; }, kWifiWaitMs));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(1).toString(), "RV-502");
    EXPECT_EQ(errors.at(0).at(3).toString(), "no frames within the keepalive window");
    EXPECT_EQ(manager.machineStateText(), "Unknown");
    EXPECT_FALSE(manager.homed());
    // The channel itself stays open.
    EXPECT_TRUE(manager.isWebsocketConnected());

    controller.setSilent(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Connected; }, kWifiWaitMs));
    EXPECT_EQ(LinkProbe::wifiChannel(manager).reconnectAttempts(), 0);
    EXPECT_EQ(manager.machineStateText(), "Idle");
}

// A pause sent over HTTP holds the silence check off for one keep-alive
// window, the tuned one: a silent controller is still noticed soon after.
TEST_F(WifiLinkFixture, APauseHoldsTheSilenceCheckForOneKeepAliveWindow)
{
    tuning.webSocketKeepAliveMs = 400;
    startLink(QStringLiteral("127.0.0.140"));
    connectLink();
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);

    controller.setSilent(true);
    manager.filePause();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Reconnecting; }, kWifiWaitMs));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(3).toString(), "no frames within the keepalive window");
}

TEST_F(WifiLinkFixture, CommandAnsweredErrorReopensTheChannelOnceIdleAndOldGenerationsAreIgnored)
{
    tuning.reconnectStepMs = 100;
    startLink(QStringLiteral("127.0.0.105"));
    connectLink();

    // A loss reported for an earlier connection changes nothing.
    LinkProbe::wifiChannel(manager).onLost(LinkProbe::connectionState(manager).generation() - 1);
    QTest::qWait(200);
    EXPECT_TRUE(manager.isWebsocketConnected());

    // The controller forgot our channel: plain commands come back "Error".
    controller.http().setLivePageId(8);
    controller.ws().setPageId(8);
    QSignalSpy states(&manager, &JNetworkManager::wifiConnStateChanged);
    manager.filePause();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Disconnected; }, kWifiWaitMs));
    EXPECT_FALSE(LinkProbe::wifiChannel(manager).pageId().has_value());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Connected; }, kWifiWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::wifiChannel(manager).pageId() == 8; }, kWifiWaitMs));
    EXPECT_TRUE(connStates(states).contains(WifiConnState::Connecting));
}

TEST_F(WifiLinkFixture, ChannelLossDuringAPlotStartWaitsForItToSettle)
{
    tuning.reconnectStepMs = 100;
    startLink(QStringLiteral("127.0.0.106"));
    connectLink();
    controller.card().addFile(QStringLiteral("x.gcode"));
    controller.cardChanged();

    // The run command is dispatched; the status query that follows it is answered "Error".
    controller.http().script().when(QStringLiteral("commandText=\\$SD/Run="), HttpReply {});
    controller.http().script().when(QStringLiteral("commandText=\\?"), HttpReply {.body = "Error"});
    manager.requestPlotStart(QStringLiteral("/x.gcode"), rv::plotter::PlotStartOrigin::UserRun);
    ASSERT_NE(manager.pendingPlotStartAttemptId(), 0u);
    LinkProbe::wifiChannel(manager).onLost(LinkProbe::connectionState(manager).generation());
    QTest::qWait(300);
    EXPECT_TRUE(LinkProbe::wifiChannel(manager).isLossPending());
    EXPECT_TRUE(manager.isWebsocketConnected());

    QSignalSpy closed(LinkProbe::webSocket(manager), &IWebSocketChannel::disconnected);
    manager.settlePendingPlotStart(manager.pendingPlotStartAttemptId(), QStringLiteral("test over"));
    ASSERT_TRUE(closed.wait(kWifiWaitMs));
    EXPECT_FALSE(LinkProbe::wifiChannel(manager).isLossPending());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Connected; }, kWifiWaitMs));
}

TEST_F(WifiLinkFixture, UserDisconnectClosesTheLinkAndClearsTheWifiFirmware)
{
    startLink(QStringLiteral("127.0.0.107"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.detectedFirmwareVersion().isEmpty(); }, kWifiWaitMs));

    manager.disconnectByUser();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.wifiConnState() == WifiConnState::Disconnected; }, kWifiWaitMs));
    EXPECT_TRUE(manager.detectedFirmwareVersion().isEmpty());
    EXPECT_FALSE(LinkProbe::wifiChannel(manager).pageId().has_value());
    EXPECT_FALSE(manager.homed());
    EXPECT_EQ(LinkProbe::wifiChannel(manager).reconnectAttempts(), 0);
    // No automatic re-open follows a user's disconnect.
    QTest::qWait(300);
    EXPECT_EQ(controller.ws().clientCount(), 0);
}

TEST_F(WifiLinkFixture, MachineControlAndCardWorkOverHttp)
{
    startLink(QStringLiteral("127.0.0.108"));
    controller.card().addFile(QStringLiteral("x.gcode"));
    controller.card().addFile(QStringLiteral("old.gcode"));
    controller.cardChanged();
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.filemodel()->rowCount() == 2; }, kWifiWaitMs));

    manager.sdRun(QStringLiteral("/x.gcode"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.commandTexts().contains(QStringLiteral("$SD/Run=/x.gcode")); }, kWifiWaitMs));
    manager.settlePendingPlotStart(manager.pendingPlotStartAttemptId(), QStringLiteral("test over"));
    struct Step
    {
        const char *what;
        std::function<void()> call;
        QString sent;
    };
    const Step steps[] = {
        {"pause", [&] { manager.filePause(); }, QStringLiteral("!")},
        {"resume", [&] { manager.fileResume(); }, QStringLiteral("~")},
        {"cancel", [&] { manager.cancelJob(); }, QStringLiteral("\x18")},
        {"home", [&] { manager.sendHome(); }, QStringLiteral("$h")},
        {"clear alarm", [&] { manager.clearAlarmState(); }, QStringLiteral("$X")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.call();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return controller.commandTexts().contains(step.sent); }, kWifiWaitMs));
    }
    // Every plain command went with the live page id, so none was refused.
    for (const QByteArray &target : requestTargets()) {
        if (target.startsWith("/command") && !target.contains("[ESP")) {
            EXPECT_TRUE(target.contains("&PAGEID=7")) << target.constData();
        }
    }

    bool deleted = false;
    manager.deleteSdPath(QStringLiteral("old.gcode"), false, [&](bool ok, const QString &) { deleted = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted; }, kWifiWaitMs));
    EXPECT_FALSE(controller.card().contains(QStringLiteral("old.gcode")));
    manager.sdList();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.filemodel()->rowCount() == 1; }, kWifiWaitMs));
}

// A report written while the status channel is open says so: support reads
// it to tell a Wi-Fi failure from a USB one.
TEST_F(WifiLinkFixture, AnAnomalyReportSaysTheStatusChannelIsOpen)
{
    startLink(QStringLiteral("127.0.0.138"));
    ASSERT_NO_FATAL_FAILURE(connectLink());
    LinkProbe::reportConnectionError(manager, int(rv::plotter::ConnectionError::Code::WifiReconnectExhausted),
        QStringLiteral("5 reconnect attempts failed"), QStringLiteral("wifi"));
    const QDir root(diagnostics.supportRoot());
    const QStringList reports = root.entryList({QStringLiteral("anomaly-*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    QFile report(root.filePath(reports.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nserialUSB_open: false\nwsConnected: true\n\n")))
        << text.toStdString();
}

// The plain Wi-Fi delete answers with what the controller's status says,
// not with whether an HTTP answer came.
TEST_F(WifiLinkFixture, AWifiDeleteSaysWhatTheControllerDid)
{
    startLink(QStringLiteral("127.0.0.139"));
    controller.card().addFile(QStringLiteral("kept.gcode"));
    controller.cardChanged();
    ASSERT_NO_FATAL_FAILURE(connectLink());
    QSignalSpy replies(&manager, &JNetworkManager::wifiFileDeleteReply);
    manager.requestWifiFileDelete(QStringLiteral("kept.gcode"));
    manager.requestWifiFileDelete(QStringLiteral("never-there.gcode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, kWifiWaitMs));
    EXPECT_EQ(replies.at(0), (QVariantList {QStringLiteral("kept.gcode"), true}));
    EXPECT_EQ(replies.at(1), (QVariantList {QStringLiteral("never-there.gcode"), false}));
    EXPECT_FALSE(controller.card().contains(QStringLiteral("kept.gcode")));
}
