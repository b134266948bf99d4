#include <QTimer>

#include "LinkProbe.h"
#include "WifiLinkFixture.h"
#include "plotter/DetectedFirmware.h"
#include "settings/PlotterVersion.h"

using rv::plotter::JNetworkManager;

using rv::plottersim::HttpReply;

namespace {

qsizetype countContaining(const QList<QByteArray> &targets, const char *text)
{
    return std::count_if(
        targets.cbegin(), targets.cend(), [text](const QByteArray &t) { return t.contains(text); });
}

}  // namespace

TEST_F(WifiLinkFixture, BareOkFirmwareAnswersAreReaskedTwiceThenGivenUp)
{
    startLink(QStringLiteral("127.0.0.121"));
    controller.http().script().when(QStringLiteral("\\[ESP800\\]"), HttpReply {.body = "ok\n"});
    connectLink();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return countContaining(requestTargets(), "[ESP800]") == 3; }, kWifiWaitMs));
    QTest::qWait(1200);
    EXPECT_EQ(countContaining(requestTargets(), "[ESP800]"), 3);
    EXPECT_TRUE(manager.detectedFirmwareVersion().isEmpty());
    QList<qint64> at;
    for (const rv::plottersim::HttpRequest &request : controller.http().requests()) {
        if (QByteArray::fromPercentEncoding(request.target).contains("[ESP800]"))
            at.append(request.atMs);
    }
    EXPECT_GE(at.at(1) - at.at(0), 480);
    EXPECT_GE(at.at(2) - at.at(1), 480);
}

TEST_F(WifiLinkFixture, OutdatedFirmwareIsAnnouncedOncePerVersion)
{
    rv::settings::savePlotterVersion(1);
    startLink(QStringLiteral("127.0.0.122"));
    controller.setFirmwareVersion("v2.11.4");
    QSignalSpy outdated(&manager, &JNetworkManager::firmwareOutdated);
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.4"; }, kWifiWaitMs));
    ASSERT_EQ(outdated.size(), 1);
    EXPECT_EQ(outdated.at(0).at(0).toString(), "v2.11.4");
    EXPECT_EQ(outdated.at(0).at(1).toString(), "v2.11.5");

    // The same version after a reconnect is not announced again.
    controller.ws().closeClients();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion().isEmpty(); }, kWifiWaitMs));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.4"; }, kWifiWaitMs));
    EXPECT_EQ(outdated.size(), 1);
}

TEST_F(WifiLinkFixture, AVersionReadOverUsbOutlivesTheWifiLink)
{
    startLink(QStringLiteral("127.0.0.123"));
    LinkProbe::detectedFirmware(manager).set(
        QStringLiteral("v2.10.0"), rv::plotter::DetectedFirmware::OverUsb);
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.homed(); }, kWifiWaitMs));
    EXPECT_EQ(countContaining(requestTargets(), "[ESP800]"), 0);

    controller.ws().closeClients();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.wifiConnState() == JNetworkManager::WifiConnState::Disconnected; },
        kWifiWaitMs));
    settings.setPlotterIP(QStringLiteral("127.0.0.98"));
    manager.disconnectWebsocket();
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.10.0");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
}

TEST_F(WifiLinkFixture, HostNamesNameTheModelWhateverTheirCase)
{
    startLink(QStringLiteral("127.0.0.124"));
    struct Case
    {
        const char *reply;
        int version;
    };
    const Case cases[] = {
        {"Hostname: canvero-1824", 1},
        {"Hostname: CANVERO-2436", 2},
        {"Hostname: Scriveno12", 7},
        {"Hostname: scriveno-85", 8},
        {"Hostname: torvin", 10},
        {"Hostname: Sextine", 9},
        {"Hostname: canvero", 0},
        {"Hostname: shop-plotter", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        LinkProbe::detectHardwareFromHostname(manager, c.reply);
        EXPECT_EQ(LinkProbe::detectedPlotterVersion(manager), c.version);
    }
}

TEST_F(WifiLinkFixture, StatusOnceAnswersTheNextReportEvenWhenUnchanged)
{
    tuning.machineStatusOnceMs = 1500;
    startLink(QStringLiteral("127.0.0.125"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStateText() == "Idle"; }, kWifiWaitMs));

    QSignalSpy replies(&manager, &JNetworkManager::machineStatusOnceReply);
    manager.requestMachineStatusOnce();
    ASSERT_TRUE(replies.wait(kWifiWaitMs));
    EXPECT_EQ(replies.at(0).at(0).toString(), "Idle");

    // No report within the wait: "Unknown", once.
    replies.clear();
    controller.setSilent(true);
    QTest::qWait(400);
    manager.requestMachineStatusOnce();
    ASSERT_TRUE(replies.wait(kWifiWaitMs));
    QTest::qWait(300);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.at(0).at(0).toString(), "Unknown");
}

// Each status read holds one timer of the manager while it waits; the answer
// or the time-out frees it, so repeated reads leave nothing behind.
TEST_F(WifiLinkFixture, StatusOnceFreesItsTimerWithTheAnswer)
{
    tuning.machineStatusOnceMs = 800;
    startLink(QStringLiteral("127.0.0.220"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStateText() == "Idle"; }, kWifiWaitMs));
    const auto timers = [&] { return manager.findChildren<QTimer *>(Qt::FindDirectChildrenOnly).size(); };
    const qsizetype before = timers();

    QSignalSpy replies(&manager, &JNetworkManager::machineStatusOnceReply);
    for (int i = 0; i < 3; ++i)
        manager.requestMachineStatusOnce();
    EXPECT_EQ(timers(), before + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 3; }, kWifiWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(timers(), before);

    controller.setSilent(true);
    QTest::qWait(400);
    for (int i = 0; i < 3; ++i)
        manager.requestMachineStatusOnce();
    EXPECT_EQ(timers(), before + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 6; }, kWifiWaitMs));
    QTest::qWait(300);
    ASSERT_EQ(replies.size(), 6);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(replies.at(i).at(0).toString(), "Unknown");
    EXPECT_EQ(timers(), before);
}

TEST_F(WifiLinkFixture, LegacyFileListAndDownload)
{
    startLink(QStringLiteral("127.0.0.126"));
    QSignalSpy lists(&manager, &JNetworkManager::wifiFileListReply);
    QSignalSpy contents(&manager, &JNetworkManager::wifiFileContentReply);

    controller.http().script().when(QStringLiteral("^GET /upload\\?path=/$"),
        HttpReply {.body = R"({"files":[{"name":"a.gcode"},{"name":"b c.gcode"}]})"}, 1);
    manager.requestWifiFileList();
    ASSERT_TRUE(lists.wait(kWifiWaitMs));
    EXPECT_EQ(lists.at(0).at(0).toStringList(), QStringList({"a.gcode", "b c.gcode"}));

    controller.http().script().when(
        QStringLiteral("^GET /upload\\?path=/$"), HttpReply {.body = R"({"files":3})"}, 1);
    manager.requestWifiFileList();
    ASSERT_TRUE(lists.wait(kWifiWaitMs));
    EXPECT_TRUE(lists.at(1).at(0).toStringList().isEmpty());

    // The card path fails; the second form carries the name as one query value.
    controller.http().script().when(QStringLiteral("^GET /sd/"), HttpReply {.status = 404, .body = "no"});
    controller.http().script().when(
        QStringLiteral("^GET /upload\\?action=download"), HttpReply {.body = "G0 X1\n"});
    manager.requestWifiFileContent(QStringLiteral("jobs/a&b+c#?.gcode"));
    ASSERT_TRUE(contents.wait(kWifiWaitMs));
    EXPECT_EQ(contents.at(0).at(0).toString(), "jobs/a&b+c#?.gcode");
    EXPECT_EQ(contents.at(0).at(1).toByteArray(), "G0 X1\n");
    const QList<rv::plottersim::HttpRequest> &requests = controller.http().requests();
    EXPECT_EQ(requests.at(requests.size() - 2).target, "/sd/jobs/a%26b%2Bc%23%3F.gcode");
    EXPECT_EQ(requests.last().target, "/upload?action=download&filename=jobs/a%26b%2Bc%23%3F.gcode");
}
